/*
 * Tests of the world map run a real scene: map pieces, a car on a closed ring of stops, a camera
 * rig, the level buttons and the league timer. The base fixture writes the level files and starts
 * the modules; a test then calls BuildMap, optionally BuildCamera, and EnterMenu, whose event
 * makes the pieces and the car read the stored progress. After that a test moves the car or loads
 * a page, runs frames, and checks the scene, the log and WorldHandler. Much of the state involved
 * is static and outlives a test, so TearDown clears it. The button fixture adds one hand-built
 * level button on top of this.
 */
#include "async/client/multiplayer_state.h"
#include "engine/canvas/image.h"
#include "engine/canvas/sprite.h"
#include "engine/math/quaternion.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "foundation/modules/delayed_core_module.h"
#include "match/level_data_manager.h"
#include "store/store_test.h"
#include "tutorial/tutorial_handler.h"
#include "tutorial/tutorial_manager.h"
#include "ui/controls/label.h"
#include "worldmap/map/level_manager.h"
#include "worldmap/map/world.h"
#include "worldmap/map/world_camera.h"
#include "worldmap/map/world_car.h"
#include "worldmap/map/world_frame.h"
#include "worldmap/map/world_group.h"
#include "worldmap/map/world_level_button.h"
#include "worldmap/map/world_spline.h"
#include "worldmap/menu/world_map_widgets.h"
#include "worldmap/progress/world_handler.h"
#include "worldmap/worldmap_types.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace holdvane {
namespace {

using namespace VoxelLevel;

// The configuration in the constructor lists its groups by hand, so a change here needs the same
// change there. Stop i lies at i / groupCount of the car's path, which the curPos checks rely on:
// stop 2 of 6 is at 0.333.
constexpr int groupCount = 6;
constexpr float ringRadius = 40; ///< m

/// Six groups of two levels, the first open, the second opening at 150 challenge points; the player has no
/// tutorial ahead.
class WorldMapTest : public StoreTest {
protected:
    // Sets the configuration before SetUp hands over to the store fixture. Group n above the first
    // opens at 150 * (n - 1) points, so MapGroup02 is the cheapest one to open; MapGroup01 has no
    // price and is open from the start.
    WorldMapTest() {
        nodes = FeatureSet() + R"("store": {"currencies": [{"id": "ChallengeProgress"}]},
            "Level": {"groups": [{"name": "MapGroup01", "unlocked": true},
                                 {"name": "MapGroup02", "unlockValue": 150},
                                 {"name": "MapGroup03", "unlockValue": 300},
                                 {"name": "MapGroup04", "unlockValue": 450},
                                 {"name": "MapGroup05", "unlockValue": 600},
                                 {"name": "MapGroup06", "unlockValue": 750}]})";
    }
    // The order matters: the component types are registered and the level files written before the
    // level data is reset and the modules start, so that the modules find two levels in each
    // configured group.
    void SetUp() override {
        RegisterWorldmapTypes();
        for (int group = 1; group <= groupCount; ++group)
            for (int level = 1; level <= 2; ++level)
                WriteContent(fmt::format("Levels/MapGroup{:02}/level{:02}.json", group, level), "{}");
        LevelDataManager::Reset();
        StoreTest::SetUp();
        Velmoran::DelayedCoreModule::InitializeNow();
    }
    // Clears the static members that would otherwise carry references and handlers of this test's
    // scene into the next test. The base fixture is torn down last, in the reverse order of SetUp.
    void TearDown() override {
        LevelManager::CurrentLevelGroup.reset();
        LevelManager::SetCurrentWorldGroup({});
        WorldFrame::Initialized.Clear();
        LevelDataManager::Reset();
        StoreTest::TearDown();
    }

