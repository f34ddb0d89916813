#pragma once

#include "engine/scene/scene_object.h"
#include "foundation/util/object_reference.h"
#include "framework/config/config_node.h"

#include <optional>
#include <string>
#include <vector>

namespace holdvane::LootSystem {

/// The templates of item views, by id. The list may arrive as a stored object text, which replaces it when the node
/// is read and is then cleared; a text that does not read is logged and leaves the list as it was.
class ItemDataBaseConfigNode : public Velmoran::Config::ConfigNode {
public:
    static constexpr std::string_view ConfigKey = "holdvane_ItemDataBase";
    std::string Key() const override { return std::string(ConfigKey); }

    using TemplateReferences = Velmoran::ObjectReferences<Velmoran::ObjectReference<engine::SceneObject>>;

    void OnDeserialization();
    void OnWillSerialize();

    std::optional<std::string> itemUITemplatesSerialized;
    TemplateReferences itemUITemplates;
    /// Used when a view names no template.
    std::string defaultItemUITemplateID;
    std::vector<std::string> itemUITemplateIDs; ///< for authoring only

    static void Describe(engine::TypeBuilder<ItemDataBaseConfigNode>& type);
};

} // namespace holdvane::LootSystem
