/*
 * Drives the touch controls with made-up pointer events and reads the result from the controls
 * themselves or from PlayerInput, which gathers them by role and follows the one used last. The
 * fixture builds controls on a canvas in pixels and resets PlayerInput around each test, because
 * that instance is shared. A typical test creates its controls, runs a frame so that they start,
 * sends events and runs another frame before it reads the input. The gear stick tests add a loaded
 * match and a car, because shifting depends on the car's speed.
 */
#include "engine/canvas/canvas.h"
#include "engine/canvas/rect_transform.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "game_types.h"
#include "hud/controls/gear_stick.h"
#include "hud/touch/analog.h"
#include "hud/touch/button_steer.h"
#include "hud/touch/pedal.h"
#include "hud/touch/slider_steering.h"
#include "hud/touch/steering_wheel_gui.h"
#include "match/game_manager.h"
#include "support/engine_test.h"
#include "ui/input/input_controll.h"
#include "ui/input/player_input.h"
#include "vehicle/vehicle.h"

#include <gmock/gmock.h>

namespace holdvane {
namespace {

using Velmoran::PlayerInput;

/// Touch controls on an overlay canvas, where a screen pixel is a canvas unit.
class TouchControlsTest : public engine::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        RegisterGameTypes();
        // Reset here as well as in TearDown, so that controls left by an earlier test cannot be
        // the ones that drive.
        PlayerInput::Reset();
        canvas = &engine::SceneObject::Create("Canvas");
        canvas->AddComponent<engine::Canvas>();
        canvas->AddComponent<engine::RectTransform>();
    }
    void TearDown() override {
        PlayerInput::Reset();
        EngineTest::TearDown();
    }

    engine::SceneObject& Element(std::string name, engine::Vector2 size, engine::Transform* parent = nullptr) {
        // Without a parent the element goes directly under the canvas.
        auto& object = engine::SceneObject::Create(std::move(name), parent ? parent : &canvas->GetTransform());
        object.AddComponent<engine::RectTransform>([&](engine::RectTransform& rect) {
            // Both anchors sit in the parent's lower left corner, so the size delta is the size
            // itself and does not depend on the parent's size.
            rect.SetAnchors({0, 0}, {0, 0});
            rect.SetSizeDelta(size);
        });
        return object;
    }
    template <class T>
    T& Control(std::string name, std::string role) {
        // The object's name and the control's name differ: the second is the role, such as
        // Throttle or Steer, under which PlayerInput finds the control. It is set in the
        // initialiser, before the control starts.
        return Element(std::move(name), {100, 100}).AddComponent<T>([&](T& c) { c.name = std::move(role); });
    }
    /// Steering by a left and a right button.
    ButtonSteer& SteerButtons() {
        // The two buttons are elements of the canvas beside the steering object, not below it, so
        // hiding that object leaves them visible.
        auto& left = Element("Left", {50, 50}).AddComponent<SimpleButton>();
        auto& right = Element("Right", {50, 50}).AddComponent<SimpleButton>();
        return Element("Steer", {100, 50}).AddComponent<ButtonSteer>([&](ButtonSteer& s) {
            s.name = "Steer";
            s.leftButton = &left;
            s.rightButton = &right;
        });
    }
    // Sets just the position; a test that needs the pressed object fills that in itself.
    static engine::PointerEventData At(float x, float y) {
        engine::PointerEventData data;
        data.position = {x, y};
        return data;
    }

    engine::SceneObject* canvas = nullptr;
};