    /// The map: its root, a piece per group, the level manager, the frame, and the car's path round a ring of stops.
    void BuildMap() {
        // Nothing here initialises the map; EnterMenu does, so a test can still change the parts
        // in between. A second call builds a second map: car, world, manager and frame then refer
        // to the new one, while pieces grows, with the first map's pieces still at its front.
        engine::SceneObject& root = engine::SceneObject::Create("Map");
        world = root.AddComponent<World>();
        world->dissolvetMaterial = std::make_shared<engine::Material>();
        // Group indices count from 0, so the last of six is 5.
        world->lastPlayableGroupIndex = groupCount - 1;
        manager = engine::SceneObject::Create("Levels").AddComponent<LevelManager>();
        frame = engine::SceneObject::Create("Frame").AddComponent<WorldFrame>();
        for (int i = 0; i < groupCount; ++i) {
            engine::SceneObject& object = engine::SceneObject::Create(fmt::format("Piece{}", i + 1));
            object.GetTransform().SetParent(root.GetTransform());
            WorldGroup& piece = object.AddComponent<WorldGroup>();
            piece.groupIndex = i;
            // The index counts from 0 but the name from 1: piece 1 is MapGroup02. The name has to
            // match the configuration, or the piece finds no settings for its group.
            piece.groupName = fmt::format("MapGroup{:02}", i + 1);
            pieces.emplace_back(&piece);
        }
        engine::SceneObject& path = engine::SceneObject::Create("CarPath");
        WorldSpline& spline = path.AddComponent<WorldSpline>();
        for (int i = 0; i < groupCount; ++i) {
            // The stops lie 60 degrees apart: stop 0 at (0, 1, 40), stop 3 opposite it at (0, 1,
            // -40). The last stop is not a copy of the first; the way from stop 5 back to stop 0
            // is the seam that the driving test crosses.
            const float angle = 2 * std::numbers::pi_v<float> * static_cast<float>(i) / groupCount;
            engine::SceneObject& stop = engine::SceneObject::Create(fmt::format("Stop{}", i));
            stop.GetTransform().SetParent(path.GetTransform());
            stop.GetTransform().SetPosition({ringRadius * std::sin(angle), 1, ringRadius * std::cos(angle)});
            WorldAnchor& anchor = stop.AddComponent<WorldAnchor>();
            anchor.index = i;
        }
        engine::SceneObject& point = engine::SceneObject::Create("MapCar");
        point.GetTransform().SetParent(path.GetTransform());
        car = point.AddComponent<WorldCar>();
        car->carSplineInstance = spline;
        car->speed = 3.5f;
    }
    /// The camera rig on a wider ring of its own, riding a point above the map car and looking at it from outside.
    void BuildCamera() {
        // Needs BuildMap first, as the target hangs on the car.
        engine::SceneObject& path = engine::SceneObject::Create("CameraPath");
        WorldSpline& spline = path.AddComponent<WorldSpline>();
        // The spline's type and that of its anchors below must agree. The car's path leaves both
        // at their default, which keeps the two rings apart.
        spline.anchorType = WorldAnchor::Type::Camera;
        for (int i = 0; i < groupCount; ++i) {
            const float angle = 2 * std::numbers::pi_v<float> * static_cast<float>(i) / groupCount;
            engine::SceneObject& stop = engine::SceneObject::Create(fmt::format("View{}", i));
            stop.GetTransform().SetParent(path.GetTransform());
            // The views lie 1.5 * 40 = 60 m from the middle and 19 m above the car's stops.
            stop.GetTransform().SetPosition(
                {1.5f * ringRadius * std::sin(angle), 20, 1.5f * ringRadius * std::cos(angle)});
            WorldAnchor& anchor = stop.AddComponent<WorldAnchor>();
            anchor.index = i;
            anchor.type = WorldAnchor::Type::Camera;
        }
        engine::SceneObject& target = engine::SceneObject::Create("Target");
        // As a child of the car, the target moves with it and stays 3 m above it without any code
        // of its own.
        target.GetTransform().SetParent(car->GetTransform());
        target.GetTransform().SetLocalPosition({0, 3, 0});
        engine::SceneObject& rig = engine::SceneObject::Create("CameraRig");
        engine::SceneObject& eye = engine::SceneObject::Create("Camera");
        eye.GetTransform().SetParent(rig.GetTransform());
        // The eye sits sqrt(30 * 30 + 20 * 20), about 36 m, from the rig's origin, so a turn of
        // the rig swings it along a wide arc.
        eye.GetTransform().SetLocalPosition({30, 20, 0});
        eye.AddComponent<engine::Camera>();
        camera = rig.AddComponent<WorldCamera>();
        camera->cameraTarget = target.GetTransform();
        camera->cameraSplineInstance = spline;
    }
    /// The menu is entered: the pieces and the map car initialise.
    void EnterMenu() { WorldFrame::Initialized.Raise(); }
    // Runs frames until the car stands still, and gives false if it still moves when the limit of
    // 10 is reached. Tests assert it, since the checks of a stop mean nothing on a moving car.
    bool Stopped() {
        return RunUntil([&] { return !car->Moving(); }, 10);
    }
    std::int64_t Progress() { return Store().GetCurrencyCount("ChallengeProgress"); }

