#pragma once

#include "engine/math/vector.h"
#include "engine/scene/component.h"

#include <deque>
#include <functional>
#include <memory>

namespace engine {
class CameraTargetGroup;
}

namespace holdvane {

class CarController;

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
    std::size_t QueueSize() const { return Targets.size(); }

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
