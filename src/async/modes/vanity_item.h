#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {
class Sprite;
template <class T>
class TypeBuilder;
} // namespace engine

namespace QORVX {

enum class VanityItemRarity : std::int32_t { Common = 0, Silver = 1, Gold = 2, Epic = 3 };
void Describe(engine::TypeBuilder<VanityItemRarity>& type);

/// A cosmetic choice of the competitive modes: an avatar, a flag or the like, one item of a group.
struct VanityItem {
    /// Usable without unlocking.
    bool isAlwaysAvailable = false;
    bool isNew = false;
    /// Unique within its group.
    std::int32_t id = 0;
    /// The picture's name within the group's `picturesPath`.
    std::string pictureName;
    VanityItemRarity rarity = VanityItemRarity::Common;
    /// Loaded with the competitive resources; never authored.
    std::shared_ptr<engine::Sprite> itemSprite;
    /// A placeholder, as bots show.
    bool isFake = false;
    /// Set from its group when the resources load.
    std::string groupId;

    /// Available items come before unavailable ones, and within each lower rarity first: negative when this item
    /// comes first, 0 when neither does.
    int CompareTo(const VanityItem& other) const;
    bool operator<(const VanityItem& other) const { return CompareTo(other) < 0; }

    static void Describe(engine::TypeBuilder<VanityItem>& type);
};

struct VanityItemsGroup {
    std::string groupId;
    std::string groupName;
    /// The resource folder of the items' pictures, ending in "/".
    std::string picturesPath;
    std::vector<std::shared_ptr<VanityItem>> items;

    static void Describe(engine::TypeBuilder<VanityItemsGroup>& type);
};

} // namespace QORVX
