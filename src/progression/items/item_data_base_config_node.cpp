/*
 * Converts the item view templates between a stored object text and the live list. Reading the
 * node ends in the parse, while the opposite step fills the text from the list.
 */
#include "progression/items/item_data_base_config_node.h"

#include "engine/core/log.h"
#include "engine/reflect/type_builder.h"
#include "foundation/util/object_serializer.h"

namespace holdvane::LootSystem {

void ItemDataBaseConfigNode::OnDeserialization() {
    if (!itemUITemplatesSerialized || itemUITemplatesSerialized->empty())
        return;
    try {
        itemUITemplates = Velmoran::ObjectSerializer::Deserialize<TemplateReferences>(*itemUITemplatesSerialized);
        // Reached only after a successful parse: a throw skips both the assignment above and this
        // reset, so the text is kept along with the old list.
        itemUITemplatesSerialized.reset();
    } catch (const std::exception& error) {
        engine::LogError("ERROR: Failed to deserialize Item UI Prefab ({})", error.what());
    }
}

void ItemDataBaseConfigNode::OnWillSerialize() {
    itemUITemplatesSerialized = Velmoran::ObjectSerializer::Serialize(itemUITemplates);
}

void ItemDataBaseConfigNode::Describe(engine::TypeBuilder<ItemDataBaseConfigNode>& type) {
    using N = ItemDataBaseConfigNode;
    type.Base<Velmoran::Config::ConfigNode>();
    type.Field("itemUITemplatesSerialized", &N::itemUITemplatesSerialized);
    type.Field("itemUITemplates", &N::itemUITemplates);
    type.Field("defaultItemUITemplateID", &N::defaultItemUITemplateID);
    type.Field("itemUITemplateIDs", &N::itemUITemplateIDs);
    // Runs once the fields are read, so a non-empty text wins over a list read from the same node.
    type.AfterRead(&N::OnDeserialization);
}

} // namespace holdvane::LootSystem
