/*
 * Describes the metadata service, its interface and its config node to the engine's reflection:
 * the Describe functions name base types and, for the node, its one field, and
 * RegisterApplicationMetadataTypes adds the three types to the registry in one call.
 */
#include "framework/services/application_metadata_service.h"

#include "engine/reflect/type_builder.h"
#include "engine/reflect/type_registry.h"

namespace Velmoran::ApplicationMetadata {

void ApplicationMetadataConfigNode::Describe(engine::TypeBuilder<ApplicationMetadataConfigNode>& type) {
    type.Base<Config::ConfigNode>();
    type.Field("appStoreId", &ApplicationMetadataConfigNode::appStoreId);
}

void Describe(engine::TypeBuilder<IApplicationMetadataService>& type) {
    type.Base<ICoreService>();
}

void ApplicationMetadataService::Describe(engine::TypeBuilder<ApplicationMetadataService>& type) {
    type.Base<CoreService, IApplicationMetadataService>();
}

void RegisterApplicationMetadataTypes() {
    engine::TypeRegistry::Add<ApplicationMetadataConfigNode, IApplicationMetadataService, ApplicationMetadataService>();
}

} // namespace Velmoran::ApplicationMetadata
