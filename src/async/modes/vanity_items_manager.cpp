/*
 * Keeps the player's vanity state as properties of one data container and joins it with the items
 * from the betting settings. Unlocked and new items are two lists of strings built by ItemKey,
 * while a group's chosen item is a whole VanityItem under a key of its own. Nothing is cached
 * here: a query reads the property again, and a change sets the property and then saves the
 * container. Without Core::Data the lists read as empty and writes do nothing. Pictures stay out
 * of the stored state and are taken from the configured items.
 */
#include "async/modes/vanity_items_manager.h"

#include "async/client/configuration.h"
#include "async/client/player_profile.h"
#include "async/modes/qorvx_config.h"
#include "async/modes/resources_manager.h"
#include "data/service/data_service_interface.h"
#include "engine/math/random.h"
#include "framework/core/core.h"

#include <algorithm>

namespace QORVX {

namespace {

using VanityKeyList = std::vector<std::string>;

// Properties are looked up with the wrapped container key, while Save takes the plain one; both
// come from Betting::DataContainerKey, so what is set is also what gets saved.
Velmoran::IDataService::ContainerKey VanityContainer() {
    return Velmoran::IDataService::ContainerKey(Betting::DataContainerKey());
}

/// An absent list reads as empty.
VanityKeyList ReadVanityList(std::string_view key) {
    const auto& data = Velmoran::Core::Data;
    if (!data || !data->ContainsPropertyKey(std::string(key)))
        return {};
    // The value is returned as a list of its own, so callers may edit it freely; nothing changes
    // in the container until WriteVanityList is called.
    const auto property = data->GetProperty<VanityKeyList>(std::string(key), VanityKeyList{}, VanityContainer());
    return property ? property->Value() : VanityKeyList{};
}

void WriteVanityList(std::string_view key, VanityKeyList list) {
    const auto& data = Velmoran::Core::Data;
    if (!data)
        return;
    // The whole list is replaced, so a caller must pass the complete new content and not just the
    // added key.
    if (const auto property = data->GetProperty<VanityKeyList>(std::string(key), VanityKeyList{}, VanityContainer())) {
        property->SetValue(std::move(list));
        data->Save(Betting::DataContainerKey());
    }
}

bool VanityKeysContain(const VanityKeyList& list, const std::string& itemKey) {
    return std::ranges::find(list, itemKey) != list.end();
}

bool VanityListHas(std::string_view key, const std::string& itemKey) {
    return VanityKeysContain(ReadVanityList(key), itemKey);
}

/// The first additional group of that id, else the avatars group when it has that id.
std::shared_ptr<VanityItemsGroup> FindVanityGroup(const std::string& groupId) {
    // The result shares ownership of the settings' own group, so a change made through it would
    // show up for every other reader of the settings.
    const BettingConfig& config = Betting::Config();
    if (config.additionalVanityItemsGroups)
        for (const auto& group : *config.additionalVanityItemsGroups)
            if (group && group->groupId == groupId)
                return group;
    if (config.avatarsGroup && config.avatarsGroup->groupId == groupId)
        return config.avatarsGroup;
    return nullptr;
}

// Empty entries are skipped, and with duplicate ids the earlier item wins.
std::shared_ptr<VanityItem> FindVanityItem(const VanityItemsGroup& group, int itemId) {
    for (const auto& item : group.items)
        if (item && item->id == itemId)
            return item;
    return nullptr;
}

// Gives the first entry that is not null, which serves as the group's default item and as the
// source of a replacement picture.
std::shared_ptr<VanityItem> FirstVanityItem(const VanityItemsGroup& group) {
    for (const auto& item : group.items)
        if (item)
            return item;
    return nullptr;
}

std::string SavedVanityKey(const std::string& groupId) {
    return std::string(VanityItemsManager::currentlySavedVanityItemKeyPrefix) + groupId;
}

} // namespace

std::string VanityItemsManager::ItemKey(std::string_view groupId, int itemId) {
    return std::string(groupId) + std::to_string(itemId);
}

std::shared_ptr<VanityItem> VanityItemsManager::GetVanityItem(const std::string& groupId, int itemId) {
    const auto group = FindVanityGroup(groupId);
    return group ? FindVanityItem(*group, itemId) : nullptr;
}

bool VanityItemsManager::IsVanityItemUnlocked(const std::string& groupId, int itemId) {
    return VanityListHas(unlockedItemsKey, ItemKey(groupId, itemId));
}

// The item must still be in the settings: a stored key such as "avatars12" does not make item 12
// available once the avatars group has lost it. The always-available flag is read from the
// configured item, and the stored list is consulted only when that flag is off.
bool VanityItemsManager::IsVanityItemAvailable(const std::string& groupId, int itemId) {
    const auto item = GetVanityItem(groupId, itemId);
    if (!item)
        return false;
    return item->isAlwaysAvailable || IsVanityItemUnlocked(groupId, itemId);
}

// The answer comes from the stored list alone; neither the item's isNew field nor the settings are
// looked at.
bool VanityItemsManager::IsVanityItemNew(const std::string& groupId, int itemId) {
    return VanityListHas(newItemsKey, ItemKey(groupId, itemId));
}

void VanityItemsManager::UnlockVanityItem(const std::string& groupId, int itemId) {
    const std::string itemKey = ItemKey(groupId, itemId);
    for (const std::string_view key : {unlockedItemsKey, newItemsKey}) {
        VanityKeyList list = ReadVanityList(key);
        if (VanityKeysContain(list, itemKey))
            continue;
        list.push_back(itemKey);
        // Each write saves the container, so a first unlock saves twice, once per list, and a list
        // that already holds the key costs no save.
        WriteVanityList(key, std::move(list));
    }
}

void VanityItemsManager::DiscoverVanityItem(const std::string& groupId, int itemId) {
    VanityKeyList list = ReadVanityList(newItemsKey);
    // Erasing counts the removed keys; with none removed the container is left alone and not
    // saved. The unlocked list is not touched, so the item stays usable.
    if (std::erase(list, ItemKey(groupId, itemId)) == 0)
        return;
    WriteVanityList(newItemsKey, std::move(list));
}

void VanityItemsManager::SaveCurrentVanityItem(const std::string& groupId, const VanityItem& item) {
    const auto& data = Velmoran::Core::Data;
    if (!data)
        return;
    // A copy is stored so that dropping the sprite below does not take the picture from the
    // caller's item.
    const auto stored = std::make_shared<VanityItem>(item);
    stored->itemSprite.reset(); // the picture comes from the settings on every read
    if (const auto property =
            data->GetProperty<std::shared_ptr<VanityItem>>(SavedVanityKey(groupId), nullptr, VanityContainer())) {
        property->SetValue(stored);
        data->Save(Betting::DataContainerKey());
    }
}

std::shared_ptr<VanityItem> VanityItemsManager::GetCurrentlySavedVanityItem(const std::string& groupId) {
    const auto group = FindVanityGroup(groupId);
    if (!group)
        return nullptr;
    // A group with no usable item ends the search here, which also guarantees that the picture
    // fallback further down has an item to read from.
    const auto first = FirstVanityItem(*group);
    if (!first)
        return nullptr;
    const auto& data = Velmoran::Core::Data;
    const std::string key = SavedVanityKey(groupId);
    if (!data || !data->ContainsPropertyKey(key))
        return nullptr;
    const auto property = data->GetProperty<std::shared_ptr<VanityItem>>(key, nullptr, VanityContainer());
    if (!property || !property->Value())
        return nullptr;
    // Works on a copy, so that setting the sprite does not write a picture into the stored item.
    auto saved = std::make_shared<VanityItem>(*property->Value());
    const auto configured = FindVanityItem(*group, saved->id);
    // The other fields stay as they were stored; only the picture follows the current settings. If
    // item 7 was saved and has since been removed, the result still has id 7 but shows the first
    // item's picture.
    saved->itemSprite = (configured ? configured : first)->itemSprite;
    return saved;
}

std::shared_ptr<VanityItem> VanityItemsManager::GetCurrentlySavedOrDefaultVanityItem(const std::string& groupId) {
    if (auto saved = GetCurrentlySavedVanityItem(groupId))
        return saved;
    // Unlike a saved choice, which is a fresh copy, the default is the configured item itself, so
    // callers should treat the result as read-only.
    const auto group = FindVanityGroup(groupId);
    return group ? FirstVanityItem(*group) : nullptr;
}

std::shared_ptr<VanityItem> VanityItemsManager::GetCurrentlySavedPlayerAvatarVanityItem() {
    // Tested before Betting::Config is asked for the avatars group.
    if (!Velmoran::Core::Config)
        return nullptr;
    const auto& group = Betting::Config().avatarsGroup;
    // Without avatars there is nothing to choose from, and nothing is stored.
    if (!group)
        return nullptr;
    // A stored choice ends the call here, so once the default below has been stored, later calls
    // no longer derive one.
    if (auto saved = GetCurrentlySavedVanityItem(group->groupId))
        return saved;
    std::optional<int> avatarId;
    const std::optional<std::string>& playerId = Configuration::PlayerId;
    // An absent, empty or placeholder id cannot select an avatar, so a random number written as
    // text takes its place: a draw of 437 is passed on as "437". Only this branch hands the
    // resulting avatar id to PlayerProfile.
    if (!playerId || playerId->empty() || *playerId == "NOT SET YET!") {
        const int drawn = engine::Random::Shared().Range(0, 1000);
        avatarId = ResourcesManager::GetDefaultAvatarIDForPlayerID(std::to_string(drawn));
        if (avatarId)
            PlayerProfile::SetAvatarId(*avatarId);
    } else {
        avatarId = ResourcesManager::GetDefaultAvatarIDForPlayerID(playerId);
    }
    if (!avatarId)
        return nullptr;
    // The derived id may name an avatar that the group does not have; the null return then comes
    // before the save, so no unusable choice is stored.
    auto avatar = FindVanityItem(*group, *avatarId);
    if (!avatar)
        return nullptr;
    SaveCurrentVanityItem(group->groupId, *avatar);
    return avatar;
}

std::shared_ptr<VanityItem> VanityItemsManager::GetAvatarVanityItem(int avatarId) {
    const auto& group = Betting::Config().avatarsGroup;
    return group ? FindVanityItem(*group, avatarId) : nullptr;
}

// The placeholder is built afresh on each call and belongs to no group; isFake is what marks it,
// with -1 as its id.
std::shared_ptr<VanityItem> VanityItemsManager::GetFakeVanityItem() {
    auto item = std::make_shared<VanityItem>();
    item->isFake = true;
    item->id = -1;
    return item;
}

} // namespace QORVX
