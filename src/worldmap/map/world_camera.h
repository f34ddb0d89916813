#pragma once

#include "engine/math/vector.h"
#include "engine/scene/component.h"

#include <vector>

namespace engine {
class Camera;
class Transform;
} // namespace engine

namespace holdvane::VoxelLevel {

class WorldCar;
class WorldSpline;

/// The world map's camera rig: it sits on `cameraTarget`, which rides with the map car, turns smoothly to face along
/// the camera path at the car's parameter, and its camera looks at the target.
class WorldCamera : public engine::Component {
public:
    static inline engine::Ref<WorldCamera> Instance;

    void PlaceCamera(int index);
    engine::Vector3 GetPosition(bool local, float t) const;
    void MoveNext();
    void MoveBack();
    void MoveForward();
    void MoveBackward();

    int index = 0;
    float speed = 3; ///< share of the turn per second
    bool move = false;
    engine::Ref<engine::Transform> cameraTarget;
    engine::Ref<WorldSpline> cameraSplineInstance;
    std::vector<engine::Vector3> points;
    float splineFactor = 1;
    float nextPos = 0;
    bool resetPos = true;
    float curPos = 0;
    bool forward = true;
    engine::Ref<engine::Camera> cam;
    engine::Ref<WorldCar> car;

    static void Describe(engine::TypeBuilder<WorldCamera>& type);

protected:
    void OnCreate() override;
    void OnStart() override;
    void OnDestroy() override;
    void OnLateFrame() override;

private:
    void OnChallengesShown();
    /// Straight to the pose it turns towards.
    void Settle();
};

} // namespace holdvane::VoxelLevel
