#pragma once

namespace holdvane {

// Each folder of the outside services describes its own types; `RegisterServicesTypes` calls these in this order.
void RegisterGameServicesTypes();
void RegisterLoadingTypes();
void RegisterAppStateTypes();
void RegisterAttributionTypes();
void RegisterPermissionsTypes();
void RegisterPushTypes();
void RegisterStatisticsTypes();
void RegisterSceneComponentTypes();

void RegisterServicesTypes();

} // namespace holdvane
