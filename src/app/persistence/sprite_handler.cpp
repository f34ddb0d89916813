/*
 * Finds sprites by name in a shared list of atlases that the first lookup fills from the content.
 * A lookup either goes through the atlases in list order or asks a single one by name. A sprite
 * reference keeps what it found, so later calls skip the search.
 */
#include "app/persistence/sprite_handler.h"

#include "engine/canvas/sprite.h"
#include "engine/core/log.h"
#include "engine/reflect/type_builder.h"
#include "engine/resources/resources.h"

namespace holdvane {

void SpriteHandler::RefreshAtlases() {
    if (!atlases) {
        atlases.emplace();
        for (const std::string& path : engine::Resources::List("Sprites"))
            if (auto atlas = engine::Resources::Load<engine::SpriteAtlas>(path)) {
                // "Sprites/Menu/Icons" is filed as "Icons"; a path without a slash keeps its whole
                // text.
                const std::size_t slash = path.rfind('/');
                atlases->push_back({slash == std::string::npos ? path : path.substr(slash + 1), std::move(atlas)});
            }
    }
    engine::LogError("Atlas : Count {}", atlases->size());
    for (const NamedAtlas& atlas : *atlases)
        engine::LogError("Atlas : {}", atlas.name);
}

std::shared_ptr<engine::Sprite> SpriteHandler::GetSprite(std::string_view spriteID) {
    if (!atlases || atlases->empty())
        RefreshAtlases();
    for (const NamedAtlas& atlas : *atlases)
        if (auto sprite = atlas.atlas->Find(spriteID))
            return sprite;
    return nullptr;
}

std::shared_ptr<engine::Sprite> SpriteHandler::GetSprite(std::string_view atlasID, std::string_view spriteID) {
    if (!atlases || atlases->empty())
        RefreshAtlases();
    const std::string_view name = atlasID.empty() ? DefaultAtlasID : atlasID;
    // The first atlas of that name settles the answer: a sprite it lacks is not looked for in the
    // others.
    for (const NamedAtlas& atlas : *atlases)
        if (atlas.name == name)
            return atlas.atlas->Find(spriteID);
    return nullptr;
}

std::shared_ptr<engine::Sprite> SpriteReference::GetSprite() {
    // Once a sprite is held, changing either ID or resetting the atlas list no longer affects this
    // reference.
    if (!sprite)
        sprite = SpriteHandler::GetSprite(atlasID, spriteID);
    return sprite;
}

void SpriteReference::Describe(engine::TypeBuilder<SpriteReference>& type) {
    type.Field("atlasID", &SpriteReference::atlasID);
    type.Field("spriteID", &SpriteReference::spriteID);
}

} // namespace holdvane
