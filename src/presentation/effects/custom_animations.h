#pragma once

#include "engine/core/ref.h"
#include "engine/math/curve.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector.h"
#include "engine/scene/component.h"
#include "presentation/effects/custom_animation.h"
#include "presentation/effects/disable_controller.h"

#include <string>
#include <vector>

namespace engine {
class ParticleSystem;
class SceneObject;
} // namespace engine

namespace holdvane {

class CollectionObject;
class IPoolObject;

/// The shared start and stop of a custom animation: its routine runs on the shared per-frame scheduler.
class CustomAnimationBase : public engine::Component, public ICustomAnimation {
public:
    void Play() override;
    void Stop() override;
    bool Playing() const { return AnimInstance && !AnimInstance.IsFinished(); }

    static void Describe(engine::TypeBuilder<CustomAnimationBase>& type);

protected:
    /// The running animation goes with the component.
    void OnDestroy() override;
    virtual void InitAnimation() {}
    /// Ends at once in the base.
    virtual engine::Routine Anim();

    engine::Routine AnimInstance;
};

/// Follows a curve over `duration` seconds, one value a frame, then its end value.
class CustomCurveAnimation : public CustomAnimationBase {
public:
    engine::Curve curve;
    float duration = 1; ///< s

    static void Describe(engine::TypeBuilder<CustomCurveAnimation>& type);

protected:
    engine::Routine Anim() override;
    virtual void ApplyFrame(float /*progress*/) {}
    virtual void AnimationFinished() {}
};

/// Moves its object between two local positions by the curve's value, overshooting where the curve does.
class CustomPositionAnimation : public CustomCurveAnimation {
public:
    engine::Vector3 startPosition{0};
    engine::Vector3 endPosition{0};

    static void Describe(engine::TypeBuilder<CustomPositionAnimation>& type);

protected:
    void InitAnimation() override;
    void ApplyFrame(float progress) override;

private:
    engine::Ref<engine::Transform> myTransform;
};

/// Plays a copy of a shared gameplay particle at its object after `delay` seconds.
class CustomParticleAnimation : public CustomAnimationBase {
public:
    std::string particleID;
    float delay = 0; ///< s

    static void Describe(engine::TypeBuilder<CustomParticleAnimation>& type);

protected:
    void InitAnimation() override;
    engine::Routine Anim() override;

private:
    engine::Ref<engine::SceneObject> particle;
};

/// Plays its listed animations when a projectile is spent, in place of returning it to its pool at once. It is the
/// object's disable controller, so whoever switches the object off through one plays them.
class OnDisableController : public engine::Component, public IDisableController {
public:
    std::vector<engine::Ref<engine::Component>> animations;

    /// Entries that are missing or are no custom animation are skipped.
    void Disable() override;

    static void Describe(engine::TypeBuilder<OnDisableController>& type);
};

/// Lets a pooled object's particle effects play out after the object has gone back to its pool: they are set
/// free where they are, the copy waits out of use for `Delay` seconds, and then they are put back.
class ParticleDelayAndDisable : public engine::Component, public ICustomAnimation {
public:
    struct ParticleInfo {
        engine::Ref<engine::Transform> transform, parent;
        engine::Vector3 localPosition{0}, localScale{1};
        engine::Quaternion localRotation{1, 0, 0, 0};
        engine::Ref<engine::ParticleSystem> particle;
        bool defaultLoop = true;
        float defaultSimulationSpeed = 1;
    };

    void Play() override;
    /// The release runs to its end.
    void Stop() override {}

    std::vector<engine::Ref<engine::Transform>> particles;
    float Delay = 3;                  ///< s before the effects are put back
    bool disableLoop = false;         ///< let looping effects run out
    float disableSimulationSpeed = 0; ///< simulation speed while set free; 0 keeps it

    static void Describe(engine::TypeBuilder<ParticleDelayAndDisable>& type);

protected:
    void OnCreate() override;
    void OnStart() override;

private:
    engine::Routine Release();

    std::vector<ParticleInfo> transforms;
    IPoolObject* poolObject = nullptr;
};

/// Shrinks its object away in half a second, swelling a little first, then recycles it into its pool.
class ScaleDownAndDisable : public CustomAnimationBase {
public:
    static void Describe(engine::TypeBuilder<ScaleDownAndDisable>& type);

protected:
    void OnStart() override;
    engine::Routine Anim() override;

private:
    IPoolObject* poolObject = nullptr;
};

/// Shrinks a collected thing away in a quarter second, then recycles the collectible's copy.
class ScaleDownOnCollected : public CustomAnimationBase {
public:
    static void Describe(engine::TypeBuilder<ScaleDownOnCollected>& type);

protected:
    void OnCreate() override;
    void OnStart() override;
    void OnDestroy() override;
    engine::Routine Anim() override;

private:
    engine::Ref<CollectionObject> myObject;
};

/// Switches its object on at scale 0 and springs it up to full size in a second.
class ScaleUpAndEnable : public CustomAnimationBase {
public:
    static void Describe(engine::TypeBuilder<ScaleUpAndEnable>& type);

protected:
    void OnDisable() override;
    engine::Routine Anim() override;
};

/// Springs its object up to full size in a second every time it is enabled.
class ScaleUpOnEnable : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<ScaleUpOnEnable>& type);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    engine::Routine routine;
};

} // namespace holdvane
