#pragma once

namespace Velmoran {

// Each folder of the game's foundation describes its own types; `RegisterFoundationTypes` calls these in this order.
void RegisterModulesTypes();
void RegisterTimingTypes();
void RegisterFoundationUtilTypes();
void RegisterPropertiesTypes();

/// Describes every type of the game's foundation. Adding them again does nothing.
void RegisterFoundationTypes();

} // namespace Velmoran