    engine::Ref<World> world;
    engine::Ref<LevelManager> manager;
    engine::Ref<WorldFrame> frame;
    engine::Ref<WorldCar> car;
    engine::Ref<WorldCamera> camera;
    // In group order, so that pieces[1] is MapGroup02, the first locked group.
    std::vector<engine::Ref<WorldGroup>> pieces;
    int unlocks = 0;
};

TEST_F(WorldMapTest, AStoredGroupBeyondTheMapOpensItOnTheFirstGroup) {
    // The stops are 0 to 5: 6 is the first index past the end, 99 lies far past it and -3 before
    // the start. The value is stored before the map is built, as the car takes it up when the menu
    // is entered.
    for (const int stored : {99, 6, -3}) {
        WorldHandler::LastGroup(stored);
        BuildMap();
        EnterMenu();
        EXPECT_EQ(car->setIndex, 0) << stored;
        EXPECT_FLOAT_EQ(car->curPos, 0) << stored;
        EXPECT_TRUE(log.Contains(fmt::format("The stored last group {} has no stop on the map", stored)));
        // The event that EnterMenu raises is shared by all maps, so this round's car is removed
        // before the next round builds its own and raises it again.
        engine::DestroyImmediately(engine::Ref<engine::SceneObject>(&car->Object()));
    }
}

