/*
 * Checks the player behind the input: the kind of device it is taken for, how it selects and
 * presses controls in windows, and when its input goes to the match instead of the menus. Tests
 * inject input, run frames so that it is processed, and then read the player, the event system's
 * selection and static events. The same key or stick means different things depending on
 * GameplayActive, the open windows, the time scale and a waiting tutorial, so these are set before
 * the input comes. Much of that state is static or global, which is why some tests put it back at
 * their end. The last tests cover the sound, the slots and trophies, and the developer overlay.
 */
#include "data/service/data_service_interface.h"
#include "engine/audio/audio_source.h"
#include "engine/canvas/event_system.h"
#include "engine/canvas/rect_transform.h"
#include "engine/canvas/screen.h"
#include "engine/canvas/text.h"
#include "engine/core/time.h"
#include "engine/input/player_input.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "hud/windows/pause_window.h"
#include "input_test.h"
#include "match/hints/hints.h"
#include "tutorial/tutorial_manager.h"
#include "tutorial/tutorial_v2.h"
#include "tutorial/tutorial_window.h"
#include "ui/input/player_controller_utility.h"

#include <gmock/gmock.h>

namespace Velmoran {
namespace {

using engine::PadFamily;

class PlayerControllerTest : public InputTest {
protected:
    // The frame lets the new players' object run once before a test injects its first input.
    void SetUp() override {
        InputTest::SetUp();
        MakePlayerEntities();
        RunFrames(1);
    }
};

TEST_F(PlayerControllerTest, APadThatJoinsIsTakenForItsKind) {
    struct Case {
        PadFamily family;
        bool playstation, xbox, nintendo;
    };
    // Four pads, one after another, for the same player. A generic pad counts as Xbox, and no pad
    // counts as two kinds.
    for (const Case& c : {Case{PadFamily::Playstation, true, false, false}, Case{PadFamily::Xbox, false, true, false},
                          Case{PadFamily::Switch, false, false, true}, Case{PadFamily::Generic, false, true, false}}) {
        int pad = 0;
        // Counts changes to the list of players. A player is there before the pad, so it takes the
        // pad over and the count stays 0.
        int changes = 0;
        engine::Tracked watcher;
        PlayerController::ControllersChanged.Add(&watcher, [&] { ++changes; });
        PlayerController& player = UsePad(c.family, &pad);
        EXPECT_EQ(player.IsPlaystationGamepad(), c.playstation) << static_cast<int>(c.family);
        EXPECT_EQ(player.IsXboxGamepad(), c.xbox) << static_cast<int>(c.family);
        EXPECT_EQ(player.IsSwitchGamepad(), c.nintendo) << static_cast<int>(c.family);
        EXPECT_TRUE(player.IsGamepad());
        // The layout is the same for all four families, so it cannot tell them apart; the three
        // checks above can.
        EXPECT_EQ(player.LayoutID(), "Gamepad");
        EXPECT_EQ(player.Name(), "Player1");
        // The long name counts from 1 and the short one from 0, so the first player is both
        // Player1 and P0.
        EXPECT_EQ(player.NameShort(), "P0");
        EXPECT_EQ(changes, 0) << "the same player";
        // Taken out before the next round, so that the next pad is alone when its button is
        // pressed.
        engine::InjectedInput::RemovePad(pad);
        RunFrames(1);
    }
}

TEST_F(PlayerControllerTest, AKeyboardPlayerIsNoPadAndTakesThePadsKindWhenItSwitches) {
    // A key is pressed first, which makes this a keyboard player before any pad is there.
    engine::InjectedInput::Key(engine::Key::Enter, true);
    RunFrames(1);
    engine::InjectedInput::Key(engine::Key::Enter, false);
    RunFrames(1);
    ASSERT_EQ(PlayerController::ControllersCount(), 1);
    PlayerController& player = *PlayerController::FirstOrDefault();
    EXPECT_EQ(player.ControlScheme(), "Keyboard&Mouse");
    EXPECT_TRUE(player.IsKeyboardAndMouse());
    EXPECT_FALSE(player.IsGamepad());

    // A lone player follows the device in hand; its pad's kind comes with it, so that its glyphs fit.
    const int pad = engine::InjectedInput::AddPad(PadFamily::Playstation);
    // One frame after the press the scheme, the pad's kind and the number of players have to be
    // right; the release is not waited for.
    engine::InjectedInput::PadButton(pad, engine::PadButton::South, true);
    RunFrames(1);
    EXPECT_EQ(player.ControlScheme(), "Gamepad");
    EXPECT_TRUE(player.IsPlaystationGamepad());
    EXPECT_EQ(PlayerController::ControllersCount(), 1);
}

TEST_F(PlayerControllerTest, PadNavigationInAWindowSelectsTheControlNearestTheCentreAndClicks) {
    PlayerController& player = UsePad(PadFamily::Xbox);
    engine::SceneObject& screen = MakeCanvas("Screen");
    // The centres are Left (150, 360), Middle (610, 330) and Right (1050, 430), and the screen's
    // is (640, 360). Middle is about 42 units from it, Right about 416 and Left 490, so a first
    // direction to either side has to pick Middle.
    MakeButton("Left", screen.GetTransform(), {100, 330, 100, 60});
    engine::Button& middle = MakeButton("Middle", screen.GetTransform(), {560, 300, 100, 60});
    MakeButton("Right", screen.GetTransform(), {1000, 400, 100, 60});
    screen.AddComponent<EntityWindow>();
    RunFrames(1);
    ASSERT_TRUE(EntityWindow::AnyWindowActive());
    ASSERT_TRUE(player.IsUsingUI()) << "no match is being played";
    const engine::Ref<engine::EventSystem> events = player.EventSystem();
    ASSERT_TRUE(events);
    // Only the player's own selection is looked at here, not the focus that the event system gave the window.
    events->sendNavigationEvents = false;
    // With nothing selected, a direction picks the control nearest the centre instead of moving on
    // from a selected one.
    events->SetSelected({});
    RunFrames(1);

    std::vector<PlayerController*> last;
    engine::Tracked watcher;
    PlayerController::LastInputControllerChanged.Add(&watcher, [&](PlayerController* p) { last.push_back(p); });
    // Taken beforehand, so that clicks counted earlier do not matter.
    const int before = player.NavigationClicks();
    engine::InjectedInput::PadButton(engine::Input::Gamepads().front()->Id(), engine::PadButton::DpadRight, true);
    // The button stays down for both frames, yet there is one new selection and so one click.
    RunFrames(2);
    EXPECT_EQ(events->CurrentSelected(), &middle.Object());
    EXPECT_EQ(player.NavigationClicks(), before + 1) << "one click for the new selection";
    EXPECT_TRUE(last.empty()) << "the pad's press made the player the last one used already";

    // The point is Middle's centre. The click makes the mouse the last device used, which the pad
    // has to undo below.
    engine::InjectedInput::Click({610, 330});
    RunFrames(3);
    EXPECT_TRUE(PlayerController::LastInputWasMouse());
    // Emptied again, because a click can leave its button selected; the last check then shows that
    // the pad made the selection.
    events->SetSelected({});
    // DpadRight has been down since the first step. It is let go in a frame of its own, so that
    // DpadLeft comes in alone.
    engine::InjectedInput::PadButton(engine::Input::Gamepads().front()->Id(), engine::PadButton::DpadRight, false);
    RunFrames(1);
    engine::InjectedInput::PadButton(engine::Input::Gamepads().front()->Id(), engine::PadButton::DpadLeft, true);
    RunFrames(2);
    EXPECT_FALSE(PlayerController::LastInputWasMouse()) << "the pad's navigation takes over from the mouse";
    EXPECT_EQ(events->CurrentSelected(), &middle.Object());
}

TEST_F(PlayerControllerTest, PadNavigationStaysInsideTheCurrentWindow) {
    int pad = 0;
    PlayerController& player = UsePad(PadFamily::Playstation, &pad);
    engine::SceneObject& below = MakeCanvas("Below");
    // Its centre, (1150, 360), is on one line with those of Left (350, 360) and Centre (650, 360),
    // so a search to the right that ignored windows would reach it.
    engine::Button& hidden = MakeButton("Below button", below.GetTransform(), {1100, 330, 100, 60});
    below.AddComponent<EntityWindow>();
    engine::SceneObject& above = MakeCanvas("Above");
    engine::Button& left = MakeButton("Left", above.GetTransform(), {300, 330, 100, 60});
    engine::Button& centre = MakeButton("Centre", above.GetTransform(), {600, 330, 100, 60});
    // Added after the lower canvas's window, which makes this one the current window.
    above.AddComponent<EntityWindow>();
    RunFrames(1);
    // Two presses to either side are more than a window of two controls needs; the surplus press
    // is the one that would leave the window if it could.
    for (engine::PadButton direction : {engine::PadButton::DpadRight, engine::PadButton::DpadRight,
                                        engine::PadButton::DpadLeft, engine::PadButton::DpadLeft}) {
        engine::InjectedInput::PadButton(pad, direction, true);
        RunFrames(1);
        engine::InjectedInput::PadButton(pad, direction, false);
        RunFrames(1);
        const engine::Ref<engine::SceneObject> selected = player.EventSystem()->CurrentSelected();
        ASSERT_TRUE(selected);
        EXPECT_NE(selected, &hidden.Object()) << "the covered window's control is out of reach";
    }
    EXPECT_EQ(player.EventSystem()->CurrentSelected(), &left.Object());
    (void)centre;
}

TEST_F(PlayerControllerTest, MovesReachPlayOnlyOutsideTheMenus) {
    PlayerController& player = UsePad(PadFamily::Xbox);
    // The front pad is the player's, since it is the only one connected.
    const int pad = engine::Input::Gamepads().front()->Id();
    std::vector<engine::Vector2> moves;
    engine::Tracked watcher;
    PlayerController::MoveGlobal.Add(&watcher, [&](engine::Vector2 v) { moves.push_back(v); });

    holdvane::GameManager::GameplayActive = true;
    engine::InjectedInput::PadAxis(pad, engine::PadAxis::LeftX, 1);
    RunFrames(1);
    ASSERT_FALSE(moves.empty());
    EXPECT_EQ(moves.back(), engine::Vector2(1, 0));

    holdvane::GameManager::GameplayActive = false;
    engine::SceneObject& screen = MakeCanvas("Screen");
    screen.AddComponent<EntityWindow>();
    // Emptied so that the moves below come from the menus alone. The list must fill again: a zero
    // is sent and not just silence, so that a listener which keeps the last vector, here (1, 0),
    // stops driving.
    moves.clear();
    engine::InjectedInput::PadAxis(pad, engine::PadAxis::LeftX, -1);
    RunFrames(1);
    ASSERT_FALSE(moves.empty());
    EXPECT_EQ(moves.back(), engine::Vector2(0, 0)) << "a player in the menus does not drive";
    player.IsMuted = true;
    // Muting a player does not take its input references away.
    EXPECT_FALSE(player.GetInputReference(PlayerInputs::Move) == nullptr);
}

TEST_F(PlayerControllerTest, ATutorialThatWaitsForThePlayerTakesThePadToItsControl) {
    PlayerController& player = UsePad(PadFamily::Xbox);
    // With the menu tutorial marked as completed, GameplayActive is enough for InPlay to hold, so
    // the changes below come from the messages.
    Core::Data->GetProperty<bool>("Tutorial_Menu_Completed", false, Core::Data->CloudOrDefaultContainer())
        ->SetValue(true);
    holdvane::GameManager::GameplayActive = true;
    ASSERT_TRUE(PlayerController::InPlay());
    holdvane::TutorialV2& tutorial = engine::SceneObject::Create("Tutorial").AddComponent<holdvane::TutorialV2>();
    // This message waits for Confirm, and its time of 0 does not end the wait. The later one does
    // not wait for the player but runs out after 2 s, hence the 2.5 s there.
    tutorial.ShowMessage("Press to go on", true, 0);
    EXPECT_FALSE(PlayerController::InPlay()) << "waiting for a confirmation";
    tutorial.Confirm();
    EXPECT_TRUE(PlayerController::InPlay());
    tutorial.ShowMessage("Look", false, 2);
    EXPECT_FALSE(PlayerController::InPlay()) << "until the message's time-out";
    RunSeconds(2.5f);
    EXPECT_TRUE(PlayerController::InPlay());

    // The control the tutorial points at is selected before the one nearest the centre.
    holdvane::GameManager::GameplayActive = false;
    engine::SceneObject& screen = MakeCanvas("Screen");
    MakeButton("Middle", screen.GetTransform(), {560, 300, 100, 60});
    // Its centre, (1150, 630), is far from the screen's, (640, 360), while Middle's is about 42
    // units away. Nearness would pick Middle, so finding Corner selected shows that the tutorial's
    // pick came first.
    engine::Button& corner = MakeButton("Corner", screen.GetTransform(), {1100, 600, 100, 60});
    screen.AddComponent<EntityWindow>();
    RunFrames(1);
    const engine::Ref<engine::EventSystem> events = player.EventSystem();
    ASSERT_TRUE(events);
    events->sendNavigationEvents = false;
    holdvane::TutorialWindow::TutorialSelection = &corner.Object();
    events->SetSelected({});
    // Called directly, so the selection is checked with no further frame or pad press.
    player.SelectAny();
    EXPECT_EQ(events->CurrentSelected(), &corner.Object());
    // The pick is static and points into this test's scene, so freeing the UI also leaves nothing
    // behind for later tests.
    holdvane::TutorialWindow::SetUIEnabled(true);
    EXPECT_FALSE(holdvane::TutorialWindow::TutorialSelection) << "a free UI forgets the tutorial's pick";
}

TEST_F(PlayerControllerTest, ALostFocusStopsTheClockOfATutorialButNotBehindThePauseWindow) {
    holdvane::TutorialManager::TutorialStarted = true;
    // Without the pause window, losing the focus sets the scale to 0 and regaining it sets 1.
    engine::InjectedInput::Focus(false);
    RunFrames(1);
    EXPECT_EQ(engine::Time::Scale(), 0);
    engine::InjectedInput::Focus(true);
    RunFrames(1);
    EXPECT_EQ(engine::Time::Scale(), 1);
    holdvane::PauseWindow::SetPauseShown(true);
    // Set by hand to the value of a paused game. If the focus brought back 1 as it did above, the
    // game would run on behind the pause window.
    engine::Time::SetScale(0);
    engine::InjectedInput::Focus(false);
    RunFrames(1);
    engine::InjectedInput::Focus(true);
    RunFrames(1);
    EXPECT_EQ(engine::Time::Scale(), 0) << "the pause window keeps its own clock";
    // The two flags are static and the clock stands at 0, so all three are put back for the tests
    // that follow.
    holdvane::PauseWindow::SetPauseShown(false);
    holdvane::TutorialManager::TutorialStarted = false;
    engine::Time::SetScale(1);
}

TEST_F(PlayerControllerTest, InPlayTheKeysDriveAndReachNoButtonThatAClickLeftSelected) {
    // A keyboard player past the tutorial, a HUD strip of two buttons, and the right one clicked, as a player presses
    // a match's reset.
    if (Core::Data)
        Core::Data->GetProperty<bool>("Tutorial_Menu_Completed", false, Core::Data->CloudOrDefaultContainer())
            ->SetValue(true);
    // Enter makes this a keyboard player. It is let go before there is any button, so it cannot
    // count as a press below.
    engine::InjectedInput::Key(engine::Key::Enter, true);
    RunFrames(1);
    engine::InjectedInput::Key(engine::Key::Enter, false);
    RunFrames(1);
    ASSERT_EQ(PlayerController::ControllersCount(), 1);
    const engine::Ref<engine::EventSystem> events = PlayerController::FirstOrDefault()->EventSystem();
    ASSERT_TRUE(events);
    engine::SceneObject& hud = MakeCanvas("Hud");
    // The centres are (940, 640) and (1040, 640), on one line, so in a menu the left arrow leads
    // from Right to Left.
    engine::Button& left = MakeButton("Left", hud.GetTransform(), {900, 600, 80, 80});
    engine::Button& right = MakeButton("Right", hud.GetTransform(), {1000, 600, 80, 80});
    int leftPresses = 0, rightPresses = 0;
    engine::Tracked watcher;
    left.Clicked.Add(&watcher, [&](engine::Button&) { ++leftPresses; });
    right.Clicked.Add(&watcher, [&](engine::Button&) { ++rightPresses; });
    holdvane::GameManager::GameplayActive = true;
    RunFrames(1);
    // Hits Right's centre and leaves it selected, the state in which a later Enter could press it
    // again.
    engine::InjectedInput::Click({1040, 640});
    RunFrames(2);
    ASSERT_EQ(rightPresses, 1);
    ASSERT_EQ(events->CurrentSelected(), &right.Object());

    const auto tap = [&](engine::Key key) {
        engine::InjectedInput::Key(key, true);
        RunFrames(1);
        engine::InjectedInput::Key(key, false);
        RunFrames(1);
    };
    // In a menu the arrow would select Left and Enter would press it. In play neither may happen,
    // so the sum stays at the 1 from the click.
    tap(engine::Key::LeftArrow);
    tap(engine::Key::Enter);
    EXPECT_EQ(events->CurrentSelected(), &right.Object()) << "the arrows steer the car, not the selection";
    EXPECT_EQ(leftPresses + rightPresses, 1) << "Enter pressed no button while the match is played";

    // Paused, the same keys work the controls again.
    engine::Time::SetScale(0);
    // A frame for the pause to be noticed before the first key comes.
    RunFrames(1);
    tap(engine::Key::LeftArrow);
    tap(engine::Key::Enter);
    // The scale is global, so it goes back to 1 ahead of the checks.
    engine::Time::SetScale(1);
    EXPECT_EQ(events->CurrentSelected(), &left.Object());
    EXPECT_EQ(leftPresses, 1);
}

TEST_F(PlayerControllerTest, ButtonsArePolledThroughTheReferences) {
    PlayerController& player = UsePad(PadFamily::Xbox);
    const int pad = engine::Input::Gamepads().front()->Id();
    engine::InjectedInput::PadButton(pad, engine::PadButton::West, true);
    RunFrames(1);
    // True for the frame of the press alone; one frame later the button still counts as held but
    // no longer as just pressed.
    EXPECT_TRUE(PlayerController::GetButtonDownGlobal(PlayerInputs::Attack1));
    EXPECT_TRUE(player.GetButton(PlayerInputs::Attack1));
    RunFrames(1);
    EXPECT_FALSE(player.GetButtonDown(PlayerInputs::Attack1)) << "held, not pressed again";
    EXPECT_TRUE(player.GetButton(PlayerInputs::Attack1));
    // The pad's button stays down all the while. The reference goes quiet because it is not
    // enabled in the UI and is told that the UI is on; turning the UI off again makes it live for
    // the release below.
    player.GetInputReference(PlayerInputs::Attack1)->EnabledInUI = false;
    player.GetInputReference(PlayerInputs::Attack1)->SetUI(true);
    EXPECT_FALSE(player.GetButton(PlayerInputs::Attack1)) << "not live in the menus";
    player.GetInputReference(PlayerInputs::Attack1)->SetUI(false);
    engine::InjectedInput::PadButton(pad, engine::PadButton::West, false);
    RunFrames(1);
    EXPECT_TRUE(PlayerController::GetButtonUpGlobal(PlayerInputs::Attack1));

    // Without references a query answers false and logs an error that names the input, so a
    // missing one can be traced.
    player.References.clear();
    EXPECT_FALSE(player.GetButton(PlayerInputs::Attack1));
    // The hints' notice is dropped first, because ElementsAre compares the whole list and allows
    // no error but the one named.
    log.Forget(holdvane::HintsLoader::InitNotice);
    EXPECT_THAT(log.Take(engine::LogLevel::Error), ::testing::ElementsAre("DIDNT FIND INPUT REFERENCE: Attack1"));
}

TEST_F(PlayerControllerTest, TheSoundPausesInTheBackgroundAndBehindTheSettings) {
    FocusSoundController& focus = *PlayerEntities::Instance()->GetComponent<FocusSoundController>();
    engine::InjectedInput::Focus(false);
    RunFrames(1);
    EXPECT_TRUE(FocusSoundController::Paused);
    EXPECT_EQ(engine::AudioListener::Volume(), 0);
    // The settings open while the focus is away, so two reasons for silence overlap. The focus
    // coming back removes one and the sound stays paused; the volume returns to 1 when the
    // settings close as well.
    focus.SettingsShown(true);
    engine::InjectedInput::Focus(true);
    RunFrames(1);
    EXPECT_TRUE(FocusSoundController::Paused) << "the settings are still shown";
    focus.SettingsShown(false);
    EXPECT_FALSE(FocusSoundController::Paused);
    EXPECT_EQ(engine::AudioListener::Volume(), 1);
}

TEST_F(PlayerControllerTest, SlotColoursAndTrophies) {
    EXPECT_EQ(PlayerEntities::Instance()->GetColor(5), engine::Color(0, 0, 1, 1));
    struct Case {
        float component;
        int byte;
    };
    // The values fit 128 + 128 * component kept to eight bits: 0.25 gives 160 and 0.5 gives 192. A
    // full 1 gives 256, which leaves 0, the same byte as for -1.
    for (const Case& c : {Case{0, 128}, Case{0.5f, 192}, Case{-1, 0}, Case{1, 0}, Case{0.25f, 160}})
        EXPECT_EQ(NintendoColor::Byte(c.component), c.byte) << c.component;

    EXPECT_EQ(PlayerEntities::GetFirstOrDefaultEntity().playerID, 0);
    // The entity comes back by reference, so the new number is stored in the list and GetEntity
    // finds it under 3.
    PlayerEntities::GetDefaultEntity().playerID = 3;
    EXPECT_EQ(PlayerEntities::EntityCount(), 1) << "the default entity replaces the list";
    EXPECT_TRUE(PlayerEntities::GetEntity(3));
    EXPECT_FALSE(PlayerEntities::IsMultiplayerGame());
    // After the reset the entity is found under 0 again.
    PlayerEntities::ResetEntitiesToDefault();
    EXPECT_TRUE(PlayerEntities::GetEntity(0));
    EXPECT_EQ(PlayerEntities::GetEntity(0)->Color(), engine::Color(1, 1, 1, 1)) << "no slot colours are known";
    PlayerEntities::ResetEntities();

    EXPECT_EQ(LocalPlayerData::Score(), 0);
    // The pairs are an arena and its trophies. The score adds up the trophies, 3 + 2 = 5, and an
    // arena with no entry counts 0.
    LocalPlayerData::ArenaTrophies().SetValue({{1, 3}, {4, 2}});
    EXPECT_EQ(LocalPlayerData::Score(), 5);
    EXPECT_EQ(LocalPlayerData::GetTrophiesForArena(4), 2);
    EXPECT_EQ(LocalPlayerData::GetTrophiesForArena(9), 0);

    // The fixture has made one already. The second is gone after one frame, so Instance() keeps
    // meaning a single object.
    engine::Instantiate(engine::Resources::RequireTemplate("Input/PlayerEntities"));
    RunFrames(1);
    EXPECT_EQ(engine::Scenes::FindComponents<PlayerEntities>().size(), 1u) << "a second one removes itself";
}

} // namespace
} // namespace Velmoran

