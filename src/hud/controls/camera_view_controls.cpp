/*
 * Lets the player pick the match camera in two ways: a toggle per camera position, and a single
 * button that steps through a list of views. Both act through CameraSettingsManager. The toggles
 * also listen to its CameraPositionChanged, so their sprites follow changes made elsewhere, and
 * the stepping button goes back to the first view whenever a vehicle is loaded.
 */
#include "hud/controls/camera_view_controls.h"

#include "engine/canvas/image.h"
#include "engine/reflect/type_builder.h"
#include "match/game_manager.h"

namespace holdvane {

using CameraType = CameraSettingsManager::CameraType;

// One camera's toggle.

void SwitchCameraButton::OnCreate() {
    SwitchSpriteButton::OnCreate();
    CameraSettingsManager::Instance().CameraPositionChanged.Add(this, &SwitchCameraButton::HandleCameraPositionChanged);
}

void SwitchCameraButton::OnDestroy() {
    CameraSettingsManager::Instance().CameraPositionChanged.RemoveAll(this);
    SwitchSpriteButton::OnDestroy();
}

void SwitchCameraButton::OnValueChange(bool value) {
    if (!image)
        return;
    // Switching off changes only the sprite; the camera moves for the toggle being switched on.
    if (value)
        CameraSettingsManager::Instance().ChangeCamera(cameraType, cameraPosition);
    ShowActive(value);
}

void SwitchCameraButton::ShowActive(bool active) {
    // Sprite 1 is the active look and sprite 0 the inactive one; if the list is too short, the
    // image stays as it is.
    currentSprite = active ? 1 : 0;
    if (currentSprite < static_cast<int>(sprites.size()))
        SetSprite();
}

void SwitchCameraButton::HandleCameraPositionChanged(RelativeCameraPosition position, CameraType) {
    // The position alone decides; the camera type passed along is ignored.
    ShowActive(position == cameraPosition);
}

// The view list.

void ToggleView::OnCreate() {
    // The manager may exist already or appear later, and in the second case InstanceInit delivers
    // it to Subscribe.
    if (const auto manager = GameManager::Instance())
        Subscribe(*manager);
    else
        GameManager::InstanceInit.Add(this, &ToggleView::Subscribe);
}

void ToggleView::Subscribe(GameManager& manager) {
    // Dropping the former manager first leaves one VehicleLoaded handler in place when Subscribe
    // runs again.
    if (subscribed)
        subscribed->VehicleLoaded.RemoveAll(this);
    subscribed = &manager;
    manager.VehicleLoaded.Add(this, [this] { counter = 0; });
}

void ToggleView::OnDestroy() {
    GameManager::InstanceInit.RemoveAll(this);
    if (subscribed)
        subscribed->VehicleLoaded.RemoveAll(this);
}

void ToggleView::SwitchCamera() {
    if (views.empty())
        return;
    CameraSettingsManager& cameras = CameraSettingsManager::Instance();
    // The counter must be a valid index before it is used below.
    counter = std::clamp(counter, 0, static_cast<int>(views.size()) - 1);
    const bool freeMove = views[static_cast<std::size_t>(counter)].cameraType == CameraType::Outside &&
                          cameras.CurrentCamType() == CameraType::Outside &&
                          cameras.CurrentCameraPosition() == RelativeCameraPosition::Free;
    // From a freely moved outside camera the first press returns to the present view instead of
    // advancing. With three views and the counter at 2, it stays 2 then, and otherwise wraps to 0.
    if (!freeMove)
        counter = (counter + 1) % static_cast<int>(views.size());
    const CameraView& view = views[static_cast<std::size_t>(counter)];
    if (view.cameraType == CameraType::Outside)
        cameras.SetCameraPosition(view.cameraPosition);
}

// Descriptions.

void SwitchCameraButton::Describe(engine::TypeBuilder<SwitchCameraButton>& type) {
    type.Name("Holdvane.UI.SwitchCameraButton");
    type.Base<SwitchSpriteButton>();
    type.Field("cameraType", &SwitchCameraButton::cameraType);
    type.Field("cameraPosition", &SwitchCameraButton::cameraPosition);
    type.Command("OnValueChange", &SwitchCameraButton::OnValueChange);
}

void CameraView::Describe(engine::TypeBuilder<CameraView>& type) {
    type.Field("cameraType", &CameraView::cameraType);
    type.Field("cameraPosition", &CameraView::cameraPosition);
}

void ToggleView::Describe(engine::TypeBuilder<ToggleView>& type) {
    type.Name("Holdvane.UI.ToggleView");
    type.Base<engine::Component>();
    type.Field("views", &ToggleView::views);
    type.Command("SwitchCamera", &ToggleView::SwitchCamera);
    type.Command("Counter", &ToggleView::Counter);
}

} // namespace holdvane
