/*
 * Moves a HUD element each frame to where a world point appears on the screen. The point goes
 * through `worldCam` to a pixel, is mirrored or clamped there if needed, and goes through `guiCam`
 * back to a world position. SetWorldCamera chooses the camera and its offset as a pair, first in
 * OnStart and then at each camera switch reported by the settings manager. Position and scale both
 * use that pair, so they refer to the same point.
 */
#include "hud/minimap/translate_position.h"

#include "engine/reflect/type_builder.h"
#include "engine/render/camera.h"
#include "engine/scene/transform.h"
#include "presentation/cameras/car_cameras.h"

#include <algorithm>
#include <array>

namespace holdvane {

namespace {

constexpr float MinimumDirection = 0.00001f; ///< world units: a shorter way to the target counts as none

} // namespace

void TranslatePosition::OnStart() {
    CameraSettingsManager& settings = CameraSettingsManager::Instance();
    // The event reports only later switches, so the current camera is taken here.
    SetWorldCamera(settings.CurrentCamType());
    settings.CameraPositionChanged.Remove(this, &TranslatePosition::HandleCameraPositionChanged);
    settings.CameraPositionChanged.Add(this, &TranslatePosition::HandleCameraPositionChanged);
    subscribed = true;
}

// The flag keeps an element that never started from reaching for the settings manager.
void TranslatePosition::OnDestroy() {
    if (subscribed)
        CameraSettingsManager::Instance().CameraPositionChanged.RemoveAll(this);
}

void TranslatePosition::SetWorldCamera(CameraSettingsManager::CameraType cameraType) {
    CameraSettingsManager& settings = CameraSettingsManager::Instance();
    switch (cameraType) {
    case CameraSettingsManager::CameraType::Outside:
        // Without a chase camera `worldCam` becomes empty, and OnFrame then leaves the element
        // where it is.
        worldCam = settings.CarCamera() ? settings.CarCamera()->GetCamera() : engine::Ref<engine::Camera>();
        targetOffset = targetOffsetOutsideCam;
        break;
    case CameraSettingsManager::CameraType::Cabin:
        worldCam = settings.CabCamera();
        targetOffset = targetOffsetCabCam;
        break;
    }
}

void TranslatePosition::HandleCameraPositionChanged(RelativeCameraPosition,
                                                    CameraSettingsManager::CameraType cameraType) {
    SetWorldCamera(cameraType);
}

void TranslatePosition::OnFrame() {
    // SetWorldCamera can leave `worldCam` empty, and the target can be unset; CalculatePosition
    // uses all three without further checks.
    if (!worldTarget || !worldCam || !guiCam)
        return;
    GetTransform().SetPosition(CalculatePosition());
    SetScale();
}

float TranslatePosition::PointerAngle(engine::Vector2 s, engine::Vector2 size) {
    // Exact comparison works because std::clamp returns the bound itself for a point outside the
    // screen. On 1920 by 1080, (0, 500) matches only the left side and gives -90, while (1920,
    // 1080) matches the corner row and gives 135. A point inside gives 0.
    const bool left = s.x == 0, right = s.x == size.x, bottom = s.y == 0, top = s.y == size.y;
    struct Row {
        bool matches;
        float degrees;
    };
    // Corners before sides: a corner lies on two sides at once.
    const std::array<Row, 8> rows{{{left && bottom, -45},
                                   {right && bottom, 45},
                                   {left && top, -135},
                                   {right && top, 135},
                                   {left, -90},
                                   {right, 90},
                                   {bottom, 0},
                                   {top, 180}}};
    for (const Row& row : rows)
        if (row.matches)
            return row.degrees;
    return 0;
}

engine::Vector3 TranslatePosition::CalculatePosition() {
    const engine::Vector3 p = worldTarget->Position() + targetOffset;
    engine::Vector3 s = worldCam->WorldToScreenPoint(p);
    const engine::Transform& view = worldCam->GetTransform();
    const engine::Vector3 toTarget = p - view.Position();
    // Normalizing a vector of zero length would divide by zero. With a zero direction `dot` is 0,
    // so a target at the camera's own position does not count as behind it.
    const engine::Vector3 dir =
        engine::Length(toTarget) > MinimumDirection ? engine::Normalized(toTarget) : engine::Vector3(0);
    dot = engine::Dot(view.Forward(), dir);
    const engine::Vector2Int pixels = worldCam->PixelSize();
    const engine::Vector2 size{static_cast<float>(pixels.x), static_cast<float>(pixels.y)};
    if (dot < 0) {
        // Behind the camera the projection comes out mirrored: flip it back about the screen's middle, so that a
        // target behind on the left is pointed at on the left, and push it to the top or bottom edge. Flipping the
        // pixel's sign instead would pin every such target to the left edge.
        cross = engine::Cross(view.Forward(), dir);
        // On a screen 1920 wide, x = 1500 becomes 420. The y set below is exactly an edge value,
        // which is what PointerAngle and the `inside` test look for.
        s.x = size.x - s.x;
        s.y = cross.x > 0 ? size.y : 0;
    }
    if (clampToScreen) {
        s.x = std::clamp(s.x, 0.f, size.x);
        s.y = std::clamp(s.y, 0.f, size.y);
        if (isPointer) {
            const float degrees = PointerAngle({s.x, s.y}, size);
            // The comparisons are strict, so a point right on an edge counts as outside and turns
            // the pointer. Back inside, the rotation is reset only if it is not already the
            // identity.
            const bool inside = s.x > 0 && s.x < size.x && s.y > 0 && s.y < size.y;
            if (!inside)
                GetTransform().SetLocalRotation(engine::FromEuler(0, 0, degrees));
            else if (GetTransform().LocalRotation() != engine::Quaternion(1, 0, 0, 0))
                GetTransform().SetLocalRotation(engine::Quaternion(1, 0, 0, 0));
        }
    }
    targetPosition = guiCam->ScreenToWorldPoint(s);
    // Only x and y are taken from the projected point. The depth is fixed relative to the HUD
    // camera, so the target's distance does not move the element nearer or farther.
    return {targetPosition.x, targetPosition.y, guiCam->GetTransform().Position().z + guiCamDepthOffset};
}

void TranslatePosition::SetScale() {
    if (!scaleWithDistance || !worldCam || !worldTarget)
        return;
    // Scale is the inverse of the distance: 0.05 at 20 units, 2 at half a unit. At distance 0 the
    // last scale stays, as the division has no result there.
    const float r = engine::Distance(worldCam->GetTransform().Position(), worldTarget->Position() + targetOffset);
    if (r > 0)
        GetTransform().SetLocalScale(engine::Vector3(1 / r));
}

void TranslatePosition::Describe(engine::TypeBuilder<TranslatePosition>& type) {
    type.Base<engine::Component>();
    type.Field("guiCam", &TranslatePosition::guiCam);
    type.Field("worldTarget", &TranslatePosition::worldTarget);
    type.Field("targetOffsetCabCam", &TranslatePosition::targetOffsetCabCam);
    type.Field("targetOffsetOutsideCam", &TranslatePosition::targetOffsetOutsideCam);
    type.Field("guiCamDepthOffset", &TranslatePosition::guiCamDepthOffset);
    type.Field("clampToScreen", &TranslatePosition::clampToScreen);
    type.Field("isPointer", &TranslatePosition::isPointer);
    type.Field("scaleWithDistance", &TranslatePosition::scaleWithDistance);
    type.Field("minScale", &TranslatePosition::minScale);
}

} // namespace holdvane
