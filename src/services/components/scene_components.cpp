#include "services/components/scene_components.h"

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/physics/collider.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "presentation/cameras/camera_settings_manager.h"
#include "presentation/cameras/car_cameras.h"
#include "services/services_types.h"

#include <cmath>

namespace holdvane {

void DestroyAfterFrames::OnStart() {
    StartRoutine(CountDown());
}

engine::Routine DestroyAfterFrames::CountDown() {
    while (frames > 0) {
        --frames;
        co_await engine::NextFrame();
    }
    engine::Destroy(engine::Ref<engine::SceneObject>(&Object()));
}

void DisableAfterFrames::OnStart() {
    StartRoutine(CountDown());
}

engine::Routine DisableAfterFrames::CountDown() {
    while (frames > 0) {
        --frames;
        co_await engine::NextFrame();
    }
    for (const auto& component : disable)
        if (component)
            component->SetEnabled(false);
}

void DestroyOnGameManagerAwake::OnStart() {
    engine::Destroy(engine::Ref<engine::SceneObject>(&Object()));
}

void Pickup::OnTriggerEnter(engine::Collider& other) {
    engine::LogInfo("Trigger enter");
    if (other.Object().Layer() == CarLayer)
        Collect();
}

void Pickup::Collect() {
    engine::Destroy(engine::Ref<engine::SceneObject>(&Object()));
}

void MoreGamesBehaviour::ShowMoreGames() {
    engine::LogError("More Games Disabled");
}

void OmbrelFocusFix::OnFocus(bool focused) {
    if (!focused) {
        engine::Time::SetTargetFrameRate(BackgroundFrameRate);
        return;
    }
    StartRoutine(RestoreNextFrame());
}

engine::Routine OmbrelFocusFix::RestoreNextFrame() {
    co_await engine::NextFrame();
    engine::Time::SetTargetFrameRate(ForegroundFrameRate);
}

engine::Vector3 FolowObjectRotation::Follow(engine::Vector3 own, engine::Vector3 anchorAngles, bool x, bool y, bool z) {
    const auto normalised = [](float degrees) {
        const float wrapped = std::fmod(degrees, 360.f);
        return wrapped < 0 ? wrapped + 360.f : wrapped;
    };
    return {normalised(x ? anchorAngles.x : own.x), normalised(y ? anchorAngles.y : own.y),
            normalised(z ? anchorAngles.z : own.z)};
}

void FolowObjectRotation::OnLateFrame() {
    if (!anchor)
        return;
    auto& transform = GetTransform();
    transform.SetLocalEulerAngles(
        Follow(transform.LocalEulerAngles(), anchor->LocalEulerAngles(), axisX, axisY, axisZ));
}

void LookAtCamera::OnFrame() {
    if (const auto& camera = CameraSettingsManager::Instance().CarCamera())
        GetTransform().LookAt(camera->GetTransform().Position());
}

void RotateAsCamera::OnFrame() {
    if (const auto& camera = CameraSettingsManager::Instance().CarCamera())
        GetTransform().SetRotation(camera->GetTransform().Rotation());
}

void DestroyAfterFrames::Describe(engine::TypeBuilder<DestroyAfterFrames>& type) {
    type.Base<engine::Component>();
    type.Field("frames", &DestroyAfterFrames::frames);
}

void DisableAfterFrames::Describe(engine::TypeBuilder<DisableAfterFrames>& type) {
    type.Base<engine::Component>();
    type.Field("frames", &DisableAfterFrames::frames);
    type.Field("disable", &DisableAfterFrames::disable);
}

void DestroyOnGameManagerAwake::Describe(engine::TypeBuilder<DestroyOnGameManagerAwake>& type) {
    type.Base<engine::Component>();
}

void Pickup::Describe(engine::TypeBuilder<Pickup>& type) {
    type.Base<engine::Component>();
}

void OmbrelFocusFix::Describe(engine::TypeBuilder<OmbrelFocusFix>& type) {
    type.Base<engine::Component>();
}

void FolowObjectRotation::Describe(engine::TypeBuilder<FolowObjectRotation>& type) {
    type.Base<engine::Component>();
    type.Field("anchor", &FolowObjectRotation::anchor);
    type.Field("axisX", &FolowObjectRotation::axisX);
    type.Field("axisY", &FolowObjectRotation::axisY);
    type.Field("axisZ", &FolowObjectRotation::axisZ);
}

void LookAtCamera::Describe(engine::TypeBuilder<LookAtCamera>& type) {
    type.Base<engine::Component>();
}

void RotateAsCamera::Describe(engine::TypeBuilder<RotateAsCamera>& type) {
    type.Base<engine::Component>();
}

void RegisterSceneComponentTypes() {
    engine::TypeRegistry::Add<DestroyAfterFrames, DisableAfterFrames, DestroyOnGameManagerAwake, Pickup, OmbrelFocusFix,
                              FolowObjectRotation, LookAtCamera, RotateAsCamera>();
}

} // namespace holdvane
