#pragma once

#include "engine/core/ref.h"
#include "framework/util/smart_property.h"
#include "hud/controls/state_controll.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {
class RectTransform;
class SceneObject;
} // namespace engine

namespace holdvane {

enum class RelativeCameraPosition : std::int32_t;

/// The car's forward and reverse lever: `maxState` is the forward gear and `minState` reverse. A release shifts,
/// unless the car moves at `maximumVelocityForShift` or faster; shifting into reverse turns the camera to look
/// back over the car's nose, and shifting out brings the earlier view back. Gear changes go to the player's input.
/// The gear outlives the match, until the next level load puts the lever back to `defaultState`.
class GearStick : public StateControll {
public:
    void SetStateWithoutEvent(int state) override;
    void OnPointerDown(engine::PointerEventData& data) override;
    void OnPointerUp(engine::PointerEventData& data) override;
    void OnDrag(engine::PointerEventData& data) override;
    void OnEndDrag(engine::PointerEventData& data) override;

    /// The travel of the lever: its lowest position along `axis`, and the length of the way up.
    float BasePosition() const { return basePosition; }
    float Inclination() const { return inclination; }

    /// The lever and its slot.
    engine::Ref<engine::RectTransform> stickModel, backgroundModel;
    bool lockWhileCarMoving = true;
    float maximumVelocityForShift = 7; ///< m/s
    /// The share of the slot that the lever travels over.
    float rendererSizeNultiplier = 0.925f;

    /// The gear kept across matches of one run; only once a started lever has set it, so that the very first lever
    /// starts in its own default gear, not in reverse.
    static inline int gearState = 0;
    static inline bool gearKept = false;

    static void Describe(engine::TypeBuilder<GearStick>& type);

protected:
    void OnStart() override;
    void OnEnable() override;
    void OnDestroy() override;
    void OnStateChange() override;

private:
    void OnLevelLoaded();
    void PlaceLever();
    /// The speed of the match's car; 0 without one.
    static float CarSpeed();

    float inclination = 0, basePosition = 0;
    bool isStarted = false;
    RelativeCameraPosition _lastPosition{1};
};

/// Shows which of the two gears the lever is in: `states[0]` in reverse (state 0), `states[1]` otherwise.
class GearIndicator : public engine::Component {
public:
    engine::Ref<GearStick> gearStick;
    std::vector<engine::Ref<engine::SceneObject>> states;

    static void Describe(engine::TypeBuilder<GearIndicator>& type);

private:
    void OnCreate() override;
    void OnEnable() override;
    void OnDestroy() override;
    void Refresh();
};

/// Mirrors a HUD element for the other hand when a stored flag (the steering hand) is on: the horizontal scale turns
/// round and a pivot at one edge moves to the other, so the element stays where it was anchored.
class FlipOnInverseSteering : public engine::Component {
public:
    std::string propertyName = "carSteeringHand";

    static void Describe(engine::TypeBuilder<FlipOnInverseSteering>& type);

private:
    void OnCreate() override;
    void OnDestroy() override;
    void Apply(bool value);

    float scaleX = 1, pivotX = 0.5f;
    std::shared_ptr<Velmoran::SmartProperty<bool>> property;
};

/// Shifts a HUD element by `offset` while a stored flag is on.
class OffsetOnBoolProperty : public engine::Component {
public:
    std::string propertyName = "carSteeringHand";
    engine::Vector2 offset{};

    static void Describe(engine::TypeBuilder<OffsetOnBoolProperty>& type);

private:
    void OnCreate() override;
    void OnDestroy() override;
    void Apply(bool value);

    engine::Vector2 anchoredPosition{};
    std::shared_ptr<Velmoran::SmartProperty<bool>> property;
};

} // namespace holdvane
