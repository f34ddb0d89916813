#pragma once

namespace holdvane {

// Each folder of the outside services describes its own types; `RegisterServicesTypes` calls these in this order.
void RegisterGameServicesTypes();
void RegisterLoadingTypes();
void RegisterAppStateTypes();

void RegisterServicesTypes();

} // namespace holdvane
