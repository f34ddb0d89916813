#pragma once

namespace Velmoran {

// Each folder of the framework describes its own types; `RegisterFrameworkTypes` calls these in this order.
void RegisterLoggingTypes();
void RegisterUtilTypes();
void RegisterSerializationTypes();
void RegisterConfigTypes();
void RegisterCoreTypes();

/// Describes every type of the framework. Adding them again does nothing.
void RegisterFrameworkTypes();

} // namespace Velmoran
