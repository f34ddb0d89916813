#include "engine/reflect/type_builder.h"
#include "framework/config/config_tools.h"
#include "framework/core/diagnostics_config.h"
#include "framework/core/input_service.h"
#include "framework/core/service_interfaces.h"
#include "framework/core/services_facade_config_node.h"
#include "framework/framework_types.h"

namespace Velmoran {

void DiagnosticsConfig::Describe(engine::TypeBuilder<DiagnosticsConfig>& type) {
    type.Base<Config::ConfigNode>();
    type.Field("throwExceptions", &DiagnosticsConfig::throwExceptions);
}

void RegisterCoreTypes() {
    RegisterServiceInterfaces();
    engine::TypeRegistry::Add<Config::IRemoteConfigHandler, ServicesConfig, ServicesFacadeConfigNode,
                              DiagnosticsConfig>();
    engine::TypeRegistry::Add<Input::InputConfig, Input::InputService>();
}

} // namespace Velmoran
