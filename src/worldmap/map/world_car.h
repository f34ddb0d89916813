#pragma once

#include "engine/core/event.h"
#include "engine/math/vector.h"
#include "engine/scene/component.h"

#include <vector>

namespace engine {
class SceneObject;
class Transform;
} // namespace engine
namespace Velmoran {
class BezierSplineSerializable;
}

namespace holdvane {
class WheelRotation;
}

namespace holdvane::VoxelLevel {

class WorldSpline;

/// The point that drives round the world map's car path, from the stop of one level group to another. Stop i lies
/// at the spline parameter i / (number of stops); the closer the destination, the faster it starts.
class WorldCar : public engine::Component {
public:
    static inline engine::Ref<WorldCar> Instance;

    void Move(bool value);
    /// At the stop at once, with the camera and the frame's pager there too.
    void PlaceCar(int index);
    /// Starts for that stop.
    void MoveToIndex(int index);
    /// The spline parameter to drive to, reached the shorter way round the loop.
    void SetDestination(float parameter);
    /// The stop nearest the car becomes `setIndex`, and the one after it `nextIndex`.
    void GetIndex();
    /// One stop on in the `forward` direction, wrapping round.
    void AssignIndex();
    /// The path's point at parameter `t`, lowered by `yOffset`.
    engine::Vector3 GetPosition(bool local, float t) const;
    /// The last stop that a page leads to.
    int MaxIndex() const;
    /// How fast the car model turns after the point: faster with more way to go.
    float CurrentRotationSpeed() const;
    bool Moving() const { return move; }
    /// A stored group index that no stop has stands for the first group.
    int ValidIndex(int index) const;

    float speed = 10; ///< share of the remaining way per second, at the destination
    bool move = false;
    engine::Ref<engine::SceneObject> car;
    int setIndex = 0;
    int nextIndex = 0;
    engine::Ref<WorldSpline> carSplineInstance;
    std::vector<engine::Vector3> points;
    float splineFactor = 1;
    float curPos = 0;
    float destination = 0;
    bool forward = true;
    int sign = 1;
    float yOffset = -1;
    float dis = 0;
    float spd = 0;

    engine::Event<> FinishMovement;

    static void Describe(engine::TypeBuilder<WorldCar>& type);

protected:
    void OnCreate() override;
    void OnDestroy() override;
    void OnFrame() override;
    void OnLateFrame() override;

private:
    void Init();
    void SetLastGroup();
    Velmoran::BezierSplineSerializable* Spline() const;
    bool initialized = false;
};

/// The car model on the map: it trails the map car smoothly, stays level, and spins its wheels as it goes. It
/// takes the player's display car, whose tyres stand beside its body.
class WorldCarAnimation : public engine::Component {
public:
    /// Takes the display car: its tyres from its garage component, its body as the pivot.
    void PrepareCar(engine::SceneObject& car);
    void ResetCar();
    bool Prepared() const { return prepared; }

    float speed = 10;        ///< share of the way to the map car per second
    float rotationSpeed = 5; ///< share of the turn per second
    std::vector<engine::Ref<engine::Transform>> wheels;
    engine::Ref<engine::Transform> pivot;
    engine::Ref<engine::Transform> wheelAnchor;
    engine::Ref<WorldCar> worldCar;
    engine::Ref<WheelRotation> wheelRotation;

    static void Describe(engine::TypeBuilder<WorldCarAnimation>& type);

protected:
    void OnStart() override;
    void OnFrame() override;

private:
    bool prepared = false;
};

} // namespace holdvane::VoxelLevel
