#include "engine/physics/collider.h"
#include "engine/scene/scene_object.h"
#include "game_types.h"
#include "match/collections_manager.h"
#include "match/game_manager.h"
#include "match/game_rules_manager.h"
#include "match/gameplay_settings.h"
#include "match/objectives/gameplay_objectives_container.h"
#include "match/rules/collection_object.h"
#include "match/rules/game_mode_result.h"
#include "match/rules/gameplay_monitor.h"
#include "multiplayer/multiplayer_car_controller_voxel.h"
#include "multiplayer/multiplayer_init_voxel.h"
#include "multiplayer/player_entity.h"
#include "support/engine_test.h"
#include "vehicle/reset/reset_platform_manager.h"

#include <gmock/gmock.h>

namespace holdvane {
namespace {

using ::testing::ElementsAre;

/// A loaded (empty) match with a ledger and a referee, and participants each with one car: entity 0 is the player.
class GameplayMonitorTest : public engine::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        RegisterGameTypes();
        auto& host = engine::SceneObject::Create("Match");
        match = host.AddComponent<GameManager>();
        collections = host.AddComponent<CollectionsManager>();
        host.AddComponent<ResetPlatformManager>();
        referee = host.AddComponent<GameplayMonitor>();
        ASSERT_TRUE(RunUntil([&] { return match->IsLevelLoaded(); }, 5));
        match->GameFinished.Add(&listener, [this] { ++finishes; });
    }
    void TearDown() override {
        GameRules::SetGameModeType(GameModeType::Race);
        EngineTest::TearDown();
    }

    /// Car view ids are 10 + the entity id.
    void AddParticipants(int count) {
        for (int entity = 0; entity < count; ++entity) {
            auto& car = engine::SceneObject::Create("Car").AddComponent<MultiplayerCarControllerVoxel>();
            car.myID = 10 + entity;
            car.entityID = entity;
            car.AI = entity != 0;
            cars.emplace_back(&car);
        }
        RunFrames(1);
        ASSERT_EQ(MultiplayerInitVoxel::PlayerEntities.size(), static_cast<std::size_t>(count));
    }
    void StartMatch(GameModeType mode) {
        GameRules::SetGameModeType(mode);
        match->StartWaitingForPlayer();
        match->SetState(GameState::Playing);
    }
    void Score(int entity, float amount) {
        collections->NewCollect(10 + entity, engine::Vector3(0), "DMScore", amount, false, true);
    }
    std::vector<int> Places() {
        std::vector<int> places;
        for (const GameModeResult* result : referee->GetResults())
            places.push_back(result->FinalPlace);
        return places;
    }
    std::vector<int> EntitiesInOrder() {
        std::vector<int> order;
        for (const GameModeResult* result : referee->GetResults())
            order.push_back(result->Entity()->EntityID);
        return order;
    }

    engine::Ref<GameManager> match;
    engine::Ref<CollectionsManager> collections;
    engine::Ref<GameplayMonitor> referee;
    std::vector<engine::Ref<MultiplayerCarControllerVoxel>> cars;
    int finishes = 0;
    engine::Tracked listener;
};

TEST_F(GameplayMonitorTest, DeathmatchPlacesFollowTheScoreAndTiesShareTheBestPlace) {
    AddParticipants(4);
    StartMatch(GameModeType::DeathMatch);
    ASSERT_EQ(referee->GetPlayerResultCount(), 4);
    // The bots' scores count three quarters offline: 30, 6, 60 and 30.
    Score(0, 30);
    Score(1, 8);
    Score(2, 80);
    Score(3, 40);

    referee->CalculateGameResults();

    EXPECT_THAT(EntitiesInOrder(), ElementsAre(2, 0, 3, 1)); // the tie keeps its registry order
    EXPECT_THAT(Places(), ElementsAre(1, 2, 2, 4));
    EXPECT_EQ(referee->GetResults()[0]->DisplayResult(), "60");
    EXPECT_EQ(referee->GetCrateRewardValue(), 2);
    log.Take(engine::LogLevel::Error);
}

