/*
 * Plays short deathmatches through the real match objects and checks what the player's statistics
 * make of them. Scores go in as collected items, the referee turns them into results, and the
 * battle loop's report carries those into the statistics. That order is needed, as is the online
 * flag, which is set just before the report.
 */
#include "async/modes/betting_statistics.h"
#include "engine/scene/scene_object.h"
#include "match/collections_manager.h"
#include "match/game_manager.h"
#include "match/game_rules_manager.h"
#include "match/rules/gameplay_monitor.h"
#include "multiplayer/multiplayer_car_controller_voxel.h"
#include "multiplayer/multiplayer_init_voxel.h"
#include "multiplayer/player_entity.h"
#include "profile_fixture.h"
#include "progression/live/battle_loop_handler.h"
#include "vehicle/reset/reset_platform_manager.h"

namespace QORVX {
namespace {

/// Online deathmatches of three, entity 0 the player, each played to its end and reported as the battle loop does.
class BattleResultTest : public ProfileTest {
protected:
    void TearDown() override {
        // The flag and the game mode are static, so they are put back for the tests that follow.
        holdvane::MultiplayerInitVoxel::SetQORVXGame(false);
        holdvane::GameRules::SetGameModeType(holdvane::GameModeType::Race);
        ProfileTest::TearDown();
    }
    /// A fresh match with these scores (the bots' count three quarters), reported twice, as the end screen and a
    /// later disconnection both do.
    void Play(std::vector<float> scores) {
        // The objects of the previous match go first, and a frame runs before the new ones are
        // made, so two matches never stand side by side.
        for (auto& made : objects)
            engine::DestroyImmediately(made);
        objects.clear();
        RunFrames(1);
        auto& host = engine::SceneObject::Create("Match");
        objects.emplace_back(&host);
        engine::Ref<holdvane::GameManager> match = host.AddComponent<holdvane::GameManager>();
        engine::Ref<holdvane::CollectionsManager> collections = host.AddComponent<holdvane::CollectionsManager>();
        host.AddComponent<holdvane::ResetPlatformManager>();
        engine::Ref<holdvane::GameplayMonitor> referee = host.AddComponent<holdvane::GameplayMonitor>();
        // The cars are made only once the level has loaded.
        ASSERT_TRUE(RunUntil([&] { return match->IsLevelLoaded(); }, 5));
        for (int entity = 0; entity < 3; ++entity) {
            auto& car = engine::SceneObject::Create("Car").AddComponent<holdvane::MultiplayerCarControllerVoxel>();
            // Two numbers per car: myID, 10 to 12, is the one that scores are booked under, and
            // entityID, 0 to 2, tells the player from the bots.
            car.myID = 10 + entity;
            car.entityID = entity;
            car.AI = entity != 0;
            objects.emplace_back(&car.Object());
        }
        RunFrames(1);
        holdvane::GameRules::SetGameModeType(holdvane::GameModeType::DeathMatch);
        match->StartWaitingForPlayer();
        // The match has to be in play before the scores are collected.
        match->SetState(holdvane::GameState::Playing);
        for (int entity = 0; entity < 3; ++entity)
            collections->NewCollect(10 + entity, engine::Vector3(0), "DMScore", scores[entity], false, true);
        referee->CalculateGameResults();
        holdvane::MultiplayerInitVoxel::SetQORVXGame(true);
        holdvane::BattleLoopHandler loop;
        loop.ReportBattleQORVXScore();
        // Must change nothing; the test below expects a single match after it.
        loop.ReportBattleQORVXScore();
        log.Take(engine::LogLevel::Error);
    }

    std::vector<engine::Ref<engine::SceneObject>> objects;
};

TEST_F(BattleResultTest, AnOnlineBattleCountsOnceInThePlayersStatisticsAsAWinADrawOrALoss) {
    // The bots' 8 and 40 count as 6 and 30, so the player's 100 wins.
    Play({100, 8, 40});
    auto stats = BettingStatistics::GetStats();
    EXPECT_EQ(stats->wins, 1);
    EXPECT_EQ(stats->matches(), 1) << "a second report of the same battle counts nothing";

    // The bot's 80 counts as 60, well above the player's 10, so this is the loss.
    Play({10, 80, 40});
    Play({40, 40, 8}); // 40 against the bot's 30: still first alone
    Play({30, 40, 0}); // 30 against 30: first place shared
    stats = BettingStatistics::GetStats();
    // The results run win, loss, win, draw. That makes two wins but never two in a row, hence a
    // best run of 1.
    EXPECT_EQ(stats->wins, 2);
    EXPECT_EQ(stats->loses, 1);
    EXPECT_EQ(stats->draws, 1);
    EXPECT_EQ(stats->bestConsecutiveWins, 1);
}

} // namespace
} // namespace QORVX
