/*
 * Runs a whole match manager against small data files and checks loading, the clock, restarts,
 * scoring, level unlocking and the ways a match ends. SetUp writes the files and picks group and
 * level, StartMatch creates a manager that loads them by itself, and LoadFully runs frames until
 * the level is there. A test that needs other data or settings changes them before StartMatch.
 * Much of the state involved is static, such as the gameplay settings, the participants, the id
 * counter and the loading flag, so several tests dirty it on purpose or put it back when done.
 */
#include "app/states/gameplay_state.h"
#include "engine/core/time.h"
#include "engine/physics/physics.h"
#include "engine/render/camera.h"
#include "engine/scene/scene.h"
#include "match/game_manager.h"
#include "match/game_rules_manager.h"
#include "match/gameplay_settings.h"
#include "match/level_element.h"
#include "match/level_loader.h"
#include "match_test.h"
#include "multiplayer/multiplayer_car_controller_voxel.h"
#include "multiplayer/multiplayer_init_voxel.h"
#include "multiplayer/networking.h"
#include "multiplayer/player_entity.h"
#include "multiplayer/session_manager.h"
#include "multiplayer/single_view.h"
#include "presentation/cameras/camera_settings_manager.h"
#include "presentation/cameras/car_cameras.h"
#include "presentation/visuals/physics_cast_processors.h"
#include "progression/records/level_score.h"
#include "progression/records/level_score_data_manager.h"
#include "services/remoteconfig/remote_parameters.h"
#include "tutorial/tutorial_v2.h"
#include "ui/core/window.h"
#include "vehicle/sound/sound_controller.h"
#include "voxel/navigation/voxel_map_nav_mesh_builder.h"
#include "voxel/scheduling/voxel_collector.h"

#include <typeindex>

namespace holdvane {
namespace {

/// A group "G" with the level "L1" (20 s, one box) in the scenery "Park", and a match manager that loads it.
class GameManagerTest : public MatchTest {
protected:
    // Scenery, element and level are tied together by name: the group's "Park" leads to the scene
    // "game_Park", the element key "Props/Box" to the template, and group plus level name to
    // "Levels/G/L1". Changing one name means changing its partner too.
    void SetUp() override {
        MatchTest::SetUp();
        GameConfig config;
        auto group = std::make_shared<GameModeConfig>();
        group->SceneryName = "Park";
        config.ModeConfigs["G"] = group;
        WriteData("GameConfig/GameConfig", config);
        WriteContent("Scenes/game_Park.scene", R"({"children": [{"name": "ParkLight"}]})");
        WriteElementTemplate("Props/Box");
        LevelData level;
        level.Settings.LevelName = "L1";
        level.Settings.TargetTime = 20;
        level.Elements["Props/Box"] = {At({0, 1, 0})};
        WriteData("Levels/G/L1", level);
        // The manager takes the level to load from these settings, so they have to be set before
        // it is created.
        GameplaySettings::LevelGroup.SetValue("G");
        GameplaySettings::LevelName.SetValue("L1");
        GameplaySettings::Difficulty.SetValue("Normal");
    }

    /// Starts the match and records what it shows while loading.
    GameManager& StartMatch() {
        engine::SceneObject& object = engine::SceneObject::Create("Match");
        // Listener and flag are set in the callback rather than on the returned reference, so that
        // the first state change, which loading itself makes, is already recorded.
        GameManager& manager = object.AddComponent<GameManager>([&](GameManager& added) {
            added.GameStateChanged.Add(&owner, [this](GameState state) { states.push_back(static_cast<int>(state)); });
            added.loadOnCreate = true;
        });
        return manager;
    }
    // Returns void because a fatal assertion can only stand in such a function. A timeout
    // therefore ends this helper and not the test that called it.
    void LoadFully(GameManager& manager) {
        ASSERT_TRUE(RunUntil(
            [&] {
                // Records a value only when it differs from the last one, so the list holds the
                // steps and not one entry per frame. The check for empty comes first, as back()
                // needs an element.
                if (progress.empty() || progress.back() != manager.LoadingProgress())
                    progress.push_back(manager.LoadingProgress());
                return manager.IsLevelLoaded();
            },
            30));
    }
    // Counts by object name, "Box" being the last part of the element key. One box is placed per
    // load, so 2 would mean that a level was placed twice and 0 that it was not placed.
    static std::size_t LiveBoxes() {
        std::size_t boxes = 0;
        for (const auto& element : engine::Scenes::FindComponents<LevelElement>())
            boxes += element->Object().Name() == "Box";
        return boxes;
    }

