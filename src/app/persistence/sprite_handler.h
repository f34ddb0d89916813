#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class Sprite;
class SpriteAtlas;
template <class T>
class TypeBuilder;
} // namespace engine

namespace holdvane {

/// Sprites by name over the game's atlases, each atlas named by the last part of its resource path ("Sprites/Ui"
/// is "Ui"). The list of atlases is taken once, at the first lookup.
class SpriteHandler {
public:
    static constexpr std::string_view DefaultAtlasID = "MainAtlas";

    /// The first atlas in list order that has it; null when none has.
    static std::shared_ptr<engine::Sprite> GetSprite(std::string_view spriteID);
    /// From the atlas of that exact name, the default atlas for an empty one.
    static std::shared_ptr<engine::Sprite> GetSprite(std::string_view atlasID, std::string_view spriteID);
    static std::shared_ptr<engine::Sprite> GetSpriteFromDefaultAtlas(std::string_view spriteID) {
        return GetSprite(DefaultAtlasID, spriteID);
    }
    /// Takes the atlases in the content's "Sprites" folder, unless a list is held already, and logs them.
    static void RefreshAtlases();
    /// Forgets the list, for a process that starts the game again.
    static void Reset() { atlases.reset(); }

private:
    struct NamedAtlas {
        std::string name;
        std::shared_ptr<engine::SpriteAtlas> atlas;
    };
    static inline std::optional<std::vector<NamedAtlas>> atlases;
};

/// A sprite named by its atlas and its name in authored data, found on first use and then held. A failed lookup is
/// tried again at the next call.
struct SpriteReference {
    std::string atlasID; ///< empty for the default atlas
    std::string spriteID;

    std::shared_ptr<engine::Sprite> GetSprite();

    static void Describe(engine::TypeBuilder<SpriteReference>& type);

private:
    std::shared_ptr<engine::Sprite> sprite;
};

} // namespace holdvane