TEST_F(TouchControlsTest, TheControlTouchedLastDrivesWhicheverKindItIs) {
    auto& keys = Control<Pedal>("KeyThrottle", "Throttle");
    auto& pedal = Control<Pedal>("ThrottlePedal", "Throttle");
    auto& buttons = Control<ButtonSteer>("Buttons", "Steer");
    auto& wheel = Control<SteeringWheelGUI>("Wheel", "Steer");
    auto& slider = Control<SliderSteering>("Slider", "Steer");
    RunFrames(1);
    auto& input = PlayerInput::Instance();

    // The pedal made last drives until the keys are pressed; then a touch of the pedal takes it back.
    EXPECT_EQ(input.ThrottleControll().Get(), &pedal);
    // The switch to another control is read after a frame has run, not directly after the press.
    keys.InputDown();
    RunFrames(1);
    EXPECT_EQ(input.ThrottleControll().Get(), &keys);
    EXPECT_EQ(input.Throttle(), 1);
    // The keys let go before the pedal is touched, so the 1 read next can come from the pedal
    // alone.
    keys.InputUp();
    auto down = At(0, 0);
    pedal.OnPointerDown(down);
    RunFrames(1);
    EXPECT_EQ(input.ThrottleControll().Get(), &pedal);
    EXPECT_EQ(input.Throttle(), 1);
    pedal.OnPointerUp(down);
    // Letting go is read without a frame in between, because the pedal that drives drops to 0 at
    // once.
    EXPECT_EQ(input.Throttle(), 0);

    // Steering: the pad's stick through the buttons, then a drag of the wheel.
    EXPECT_EQ(input.SteerControll().Get(), &slider);
    buttons.InputVector({-0.8f, 0});
    RunFrames(1);
    EXPECT_EQ(input.SteerControll().Get(), &buttons);
    EXPECT_FLOAT_EQ(input.Steer(), -0.8f);
    auto drag = At(200, 50);
    wheel.OnBeginDrag(drag);
    // A drag of 100 pixels, the width of the wheel, to the right; the wheel may still be turning
    // after one frame, so the check asks for more than half instead of full lock.
    drag.position.x = 300;
    wheel.OnDrag(drag);
    RunFrames(1);
    EXPECT_EQ(input.SteerControll().Get(), &wheel);
    EXPECT_GT(input.Steer(), 0.5f); // dragged right steers right
}

TEST_F(TouchControlsTest, AFingerSlidingFromOneSteeringButtonToTheOtherSteersTheOtherWay) {
    auto& steer = SteerButtons();
    SimpleButton& left = *steer.leftButton;
    SimpleButton& right = *steer.rightButton;
    auto finger = At(10, 10);
    // The press began on the left button and the event keeps saying so, even when the finger is
    // over the right one.
    finger.pointerPress = &left.Object();
    std::vector<float> targets;
    left.OnPointerDown(finger);
    targets.push_back(steer.TargetValue());
    // Sliding off a button clears its direction but not the press: the target is 0 while the
    // steering still counts as held, so the right button can take over without a new touch.
    left.OnPointerExit(finger);
    targets.push_back(steer.TargetValue());
    EXPECT_TRUE(steer.IsPressed());
    right.OnPointerEnter(finger);
    targets.push_back(steer.TargetValue());
    EXPECT_EQ(targets, (std::vector<float>{-1, 0, 1}));
    EXPECT_TRUE(steer.IsPressed());
    RunFrames(1);
    EXPECT_EQ(PlayerInput::Instance().Steer(), 1);
    right.OnPointerUp(finger);
    EXPECT_EQ(steer.TargetValue(), 0);
    EXPECT_FALSE(steer.IsPressed());
}

