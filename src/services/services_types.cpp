#include "services/services_types.h"

namespace holdvane {

void RegisterServicesTypes() {
    RegisterGameServicesTypes();
    RegisterLoadingTypes();
}

} // namespace holdvane