    // The states as numbers, in the order they were raised. Tests clear the list to look at a
    // later phase alone.
    std::vector<int> states;
    // The distinct loading percentages in the order they were seen.
    std::vector<float> progress;
};

TEST_F(GameManagerTest, TheHelpWindowClosingLetsTimeRunAgainAndALookAtTurnsTheCameraBack) {
    GameManager& manager = engine::SceneObject::Create("Match").AddComponent<GameManager>();
    std::vector<bool> paused;
    int finished = 0;
    // Goes before the counts it fills: the match still pauses when the engine quits after the test.
    engine::Tracked listener;
    manager.GamePaused.Add(&listener, [&](bool value) { paused.push_back(value); });
    // Time stands still as if the help window were open, which makes it visible whether a closing
    // window sets it going again.
    engine::Time::SetScale(0);
    auto& other = engine::SceneObject::Create("Other").AddComponent<Velmoran::UI::Window>();
    other.SetKeyInternal("Settings");
    // The handler is called directly with a window that carries the key, so no window has to be
    // opened and closed for real.
    manager.Core_Ui_windowHidden(other);
    EXPECT_TRUE(paused.empty()) << "only the help window concerns the match";
    EXPECT_FLOAT_EQ(engine::Time::Scale(), 0);
    auto& help = engine::SceneObject::Create("Help").AddComponent<Velmoran::UI::Window>();
    help.SetKeyInternal("HelpModal");
    manager.Core_Ui_windowHidden(help);
    EXPECT_EQ(paused, std::vector<bool>{false});
    EXPECT_FLOAT_EQ(engine::Time::Scale(), 1);

    // Without a chase camera nothing happens; with one, its view turns back from the crash it looked at.
    manager.HandleLookAtAnimationFinished();
    engine::SceneObject& rig = engine::SceneObject::Create("ChaseRig");
    engine::SceneObject::Create("Camera", rig.GetTransform()).AddComponent<engine::Camera>();
    CarCameras& chase = rig.AddComponent<CarCameras>();
    CameraSettingsManager::Instance().RegisterCarCam(chase);
    // The count rises on the raise below and again when the look-from animation ends, hence the 2
    // that is waited for.
    chase.LookAtAnimationFinished.Add(&listener, [&] { ++finished; });
    chase.LookAtAnimationFinished.Add(&manager, &GameManager::HandleLookAtAnimationFinished);
    chase.LookAtAnimationFinished.Raise();
    // The look-from animation ends in the same event, which the match no longer hears.
    ASSERT_TRUE(RunUntil([&] { return finished == 2; }, 3));
    // Had the match still been listening, the second event would have started another turn and the
    // count would have gone past 2 within this second.
    RunSeconds(1);
    EXPECT_EQ(finished, 2);
}

// Assigning GameplayActive does work beyond storing the value: a change to true applies the remote
// rule for banners, and a change to false releases the lock.
TEST_F(GameManagerTest, PlayStartingHoldsTheBannerLockByTheGameplayRuleAndItsEndReleasesIt) {
    // Starts from false so that the assignment of true below is a change; an equal value would not
    // touch the lock.
    GameManager::GameplayActive = false;
    GameplayState::SetBannersLocked(false);
    RemoteParametersUtility::ReceivedParameters({{"BANNERS_IN_GAMEPLAY", "false"}});
    GameManager::GameplayActive = true;
    EXPECT_TRUE(GameplayState::BannersLocked()) << "banners are not wanted in play";
    // The same value again changes nothing, whatever the lock is meanwhile.
    GameplayState::SetBannersLocked(false);
    GameManager::GameplayActive = true;
    EXPECT_FALSE(GameplayState::BannersLocked());
    // Locked by hand, since the step before left the lock open and a release could not be seen.
    GameplayState::SetBannersLocked(true);
    GameManager::GameplayActive = false;
    EXPECT_FALSE(GameplayState::BannersLocked()) << "the end of play lets banners show";
    // The received parameters are static, so they are dropped for the tests that follow.
    RemoteParametersUtility::Reset();
}

TEST_F(GameManagerTest, LoadingGoesThroughItsStepsAndArmsTheStartOffline) {
    const engine::Vector3 gravity = engine::Physics::Instance().Gravity();
    // With no gravity to begin with, the checks for switching it off and back on would prove
    // nothing.
    ASSERT_NE(gravity, engine::Vector3(0));
    GameManager& manager = StartMatch();
    int started = 0;
    manager.GameStarted.Add(&owner, [&] { ++started; });
    // The level file is read between 20 and 30, within one frame; gravity is off meanwhile, so that nothing falls
    // through an arena that is still being built, and back once loading is over.
    std::optional<engine::Vector3> gravityWhileLoading;
    LevelDataManager::Instance().LevelLoadingStarted.Add(&owner, [&] {
        // LoadFully looks at the progress between frames and would miss this 20, so it is recorded
        // from within the event. That is how 20 gets its place between 10 and 30 in the expected
        // list.
        progress.push_back(manager.LoadingProgress());
        gravityWhileLoading = engine::Physics::Instance().Gravity();
    });
    LoadFully(manager);
    // The start of the match is checked a little after the level counts as loaded, not at that
    // very moment.
    RunFrames(2);
    EXPECT_EQ(gravityWhileLoading, engine::Vector3(0));
    EXPECT_EQ(engine::Physics::Instance().Gravity(), gravity);

    // The arena's voxel work, none here, takes the bar on from half way.
    EXPECT_EQ(progress, (std::vector<float>{5, 10, 20, 30, 50, 100}));
    EXPECT_EQ(states, (std::vector<int>{1, 3}));
    EXPECT_EQ(started, 1);
    EXPECT_TRUE(manager.IsGameStarted());
    EXPECT_FALSE(manager.IsLoadingLevel());
    EXPECT_FALSE(LevelLoader::IsLevelLoading());
    EXPECT_TRUE(engine::Scenes::Find("game_Park"));
    EXPECT_EQ(manager.LastLoadedScenery(), "Park");
    EXPECT_EQ(LiveBoxes(), 1u);
    // The limit is the level's target time, 20, which the "Normal" difficulty leaves as it is.
    EXPECT_EQ(manager.TimeLimit, 20);
    EXPECT_EQ(manager.LevelIndex, 0);
    log.Take(engine::LogLevel::Error);
}

TEST_F(GameManagerTest, ALevelInAnotherSceneryTakesTheLastMapsNavigationMeshDownWithItsScenery) {
    GameConfig config;
    for (const auto& [group, scenery] : {std::pair{"G", "Park"}, std::pair{"H", "Yard"}}) {
        auto mode = std::make_shared<GameModeConfig>();
        mode->SceneryName = scenery;
        config.ModeConfigs[group] = mode;
    }
    // Replaces the file from SetUp. The configuration is read once, so this has to come before the
    // match first asks for it.
    WriteData("GameConfig/GameConfig", config);
    WriteContent("Scenes/game_Yard.scene", R"({"children": [{"name": "YardLight"}]})");
    LevelData level;
    level.Settings.LevelName = "L3";
    level.Settings.TargetTime = 20;
    WriteData("Levels/H/L3", level);

    GameManager& manager = StartMatch();
    LoadFully(manager);
    // Kept outside the scenery's scene, so that only the match loader can take it down.
    engine::SceneObject& holder = engine::SceneObject::Create("NavMeshBuilder", manager.GetTransform());
    holder.SetActive(false);
    VoxelMapNavMeshBuilder& built = VoxelMapNavMeshBuilder::Instantiate(holder);
    built.Object().SetActive(true);
    // The reference turns false when this very builder is destroyed, which is a separate question
    // from whether some builder exists.
    const engine::Ref<VoxelMapNavMeshBuilder> builder = built;
    ASSERT_TRUE(RunUntil([] { return VoxelMapNavMeshBuilder::AreSourceCollected(); }, 5)) << "its build began";

    manager.LoadLevel("L3", "", "H", "Normal", "");
    // The scenery is asked for as well, so that the wait cannot end on the park level that was
    // loaded before.
    ASSERT_TRUE(RunUntil([&] { return manager.IsLevelLoaded() && manager.LastLoadedScenery() == "Yard"; }, 30));
    EXPECT_FALSE(builder) << "the park's navigation mesh went with the park";
    EXPECT_FALSE(VoxelMapNavMeshBuilder::Exists());
    log.Take(engine::LogLevel::Error);
}

// An index of -1 marks a handler that the processor has let go; a live one has an index of 0 or
// more. The handler is held here, so its index can still be read after it was dropped.
TEST_F(GameManagerTest, TheCarsGroundProbesOfTheLastLevelAreForgottenByALoadAndByARestart) {
    auto& casts = engine::SceneObject::Create("Casts").AddComponent<SpherecastProcessor>();
    engine::SceneObject& wheel = engine::SceneObject::Create("Wheel");
    // Each call registers a probe for the same wheel, one before the load and one before the
    // restart, so both ways of clearing are seen separately.
    const auto probe = [&] {
        return casts.GetSpherecastHandler(
            wheel.GetTransform(), {0, -1, 0}, [] { return 0.3f; }, [] { return 1.f; },
            [] { return engine::Vector3(0); }, engine::LayerMask::All());
    };
    const auto before = probe();
    ASSERT_GE(before->index, 0);
    GameManager& manager = StartMatch();
    LoadFully(manager);
    EXPECT_EQ(before->index, -1);
    const auto during = probe();
    ASSERT_GE(during->index, 0);
    manager.RestartLevel();
    // Checked with no frame in between: the restart drops the probes during the call itself.
    EXPECT_EQ(during->index, -1);
    ASSERT_TRUE(RunUntil([&] { return manager.IsLevelLoaded(); }, 30));
    log.Take(engine::LogLevel::Error);
}

// A refused load must leave no trace: not in the ids, the gameplay settings, the states or the
// number of boxes.
TEST_F(GameManagerTest, ASecondLoadWhileLoadingIsRefusedAndTheFirstGoesOn) {
    // The ids of the match before, and its muted cars.
    for (int i = 0; i < 5; ++i)
        SingleView::GetID();
    SoundController::MuteCarSounds();
    GameManager& manager = StartMatch();
    // Creating the match unmutes the cars at once, before a frame has run.
    EXPECT_EQ(SoundController::GlobalVolume, SoundController::unmutedVolume);
    RunFrames(1);
    // Five ids were drawn before the match, so a counter that had gone on would give at least 5
    // here.
    const int next = SingleView::GetID();
    EXPECT_LT(next, 5) << "a new match numbers its participants from the start";
    manager.LoadLevel("Other", "", "G", "Hard", "");
    EXPECT_EQ(SingleView::GetID(), next + 1) << "a refused load leaves the running match's ids alone";
    EXPECT_TRUE(log.Contains("Loading of level already in progress"));
    // The names passed to the refused load, "Other" and "Hard", must not have been written into
    // the settings, since the running load and later restarts belong to "L1".
    EXPECT_EQ(GameplaySettings::LevelName.Value(), "L1");
    EXPECT_EQ(GameplaySettings::Difficulty.Value(), "Normal");
    LoadFully(manager);
    RunFrames(2);
    // One pass through the states shows that the first load went on and was not started over.
    EXPECT_EQ(states, (std::vector<int>{1, 3}));
    EXPECT_EQ(LiveBoxes(), 1u);
    log.Take(engine::LogLevel::Warning);
    log.Take(engine::LogLevel::Error);
}

// The static loading flag is what keeps a load going. Once it is lowered, the load stops at its
// next step, even though the manager itself still exists.
TEST_F(GameManagerTest, AMatchLeftWhileItLoadsLoadsNoFurther) {
    GameManager& manager = StartMatch();
    RunFrames(1);
    ASSERT_TRUE(manager.IsLoadingLevel());
    // As the match's state does when it is left.
    LevelLoader::SetLevelLoading(false);
    RunFrames(60);
    EXPECT_FALSE(manager.IsLevelLoaded());
    // The level file is read from 20 on, so a value below that means the load stopped before it.
    EXPECT_LT(manager.LoadingProgress(), 20);
    EXPECT_EQ(LiveBoxes(), 0u) << "nothing of the level is made once the match is left";
    log.Take(engine::LogLevel::Error);
}

TEST_F(GameManagerTest, AMatchThatEndsTakesItsParticipantsAndItsLocalCarAlong) {
    GameManager& manager = StartMatch();
    LoadFully(manager);
    engine::SceneObject& car = engine::SceneObject::Create("Car");
    // The ids are given in the callback, so they are in place before the car enters itself among
    // the participants, which has happened by the end of the next frame.
    car.AddComponent<MultiplayerCarControllerVoxel>([](MultiplayerCarControllerVoxel& made) {
        made.myID = 10;
        made.entityID = 0;
    });
    RunFrames(1);
    ASSERT_EQ(MultiplayerInitVoxel::PlayerEntities.size(), 1u);
    ASSERT_EQ(MultiplayerInitVoxel::GetLocalCarViewID(), 10);

    // The match's scene goes as the player leaves it.
    engine::Destroy(&manager.Object());
    // The list of participants and the local car's id are static and outlive the scene, so the end
    // of these objects has to empty them. An id of -1 stands for no local car.
    engine::Destroy(&car);
    RunFrames(1);
    EXPECT_TRUE(MultiplayerInitVoxel::PlayerEntities.empty()) << "the next match starts with nobody in it";
    EXPECT_EQ(MultiplayerInitVoxel::GetLocalCarViewID(), -1);
    EXPECT_FALSE(MultiplayerInitVoxel::GetLocalEntity());
    log.Take(engine::LogLevel::Error);
}

TEST_F(GameManagerTest, VoxelWorkLeftQueuedByAnEngineThatClosedDoesNotHoldUpTheNextLoading) {
    // Queued with no collector to do it, as a tool that builds an arena and closes may leave it.
    for (int i = 0; i < 3; ++i)
        VoxelCollector::AddMainThreadOperation([] {});
    // Starting the engine again has to empty the static queue. Loading waits for queued voxel
    // work, and these three operations would be counted as part of the new arena's.
    StartEngine();
    EXPECT_EQ(VoxelCollector::GetQueuedActionsCount(), 0);
    GameManager& manager = StartMatch();
    LoadFully(manager);
    EXPECT_EQ(progress.back(), 100);
    log.Take(engine::LogLevel::Error);
}

TEST_F(GameManagerTest, TheClockRunsWhilePlayingStopsInAPauseAndRaisesTimeUpOnEveryReadPastTheLimit) {
    GameManager& manager = StartMatch();
    LoadFully(manager);
    // Elapsed time is counted in this state, so the test enters it directly instead of waiting for
    // the start to play out.
    manager.SetState(GameState::Playing);
    int timeUps = 0;
    manager.TimeUp.Add(&owner, [&] { ++timeUps; });

    RunSeconds(5);
    // The clock adds up whole frames, so it is compared with a small tolerance.
    EXPECT_NEAR(manager.ElapsedTime, 5, 0.05f);
    EXPECT_NEAR(manager.TimeLeft(), 15, 0.05f);
    manager.PauseLevel(true);
    EXPECT_TRUE(manager.IsPaused());
    RunSeconds(2);
    EXPECT_NEAR(manager.ElapsedTime, 5, 0.05f);
    // Leaving a pause sets the time scale to 1, whatever it was meanwhile; it does not bring back
    // an earlier value.
    engine::Time::SetScale(0.5f);
    manager.PauseLevel(false);
    EXPECT_EQ(engine::Time::Scale(), 1);

    // A bonus may lift the time left above the limit.
    manager.ApplyTimePenalty(-10);
    EXPECT_GT(manager.TimeLeft(), 20);
    // The limit of 20 and the bonus of 10 make 30, so at this elapsed time nothing is left, and
    // the result stays at 0 rather than going below.
    manager.ElapsedTime = 30;
    EXPECT_EQ(manager.TimeLeft(), 0);
    // Reading the time left is not a plain query: each read at zero raises TimeUp while the match
    // is playing. Two reads give two events, so a listener has to cope with hearing it repeatedly.
    EXPECT_EQ(manager.TimeLeft(), 0);
    EXPECT_EQ(timeUps, 2);
    // Outside of play the same read raises nothing, and the count stays at 2.
    manager.SetState(GameState::StartLights);
    manager.TimeLeft();
    EXPECT_EQ(timeUps, 2);
    log.Take(engine::LogLevel::Error);
}

TEST_F(GameManagerTest, SettingUpTheMatchInterruptsAStepTutorialAndTheClockTakesQuietChanges) {
    GameManager& manager = StartMatch();
    LoadFully(manager);
    engine::SceneObject& step = engine::SceneObject::Create("Step");
    TutorialV2& tutorial = engine::SceneObject::Create("Tutorial").AddComponent<TutorialV2>();
    tutorial.stepObjects.emplace_back(&step);
    // A message that waits for confirmation keeps the tutorial running, which gives the reset
    // something to interrupt.
    tutorial.ShowMessage("tutorial_brake", true, 0);
    ASSERT_TRUE(TutorialV2::RunningAwaitsConfirm());
    // Must end the wait, hide the step's object and clear the message; otherwise a restarted match
    // would begin under an old instruction.
    manager.ResetStateParams();
    EXPECT_FALSE(TutorialV2::RunningAwaitsConfirm());
    EXPECT_FALSE(step.ActiveSelf());
    EXPECT_TRUE(TutorialV2::MessageMain().empty());

    // Neither raises the penalty event, and the penalty counts also without a time limit.
    int penalties = 0;
    manager.TimePenaltyApplied.Add(&owner, [&](float) { ++penalties; });
    manager.IsInfiniteTime = true;
    // Both are read first, as only the change matters: 3 more penalty and 15 more limit.
    const float penalty = manager.PenaltyTime, limit = manager.TimeLimit;
    manager.AddPenalty(3);
    manager.IncreaseTimeLimit(15);
    EXPECT_EQ(manager.PenaltyTime, penalty + 3);
    EXPECT_EQ(manager.TimeLimit, limit + 15);
    EXPECT_EQ(penalties, 0);

    manager.SetState(GameState::Playing);
    // Finishing sets the result and moves on to the end animation during the call, with no frame
    // needed.
    manager.HandleFinishGame();
    EXPECT_EQ(manager.State(), GameState::EndGameAnimation);
    EXPECT_EQ(manager.Result, GameResult::Finished);
    EXPECT_FALSE(manager.IsGameStarted());
    log.Take(engine::LogLevel::Error);
}

TEST_F(GameManagerTest, ADeathmatchLastsTheMatchDurationWhateverItsLevelSays) {
    // The mode is set before the match is created because the limit is worked out while the level
    // is set up.
    GameRules::SetGameModeType(GameModeType::DeathMatch);
    GameManager& manager = StartMatch();
    LoadFully(manager);
    // The level says 20, so 100 can only come from the match's duration.
    EXPECT_EQ(manager.TimeLimit, 100);
    EXPECT_FALSE(manager.IsInfiniteTime);

    // Online the limit is the one the master wrote into the session.
    Velmoran::DelayedCoreModule::InitializeNow();
    const auto networking = std::make_shared<Networking>();
    networking->Initialize();
    Networking::InitSingle();
    // The session manager appears some frames after the session was asked for, so it is waited for
    // before being used.
    ASSERT_TRUE(RunUntil([] { return static_cast<bool>(SessionManager::Instance()); }, 5));
    const auto session = SessionManager::Instance();
    // Differs from both the level's 20 and the offline 100, so the result tells which source was
    // used.
    session->TimeLimit = 60;
    const engine::SessionMode modeBefore = Networking::GameMode();
    Networking::SetGameMode(engine::SessionMode::Shared);
    GameplaySettings::GameplayType.SetValue(GameplayType::Multiplayer);
    // The online settings hold just for this call, which works the limit out again, and are put
    // back before the check.
    manager.ResetStateParams();
    GameplaySettings::GameplayType.SetValue(GameplayType::Singleplayer);
    Networking::SetGameMode(modeBefore);
    EXPECT_EQ(manager.TimeLimit, 60);
    log.Take(engine::LogLevel::Error);
}

TEST_F(GameManagerTest, ARestartStartsTheClockAgainAndPlacesEachElementOnceWithoutReloadingTheScenery) {
    GameManager& manager = StartMatch();
    LoadFully(manager);
    manager.SetState(GameState::Playing);
    RunSeconds(3);
    // Kept to tell the same scene from a new one with the same name: if the scenery were loaded
    // again, this reference would no longer match what Find gives.
    const engine::Ref<engine::Scene> scenery = engine::Scenes::Find("game_Park");
    int restarts = 0;
    manager.GameRestart.Add(&owner, [&] { ++restarts; });
    // Counts in tens while the match counts in ones, so one number covers both events: 11 is once
    // each, 12 or 21 would be a repeat on one side.
    MultiplayerInitVoxel::GameRestart.Add(&owner, [&] { restarts += 10; });
    states.clear();

    // The last attempt's participants and ids are still about when the player restarts.
    MultiplayerInitVoxel::PlayerEntities.push_back(std::make_shared<PlayerEntity>(0, 5, 0, nullptr, nullptr));
    for (int drawn = 0; drawn < 4; ++drawn)
        SingleView::GetID();
    const auto scoreBefore = manager.Score;

    // Taken before the restart, which sets gravity to zero during the call.
    const engine::Vector3 gravity = engine::Physics::Instance().Gravity();
    manager.RestartLevel();
    // The clock and the loaded flag are reset within the call, so the wait below cannot end on the
    // last attempt's level.
    EXPECT_EQ(manager.ElapsedTime, 0);
    EXPECT_FALSE(manager.IsLevelLoaded());
    EXPECT_EQ(engine::Physics::Instance().Gravity(), engine::Vector3(0)) << "off while the level is placed again";
    ASSERT_TRUE(RunUntil([&] { return manager.IsLevelLoaded(); }, 30));
    RunFrames(2);
    EXPECT_EQ(engine::Physics::Instance().Gravity(), gravity);
    EXPECT_EQ(MultiplayerInitVoxel::EntityCount(), 0) << "the level reset takes the participants away";
    EXPECT_EQ(MultiplayerInitVoxel::GetLocalPlayersEntityID(), 0) << "ids are handed out from the start again";
    EXPECT_TRUE(manager.Score);
    EXPECT_NE(manager.Score, scoreBefore) << "each attempt is scored afresh";
    EXPECT_EQ(restarts, 11) << "the match and the real-time layer each hear of the restart once";
    // The list was cleared before, so this is the restart alone. It begins with 2 where a first
    // load begins with 1.
    EXPECT_EQ(states, (std::vector<int>{2, 3}));
    EXPECT_LT(manager.ElapsedTime, 0.1f);
    EXPECT_EQ(LiveBoxes(), 1u);
    EXPECT_TRUE(scenery);
    EXPECT_EQ(engine::Scenes::Find("game_Park").Get(), scenery.Get());
    log.Take(engine::LogLevel::Error);
}

// The score's class is chosen anew at each set-up from the configuration in memory, so no file has
// to be written and no level loaded between the cases. "Comfort" has no class of its own and
// shares that of the default mode.
TEST_F(GameManagerTest, EachSetUpOfALevelMakesTheScoreOfTheConfiguredScoringMode) {
    GameManager& manager = StartMatch();
    LoadFully(manager);
    const std::vector<std::pair<ScoringMode, std::type_index>> cases = {
        {ScoringMode::DefaultTime, typeid(Scoring::LevelScore)},
        {ScoringMode::ReversedTime, typeid(Scoring::ReverseTimeScore)},
        {ScoringMode::Drift, typeid(Scoring::DriftLevelScore)},
        {ScoringMode::Comfort, typeid(Scoring::LevelScore)},
    };
    for (const auto& [mode, kind] : cases) {
        GameConfigDataManager::Instance().Config().ScoringMode = mode;
        manager.ResetStateParams();
        ASSERT_TRUE(manager.Score);
        // Applied to a reference to a polymorphic object, typeid gives the class of the object
        // itself and not that of the pointer's declared type.
        const auto& score = *manager.Score;
        EXPECT_EQ(std::type_index(typeid(score)), kind) << static_cast<int>(mode);
    }
    log.Take(engine::LogLevel::Error);
}

// Blocks are counted from level 0. With an interval of 3, level 4 lies in the block 3 to 5; once
// all of these have a star, levels 6 to 8 open together. At level 8 the next block would be 9 to
// 11, but the list ends at 9, so just that one opens.
TEST_F(GameManagerTest, LevelsUnlockInBlocksOnceEveryLevelOfTheBlockHasAStar) {
    GameManager& manager = StartMatch();
    LoadFully(manager);
    using Scoring::LevelState;
    struct Case {
        const char* interval; ///< the group's "levelUnlockInterval"; null for none
        int levelIndex;
        int starred;         ///< the first records, open with a star; the second one is gold
        int openWithoutStar; ///< the records after those, open without a star; the rest are locked
        std::vector<int> opened;
        bool nextUnlocked;
    };
    const std::vector<Case> cases = {
        {"3", 4, 6, 0, {6, 7, 8}, true}, {"3", 4, 5, 1, {}, true}, // the block of levels 3 to 5 is not complete
        {nullptr, 4, 5, 0, {5}, true},                             // blocks of one
        {"0", 4, 5, 0, {5}, true},                                 // raised to blocks of one
        {"3", 8, 9, 0, {9}, true},                                 // the next block holds only the last level
        {"3", 9, 10, 0, {}, false},                                // nothing follows the group's last level
        {"3", -1, 6, 0, {}, false},                                // a level outside the list opens nothing
    };
    // A reference into the live configuration, so each case's interval is seen by the next check
    // without a reload.
    auto& group = *GameConfigDataManager::Instance().Config().ModeConfigs["G"];
    for (const Case& test : cases) {
        group.CustomParameters.clear();
        if (test.interval)
            group.CustomParameters["levelUnlockInterval"] = test.interval;
        manager.CurrentModeScoreData.clear();
        // With 5 starred and 1 open without a star, records 0 to 4 have a star, 5 is open without
        // one, and 6 to 9 are locked.
        for (int at = 0; at < 10; ++at) {
            auto record = std::make_shared<Scoring::LevelScoreData>();
            const bool open = at < test.starred + test.openWithoutStar;
            record->LevelState = !open ? LevelState::Locked : at == 1 ? LevelState::Gold : LevelState::Unlocked;
            record->StarCount = at < test.starred ? 1 : 0;
            manager.CurrentModeScoreData.push_back(record);
        }
        manager.LevelIndex = test.levelIndex;
        // Cleared by hand, so that a true left by the case before cannot pass for this one's.
        manager.NextWasUnlocked = false;
        manager.UnlockNextLevelCheck();
        std::vector<int> opened;
        // Starts at the first record that was locked, so levels that were open already do not
        // count as opened.
        for (int at = test.starred + test.openWithoutStar; at < 10; ++at)
            if (manager.CurrentModeScoreData[static_cast<std::size_t>(at)]->LevelState == LevelState::Unlocked)
                opened.push_back(at);
        const std::string label =
            std::string(test.interval ? test.interval : "none") + " at " + std::to_string(test.levelIndex);
        EXPECT_EQ(opened, test.opened) << label;
        // The two flags differ: NextWasUnlocked says that this check opened something,
        // NextUnlocked that the following level can be played. In the second case level 5 was open
        // before, so the first is false and the second true.
        EXPECT_EQ(manager.NextWasUnlocked, !test.opened.empty()) << label;
        EXPECT_EQ(manager.NextUnlocked, test.nextUnlocked) << label;
    }
    log.Take(engine::LogLevel::Error);
}

TEST_F(GameManagerTest, ALevelThatFollowsInTheSameMatchPlaysByItsOwnLives) {
    // "L2" gives two lives; "L1" keeps the mode's five.
    GameConfig config;
    auto group = std::make_shared<GameModeConfig>();
    group->SceneryName = "Park";
    auto second = std::make_shared<ModeLevelConfig>();
    second->CustomParameters["Lives"] = "2";
    group->LevelsConfig["L2"] = second;
    config.ModeConfigs["G"] = group;
    WriteData("GameConfig/GameConfig", config);
    LevelData level;
    level.Settings.LevelName = "L2";
    level.Settings.TargetTime = 20;
    WriteData("Levels/G/L2", level);
    Velmoran::DelayedCoreModule::InitializeNow();
    const auto networking = std::make_shared<Networking>();
    // Networking is ready before the match starts, so the match can open its session while
    // loading; the test itself opens none.
    networking->Initialize();

    GameManager& manager = StartMatch();
    // Added before the level has finished loading, so that the rules are set for the first level
    // too.
    GameRulesManager& rules = manager.Object().AddComponent<GameRulesManager>();
    LoadFully(manager);
    ASSERT_TRUE(SessionManager::Instance()) << "the match opened its session";
    ASSERT_TRUE(rules.CurrentRules);
    EXPECT_EQ(rules.CurrentRules->LivesLimit, 5);

    manager.LoadLevel("L2", "", "G", "Normal", "");
    ASSERT_TRUE(RunUntil([&] { return manager.IsLevelLoaded(); }, 30));
    // The rules have to be worked out again for each level, or "L2" would go on with the five
    // lives of "L1".
    EXPECT_EQ(rules.CurrentRules->LivesLimit, 2);
    manager.RestartLevel();
    ASSERT_TRUE(RunUntil([&] { return manager.IsLevelLoaded(); }, 30));
    EXPECT_EQ(rules.CurrentRules->LivesLimit, 2) << "a restart keeps the level's rules";
    log.Take(engine::LogLevel::Error);
}

// These are two separate events, so the order heard is the order in which they are raised and does
// not depend on who subscribed first.
TEST_F(GameManagerTest, TheRealTimeLayerHearsOfEachLoadedLevelBeforeTheMatchDoes) {
    std::vector<std::string> heard;
    MultiplayerInitVoxel::LevelLoaded.Add(&owner, [&] { heard.emplace_back("session"); });
    GameManager& manager = StartMatch();
    manager.LevelLoaded.Add(&owner, [&] { heard.emplace_back("match"); });
    LoadFully(manager);
    RunFrames(2);
    EXPECT_EQ(heard, (std::vector<std::string>{"session", "match"}));
    manager.RestartLevel();
    ASSERT_TRUE(RunUntil([&] { return manager.IsLevelLoaded(); }, 30));
    // Two entries for each load, 4 after the restart.
    EXPECT_EQ(heard.size(), 4u) << "and again after a restart";
    log.Take(engine::LogLevel::Error);
}

TEST_F(GameManagerTest, TheNormalEndRunsOncePerMatchAndLeadsToTheEndScreen) {
    GameManager& manager = StartMatch();
    LoadFully(manager);
    manager.SetState(GameState::Playing);
    // The real-time layer hears of the end first.
    std::vector<std::string> heard;
    MultiplayerInitVoxel::GameFinished.Add(&owner, [&] { heard.emplace_back("session"); });
    manager.GameFinished.Add(&owner, [&] { heard.emplace_back("match"); });
    states.clear();

    manager.FinishMultiplayerGame();
    // The second call comes before any frame has run and must add nothing: a repeat would show as
    // further entries in both lists below.
    manager.FinishMultiplayerGame();
    EXPECT_FALSE(manager.IsGameStarted());
    // The match stops counting as started at once, while the end states are given two frames to
    // follow.
    RunFrames(2);
    EXPECT_EQ(heard, (std::vector<std::string>{"session", "match"}));
    EXPECT_EQ(states, (std::vector<int>{6, 7}));
    EXPECT_FALSE(GameManager::GameplayActive);
    log.Take(engine::LogLevel::Error);
}

// Here the end takes another path: play is switched off, but the state stays at Playing and
// GameFinished is not raised, on the first call or the second.
TEST_F(GameManagerTest, AnEndAfterTheSessionWasLostInTheBackgroundOnlyShowsTheDisconnection) {
    GameManager& manager = StartMatch();
    LoadFully(manager);
    manager.SetState(GameState::Playing);
    int finished = 0;
    manager.GameFinished.Add(&owner, [&] { ++finished; });
    const GameplayType type = GameplaySettings::GameplayType.Value();
    // The lost session is set up as an online match with the flag raised. Both are static and are
    // put back before the checks.
    GameplaySettings::GameplayType.SetValue(GameplayType::Multiplayer);
    MultiplayerInitVoxel::connectionLostInBG = true;

    manager.FinishMultiplayerGame();
    manager.FinishMultiplayerGame();
    MultiplayerInitVoxel::connectionLostInBG = false;
    GameplaySettings::GameplayType.SetValue(type);
    EXPECT_EQ(finished, 0);
    EXPECT_EQ(manager.State(), GameState::Playing) << "no end-game animation, no results";
    EXPECT_FALSE(GameManager::GameplayActive);
    log.Take(engine::LogLevel::Error);
}

TEST_F(GameManagerTest, ALevelThatIsMissingIsGivenUpBeforeAnyCarAndRefusesARestart) {
    // No file was written for this name. It replaces the one from SetUp before the manager reads
    // it.
    GameplaySettings::LevelName.SetValue("Gone");
    GameManager& manager = StartMatch();
    ASSERT_TRUE(RunUntil([&] { return log.Contains("Loading is given up"); }, 30));
    // Goes on for a second after the message, so that a start or a car that still came late would
    // be noticed.
    RunSeconds(1);
    // Both flags have to be down after giving up, since a load is refused while another is in
    // progress.
    EXPECT_FALSE(manager.IsLoadingLevel());
    EXPECT_FALSE(LevelLoader::IsLevelLoading());
    EXPECT_FALSE(manager.IsLevelLoaded());
    EXPECT_EQ(manager.State(), GameState::LoadingLevel) << "the start lights came for a match without its level";
    EXPECT_FALSE(manager.Vehicle());
    EXPECT_FALSE(manager.CurrentLevelSettings());
    EXPECT_TRUE(log.Contains("The level file Levels/G/Gone.data cannot be played: the file is missing"));
    // A restart places the loaded level again, and here there is none, so it has to report that
    // and do nothing.
    manager.RestartLevel();
    EXPECT_TRUE(log.Contains("Cannot restart. Level was not loaded"));
    log.Take(engine::LogLevel::Error);
}

} // namespace
} // namespace holdvane
