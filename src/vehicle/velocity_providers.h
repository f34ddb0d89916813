#pragma once

#include "engine/core/ref.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector.h"
#include "engine/scene/component.h"

namespace engine {
class Rigidbody;
template <class T>
class TypeBuilder;
} // namespace engine

namespace holdvane {

class GameplayValueCache;

/// Where a car's motion is read from by what only shows it, such as the spinning wheels of a car simulated
/// elsewhere. Implemented by components on the car.
class IGetVelocity {
public:
    virtual ~IGetVelocity() = default;
    /// m/s
    virtual engine::Vector3 GetVelocity() = 0;
    /// rad/s
    virtual engine::Vector3 GetAngularVelocity() = 0;
    /// The first component of `object` that provides a car's motion; null when none does.
    static IGetVelocity* Find(const engine::SceneObject& object);
};

/// The car's cached values, which follow the synchronised pose for a car simulated elsewhere.
class GetGameplayValueCacheVelocity : public engine::Component, public IGetVelocity {
public:
    engine::Vector3 GetVelocity() override;
    engine::Vector3 GetAngularVelocity() override;

    static void Describe(engine::TypeBuilder<GetGameplayValueCacheVelocity>& type);

protected:
    void OnStart() override;

private:
    engine::Ref<GameplayValueCache> gvc;
};

/// The velocities of the rigid body on the object or its parents.
class GetWheelRigidbodyVelocity : public engine::Component, public IGetVelocity {
public:
    engine::Vector3 GetVelocity() override;
    engine::Vector3 GetAngularVelocity() override;

    static void Describe(engine::TypeBuilder<GetWheelRigidbodyVelocity>& type);

protected:
    void OnStart() override;

private:
    engine::Ref<engine::Rigidbody> rb;
};

/// The motion of the object's own transform, sampled once a frame.
class GetWheelTransformVelocity : public engine::Component, public IGetVelocity {
public:
    /// The move between the last two frames over the frame's time.
    engine::Vector3 GetVelocity() override;
    /// The turn since the last frame's sample, to whole degrees about each axis taken the short way round, over the
    /// frame's time.
    engine::Vector3 GetAngularVelocity() override;

    static void Describe(engine::TypeBuilder<GetWheelTransformVelocity>& type);

protected:
    void OnStart() override;
    void OnFrame() override;

private:
    engine::Quaternion lastRot{1, 0, 0, 0};
    engine::Vector3 prevPos{0}, curPos{0};
};

} // namespace holdvane