TEST_F(GameplayMonitorTest, AParticipantWhoLeavesDuringTheMatchRanksLastWhateverItsScore) {
    AddParticipants(3);
    StartMatch(GameModeType::DeathMatch);
    Score(1, 500);
    Score(2, 5);
    engine::Destroy(engine::Ref<engine::SceneObject>(&cars[1]->Object()));
    RunFrames(1);

    referee->CalculateGameResults();

    EXPECT_THAT(EntitiesInOrder(), ElementsAre(2, 0, 1));
    EXPECT_EQ(referee->GetResults()[2]->DisplayResult(), "Left");
    EXPECT_TRUE(referee->GetResults()[2]->Disconnected);
    log.Take(engine::LogLevel::Error);
}

TEST_F(GameplayMonitorTest, TheRoomScoreReportNeedsEveryServerIdAndCarriesPlacesOnlyOnceFinalized) {
    AddParticipants(3);
    StartMatch(GameModeType::DeathMatch);
    Score(0, 40);
    Score(2, 80);
    MultiplayerInitVoxel::PlayerEntities[0]->QORVXid = "me";
    MultiplayerInitVoxel::PlayerEntities[1]->QORVXid = "__BOT_1";
    EXPECT_FALSE(referee->CanSendResults()); // the third participant has no server id
    MultiplayerInitVoxel::PlayerEntities[2]->QORVXid = "rival";
    ASSERT_TRUE(referee->CanSendResults());

    const auto early = referee->ResultsToQORVXResults();
    ASSERT_EQ(early.size(), 3u);
    for (const auto& line : early)
        EXPECT_EQ(line.position, 0) << line.id.value_or("");

    referee->CalculateGameResults();
    const auto report = referee->ResultsToQORVXResults();
    ASSERT_EQ(report.size(), 3u);
    // Registry order, not the order of the places.
    EXPECT_EQ(report[0].id.value_or(""), "me");
    EXPECT_EQ(report[0].position, 2);
    EXPECT_FLOAT_EQ(report[0].score, 40);
    EXPECT_EQ(report[1].position, 3);
    EXPECT_EQ(report[2].id.value_or(""), "rival");
    EXPECT_EQ(report[2].position, 1);
    EXPECT_FLOAT_EQ(report[2].score, 60); // a bot's score counts three quarters offline
    log.Take(engine::LogLevel::Error);
}

TEST_F(GameplayMonitorTest, LeavingEarlyEndsTheMatchAsLeftOnlyOnlineAndOnceThePlayersResultIsDecided) {
    AddParticipants(3);
    StartMatch(GameModeType::DeathMatch);
    GameModeResult* mine = referee->GetResult(GameplayMonitor::LocalEntity);
    ASSERT_TRUE(mine);
    mine->HasFinished();
    MultiplayerInitVoxel::LeaveEarly();
    EXPECT_FALSE(mine->LeftEarly()) << "offline there is nothing to leave";

    const GameplayType type = GameplaySettings::GameplayType.Value();
    GameplaySettings::GameplayType.SetValue(GameplayType::Multiplayer);
    mine->Summary = ResultSummary::InProgress;
    MultiplayerInitVoxel::LeaveEarly();
    EXPECT_FALSE(mine->LeftEarly()) << "the player is still in the match";
    mine->HasFinished();
    MultiplayerInitVoxel::LeaveEarly();
    const bool leftOnPurpose = MultiplayerInitVoxel::manuallyDisconnected;
    MultiplayerInitVoxel::manuallyDisconnected = false;
    GameplaySettings::GameplayType.SetValue(type);
    EXPECT_TRUE(mine->LeftEarly());
    EXPECT_TRUE(leftOnPurpose) << "no disconnection window for a player who left";
    EXPECT_EQ(finishes, 1);
    log.Take(engine::LogLevel::Error);
}

