/*
 * Checks the record of which car wears which wheel or hub. Items are entered for a car, handed to
 * another or removed, and the owner queries and events are compared after each step. The second
 * test drives the record through the inventory's removal event, which it follows only after an
 * item has been entered. All of this state is static, so each test starts with a reset.
 */
#include "garage/cars/item_usage_manager.h"
#include "progression/items/randomized_item_data.h"
#include "progression/items/randomized_item_data_base.h"

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

namespace holdvane {
namespace {

TEST(ItemUsageManager, AnItemHasOneWearerAndDefaultsAreAlwaysInUse) {
    ItemUsageManager::Reset();
    ItemUsageManager::SetDefaults("defWheel", "defHub");
    engine::Tracked listener;
    std::vector<std::tuple<std::string, std::string, std::string>> changes;
    ItemUsageManager::OwnerChanged.Add(&listener,
                                       [&](ItemUsageManager::ItemType, const std::string& item, const std::string& old,
                                           const std::string& now) { changes.emplace_back(item, old, now); });

    // Defaults are shared by all cars: entering one records no owner, and both defaults count as
    // in use without having been entered.
    ItemUsageManager::AddItem("defWheel", "A");
    EXPECT_FALSE(ItemUsageManager::GetOwner("defWheel"));
    EXPECT_TRUE(ItemUsageManager::IsInUse("defHub"));

    ItemUsageManager::AddItem("w2", "A");
    ItemUsageManager::AddItem("w1", "B");
    ItemUsageManager::AddItem("w3", "A");
    // A has entered w2 and then w3, and the earlier one is reported. Once w2 goes to B, w3 is what
    // remains for A.
    EXPECT_EQ(ItemUsageManager::GetPreviousOwnedItem("A"), "w2");
    ItemUsageManager::ChangeItemOwner(ItemUsageManager::ItemType::Wheels, "w2", "B");
    // Nobody wore w9 before, and the event then names the new owner C as the old one too.
    // Listeners cannot tell a first owner by an empty old name.
    ItemUsageManager::ChangeItemOwner(ItemUsageManager::ItemType::Wheels, "w9", "C");
    // Only the two ownership changes are listed, so AddItem raises no OwnerChanged.
    EXPECT_EQ(changes,
              (std::vector<std::tuple<std::string, std::string, std::string>>{{"w2", "A", "B"}, {"w9", "C", "C"}}));
    EXPECT_EQ(ItemUsageManager::GetPreviousOwnedItem("A"), "w3");

    ItemUsageManager::RemoveItem("w3");
    EXPECT_FALSE(ItemUsageManager::IsInUse("w3"));
    EXPECT_FALSE(ItemUsageManager::GetPreviousOwnedItem("A"));
    // The handler writes to a local vector while the event outlives the test, so it must be taken
    // off before the vector goes.
    ItemUsageManager::OwnerChanged.RemoveAll(&listener);
}

TEST(ItemUsageManager, AnItemThatLeavesTheInventoryIsWornNoMore) {
    ItemUsageManager::Reset();
    const auto wheel = RandomizedItemData::Create(RandomizedItemTypes::Wheel);
    wheel->ApplyData(RandomizedItemTypes::Wheel, "W_Spoke", 2, {});
    const auto other = RandomizedItemData::Create(RandomizedItemTypes::Wheel);
    // The differing type keeps the two wheels' IDs apart, which the owner checks below rely on.
    other->ApplyData(RandomizedItemTypes::Wheel, "W_Slick", 1, {});
    ItemUsageManager::AddItem(wheel->ItemUniqueID(), "A");
    ItemUsageManager::AddItem(other->ItemUniqueID(), "B");
    engine::Tracked listener;
    std::vector<std::string> removed;
    ItemUsageManager::ItemRemoved.Add(&listener, [&](const std::string& item) { removed.push_back(item); });

    // Raising the inventory's event is enough to clear the owner and pass the item's ID on through
    // ItemRemoved.
    RandomizedItemDataBase::ItemRemovedFromPlayer.Raise(wheel);
    EXPECT_EQ(removed, std::vector<std::string>{wheel->ItemUniqueID()});
    EXPECT_FALSE(ItemUsageManager::GetOwner(wheel->ItemUniqueID()));
    EXPECT_EQ(ItemUsageManager::GetOwner(other->ItemUniqueID()), "B");

    // After a reset the inventory is followed again only once an item is entered, and only once.
    ItemUsageManager::Reset();
    RandomizedItemDataBase::ItemRemovedFromPlayer.Raise(other);
    ItemUsageManager::AddItem(wheel->ItemUniqueID(), "A");
    ItemUsageManager::AddItem(other->ItemUniqueID(), "B");
    // This removal must add one entry. The raise right after the reset adds none, and a second
    // subscription by the second AddItem would list the wheel twice.
    RandomizedItemDataBase::ItemRemovedFromPlayer.Raise(other);
    EXPECT_EQ(removed, (std::vector<std::string>{wheel->ItemUniqueID(), other->ItemUniqueID()}));
    ItemUsageManager::ItemRemoved.RemoveAll(&listener);
    ItemUsageManager::Reset();
}

} // namespace
} // namespace holdvane
