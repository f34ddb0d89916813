/*
 * Holds the weapon and projectile template tables in two forms, as live objects and as stored
 * text. When a node is read, the hook registered in Describe parses each stored text over its
 * table.
 */
#include "combat/weapons/weapons_config_node.h"

#include "engine/core/log.h"
#include "engine/reflect/type_builder.h"
#include "foundation/util/object_serializer.h"

#include <exception>

namespace holdvane {

namespace {

void ReadTable(const std::string& text, WeaponsConfigNode::TemplateReferences& table) {
    // With no text, the table keeps what its own field brought.
    if (text.empty())
        return;
    try {
        // The assignment happens only once parsing has returned, so a throw cannot leave a
        // half-filled table.
        table = Velmoran::ObjectSerializer::Deserialize<WeaponsConfigNode::TemplateReferences>(text);
    } catch (const std::exception&) {
        // A table that does not read keeps what it had; the other is still read.
    }
}

} // namespace

void WeaponsConfigNode::Serialize() {
    weaponsRefsSerialized = Velmoran::ObjectSerializer::Serialize(weaponsReferences);
    projectilesRefsSerialized = Velmoran::ObjectSerializer::Serialize(projectilsReferences);
}

void WeaponsConfigNode::Deserialize() {
    ReadTable(weaponsRefsSerialized, weaponsReferences);
    ReadTable(projectilesRefsSerialized, projectilsReferences);
}

void WeaponsConfigNode::Describe(engine::TypeBuilder<WeaponsConfigNode>& type) {
    using N = WeaponsConfigNode;
    type.Base<Velmoran::Config::ConfigNode>();
    type.Field("weaponsRefsSerialized", &N::weaponsRefsSerialized);
    type.Field("weaponsReferences", &N::weaponsReferences);
    type.Field("projectilesRefsSerialized", &N::projectilesRefsSerialized);
    type.Field("projectilsReferences", &N::projectilsReferences);
    // Must run after the fields are filled, so that a stored text wins over the table field.
    type.AfterRead(&N::Deserialize);
}

} // namespace holdvane
