#include "app/app_types.h"

namespace holdvane {

void RegisterAppTypes() {
    RegisterAppStatesTypes();
}

} // namespace holdvane
