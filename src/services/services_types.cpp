#include "services/services_types.h"

namespace holdvane {

void RegisterServicesTypes() {
    RegisterLoadingTypes();
}

} // namespace holdvane
