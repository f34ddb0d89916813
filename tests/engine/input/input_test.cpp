/*
 * Queues made-up device events, runs a frame and checks what the polled state, the input actions
 * and the player components then show. Events are queued through one injector and read back in the
 * frames that follow. Pressed and released flags last a single frame, so the number of frames
 * between an event and a check matters. Tests with players instantiate a template whose actions
 * come from a small asset written to the content folder beforehand.
 */
#include "engine/input/injected_input.h"
#include "engine/input/input.h"
#include "engine/input/player_input.h"
#include "engine/resources/resources.h"
#include "engine/scene/scene_object.h"
#include "support/engine_test.h"

namespace engine {
namespace {

// The groups of a binding name the control scheme it belongs to. Submit has a binding for three
// schemes, Move only for keyboard and pad; the display test relies on Move having none for touch.
constexpr std::string_view controls = R"({
  "$type": "InputActionAsset",
  "maps": [{"name": "Player", "actions": [
    {"name": "Submit", "bindings": [
      {"path": "<Keyboard>/enter", "groups": "Keyboard&Mouse"},
      {"path": "<Gamepad>/buttonSouth", "groups": "Gamepad"},
      {"path": "<Touchscreen>/primaryTouch/press", "groups": "Touch"}]},
    {"name": "Move", "type": "Value", "bindings": [
      {"composite": "2DVector", "groups": "Keyboard&Mouse",
       "up": "<Keyboard>/w", "down": "<Keyboard>/s", "left": "<Keyboard>/a", "right": "<Keyboard>/d"},
      {"path": "<Gamepad>/leftStick", "groups": "Gamepad"}]}
  ]}]
})";

class InputTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // Both files must exist before a test loads the template, which names the actions by their
        // path without the extension.
        WriteContent("Input/Controls.asset", controls);
        WriteContent("Prefabs/Player.template", R"({"components": {"PlayerInput": {"actions": "Input/Controls"}}})");
    }

    PlayerInput& MakePlayer() {
        // The template already carries the component, so this finds the one set up with the
        // actions.
        return Instantiate(Resources::RequireTemplate("Prefabs/Player")).GetOrAddComponent<PlayerInput>();
    }
};

// A tap shorter than a frame must not vanish: the release is held back, so the first frame shows
// the press, the second the release and the third neither.
TEST_F(InputTest, PressAndReleaseQueuedTogetherLandInTwoFrames) {
    InjectedInput::Key(Key::Space, true);
    InjectedInput::Key(Key::Space, false);
    RunFrames();
    EXPECT_TRUE(Input::GetKeyDown(Key::Space));
    EXPECT_TRUE(Input::GetKey(Key::Space));
    RunFrames();
    EXPECT_TRUE(Input::GetKeyUp(Key::Space));
    EXPECT_FALSE(Input::GetKey(Key::Space));
    RunFrames();
    EXPECT_FALSE(Input::GetKeyUp(Key::Space));
}

TEST_F(InputTest, APressOrAReleaseIsReadWhereItHappenedThoughThePointerMovesOnInTheSameFrame) {
    // A press on a button and then its release, each with the move away from it queued within one slow frame.
    for (const bool down : {true, false}) {
        // The two places differ from each other and from where the pointer ends up, so a stale
        // position cannot pass for the right one.
        const Vector2 at = down ? Vector2(100, 50) : Vector2(120, 60);
        // Queued before the move: the button event fixes the position for its own frame, and the
        // move is held over to the next.
        InjectedInput::PointerButton(at, MouseButton::Left, down);
        InjectedInput::PointerMove({300, 200});
        RunFrames();
        EXPECT_EQ(down ? Input::GetMouseButtonDown(MouseButton::Left) : Input::GetMouseButtonUp(MouseButton::Left),
                  true);
        EXPECT_EQ(Input::MousePosition(), at) << (down ? "pressed" : "released") << " where it happened";
        RunFrames();
        EXPECT_EQ(Input::MousePosition(), Vector2(300, 200)) << "and moved on in the next frame";
        // The button stays down after the first round, which gives the second round something to
        // release.
        EXPECT_EQ(Input::GetMouseButton(MouseButton::Left), down);
    }
}

TEST_F(InputTest, WindowEventsPauseFocusAndQuit) {
    InjectedInput::Minimise(true);
    RunFrames();
    EXPECT_TRUE(Engine::IsPaused());
    // Taken in while the engine is paused; this is the held key that losing the focus lets go.
    InjectedInput::Key(Key::W, true);
    RunFrames();
    InjectedInput::Minimise(false);
    // Restored but without focus: the pause ends all the same, so only minimising is behind it
    // here.
    InjectedInput::Focus(false);
    RunFrames();
    EXPECT_FALSE(Engine::IsPaused());
    EXPECT_FALSE(Engine::IsFocused());
    // A key held while the window lost focus is let go, since its release goes to another window.
    EXPECT_TRUE(Input::GetKeyUp(Key::W));
    InjectedInput::CloseWindow();
    RunFrames();
    EXPECT_TRUE(Engine::IsQuitting());
}

