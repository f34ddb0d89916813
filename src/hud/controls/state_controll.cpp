/*
 * Keeps an integer state and steps it from pointer positions or from direct calls. Decide picks a
 * direction, IncreaseState or DecreaseState works out the next value, and the virtual
 * OnStateChange announces it, which is where derived controls add their own effects. A step that
 * leads nowhere stops before the announcement. SetStateWithoutEvent skips it altogether.
 */
#include "hud/controls/state_controll.h"

#include "engine/canvas/canvas.h"
#include "engine/core/log.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"

#include <cmath>

namespace holdvane {

void StateControll::OnStart() {
    ResetState();
}

// Announces the default even if it was already set, with equal old and new values, so a listener
// that compares them sees no direction.
void StateControll::ResetState() {
    state = lastState = defaultState;
    OnStateChange();
}

// With limits 0 and 1, state 0 goes to 1. From 1 it wraps to 0 if rotation is allowed; otherwise
// next stays 1 and no event is raised.
void StateControll::IncreaseState() {
    int next = state;
    if (state < maxState)
        next = state + 1;
    else if (allowRotateState)
        next = minState;
    if (next == state)
        return;
    // Both values are set before OnStateChange, since overrides and listeners compare them.
    lastState = state;
    state = next;
    OnStateChange();
}

void StateControll::DecreaseState() {
    int next = state;
    if (state > minState)
        next = state - 1;
    else if (allowRotateState)
        next = maxState;
    if (next == state)
        return;
    lastState = state;
    state = next;
    OnStateChange();
}

// Takes the value unclamped and leaves out OnStateChange, so whatever an override does there, such
// as switching objects, does not happen either.
void StateControll::SetStateWithoutEvent(int newState) {
    lastState = state;
    state = newState;
}

void StateControll::OnStateChange() {
    StateChange.Raise(state, lastState);
}

void StateControll::OnPointerUp(engine::PointerEventData& data) {
    wasMoving = false;
    touchDownPosition = data.position;
}

void StateControll::OnPointerDown(engine::PointerEventData& data) {
    if (!wasMoving)
        Decide(data.position);
}

void StateControll::OnDrag(engine::PointerEventData&) {}

void StateControll::OnEndDrag(engine::PointerEventData& data) {
    wasMoving = true;
    Decide(data.position);
}

// On z it logs an error and leaves the coordinate unwritten; the caller must check the result
// before using it.
bool StateControll::Coordinate(engine::Vector2 point, Axis axis, float& coordinate) {
    switch (axis) {
    case Axis::x: coordinate = point.x; return true;
    case Axis::y: coordinate = point.y; return true;
    default: engine::LogError("StateControll: axis {} is not a screen axis", static_cast<int>(axis)); return false;
    }
}

// Brings the control into the pointer's screen space so that the two can be compared. Without a
// canvas above it, world x and y are taken as screen coordinates.
engine::Vector2 StateControll::ScreenPosition() const {
    const engine::Vector3 world = GetTransform().Position();
    if (const auto canvas = GetComponentInParent<engine::Canvas>())
        return canvas->WorldToScreen(world);
    return {world.x, world.y};
}

void StateControll::Decide(engine::Vector2 pointer) {
    float a = 0, r = 0, c = 0;
    // With axis z the touch is dropped here, before any step.
    if (!Coordinate(pointer, axis, a) || !Coordinate(touchDownPosition, axis, r) ||
        !Coordinate(ScreenPosition(), axis, c))
        return;
    // With a minimum of 5, a move from 100 to 130 is a swipe and increases the state. A move from
    // 100 to 103 is too short, so the control's own place decides: at 110 it lies above 103, and
    // the state decreases. A touch exactly on the control's coordinate decreases too.
    if (std::fabs(a - r) >= minimumSlideDistance) {
        if (a > r)
            IncreaseState();
        else if (a < r)
            DecreaseState();
    } else if (a > c) {
        IncreaseState();
    } else {
        DecreaseState();
    }
}

void StateControll::Describe(engine::TypeBuilder<StateControll>& type) {
    type.Name("Holdvane.UI.StateControll");
    type.Base<engine::Component>();
    type.Field("maxState", &StateControll::maxState);
    type.Field("minState", &StateControll::minState);
    type.Field("defaultState", &StateControll::defaultState);
    type.Field("axis", &StateControll::axis);
    type.Field("allowRotateState", &StateControll::allowRotateState);
    type.Field("minimumSlideDistance", &StateControll::minimumSlideDistance);
    type.Command("IncreaseState", &StateControll::IncreaseState);
    type.Command("DecreaseState", &StateControll::DecreaseState);
    type.Command("ResetState", &StateControll::ResetState);
    type.Command("SetStateWithoutEvent", &StateControll::SetStateWithoutEvent);
    type.Command("State", &StateControll::State);
    type.Command("LastState", &StateControll::LastState);
}

void Describe(engine::TypeBuilder<StateControll::Axis>& type) {
    type.Name("Holdvane.UI.StateControll.Axis");
    type.Value("x", StateControll::Axis::x).Value("y", StateControll::Axis::y).Value("z", StateControll::Axis::z);
}

void EnablingStateControll::OnStateChange() {
    // All objects go off before one comes on, so an object listed for several states still ends up
    // shown.
    for (const auto& object : states)
        if (object)
            object->SetActive(false);
    // A state without an object shows nothing.
    if (state >= 0 && state < static_cast<int>(states.size()) && states[state])
        states[state]->SetActive(true);
    // Called last, so listeners run once the objects have been switched.
    StateControll::OnStateChange();
}

void EnablingStateControll::Describe(engine::TypeBuilder<EnablingStateControll>& type) {
    type.Name("Holdvane.UI.EnablingStateControll");
    type.Base<StateControll>();
    type.Field("states", &EnablingStateControll::states);
}

} // namespace holdvane
