#include "framework/config/config.h"
#include "framework/config/config_node.h"
#include "framework/framework_types.h"

namespace Velmoran {

void RegisterConfigTypes() {
    engine::TypeRegistry::Add<PropertyTree, Config::Config, Config::GoogleSheetsCache, Config::ConfigNode,
                              Config::SerializedConfigNode, Config::JsonConfigNode>();
}

} // namespace Velmoran
