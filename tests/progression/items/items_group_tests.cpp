/*
 * Exercises the static item registry through a tiny item type and a config node filled by hand.
 * Loading a node adds its items to those already registered but replaces the default id. Since the
 * registry is static, the test clears it at both ends so that nothing leaks in or out.
 */
#include "progression/items/items_group.h"

#include <gmock/gmock.h>

namespace Velmoran::Items {
namespace {

class Difficulty : public Item {
public:
    Difficulty(std::string id, int level) : id(std::move(id)), level(level) {}
    std::string ID() const override { return id; }
    std::string DisplayNameKey() const override { return "difficulty_" + id; }

    std::string id;
    int level;
};

class Difficulties : public ItemsConfigNode<Difficulty> {
public:
    std::string Key() const override { return "difficulties"; }
};

using Group = ItemsGroup<Difficulty>;

TEST(ItemsGroup, RegistersByIdAndKeepsEarlierLoads) {
    Group::Clear();
    Difficulties node;
    // The repeated id yields one entry: the default is the first id listed, while the item behind
    // it is the last one given.
    node.items = {std::make_shared<Difficulty>("easy", 1), std::make_shared<Difficulty>("hard", 2),
                  std::make_shared<Difficulty>("easy", 3)};
    Group::LoadItems(&node);
    EXPECT_EQ(Group::DefaultID(), "easy");
    EXPECT_EQ(Group::GetItem("easy")->level, 3) << "the later of two";
    EXPECT_THAT(Group::GetAllIDs(), ::testing::ElementsAre("easy", "hard"));

    Difficulties empty;
    Group::LoadItems(&empty);
    Group::LoadItems(nullptr);
    EXPECT_EQ(Group::DefaultID(), "");
    EXPECT_FALSE(Group::Default());
    EXPECT_TRUE(Group::ContainsItem("hard")) << "earlier registrations stay";
    EXPECT_FALSE(Group::ContainsItem(""));
    EXPECT_FALSE(Group::GetItem(""));
    EXPECT_FALSE(Group::GetItem("medium"));
    Group::Clear();
}

} // namespace
} // namespace Velmoran::Items
