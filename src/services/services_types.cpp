#include "services/services_types.h"

namespace holdvane {

void RegisterServicesTypes() {
    RegisterGameServicesTypes();
    RegisterLoadingTypes();
    RegisterAppStateTypes();
}

} // namespace holdvane