TEST_F(TouchControlsTest, TheStickSteersPastItsDeadZoneAndBrakesWhenPulledDown) {
    auto& area = Element("Stick", {200, 200});
    area.GetComponent<engine::RectTransform>()->SetAnchoredPosition({500, 300});
    auto& knob = Element("Knob", {50, 50}, &area.GetTransform());
    auto& pointer = Element("Pointer", {40, 40}, &area.GetTransform());
    // The knob and the arrow are anchored to the middle of the area, so they rest at the point
    // from which the cases measure their offsets.
    for (engine::SceneObject* child : {&knob, &pointer})
        child->GetComponent<engine::RectTransform>()->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    // Pushing the stick up and down feeds two separate controls with the roles Throttle and
    // Brakes, while the stick itself carries the role Steer.
    auto& throttle =
        Element("StickThrottle", {1, 1}, &area.GetTransform())
            .AddComponent<Velmoran::InputControll>([](Velmoran::InputControll& c) { c.name = "Throttle"; });
    auto& brakes = Element("StickBrakes", {1, 1}, &area.GetTransform())
                       .AddComponent<Velmoran::InputControll>([](Velmoran::InputControll& c) { c.name = "Brakes"; });
    auto& stick = area.AddComponent<Analog>([&](Analog& a) {
        a.name = "Steer";
        a.touchCircle = knob.GetComponent<engine::RectTransform>();
        a.pointer = pointer.GetComponent<engine::RectTransform>();
        a.colliderRect = area.GetComponent<engine::RectTransform>();
        a.throttle = &throttle;
        a.brakes = &brakes;
        // The base must stay where it is, since each case measures its touch from the centre read
        // below.
        a.adjustPositionToTouch = false;
    });
    RunFrames(1);
    const engine::Vector3 centre = area.GetTransform().Position();
    // 1.2 x offset / half width is the deflection; the dead zone is 0.1 of it, taken off the rest. The arrow turns
    // counter-clockwise from straight ahead towards the knob.
    struct Case {
        float dx, dy, steer, throttle, brakes, angle;
    };
    // The half width is 100. In the second case the offset is 25 pixels, so the deflection is 1.2
    // * 25 / 100 = 0.3, and without the dead zone 0.2 is left. In the third, 50 pixels to the left
    // give -0.6 and so -0.5, while 50 up give a throttle of 0.6: the dead zone is taken off
    // sideways but not upwards or downwards. The first case stays inside the dead zone, yet its
    // arrow still turns to 270.
    for (const Case c : {Case{100 * 0.05f / 1.2f, 0, 0, 0, 0, 270}, Case{100 * 0.3f / 1.2f, 0, 0.2f, 0, 0, 270},
                         Case{-100 * 0.6f / 1.2f, 50, -0.5f, 0.6f, 0, 45}, Case{0, -50, 0, 0, 0.6f, 180}}) {
        SCOPED_TRACE(c.dx);
        auto data = At(centre.x + c.dx, centre.y + c.dy);
        // A press alone moves the knob; no drag is needed for the values to follow.
        stick.OnPointerDown(data);
        EXPECT_NEAR(stick.Value(), c.steer, 1e-4f);
        EXPECT_NEAR(stick.Value2(), c.throttle, 1e-4f);
        EXPECT_NEAR(stick.Value3(), c.brakes, 1e-4f);
        EXPECT_NEAR(stick.Angle(), c.angle, 1e-3f);
        stick.OnPointerUp(data);
        // The stick is back at zero on its three values before the next case begins, so the cases
        // do not affect one another.
        RunFrames(1);
        EXPECT_EQ(stick.Value(), 0);
        EXPECT_EQ(stick.Value2(), 0);
        EXPECT_EQ(stick.Value3(), 0);
    }
}

TEST_F(TouchControlsTest, APedalOrSteeringButtonHiddenUnderAFingerLetsGoOfTheCar) {
    auto& pedal = Control<Pedal>("ThrottlePedal", "Throttle");
    auto& steer = SteerButtons();
    SimpleButton& left = *steer.leftButton;
    auto& wheel = Control<SteeringWheelGUI>("Wheel", "Steer");
    RunFrames(1);
    auto& input = PlayerInput::Instance();
    auto finger = At(10, 10);
    pedal.OnPointerDown(finger);
    left.OnPointerDown(finger);
    RunFrames(1);
    EXPECT_EQ(input.Throttle(), 1);
    EXPECT_EQ(input.Steer(), -1);
    // What a key press does to the touch layout: its controls hide while the fingers still hold them.
    pedal.Object().SetActive(false);
    // The held button itself stays visible, so it is the hiding of the steering object that must
    // clear both the value and the press.
    steer.Object().SetActive(false);
    RunFrames(1);
    EXPECT_EQ(input.Throttle(), 0);
    EXPECT_EQ(input.Steer(), 0);
    EXPECT_FALSE(steer.IsPressed());

    // The wheel is tested after the buttons are hidden, and its drag takes the steering over from
    // them.
    auto drag = At(200, 50);
    wheel.OnBeginDrag(drag);
    drag.position.x = 300;
    wheel.OnDrag(drag);
    RunFrames(1);
    EXPECT_GT(input.Steer(), 0.5f);
    // No end of the drag is sent: hiding the wheel has to return the steering to zero by itself.
    wheel.Object().SetActive(false);
    RunFrames(1);
    EXPECT_EQ(input.Steer(), 0);
}