TEST_F(WorldMapTest, TheMapCarDrivesToAStopTheShortWayRoundAndTheStopIsRemembered) {
    WorldHandler::LastGroup(2);
    BuildMap();
    BuildCamera();
    RunFrames(1);
    EnterMenu();
    EXPECT_NEAR(car->curPos, 2.f / groupCount, 1e-5f);
    // The fraction alone could be right while the car stands elsewhere, so its place is compared
    // with the path's point at that fraction.
    EXPECT_NEAR(engine::Length(car->GetTransform().Position() - car->GetPosition(false, car->curPos)), 0, 1e-3f);

    // Stop 5 is three stops from stop 2 either way round. This is the tie, and it goes forwards,
    // with a sign of 1.
    car->MoveToIndex(5);
    EXPECT_EQ(car->sign, 1);
    ASSERT_TRUE(Stopped());
    EXPECT_NEAR(car->curPos, 5.f / groupCount, 1e-5f);
    EXPECT_EQ(WorldHandler::GetLastGroup(), 5);

    // From the last stop to the first the car runs on over the seam rather than back round the whole loop, and
    // never jumps: each frame's step stays short. The camera follows it as smoothly, over the seam too.
    RunSeconds(1);
    // Over the seam the way is 1/6 of the loop; back round it would be 5/6.
    car->MoveToIndex(0);
    // The largest step of the car, the largest step of the camera and the sharpest turn of the
    // view in one frame, gathered over the whole drive. A single jump anywhere raises a maximum
    // and fails the test.
    float longest = 0;
    float longestView = 0;
    float sharpestTurn = 0;
    engine::Vector3 last = car->GetTransform().Position();
    engine::Vector3 lastView = camera->cam->GetTransform().Position();
    engine::Quaternion lastTurn = camera->cam->GetTransform().Rotation();
    while (car->Moving()) {
        RunFrames(1);
        longest = std::max(longest, engine::Length(car->GetTransform().Position() - last));
        last = car->GetTransform().Position();
        longestView = std::max(longestView, engine::Length(camera->cam->GetTransform().Position() - lastView));
        lastView = camera->cam->GetTransform().Position();
        sharpestTurn = std::max(sharpestTurn, engine::Angle(camera->cam->GetTransform().Rotation(), lastTurn));
        lastTurn = camera->cam->GetTransform().Rotation();
        // On the short way curPos runs from 5/6 up towards 1 and then reads 0. A car going back
        // would pass through values such as 0.7, which neither half of the condition allows.
        ASSERT_TRUE(car->curPos >= 5.f / groupCount - 1e-4f || car->curPos < 1e-3f) << car->curPos;
    }
    // A jump would cross the ring, 80 m; the car's first and fastest step is a few metres, and the camera's, swung
    // round it from 36 m away, not much more; a turn of the view in one frame stays a few degrees.
    EXPECT_LT(longest, 5.f);
    EXPECT_LT(longestView, 8.f);
    EXPECT_LT(sharpestTurn, 5.f);
    // Small steps alone would also fit a camera that had sunk onto the car, so the distance
    // between them is checked too.
    EXPECT_GT(engine::Length(camera->cam->GetTransform().Position() - car->GetTransform().Position()), 20.f);
    // At the end of the seam the position is wrapped to 0, not left at 1.
    EXPECT_FLOAT_EQ(car->curPos, 0);
    EXPECT_NEAR(engine::Length(car->GetTransform().Position() - car->GetPosition(false, 0)), 0, 1e-3f);
    EXPECT_EQ(WorldHandler::GetLastGroup(), 0);

    // A move of no way at all still stops, checks and remembers.
    car->MoveToIndex(0);
    ASSERT_TRUE(Stopped());
    EXPECT_EQ(WorldHandler::GetLastGroup(), 0);
}

TEST_F(WorldMapTest, AGroupOpensWhenTheCarStopsOnItWithEnoughPointsAndNothingIsSpent) {
    BuildMap();
    EnterMenu();
    // Entering the menu links the piece to its group's settings. They are dereferenced below, so
    // the test ends here if they are not found.
    ASSERT_TRUE(pieces[1]->group);
    // Dissolve runs from 0, the look of a locked piece, to 1, fully coloured.
    EXPECT_FLOAT_EQ(pieces[0]->Dissolve(), 1);
    EXPECT_FLOAT_EQ(pieces[1]->Dissolve(), 0);
    // One point short of the 150 that MapGroup02 asks for.
    WorldHandler::AddChallengesCurrency(149);
    car->MoveToIndex(1);
    frame->LevelGroupUnlocked.Add(&listener, [&] { ++unlocks; });
    LevelManager::SetCurrentWorldGroup(pieces[1]);
    ASSERT_TRUE(Stopped());
    EXPECT_FALSE(WorldHandler::isGroupUnlocked(*pieces[1]->group));
    EXPECT_EQ(unlocks, 0);

    // 149 + 1 = 150 meets the price exactly, so the bound is inclusive. Points alone open nothing:
    // the car has to stop again, and a move to the stop it already stands on is enough for that.
    WorldHandler::AddChallengesCurrency(1);
    car->MoveToIndex(1);
    ASSERT_TRUE(Stopped());
    EXPECT_TRUE(WorldHandler::isGroupUnlocked(*pieces[1]->group));
    EXPECT_EQ(unlocks, 1);
    // The points are a threshold, not a price paid: the balance is still 150 after the unlock.
    EXPECT_EQ(Progress(), 150);
    EXPECT_EQ(WorldHandler::LastUnlockedGroupIndex(), 1);
    // The piece colours in over two seconds.
    RunSeconds(1);
    // One second of two gives one half; the tolerance leaves room for the length of a frame.
    EXPECT_NEAR(pieces[1]->Dissolve(), 0.5f, 0.05f);
    // 2.1 seconds in all lie past the end of the fade, so an exact 1 also shows that the value
    // does not run on beyond it.
    RunSeconds(1.1f);
    EXPECT_FLOAT_EQ(pieces[1]->Dissolve(), 1);

    // Stopping there again opens nothing more.
    car->MoveToIndex(1);
    ASSERT_TRUE(Stopped());
    EXPECT_EQ(unlocks, 1);
}

