#pragma once

#include "async/modes/vanity_item.h"

#include <memory>
#include <string>
#include <string_view>

namespace engine {
class Sprite;
}

namespace QORVX {

/// Which vanity items the player has unlocked, which of them are still new and which item of each group is chosen,
/// all kept in the framework's data container. Groups come from the competitive settings: the additional groups in
/// their order, then the avatars group. Groups or ids that the settings lack give none or false.
class VanityItemsManager {
public:
    static constexpr std::string_view unlockedItemsKey = "BETTING_UNLOCKED_VANITY_ITEMS";
    static constexpr std::string_view newItemsKey = "BETTING_NEW_VANITY_ITEMS";
    /// Followed by the group's id.
    static constexpr std::string_view currentlySavedVanityItemKeyPrefix = "BETTING_VANITY_ITEM_SAVED_";
    /// Reserved; nothing is stored under it.
    static constexpr std::string_view playerAvatarSavedVanityItem = "BETTING_PLAYER_AVATAR_SAVED_VANITY_ITEM";

    /// The group's id followed by the item's id: group "avatars" and item 12 give "avatars12".
    static std::string ItemKey(std::string_view groupId, int itemId);

    /// The first item with that id in the first group with that id; none when either is missing.
    static std::shared_ptr<VanityItem> GetVanityItem(const std::string& groupId, int itemId);
    static bool IsVanityItemUnlocked(const std::string& groupId, int itemId);
    /// An item the settings have that is always available or unlocked.
    static bool IsVanityItemAvailable(const std::string& groupId, int itemId);
    static bool IsVanityItemNew(const std::string& groupId, int itemId);
    /// Unlocked and new from now on; unlocking twice changes nothing.
    static void UnlockVanityItem(const std::string& groupId, int itemId);
    /// No longer new.
    static void DiscoverVanityItem(const std::string& groupId, int itemId);

    /// Stores the item as the group's chosen one.
    static void SaveCurrentVanityItem(const std::string& groupId, const VanityItem& item);
    /// The stored choice of the group with the picture of its configured item (the group's first item when the id
    /// has gone from the settings); none without a stored choice or without a group that has items.
    static std::shared_ptr<VanityItem> GetCurrentlySavedVanityItem(const std::string& groupId);
    /// The stored choice, else the group's first item; none when no group with items has that id.
    static std::shared_ptr<VanityItem> GetCurrentlySavedOrDefaultVanityItem(const std::string& groupId);
    /// The player's chosen avatar; on first request the default avatar of the player id, which is then stored.
    /// None, and nothing stored, without settings, without an avatars group or when the group lacks that avatar.
    static std::shared_ptr<VanityItem> GetCurrentlySavedPlayerAvatarVanityItem();
    /// The avatars group's item of that id; none when there is no avatars group or no such item, so that a row
    /// keeps its default picture.
    static std::shared_ptr<VanityItem> GetAvatarVanityItem(int avatarId);
    /// A placeholder item, as bots show.
    static std::shared_ptr<VanityItem> GetFakeVanityItem();
};

} // namespace QORVX
