/*
 * Exercises player progression from end to end: experience and ranks, bot names, level scores,
 * per-car level records and the menu counters that show which cars are unlocked. Each fixture
 * derived from StoreTest puts its JSON into nodes in its constructor, and SetUp then brings up the
 * services that read it. Tests reach the managers through static accessors and change state
 * through them or through store purchases, then check values, events and log messages. Those
 * managers can outlive a test, so fixtures reset them, and some tests reset them midway to force a
 * fresh read of what was stored. The score and default-name tests need no fixture.
 */
#include "async/client/player_profile.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "foundation/modules/delayed_core_module.h"
#include "framework/core/core_service.h"
#include "framework/serialization/binary_serializer.h"
#include "match/game_config.h"
#include "match/level_data_manager.h"
#include "progression/records/experience_module.h"
#include "progression/records/level_score.h"
#include "progression/records/level_score_data_manager.h"
#include "progression/records/mission_counters.h"
#include "store/store_test.h"

#include <gmock/gmock.h>

namespace holdvane {
namespace {

/// The experience module on the store's "Rank" currency, with the default experience figures.
class ExperienceTest : public StoreTest {
protected:
    // Runs before SetUp, as googletest constructs the fixture first, so the configuration is
    // complete when the store starts. Both vehicles cost 0 Coins, which lets a test buy them
    // without first giving the player a balance.
    ExperienceTest() {
        nodes = FeatureSet() + R"(
            "store": {"defaultCurrency": "Coins", "currencies": [{"id": "Coins"}, {"id": "Rank"}],
                      "items": [{"itemID": "vehicle03", "costs": [{"currencyID": "Coins", "amount": 0}]},
                                {"itemID": "vehicle12", "costs": [{"currencyID": "Coins", "amount": 0}]}]},
            "PlayerNamesConfig": {"FirstName": ["Axel", "Bolt"]})";
    }
    // The base class must come first, since the module works on the store's currency. A failed
    // ASSERT here makes googletest skip the test body, so Experience() is not called on an empty
    // Instance.
    void SetUp() override {
        StoreTest::SetUp();
        Velmoran::DelayedCoreModule::InitializeNow();
        ASSERT_TRUE(ExperienceModule::Instance);
    }
    void TearDown() override {
        StoreTest::TearDown();
        // The names are reached through static calls, so the lists would otherwise stay for later
        // tests. The PlayerNames test at "John Doe" depends on there being none.
        PlayerNameGeneratorConfigNode::Reset();
    }
    // Looks the instance up at every call instead of keeping a reference, so a test that restarts
    // the services talks to the module that exists afterwards.
    ExperienceModule& Experience() { return *ExperienceModule::Instance; }
};

TEST_F(ExperienceTest, ExperiencePaysEachRanksNeedAndSurvivesARestart) {
    EXPECT_EQ(Experience().GetExperienceForNextLevel(), 120);
    EXPECT_EQ(Experience().AddExperience(1300), 2); // 120 for rank 0, 1000 for rank 1
    EXPECT_EQ(ExperienceModule::GetCurrentLevel(), 2);
    // 1300 - 120 - 1000 leaves 180 towards rank 2: Experience() is the remainder within the
    // current rank, not the lifetime total.
    EXPECT_FLOAT_EQ(Experience().Experience(), 180);
    EXPECT_EQ(Experience().GetExperienceForNextLevel(), 11000);
    EXPECT_EQ(Experience().ShownRank(), 0); // the shown values lag until brought up

    Restart();
    // The restart needs the same explicit initialization as SetUp before the module can be used
    // again.
    Velmoran::DelayedCoreModule::InitializeNow();
    EXPECT_EQ(ExperienceModule::GetCurrentLevel(), 2);
    EXPECT_FLOAT_EQ(Experience().Experience(), 180);
    // After a restart the shown rank starts level with the stored one, so the lag seen above lasts
    // only within a session.
    EXPECT_EQ(Experience().ShownRank(), 2);
}

TEST_F(ExperienceTest, LevelsGiveExperienceByStarsAndNumber) {
    // The expected figures fit base + 10 * base * level, with a base of 400, 200 or 100 for three,
    // two or one stars. Half a star halves the base: 50 + 10 * 50 * 1 = 550. Level 0 gives just
    // the base, and zero stars give nothing at any level number.
    const std::tuple<float, int, float> cases[] = {
        {3, 13, 400 + 10 * 400 * 13}, {2, 0, 200}, {1, 1, 1100}, {0.5f, 1, 550}, {0, 4, 0}};
    for (const auto& [stars, level, expected] : cases)
        EXPECT_FLOAT_EQ(Experience().GetExperienceForLevelCompleated(stars, level), expected) << stars << " " << level;
    // The last argument scales the level's reward: 550 * 0.2 = 110. That is short of the 120
    // needed for rank 1, so the returned number of ranks gained is 0 and all 110 stay as progress.
    EXPECT_EQ(Experience().GiveExperienceForEndGame(0.5f, 1, 0.2f), 0); // 110
    EXPECT_FLOAT_EQ(Experience().Experience(), 110);
}

TEST_F(ExperienceTest, TheBarAnimationFillsThroughEachRankAndEndsAlsoWhenItWouldFillBackwards) {
    int rankUps = 0, ends = 0;
    Experience().NewLevelVisible.Add(&listener, [&] { ++rankUps; });
    Experience().EndExperienceBarAnimation.Add(&listener, [&] { ++ends; });
    const int gained = Experience().AddExperience(180); // one rank, then 60 of 1000
    ASSERT_EQ(gained, 1);
    bool done = false;
    // The routine runs over several frames, so the test pumps frames with RunUntil until the
    // completion callback sets the flag. Its first argument is the number of ranks gained, which
    // tells it how many times to fill the bar before the final part.
    Velmoran::Core::EngineHost->StartRoutine(Experience().ExperienceAnimation(gained, 0.5f),
                                             [&](engine::Routine) { done = true; });
    ASSERT_TRUE(RunUntil([&] { return done; }, 5));
    EXPECT_EQ(rankUps, 1);
    // One rank gained takes two fills, the rest of rank 0 and then the part of rank 1, so the end
    // event comes once more often than the rank-up event.
    EXPECT_EQ(ends, 2);
    EXPECT_EQ(Experience().ShownRank(), 1);
    // 60 of the 1000 needed for rank 1 is 0.06.
    EXPECT_FLOAT_EQ(Experience().ShownFill(), 0.06f);

    // Shown above the true fill with no rank gained: the segment jumps to its end rather than running for ever.
    Velmoran::Core::Data->GetProperty<float>("experienceNormalized")->SetValue(0.9f);
    // Must be cleared before the second run, or RunUntil would return at once on the flag left by
    // the first.
    done = false;
    Velmoran::Core::EngineHost->StartRoutine(Experience().ExperienceAnimation(0, 0.5f),
                                             [&](engine::Routine) { done = true; });
    ASSERT_TRUE(RunUntil([&] { return done; }, 2));
    EXPECT_FLOAT_EQ(Experience().ShownFill(), 0.06f);
}

TEST_F(ExperienceTest, ExperienceAddedFromTheMenuFillsTheShownBarThroughItsRank) {
    int rankUps = 0;
    Experience().NewLevelVisible.Add(&listener, [&] { ++rankUps; });
    Experience().AddExperienceAnimated(180);
    // The real rank rises immediately; only the shown rank and fill catch up over the following
    // frames.
    EXPECT_EQ(ExperienceModule::GetCurrentLevel(), 1);
    // Waits for both values, because the shown rank changes before the bar has finished filling
    // within the new rank.
    ASSERT_TRUE(RunUntil([&] { return Experience().ShownRank() == 1 && Experience().ShownFill() >= 0.06f; }, 5));
    EXPECT_EQ(rankUps, 1);
    EXPECT_FLOAT_EQ(Experience().ShownFill(), 0.06f);
}

TEST_F(ExperienceTest, ProgressIsTheBestPurchasedCarAndNamesComeFromTheLists) {
    ASSERT_TRUE(Store().TryItemPurchaseForCurrency("vehicle03"));
    ASSERT_TRUE(Store().TryItemPurchaseForCurrency("vehicle12"));
    ASSERT_TRUE(GameProgress::Instance);
    // The progress is the number in the item's name, 12 from vehicle12, and not the count of cars
    // bought, which would be 2.
    EXPECT_EQ(GameProgress::Instance->gameProgress, 12);

    for (int i = 0; i < 10; ++i)
        EXPECT_THAT(PlayerNameGeneratorConfigNode::GetRandomPlayerName(), testing::AnyOf("Axel", "Bolt"));
    // A name that another bot of the match answers to is drawn again; when every name is taken one is still given.
    const std::string axel[]{"Axel"}, both[]{"Axel", "Bolt"};
    // Draws are random, so a single one could avoid the taken name by luck; ten make a missing
    // exclusion very likely to show.
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(PlayerNameGeneratorConfigNode::GetRandomPlayerName(axel), "Bolt");
        EXPECT_THAT(PlayerNameGeneratorConfigNode::GetRandomPlayerName(both), testing::AnyOf("Axel", "Bolt"));
    }
    PlayerNameGeneratorConfigNode::SetNameToQORVX("Axel Bolt");
    EXPECT_EQ(QORVX::PlayerProfile::myNickname(), "Axel Bolt");
    // Setting the name this way also marks it as chosen by hand, not only stores the text.
    EXPECT_TRUE(QORVX::PlayerProfile::IsNameManualySet());
}

