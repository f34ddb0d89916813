#pragma once

#include "engine/core/event.h"
#include "engine/core/ordered_map.h"

#include <memory>
#include <optional>
#include <string>

namespace holdvane {

class RandomizedItemData;

/// Which car wears which wheel or hub item. The default items may be worn by any number of cars and are never
/// entered; they always count as in use. Nothing is stored: every car enters its worn items when its state is made.
class ItemUsageManager {
public:
    enum class ItemType { Wheels = 0, Hubs = 1 };

    /// Adds or replaces the wearer, unless the item is a default one.
    static void AddItem(const std::string& itemID, const std::string& ownerID);
    /// Hands the item to another car and reports the old wearer (the new one for an item not worn before).
    static void ChangeItemOwner(ItemType type, const std::string& itemID, const std::string& newOwnerID);
    static void RemoveItem(const std::string& itemID);
    static bool IsInUse(const std::string& itemID);
    static std::optional<std::string> GetOwner(const std::string& itemID);
    /// The first item, in the order items were entered, that the car wears.
    static std::optional<std::string> GetPreviousOwnedItem(const std::string& owner);
    /// Sets the two default items' unique ids.
    static void SetDefaults(std::string wheelsID, std::string hubsID);
    /// The default items' unique ids, asked of the wheels handler again while none is known.
    static const std::string& DefaultWheelsID();
    static const std::string& DefaultHubsID();
    /// Forgets every wearer and stops following the inventory, for a new start.
    static void Reset();

    /// (type, item, old owner, new owner)
    static inline engine::Event<ItemType, const std::string&, const std::string&, const std::string&> OwnerChanged;
    static inline engine::Event<const std::string&> ItemRemoved;

private:
    static bool IsDefault(const std::string& itemID);
    static void OnItemRemovedFromPlayer(const std::shared_ptr<RandomizedItemData>& item);

    static inline engine::OrderedMap<std::string, std::string> items;
    static inline std::string defaultWheelsID;
    static inline std::string defaultHubsID;
    /// Whether an item leaving the player's inventory is being followed; the first entered item starts it.
    static inline bool initialized = false;
};

} // namespace holdvane
