#include "async/modes/betting_statistics.h"
#include "engine/io/preferences.h"
#include "engine/scene/scene_object.h"
#include "match/collections_manager.h"
#include "match/game_manager.h"
#include "match/game_rules_manager.h"
#include "match/rules/game_mode_result.h"
#include "match/rules/gameplay_monitor.h"
#include "multiplayer/multiplayer_car_controller_voxel.h"
#include "multiplayer/multiplayer_init_voxel.h"
#include "progression/live/battle_loop_handler.h"
#include "stake_fixture.h"
#include "vehicle/reset/reset_platform_manager.h"

namespace QORVX {
namespace {

/// Online deathmatches of two friends on the "duel" level, entity 0 the player, each reported as the battle loop
/// does at the end of a battle.
class StakeBattleTest : public StakeTest {
protected:
    void TearDown() override {
        for (auto& made : objects)
            engine::DestroyImmediately(made);
        objects.clear();
        holdvane::MultiplayerInitVoxel::SetQORVXGame(false);
        holdvane::GameRules::SetGameModeType(holdvane::GameModeType::Race);
        StakeTest::TearDown();
    }
    /// A fresh match with these scores, where `leaver` (an entity, or -1) left before the end, and a bot that scores
    /// `bot` unless that is negative; reported twice, as the end screen and a later disconnection both do.
    void Play(float mine, float theirs, int leaver = -1, float bot = -1) {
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
        ASSERT_TRUE(RunUntil([&] { return match->IsLevelLoaded(); }, 5));
        const int entities = bot < 0 ? 2 : 3;
        for (int entity = 0; entity < entities; ++entity) {
            auto& car = engine::SceneObject::Create("Car").AddComponent<holdvane::MultiplayerCarControllerVoxel>();
            car.myID = 10 + entity;
            car.entityID = entity;
            car.AI = entity == 2;
            objects.emplace_back(&car.Object());
        }
        RunFrames(1);
        holdvane::GameRules::SetGameModeType(holdvane::GameModeType::DeathMatch);
        match->StartWaitingForPlayer();
        match->SetState(holdvane::GameState::Playing);
        collections->NewCollect(10, engine::Vector3(0), "DMScore", mine, false, true);
        collections->NewCollect(11, engine::Vector3(0), "DMScore", theirs, false, true);
        if (bot >= 0)
            collections->NewCollect(12, engine::Vector3(0), "DMScore", bot, false, true);
        if (leaver >= 0)
            if (holdvane::GameModeResult* result = referee->GetResult(leaver))
                result->SetLeftEarly(true);
        referee->CalculateGameResults();
        holdvane::MultiplayerInitVoxel::SetQORVXGame(serverRoom);
        holdvane::BattleLoopHandler loop;
        loop.ReportBattleQORVXScore();
        loop.ReportBattleQORVXScore();
        log.Take(engine::LogLevel::Error);
    }

    std::vector<engine::Ref<engine::SceneObject>> objects;
    /// The battle's room is one that the server filled, rather than the room that a friend's challenge names.
    bool serverRoom = true;
};

TEST_F(StakeBattleTest, TheBattlesEndPaysTheWinnerThePotAlsoWhenOneFriendLeaves) {
    struct Case {
        const char* name;
        float mine, theirs;
        int leaver;
        int balance;
        float bot = -1;
    };
    const Case cases[] = {
        {"won", 50, 10, -1, 1200},
        {"lost", 10, 50, -1, 800},
        {"drawn", 30, 30, -1, 1000},
        {"the friend left while ahead", 10, 50, 1, 1200},
        {"the player left while ahead", 50, 10, 0, 800},
        // The bots that fill the room take no part in the pot: the friend placed better wins it.
        {"a bot won, the player before his friend", 30, 10, -1, 1200, 60},
        {"a bot won, the friend before the player", 10, 30, -1, 800, 60},
        {"a bot won and the friend left", 10, 30, 1, 1200, 60},
    };
    for (const Case& c : cases) {
        BettingCoinsManager::SetCoins(1000);
        BettingManager::currentLevel = *BettingManager::GetStakeLevelWithID("duel");
        BettingManager::isInvitationAccepted = true;
        Betting::OnMatchmakingDone("room", "eu", "duel", false);
        ASSERT_EQ(BettingCoinsManager::coins(), 800) << c.name;
        Play(c.mine, c.theirs, c.leaver, c.bot);
        EXPECT_EQ(BettingCoinsManager::coins(), c.balance) << c.name;
        EXPECT_FALSE(BettingManager::isStakeBattle) << c.name;
    }
    // A challenge's battle meets in the room that both friends named, not in one of the server's, and is settled
    // the same.
    serverRoom = false;
    BettingCoinsManager::SetCoins(1000);
    BettingManager::isInvitationAccepted = true;
    Betting::OnMatchmakingDone("room", "eu", "duel", false);
    Play(50, 10);
    EXPECT_EQ(BettingCoinsManager::coins(), 1200);
    serverRoom = true;

    const auto stats = BettingStatistics::GetStats();
    EXPECT_EQ(stats->matches(), 9) << "each battle counts once";
    EXPECT_EQ(stats->draws, 1);

    // A battle without a stake counts in the statistics and leaves the coins alone.
    const auto before = BettingCoinsManager::coins();
    Play(50, 10);
    EXPECT_EQ(BettingCoinsManager::coins(), before);
    EXPECT_EQ(BettingStatistics::GetStats()->matches(), 10);
}

TEST_F(StakeBattleTest, AStakeInPlayWhenTheGameClosedIsToldAsLostOnceAtTheNextStart) {
    const auto Start = [&] {
        engine::Preferences::Shared().AwaitWrites();
        Restart();
        Reload();
        BettingManager::Reset();
        log.Take(engine::LogLevel::Info);
        log.Take(engine::LogLevel::Warning);
    };
    const auto ToldOfLoss = [&] {
        const bool told = BettingManager::TellOfStakeLeftBehind();
        // The player's own stake, in the notice that the menu shows.
        EXPECT_EQ(told, log.Contains("coinsLostText"));
        EXPECT_EQ(told, log.Contains("a stake of 200 coins"));
        log.Take(engine::LogLevel::Info);
        log.Take(engine::LogLevel::Warning);
        return told;
    };
    BettingCoinsManager::SetCoins(1000);
    BettingManager::currentLevel = *BettingManager::GetStakeLevelWithID("duel");
    BettingManager::isInvitationAccepted = true;
    Betting::OnMatchmakingDone("room", "eu", "duel", false);
    ASSERT_TRUE(BettingManager::isStakeBattle);
    // The game is closed in the middle of the battle.
    Start();
    EXPECT_EQ(BettingCoinsManager::coins(), 800);
    EXPECT_TRUE(ToldOfLoss());
    EXPECT_FALSE(ToldOfLoss()) << "told once";
    Start();
    EXPECT_FALSE(ToldOfLoss()) << "nor again at the start after";

    // A battle played to its end leaves nothing to tell, however it went.
    BettingManager::currentLevel = *BettingManager::GetStakeLevelWithID("duel");
    BettingManager::isInvitationAccepted = true;
    Betting::OnMatchmakingDone("room", "eu", "duel", false);
    Play(50, 10);
    Start();
    EXPECT_FALSE(ToldOfLoss());
}

} // namespace
} // namespace QORVX
