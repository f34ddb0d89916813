#include "garage/cars/item_usage_manager.h"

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

    ItemUsageManager::AddItem("defWheel", "A");
    EXPECT_FALSE(ItemUsageManager::GetOwner("defWheel"));
    EXPECT_TRUE(ItemUsageManager::IsInUse("defHub"));

    ItemUsageManager::AddItem("w2", "A");
    ItemUsageManager::AddItem("w1", "B");
    ItemUsageManager::AddItem("w3", "A");
    EXPECT_EQ(ItemUsageManager::GetPreviousOwnedItem("A"), "w2");
    ItemUsageManager::ChangeItemOwner(ItemUsageManager::ItemType::Wheels, "w2", "B");
    ItemUsageManager::ChangeItemOwner(ItemUsageManager::ItemType::Wheels, "w9", "C");
    EXPECT_EQ(changes,
              (std::vector<std::tuple<std::string, std::string, std::string>>{{"w2", "A", "B"}, {"w9", "C", "C"}}));
    EXPECT_EQ(ItemUsageManager::GetPreviousOwnedItem("A"), "w3");

    ItemUsageManager::RemoveItem("w3");
    EXPECT_FALSE(ItemUsageManager::IsInUse("w3"));
    EXPECT_FALSE(ItemUsageManager::GetPreviousOwnedItem("A"));
    ItemUsageManager::OwnerChanged.RemoveAll(&listener);
}

} // namespace
} // namespace holdvane
