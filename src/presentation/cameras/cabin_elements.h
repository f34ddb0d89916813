#pragma once

#include "engine/math/vector.h"
#include "engine/scene/component.h"

#include <deque>
#include <functional>
#include <memory>
#include <vector>

namespace engine {
class Animator;
class Camera;
class CameraTargetGroup;
class PostProcessProfile;
} // namespace engine

namespace holdvane {

class CabinCamera;
class CarController;
class GameManager;
class SunShaftsEffect;

/// Switches its object off in the in-car view and on again outside it.
class DisableInCabin : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<DisableInCabin>& type);

protected:
    void OnCreate() override;
    void OnDestroy() override;
};

/// Hides a part of the car model, such as the roof, in the in-car view.
class HideElementInCabin : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<HideElementInCabin>& type);

protected:
    void OnCreate() override;
    void OnDestroy() override;
};

/// The cabin's steering wheel: it turns with the car's steering while the in-car view is on, returning to the
/// centre on its own smoothing time.
class CabinWheel : public engine::Component {
public:
    bool inverse = false;
    float maxAngle = 180;    ///< degrees each way
    float smooth = 0.5f;     ///< s, turning out
    float backSmooth = 0.1f; ///< s, returning to the centre

    float Angle() const { return rotation.z; }

    static void Describe(engine::TypeBuilder<CabinWheel>& type);

protected:
    void OnStart() override;
    void OnFrame() override;

private:
    engine::Vector3 rotation{0};
    engine::Ref<CarController> controller;
    float velocity = 0;
};

/// Shows its object in the in-car view of cars whose camera settings use mirrors, such as the mirrors' frames.
class EnableInCabView : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<EnableInCabView>& type);

protected:
    void OnCreate() override;
    void OnDestroy() override;
};

/// Plays the cabin's steering animation, forward into a turn and back out of it, while the in-car view is on. The
/// model's animator has the states "Base.Idle", "Base.Right" and "Base.Left", the bools "Left" and "Right" and the
/// float "Speed".
class CabinWheelAnimation : public engine::Component {
public:
    bool inverse = false;
    float smooth = 0.1f;       ///< s, easing into a turn
    float backSmooth = 0.1f;   ///< s, easing back out
    float backSpeed = -1.8f;   ///< animation speed back out of a turn
    float forwardSpeed = 0.4f; ///< animation speed into a turn

    float Speed() const { return speed; }

    static void Describe(engine::TypeBuilder<CabinWheelAnimation>& type);

protected:
    void OnStart() override;
    void OnFrame() override;

private:
    engine::Ref<CarController> controller;
    engine::Ref<engine::Animator> animator;
    float speed = 0;
    float velocity = 0;
};

/// Tilts the in-car view with the device's turns, a little and only for a moment: the tilt drifts back to straight
/// ahead. Nothing happens on a device without a gyroscope.
class CabinAccelerometerCamera : public engine::Component {
public:
    float scale = 0.2f; ///< degrees of tilt per radian per second of turn, each frame

    engine::Vector3 Rotation() const { return rotation; }

    static void Describe(engine::TypeBuilder<CabinAccelerometerCamera>& type);

protected:
    void OnCreate() override;
    void OnFrame() override;

private:
    engine::Vector3 rotation{0}; ///< x and y: the tilt, degrees
    engine::Ref<CabinCamera> cabinCamera;
};

/// Switches the car camera's sun shafts on in the sceneries whose device class allows them, with the rays coming from
/// the object tagged "Sun". Elsewhere the effect stays as the scene set it.
class CarCameraPerformanceHelper : public engine::Component {
public:
    engine::Ref<SunShaftsEffect> sunShafts;

    static void Describe(engine::TypeBuilder<CarCameraPerformanceHelper>& type);

protected:
    void OnStart() override;
    void OnDestroy() override;

private:
    void OnLevelLoaded();

    engine::Ref<GameManager> subscribed;
};

/// Focuses the chase camera's depth of field on the player's car, pushing the focus out and switching the blur off
/// as the car speeds up.
class CameraDoFDinstance : public engine::Component {
public:
    std::vector<std::shared_ptr<engine::PostProcessProfile>> profiles;
    engine::Ref<engine::Camera> carCamera;
    float maxDistance = 16;   ///< m: a farther focus switches the blur off
    float velocityMod = 0.1f; ///< per m/s
    float velocityOffset = 2; ///< m the focus moves out at full speed
    float lerp = 0.1f;        ///< share of the way per frame

    float CurrentDistance() const { return currentD; }
    float CurrentOffset() const { return currentO; }

    static void Describe(engine::TypeBuilder<CameraDoFDinstance>& type);

protected:
    void OnFrame() override;

private:
    float currentD = 0;
    float currentO = 0;
};

/// An aid for placing shots by hand: in play it switches itself and its camera off.
class CameraLootAtEditor : public engine::Component {
public:
    engine::Ref<engine::Transform> target;
    engine::Ref<engine::Camera> camera;

    static void Describe(engine::TypeBuilder<CameraLootAtEditor>& type);

protected:
    void OnEnable() override;
};

/// Stands where its followed object stands, every frame.
class CameraAnchor : public engine::Component {
public:
    engine::Ref<engine::Transform> objectToFollow;

    static void Describe(engine::TypeBuilder<CameraAnchor>& type);

protected:
    void OnFrame() override;
};

/// Short-lived, weighted points of interest for the camera rig's target group; the oldest expires first, at most
/// one a frame.
class ActionFocus : public engine::Component {
public:
    struct TargetInstance {
        bool Active = true;
        engine::Ref<engine::Transform> Target;
        float Weight = 1;
        float Radius = 5;
        float Time = 0;     ///< s on the voxel clock, when made
        float Duration = 6; ///< s
        std::function<float(float)> WeightCalc;
        std::function<float(float)> RadiusCalc;

        float ElapseTime() const { return Time + Duration; }
        float ElapseProgress() const;
    };

    static engine::Ref<ActionFocus> Instance() { return instance; }
    static constexpr float DefaultDuration = 6; ///< s

    /// A `duration` of 0 takes the default; missing functions count as 1.
    std::shared_ptr<TargetInstance> AddFocusTarget(engine::Ref<engine::Transform> target, float weight, float radius,
                                                   float duration = 0, std::function<float(float)> weightCalc = {},
                                                   std::function<float(float)> radiusCalc = {});
    void AddFocusTarget(std::shared_ptr<TargetInstance> entry);
    int QueueSize() const { return static_cast<int>(Targets.size()); }

    engine::Ref<engine::CameraTargetGroup> TargetGroup;

    static void Describe(engine::TypeBuilder<ActionFocus>& type);

protected:
    void OnEnable() override;
    void OnFrame() override;

private:
    static inline engine::Ref<ActionFocus> instance;
    std::deque<std::shared_ptr<TargetInstance>> Targets;
};

} // namespace holdvane
