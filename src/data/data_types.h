#pragma once

namespace Velmoran::Data {

// Each folder of the data service describes its own types; `RegisterDataTypes` calls these in this order.
void RegisterConfigurationTypes();
void RegisterPropertiesTypes();
void RegisterStorageTypes();
void RegisterServiceTypes();
void RegisterCloudTypes();
void RegisterPlatformsTypes();

} // namespace Velmoran::Data

namespace Velmoran {

/// Describes every type of the data service, and the value types that stored properties may hold.
void RegisterDataTypes();

} // namespace Velmoran