TEST(PlayerNames, WithoutTheListsEveryoneIsJohnDoe) {
    EXPECT_EQ(PlayerNameGeneratorConfigNode::GetRandomPlayerName(), "John Doe");
}

using Scoring::MatchTimes;

TEST(LevelScores, TimeScoresAndStarsFollowTheirBands) {
    struct Case {
        float time;
        int score, stars;
    };
    // With a best time of 60 the score is 5000 * 60 / time, so 100 gives 3000 and 150 gives 2000.
    // A time of 0 does not divide by zero: it scores as 0.1 would, 300000 / 0.1 = 3000000.
    const Case levelCases[] = {{60, 5000, 3}, {100, 3000, 2}, {150, 2000, 1}, {0, 3000000, 3}};
    for (const Case& c : levelCases) {
        Scoring::LevelScore score;
        score.CalculatePoints({.ElapsedTime = c.time, .BestTime = 60});
        EXPECT_EQ(score.finalScore, c.score) << c.time;
        EXPECT_EQ(score.StarCount, c.stars) << c.time;
    }
    // Here 5000 * 30 / 61 = 2459.02 is kept as 2459, and one second past 60 costs a star. Unlike
    // the plain level score, a time of 0 scores 0 points yet still earns three stars.
    const Case reverseCases[] = {{30, 5000, 3}, {60, 2500, 2}, {61, 2459, 1}, {0, 0, 3}};
    for (const Case& c : reverseCases) {
        Scoring::ReverseTimeScore score;
        score.CalculatePoints({.ElapsedTime = c.time, .BestTimeDefault = 30, .TimeLimitDefault = 90});
        EXPECT_EQ(score.finalScore, c.score) << c.time;
        EXPECT_EQ(score.StarCount, c.stars) << c.time;
    }
    // The plain level score would give 5000 * 60 / 20 = 15000 for these times. A drift level takes
    // no points from time, and finishing it still earns one star.
    Scoring::DriftLevelScore drift;
    drift.CalculatePoints({.ElapsedTime = 20, .BestTime = 60});
    EXPECT_EQ(drift.finalScore, 0);
    EXPECT_EQ(drift.StarCount, 1);
    // 40 + 5 = 45 beats the best time of 60, yet failing wipes score and stars. The scored time,
    // penalty included, is still filled in.
    Scoring::LevelScore failed;
    failed.CalculatePoints({.ElapsedTime = 40, .PenaltyTime = 5, .BestTime = 60, .Failed = true});
    EXPECT_EQ(failed.finalScore, 0);
    EXPECT_EQ(failed.StarCount, 0);
    EXPECT_FLOAT_EQ(failed.ScoredTime, 45);
}

