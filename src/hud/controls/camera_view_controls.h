#pragma once

#include "engine/scene/component.h"
#include "menus/commands/common_commands.h"
#include "presentation/cameras/camera_settings_manager.h"

#include <vector>

namespace holdvane {

class GameManager;

/// A toggle that picks one gameplay camera and shows, with sprite 1 against sprite 0, whether it is the one in use.
class SwitchCameraButton : public SwitchSpriteButton {
public:
    /// A click only toggles; the toggle's value says what to do.
    void OnClick() override {}
    /// Bound to the toggle: on picks this camera.
    void OnValueChange(bool value);

    CameraSettingsManager::CameraType cameraType = CameraSettingsManager::CameraType::Outside;
    RelativeCameraPosition cameraPosition = RelativeCameraPosition::Back;

    static void Describe(engine::TypeBuilder<SwitchCameraButton>& type);

protected:
    void OnCreate() override;
    void OnDestroy() override;

private:
    void ShowActive(bool active);
    void HandleCameraPositionChanged(RelativeCameraPosition position, CameraSettingsManager::CameraType type);
};

/// One camera of a view list.
struct CameraView {
    CameraSettingsManager::CameraType cameraType = CameraSettingsManager::CameraType::Outside;
    RelativeCameraPosition cameraPosition = RelativeCameraPosition::Back;

    static void Describe(engine::TypeBuilder<CameraView>& type);
};

/// Steps the outside camera through a list of views; a new car starts the list again. While the free camera is
/// in use, a press returns to the current view instead.
class ToggleView : public engine::Component {
public:
    void SwitchCamera();
    int Counter() const { return counter; }

    std::vector<CameraView> views;

    static void Describe(engine::TypeBuilder<ToggleView>& type);

protected:
    void OnCreate() override;
    void OnDestroy() override;

private:
    void Subscribe(GameManager& manager);

    int counter = 0;
    engine::Ref<GameManager> subscribed;
};

} // namespace holdvane
