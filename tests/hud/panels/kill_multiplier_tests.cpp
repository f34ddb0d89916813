/*
 * Checks how a kill streak, arriving as a collected item, turns into score and into the local
 * player's banner. The fixture writes its own configuration and starts the framework before it
 * builds the match, so the tiers used by the tests are the ones given here. Tests feed streak
 * levels through Reach and read the score from the same collections manager, while the banner
 * shows its messages one after another from a queue.
 */
#include "data/service/data_service_interface.h"
#include "engine/resources/resources.h"
#include "engine/scene/scene_object.h"
#include "framework/core/core.h"
#include "framework/framework_fixture.h"
#include "game_types.h"
#include "hud/panels/kill_multiplier.h"
#include "hud/start_lights.h"
#include "match/collections_manager.h"
#include "match/game_manager.h"
#include "match/game_mode_type.h"
#include "match/game_rules_manager.h"
#include "match/rules/gameplay_monitor.h"
#include "multiplayer/multiplayer_car_controller_voxel.h"
#include "support/engine_test.h"
#include "ui/controls/label.h"
#include "vehicle/damage/car_damage.h"
#include "vehicle/reset/reset_platform_manager.h"

#include <fmt/format.h>

namespace holdvane {
namespace {

TEST(KillMultiplierTierTest, TheDigitAfterTheNameGivesTheTierAndABadNameTierZero) {
    // The tier is the digit minus one, held at 4: 3 gives 2, 5 gives 4, and 9 gives 4 as well.
    const std::pair<const char*, int> cases[] = {{"KillMultiplier1", 0}, {"KillMultiplier3", 2},
                                                 {"KillMultiplier5", 4}, {"KillMultiplier9", 4},
                                                 {"KillMultiplier", 0},  {"KillMultiplierX", 0}};
    for (const auto& [id, tier] : cases)
        EXPECT_EQ(KillMultiplierTier(id), tier) << id;
}

/// A deathmatch with the player's car (view id 10) and a bot's (11), both simulated here, and the shipped banner,
/// over four configured tiers.
class KillMultiplierTest : public Velmoran::WithFramework<> {
protected:
    void SetUp() override {
        const std::string container = R"("dataContainerDefinitionHistory": [{
            "providerTypeName": "Velmoran.Data.PreferencesDataProvider",
            "formatterTypeName": "Velmoran.Data.StringContainerToDictionaryProviderFormatter",
            "dataSerializerTypeName": "Velmoran.Data.Serialization.BinaryDataSerializer"}])";
        RegisterGameTypes();
        // Doubled braces are fmt's escape for literal ones, and {0} puts the same provider
        // definition into both containers. The four rewards differ, so a score tells which tier
        // was paid.
        WriteConfig(fmt::format(
            R"({{"servicesFacade": {{"initializeCoreAutomatically": false}}, "data": {{
                "defaultCloudDataContainerKey": "Cloud", "dataContainers": [
                {{"key": "Local", "uniqueDataIdentifier": "0", {0}}},
                {{"key": "Cloud", "uniqueDataIdentifier": "1", {0}}}]}},
              "holdvane_killMultiplierConfig": {{"multiplierCoolDownTime": [5, 4, 3, 2],
                "multiplierRewards": [10, 0, 30, 40], "killMultiplierText": ["a", "b", "c", "d"]}}}})",
            container));
        // The configuration has to be written by now, as the framework is brought up by the next
        // two calls.
        WithFramework::SetUp();
        ASSERT_TRUE(StartFramework());
        GameRules::SetGameModeType(GameModeType::DeathMatch);
        auto& host = engine::SceneObject::Create("Match");
        match = host.AddComponent<GameManager>();
        collections = host.AddComponent<CollectionsManager>();
        host.AddComponent<ResetPlatformManager>();
        host.AddComponent<GameplayMonitor>();
        host.AddComponent<CarDamageManager>();
        ASSERT_TRUE(RunUntil([&] { return match->IsLevelLoaded(); }, 5));
        for (int entity = 0; entity < 2; ++entity) {
            auto& car = engine::SceneObject::Create("Car").AddComponent<MultiplayerCarControllerVoxel>();
            car.myID = 10 + entity;
            car.entityID = entity;
            car.AI = entity != 0;
            car.IsLocalPlayersCar = entity == 0;
        }
        RunFrames(2);
        match->SetState(GameState::Playing);
        banner = engine::Instantiate(*engine::Resources::LoadTemplate("Match/HUD/KillStreak"))
                     .GetComponent<KillMultiplierUI>();
        RunFrames(1);
    }
    void TearDown() override {
        // The mode is static, so it is reset for whatever test runs next.
        GameRules::SetGameModeType(GameModeType::Race);
        StopFramework();
        WithFramework::TearDown();
    }
    // Levels count from 1 and tiers from 0, so level 3 is paid at index 2 of the rewards.
    void Reach(int car, int level) { collections->ReceiveCollect(car, "KillMultiplier" + std::to_string(level), 1); }
    int Score(int car) { return collections->GetCarCollectionCount(car, "DMScore"); }

    engine::Ref<GameManager> match;
    engine::Ref<CollectionsManager> collections;
    engine::Ref<KillMultiplierUI> banner;
};

