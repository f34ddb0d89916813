/*
 * Describes IRemoteConfigService to the engine's reflection, with ICoreService as its base and
 * ServiceIdentifyingType as an attribute.
 */
#include "services/remoteconfig/remote_config_service.h"

#include "engine/reflect/type_builder.h"
#include "framework/core/core_service.h"

namespace holdvane {

void Describe(engine::TypeBuilder<IRemoteConfigService>& type) {
    type.Base<Velmoran::ICoreService>();
    type.Attribute(Velmoran::ServiceIdentifyingType{});
}

} // namespace holdvane