/// Level records of a group of three levels, for two cars.
class LevelRecordsTest : public StoreTest {
protected:
    LevelRecordsTest() {
        nodes = FeatureSet() + R"(
            "store": {"defaultCurrency": "Coins", "currencies": [{"id": "Coins"}],
                      "items": [{"itemID": "unlockAllMisions"}]},
            "holdvane_vehiclesInfo": {"items": [{"id": "car_a"}, {"id": "car_b"}]},
            "Level": {"groups": [{"name": "G"}]})";
    }
    // The group's configuration names no levels, so its count of three comes from these files.
    // They have to exist before the services start and the group is read.
    void SetUp() override {
        for (const char* level : {"Levels/G/L01.json", "Levels/G/L02.json", "Levels/G/L03.json"})
            WriteContent(level, "{}");
        StoreTest::SetUp();
    }
    // Drops both cached managers so the next test builds them from its own files and documents,
    // and does so before the base class takes the services down.
    void TearDown() override {
        Scoring::LevelScoreDataManager::Reset();
        LevelDataManager::Reset();
        StoreTest::TearDown();
    }
    Scoring::LevelScoreDataManager& Records() { return Scoring::LevelScoreDataManager::Instance(); }
    // Records are indexed by level, then by car. Both lookups use at(), so a missing level or car
    // throws and fails the test instead of quietly creating an empty record.
    Scoring::LevelState State(int level, const std::string& car = "car_a") {
        return Records().LoadModeScoresRaw("G", "Normal").ModeScores.at(level).at(car)->LevelState;
    }
};

