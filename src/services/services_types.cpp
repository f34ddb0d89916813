/*
 * Registers the types of the service areas by calling their registration functions one after
 * another, so a new area needs its call added here.
 */
#include "services/services_types.h"

#include "engine/reflect/type_builder.h"
#include "platform/stand_in_settings.h"
#include "services/analytics/exponea_wrapper.h"
#include "services/analytics/firebase_service.h"
#include "services/consent/consent_service.h"
#include "services/remoteconfig/firebase_remote_config.h"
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
    RegisterSceneComponentTypes();
    ExponeaImplementation::RegisterAnalyticsTypes();
    // The one type added directly rather than through an area's own function; it goes in ahead of
    // RegisterRemoteConfigTypes at the end.
    engine::TypeRegistry::Add<IRemoteConfigService>();
    platform::RegisterDesktopStandInTypes();
    Velmoran::Privacy::RegisterConsentTypes();
    RegisterFirebaseTypes();
    RegisterRemoteConfigTypes();
}

} // namespace holdvane
