/*
 * Runs the six per-folder registration functions in a fixed sequence, keeping no state.
 */
#include "app/app_types.h"

namespace holdvane {

void RegisterAppTypes() {
    RegisterAppStatesTypes();
    RegisterAppAgentsTypes();
    RegisterAppPrefsTypes();
    RegisterAppPersistenceTypes();
    RegisterAppWidgetsTypes();
    RegisterAppUtilityTypes();
}

} // namespace holdvane