TEST_F(GameplayMonitorTest, ASinglePlayerDeathmatchEndsOnceThePlayerIsOutOrTimeIsUp) {
    AddParticipants(3);
    StartMatch(GameModeType::DeathMatch);

    // A bot out leaves two in play: the match goes on.
    referee->OnPlayerEliminated(1);
    // An id that names no participant, as a car view id would, changes nothing.
    referee->SetPlayerHasFinished(12345);
    RunFrames(18);
    EXPECT_EQ(finishes, 0);
    EXPECT_TRUE(referee->GetResult(1)->IsFinished());
    EXPECT_FALSE(referee->GetResult(GameplayMonitor::LocalEntity)->IsFinished());

    // The player out ends it a tenth of a second later; a second deciding moment adds no second finish.
    referee->OnPlayerEliminated(0);
    match->TimeUp.Raise();
    RunFrames(3);
    EXPECT_EQ(finishes, 0);
    RunFrames(12);
    EXPECT_EQ(finishes, 1);
    log.Take(engine::LogLevel::Error);
}

TEST_F(GameplayMonitorTest, EachStartBuildsFreshResultsAndAFreeDriveNeverEnds) {
    AddParticipants(3);
    StartMatch(GameModeType::DeathMatch);
    referee->OnPlayerEliminated(1);
    ASSERT_TRUE(referee->GetResult(1)->IsFinished());

    StartMatch(GameModeType::FreeDrive);
    EXPECT_FALSE(referee->GetResult(1)->IsFinished());
    referee->CallTimeUp();
    match->TimeUp.Raise();
    referee->OnPlayerEliminated(0);
    RunFrames(18);
    EXPECT_EQ(finishes, 0);
    log.Take(engine::LogLevel::Error);
}

TEST_F(GameplayMonitorTest, CrateRewardsFallWithThePlaceAndNeitherAFailureNorAResultNotYetPlacedEarnsAny) {
    DeathMatchModeResult result;
    for (const auto& [place, crate] : std::vector<std::pair<int, int>>{{0, 0}, {1, 3}, {4, 0}, {5, -1}}) {
        result.FinalPlace = place;
        EXPECT_EQ(referee->GetCrateRewardValue(result), crate) << "place " << place;
    }
    result.FinalPlace = 1;
    result.Summary = ResultSummary::Failed;
    EXPECT_EQ(referee->GetCrateRewardValue(result), 0);
}

/// A deathmatch level from the lists, decided as the match ends: the player's own score, then the bots' (each counts
/// three quarters offline).
struct DeathmatchLevelCase {
    std::vector<float> scores;
    ResultSummary level;
    int crates;
};

class DeathmatchLevelTest : public GameplayMonitorTest, public ::testing::WithParamInterface<DeathmatchLevelCase> {};

TEST_P(DeathmatchLevelTest, ADeathmatchLevelIsEarnedByAScoreOfOnesOwnAndAPlaceInTheBetterHalf) {
    const DeathmatchLevelCase& level = GetParam();
    AddParticipants(static_cast<int>(level.scores.size()));
    StartMatch(GameModeType::DeathMatch);
    for (std::size_t entity = 0; entity < level.scores.size(); ++entity)
        if (level.scores[entity] > 0)
            Score(static_cast<int>(entity), level.scores[entity]);

    referee->SettleLevelResults();
    const GameModeResult* mine = referee->GetResult(GameplayMonitor::LocalEntity);
    ASSERT_TRUE(mine);
    EXPECT_EQ(mine->Summary, level.level);
    EXPECT_EQ(referee->GetCrateRewardValue(), level.crates);
    // The finalizing after the closing move leaves the settled results as they are.
    const int place = mine->FinalPlace;
    referee->CalculateGameResults();
    EXPECT_EQ(mine->Summary, level.level);
    EXPECT_EQ(mine->FinalPlace, place);
    log.Take(engine::LogLevel::Error);
}