/// The menu's level counters over two cars, of which the first is sold in the store.
class MissionCounterTest : public StoreTest {
protected:
    // car_b has no vehicleStoreItemKey, which makes it a car that cannot be bought and so must
    // never show as locked.
    MissionCounterTest() {
        nodes = FeatureSet() + R"(
            "store": {"defaultCurrency": "Coins", "currencies": [{"id": "Coins"}],
                      "items": [{"itemID": "vehicle01", "costs": [{"currencyID": "Coins", "amount": 0}]}]},
            "holdvane_vehiclesInfo": {"items": [{"id": "car_a", "vehicleStoreItemKey": "vehicle01"},
                                                {"id": "car_b"}]})";
    }
    static engine::SceneObject& Child(engine::SceneObject& parent, const std::string& name) {
        engine::SceneObject& child = engine::SceneObject::Create(name);
        child.GetTransform().SetParent(engine::Ref<engine::Transform>(parent.GetTransform()));
        return child;
    }
};

TEST_F(MissionCounterTest, AVehicleSoldInTheStoreShowsUnlockedOnceBoughtAndTheOthersAlways) {
    std::vector<MissionCountForSpecifiedVehicle*> counters;
    for (const auto& [id, locked] :
         std::vector<std::pair<std::string, bool>>{{"car_a", true}, {"car_b", false}, {"car_unknown", false}}) {
        engine::SceneObject& object = engine::SceneObject::Create("Counter");
        engine::SceneObject &open = Child(object, "Open"), &gradient = Child(object, "Gradient"),
                            &closed = Child(object, "Closed");
        // The fields are filled in the callback handed to AddComponent, and a frame is run before
        // the checks so that the counter has started. The kept pointers do not own the components,
        // which live on in the scene for the later checks.
        counters.push_back(
            &object.AddComponent<MissionCountForSpecifiedVehicle>([&](MissionCountForSpecifiedVehicle& counter) {
                counter.id = id;
                counter.stateUnlocked = open;
                counter.unlockedGradient = gradient;
                counter.stateLocked = closed;
            }));
        RunFrames(1);
        EXPECT_EQ(closed.ActiveSelf(), locked) << id;
        EXPECT_EQ(open.ActiveSelf(), !locked) << id;
        EXPECT_EQ(gradient.ActiveSelf(), !locked) << id;
    }
    // car_a is still unbought at this point, so a counter that looked its item up again would turn
    // locked here.
    counters[1]->SetGarageVehicle("car_a");
    EXPECT_TRUE(counters[1]->Unlocked()) << "the store item stays the one found at the start";

    // This counter gets no state objects at all, so the purchase below also shows that unset
    // references are tolerated.
    engine::SceneObject& object = engine::SceneObject::Create("Sold");
    auto& sold = object.AddComponent<MissionCountForSpecifiedVehicle>(
        [](MissionCountForSpecifiedVehicle& counter) { counter.id = "car_a"; });
    RunFrames(1);
    EXPECT_EQ(sold.iap, "vehicle01");
    EXPECT_FALSE(sold.Unlocked());
    ASSERT_TRUE(Store().TryItemPurchaseForCurrency("vehicle01"));
    EXPECT_TRUE(sold.Unlocked());
    // No frame is run between the purchase and these checks: the counter reacts to the purchase
    // itself and does not wait for its next update.
    EXPECT_TRUE(counters[0]->stateUnlocked->ActiveSelf()) << "a purchase shows at once";
    EXPECT_FALSE(counters[0]->stateLocked->ActiveSelf());

    engine::SceneObject& marker = Child(object, "Marker");
    sold.selection = marker.GetTransform();
    // Only the height changes, to 0.6 when deselected. The scale is set outright and not
    // multiplied, so selecting again brings it back to exactly 1.
    sold.Selection(false);
    EXPECT_EQ(marker.GetTransform().LocalScale(), (engine::Vector3{1, 0.6f, 1}));
    sold.Selection(true);
    EXPECT_EQ(marker.GetTransform().LocalScale(), (engine::Vector3{1, 1, 1}));
}