TEST_F(TouchControlsTest, TheSliderSteersByItsKnobsOffsetAndLetsTheKnobGoHome) {
    auto& area = Element("Slider", {440, 140});
    area.GetComponent<engine::RectTransform>()->SetAnchoredPosition({500, 300});
    auto& knob = Element("Knob", {100, 100}, &area.GetTransform());
    knob.GetComponent<engine::RectTransform>()->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    auto& slider = area.AddComponent<SliderSteering>([&](SliderSteering& s) {
        s.name = "Steer";
        s.touchCircle = knob.GetComponent<engine::RectTransform>();
        s.colliderRect = area.GetComponent<engine::RectTransform>();
        s.adjustPositionToTouch = false;
    });
    RunFrames(1);
    const engine::Vector3 centre = area.GetTransform().Position();
    // Half of the 440 wide area is 220, so 110 to the right gives 0.5 and 55 to the left gives
    // -0.25. There is no dead zone here, and the 20 upwards do not change the value.
    for (const float dx : {110.f, -55.f}) {
        SCOPED_TRACE(dx);
        auto finger = At(centre.x + dx, centre.y + 20);
        slider.OnPointerDown(finger);
        EXPECT_NEAR(slider.Value(), dx / 220, 1e-4f);
        slider.OnPointerUp(finger);
        // The knob is back in place as soon as the finger lifts, whereas the value is checked
        // after a frame.
        EXPECT_EQ(knob.GetTransform().Position(), centre);
        RunFrames(1);
        EXPECT_EQ(slider.Value(), 0);
    }
}

TEST_F(TouchControlsTest, AStickThatComesToTheThumbIsPushedFromThereAndGoesHomeWhenHiddenUnderIt) {
    auto& area = Element("Stick", {200, 200});
    const auto rect = area.GetComponent<engine::RectTransform>();
    rect->SetAnchoredPosition({500, 300});
    auto& knob = Element("Knob", {50, 50}, &area.GetTransform());
    auto& throttle =
        Element("StickThrottle", {1, 1}, &area.GetTransform())
            .AddComponent<Velmoran::InputControll>([](Velmoran::InputControll& c) { c.name = "Throttle"; });
    // Unlike in the dead zone test, adjustPositionToTouch is left at its default, with which the
    // stick moves to the thumb. The arrow and the brakes are left unset, so the stick has to work
    // without them.
    auto& stick = area.AddComponent<Analog>([&](Analog& a) {
        a.name = "Steer";
        a.touchCircle = knob.GetComponent<engine::RectTransform>();
        a.colliderRect = rect;
        a.throttle = &throttle;
    });
    RunFrames(1);
    // A layout places the stick after it started; hiding and showing it leaves it there.
    rect->SetAnchoredPosition({200, 200});
    // Home is read after the layout has moved the stick, so it is the new place and not the one
    // where the stick started.
    const engine::Vector3 home = area.GetTransform().Position();
    area.SetActive(false);
    area.SetActive(true);
    EXPECT_EQ(area.GetTransform().Position(), home);

    // The press brings it to the thumb; the drag that begins past the threshold pushes the knob from there.
    const engine::Vector2 thumb{home.x + 30, home.y + 20};
    auto finger = At(thumb.x, thumb.y);
    stick.OnPointerDown(finger);
    // The finger moves on before the drag begins, as it does when the drag is reported after a
    // threshold. The press has to remain the starting point, or these 60 pixels would be lost.
    finger.position.y += 60;
    stick.OnBeginDrag(finger);
    stick.OnDrag(finger);
    EXPECT_EQ(area.GetTransform().Position(), engine::Vector3(thumb.x, thumb.y, 0));
    // The push is measured from the thumb: 1.2 * 60 / 100 = 0.72. Measured from home it would be
    // 80 pixels and 0.96.
    EXPECT_NEAR(stick.Value2(), 1.2f * 60 / 100, 1e-4f);
    RunFrames(1);
    EXPECT_GT(PlayerInput::Instance().Throttle(), 0.5f);

    // Hidden under the thumb, as when a key brings the legend, it lets go at once and goes home.
    area.SetActive(false);
    // Checked before any frame runs, so both the value and the position must be put right by the
    // hiding itself.
    EXPECT_EQ(stick.Value2(), 0);
    EXPECT_EQ(area.GetTransform().Position(), home);
    // Shown again, the stick must not pick up the old push: the throttle is still 0 after a frame.
    area.SetActive(true);
    RunFrames(1);
    EXPECT_EQ(PlayerInput::Instance().Throttle(), 0);
}