// The unlocked piece's banner waits a second half of (its height + 10 m) above its place, then drops back onto it.
TEST_F(WorldMapTest, AGroupsBannerDropsFromHalfItsHeightAndTenMetresOntoItsPlace) {
    BuildMap();
    engine::SceneObject& banner = engine::SceneObject::Create("Banner");
    banner.GetTransform().SetParent(pieces[1]->GetTransform());
    banner.GetTransform().SetPosition({4, 6, -2});
    // The label is set before the menu is entered, because that is when the piece hides it.
    pieces[1]->mapLabel = banner;
    EnterMenu();
    ASSERT_TRUE(pieces[1]->group);
    EXPECT_FALSE(banner.ActiveSelf());
    // Unlocks the piece directly, so this test needs neither points nor a drive.
    pieces[1]->UnlockWorld(*pieces[1]->group);
    RunSeconds(0.5f);
    EXPECT_TRUE(pieces[1]->IsUnlocking());
    // At a height of 6 m the lift is half of 6 + 10, which is 8 m: the banner waits at 14 m. Half
    // a second in, it is still within its second of waiting.
    EXPECT_NEAR(banner.GetTransform().Position().y, 6 + 0.5f * 16, 1e-3f);
    EXPECT_NEAR(banner.GetTransform().Position().x, 4, 1e-3f);
    ASSERT_TRUE(RunUntil([&] { return !pieces[1]->IsUnlocking(); }, 5));
    EXPECT_NEAR(banner.GetTransform().Position().y, 6, 1e-3f);
    EXPECT_NEAR(banner.GetTransform().Position().z, -2, 1e-3f);
}

TEST_F(WorldMapTest, APageOfNoConfiguredGroupOrNoPieceStaysEmptyAndIsReportedOnce) {
    BuildMap();
    EnterMenu();
    engine::SceneObject& buttonTemplate = engine::SceneObject::Create("Button");
    buttonTemplate.AddComponent<WorldLevelButton>();
    frame->levelButton = buttonTemplate;
    // The second round asks for the same two pages again and must add no warning. The empty name
    // is logged as "(none)", so the two cases can be counted apart.
    for (int twice = 0; twice < 2; ++twice) {
        WorldFrame::LoadLevelData("Nowhere", "Normal", "StarterCoupe");
        WorldFrame::LoadLevelData("", "Normal", "StarterCoupe");
    }
    EXPECT_TRUE(frame->ActiveButtons().empty());
    const auto warnings = log.Take(engine::LogLevel::Warning);
    EXPECT_EQ(std::ranges::count_if(warnings,
                                    [](const std::string& line) { return line.find("Nowhere") != std::string::npos; }),
              1);
    EXPECT_EQ(std::ranges::count_if(warnings,
                                    [](const std::string& line) { return line.find("(none)") != std::string::npos; }),
              1);

    // A configured group gets a button per level, locked while the group is.
    WorldFrame::LoadLevelData("MapGroup02", "Normal", "StarterCoupe");
    // SetUp wrote level01 and level02 for this group, hence two buttons in the order of the
    // levels. The size is asserted because the next lines index the second one.
    const auto buttons = frame->ButtonsOf("MapGroup02");
    ASSERT_EQ(buttons.size(), 2u);
    EXPECT_EQ(buttons[1]->levelName, "level02");
    EXPECT_EQ(buttons[1]->levelGroup, "MapGroup02");
}

