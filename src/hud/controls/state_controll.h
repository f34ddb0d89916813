#pragma once

#include "engine/canvas/event_system.h"
#include "engine/core/event.h"
#include "engine/core/ref.h"
#include "engine/math/vector.h"
#include "engine/scene/component.h"

#include <cstdint>
#include <vector>

namespace engine {
class SceneObject;
}

namespace holdvane {

/// A control with an integer state between `minState` and `maxState` that a tap or a swipe along one screen axis
/// steps: a swipe of at least `minimumSlideDistance` steps in its direction, a shorter touch steps towards the side
/// of the control it landed on.
class StateControll : public engine::Component,
                      public engine::IPointerDownHandler,
                      public engine::IPointerUpHandler,
                      public engine::IDragHandler,
                      public engine::IEndDragHandler {
public:
    enum class Axis : std::int32_t { x = 0, y = 1, z = 2 };

    void IncreaseState();
    void DecreaseState();
    void ResetState();
    virtual void SetStateWithoutEvent(int state);

    int State() const { return state; }
    int LastState() const { return lastState; }

    void OnPointerDown(engine::PointerEventData& data) override;
    void OnPointerUp(engine::PointerEventData& data) override;
    void OnDrag(engine::PointerEventData& data) override;
    void OnEndDrag(engine::PointerEventData& data) override;

    /// The new state and the one before.
    engine::Event<int, int> StateChange;

    int maxState = 1, minState = 0, defaultState = 0;
    Axis axis = Axis::y;
    /// Stepping past an end wraps round to the other end.
    bool allowRotateState = false;
    float minimumSlideDistance = 5; ///< px

    static void Describe(engine::TypeBuilder<StateControll>& type);

protected:
    void OnStart() override;
    virtual void OnStateChange();
    /// Steps by where the pointer is against where it went down and where the control sits.
    void Decide(engine::Vector2 pointer);
    /// The pointer's coordinate on `axis`; none for z, which is no screen axis.
    static bool Coordinate(engine::Vector2 point, Axis axis, float& coordinate);
    engine::Vector2 ScreenPosition() const;

    int state = 0, lastState = 0;
    bool wasMoving = false;
    engine::Vector2 touchDownPosition{};
};

void Describe(engine::TypeBuilder<StateControll::Axis>& type);

/// A stepped control that shows one object per state, indexed by the state's value.
class EnablingStateControll : public StateControll {
public:
    std::vector<engine::Ref<engine::SceneObject>> states;

    static void Describe(engine::TypeBuilder<EnablingStateControll>& type);

protected:
    void OnStateChange() override;
};

} // namespace holdvane
