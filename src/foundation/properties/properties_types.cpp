/*
 * Registers the feature-set configuration node and its two nested types with the type registry in
 * one call.
 */
#include "engine/reflect/type_builder.h"
#include "foundation/foundation_types.h"
#include "foundation/properties/feature_set_config_node.h"

namespace Velmoran {

void RegisterPropertiesTypes() {
    engine::TypeRegistry::Add<FeatureSetConfigNode, FeatureSetConfigNode::Feature,
                              FeatureSetConfigNode::SteamBranchValue>();
}

} // namespace Velmoran
