/*
 * Adds the remote configuration handler's types to the registry, then calls the registration
 * functions of the service modules; server time relies on this, because its requests and span
 * sources are created from type names looked up through reflection.
 */
#include "engine/reflect/type_builder.h"
#include "framework/core/plugins_remote_config_handler.h"
#include "framework/framework_types.h"
#include "framework/logging/logger_configurator.h"
#include "framework/services/application_metadata_service.h"
#include "framework/services/assets_service.h"
#include "framework/services/haptics_service.h"
#include "framework/services/server_date_time_service.h"

namespace Velmoran {

void RegisterServicesTypes() {
    engine::TypeRegistry::Add<PluginsRemoteHandlerConfig, PluginsRemoteConfigHandler>();
    FilteredLoggerConfigurator::RegisterLoggerConfiguratorTypes();
    ServerTime::RegisterServerTimeTypes();
    Haptics::RegisterHapticsTypes();
    Assets::RegisterAssetsTypes();
    ApplicationMetadata::RegisterApplicationMetadataTypes();
}

} // namespace Velmoran
