#include "services/services_types.h"

#include "engine/reflect/type_builder.h"
#include "services/analytics/exponea_wrapper.h"
#include "services/remoteconfig/remote_config_service.h"

namespace holdvane {

void RegisterServicesTypes() {
    RegisterGameServicesTypes();
    RegisterLoadingTypes();
    RegisterAppStateTypes();
    RegisterAttributionTypes();
    RegisterPermissionsTypes();
    RegisterPushTypes();
    RegisterStatisticsTypes();
    ExponeaImplementation::RegisterAnalyticsTypes();
    engine::TypeRegistry::Add<IRemoteConfigService>();
}

} // namespace holdvane
