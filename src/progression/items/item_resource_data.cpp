/*
 * Turns the names stored in an item entry into loaded resources, on demand. Each getter first
 * looks at its cached pointer, then loads by folder plus name, the folder coming from the
 * configuration that `parent` points to. Materials have a longer chain: the entry's own, the
 * configuration's default, then the one from the gameplay visual settings.
 */
#include "progression/items/item_resource_data.h"

#include "app/persistence/sprite_handler.h"
#include "engine/canvas/sprite.h"
#include "engine/reflect/type_builder.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/resources/resources.h"
#include "presentation/visuals/gameplay_visual_settings.h"

namespace holdvane {

std::string ItemResourceData::Folder() const {
    // The path is joined to names as it stands, so it must carry its own trailing separator:
    // "Cars/" and "body" give "Cars/body". An entry without a parent uses the bare name.
    return parent ? parent->resourcePath : std::string();
}

std::string ItemResourceData::GetFullID() const {
    // Configuration "rims" and entry "7" give "rims_7"; without a parent the result is "_7".
    return (parent ? parent->ID : std::string()) + IDSeparator + ID;
}

std::shared_ptr<engine::Mesh> ItemResourceData::GetMesh() {
    // A null result is not remembered as a failure, so the next call tries to load again.
    if (!mesh && !mName.empty())
        mesh = engine::Resources::Load<engine::Mesh>(Folder() + mName);
    return mesh;
}

std::shared_ptr<engine::Sprite> ItemResourceData::GetSprite() {
    if (sprite || sName.empty())
        return sprite;
    sprite = SpriteHandler::GetSprite(sName);
    if (!sprite)
        sprite = engine::Resources::Load<engine::Sprite>(Folder() + sName);
    return sprite;
}

std::shared_ptr<engine::Material> ItemResourceData::GetMaterial() {
    if (!material && !mtName.empty())
        material = engine::Resources::Load<engine::Material>(Folder() + mtName);
    if (material)
        return material;
    return parent ? parent->GetMaterial() : nullptr;
}

void ItemResourceData::Describe(engine::TypeBuilder<ItemResourceData>& type) {
    type.Field("ID", &ItemResourceData::ID);
    type.Field("mName", &ItemResourceData::mName);
    type.Field("sName", &ItemResourceData::sName);
    type.Field("mtName", &ItemResourceData::mtName);
    // `parent` is not described here; `AdoptEntries` sets it after reading.
    type.Field("chance", &ItemResourceData::chance);
}

std::shared_ptr<engine::Material> ItemDataConfigBase::GetMaterial() const {
    if (defaultMaterial)
        return defaultMaterial;
    const auto& visuals = GameplayVisualSettings::ConfigNode();
    // Null when the settings node is absent too, so callers of either `GetMaterial` must accept
    // null.
    return visuals ? visuals->GetDefaultMaterial() : nullptr;
}

void ItemDataConfigBase::Describe(engine::TypeBuilder<ItemDataConfigBase>& type) {
    type.Base<engine::Asset>();
    type.Field("ID", &ItemDataConfigBase::ID);
    type.Field("resourcePath", &ItemDataConfigBase::resourcePath);
    type.Field("defaultMaterial", &ItemDataConfigBase::defaultMaterial);
}

} // namespace holdvane
