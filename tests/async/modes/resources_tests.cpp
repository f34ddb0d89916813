/*
 * Loads the pictures that the betting configuration names and checks what the resources manager
 * then hands out: medals, currency and prize pictures, and avatars. All tests share one tree,
 * whose picture paths and prizes include some that lead nowhere on purpose.
 * `BettingManager::LoadConfig()` does the loading and also writes back into the configuration,
 * filling in prize sprites, avatar sprites and the group names of items. Until it has run, the
 * lookups answer with nothing instead of failing.
 */
#include "async/async_types.h"
#include "async/modes/betting_manager.h"
#include "async/modes/qorvx_config.h"
#include "async/modes/resources_manager.h"
#include "async/modes/vanity_item.h"
#include "engine/canvas/sprite.h"
#include "engine/render/texture.h"
#include "store/store_test.h"

#include <gmock/gmock.h>

namespace QORVX {
namespace {

/// Four always-available avatars and one to unlock, a flag group, and spinners with coin and item prizes.
class ResourcesTest : public holdvane::StoreTest {
protected:
    // The avatar to unlock, 14, sits between the others, so a mistake between list position and id
    // would show. Item 2 is offered twice and item 9 has no picture, which covers a repeated and a
    // missing prize picture.
    ResourcesTest() {
        nodes = holdvane::FeatureSet() + R"("store": {"defaultCurrency": "Coins", "currencies": [{"id": "Coins"}]},
            "QORVX": {"dataContainerKey": "Local",
                "bettingCurrencyPicturePath": "Textures/QORVXResources/SoftCurrencyPiles/0",
                "bettingSecondaryCurrencyPicturePath": "Textures/Nowhere",
                "itemsPicturesPath": "Textures/QORVXResources/Medals/",
                "avatarsGroup": {"groupId": "avatars", "picturesPath": "Sprites/Ui/", "items": [
                    {"id": 10, "pictureName": "circle", "isAlwaysAvailable": true},
                    {"id": 11, "pictureName": "star", "isAlwaysAvailable": true},
                    {"id": 14, "pictureName": "heart"},
                    {"id": 12, "pictureName": "check", "isAlwaysAvailable": true},
                    {"id": 13, "pictureName": "missing", "isAlwaysAvailable": true}]},
                "additionalVanityItemsGroups": [{"groupId": "flags", "picturesPath": "Sprites/Ui/", "items": [
                    {"id": 1, "pictureName": "flag", "isAlwaysAvailable": true}]}],
                "dailySpinRewards": [)" +
                Prizes(5) + R"(, {"rewardType": "Item", "itemId": "2"}, {"rewardType": "Item", "itemId": "2"},
                    {"rewardType": "HardCurrency"}, {"rewardType": "Item", "itemId": "9"}],
                "premiumSpinRewards": [)" +
                Prizes(2) + R"(, {"rewardType": "Item", "itemId": "3"}]})";
    }
    void SetUp() override {
        RegisterAsyncTypes();
        holdvane::StoreTest::SetUp();
    }
    void TearDown() override {
        holdvane::StoreTest::TearDown();
        // These pictures are static and would otherwise still be there in the next test, one of
        // which checks the state before loading.
        ResourcesManager::Reset();
        Betting::Reset();
    }
    // Joins the prizes with commas and leaves none at the end. The tree continues with a comma
    // straight after the call, so the count must be at least 1.
    static std::string Prizes(int count) {
        std::string list;
        for (int i = 0; i < count; ++i)
            list += std::string(i ? ", " : "") + R"({"rewardType": "SoftCurrency", "amount": 100})";
        return list;
    }
    /// Which pile each coin prize of a spinner shows, by its position among the piles.
    static std::vector<int> Piles(const std::optional<std::vector<std::shared_ptr<DailySpinReward>>>& rewards) {
        // The list must be set, as it is dereferenced unchecked. Other kinds of prize are skipped
        // and so do not count towards the position.
        std::vector<int> piles;
        for (const auto& reward : *rewards)
            if (reward->rewardType == DailySpinRewardType::SoftCurrency) {
                // Compares the sprite with the loaded piles themselves. A prize with some other
                // picture, or none, would give the number of piles, 3, and so stand out from the
                // valid positions 0 to 2.
                const auto& all = ResourcesManager::softCurrencyPictures;
                piles.push_back(static_cast<int>(std::ranges::find(all, reward->rewardSprite) - all.begin()));
            }
        return piles;
    }
};

TEST_F(ResourcesTest, NothingIsFoundBeforeLoading) {
    EXPECT_FALSE(ResourcesManager::GetMedal(1));
    EXPECT_FALSE(ResourcesManager::GetItemSprite("2"));
    EXPECT_FALSE(ResourcesManager::AvatarsAvailable());
    EXPECT_FALSE(ResourcesManager::GetDefaultAvatarIDForPlayerID("ab"));
    EXPECT_FALSE(ResourcesManager::GetDefaultAvatarForPlayerID("ab"));
}

TEST_F(ResourcesTest, MedalsCoinsAndPrizePicturesLoadFromTheirFolders) {
    BettingManager::LoadConfig();
    const QORVXConfig& config = Betting::Config();
    ASSERT_EQ(ResourcesManager::medals.size(), 3u);
    // Ranks start at 1 and there are three medals, so these lie just outside on both sides, and
    // one is negative.
    for (int rank : {0, 4, -1})
        EXPECT_FALSE(ResourcesManager::GetMedal(rank)) << rank;
    const auto third = ResourcesManager::GetMedal(3);
    ASSERT_TRUE(third && third->texture);
    EXPECT_EQ(third->Name(), "3"); // the medals go by file name
    EXPECT_EQ(third->pixelsPerUnit, 100);
    // The size is in world units: the texture's width in pixels divided by 100 pixels per unit.
    EXPECT_EQ(third->Size().x, static_cast<float>(third->texture->Width()) / 100);

    ASSERT_TRUE(ResourcesManager::currencyPicture);
    // Its path leads nowhere. A missing picture leaves this one empty and does not stop the rest
    // of the loading.
    EXPECT_FALSE(ResourcesManager::secondaryCurrencyPicture);
    // One picture per item prize, and none for an item without one.
    EXPECT_EQ(ResourcesManager::itemsPictures->size(), 3u);
    // The three pictures come from the prizes 2 and 2 of the daily spinner and 3 of the paid one,
    // so a repeated item counts twice. 9 is a prize without a picture, and 7 is not a prize at
    // all.
    EXPECT_TRUE(ResourcesManager::GetItemSprite("2"));
    EXPECT_TRUE(ResourcesManager::GetItemSprite("3"));
    EXPECT_FALSE(ResourcesManager::GetItemSprite("9"));
    EXPECT_FALSE(ResourcesManager::GetItemSprite("7"));

    // Three piles: the daily coin prizes take 0, 1, 2 and then the last; the paid spinner starts again.
    ASSERT_EQ(ResourcesManager::softCurrencyPictures.size(), 3u);
    // Only coin prizes move on to the next pile. The fourth and fifth find none left and stay on
    // the last, position 2.
    EXPECT_EQ(Piles(config.dailySpinRewards), (std::vector<int>{0, 1, 2, 2, 2}));
    EXPECT_EQ(Piles(config.premiumSpinRewards), (std::vector<int>{0, 1}));
}

TEST_F(ResourcesTest, APlayersDefaultAvatarFollowsFromHisId) {
    BettingManager::LoadConfig();
    const QORVXConfig& config = Betting::Config();
    // In the order of the configuration, without 14. That order decides which player gets which
    // avatar, so moving items around changes the default avatars of existing players.
    EXPECT_EQ(ResourcesManager::basicAvatarIds, (std::vector<int>{10, 11, 12, 13}));
    // The items in the tree name no group; loading copies the group's id into them.
    for (const auto& item : config.avatarsGroup->items)
        EXPECT_EQ(item->groupId, "avatars");
    EXPECT_EQ((*config.additionalVanityItemsGroups)[0]->items[0]->groupId, "flags");
    EXPECT_TRUE((*config.additionalVanityItemsGroups)[0]->items[0]->itemSprite);

    // "a" + "b" = 195, and 195 modulo 4 = 3; units beyond ASCII count as UTF-16 units.
    const std::pair<std::string, int> cases[] = {
        {"ab", 13}, {"", 10}, {"a", 11}, {"\xC3\xA9", 11}, {"\xF0\x9F\x98\x80", 11}};
    // The units of the id are added up and taken modulo 4 as a position in the basic list. "a" is
    // 97, position 1, avatar 11; an empty id adds up to 0 and gets avatar 10. The emoji is two
    // units, 55357 + 56832 = 112189, again position 1. Adding its four bytes would give 679 and
    // position 3, so counting bytes would hand out another avatar.
    for (const auto& [id, avatar] : cases)
        EXPECT_EQ(ResourcesManager::GetDefaultAvatarIDForPlayerID(id), avatar) << id;
    // The very sprite of the configured item is returned, not a second load of the picture. The
    // check after it makes sure that the two are not equal merely by both being empty.
    EXPECT_EQ(ResourcesManager::GetDefaultAvatarForPlayerID("a"), config.avatarsGroup->items[1]->itemSprite);
    ASSERT_TRUE(config.avatarsGroup->items[1]->itemSprite);
    // Having an id does not mean having a picture: this player still gets avatar 13, so callers
    // must be ready for an empty sprite.
    EXPECT_FALSE(ResourcesManager::GetDefaultAvatarForPlayerID("ab")); // its picture is missing
    // No id: any avatar of the group, the one to unlock too.
    const auto any = ResourcesManager::GetDefaultAvatarIDForPlayerID(std::nullopt);
    ASSERT_TRUE(any);
    EXPECT_THAT(*ResourcesManager::basicAvatarIds, ::testing::Contains(*any));
}

} // namespace
} // namespace QORVX