TEST_F(InputTest, TouchesKeepTheirIdsThroughTheirPhases) {
    // The device's own numbers 7 and 8 become the finger ids 0 and 1, in the order of landing.
    InjectedInput::Touch(7, TouchPhase::Began, {10, 10});
    InjectedInput::Touch(8, TouchPhase::Began, {50, 50});
    RunFrames();
    ASSERT_EQ(Input::Touches().size(), 2u);
    EXPECT_EQ(Input::Touches()[0].fingerId, 0);
    EXPECT_EQ(Input::Touches()[1].fingerId, 1);
    EXPECT_EQ(Input::Touches()[1].phase, TouchPhase::Began);

    InjectedInput::Touch(7, TouchPhase::Moved, {20, 10});
    RunFrames();
    EXPECT_EQ(Input::Touches()[0].phase, TouchPhase::Moved);
    // From (10, 10) to (20, 10). The other finger sent no event and so turns from Began to
    // Stationary.
    EXPECT_EQ(Input::Touches()[0].delta, Vector2(10, 0));
    EXPECT_EQ(Input::Touches()[1].phase, TouchPhase::Stationary);

    // A finger that lifts and another that lands in the same frame: the new one cannot take the old one's id yet.
    InjectedInput::Touch(7, TouchPhase::Ended, {20, 10});
    InjectedInput::Touch(9, TouchPhase::Began, {90, 90});
    RunFrames();
    // The lifted finger stays in the list for one frame as Ended and holds id 0 that long, so the
    // new one gets 2.
    ASSERT_EQ(Input::Touches().size(), 3u);
    EXPECT_EQ(Input::Touches()[0].phase, TouchPhase::Ended);
    EXPECT_EQ(Input::Touches()[2].fingerId, 2);
    RunFrames();
    ASSERT_EQ(Input::Touches().size(), 2u);
    // Looked up by finger id; one that has gone gives null.
    EXPECT_EQ(Input::Touchscreen().Find(0), nullptr);
}

TEST_F(InputTest, ALonePlayerFollowsTheDeviceInHand) {
    PlayerInput& player = MakePlayer();
    std::vector<std::string> triggered;
    player.ActionTriggered.Add(&player, [&](InputAction& action) { triggered.push_back(action.name); });

    InjectedInput::Key(Key::Enter, true);
    InjectedInput::Key(Key::W, true);
    InjectedInput::Key(Key::D, true);
    RunFrames();
    EXPECT_EQ(player.CurrentControlScheme(), "Keyboard&Mouse");
    EXPECT_TRUE(player.FindAction("Submit")->WasPressedThisFrame());
    // Up and right together are scaled to length 1, so each part is 1/√2, about 0.7071, and a
    // diagonal is no faster than a straight push.
    EXPECT_NEAR(player.FindAction("Move")->ReadVector().x, 0.7071f, 1e-3f);
    EXPECT_EQ(triggered, (std::vector<std::string>{"Submit", "Move"}));

    const int pad = InjectedInput::AddPad(PadFamily::Playstation);
    InjectedInput::PadButton(pad, PadButton::South, true);
    InjectedInput::PadAxis(pad, PadAxis::LeftX, -1);
    RunFrames();
    // One press on the pad is enough to change the scheme, and the same frame already reads the
    // pad.
    EXPECT_EQ(player.CurrentControlScheme(), "Gamepad");
    EXPECT_TRUE(player.HasDevice(pad));
    // The keyboard's Enter is still held, but the scheme no longer reads it: the pad's press is what shows.
    EXPECT_TRUE(player.FindAction("Submit")->IsPressed());
    // W and D are still held as well, but add nothing to the stick's value.
    EXPECT_EQ(player.FindAction("Move")->ReadVector(), Vector2(-1, 0));
}