TEST_F(MissionCounterTest, APictureNamedByNoVehicleTypeIsReportedAndEveryPictureStartsHidden) {
    engine::SceneObject& pictures = engine::SceneObject::Create("Pictures");
    engine::SceneObject &car = Child(pictures, "car_b"), &other = Child(pictures, "Truck");
    engine::SceneObject::Create("Counter").AddComponent<MissionCountForCurrentGameMode>(
        [&](MissionCountForCurrentGameMode& counter) { counter.imagesParent = pictures; });
    // car_b is a configured vehicle and Truck is not, but both are hidden; the unknown name only
    // adds a warning and does not stop the setup. No frame is needed for either.
    EXPECT_FALSE(car.ActiveSelf());
    EXPECT_FALSE(other.ActiveSelf());
    EXPECT_THAT(log.Take(engine::LogLevel::Warning), testing::Contains("Image \"Truck\": VehicleType missing"));
}

TEST_F(LevelRecordsTest, ANewDocumentUnlocksTheFirstLevelAndUnlockingNeverLowersGold) {
    const auto scores = Records().LoadModeScores("G", "Normal", "car_a");
    ASSERT_EQ(scores.size(), 3u);
    EXPECT_EQ(scores[0]->LevelState, Scoring::LevelState::Unlocked);
    EXPECT_EQ(scores[1]->LevelState, Scoring::LevelState::Locked);

    // The list holds pointers to the records, so these edits are made in place and the list is
    // then saved for this one car.
    scores[0]->LevelState = Scoring::LevelState::Gold;
    scores[0]->StarCount = 3;
    Records().SaveModeScores(scores, "G", "Normal", "car_a");
    int unlocked = 0;
    Records().LevelUnlocked.Add(&listener, [&] { ++unlocked; });
    Records().UnlockLevel("G", "Normal", "car_a", 0);
    Records().UnlockLevel("G", "Normal", "car_a", 1);
    Records().UnlockLevel("G", "Normal", "car_a", 3); // outside the group
    // Levels 0 and 1 each raise the event, even though level 0 was already gold and kept its
    // state. Index 3 is past the last level and is ignored without an event.
    EXPECT_EQ(unlocked, 2);
    EXPECT_EQ(State(0), Scoring::LevelState::Gold);
    // The unlock was asked for car_a, but the level opens for car_b too.
    EXPECT_EQ(State(1, "car_b"), Scoring::LevelState::Unlocked);

    // Dropping the manager empties its cache, so the next call has to load the document from
    // storage.
    Scoring::LevelScoreDataManager::Reset();
    EXPECT_EQ(State(0), Scoring::LevelState::Gold); // read back from the stored document
    EXPECT_EQ(Records().LoadModeScores("G", "Normal", "car_a")[0]->StarCount, 3);
}

TEST_F(LevelRecordsTest, BuyingTheUnlockOpensEveryLevelOnceAndAGrownGroupOpensItsNextLevel) {
    Records().LoadModeScores("G", "Normal", "car_a")[0]->StarCount = 1;
    Records().SaveModeScores(Records().LoadModeScoresRaw("G", "Normal"), "G", "Normal");
    int all = 0;
    Records().AllLevelsUnlocked.Add(&listener, [&] { ++all; });
    Store().UnlockStoreItem("unlockAllMisions");
    // One event covers the whole purchase, not one for each level or car.
    EXPECT_EQ(all, 1);
    EXPECT_EQ(State(2, "car_b"), Scoring::LevelState::Unlocked);

    // Two more levels since the document was stored: the first of them opens for the car with a star.
    Scoring::LevelScoreDataManager::Reset();
    LevelDataManager::Reset();
    // Builds a document with a single level while the group has three, as if it had been stored
    // before the group grew. Only car_b has a star in it.
    Scoring::ScoresData old;
    old.ModeScores.resize(1);
    auto starred = std::make_shared<Scoring::LevelScoreData>();
    starred->StarCount = 1;
    old.ModeScores[0].insert_or_assign("car_b", starred);
    Records().SaveModeScores(old, "G", "Old");
    const auto& grown = Records().LoadModeScoresRaw("G", "Old");
    ASSERT_EQ(grown.ModeScores.size(), 3u);
    EXPECT_EQ(grown.ModeScores[1].at("car_b")->LevelState, Scoring::LevelState::Unlocked);
    // Loading pads the list to the group's size but opens just the level after the last stored
    // one. Further levels get an empty map, so callers cannot count on a record for every car.
    EXPECT_TRUE(grown.ModeScores[2].empty());

    // Saving for one car writes into a document loaded earlier. None was loaded for this group, so
    // the call logs an error instead of creating one.
    Records().SaveModeScores({}, "Unread", "Normal", "car_a");
    EXPECT_THAT(log.Take(engine::LogLevel::Error), testing::Contains("<<<<>>>> NOT FOUND IN CACHE"));
}

