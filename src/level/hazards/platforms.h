#pragma once

#include "level/hazards/force_elements.h"

namespace holdvane {

/// A platform moved by an animation or a script that carries the cars standing on it: it measures its own velocity
/// each physics step, and the wheels on it take that as the ground's.
class MovingPlatform : public WheelAffector {
public:
    engine::Vector3 GetVelocityAtPosition(const engine::Vector3& position) override;

    engine::Vector3 previousPosition{0}, currentPosition{0};
    engine::Vector3 Velocity{0}; ///< m/s; kept while the step time is 0

    static void Describe(engine::TypeBuilder<MovingPlatform>& type);

protected:
    void OnStart() override;
    void OnStep() override;
    /// Measures the motion since the last call, over `delta` seconds.
    void Measure(float delta);
};

/// A turning platform: a marker one unit ahead of its centre gives its angular motion, and a point on it moves with
/// that motion scaled by its distance from the centre.
class RotatingPlatform : public WheelAffector {
public:
    engine::Vector3 GetVelocityAtPosition(const engine::Vector3& position) override;

    engine::Vector3 previousAngularPosition{0}, currentAngularPosition{0};
    /// The velocity, relative to the centre, of the point one unit ahead; kept while the frame time is 0.
    engine::Vector3 AngularVelocity{0};
    engine::Ref<engine::Transform> rotatedPosition;
    engine::Vector3 positionFlattened{0};

    static void Describe(engine::TypeBuilder<RotatingPlatform>& type);

protected:
    void OnStart() override;
    void OnFrame() override;
    engine::Vector3 TurningVelocityAt(const engine::Vector3& position) const;
};

/// A platform that both moves and turns, measured each frame.
class MovingRotatingPlatform : public RotatingPlatform {
public:
    engine::Vector3 GetVelocityAtPosition(const engine::Vector3& position) override;

    engine::Vector3 previousPosition{0}, currentPosition{0};
    engine::Vector3 Velocity{0};

    static void Describe(engine::TypeBuilder<MovingRotatingPlatform>& type);

protected:
    void OnStart() override;
    void OnFrame() override;
};

} // namespace holdvane