TEST_F(InputTest, BlockedActionsComeToRestAndReadNothingUntilReleased) {
    PlayerInput& player = MakePlayer();
    InjectedInput::Key(Key::W, true);
    RunFrames();
    EXPECT_EQ(player.FindAction("Move")->ReadVector(), Vector2(0, 1));
    // The block starts with W held, so Move has to fall back to zero without a key release.
    Input::BlockActions(true);
    // Pressed during the block and held past its end, to show below that the action picks up a key
    // that is already down.
    InjectedInput::Key(Key::Enter, true);
    RunFrames(2);
    EXPECT_EQ(player.FindAction("Move")->ReadVector(), Vector2(0, 0));
    EXPECT_FALSE(player.FindAction("Submit")->IsPressed());
    EXPECT_TRUE(Input::GetKey(Key::W)) << "the keyboard itself still reads as it is";
    Input::BlockActions(false);
    RunFrames();
    // No new event was queued: the actions are read afresh from the keys still held.
    EXPECT_EQ(player.FindAction("Move")->ReadVector(), Vector2(0, 1));
    EXPECT_TRUE(player.FindAction("Submit")->IsPressed());
}

TEST_F(InputTest, TheClipboardKeepsWhatWasCopied) {
    Input::SetClipboardText("line one\nline two");
    EXPECT_EQ(Input::ClipboardText(), "line one\nline two");
}

TEST_F(InputTest, BindingsShowWhatIsPrintedOnTheControl) {
    PlayerInput& player = MakePlayer();
    const InputAction& submit = *player.FindAction("Submit");
    const InputAction& move = *player.FindAction("Move");
    // The pads are built here directly and never plugged in; only their family and layout matter
    // for the text.
    const Gamepad xbox(0, "Xbox", "XInputController", PadFamily::Xbox, true);
    const Gamepad playstation(0, "PS", "DualShock4GamepadHID", PadFamily::Playstation, true);
    const Gamepad nintendo(0, "Pro", "SwitchProControllerHID", PadFamily::Switch, true);
    // Holds a reference to the action, so the player must live as long as the table.
    struct Case {
        const InputAction& action;
        std::string_view scheme;
        const InputDevice* device;
        std::string shown;
    };
    // The south button is one control with a different label on each family: A, Cross or B. A
    // composite shows its four keys joined, and a scheme without a binding gives an empty text.
    const Case cases[]{
        {submit, "Keyboard&Mouse", nullptr, "Enter"}, {submit, "Gamepad", &xbox, "A"},
        {submit, "Gamepad", &playstation, "Cross"},   {submit, "Gamepad", &nintendo, "B"},
        {move, "Keyboard&Mouse", nullptr, "W/A/S/D"}, {move, "Touch", nullptr, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.action.BindingDisplayString(c.scheme, c.device), c.shown) << c.action.name << " " << c.scheme;
    // The path without its device part: "<Gamepad>/buttonSouth" gives "buttonSouth".
    EXPECT_EQ(submit.bindings[std::size_t(submit.BindingIndex("Gamepad"))].ControlPath(), "buttonSouth");
    // The layout's name is not the one asked for, so this goes by kinship of layouts and not by
    // equal names.
    EXPECT_TRUE(playstation.IsLayoutBasedOn("DualShockGamepad"));
    EXPECT_FALSE(xbox.IsLayoutBasedOn("DualShockGamepad"));
}

// One asset names a scheme that is not known, the other a path without a device in angle brackets.
TEST_F(InputTest, ActionAssetsWithUnknownSchemesOrPathsAreRefused) {
    WriteContent("Input/BadScheme.asset", R"({"$type": "InputActionAsset", "maps": [{"name": "P", "actions": [
        {"name": "Fire", "bindings": [{"path": "<Keyboard>/space", "groups": "Joystick"}]}]}]})");
    WriteContent("Input/BadPath.asset", R"({"$type": "InputActionAsset", "maps": [{"name": "P", "actions": [
        {"name": "Fire", "bindings": [{"path": "space"}]}]}]})");
    // Refused assets load as null. The order of the two loads is the order of the errors checked
    // below.
    EXPECT_EQ(Resources::Load<InputActionAsset>("Input/BadScheme"), nullptr);
    EXPECT_EQ(Resources::Load<InputActionAsset>("Input/BadPath"), nullptr);
    const auto errors = log.Take(LogLevel::Error);
    ASSERT_EQ(errors.size(), 2u);
    // The messages must help whoever wrote the asset: one names the unknown scheme, the other
    // shows the form a path should have.
    EXPECT_NE(errors[0].find("Joystick"), std::string::npos);
    EXPECT_NE(errors[1].find("<Layout>/control"), std::string::npos);
}

