#pragma once

#include "engine/core/ref.h"
#include "engine/math/vector.h"
#include "engine/scene/component.h"
#include "presentation/cameras/camera_settings_manager.h"

namespace engine {
class Camera;
class Transform;
} // namespace engine

namespace holdvane {

/// Keeps a HUD element over a world object: the object's spot through the gameplay camera, placed in front of the
/// HUD camera. It can hold the element inside the screen and turn it into an edge pointer, and it follows the switch
/// between the outside and the cabin camera.
class TranslatePosition : public engine::Component {
public:
    /// Projects through the chase camera or the cabin camera, with that view's offset.
    void SetWorldCamera(CameraSettingsManager::CameraType cameraType);
    void HandleCameraPositionChanged(RelativeCameraPosition relativePosition,
                                     CameraSettingsManager::CameraType cameraType);
    /// Where the element goes, in world space.
    engine::Vector3 CalculatePosition();
    void SetScale();

    /// The turn about z of a pointer at screen point `s` on a screen of `size` pixels: it points down at 0.
    static float PointerAngle(engine::Vector2 s, engine::Vector2 size);

    engine::Ref<engine::Camera> guiCam;
    engine::Ref<engine::Camera> worldCam;
    engine::Ref<engine::Transform> worldTarget;
    engine::Vector3 targetOffset{0};
    engine::Vector3 targetOffsetCabCam{0};
    engine::Vector3 targetOffsetOutsideCam{0};
    float guiCamDepthOffset = 0.5f; ///< world units in front of the HUD camera, along world z
    bool clampToScreen = false;
    bool isPointer = false;
    bool scaleWithDistance = false;
    /// Kept for the templates; the distance scaling does not floor at it.
    engine::Vector3 minScale{0.1f, 0.1f, 0.1f};

    static void Describe(engine::TypeBuilder<TranslatePosition>& type);

private:
    void OnStart() override;
    void OnFrame() override;
    void OnDestroy() override;

    engine::Vector3 targetPosition{0};
    float dot = 0;
    engine::Vector3 cross{0};
    bool subscribed = false;
};

} // namespace holdvane