INSTANTIATE_TEST_SUITE_P(Levels, DeathmatchLevelTest,
                         ::testing::Values(
                             // Nobody scored: all share the first place, and nobody earned it.
                             DeathmatchLevelCase{{0, 0, 0, 0}, ResultSummary::Failed, 0},
                             // Some score of his own, but the last place.
                             DeathmatchLevelCase{{30, 80, 60, 44}, ResultSummary::Failed, 0},
                             DeathmatchLevelCase{{30, 80}, ResultSummary::Failed, 0},
                             // Second of four, and the middle place of three, are in the better half.
                             DeathmatchLevelCase{{30, 80, 8, 0}, ResultSummary::Finished, 2},
                             DeathmatchLevelCase{{30, 80, 8}, ResultSummary::Finished, 2}));

TEST_F(GameplayMonitorTest, ABattleThatIsNotALevelKeepsItsSurvivorsFinishedWhateverTheirScore) {
    AddParticipants(4);
    StartMatch(GameModeType::DeathMatch);
    referee->CalculateGameResults();
    const GameModeResult* mine = referee->GetResult(GameplayMonitor::LocalEntity);
    ASSERT_TRUE(mine);
    EXPECT_EQ(mine->Summary, ResultSummary::Finished);
    EXPECT_EQ(referee->GetCrateRewardValue(), 3);
    log.Take(engine::LogLevel::Error);
}

/// A race level from the lists, decided as the clock runs out with the bots halfway round: how far the player got,
/// and whether he crossed the line.
struct RaceLevelCase {
    float progress;
    bool crossed;
    ResultSummary level;
    int crates;
};

class RaceLevelTest : public GameplayMonitorTest, public ::testing::WithParamInterface<RaceLevelCase> {};

TEST_P(RaceLevelTest, ARaceLevelIsPassedOnlyOverTheLine) {
    const RaceLevelCase& level = GetParam();
    AddParticipants(3);
    StartMatch(GameModeType::Race);
    for (const auto& entity : MultiplayerInitVoxel::PlayerEntities)
        entity->SetGameProgress(entity->EntityID == 0 ? level.progress : 0.5f);
    match->ElapsedTime = 90;
    if (level.crossed)
        referee->OnPlayerRaceFinished(0);
    match->ElapsedTime = 120;

    referee->SettleLevelResults();
    const GameModeResult* mine = referee->GetResult(GameplayMonitor::LocalEntity);
    ASSERT_TRUE(mine);
    EXPECT_EQ(mine->Summary, level.level);
    EXPECT_EQ(referee->GetCrateRewardValue(), level.crates);
    referee->CalculateGameResults();
    EXPECT_EQ(mine->Summary, level.level);
    log.Take(engine::LogLevel::Error);
}

INSTANTIATE_TEST_SUITE_P(Levels, RaceLevelTest,
                         ::testing::Values(
                             // Left idle on the grid to the end of the clock.
                             RaceLevelCase{0, false, ResultSummary::Failed, 0},
                             // Leading the field by its pace, but short of the line.
                             RaceLevelCase{0.9f, false, ResultSummary::Failed, 0},
                             RaceLevelCase{1, true, ResultSummary::Finished, 3}));

/// A score hunt with three significant coins, decided as its clock runs out: how many of them were left, and the
/// player's own score.
struct ScoreHuntCase {
    int coinsLeft;
    float ownScore;
    ResultSummary level;
};

class ScoreHuntLevelTest : public GameplayMonitorTest, public ::testing::WithParamInterface<ScoreHuntCase> {};