TEST_F(LevelRecordsTest, AfterTheServicesStartAgainTheUnlockBoughtInTheirStoreOpensEveryLevel) {
    Records().LoadModeScores("G", "Normal", "car_a")[0]->StarCount = 2;
    Records().SaveModeScores(Records().LoadModeScoresRaw("G", "Normal"), "G", "Normal");
    // As a switch of the player's profile restarts them.
    bool restarted = false;
    // Initialize is called from the callback of Deinitialize, so the new services start only once
    // the old ones are down.
    Velmoran::Core::Deinitialize([&] { Velmoran::Core::Initialize([&](bool) { restarted = true; }); });
    // Waits for the Local container as well as the callback, since the records below are read back
    // from stored data.
    ASSERT_TRUE(RunUntil([&] { return restarted && Velmoran::Core::Data->IsContainerInitialized("Local"); }, 10));

    int all = 0;
    // Subscribes after the restart, through Records(), so the listener is on the manager in use
    // now.
    Records().AllLevelsUnlocked.Add(&listener, [&] { ++all; });
    Store().UnlockStoreItem("unlockAllMisions");
    EXPECT_EQ(all, 1) << "the records hear the store of the services that run";
    EXPECT_EQ(Records().LoadModeScores("G", "Normal", "car_a")[0]->StarCount, 2)
        << "read back from the stored document";
}

TEST_F(LevelRecordsTest, UnlockingByVehicleOpensTheLevelsWhoseConfigurationNamesThatVehicle) {
    // The level settings are matched to the stored levels by key order, whatever order they were written in.
    GameConfig config;
    auto group = std::make_shared<GameModeConfig>();
    for (const auto& [key, vehicle] :
         {std::pair{"L03", "car_b"}, std::pair{"L01", "car_b"}, std::pair{"L02", "car_a"}}) {
        auto level = std::make_shared<ModeLevelConfig>();
        level->VehicleType = vehicle;
        // Added as L03, L01, L02 but matched as L01, L02, L03, so levels 0 and 2 belong to car_b
        // and level 1 to car_a. Matching by the order of insertion would give level 1 to car_b and
        // level 2 to car_a, and both final checks would fail.
        group->LevelsConfig[key] = level;
    }
    config.ModeConfigs["G"] = group;
    const engine::Bytes bytes = Velmoran::BinarySerializer::Serialize(config);
    // The size is passed along because serialized data may contain zero bytes, which would cut a
    // plain C string short.
    WriteContent("GameConfig/GameConfig.data",
                 std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    // Forces the next read to take the file just written and not a configuration loaded before.
    GameConfigDataManager::Reset();

    // A level that was never opened may have no car records, so an empty map counts as Locked.
    // State() would throw there, and taking begin() of an empty map would be undefined.
    const auto first = [&](int level) {
        const auto& records = Records().LoadModeScoresRaw("G", "Normal").ModeScores.at(static_cast<std::size_t>(level));
        return records.empty() ? Scoring::LevelState::Locked : records.begin()->second->LevelState;
    };
    ASSERT_EQ(first(2), Scoring::LevelState::Locked);
    int all = 0;
    Records().AllLevelsUnlocked.Add(&listener, [&] { ++all; });
    Records().UnlockLevelsWithVehicleType("car_b");
    // The event comes once per call and does not mean that every level is open: level 1 is still
    // locked.
    EXPECT_EQ(all, 1);
    EXPECT_EQ(first(1), Scoring::LevelState::Locked) << "another vehicle's level";
    EXPECT_EQ(first(2), Scoring::LevelState::Unlocked);
    // The fixture's TearDown does not reset this manager, so the test drops its own configuration
    // here to keep it from later tests.
    GameConfigDataManager::Reset();
}

} // namespace
} // namespace holdvane