TEST_F(InputTest, PadsJoinAsPlayersAndAreLostAndRegained) {
    SceneObject& holder = SceneObject::Create("Players");
    PlayerInputManager& manager = holder.AddComponent<PlayerInputManager>([&](PlayerInputManager& made) {
        made.playerTemplate = Resources::LoadTemplate("Prefabs/Player");
        made.joiningEnabled = true;
        made.maxPlayerCount = 2;
    });
    std::vector<int> joined;
    manager.PlayerJoined.Add(&manager, [&](PlayerInput& player) { joined.push_back(player.PlayerIndex()); });

    // Three pads for two places, so that the last one meets the limit.
    const int first = InjectedInput::AddPad(), second = InjectedInput::AddPad(), third = InjectedInput::AddPad();
    // Pressing a button is what makes a pad join; merely being plugged in does not. The press
    // order also gives the player indices.
    InjectedInput::PadButton(first, PadButton::South, true);
    InjectedInput::PadButton(second, PadButton::South, true);
    RunFrames();
    EXPECT_EQ(joined, (std::vector<int>{0, 1}));
    const Ref<PlayerInput> one = PlayerInput::Find(0), two = PlayerInput::Find(1);
    ASSERT_TRUE(one && two);
    EXPECT_TRUE(one->HasDevice(first));
    EXPECT_TRUE(two->HasDevice(second));

    // The limit is reached: a third pad makes no player.
    InjectedInput::PadButton(third, PadButton::South, true);
    RunFrames();
    EXPECT_EQ(manager.PlayerCount(), 2);
    // Turning a player away is not silent: it leaves one warning.
    EXPECT_EQ(log.Take(LogLevel::Warning).size(), 1u);

    // Each reads only its own pad.
    InjectedInput::PadButton(first, PadButton::South, false);
    RunFrames();
    EXPECT_FALSE(one->FindAction("Submit")->IsPressed());
    EXPECT_TRUE(two->FindAction("Submit")->IsPressed());

    int lost = 0, regained = 0;
    two->DeviceLost.Add(two.Get(), [&] { ++lost; });
    two->DeviceRegained.Add(two.Get(), [&] { ++regained; });
    // Pulled out with its button still down. No release was queued, yet the action has to come to
    // rest.
    InjectedInput::RemovePad(second);
    RunFrames();
    EXPECT_EQ(lost, 1);
    EXPECT_TRUE(two->IsDeviceLost());
    EXPECT_FALSE(two->FindAction("Submit")->IsPressed());
    // The same pad comes back under its id, and the player that lost it gets it again instead of a
    // new player joining.
    InjectedInput::ReconnectPad(second);
    RunFrames();
    EXPECT_EQ(regained, 1);
    EXPECT_FALSE(two->IsDeviceLost());
}

TEST_F(InputTest, NamedAxesAndStickDeadZones) {
    const int pad = InjectedInput::AddPad();
    InjectedInput::Key(Key::RightArrow, true);
    InjectedInput::Key(Key::Enter, true);
    RunFrames();
    // These names are read from Input directly; no player or action asset takes part in this test.
    EXPECT_EQ(Input::GetAxis("Horizontal"), 1);
    EXPECT_TRUE(Input::GetButtonDown("Submit"));
    RunFrames();
    EXPECT_TRUE(Input::GetButton("Submit"));
    EXPECT_FALSE(Input::GetButtonDown("Submit"));

    EXPECT_EQ(Input::GetAxis("Nonexistent"), 0);
    // Asked twice on purpose: an unknown axis reads 0 each time but is logged only once.
    EXPECT_EQ(Input::GetAxis("Nonexistent"), 0);
    EXPECT_EQ(log.Take(LogLevel::Error).size(), 1u);

    const Gamepad& gamepad = *Input::Gamepads().front();
    EXPECT_EQ(gamepad.Id(), pad);
    struct Case {
        float raw, read;
    };
    // A small push reads as nothing and the rest is stretched to the full range: 0.5625 gives 0.5,
    // as (0.5625 - 0.125) / (1 - 0.125) does. Values beyond the range are cut off, so -2 reads -1.
    for (const Case c : {Case{0.1f, 0}, Case{0.5625f, 0.5f}, Case{1, 1}, Case{-2, -1}}) {
        InjectedInput::PadAxis(pad, PadAxis::LeftX, c.raw);
        RunFrames();
        EXPECT_NEAR(gamepad.Axis(PadAxis::LeftX), c.read, 1e-4f) << c.raw;
    }
    InjectedInput::Acceleration({0.5f, -0.8f, 0.1f});
    RunFrames();
    // A path to a single axis gives its value in x and leaves y at 0.
    EXPECT_EQ(ReadControlPath(Input::Accelerometer(), "<Accelerometer>/acceleration/z"), Vector2(0.1f, 0));
    Input::Gamepads().front()->Rumble(2, 0.5f, 1);
    // The strength of 2 is cut down to 1, while 0.5 is kept as it is.
    EXPECT_EQ(gamepad.RumbleLevels(), (std::array<float, 2>{1, 0.5f}));
}

} // namespace
} // namespace engine