namespace Velmoran {
namespace {

TEST_F(PlayerControllerTest, TheDeveloperOverlayShowsTheLastButtonAndThePlayers) {
    PlayerControllerUtility& utility = *PlayerEntities::Instance()->GetComponent<PlayerControllerUtility>();
    EXPECT_FALSE(utility.Shown());
    // Switched on before the key goes down, so that the press falls while the overlay is shown.
    utility.Toggle();
    engine::InjectedInput::Key(engine::Key::Space, true);
    RunFrames(2);
    EXPECT_EQ(utility.LastInput(), "Space / <Keyboard>/space");
    // The comparison stops before the devices' names, which may differ; the 2 stands for the
    // keyboard and the mouse.
    EXPECT_THAT(utility.Lines(), ::testing::StartsWith("Last Input: Space / <Keyboard>/space\nControllers: 1\n"
                                                       "1. Keyboard&Mouse Devices (2): "));
    utility.Toggle();
    EXPECT_FALSE(utility.Shown());
}

TEST_F(PlayerControllerTest, TheDeveloperOverlaysRowsStandFromTheMiddleOfTheScreenDown) {
    PlayerControllerUtility& utility = *PlayerEntities::Instance()->GetComponent<PlayerControllerUtility>();
    utility.Toggle();
    // The key fills the row of the last input and makes the one player a keyboard player, as the
    // text of Row 1 expects.
    engine::InjectedInput::Key(engine::Key::Space, true);
    RunFrames(2);
    const float middle = engine::Screen::Size().y / 2;
    // A row is as high as the font size. The screen is 720 high, so with a font size of 20, for
    // example, the three tops would lie at 380, 360 and 340.
    const float row = static_cast<float>(utility.fontSize);
    // The top edge of each row, from the bottom of the screen: the last input above the middle, the count of
    // controllers at it, the one player a row below.
    const std::pair<const char*, float> tops[]{{"Row -1", middle + row}, {"Row 0", middle}, {"Row 1", middle - row}};
    for (const auto& [name, top] : tops) {
        // The rows are looked up by path, so the names of the overlay's objects are part of what
        // this test fixes.
        const engine::Ref<engine::SceneObject> line =
            engine::Scenes::FindObject(std::string("Player input overlay/") + name);
        ASSERT_TRUE(line) << name;
        const auto rect = line->GetComponent<engine::RectTransform>();
        EXPECT_FLOAT_EQ(rect->WorldRect().Max().y, top) << name;
    }
    EXPECT_THAT(engine::Scenes::FindObject("Player input overlay/Row 1")->GetComponent<engine::Text>()->GetText(),
                ::testing::StartsWith("1. Keyboard&Mouse Devices (2): "));
    // The box behind them starts a row and two pixels above the middle and is four rows high for one player.
    const engine::Rect box =
        engine::Scenes::FindObject("Player input overlay/Box")->GetComponent<engine::RectTransform>()->WorldRect();
    EXPECT_FLOAT_EQ(box.Max().y, middle + row + 2);
    // From its top at middle + row + 2 the box reaches down to middle - 3 * row + 2, which is
    // below the player's row that begins at middle - row.
    EXPECT_FLOAT_EQ(box.height, 4 * row);
    utility.Toggle();
}

} // namespace
} // namespace Velmoran