TEST_P(ScoreHuntLevelTest, AScoreHuntIsEarnedByAllItsCoinsAndAScoreOfOnesOwn) {
    const ScoreHuntCase& hunt = GetParam();
    AddParticipants(2);
    StartMatch(GameModeType::Score);
    std::vector<engine::Ref<CollectionObject>> coins;
    for (int i = 0; i < 3; ++i) {
        engine::SceneObject& coin = engine::SceneObject::Create("Coin");
        coin.AddComponent<engine::BoxCollider>();
        coins.emplace_back(coin.AddComponent<CollectionObject>());
    }
    ASSERT_EQ(collections->SignificantCollectibles(), 3);
    for (int i = 0; i < 3 - hunt.coinsLeft; ++i)
        collections->SignificantCollected(*coins[static_cast<std::size_t>(i)]);
    // The bot took some, whatever the player did.
    collections->NewCollect(11, engine::Vector3(0), "Score", 50, false, true);
    if (hunt.ownScore > 0)
        collections->NewCollect(10, engine::Vector3(0), "Score", hunt.ownScore, false, true);

    GameModeResult* mine = referee->GetResult(GameplayMonitor::LocalEntity);
    ASSERT_TRUE(mine);
    // The task is the mode's own, in a level from the lists or not.
    EXPECT_EQ(mine->LeftItsTaskUndone(), hunt.level == ResultSummary::Failed);
    referee->SettleLevelResults();
    EXPECT_EQ(mine->Summary, hunt.level);
    log.Take(engine::LogLevel::Error);
}

INSTANTIATE_TEST_SUITE_P(Levels, ScoreHuntLevelTest,
                         ::testing::Values(
                             // Left idle: the coins stayed where they were.
                             ScoreHuntCase{3, 0, ResultSummary::Failed},
                             // Scored, but the clock ran out before the last coin.
                             ScoreHuntCase{1, 40, ResultSummary::Failed},
                             // Every coin gone, none of the score his own.
                             ScoreHuntCase{0, 0, ResultSummary::Failed},
                             ScoreHuntCase{0, 40, ResultSummary::Finished}));

TEST_F(GameplayMonitorTest, ARaceThatIsNotALevelRanksItsRacersStillOnTheTrackAsFinished) {
    AddParticipants(3);
    StartMatch(GameModeType::Race);
    match->ElapsedTime = 120;
    referee->CalculateGameResults();
    const GameModeResult* mine = referee->GetResult(GameplayMonitor::LocalEntity);
    ASSERT_TRUE(mine);
    EXPECT_EQ(mine->Summary, ResultSummary::Finished);
    EXPECT_FALSE(mine->DidNotFinish);
    log.Take(engine::LogLevel::Error);
}

/// A challenge level from the lists with one main objective and a bonus one, decided as the match ends: what became
/// of the main objective (Idle: it was never reached).
struct ObjectiveLevelCase {
    GameplayObjectiveState main;
    ResultSummary level;
};

class ObjectiveLevelTest : public GameplayMonitorTest, public ::testing::WithParamInterface<ObjectiveLevelCase> {};

TEST_P(ObjectiveLevelTest, AChallengeLevelIsEarnedByItsMainObjectivesNotByLastingToTheEnd) {
    AddParticipants(1);
    const auto main = std::make_shared<GameplayObjective>();
    main->SetOptional(false);
    const auto bonus = std::make_shared<GameplayObjective>();
    referee->RegisterNewObjective(main);
    referee->RegisterNewObjective(bonus);
    StartMatch(GameModeType::Challenge);
    if (GetParam().main != GameplayObjectiveState::Idle)
        main->UpdateStatus(GetParam().main);
    match->ElapsedTime = 120;

    referee->SettleLevelResults();
    const GameModeResult* mine = referee->GetResult(GameplayMonitor::LocalEntity);
    ASSERT_TRUE(mine);
    EXPECT_EQ(mine->Summary, GetParam().level);
    referee->UnregisterObjective(*main);
    referee->UnregisterObjective(*bonus);
    log.Take(engine::LogLevel::Error);
}

