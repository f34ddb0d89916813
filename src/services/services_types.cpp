#include "services/services_types.h"

#include "services/analytics/exponea_wrapper.h"

namespace holdvane {

void RegisterServicesTypes() {
    RegisterGameServicesTypes();
    RegisterLoadingTypes();
    RegisterAppStateTypes();
    ExponeaImplementation::RegisterAnalyticsTypes();
}

} // namespace holdvane
