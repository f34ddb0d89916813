#pragma once

namespace holdvane {

// Each folder of the app shell describes its own types; `RegisterAppTypes` calls these in this order.
void RegisterAppStatesTypes();
void RegisterAppAgentsTypes();
void RegisterAppPrefsTypes();
void RegisterAppPersistenceTypes();
void RegisterAppWidgetsTypes();
void RegisterAppUtilityTypes();

void RegisterAppTypes();

} // namespace holdvane