TEST_F(KillMultiplierTest, AStreakAddsItsTiersScoreAndTheLocalPlayerSeesItsBannersInTurn) {
    StartLights::OnFirstLight.Raise();
    Reach(10, 3);
    EXPECT_EQ(Score(10), 30);
    EXPECT_TRUE(banner->IsVisible());
    EXPECT_EQ(banner->scoreLabel->nonLocalizedText, "+30");

    // A second level-up waits for the first banner; a bot's streak scores but shows nothing here.
    Reach(10, 5);
    Reach(11, 1);
    EXPECT_EQ(banner->Queued(), 1u);
    EXPECT_GT(Score(11), 0); // scaled down, as bots' scores are offline
    // An empty queue means the second banner has been taken out and is on show, not that it is
    // over.
    ASSERT_TRUE(RunUntil([&] { return banner->Queued() == 0; }, 4));
    EXPECT_TRUE(banner->IsVisible());
    // Beyond the four tiers the last one's reward counts.
    EXPECT_EQ(banner->scoreLabel->nonLocalizedText, "+40");
    // 30 from the first streak and 40 from the second; level 5 is tier 4, past the last index 3,
    // so the last reward applies.
    EXPECT_EQ(Score(10), 70);

    // A tier worth nothing still shows its banner.
    ASSERT_TRUE(RunUntil([&] { return !banner->IsVisible(); }, 4));
    // Level 2 is tier 1 with a reward of 0, so the total stays at 70.
    Reach(10, 2);
    EXPECT_EQ(banner->scoreLabel->nonLocalizedText, "+0");
    EXPECT_EQ(Score(10), 70);
}

TEST_F(KillMultiplierTest, TheAnnouncementSwitchIsStoredAndReadBothWays) {
    // With nothing stored yet the switch counts as on.
    EXPECT_TRUE(KillMultiplierUI::GetKillAnnoucement());
    KillMultiplierUI::SetKillAnnouncements(false);
    EXPECT_FALSE(KillMultiplierUI::KillAnnoucementsEnabled());
    EXPECT_FALSE(KillMultiplierUI::GetKillAnnoucement());
    KillMultiplierUI::SetKillAnnouncements(true);
    EXPECT_TRUE(KillMultiplierUI::GetKillAnnoucement());
}

TEST_F(KillMultiplierTest, OutsideADeathmatchNoBannerShows) {
    GameRules::SetGameModeType(GameModeType::Score);
    // The referee takes up the new mode at the game start; the lights are raised as well, so the
    // banner stays away because of the mode and not for want of a start.
    match->GameStarted.Raise();
    StartLights::OnFirstLight.Raise();
    Reach(10, 2);
    EXPECT_FALSE(banner->IsVisible());
    EXPECT_EQ(Score(10), 0);
}

TEST_F(KillMultiplierTest, TheWindowForTheNextKillFollowsTheLevelReached) {
    // The argument is an index from 0 into [5, 4, 3, 2]: 1 gives 4, while 4 is past the end and
    // gives the last value, 2. Texts are held to the last entry in the same way.
    EXPECT_FLOAT_EQ(KillMultiplierConfig::GetCoolDownTimer(1), 4);
    EXPECT_FLOAT_EQ(KillMultiplierConfig::GetCoolDownTimer(4), 2);
    EXPECT_EQ(KillMultiplierConfig::GetText(9), "d");
}

} // namespace
} // namespace holdvane
