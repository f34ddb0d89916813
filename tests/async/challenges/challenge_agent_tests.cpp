/*
 * Checks how a challenge, given as primary data "car:seed" and a category "group_level", is
 * parsed, loaded and played against a stored ghost. The tests launch the game to the menu, hand
 * the challenge to the multiplayer manager and read the outcome from the gameplay settings, the
 * ghost manager and the log. Bad input is part of this: some of it stops the load, some falls back
 * to other values, and a bad ghost is dropped while the match stays.
 */
#include "app/launch.h"
#include "app/launched_game_test.h"
#include "async/ghosts/ghost_manager.h"
#include "async/ghosts/ghost_player.h"
#include "async/ghosts/ghost_records.h"
#include "async/modes/ostiv_async_multiplayer_manager.h"
#include "engine/canvas/event_system.h"
#include "engine/scene/scene_object.h"
#include "garage/cars/vehicle_info.h"
#include "garage/cars/vehicles_info.h"
#include "match/difficulty.h"
#include "match/game_manager.h"
#include "match/gameplay_settings.h"
#include "match/level_data_manager.h"
#include "ui/core/window.h"

#include <gmock/gmock.h>

namespace holdvane {
namespace {

class ChallengeAgentTest : public LaunchedGameTest {
protected:
    // Has to come before any use of car, which is empty until the vehicle list can be read here.
    void ReachMenu() {
        LaunchGameAfterTodaysReward();
        ASSERT_TRUE(RunUntil([&] { return ActiveKey() == "menu"; }, 20)) << "still in " << ActiveKey();
        car = VehiclesInfo::Config()->GetAllIDs().back();
    }

    // Three samples at z = 0, 2 and 4, with 0, 0.5 and 1 as their last values, so the final one
    // agrees with the 1 given to the table. Separate calls have to yield equal bytes, since a test
    // compares the stored data with a new call.
    static engine::Bytes Ghost() {
        std::vector<std::shared_ptr<GhostRecord>> samples;
        for (int i = 0; i < 3; ++i)
            samples.push_back(std::make_shared<GhostRecord>(engine::Vector3{0, 1, 2.f * i}, engine::Quaternion{},
                                                            engine::Quaternion{}, engine::Quaternion{}, 0.5f * i));
        return Velmoran::BinarySerializer::Serialize(std::make_shared<GhostRecordsTable>(3, samples, 1.f));
    }