TEST_F(TouchControlsTest, ALetGoWheelSpringsBackAndItsValueSnapsToZeroNearTheMiddle) {
    auto& wheel = Control<SteeringWheelGUI>("Wheel", "Steer");
    RunFrames(1);
    auto data = At(400, 0);
    wheel.OnBeginDrag(data);
    // 100 pixels stand for the full 170 degrees, so 30 degrees take about 17.6 pixels and give a
    // value of 30 / 170, or about 0.176.
    data.position.x = 400 + 100 * 30.f / 170; // a linear curve: 30 of 170 degrees
    wheel.OnDrag(data);
    EXPECT_NEAR(wheel.Value(), 0, 1e-5f); // the picture has not turned yet, but the value follows the finger
    RunFrames(1);
    EXPECT_NEAR(wheel.Value(), 30.f / 170, 1e-4f);
    wheel.OnEndDrag(data);
    // Starts above the 0.176 that the wheel holds, so the first comparison in the loop passes and
    // the later ones check that the value does not rise again.
    float last = 1;
    bool snapped = false;
    for (int frame = 0; frame < 30 && !snapped; ++frame) {
        RunFrames(1);
        const float value = wheel.Value();
        // On its way back the value may shrink to 0.1, which is 17 degrees, and below that it must
        // read exactly 0, with nothing in between.
        EXPECT_TRUE(value == 0 || value >= 0.1f) << value;
        EXPECT_LE(value, last);
        last = value;
        snapped = value == 0;
    }
    EXPECT_TRUE(snapped);
}

/// The lever of the shipped HUD over a car whose speed the test sets.
class GearStickTest : public TouchControlsTest {
protected:
    void SetUp() override {
        TouchControlsTest::SetUp();
        match = engine::SceneObject::Create("Match").AddComponent<GameManager>();
        // The vehicle is handed to the match after the level has loaded, and a level that does not
        // load within 5 s ends the set-up.
        ASSERT_TRUE(RunUntil([&] { return match->IsLevelLoaded(); }, 5));
        auto& car = engine::SceneObject::Create("Car");
        car.AddComponent<engine::BoxCollider>();
        // Without gravity the car does not fall, so its speed stays the one that a test sets.
        body = car.AddComponent<engine::Rigidbody>([](engine::Rigidbody& b) { b.SetUseGravity(false); });
        match->SetVehicle(&car.AddComponent<Vehicle>());
        stick = &Element("GearStick", {90, 190}).AddComponent<GearStick>([](GearStick& g) {
            // Two states, with the lever starting in the upper one, so each accepted tap moves it
            // to the other.
            g.maxState = 1;
            g.minState = 0;
            g.defaultState = 1;
        });
        RunFrames(1);
    }

    engine::Ref<GameManager> match;
    engine::Ref<engine::Rigidbody> body;
    GearStick* stick = nullptr;
};

TEST_F(GearStickTest, ShiftingIsRefusedFromSevenMetresASecond) {
    std::vector<int> gearUps, gearDowns;
    engine::Tracked listener;
    // Anything that is not GearUp lands in the other list, so the two counts at the end also cover
    // any other action that might be raised.
    PlayerInput::Instance().ActionInputRegistered.Add(&listener, [&](Velmoran::InputActions action, const auto&) {
        (action == Velmoran::InputActions::GearUp ? gearUps : gearDowns).push_back(stick->State());
    });
    struct Case {
        float speed;
        int after;
    };
    // Each case goes on from the state that the one before it left, so their order matters: 1 is
    // kept at 7.0, becomes 0 at 6.9, is kept at 7.5 and becomes 1 again at rest. The limit itself
    // is already refused.
    for (const Case c : {Case{7.0f, 1}, Case{6.9f, 0}, Case{7.5f, 0}, Case{0, 1}}) {
        SCOPED_TRACE(c.speed);
        body->SetVelocity({0, 0, c.speed});
        // A frame runs between setting the speed and tapping, so the shift is judged by the new
        // speed.
        RunFrames(1);
        engine::PointerEventData release;
        stick->OnPointerUp(release);
        EXPECT_EQ(stick->State(), c.after);
        // The static state has to agree with the lever's own, also after a refused shift.
        EXPECT_EQ(GearStick::gearState, c.after);
    }
    // Four taps raise two actions, one in each direction, so the refused ones raise nothing.
    EXPECT_EQ(gearDowns.size(), 1u);
    EXPECT_EQ(gearUps.size(), 1u);
    // Shifting turns the car's camera round, which this test has not got.
    log.Take(engine::LogLevel::Error);
}

