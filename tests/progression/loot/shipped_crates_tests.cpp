/*
 * Launches the shipped game and checks its real loot data: the crate configurations, the card
 * templates and the currency icons. The tests wait for the menu before they look at anything, as
 * the data is available after the start-up. A test that watches the log empties it first, so that
 * later errors can be told apart from start-up output.
 */
#include "app/launch.h"
#include "app/launched_game_test.h"
#include "app/persistence/sprite_handler.h"
#include "progression/loot/loot_crate.h"
#include "progression/loot/loot_crate_card_3d.h"
#include "progression/loot/loot_crate_item.h"
#include "progression/loot/loot_handler.h"
#include "progression/loot/loot_system_config_node.h"

#include <gmock/gmock.h>

namespace holdvane {
namespace {

using ShippedCratesTest = LaunchedGameTest;

TEST_F(ShippedCratesTest, EveryShippedCrateRollsRewardsOfItsConfiguredKinds) {
    LaunchGame();
    ASSERT_TRUE(RunUntil([&] { return ActiveKey() == "menu"; }, 10)) << "still in " << ActiveKey();
    ASSERT_TRUE(LootHandler::Instance && LootHandler::config);
    log.Take(engine::LogLevel::Error); // the start-up's progress lines
    const auto& crates = LootHandler::config->configs;
    ASSERT_GE(crates.size(), 10u);
    for (const char* id : {"NormalCrate", "TutorialCrate2", "BattleConsolation", "BattleConsolationPremium",
                           "ItemScrapReward", "Crate_T2", "Crate_T5", "LeagueCrate_L4"})
        EXPECT_TRUE(LootHandler::config->GetCrateData(id)) << id;
    EXPECT_EQ(LootHandler::config->GetCrateData("NormalCrate")->OpeningTime, 240);

    for (const LootCrateConfig& config : crates) {
        for (const auto& entry : config.items)
            EXPECT_NE(entry->ID(), "Default") << config.ID << ": an entry read as the placeholder kind";
        // Twenty rolls give the random entries of a crate a fair chance to come up.
        for (int roll = 0; roll < 20; ++roll) {
            const auto crate = LootHandler::GetLootCrate(config.ID, 1, 1);
            ASSERT_TRUE(crate);
            EXPECT_FALSE(crate->items.empty()) << config.ID;
            // Granting inside the loop changes what the player owns, so later rolls also run
            // against an inventory that already holds earlier rewards.
            for (const auto& item : crate->items)
                item->GrantReward();
        }
    }
    // An error from any roll or grant above fails the test.
    EXPECT_THAT(log.Take(engine::LogLevel::Error), testing::IsEmpty());
}

TEST_F(ShippedCratesTest, TheCardTemplateListOffersATemplateForEveryCardType) {
    // Before the launch the selector has nothing to offer but its placeholder.
    EXPECT_THAT(LootCardSelector{}.Elements(), testing::ElementsAre("Empty"));
    LaunchGame();
    ASSERT_TRUE(RunUntil([&] { return ActiveKey() == "menu"; }, 10)) << "still in " << ActiveKey();
    const std::vector<std::string> ids = LootCardSelector{}.Elements();
    // Runs over the enum by number, so Card_Randomized_Wheel has to remain the last card type for
    // the loop to reach them all.
    for (int type = 0; type <= static_cast<int>(LootCrateCard3D::CardType::Card_Randomized_Wheel); ++type) {
        const std::string name(LootCrateCard3D::TypeName(static_cast<LootCrateCard3D::CardType>(type)));
        EXPECT_THAT(ids, testing::Contains(name));
    }
}

TEST_F(ShippedCratesTest, ACurrencyRewardShowsTheIconOfItsCurrency) {
    LaunchGame();
    ASSERT_TRUE(RunUntil([&] { return ActiveKey() == "menu"; }, 10)) << "still in " << ActiveKey();
    log.Take(engine::LogLevel::Error);
    struct Case {
        const char* currency;
        const char* icon;
    };
    // A stat's upgrade points show the stat's own icon, so that the card says which stat they are for.
    for (const Case& c : {Case{"Coins", "coin"}, Case{"Stars", "star"}, Case{"CarUpgrades_Health", "statHealth"},
                          Case{"CarUpgrades_Performance", "statPerformance"}, Case{"CarUpgrades_Damage", "statDamage"},
                          Case{"WheelUpgrades_Grip", "gear"}}) {
        // Names the currency in a failure, since the cases share the same checks.
        SCOPED_TRACE(c.currency);
        LootCrateItemCurrency item;
        item.CurrencyID = c.currency;
        const auto sprite = item.GetVisual2DInstance();
        ASSERT_TRUE(sprite);
        // Asks for the expected icon by itself first, so a missing sprite is reported as such and
        // not as a mismatch.
        ASSERT_TRUE(SpriteHandler::GetSprite("Ui", c.icon));
        EXPECT_EQ(sprite, SpriteHandler::GetSprite("Ui", c.icon));
    }
}

} // namespace
} // namespace holdvane
