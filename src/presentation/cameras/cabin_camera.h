#pragma once

#include "engine/core/ref.h"
#include "engine/scene/component.h"

namespace engine {
class Camera;
class Transform;
} // namespace engine

namespace holdvane {

struct CabCameraPlacement;

/// The in-car view: a camera at the car's driving seat, with side and rear-view mirrors, that the player can turn
/// a little by dragging. The rig rides in the player's car during a match and is set free when it ends.
class CabinCamera : public engine::Component {
public:
    struct MirrorCameras {
        engine::Ref<engine::Camera> leftMirror, rightMirror, middleMirror;

        static void Describe(engine::TypeBuilder<MirrorCameras>& type);
    };

    /// Seats the rig in the match's car, from the car's camera settings; nothing without a car.
    void PlaceCabinCamera();
    /// Places the camera and mirrors as `placement` says, in the rig's own space.
    void PlaceCabinCamera(const CabCameraPlacement& placement, bool useMirrors, bool useMiddleMirror);

    float angleX = 0, angleY = 0; ///< look angles, degrees
    float angleSpeed = 3.5f;      ///< share of the way to the look angles per second
    engine::Ref<engine::Transform> cabCam;
    MirrorCameras mirrorCameras;
    /// The scene that takes the rig back when the match lets it go.
    static constexpr const char* matchSceneName = "game";

    static void Describe(engine::TypeBuilder<CabinCamera>& type);

private:
    void OnCreate() override;
    void OnFrame() override;
    void OnDestroy() override;
    void Release();
};

} // namespace holdvane
