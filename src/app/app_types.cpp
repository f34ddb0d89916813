#include "app/app_types.h"

namespace holdvane {

void RegisterAppTypes() {
    RegisterAppStatesTypes();
    RegisterAppPrefsTypes();
    RegisterAppPersistenceTypes();
    RegisterAppWidgetsTypes();
}

} // namespace holdvane