TEST_F(GearStickTest, AShortTouchStepsTowardsItsSideAndASwipeInItsDirection) {
    auto& control = Element("Switch", {100, 100}).AddComponent<StateControll>([](StateControll& s) {
        s.maxState = 2;
        s.minState = 0;
        s.defaultState = 1;
        s.axis = StateControll::Axis::y;
    });
    // Placed before the first frame, so the control starts in its final position, from which the
    // middle is then read.
    control.GetComponent<engine::RectTransform>()->SetAnchoredPosition({500, 300});
    RunFrames(1);
    const float centre = control.GetTransform().Position().y;
    struct Case {
        float release, end;
        int state;
    };
    // Below the control's middle and moved up by 4: short, so by side (down); by 5: a swipe up.
    for (const Case c : {Case{centre - 9, centre - 5, 0}, Case{centre - 10, centre - 5, 2}}) {
        SCOPED_TRACE(c.end - c.release);
        // Back to the middle state of 1, so a step down to 0 and a step up to 2 can be told apart.
        control.ResetState();
        auto up = At(0, c.release);
        // The swipe is measured from this pointer-up to the end of the drag, so the pointer-up
        // comes first and the state is read after both.
        control.OnPointerUp(up);
        auto end = At(0, c.end);
        control.OnEndDrag(end);
        EXPECT_EQ(control.State(), c.state);
    }
    // At an end without wrapping nothing changes and nothing is raised.
    int raised = 0;
    engine::Tracked listener;
    control.StateChange.Add(&listener, [&](int, int) { ++raised; });
    // Puts the control at its upper end without raising the event, so a count above 0 could come
    // just from the increase that follows.
    control.SetStateWithoutEvent(2);
    control.IncreaseState();
    EXPECT_EQ(control.State(), 2);
    EXPECT_EQ(raised, 0);
}

TEST_F(GearStickTest, EveryPlacementOfTheLeverAndEveryQuietShiftIsLogged) {
    // A slot 200 high centred at 100 and a lever 50 high: the lever travels from 32.5 to 167.5.
    auto& slot = Element("Slot", {40, 200});
    // The lever's two places lie 67.5 either side of this centre: 100 - 67.5 = 32.5 and 100 + 67.5
    // = 167.5.
    slot.GetComponent<engine::RectTransform>()->SetAnchoredPosition({0, 100});
    auto& lever = Element("Lever", {40, 50});
    auto& shifter = Element("Shifter", {90, 190}).AddComponent<GearStick>([&](GearStick& g) {
        g.maxState = 1;
        g.minState = 0;
        g.defaultState = 1;
        g.stickModel = lever.GetComponent<engine::RectTransform>();
        g.backgroundModel = slot.GetComponent<engine::RectTransform>();
    });
    // Empties the log of what the set-up wrote, so the next reading holds just what this lever
    // causes.
    log.Take(engine::LogLevel::Info);
    RunFrames(1);
    // The lever is first placed at the upper end because its default state is 1. Other lines may
    // be logged in the same frame, so this looks for one line among them.
    EXPECT_THAT(log.Take(engine::LogLevel::Info), ::testing::Contains(">>>>>>>>> (0, 167.5)"));
    shifter.SetStateWithoutEvent(0);
    // Nothing else runs between the two readings, so here the exact lines and their order are
    // checked: the shift first, then the placement. A shift without an event still moves the
    // lever.
    EXPECT_THAT(log.Take(engine::LogLevel::Info), ::testing::ElementsAre("Shifter:True", ">>>>>>>>> (0, 32.5)"));
    EXPECT_FLOAT_EQ(lever.GetComponent<engine::RectTransform>()->AnchoredPosition().y, 32.5f);
}

} // namespace
} // namespace holdvane
