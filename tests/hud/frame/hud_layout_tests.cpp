/*
 * Brings the launched game into a deathmatch on an empty level and checks what the player sees of
 * the HUD: which steering controls show and where, how the last used input changes them, and what
 * a reset of the car costs. ReachMatch is the common way in. After it the tests drive the game
 * through static calls, injected input or NotifyLevelLoaded, let frames pass and read the result
 * back from the scene. Mode, layout and steering variant are reached through statics and so
 * outlive a single match, which is why TearDown puts them back.
 */
#include "app/launch.h"
#include "app/launched_game_test.h"
#include "app/states/gameplay_state.h"
#include "app/states/menu_state.h"
#include "data/service/data_service_interface.h"
#include "engine/canvas/canvas_driver.h"
#include "engine/canvas/event_system.h"
#include "engine/canvas/image.h"
#include "engine/canvas/sprite.h"
#include "engine/input/injected_input.h"
#include "engine/render/camera.h"
#include "engine/resources/resources.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "framework/config/config.h"
#include "hud/frame/game_status_panel.h"
#include "hud/frame/hud_controller.h"
#include "match/collections_manager.h"
#include "match/game_manager.h"
#include "match/game_mode_type.h"
#include "match/game_rules_manager.h"
#include "multiplayer/multiplayer_car_controller_voxel.h"
#include "multiplayer/multiplayer_init_voxel.h"
#include "presentation/performance/performance_switches.h"
#include "services/remoteconfig/remote_parameters.h"
#include "ui/controls/label.h"
#include "ui/service/ui_service.h"
#include "worldmap/endscreens/end_screen.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <set>
#include <string>