/// A level button with its number, bar, badge, medal marks and crate.
class WorldLevelButtonTest : public WorldMapTest {
protected:
    void SetUp() override {
        WorldMapTest::SetUp();
        engine::SceneObject& root = engine::SceneObject::Create("Button");
        button = root.AddComponent<WorldLevelButton>();
        const auto child = [&](const char* name, engine::Transform& parent) -> engine::SceneObject& {
            engine::SceneObject& object = engine::SceneObject::Create(name);
            object.GetTransform().SetParent(parent);
            return object;
        };
        button->progress = child("Bar", root.GetTransform()).AddComponent<engine::Image>();
        engine::SceneObject& badge = child("Badge", root.GetTransform());
        // The label is a child of the badge, so hiding the badge hides the percentage with it.
        button->percent = child("Percent", badge.GetTransform()).AddComponent<Velmoran::UI::Label>();
        // The order is part of the setup: indices 0 to 2 are the medals and 3 is the crate, and
        // the test below reads them by these numbers.
        for (const char* name : {"Medal1", "Medal2", "Medal3", "Crate"}) {
            button->visuals.push_back(child(name, root.GetTransform()).AddComponent<engine::Image>());
            button->visuals.back()->SetSprite(empty);
        }
        button->collected = collected;
        // GroupName and levelGroup are separate fields of the button; the tutorial test sets the
        // other one itself.
        button->GroupName = "MapGroup01";
        badgeObject = badge;
    }

    // The two sprites are told apart by identity, so a mark counts as collected when it holds this
    // very object.
    std::shared_ptr<engine::Sprite> empty = std::make_shared<engine::Sprite>();
    std::shared_ptr<engine::Sprite> collected = std::make_shared<engine::Sprite>();
    engine::Ref<WorldLevelButton> button;
    engine::Ref<engine::SceneObject> badgeObject;
};

TEST_F(WorldLevelButtonTest, TheBestResultShowsAsPerCentMedalsAndTheCrateUntilDone) {
    struct Case {
        float progress;
        const char* percent;
        int medals;
        bool badge, done;
    };
    // 0.125 and 0.375 are exact in binary and fall on a half per cent: 12.5 shows as 12 and 37.5
    // as 38, so halves go to the even number. Medals come at 0.25, 0.5 and 0.75 inclusive, with
    // 0.74 still at two; the crate needs a full 1.
    for (const Case& c :
         {Case{0.f, "0", 0, false, false}, Case{0.125f, "12", 0, true, false}, Case{0.25f, "25", 1, true, false},
          Case{0.375f, "38", 1, true, false}, Case{0.5f, "50", 2, true, false}, Case{0.74f, "74", 2, true, false},
          Case{0.75f, "75", 3, true, false}, Case{1.f, "100", 3, true, true}}) {
        // Every mark is emptied before each case. Otherwise a medal left from the case before
        // could pass for one that this case had set.
        for (const auto& visual : button->visuals)
            visual->SetSprite(empty);
        button->PrepareVisuals(c.progress);
        EXPECT_EQ(button->percent->Shown(), c.percent) << c.progress;
        EXPECT_EQ(badgeObject->ActiveSelf(), c.badge) << c.progress;
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(button->visuals[static_cast<std::size_t>(i)]->Sprite() == collected, i < c.medals)
                << c.progress << " medal " << i;
        EXPECT_EQ(button->visuals[3]->Sprite() == collected, c.done) << c.progress;
    }
    // No result on a locked level keeps the locked tint; an open one the regular tint.
    button->SetInteractable(false);
    button->PrepareVisuals(0);
    EXPECT_EQ(button->progress->GetColor(), button->lockedColor);
    button->SetInteractable(true);
    button->PrepareVisuals(0);
    EXPECT_EQ(button->progress->GetColor(), button->regularColor);
}

