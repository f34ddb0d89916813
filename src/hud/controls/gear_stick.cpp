/*
 * Moves a lever on the HUD and turns its release into a gear command, a camera change and a
 * StateChange event, which the indicator answers by switching its two objects. Dragging moves the
 * lever's picture alone; the state steps on release, through the base class into the overridden
 * OnStateChange. The gear is also held in static members, so a lever that starts or is enabled
 * later takes it up again. The two flag-driven components share a pattern: they note the element's
 * untouched layout first, then apply the flag at creation and on each change.
 */
#include "hud/controls/gear_stick.h"

#include "data/service/data_service_interface.h"
#include "engine/canvas/rect_transform.h"
#include "engine/core/log.h"
#include "engine/physics/rigidbody.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene_object.h"
#include "framework/core/core.h"
#include "match/game_manager.h"
#include "match/rewind/game_state_recorder.h"
#include "presentation/cameras/camera_settings_manager.h"
#include "ui/input/player_input.h"
#include "vehicle/car_proximity_sensor.h"
#include "vehicle/vehicle.h"

#include <algorithm>

namespace holdvane {

namespace {

// Reads y for anything but x, so callers rule out Axis::z first.
float Along(engine::Vector2 v, StateControll::Axis axis) {
    return axis == StateControll::Axis::x ? v.x : v.y;
}

void SetAlong(engine::Vector2& v, StateControll::Axis axis, float value) {
    (axis == StateControll::Axis::x ? v.x : v.y) = value;
}

// Never returns null, so callers use the result unchecked. Without a data service or a property,
// the caller gets a false flag of its own that is tied to no storage.
std::shared_ptr<Velmoran::SmartProperty<bool>> StoredFlag(const std::string& key) {
    const auto& data = Velmoran::Core::Data;
    if (!data)
        return std::make_shared<Velmoran::SmartProperty<bool>>(false);
    auto property = data->GetProperty<bool>(key, false, data->CloudOrDefaultContainer());
    return property ? property : std::make_shared<Velmoran::SmartProperty<bool>>(false);
}

} // namespace

// Length of the whole velocity, so sliding sideways or falling counts as moving too. With no car
// the result is 0, which leaves the lever unlocked for any positive limit.
float GearStick::CarSpeed() {
    const auto manager = GameManager::Instance();
    const auto vehicle = manager ? manager->Vehicle() : engine::Ref<Vehicle>();
    if (!vehicle)
        return 0;
    const auto body = vehicle->GetComponent<engine::Rigidbody>();
    return body ? engine::Length(body->Velocity()) : 0.f;
}

void GearStick::OnStart() {
    // Equal states make OnStateChange send no gear command, and isStarted is still false, so the
    // default does not overwrite the kept gear.
    state = lastState = defaultState;
    OnStateChange();
    if (const auto manager = GameManager::Instance())
        manager->LevelLoaded.Add(this, &GearStick::OnLevelLoaded);
    if (stickModel && backgroundModel && axis != Axis::z) {
        // Travel is the scaled slot less the lever's own length, centred on the slot. With a slot
        // of 200 at 0, a lever of 40 and a factor of 0.925, inclination is 185 - 40 = 145 and
        // basePosition is -(92.5 - 20) = -72.5, so the lever runs from -72.5 to 72.5.
        const float slotHalf = Along(backgroundModel->Size(), axis) / 2;
        const float leverHalf = Along(stickModel->Size(), axis) / 2;
        const float centre = Along(backgroundModel->AnchoredPosition(), axis);
        inclination = 2 * slotHalf * rendererSizeNultiplier - 2 * leverHalf;
        basePosition = centre - (slotHalf * rendererSizeNultiplier - leverHalf);
    }
    // Placed again because the OnStateChange above ran before the travel was measured.
    PlaceLever();
    isStarted = true;
    // Called by hand once isStarted is set, since an enable before the start returns early and
    // would leave the kept gear unused.
    OnEnable();
}

void GearStick::OnEnable() {
    if (!isStarted)
        return;
    // Taking up the kept gear is not a shift: with both values equal, listeners are told but the
    // input gets no command.
    state = lastState = gearKept ? gearState : defaultState;
    OnStateChange();
}

void GearStick::OnDestroy() {
    if (const auto manager = GameManager::Instance())
        manager->LevelLoaded.RemoveAll(this);
}

void GearStick::OnLevelLoaded() {
    if (!Object().ActiveInHierarchy())
        return;
    // Equal values suppress the command in OnStateChange, which is why GearUp is sent explicitly
    // at the end.
    state = lastState = defaultState;
    OnStateChange();
    gearState = state;
    gearKept = true;
    Velmoran::PlayerInput::Instance().GearUp();
}

// Replaces the base version without calling it, so it raises StateChange itself. The lever is
// placed first, and listeners therefore find it in its new position.
void GearStick::OnStateChange() {
    if (state > lastState)
        Velmoran::PlayerInput::Instance().GearUp();
    else if (state < lastState)
        Velmoran::PlayerInput::Instance().GearDown();
    if (isStarted) {
        gearState = state;
        gearKept = true;
    }
    PlaceLever();
    StateChange.Raise(state, lastState);
}

void GearStick::PlaceLever() {
    // Equal limits would make the division below one by zero.
    if (!stickModel || axis == Axis::z || maxState == minState)
        return;
    engine::Vector2 position = stickModel->AnchoredPosition();
    // Maps the state linearly onto the travel: with limits 0 and 1, state 0 gives basePosition and
    // state 1 gives basePosition + inclination. The casts keep a middle state from being cut to 0
    // by integer division.
    const float share = static_cast<float>(state - minState) / static_cast<float>(maxState - minState);
    SetAlong(position, axis, basePosition + share * inclination);
    stickModel->SetAnchoredPosition(position);
    engine::LogInfo(">>>>>>>>> ({}, {})", position.x, position.y);
}

// Keeps the gear and moves the lever, but sends no gear command and raises no StateChange. The
// value is not clamped, so it has to lie between minState and maxState for the lever to stay in
// its slot.
void GearStick::SetStateWithoutEvent(int newState) {
    StateControll::SetStateWithoutEvent(newState);
    if (isStarted) {
        gearState = newState;
        gearKept = true;
    }
    engine::LogInfo("{}:{}", Object().Name(), isStarted ? "True" : "False");
    PlaceLever();
}

// Empty on purpose of the override: the base versions of this and OnEndDrag step the state, which
// would add a second shift to the one made on release.
void GearStick::OnPointerDown(engine::PointerEventData&) {}

void GearStick::OnEndDrag(engine::PointerEventData&) {}

void GearStick::OnDrag(engine::PointerEventData& data) {
    if (!stickModel || axis == Axis::z)
        return;
    engine::Vector2 position = stickModel->AnchoredPosition();
    const auto canvasScale = stickModel->GetTransform().WorldScale();
    const float scale = axis == Axis::x ? canvasScale.x : canvasScale.y;
    // The pointer's delta is divided by the canvas scale to get the lever's own units: 30 at a
    // scale of 1.5 moves it by 20. A scale of 0 counts as 1.
    const float moved = Along(data.delta, axis) / (scale != 0 ? scale : 1.f);
    // std::clamp needs its lower bound not above the upper one, so inclination must not be
    // negative: the lever may be no longer than the scaled slot.
    SetAlong(position, axis, std::clamp(Along(position, axis) + moved, basePosition, basePosition + inclination));
    stickModel->SetAnchoredPosition(position);
}

void GearStick::OnPointerUp(engine::PointerEventData&) {
    // While the match is rewound (or its recorder idle) the car must not change gear under the player.
    if (GameStateRecorder::Exists() &&
        GameStateRecorder::Instance()->State() != GameStateRecorder::RecorderState::Recording)
        return;
    // A refused shift snaps the dragged lever back to its gear. With a limit of 7, a speed of 7 is
    // refused and 6.9 is accepted.
    if (lockWhileCarMoving && CarSpeed() >= maximumVelocityForShift) {
        PlaceLever();
        return;
    }
    auto& cameras = CameraSettingsManager::Instance();
    // The current gear alone decides the direction; how far the lever was dragged plays no part. A
    // state between the two ends does nothing here.
    if (state == maxState) {
        // Has to be read before the camera is turned, or Front itself would be remembered.
        _lastPosition = cameras.CurrentCameraPosition();
        cameras.SetCameraPosition(RelativeCameraPosition::Front);
        DecreaseState();
    } else if (state == minState) {
        // Bonnet is the one view restored as it was; any other remembered view becomes Back.
        cameras.SetCameraPosition(_lastPosition == RelativeCameraPosition::Bonnet ? RelativeCameraPosition::Bonnet
                                                                                  : RelativeCameraPosition::Back);
        IncreaseState();
    }
}

void GearStick::Describe(engine::TypeBuilder<GearStick>& type) {
    type.Name("Holdvane.UI.GearStick");
    type.Base<StateControll>();
    type.Field("stickModel", &GearStick::stickModel);
    type.Field("backgroundModel", &GearStick::backgroundModel);
    type.Field("lockWhileCarMoving", &GearStick::lockWhileCarMoving);
    type.Field("maximumVelocityForShift", &GearStick::maximumVelocityForShift);
    type.Field("rendererSizeNultiplier", &GearStick::rendererSizeNultiplier);
    type.Command("BasePosition", &GearStick::BasePosition);
    type.Command("Inclination", &GearStick::Inclination);
}

void GearIndicator::OnCreate() {
    if (gearStick)
        gearStick->StateChange.Add(this, [this](int, int) { Refresh(); });
}

// Reads the state afresh, so the objects are right even if no StateChange has been raised yet.
void GearIndicator::OnEnable() {
    Refresh();
}

void GearIndicator::OnDestroy() {
    if (gearStick)
        gearStick->StateChange.RemoveAll(this);
}

void GearIndicator::Refresh() {
    if (!gearStick || states.size() < 2)
        return;
    // Reverse is the literal state 0, not minState, so the lever needs 0 as its reverse state.
    const bool reverse = gearStick->State() == 0;
    if (states[0])
        states[0]->SetActive(reverse);
    if (states[1])
        states[1]->SetActive(!reverse);
}

void GearIndicator::Describe(engine::TypeBuilder<GearIndicator>& type) {
    type.Name("Holdvane.UI.GearIndicator");
    type.Base<engine::Component>();
    type.Field("gearStick", &GearIndicator::gearStick);
    type.Field("states", &GearIndicator::states);
}

void FlipOnInverseSteering::OnCreate() {
    property = StoredFlag(propertyName);
    property->ValueChanged.Add(this, &FlipOnInverseSteering::Apply);
    // Pivot and scale must be noted before the first Apply, which derives both results from these
    // unmirrored values.
    if (const auto rect = GetComponent<engine::RectTransform>())
        pivotX = rect->Pivot().x;
    scaleX = GetTransform().LocalScale().x;
    Apply(property->Value());
}

void FlipOnInverseSteering::OnDestroy() {
    if (property)
        property->ValueChanged.RemoveAll(this);
}

void FlipOnInverseSteering::Apply(bool value) {
    const auto rect = GetComponent<engine::RectTransform>();
    // Read before the pivot and local position are written and put back last, so that neither
    // write shifts the element.
    const engine::Vector2 anchored = rect ? rect->AnchoredPosition() : engine::Vector2{};
    engine::Vector3 scale = GetTransform().LocalScale();
    // Built from the noted scale, not the current one, so applying the same value twice does not
    // flip it back.
    scale.x = value ? -scaleX : scaleX;
    GetTransform().SetLocalScale(scale);
    if (rect) {
        engine::Vector2 pivot = rect->Pivot();
        pivot.x = pivotX;
        // A mirrored element turns about its pivot. With pivot 0, width 100 and anchor 50 it
        // covers 50 to 150; mirrored about pivot 1 it still does. A centred pivot needs no change,
        // and the comparison is exact, so only 0 and 1 are swapped.
        if (value && pivotX == 1)
            pivot.x = 0;
        else if (value && pivotX == 0)
            pivot.x = 1;
        rect->SetPivot(pivot);
    }
    engine::Vector3 local = GetTransform().LocalPosition();
    local.z = 0;
    GetTransform().SetLocalPosition(local);
    if (rect)
        rect->SetAnchoredPosition(anchored);
}

void FlipOnInverseSteering::Describe(engine::TypeBuilder<FlipOnInverseSteering>& type) {
    type.Name("Holdvane.UI.FlipOnInverseSteering");
    type.Base<engine::Component>();
    type.Field("propertyName", &FlipOnInverseSteering::propertyName);
}

void OffsetOnBoolProperty::OnCreate() {
    property = StoredFlag(propertyName);
    property->ValueChanged.Add(this, &OffsetOnBoolProperty::Apply);
    // Noted before Apply can add the offset.
    if (const auto rect = GetComponent<engine::RectTransform>())
        anchoredPosition = rect->AnchoredPosition();
    Apply(property->Value());
}

void OffsetOnBoolProperty::OnDestroy() {
    if (property)
        property->ValueChanged.RemoveAll(this);
}

void OffsetOnBoolProperty::Apply(bool value) {
    // Starts from the noted position each time, so repeated changes do not add up: base 10 with
    // offset 40 gives 50 when on and 10 when off.
    if (const auto rect = GetComponent<engine::RectTransform>())
        rect->SetAnchoredPosition(value ? anchoredPosition + offset : anchoredPosition);
}

void OffsetOnBoolProperty::Describe(engine::TypeBuilder<OffsetOnBoolProperty>& type) {
    type.Name("Holdvane.UI.OffsetOnBoolProperty");
    type.Base<engine::Component>();
    type.Field("propertyName", &OffsetOnBoolProperty::propertyName);
    type.Field("offset", &OffsetOnBoolProperty::offset);
}

} // namespace holdvane
