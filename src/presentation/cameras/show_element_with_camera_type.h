#pragma once

#include "menus/conditions/show_element_with_condition.h"
#include "presentation/cameras/camera_settings_manager.h"

namespace holdvane {

class GameManager;

/// Shows its object only while the player's car is viewed as `cameraType` says; it follows every change of view once
/// a match exists.
class ShowElementWithCameraType : public ShowElementWithConditionFullfiled {
public:
    bool IsConditionFullfiled() override;

    CameraSettingsManager::CameraType cameraType = CameraSettingsManager::CameraType::Outside;

    static void Describe(engine::TypeBuilder<ShowElementWithCameraType>& type);

protected:
    void OnCreate() override;
    void OnDestroy() override;

private:
    void Init();

    bool following = false;
};

} // namespace holdvane
