/*
 * Tracks which car wears which item in one static map from item id to owner id. AddItem and
 * ChangeItemOwner fill it, and entries leave through RemoveItem, which also runs when the
 * inventory reports that the player has lost an item. The default ids are kept beside the map, as
 * those items are shared and have no single wearer.
 */
#include "garage/cars/item_usage_manager.h"

#include "progression/items/randomized_item_data.h"
#include "progression/items/randomized_item_data_base.h"
#include "progression/items/wheels_handler.h"

namespace holdvane {

bool ItemUsageManager::IsDefault(const std::string& itemID) {
    // An unset default is an empty string, so the emptiness tests keep an empty item id from
    // passing as a default. Only the ids known so far are compared; the wheels handler is not
    // asked here.
    return (!defaultWheelsID.empty() && itemID == defaultWheelsID) ||
           (!defaultHubsID.empty() && itemID == defaultHubsID);
}

void ItemUsageManager::SetDefaults(std::string wheelsID, std::string hubsID) {
    defaultWheelsID = std::move(wheelsID);
    defaultHubsID = std::move(hubsID);
}

const std::string& ItemUsageManager::DefaultWheelsID() {
    if (defaultWheelsID.empty())
        defaultWheelsID = WheelsHandler::DefaultWheelsItem();
    return defaultWheelsID;
}

const std::string& ItemUsageManager::DefaultHubsID() {
    if (defaultHubsID.empty())
        defaultHubsID = WheelsHandler::DefaultWheelHubItem();
    return defaultHubsID;
}

void ItemUsageManager::AddItem(const std::string& itemID, const std::string& ownerID) {
    // The flag keeps the handler from being added twice, which would run it twice per removed
    // item.
    if (!initialized) {
        initialized = true;
        RandomizedItemDataBase::ItemRemovedFromPlayer.AddStatic(&ItemUsageManager::OnItemRemovedFromPlayer);
    }
    if (!IsDefault(itemID))
        items[itemID] = ownerID;
}

void ItemUsageManager::ChangeItemOwner(ItemType type, const std::string& itemID, const std::string& newOwnerID) {
    if (std::string* owner = items.TryGet(itemID)) {
        // The old id is copied first because the pointer leads into the map, where the next step
        // overwrites it.
        const std::string old = *owner;
        *owner = newOwnerID;
        OwnerChanged.Raise(type, itemID, old, newOwnerID);
        return;
    }
    // AddItem leaves a default item out of the map, so its change takes this path, and the event
    // is raised all the same.
    AddItem(itemID, newOwnerID);
    OwnerChanged.Raise(type, itemID, newOwnerID, newOwnerID);
}

void ItemUsageManager::RemoveItem(const std::string& itemID) {
    if (!items.contains(itemID))
        return;
    // The entry goes before the event is raised, so a handler that asks for the item's owner finds
    // none.
    items.erase(items.find(itemID));
    ItemRemoved.Raise(itemID);
}

void ItemUsageManager::OnItemRemovedFromPlayer(const std::shared_ptr<RandomizedItemData>& item) {
    if (item)
        RemoveItem(item->ItemUniqueID());
}

bool ItemUsageManager::IsInUse(const std::string& itemID) {
    return items.contains(itemID) || IsDefault(itemID);
}

std::optional<std::string> ItemUsageManager::GetOwner(const std::string& itemID) {
    const std::string* owner = items.TryGet(itemID);
    return owner ? std::optional(*owner) : std::nullopt;
}

std::optional<std::string> ItemUsageManager::GetPreviousOwnedItem(const std::string& owner) {
    // The map is keyed by item, so finding what a car wears means walking it. Wheels and hubs
    // share the map, and the first match may be either.
    for (const auto& [item, wearer] : items)
        if (wearer == owner)
            return item;
    return std::nullopt;
}

void ItemUsageManager::Reset() {
    items = {};
    // The handler is taken off only if it was added; clearing the flag lets the next AddItem
    // follow the inventory again.
    if (initialized)
        RandomizedItemDataBase::ItemRemovedFromPlayer.RemoveStatic(&ItemUsageManager::OnItemRemovedFromPlayer);
    initialized = false;
    defaultWheelsID.clear();
    defaultHubsID.clear();
}

} // namespace holdvane
