#include "multiplayer/widgets/show_element_in_multiplayer.h"

#include "engine/core/log.h"
#include "engine/reflect/type_builder.h"
#include "match/game_manager.h"
#include "multiplayer/networking.h"
#include "presentation/cameras/camera_settings_manager.h"

namespace holdvane {

bool ShowElementInMultiplayer::IsConditionFullfiled() {
    return status == static_cast<std::int32_t>(Networking::connectionState());
}

void ShowElementInMultiplayer::Describe(engine::TypeBuilder<ShowElementInMultiplayer>& type) {
    type.Base<ShowElementWithConditionFullfiled>();
    type.Field("status", &ShowElementInMultiplayer::status);
}

void ShowElementWithCameraTypeMultiplayer::OnCreate() {
    if (GameManager::Instance())
        Init();
    else
        GameManager::InstanceInit.Add(this, &ShowElementWithCameraTypeMultiplayer::Init);
    ShowElementWithConditionFullfiled::OnCreate();
}

void ShowElementWithCameraTypeMultiplayer::Init() {
    GameManager::InstanceInit.Remove(this, &ShowElementWithCameraTypeMultiplayer::Init);
    if (!following) {
        following = true;
        CameraSettingsManager::Instance().CameraPositionChanged.Add(
            this, &ShowElementWithCameraTypeMultiplayer::HandleCameraPositionChanged);
    }
    SetState();
}

void ShowElementWithCameraTypeMultiplayer::HandleCameraPositionChanged() {
    SetState();
}

bool ShowElementWithCameraTypeMultiplayer::IsConditionFullfiled() {
    // Camera settings exist once a match has made them; before that the element waits in its false state.
    return following && static_cast<std::int32_t>(CameraSettingsManager::Instance().CurrentCamType()) == cameraType;
}

void ShowElementWithCameraTypeMultiplayer::OnDestroy() {
    if (following)
        CameraSettingsManager::Instance().CameraPositionChanged.Remove(
            this, &ShowElementWithCameraTypeMultiplayer::HandleCameraPositionChanged);
    GameManager::InstanceInit.Remove(this, &ShowElementWithCameraTypeMultiplayer::Init);
}

void ShowElementWithCameraTypeMultiplayer::Describe(engine::TypeBuilder<ShowElementWithCameraTypeMultiplayer>& type) {
    type.Base<ShowElementWithConditionFullfiled>();
    type.Field("cameraType", &ShowElementWithCameraTypeMultiplayer::cameraType);
}

} // namespace holdvane
