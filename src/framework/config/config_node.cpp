/*
 * Declares the reflected fields of the node classes and manages the free-form data that a
 * serialized node keeps as JSON text. The text is parsed into a tree on first access, and callers
 * read and change that tree. A change reaches the text only when `MarkDirty` is followed by
 * `UpdateIfDirty`.
 */
#include "framework/config/config_node.h"

#include "engine/reflect/type_info.h"
#include "framework/config/property_tree.h"
#include "framework/logging/log.h"
#include "framework/serialization/json.h"

namespace Velmoran::Config {

void GoogleSheetsCache::Describe(engine::TypeBuilder<GoogleSheetsCache>& type) {
    type.Field("url", &GoogleSheetsCache::url);
    type.Field("sheetsNames", &GoogleSheetsCache::sheetsNames);
    type.Field("sheetsGuids", &GoogleSheetsCache::sheetsGuids);
    type.Field("preferredSheet", &GoogleSheetsCache::preferredSheet);
}

void ConfigNode::Describe(engine::TypeBuilder<ConfigNode>& type) {
    type.Base<IExternalUpdateController, IExternalUpdateNotifier>();
    type.Field("useThisConfig", &ConfigNode::useThisConfig);
    type.Field("isUpToDateWithConfig", &ConfigNode::isUpToDateWithConfig);
    type.Field("googleSheetsCache", &ConfigNode::googleSheetsCache);
}

void ConfigNodeExtension::RefuseNode(const ConfigNode& node) const {
    Log::ErrorFormat("An extension of {0} cannot be merged into the node '{1}', which is of another class",
                     ExtendedType().name, node.Key());
}

void SerializedConfigNode::Describe(engine::TypeBuilder<SerializedConfigNode>& type) {
    type.Base<ConfigNode>();
    type.Field("serializedGenericData", &SerializedConfigNode::serializedGenericData);
}

void JsonConfigNode::Describe(engine::TypeBuilder<JsonConfigNode>& type) {
    type.Base<IExternalUpdateController, IExternalUpdateNotifier>();
}

// Parses once and keeps the tree, so a later change of the text alone is not seen. Malformed text
// gives an empty tree instead of an exception.
PropertyTree& SerializedConfigNode::GenericData() {
    if (!genericData) {
        try {
            genericData = Json::GetPropertyTreeFromJson(serializedGenericData);
        } catch (const InvalidJsonFormatException&) {
            genericData = std::make_shared<PropertyTree>();
        }
    }
    return *genericData;
}

std::shared_ptr<PropertyTree> SerializedConfigNode::GetGenericData(std::string_view path) {
    GenericData();
    std::shared_ptr<PropertyTree> level = genericData;
    // Takes one name per round: "a/b" looks up "a", then "b" inside it. The first missing name
    // sets `level` to null, which ends the loop and is the result.
    for (std::size_t start = 0; level && start <= path.size();) {
        // `find` gives `npos` after the last slash, and `std::min` turns that into the end of the
        // path.
        const std::size_t end = std::min(path.find('/', start), path.size());
        level = level->GetPropertyTrees().contains(std::string(path.substr(start, end - start)))
                    ? level->GetPropertyTrees().at(std::string(path.substr(start, end - start)))
                    : nullptr;
        start = end + 1;
    }
    return level;
}

// Walks like `GetGenericData` but adds an empty tree for each missing name, so the result is not
// null. It does not mark the node dirty; that is left to the caller.
std::shared_ptr<PropertyTree> SerializedConfigNode::GetOrCreateGenericData(std::string_view path) {
    GenericData();
    std::shared_ptr<PropertyTree> level = genericData;
    for (std::size_t start = 0; start <= path.size();) {
        const std::size_t end = std::min(path.find('/', start), path.size());
        const std::string step(path.substr(start, end - start));
        if (!level->GetPropertyTrees().contains(step))
            level->AddPropertyTree(step, std::make_shared<PropertyTree>());
        level = level->GetPropertyTrees().at(step);
        start = end + 1;
    }
    return level;
}

void SerializedConfigNode::MarkDirty() {
    isDirty = true;
    isUpToDateWithConfig = false;
}

void SerializedConfigNode::UpdateIfDirty() {
    if (!isDirty)
        return;
    // The flag is cleared after the text is written, so an exception here leaves the node dirty.
    serializedGenericData = Json::GetJsonFromPropertyTree(GenericData());
    isDirty = false;
}

} // namespace Velmoran::Config