TEST_F(WorldLevelButtonTest, AChallengePickedDuringATutorialReplayTakesTheTutorialsStepsBack) {
    engine::SceneObject& hint = engine::SceneObject::Create("Hint");
    const engine::Ref<TutorialManager> tutorial =
        engine::SceneObject::Create("Tutorial").AddComponent<TutorialManager>();
    // The tutorial starts from a step other than 0 and with a visible hint, so that a reset shows
    // in both.
    tutorial->StartAt(3);
    tutorial->Activate(hint);
    button->levelGroup = "MapGroup01";
    button->levelName = "level01";
    // Outside a replay the tutorial is left as it is.
    button->LoadLevel();
    EXPECT_EQ(tutorial->Step(), 3);
    EXPECT_TRUE(hint.ActiveSelf());

    TutorialHandler::ReplayTutorial = true;
    button->LoadLevel();
    // The flag is static and is put back before the checks, so that it reaches no other test.
    TutorialHandler::ReplayTutorial = false;
    EXPECT_EQ(tutorial->Step(), 0);
    EXPECT_FALSE(hint.ActiveSelf());
}

TEST(WorldDailyChallengeTimerTest, TheLeagueTimeShowsHoursMinutesAndSecondsOfTheDay) {
    // A negative time counts as zero, and whole days drop out: 90061 is 86400 + 3661, which shows
    // like 3661 as 1 hour, 1 minute and 1 second.
    for (const auto& [seconds, shown] : std::vector<std::pair<int, std::string>>{{0, "00:00:00"},
                                                                                 {-5, "00:00:00"},
                                                                                 {59, "00:00:59"},
                                                                                 {3661, "01:01:01"},
                                                                                 {86400, "00:00:00"},
                                                                                 {90061, "01:01:01"}})
        EXPECT_EQ(WorldDailyChallengeTimer::SetTime(seconds), shown) << seconds;
}

// Without the league's clock the panel would read a frozen 00:00:00: it stays hidden until the clock is known.
TEST_F(WorldMapTest, TheLeagueTimerWaitsHiddenUntilTheLeaguesTimeIsKnown) {
    // The league's time is static: it is forgotten here, so that a value from elsewhere cannot
    // open the panel, and again at the end of the test.
    QORVX::MultiplayerState::Reset();
    engine::SceneObject& panel = engine::SceneObject::Create("League");
    WorldDailyChallengeTimer& timer = panel.AddComponent<WorldDailyChallengeTimer>();
    timer.timerLabel = engine::SceneObject::Create("Time").AddComponent<Velmoran::UI::Label>();
    RunFrames(2);
    EXPECT_FALSE(panel.ActiveSelf());
    // Even an explicit request to show the panel is held back while the time is unknown.
    timer.ShowPanel();
    EXPECT_FALSE(panel.ActiveSelf());

    QORVX::MultiplayerState::SetRemainingLeagueTime(3600);
    timer.ShowPanel();
    RunFrames(2);
    EXPECT_TRUE(panel.ActiveSelf());
    EXPECT_EQ(timer.timerLabel->Shown(), "01:00:00");
    QORVX::MultiplayerState::Reset();
}

TEST_F(WorldMapTest, WithoutATutorialAheadProgressSurvivesARestartAndTheFirstGroupStaysOpen) {
    ChallengesSettings* first = WorldHandler::GetGroupSettings("MapGroup01");
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->Unlocked());
    first->SetPercentage(1, 0.6f);
    WorldHandler::LastGroup(3);
    Restart();
    // A restart does not start the delayed modules by itself, so they are started again as in
    // SetUp.
    Velmoran::DelayedCoreModule::InitializeNow();
    // The settings are fetched anew, as the pointer taken before the restart belongs to the former
    // run.
    first = WorldHandler::GetGroupSettings("MapGroup01");
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->Unlocked());
    EXPECT_FLOAT_EQ(first->Percentage(1), 0.6f);
    EXPECT_EQ(WorldHandler::GetLastGroup(), 3);

    // A reset puts each group back to its configured lock.
    WorldHandler::ResetWorld();
    // The first group is open again through its configuration, not through kept progress: its
    // level's 0.6 is gone.
    EXPECT_TRUE(WorldHandler::GetGroupSettings("MapGroup01")->Unlocked());
    EXPECT_FALSE(WorldHandler::GetGroupSettings("MapGroup02")->Unlocked());
    EXPECT_FLOAT_EQ(WorldHandler::GetGroupSettings("MapGroup01")->Percentage(1), 0);
}

} // namespace
} // namespace holdvane
