/*
 * Ties the inherited show-or-hide decision to the current camera type. Init hooks onto the camera
 * settings, at creation if a match already exists and otherwise when GameManager announces one,
 * and each change of view then calls SetState again.
 */
#include "presentation/cameras/show_element_with_camera_type.h"

#include "engine/reflect/type_builder.h"
#include "match/game_manager.h"

namespace holdvane {

void ShowElementWithCameraType::OnCreate() {
    if (GameManager::Instance())
        Init();
    else
        GameManager::InstanceInit.Add(this, [this](GameManager&) { Init(); });
    ShowElementWithConditionFullfiled::OnCreate();
}

void ShowElementWithCameraType::Init() {
    GameManager::InstanceInit.RemoveAll(this);
    // The flag keeps a repeated Init from adding a second handler, and until it is set
    // IsConditionFullfiled answers false whatever the camera type.
    if (!following) {
        following = true;
        CameraSettingsManager::Instance().CameraPositionChanged.Add(this, [this](auto, auto) { SetState(); });
    }
    SetState();
}

bool ShowElementWithCameraType::IsConditionFullfiled() {
    return following && CameraSettingsManager::Instance().CurrentCamType() == cameraType;
}

void ShowElementWithCameraType::OnDestroy() {
    if (following)
        CameraSettingsManager::Instance().CameraPositionChanged.RemoveAll(this);
    GameManager::InstanceInit.RemoveAll(this);
}

void ShowElementWithCameraType::Describe(engine::TypeBuilder<ShowElementWithCameraType>& type) {
    type.Base<ShowElementWithConditionFullfiled>();
    type.Field("cameraType", &ShowElementWithCameraType::cameraType);
}

} // namespace holdvane