INSTANTIATE_TEST_SUITE_P(Levels, ObjectiveLevelTest,
                         ::testing::Values(ObjectiveLevelCase{GameplayObjectiveState::Idle, ResultSummary::Failed},
                                           ObjectiveLevelCase{GameplayObjectiveState::Failed, ResultSummary::Failed},
                                           ObjectiveLevelCase{GameplayObjectiveState::Completed,
                                                              ResultSummary::Finished}));

/// Racers with no cars: only their progress matters. A race called off just after the start leaves everyone below
/// the share whose pace is trusted, and they still rank by how far along they are, each with a time of its own.
TEST_F(GameplayMonitorTest, UnfinishedRacersRankByHowFarAlongTheyAreEvenBarelyOffTheLine) {
    GameModeResultsHandler<RaceModeResult> handler;
    const auto racer = [&](float progress) {
        auto entity = std::make_shared<PlayerEntity>(0, 0, 0, nullptr, PlayerEntity::CarRef());
        entity->SetGameProgress(progress);
        return &static_cast<RaceModeResult&>(handler.GetEntityResults(entity));
    };
    RaceModeResult* finisher = racer(1);
    match->ElapsedTime = 50;
    finisher->HasFinished();
    match->ElapsedTime = 55;
    finisher->HasFinished();
    RaceModeResult* crawler = racer(0.01f);
    RaceModeResult* half = racer(0.5f);
    RaceModeResult* barelyStarted = racer(0.02f);
    RaceModeResult* fast = racer(0.4f);
    RaceModeResult* atTheLine = racer(0);
    match->ElapsedTime = 60;

    handler.FinalizeResults();

    struct Expected {
        RaceModeResult* result;
        float time; // s
        int place;
    };
    for (const Expected& expected :
         {Expected{finisher, 50, 1}, Expected{half, 120, 2}, Expected{fast, 150, 3}, Expected{barelyStarted, 1920, 4},
          Expected{crawler, 2160, 5}, Expected{atTheLine, 2400, 6}}) {
        EXPECT_FLOAT_EQ(expected.result->myTime, expected.time) << expected.place;
        EXPECT_EQ(expected.result->FinalPlace, expected.place);
        EXPECT_FALSE(expected.result->DidNotFinish);
    }
    EXPECT_EQ(half->DisplayResult(), "02:00.00");
    EXPECT_EQ(crawler->DisplayResult(), "36:00.00");
    log.Take(engine::LogLevel::Error);
}

TEST_F(GameplayMonitorTest, ARemoteRacerRanksByWhenItCrossedTheLineNotWhenThisPeerHeardOfIt) {
    AddParticipants(3);
    StartMatch(GameModeType::Race);
    for (const auto& entity : MultiplayerInitVoxel::PlayerEntities)
        entity->SetGameProgress(entity->EntityID == 2 ? 0.5f : 1.f);
    // The local player crosses at 29 s; racer 1 crossed at 28 s on its own peer, heard of here 2 s later.
    match->ElapsedTime = 29;
    referee->OnPlayerRaceFinished(0);
    match->ElapsedTime = 30;
    referee->OnRemoteRaceFinished(1, 2);
    ASSERT_TRUE(RunUntil([&] { return finishes > 0; }, 2));
    // Heard of once this peer's match is over, a finish changes nothing.
    referee->OnRemoteRaceFinished(2, 0);
    referee->CalculateGameResults();

    EXPECT_THAT(EntitiesInOrder(), ElementsAre(1, 0, 2));
    EXPECT_FLOAT_EQ(static_cast<RaceModeResult*>(referee->GetResult(1))->myTime, 28);
    // Still on the track when the match ended, it is ranked by its pace, not taken as having failed.
    EXPECT_FALSE(referee->GetResult(2)->DidNotFinish);
    log.Take(engine::LogLevel::Error);
}

} // namespace
} // namespace holdvane
