#pragma once

#include "engine/math/vector.h"
#include "engine/scene/component.h"

namespace engine {
class Rigidbody;
class VirtualCamera;
} // namespace engine

namespace holdvane {

class DriftPointsManager;
class GameplayValueCache;
class StuntCheck;
class Vehicle;

/// Steers the follow target of the match camera: it rides on the car and turns, once the car has gone faster than
/// 7 m/s for a while, towards the direction of travel, so that the view swings behind a drifting car.
class CameraRotationSwipe : public engine::Component {
public:
    static engine::Ref<CameraRotationSwipe> Instance();

    void SetCar(Vehicle& car);

    float rotationSpeed = 10; ///< 1/s
    engine::Ref<engine::Transform> target;
    /// The match camera, whose follow offset the view presets change.
    engine::Ref<engine::VirtualCamera> transposer;
    /// Set while the car turns back by itself: the view keeps to the car's nose.
    bool turnBackActive = false;
    float turnBackBoost = 1;
    bool steerHelper = true;
    float driftFactor = 25; ///< Slip that turns the view fully to the car's nose.

    static void Describe(engine::TypeBuilder<CameraRotationSwipe>& type);

private:
    void OnCreate() override;
    void OnDestroy() override;
    void OnFrame() override;

    engine::Ref<Vehicle> car;
    engine::Ref<engine::Rigidbody> body;
    engine::Ref<GameplayValueCache> values;
    engine::Ref<StuntCheck> stunts;
    engine::Ref<DriftPointsManager> drift;
    float backDuration = 0; ///< s above 7 m/s
    engine::Vector3 lookTarget;
    float dirSign = 0;

    static inline engine::Ref<CameraRotationSwipe> instance;
};

} // namespace holdvane
