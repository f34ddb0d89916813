/*
 * Checks that the controls on the screen follow the device in the player's hand: the glyph shown
 * for an action, the button that a pad press clicks, and the pedals and steering worked by pads
 * and keys. Injected input becomes a player's action while frames run, and the binding components
 * turn that action into clicks, events or calls on HUD controls. The fixture makes the
 * PlayerEntities object first, because the icon configuration is taken from it and the tests need
 * its player. Frames and pauses between presses matter: the bindings react to a change, and the
 * clicks share a gate of 0.2 s.
 */
#include "engine/canvas/event_system.h"
#include "engine/canvas/sprite.h"
#include "engine/input/player_input.h"
#include "input_test.h"
#include "tutorial/tutorial_v2.h"
#include "ui/input/gamepad_icon_config.h"
#include "ui/input/pad_bindings.h"

#include <gmock/gmock.h>

namespace Velmoran {
namespace {

class PadBindingsTest : public InputTest {
protected:
    void SetUp() override {
        InputTest::SetUp();
        MakePlayerEntities();
        RunFrames(1);
    }
    // Gives "none" for a missing sprite, so that a failed lookup shows as a plain mismatch of
    // names and not as a null dereference. The alternative sprite is asked for and dropped.
    std::string GlyphOf(PlayerController& player, PlayerInputs which, bool touchAsGamepad = false) {
        std::shared_ptr<engine::Sprite> alt;
        const auto sprite = player.GetPlayerInputsSprite(which, alt, touchAsGamepad);
        return sprite ? sprite->Name() : "none";
    }
    // The release waits for a frame of its own; set in the same frame as the press, it could hide
    // the press from the bindings.
    void Tap(int pad, engine::PadButton button) {
        engine::InjectedInput::PadButton(pad, button, true);
        RunFrames(1);
        engine::InjectedInput::PadButton(pad, button, false);
        RunFrames(1);
    }
};

TEST_F(PadBindingsTest, GlyphsFollowThePlayersDevice) {
    int pad = 0;
    PlayerController& player = UsePad(engine::PadFamily::Playstation, &pad);
    EXPECT_EQ(GlyphOf(player, PlayerInputs::Attack1), "playstation_buttonWest");
    EXPECT_EQ(GlyphOf(player, PlayerInputs::Submit), "playstation_buttonSouth");
    EXPECT_EQ(player.GetControllerSprite()->Name(), "device_playstation");
    EXPECT_EQ(player.GetPlayerInputsDisplayString(PlayerInputs::Submit), "Cross");

    // The same player moves from the pad to the keyboard, so the reference taken above stays good
    // and its answers change.
    engine::InjectedInput::Key(engine::Key::Space, true);
    RunFrames(1);
    ASSERT_TRUE(player.IsKeyboardAndMouse());
    EXPECT_EQ(GlyphOf(player, PlayerInputs::Attack1), "keyboard_buttonWest")
        << "keyboard glyphs are found by the pad control of the same action";
    EXPECT_EQ(player.GetControllerSprite()->Name(), "device_keyboard");

    engine::InjectedInput::Touch(0, engine::TouchPhase::Began, {100, 100});
    RunFrames(1);
    ASSERT_TRUE(player.IsTouchScreen());
    EXPECT_EQ(GlyphOf(player, PlayerInputs::Attack1), "none");
    EXPECT_EQ(GlyphOf(player, PlayerInputs::Attack1, true), "xbox_buttonWest")
        << "a touch player holds no pad, so the default kind serves";
    EXPECT_FALSE(player.GetPlayerInputsDisplayString(PlayerInputs::Attack1));
}

TEST_F(PadBindingsTest, ControlPathsAndKindsMustMatchExactly) {
    const auto config = PlayerEntities::Instance()->IconsConfig;
    ASSERT_TRUE(config);
    std::shared_ptr<engine::Sprite> alt;
    // The second argument is written on failure, too: the first lookup fills it and the second,
    // which differs in case alone, has to empty it. A caller that reuses the variable thus sees no
    // sprite of an earlier lookup.
    EXPECT_TRUE(config->Bindings[0].GetSprite("dpad/up", alt));
    EXPECT_TRUE(alt);
    EXPECT_FALSE(config->Bindings[0].GetSprite("DPad/Up", alt));
    EXPECT_FALSE(alt);
    EXPECT_EQ(GamepadIconConfig::LayoutNameToDeviceID("DualSenseGamepadHID"), "Playstation");
    EXPECT_EQ(GamepadIconConfig::LayoutNameToDeviceID("SwitchProControllerHID"), "Switch");
    // The general layout name counts as Xbox, the kind that also serves a touch player.
    EXPECT_EQ(GamepadIconConfig::LayoutNameToDeviceID("Gamepad"), "Xbox");

    GamepadIconConfig empty;
    // No button was pressed in this test, so the dereference relies on the player that is there
    // once the fixture's PlayerEntities object has run its first frame.
    engine::PlayerInput& input = *PlayerController::FirstOrDefault()->Input();
    // With no bindings to search, the lookup gives an empty sprite and leaves an error in the log.
    EXPECT_FALSE(empty.GetSprite("Gamepad", "buttonSouth", input, PlayerInputs::Submit, nullptr, alt, false));
    EXPECT_THAT(log.Take(engine::LogLevel::Error), ::testing::Contains(::testing::HasSubstr("Couldnt Get")));
}

TEST_F(PadBindingsTest, BoundButtonsClickAtMostOnceInAFifthOfASecondTogether) {
    int pad = 0;
    UsePad(engine::PadFamily::Xbox, &pad);
    engine::SceneObject& hud = MakeCanvas("Hud");
    int fire = 0, other = 0;
    engine::Button& first = MakeButton("Fire", hud.GetTransform(), {100, 100, 100, 100});
    engine::Button& second = MakeButton("Also fire", hud.GetTransform(), {300, 100, 100, 100});
    first.Clicked.Add(&first, [&](engine::Button&) { ++fire; });
    second.Clicked.Add(&second, [&](engine::Button&) { ++other; });
    engine::SceneObject& glyph = engine::SceneObject::Create("Glyph", first.GetTransform());
    glyph.AddComponent<engine::RectTransform>();
    engine::Image& icon = glyph.AddComponent<engine::Image>();
    // The fields are filled in the callback and not after the call, because the glyph is expected
    // on the icon at once, with no frame run in between.
    first.Object().AddComponent<PadButtonBinding>([&](PadButtonBinding& binding) {
        binding.input = PlayerInputs::Attack1;
        binding.icon = icon;
    });
    // Bound to the same input as the first button, so with a gate for each button one press would
    // click both.
    second.Object().AddComponent<PadButtonBinding>(
        [](PadButtonBinding& binding) { binding.input = PlayerInputs::Attack1; });
    ASSERT_TRUE(icon.Sprite());
    EXPECT_EQ(icon.Sprite()->Name(), "xbox_buttonWest");
    EXPECT_TRUE(icon.Enabled());

    // Only the sum is checked, since it does not matter which button wins. The first tap makes it
    // 1, the second falls inside the gate's 0.2 s and adds nothing, and after 0.25 s the third
    // makes it 2.
    Tap(pad, engine::PadButton::West);
    EXPECT_EQ(fire + other, 1) << "the gate is shared";
    Tap(pad, engine::PadButton::West);
    EXPECT_EQ(fire + other, 1) << "within 0.2 s";
    RunSeconds(0.25f);
    Tap(pad, engine::PadButton::West);
    EXPECT_EQ(fire + other, 2);

    // The gate is waited out first, so that a missing click can be put down to the window alone.
    RunSeconds(0.25f);
    hud.AddComponent<EntityWindow>();
    Tap(pad, engine::PadButton::West);
    EXPECT_EQ(fire + other, 2) << "not while a navigable window is current";
}

TEST_F(PadBindingsTest, PadInputsPressAndReleaseLikeATouchControl) {
    int pad = 0;
    UsePad(engine::PadFamily::Xbox, &pad);
    engine::SceneObject& object = engine::SceneObject::Create("Throttle pedal");
    PadInputs& pedal = object.AddComponent<PadInputs>([](PadInputs& made) { made.input = PlayerInputs::RightTrigger; });
    std::vector<std::string> events;
    pedal.InputDown.Add(&pedal, [&] { events.push_back("down"); });
    pedal.InputUp.Add(&pedal, [&] { events.push_back("up"); });
    EXPECT_TRUE(pedal.Enabled()) << "a pad player was the last one used";

    // The trigger is an axis but counts as a button here: going from 0 to 1 gives "down", going
    // back to 0 gives "up".
    engine::InjectedInput::PadAxis(pad, engine::PadAxis::RightTrigger, 1);
    RunFrames(2);
    engine::SceneObject& screen = MakeCanvas("Pause");
    EntityWindow& window = screen.AddComponent<EntityWindow>();
    RunFrames(1);
    EXPECT_THAT(events, ::testing::ElementsAre("down")) << "a press begun before the window stays";
    engine::InjectedInput::PadAxis(pad, engine::PadAxis::RightTrigger, 0);
    RunFrames(2);
    EXPECT_THAT(events, ::testing::ElementsAre("down", "up"));
    engine::InjectedInput::PadAxis(pad, engine::PadAxis::RightTrigger, 1);
    RunFrames(2);
    EXPECT_THAT(events, ::testing::ElementsAre("down", "up")) << "no new press while the window is open";
    window.Hide();
    // The trigger is still at 1 from the press that the window held back. It is let go for a
    // frame, so that the next 1 is a fresh press.
    engine::InjectedInput::PadAxis(pad, engine::PadAxis::RightTrigger, 0);
    RunFrames(1);
    engine::InjectedInput::PadAxis(pad, engine::PadAxis::RightTrigger, 1);
    RunFrames(2);
    // One frame with the flag off is enough for the release. The flag is static, so it is put back
    // at once for the steps below.
    InputControll::InputEnabledGlobal = false;
    RunFrames(1);
    InputControll::InputEnabledGlobal = true;
    EXPECT_THAT(events, ::testing::ElementsAre("down", "up", "down", "up")) << "switching input off lets go";

    // A tutorial message that waits for the player lets go too, and holds the pedal until it is confirmed.
    engine::InjectedInput::PadAxis(pad, engine::PadAxis::RightTrigger, 0);
    RunFrames(1);
    engine::InjectedInput::PadAxis(pad, engine::PadAxis::RightTrigger, 1);
    RunFrames(2);
    holdvane::TutorialV2& tutorial = engine::SceneObject::Create("Tutorial").AddComponent<holdvane::TutorialV2>();
    tutorial.ShowMessage("Hold on", true, 0);
    RunFrames(2);
    // The third "down" is the press made just before the message, the third "up" is the message
    // letting go while the trigger is still held.
    ASSERT_THAT(events, ::testing::ElementsAre("down", "up", "down", "up", "down", "up"));
    engine::InjectedInput::PadAxis(pad, engine::PadAxis::RightTrigger, 0);
    RunFrames(1);
    engine::InjectedInput::PadAxis(pad, engine::PadAxis::RightTrigger, 1);
    RunFrames(2);
    EXPECT_THAT(events, ::testing::ElementsAre("down", "up", "down", "up", "down", "up")) << "not pressed again";
    tutorial.Confirm();
    // As with the window, the trigger is held from a press that did not count, so it has to be let
    // go before the seventh event can come.
    engine::InjectedInput::PadAxis(pad, engine::PadAxis::RightTrigger, 0);
    RunFrames(1);
    engine::InjectedInput::PadAxis(pad, engine::PadAxis::RightTrigger, 1);
    RunFrames(2);
    EXPECT_THAT(events, ::testing::ElementsAre("down", "up", "down", "up", "down", "up", "down"));

    engine::InjectedInput::Touch(0, engine::TouchPhase::Began, {100, 100});
    RunFrames(2);
    EXPECT_FALSE(pedal.Enabled()) << "a touch player uses the screen's own controls";
}

/// A touch control as the HUD has them: pressed and released by its own events, registering when touched.
class PedalControl : public InputControll {
public:
    void InputDown() override {
        value = 1;
        PlayerInput::Instance().RegisterControll(*this);
    }
    // Does not register, since the press before it already did; the value alone goes back to 0.
    void InputUp() override { value = 0; }
    void InputVector(engine::Vector2 v) override {
        // Keeps the horizontal part and drops the vertical one: a move of (-0.7071, 0.7071) leaves
        // -0.7071.
        value = v.x;
        PlayerInput::Instance().RegisterControll(*this);
    }
};

} // namespace

// Gives the test's control a name and its base for the type registry, to which the test adds it
// before the first PedalControl is made.
void Describe(engine::TypeBuilder<PedalControl>& type) {
    type.Name("Velmoran.TestPedalControl");
    type.Base<InputControll>();
}

namespace {

TEST_F(PadBindingsTest, KeysAndPadsDriveThroughTheHudsControls) {
    engine::TypeRegistry::Add<PedalControl>();
    engine::SceneObject& hud = engine::SceneObject::Create("Hud");
    PedalControl& throttle = engine::SceneObject::Create("Throttle", hud.GetTransform()).AddComponent<PedalControl>();
    PedalControl& steer = engine::SceneObject::Create("Steer", hud.GetTransform()).AddComponent<PedalControl>();
    hud.AddComponent<PadInputs>([&](PadInputs& made) {
        made.input = PlayerInputs::RightTrigger;
        // The listener is data, a target component and the name of a method, so the name has to be
        // spelt as the control's method is.
        made.onInputDown.push_back({engine::Ref<engine::Component>(throttle), {}, "InputDown", {}});
        made.onInputUp.push_back({engine::Ref<engine::Component>(throttle), {}, "InputUp", {}});
    });
    hud.AddComponent<PadMoveInputs>([&](PadMoveInputs& made) {
        made.onMoveInput.push_back({engine::Ref<engine::Component>(steer), {}, "InputVector", {}});
    });
    // Without a match in play the player reports a move of zero, and the steering would stay at 0.
    holdvane::GameManager::GameplayActive = true;

    engine::InjectedInput::Key(engine::Key::A, true);
    RunFrames(2);
    EXPECT_EQ(PlayerInput::Instance().Steer(), -1);
    // A alone is the vector (-1, 0). With W it is (-1, 1), scaled to length 1, so x becomes -1 /
    // 1.4142 = -0.7071. W also works the RightTrigger input, which drives the throttle to 1.
    engine::InjectedInput::Key(engine::Key::W, true);
    RunFrames(2);
    EXPECT_EQ(PlayerInput::Instance().Throttle(), 1);
    EXPECT_NEAR(PlayerInput::Instance().Steer(), -0.7071f, 1e-3f) << "the move's vector is one of unit length";
    engine::InjectedInput::Key(engine::Key::W, false);
    engine::InjectedInput::Key(engine::Key::A, false);
    RunFrames(3);
    EXPECT_EQ(PlayerInput::Instance().Throttle(), 0);
    EXPECT_EQ(PlayerInput::Instance().Steer(), 0);

    int pad = 0;
    UsePad(engine::PadFamily::Switch, &pad);
    engine::InjectedInput::PadAxis(pad, engine::PadAxis::RightTrigger, 1);
    // The stick alone makes the vector (1, 0), so the steering gets the full 1; the trigger,
    // unlike W, adds nothing to the move.
    engine::InjectedInput::PadAxis(pad, engine::PadAxis::LeftX, 1);
    RunFrames(3);
    EXPECT_EQ(PlayerInput::Instance().Throttle(), 1);
    EXPECT_EQ(PlayerInput::Instance().Steer(), 1);
}

} // namespace
} // namespace Velmoran
