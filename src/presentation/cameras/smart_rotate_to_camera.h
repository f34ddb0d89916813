#pragma once

#include "engine/core/ref.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector.h"
#include "engine/scene/component.h"

namespace holdvane {

class GameManager;

/// Turns its object to face the way the chase camera looks, once the camera has swung far enough away, and eases
/// it round until the two agree again. At the level's start and at every change of view it turns at once.
class SmartRotateToCamera : public engine::Component {
public:
    float startRotationAngle = 20; ///< degrees apart before the object starts to turn
    float rotationDampening = 5;   ///< 1/s

    bool IsRotating() const { return isRotating; }
    /// Faces the camera's way at once.
    void SnapToCamera();

    static void Describe(engine::TypeBuilder<SmartRotateToCamera>& type);

protected:
    void OnCreate() override;
    void OnDestroy() override;
    void OnFrame() override;

private:
    void Subscribe(GameManager& match);

    float currentAngle = 0, lastAngle = 0;
    float lastTime = 0; ///< s of real time
    bool isRotating = false;
    engine::Vector3 cameraForward{0, 0, 1};
    engine::Quaternion targetRotation;
    engine::Ref<GameManager> subscribed;
};

} // namespace holdvane