namespace holdvane {
namespace {

using ::testing::UnorderedElementsAre;

/// The shipped game brought into a deathmatch, with its HUD.
class MatchHudTest : public LaunchedGameTest {
protected:
    // Resets the static state first and leaves the base class for last. Without this the mode,
    // layout or steering variant of one test would be the starting point of the next one, as all
    // tests share a process when they run together.
    void TearDown() override {
        GameRules::SetGameModeType(GameModeType::Race);
        GameplayState::ResetForRestart();
        MenuState::ResetForRestart();
        HUDController::ResetForRestart();
        ResetButton::ResetForRestart();
        RemoteParametersUtility::Reset();
        LaunchedGameTest::TearDown();
    }
    // Each step waits for the one before it: the menu has to be up before the mode and level are
    // chosen, and both have to be chosen before the switch to gameplay. A failed ASSERT returns
    // from this helper only, so the calling test still runs its next line.
    void ReachMatch() {
        LaunchGame();
        ASSERT_TRUE(RunUntil([&] { return ActiveKey() == "menu"; }, 20)) << "still in " << ActiveKey();
        GameRules::SetGameModeType(GameModeType::DeathMatch);
        UseEmptyLevel();
        Velmoran::Core::GetService<Velmoran::States::StateService>()->SwitchState("gameplay");
        // Waits for the instance as well as for the state key, because the next wait dereferences
        // GameManager::Instance() in its first frame.
        ASSERT_TRUE(RunUntil([&] { return ActiveKey() == "gameplay" && GameManager::Instance(); }, 20));
        ASSERT_TRUE(RunUntil([&] { return GameManager::Instance()->IsLevelLoaded(); }, 20));
    }
    /// The ids of the layout-managed controls that show, each with the tag of the anchor it sits under.
    static std::set<std::string> Shown() {
        std::set<std::string> shown;
        // Inactive objects are searched too, and the filter is the element's own ActiveSelf, so a
        // control below an inactive parent still counts as shown. Every shown element must sit
        // directly under an object with a HUDAnchorTag, since the tag is read without a check.
        // SteerButtons below the anchor tagged BottomLeft becomes "SteerButtons@BottomLeft".
        for (const auto& element : engine::Scenes::FindComponents<HUDElement>(engine::Inactive::Include))
            if (element->Object().ActiveSelf())
                shown.insert(element->id + "@" +
                             element->GetTransform().Parent()->Object().GetComponent<HUDAnchorTag>()->tag);
        return shown;
    }
    // Finds hidden controls as well. The position is relative to the parent, so the same numbers
    // under another anchor mean another place on the screen.
    static engine::Vector3 PositionOf(std::string_view id) {
        for (const auto& element : engine::Scenes::FindComponents<HUDElement>(engine::Inactive::Include))
            if (element->id == id)
                return element->GetTransform().LocalPosition();
        // Stands for an id that was not found, which makes the comparison in the test fail with a
        // readable value.
        return {-1, -1, -1};
    }
};

// Takes one match through five layouts and then starts the game a second time inside the same
// test, so that the last layout can only come back from what was saved.
TEST_F(MatchHudTest, TheChosenLayoutShowsOnlyItsControlsAndTheChoiceStays) {
    ReachMatch();
    // A new player gets the remote steering variant on every device; with no input yet it shows as chosen.
    EXPECT_EQ(HUDController::CurrentLayout(), "Buttons");
    EXPECT_THAT(Shown(),
                UnorderedElementsAre("SteerButtons@BottomLeft", "ThrottlePedal@BottomRight", "BrakesPedal@BottomRight",
                                     "GearStick@BottomRight", "JumpButton@BottomRight", "NitroButton@BottomRight"));
    EXPECT_EQ(PositionOf("SteerButtons"), engine::Vector3(210, 120, 0));
    // The controller's own list has to agree with the six controls that were found in the scene.
    EXPECT_EQ(HUDController::Instance()->CurrentLayoutElements().size(), 6u);

    HUDController::SetCurrentLayout("Keyboard");
    EXPECT_TRUE(HUDController::CurrentLayoutIsKeyboard());
    EXPECT_THAT(Shown(), UnorderedElementsAre("KeyboardHints@BottomLeft"));

    // A mirrored layout moves the same controls to the other hand.
    HUDController::SetCurrentLayout("Buttons_Mirror");
    EXPECT_THAT(Shown(),
                UnorderedElementsAre("SteerButtons@BottomRight", "ThrottlePedal@BottomLeft", "BrakesPedal@BottomLeft",
                                     "GearStick@BottomLeft", "JumpButton@BottomLeft", "NitroButton@BottomLeft"));
    // A layout that the configuration does not know hides every managed control.
    HUDController::SetCurrentLayout("NoSuchLayout");
    EXPECT_TRUE(Shown().empty());

    // This is the choice that the restart has to bring back. It differs from the "Buttons" that a
    // new player gets, so a lost choice could not pass unnoticed.
    HUDController::SetCurrentLayout("Wheel_Mirror");
    // Written out before the teardown, because the second launch reads the choice from the saved
    // data.
    Velmoran::Core::Data->SaveAllImmediately();
    RunFrames(5);
    // Calls the base class and not this fixture's own TearDown, then clears the controller and the
    // remote parameters by hand. With both cleared, the layout cannot survive in memory, and the
    // saved choice has to win over a newly picked steering variant.
    LaunchedGameTest::TearDown();
    HUDController::ResetForRestart();
    RemoteParametersUtility::Reset();
    LaunchedGameTest::SetUp();
    ReachMatch();
    EXPECT_EQ(HUDController::CurrentLayout(), "Wheel_Mirror");
    EXPECT_THAT(Shown(),
                UnorderedElementsAre("Wheel@BottomRight", "ThrottlePedal@BottomLeft", "BrakesPedal@BottomLeft",
                                     "GearStick@BottomLeft", "JumpButton@BottomLeft", "NitroButton@BottomLeft"));
    log.Take(engine::LogLevel::Error);
}

TEST_F(MatchHudTest, TheDiagnosticDumpNamesTheCarsDrivetrainValuesInOrder) {
    ReachMatch();
    // Takes the errors logged on the way into the match, so that the labels gathered below come
    // from the dump alone.
    log.Take(engine::LogLevel::Error);
    engine::SceneObject::Create("Dump").AddComponent<HideGameplayUI>().PrintDebug();
    std::vector<std::string> labels;
    // The label is the text before the first space. A line without a space is kept whole, since
    // find then gives npos and substr runs to the end.
    for (const std::string& line : log.Take(engine::LogLevel::Error))
        labels.push_back(line.substr(0, line.find(' ')));
    // Further labels and repeated ones are allowed here; the matcher does not look at the order,
    // which the comparisons below do for three pairs.
    EXPECT_THAT(labels, testing::IsSupersetOf({"Force1", "wheelsOnGround", "_carControllerReverse", "_additionalForceN",
                                               "_carControllerThrottleInput", "_carControllerBrakeInput", "curve0",
                                               "curve05", "curve1", "_l", "bodyVelocity", "inverseZ", "velo"}));
    // Gives the first occurrence of a label, so the comparisons are between first occurrences. A
    // label that does not occur gives end(), which lies behind every one that was found.
    const auto at = [&](std::string_view label) { return std::find(labels.begin(), labels.end(), label); };
    EXPECT_LT(at("Wheels"), at("Engine"));
    EXPECT_LT(at("Force1"), at("_l"));
    EXPECT_LT(at("inverseZ"), at("velo"));
}

TEST_F(MatchHudTest, ACameraThatStopsAtTheEndGoesOffWithAnEndScreenAndOnAgainWithTheNextLevel) {
    ReachMatch();
    auto& object = engine::SceneObject::Create("MapCamera");
    engine::Camera& camera = object.AddComponent<engine::Camera>();
    // Sits on the same object as the camera that it is to switch.
    object.AddComponent<DisableCameraWhenFinished>();
    RunFrames(5);
    // Announced by hand, because the level had finished loading before this camera existed.
    GameManager::Instance()->NotifyLevelLoaded();
    EXPECT_TRUE(camera.Enabled());
    auto* ui = Velmoran::UI::UIService::Current();
    const auto screens = ui->GetWindows<EndScreen>();
    ASSERT_FALSE(screens.empty());
    screens.front()->Show();
    // The window needs some frames to become visible, and the camera is expected to be off once it
    // is.
    ASSERT_TRUE(RunUntil([&] { return screens.front()->IsVisible(); }, 5));
    EXPECT_FALSE(camera.Enabled());
    screens.front()->Hide();
    // Hiding the screen is not claimed to be enough: the camera is looked at again only after the
    // next level has been announced.
    GameManager::Instance()->NotifyLevelLoaded();
    EXPECT_TRUE(camera.Enabled());
    log.Take(engine::LogLevel::Error);
}

// Separates two things: the last used kind of input decides which controls show, while the chosen
// layout stays what the player picked.
TEST_F(MatchHudTest, TheHudFollowsTheHandsKeysAndPadsShowTheirLegendAndAFingerTheTouchControls) {
    ReachMatch();
    const std::set<std::string> buttons{"SteerButtons@BottomLeft", "ThrottlePedal@BottomRight",
                                        "BrakesPedal@BottomRight", "GearStick@BottomRight",
                                        "JumpButton@BottomRight",  "NitroButton@BottomRight"};
    const std::set<std::string> keys{"KeyboardHints@BottomLeft"};
    // The pad is connected from the first step on, yet the key and finger steps expect no
    // PadHints. It is the movement of its axis in the fourth step that brings them up.
    const int pad = engine::InjectedInput::AddPad();
    // Lets three frames pass after the input, so that the HUD has reacted before Shown is read.
    const auto press = [&](const std::function<void()>& input) {
        input();
        RunFrames(3);
    };
    // Press and release are injected together, so no key is still held down when the next step
    // runs. The finger below is lifted in the same way.
    const auto key = [] {
        engine::InjectedInput::Key(engine::Key::W, true);
        engine::InjectedInput::Key(engine::Key::W, false);
    };
    const auto finger = [] {
        engine::InjectedInput::Touch(0, engine::TouchPhase::Began, {640, 400});
        engine::InjectedInput::Touch(0, engine::TouchPhase::Ended, {640, 400});
    };
    const auto mouse = [] { engine::InjectedInput::PointerMove({100, 100}); };
    // The layout in chosen is set before the input and must still be the current one afterwards;
    // shown is what the input makes visible under that layout.
    struct Step {
        const char* what;
        std::function<void()> input;
        std::string chosen;
        std::set<std::string> shown;
    };
    // All steps run in one match and build on each other, so their order matters: the mouse step
    // expects the touch controls because a finger came just before it. With "Keyboard" chosen, a
    // finger still gets the six controls of "Buttons".
    const std::vector<Step> steps{
        {"a key", key, "Buttons", keys},
        {"a finger", finger, "Buttons", buttons},
        // The mouse alone changes nothing once keys, a pad or a finger were used.
        {"the mouse", mouse, "Buttons", buttons},
        {"the pad",
         [&] { engine::InjectedInput::PadAxis(pad, engine::PadAxis::LeftX, 0.5f); },
         "Buttons",
         {"PadHints@BottomLeft"}},
        {"a finger with the keys' layout chosen", finger, "Keyboard", buttons},
        {"a finger with a stick for the left hand chosen",
         finger,
         "Stick_Mirror",
         {"Stick@BottomRight", "GearStick@BottomLeft", "JumpButton@BottomLeft", "NitroButton@BottomLeft"}},
        {"a key with a stick chosen", key, "Stick_Mirror", keys},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        HUDController::SetCurrentLayout(step.chosen);
        press(step.input);
        EXPECT_EQ(Shown(), step.shown);
        EXPECT_EQ(HUDController::CurrentLayout(), step.chosen);
    }
    log.Take(engine::LogLevel::Error);
}

// Plays three levels in a row within one match by announcing each of them as loaded, and reads the
// price from the static side of ResetButton before looking at the button itself.
TEST_F(MatchHudTest, ALevelsResetPriceHoldsForItsMatchOnlyAndGrowsWithEachReset) {
    ReachMatch();
    const auto manager = GameManager::Instance();
    auto rules = GameRulesManager::Instance()->CurrentRules;
    ASSERT_TRUE(rules);
    struct Case {
        // The value -1 stands for a level that sets no price of its own.
        int levelCost;
        std::vector<int> costs; ///< of the resets 0, 1, 2 and 5
    };
    // The shipped deathmatch price is 10 with factors 1, 2, 4; a level's "ResetCost" of 25 replaces the base only
    // for that level: the next level without one is back at 10.
    for (const Case& c : {Case{-1, {10, 20, 40, 40}}, Case{25, {25, 50, 100, 100}}, Case{-1, {10, 20, 40, 40}}}) {
        SCOPED_TRACE(c.levelCost);
        // Has to be written before the announcement below, which is when the price for the level
        // is taken up.
        rules->ResetBaseCost = c.levelCost;
        // Also starts the price steps again. Without that, the six increases of the previous round
        // would leave id 42 on the factor 4, and the second case would begin at 25 * 4 = 100
        // instead of 25.
        manager->NotifyLevelLoaded();
        std::vector<int> costs;
        // Resets 3 and 4 are stepped over without being recorded. Reset 5 lies past the last
        // factor and shows that the price stays there: 25 * 4 = 100, as for reset 2.
        for (int resets = 0; resets <= 5; ++resets) {
            if (resets == 0 || resets == 1 || resets == 2 || resets == 5)
                costs.push_back(ResetButton::GetCost(42));
            ResetButton::IncreaseMultiplierIndex(42);
        }
        EXPECT_EQ(costs, c.costs);
        EXPECT_EQ(ResetButton::Collection(), "DMScore");
    }
    const auto button = engine::Scenes::FindComponent<ResetButton>();
    ASSERT_TRUE(button);
    // The increases above were counted for id 42, so the button of the local player still shows
    // the first price. The text carries the minus sign.
    EXPECT_EQ(button->ValueText(), "-10");
    // The price wears the icon of the points that the player rows show in a deathmatch, not the score's star.
    const auto trophy = engine::Resources::Load<engine::Sprite>("Sprites/Ui/trophy");
    ASSERT_TRUE(trophy);
    EXPECT_EQ(button->Icon(), trophy);
    // Icon() is what the button reports, collectionIco is the image that is drawn; both have to
    // carry the same sprite.
    EXPECT_EQ(button->collectionIco->sprite, trophy);
    log.Take(engine::LogLevel::Error);
}

TEST_F(MatchHudTest, TheResetButtonPressedWithThePointerDoesNotStayLit) {
    ReachMatch();
    ASSERT_TRUE(RunUntil([] { return static_cast<bool>(MultiplayerInitVoxel::GetCurrentLocalCar()); }, 20));
    const auto car = MultiplayerInitVoxel::GetCurrentLocalCar();
    // The press is meant to reset the car, so the car has to be initialised and alive before the
    // pointer goes down.
    ASSERT_TRUE(RunUntil([&] { return car->IsCarInitialized() && car->IsAlive(); }, 20));
    GameManager::Instance()->SetState(GameState::Playing);
    const auto button = engine::Scenes::FindComponent<ResetButton>();
    ASSERT_TRUE(button);
    const std::optional<engine::Vector2> centre = engine::CanvasDriver::ScreenCenter(button->Object());
    ASSERT_TRUE(centre);
    // The pointer is brought over the button before it is pressed at the same point. The button is
    // held for two frames, so that the selection can be seen between press and release.
    engine::InjectedInput::PointerMove(*centre);
    engine::InjectedInput::PointerButton(*centre, engine::MouseButton::Left, true);
    RunFrames(2);
    const auto system = engine::EventSystem::Current();
    ASSERT_TRUE(system);
    EXPECT_EQ(system->CurrentSelected().Get(), &button->Object()) << "pressing takes the selection";
    engine::InjectedInput::PointerButton(*centre, engine::MouseButton::Left, false);
    RunFrames(2);
    // One reset moves the price from 10 to 10 * 2 = 20. If the press had counted twice, the text
    // would read "-40".
    EXPECT_EQ(button->ValueText(), "-20") << "the press reset the car";
    EXPECT_FALSE(system->CurrentSelected()) << "and gave the selection back";
    log.Take(engine::LogLevel::Error);
}

TEST_F(MatchHudTest, EachResetOfThePlayersCarPaysItsPriceAndTheButtonShowsTheNext) {
    ReachMatch();
    auto manager = GameManager::Instance();
    ASSERT_TRUE(RunUntil([] { return static_cast<bool>(MultiplayerInitVoxel::GetCurrentLocalCar()); }, 20));
    const auto car = MultiplayerInitVoxel::GetCurrentLocalCar();
    ASSERT_TRUE(RunUntil([&] { return car->IsCarInitialized() && car->IsAlive(); }, 20));
    manager->SetState(GameState::Playing);
    const auto button = engine::Scenes::FindComponent<ResetButton>();
    ASSERT_TRUE(button);
    // Reads the count under the car's id on every call. Only differences to the count before the
    // first reset are compared, so the starting score does not matter.
    const auto score = [&] { return CollectionsManager::Instance()->GetCarCollectionCount(car->myID, "DMScore"); };
    const int before = score();
    struct Step {
        // A running total and not the price of the step: 10 after the first reset, 10 + 20 = 30
        // after the second.
        int paidSoFar;
        const char* next;
    };
    for (const Step& step : {Step{10, "-20"}, Step{30, "-40"}}) {
        MultiplayerInitVoxel::ResetLocalCarToSpawnPoint();
        EXPECT_TRUE(car->ResetRunning());
        // A press while the car is still being reset is neither a second reset nor a second payment.
        MultiplayerInitVoxel::ResetLocalCarToSpawnPoint();
        EXPECT_EQ(before - score(), step.paidSoFar);
        EXPECT_EQ(button->ValueText(), step.next);
        // The next round must not begin earlier, since a press during a running reset is ignored:
        // the second step would then find 10 paid and not 30.
        ASSERT_TRUE(RunUntil([&] { return !car->IsResetting; }, 10));
    }
    log.Take(engine::LogLevel::Error);
}

/// A game mode of the menu's matches, the price of its first reset that the player sees under the button, and the
/// score that the mode's rows show: no price where they show none that a reset could come off.
struct ResetPriceCase {
    GameModeType mode;
    // The text as the button gives it, minus sign included, or empty for a free reset.
    const char* shown;
    // Name of the collection to compare. When it is empty, the check of the row is left out.
    const char* rowsShow = "";
};

// Each mode runs as a test of its own, with its own launch and teardown from MatchHudTest.
class ResetPriceTest : public MatchHudTest, public ::testing::WithParamInterface<ResetPriceCase> {};

// Whatever the mode, a reset takes what the chip under the button shows, and takes it from the score that the
// player's own row shows: nothing is taken out of sight, and nothing shown goes untaken.
TEST_P(ResetPriceTest, AResetTakesWhatItsButtonShowsFromTheScoreThePlayersRowShows) {
    ReachMatch();
    ASSERT_TRUE(RunUntil([] { return static_cast<bool>(MultiplayerInitVoxel::GetCurrentLocalCar()); }, 20));
    const auto car = MultiplayerInitVoxel::GetCurrentLocalCar();
    ASSERT_TRUE(RunUntil([&] { return car->IsCarInitialized() && car->IsAlive(); }, 20));
    // The empty level is the deathmatch's; its match takes the mode as the mode's own levels give it.
    GameRules::SetGameModeType(GetParam().mode);
    // ReachMatch loaded the level as a deathmatch. Announcing it again after the mode has changed
    // makes the button take up the price of the new mode.
    GameManager::Instance()->NotifyLevelLoaded();
    GameManager::Instance()->SetState(GameState::Playing);
    RunFrames(2);
    const auto button = engine::Scenes::FindComponent<ResetButton>();
    ASSERT_TRUE(button);
    EXPECT_EQ(button->ValueText(), GetParam().shown);
    const auto collections = CollectionsManager::Instance();
    // Adds up both collections, so that a price taken from either of them is noticed, even in a
    // mode whose rows show none.
    const auto held = [&] {
        return collections->GetCarCollectionCount(car->myID, "Score") +
               collections->GetCarCollectionCount(car->myID, "DMScore");
    };
    const int before = held();
    const int rowBefore = *GetParam().rowsShow ? collections->GetCarCollectionCount(car->myID, GetParam().rowsShow) : 0;
    MultiplayerInitVoxel::ResetLocalCarToSpawnPoint();
    // Holds for the free modes too: the reset runs although nothing is paid.
    ASSERT_TRUE(car->ResetRunning());
    RunFrames(2);
    // "-20" becomes the price 20. The empty text has to be caught first, because std::stoi throws
    // when there is no number to read.
    const int price = *GetParam().shown ? -std::stoi(GetParam().shown) : 0;
    EXPECT_EQ(before - held(), price);
    // The sum above would not tell which collection paid. This compares the one that the row
    // shows, so in Score mode the 20 must come off "Score".
    if (*GetParam().rowsShow) {
        EXPECT_EQ(rowBefore - collections->GetCarCollectionCount(car->myID, GetParam().rowsShow), price);
    }
    log.Take(engine::LogLevel::Error);
}

INSTANTIATE_TEST_SUITE_P(Modes, ResetPriceTest,
                         ::testing::Values(ResetPriceCase{GameModeType::DeathMatch, "-10", "DMScore"},
                                           ResetPriceCase{GameModeType::Score, "-20", "Score"},
                                           ResetPriceCase{GameModeType::Race, ""},
                                           ResetPriceCase{GameModeType::LastManStanding, ""},
                                           ResetPriceCase{GameModeType::FreeDrive, ""}),
                         [](const auto& info) {
                             // The names become part of the test names, so they have to differ and
                             // may hold no spaces. FreeDrive is covered by the default; a further
                             // mode in the list needs its own case, or two tests would share that
                             // name.
                             switch (info.param.mode) {
                             case GameModeType::DeathMatch: return std::string("DeathMatch");
                             case GameModeType::Score: return std::string("Score");
                             case GameModeType::Race: return std::string("Race");
                             case GameModeType::LastManStanding: return std::string("LastManStanding");
                             default: return std::string("FreeDrive");
                             }
                         });

TEST_F(MatchHudTest, AGameModeWithoutOneConfiguredPriceCostsNothing) {
    ReachMatch();
    GameRules::SetGameModeType(GameModeType::DailyChallenge);
    // The loaded configuration node is changed in place, and before the level is announced, so
    // that the search for the price meets the doubled entry.
    auto config = Velmoran::Core::Config->GetConfigNode<ResetButtonConfig>(ResetButtonConfig::ConfigKey);
    ASSERT_TRUE(config);
    // Twice configured counts as not configured.
    config->resetValues.push_back(config->resetValues.back());
    GameManager::Instance()->NotifyLevelLoaded();
    EXPECT_EQ(ResetButton::GetCost(1), 0);
    EXPECT_TRUE(log.Contains("Cost for current gameMode type not found, creating default."));
    // A free reset shows no price under the button.
    const auto button = engine::Scenes::FindComponent<ResetButton>();
    ASSERT_TRUE(button);
    EXPECT_EQ(button->ValueText(), "");
    // The search has to include inactive objects, because the price chip is expected to be
    // switched off and is dereferenced at once.
    EXPECT_FALSE(engine::Scenes::FindObject("Reset/Cost", engine::Inactive::Include)->ActiveSelf());
    log.Take(engine::LogLevel::Error);
}

TEST_F(MatchHudTest, TheRemoteSteeringVariantNeverPicksAnEmptyEntry) {
    LaunchGame();
    ASSERT_TRUE(RunUntil([&] { return ActiveKey() == "menu"; }, 20));
    // The variant is picked once per run, so a pick made during the launch has to be cleared
    // before a new list can take effect.
    RemoteParametersUtility::Reset();
    // The list is separated by semicolons. Here every entry is empty, and the result falls back to
    // "Buttons".
    RemoteParametersUtility::ReceivedParameters({{"STEERING_VARIANTS", ";;"}});
    EXPECT_EQ(RemoteParametersUtility::GetSteeringVariant(), "Buttons");
    RemoteParametersUtility::Reset();
    // Only one entry has a text, so the result is certain however the entry is picked.
    RemoteParametersUtility::ReceivedParameters({{"STEERING_VARIANTS", ";Wheel;"}});
    EXPECT_EQ(RemoteParametersUtility::GetSteeringVariant(), "Wheel");
    // Picked once per run.
    RemoteParametersUtility::ReceivedParameters({{"STEERING_VARIANTS", "Stick"}});
    EXPECT_EQ(RemoteParametersUtility::GetSteeringVariant(), "Wheel");
    log.Take(engine::LogLevel::Error);
}

} // namespace
} // namespace holdvane