    OstivAsyncMultiplayerManager& agent = OstivAsyncMultiplayerManager::Instance();
    std::string car;
};

TEST_F(ChallengeAgentTest, AChallengeNamesAKnownCarASeedAndALevelItsGroupLists) {
    ReachMenu();
    struct Case {
        std::string primary, category;
        bool parsed;
    };
    // The refused rows vary the valid pair of car + ":42" and "Challenges_challenge01". First the
    // primary data changes: a third field, a seed that isn't all number, no seed, an unknown car,
    // nothing at all. Then the category does: another group, an unlisted level, a path in place of
    // a level, an unknown group and no level part. A negative seed is valid.
    const std::vector<Case> cases{
        {car + ":42", "Challenges_challenge01", true},
        {car + ":-7", "Challenges_challenge02", true},
        {car + ":42:1", "Challenges_challenge01", false},
        {car + ":4x", "Challenges_challenge01", false},
        {car + ":", "Challenges_challenge01", false},
        {"NoSuchCar:42", "Challenges_challenge01", false},
        {"", "Challenges_challenge01", false},
        {car + ":42", "Single_Race_level01", false},
        {car + ":42", "Challenges_challenge99", false},
        {car + ":42", "Challenges_../../Ghosts/x", false},
        {car + ":42", "Nowhere_challenge01", false},
        {car + ":42", "Challenges", false},
    };
    for (const auto& [primary, category, parsed] : cases) {
        // New for each case, so that no field set by an earlier one can satisfy the checks.
        MultiplayerData data;
        EXPECT_EQ(MultiplayerData::TryParsePrimaryData(primary, category, data), parsed) << primary << " " << category;
        if (parsed) {
            EXPECT_EQ(data.enemyVehicle, car);
            // Parsing and writing back have to give the same text, so "car:-7" keeps its sign.
            EXPECT_EQ(data.GeneratePrimaryData(), primary);
            EXPECT_EQ(data.gameMode, "Challenges");
            EXPECT_EQ(data.levelName, category.substr(std::string("Challenges_").size()));
        }
    }
    // Both start out filled, or the check below couldn't tell cleared strings from untouched ones.
    std::string group = "x", level = "y";
    EXPECT_FALSE(MultiplayerData::TryParseCategory("Challenges_challenge99", group, level));
    EXPECT_EQ(group + level, "") << "nothing of an unreadable category is kept";
}

TEST_F(ChallengeAgentTest, AChallengeLoadsItsLevelWithTheOpponentsSettings) {
    ReachMenu();
    // Read before the challenge starts, as the car that has to be still chosen afterwards.
    const std::string before = GameplaySettings::VehicleType.Value();
    // The car is unknown both in the primary data and as the avatar, while the category is good.
    // The level therefore still loads, and each of the two unknown names takes its own fallback.
    agent.PlayChallenge(true, "NoSuchCar:1", Ghost(), 12.5f, "Bea", nullptr, "Challenges_challenge02", "NoSuchCar");
    EXPECT_EQ(ActiveKey(), "menu") << "the loading window's animation is waited for";
    ASSERT_TRUE(RunUntil([&] { return ActiveKey() == "gameplay"; }, 20)) << "still in " << ActiveKey();
    EXPECT_EQ(GameplaySettings::LevelGroup.Value(), "Challenges");
    EXPECT_EQ(GameplaySettings::LevelName.Value(), "challenge02");
    EXPECT_EQ(GameplaySettings::Difficulty.Value(), Difficulties::DefaultID());
    EXPECT_EQ(GameplaySettings::GameplayType.Value(), GameplayType::Singleplayer) << "played alone against a ghost";
    EXPECT_EQ(GameplaySettings::VehicleType.Value(), before) << "an unknown avatar keeps the player's car";
    EXPECT_EQ(agent.LastMatchData().enemyVehicle, "") << "the primary data fell back to the category";
    EXPECT_EQ(agent.LastMatchData().additionalData, Ghost());
}

TEST_F(ChallengeAgentTest, AChallengeWhoseLevelCannotBeReadLoadsNothing) {
    ReachMenu();
    for (const std::string category :
         {"Challenges_../../../Ghosts/ghost", "Challenges_challenge99", "Single_Race_level01"}) {
        // Car and seed are valid here, which leaves the category as the one reason for the
        // refusal.
        agent.PlayChallenge(false, car + ":3", {}, std::nullopt, "Bea", nullptr, category, car);
        // A load leaves the menu some time after the call, so a check made at once would pass even
        // with a load on its way.
        RunSeconds(2);
        EXPECT_EQ(ActiveKey(), "menu") << category;
        EXPECT_NE(GameplaySettings::LevelName.Value(), category.substr(category.find('_') + 1));
        const auto errors = log.Take(engine::LogLevel::Error);
        EXPECT_THAT(errors,
                    testing::Contains(testing::HasSubstr("Category parsing error. Cannot parse '" + category + "'")));
    }
    const auto loading = Velmoran::States::StateService::LoadingWindow();
    EXPECT_TRUE(!loading || !loading->Object().ActiveInHierarchy()) << "the loading window is closed again";
}

TEST_F(ChallengeAgentTest, TheOpponentsGhostDrivesBesideThePlayerAndAGhostThatIsNoTableIsRefused) {
    // An arena that places nothing, so that the match has only its scene and the player's car.
    const engine::Bytes level = Velmoran::BinarySerializer::Serialize(LevelData{});
    // The serialized level is binary, so its size is passed along; a view made from the pointer
    // alone would end at the first zero byte.
    WriteContent("Levels/Challenges/Empty.data",
                 std::string_view(reinterpret_cast<const char*>(level.data()), level.size()));
    // Comes after the file is written and before the launch, so that level data held from earlier
    // doesn't hide the new level.
    LevelDataManager::Reset();
    ReachMenu();
    agent.StartChallenge(true, car + ":5", Ghost(), std::nullopt, "Bea", "Challenges_Empty", car);
    ASSERT_TRUE(RunUntil([&] { return ActiveKey() == "gameplay"; }, 20));
    (void)RunUntil([] { return GhostManager::Instance() && GhostManager::Instance()->ghostCar(); }, 20);
    ASSERT_TRUE(GhostManager::Instance());
    ASSERT_TRUE(GhostManager::Instance()->ghostCar()) << "the opponent's ghost car is placed with the player's car";
    const auto ghosts = GhostManager::Instance();
    EXPECT_TRUE(ghosts->recordOnStart);
    EXPECT_TRUE(ghosts->playOnStart);
    EXPECT_FALSE(ghosts->saveOnGameFinish);
    EXPECT_FALSE(ghosts->loadGhostAssetOnStart);
    EXPECT_TRUE(ghosts->CurrentGhostRecorder()) << "the player's own run is recorded for the report";
    // The result is dropped on purpose: it clears out earlier lines, so that the match below sees
    // what the report itself logs.
    log.Take(engine::LogLevel::Info);
    agent.reportAsyncMultiplayerScore(GameResult::Failed);
    // Other lines may stand among these two, and in any order. The primary data is matched up to
    // the colon, which leaves the seed open.
    EXPECT_THAT(log.Take(engine::LogLevel::Info),
                testing::IsSupersetOf({testing::HasSubstr("REPORTING SCORE WITH PRIMARY DATA: " + car + ":"),
                                       testing::HasSubstr("REPORT SCORE 0")}));
    ASSERT_TRUE(ghosts->ghostCar()->LoadedGhostData());
    EXPECT_EQ(ghosts->ghostCar()->LoadedGhostData()->Count, 3);

    // The two fail at different stages: the first bytes can't be read as a table, while the second
    // are a proper table with too few samples to play.
    const std::vector<std::pair<std::string, engine::Bytes>> refused{
        {"not stored data", {1, 2, 3, 4}},
        {"one sample", Velmoran::BinarySerializer::Serialize(
                           std::make_shared<GhostRecordsTable>(1, std::vector{std::make_shared<GhostRecord>()}, 1.f))},
    };
    for (const auto& [what, bytes] : refused) {
        agent.StartChallenge(true, car + ":5", bytes, std::nullopt, "Bea", "Challenges_Empty", car);
        // Puts a working ghost in place first. Without it, the check for no ghost car would pass
        // even if the refusal removed nothing.
        ghosts->LoadGhost(
            car,
            std::make_shared<GhostRecordsTable>(
                3, Velmoran::BinarySerializer::Deserialize<std::shared_ptr<GhostRecordsTable>>(Ghost())->Data, 1.f));
        ASSERT_TRUE(ghosts->ghostCar());
        // Called directly, so the refusal is tried in the running match without waiting for
        // another level to load. The frame after it gives the removal time to take effect.
        agent.OnVehicleLoaded();
        RunFrames(1);
        EXPECT_FALSE(ghosts->ghostCar()) << what << ": the ghost placed before goes";
        EXPECT_THAT(log.Take(engine::LogLevel::Warning),
                    testing::Contains(testing::HasSubstr("the challenge's ghost is refused")))
            << what;
    }
}

// The counter goes 1, 0, -1 over the first three calls. Touches follow the latest call, so a
// surplus enable doesn't have to be made up for before a disable works.
TEST_F(ChallengeAgentTest, TouchesAreBlockedAndUnblockedAtOnceWhateverTheCount) {
    ReachMenu();
    const auto events = engine::EventSystem::Current();
    ASSERT_TRUE(events);
    agent.HandleDisableTouchesInGame();
    EXPECT_FALSE(events->Enabled());
    agent.HandleEnableTouchesInGame();
    agent.HandleEnableTouchesInGame();
    EXPECT_EQ(agent.TouchCounter(), -1);
    EXPECT_TRUE(events->Enabled());
    agent.HandleDisableTouchesInGame();
    agent.HandleEnableTouchesInGame();

    auto& shown = engine::SceneObject::Create("OnlyWithThePlatform");
    shown.AddComponent<ShowElementWithOstivAsyncMultiplayerAvailable>();
    // Adding the component is enough to hide the object, with no frame run in between.
    EXPECT_FALSE(shown.ActiveSelf());
    // The event alone must not bring the object back, so it is still hidden after the raise.
    OstivAsyncMultiplayerManager::MultiplayerInitializedEvent.Raise();
    EXPECT_FALSE(shown.ActiveSelf());
}

} // namespace
} // namespace holdvane
