/*
 * Holds small behaviours for scene objects: delayed removal, pick-ups, font, mesh and material
 * set-up, frame-rate changes on focus, and turning with an anchor or a camera. The components
 * don't call one another; many act from an engine callback, and those that need a delay start a
 * routine that yields frame by frame. The Describe functions expose their fields and commands, and
 * RegisterSceneComponentTypes adds the types to the registry.
 */
#include "services/components/scene_components.h"

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/physics/collider.h"
#include "engine/reflect/type_builder.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_settings.h"
#include "engine/render/renderer.h"
#include "engine/render/static_batching.h"
#include "engine/resources/resources.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "match/game_manager.h"
#include "presentation/cameras/camera_settings_manager.h"
#include "presentation/cameras/car_cameras.h"
#include "services/services_types.h"
#include "ui/controls/label.h"

#include <cmath>

namespace holdvane {

void DestroyAfterFrames::OnStart() {
    StartRoutine(CountDown());
}

// With frames at 2 the object is destroyed after two yields; at zero or below it goes without
// waiting. The field itself is counted down, so it shows the frames that are left.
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

// Counts like DestroyAfterFrames, then switches off the listed components and skips empty entries;
// the object itself stays.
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
    // Only a collider on the car layer collects the pick-up; others just leave the log line.
    if (other.Object().Layer() == CarLayer)
        Collect();
}

void Pickup::Collect() {
    engine::Destroy(engine::Ref<engine::SceneObject>(&Object()));
}

void DestroyAfterGame::OnGameRestart() {
    engine::Destroy(engine::Ref<engine::SceneObject>(&Object()));
}

// The manager may already be gone at this point, so it is tested before the handler is removed.
void DestroyAfterGame::OnDestroy() {
    if (const auto manager = GameManager::Instance())
        manager->GameRestart.Remove(this, &DestroyAfterGame::OnGameRestart);
}

// Does its work once for each time doIt is set. Without a font doIt stays on, so the work waits
// until one is assigned. Inactive children are included, and labels that already have a font keep
// it.
void ReattachFont::OnFrame() {
    if (!doIt || !font)
        return;
    for (const auto& label : Object().GetComponentsInChildren<Velmoran::UI::Label>(engine::Inactive::Include))
        if (label && !label->font)
            label->font = font;
    doIt = false;
}

void SetEmissive::OnStart() {
    const auto renderer = Object().GetComponent<engine::Renderer>();
    if (!renderer)
        return;
    // Starting from the renderer's current block keeps the other properties set there, which a
    // fresh block would lose.
    engine::MaterialPropertyBlock block = renderer->PropertyBlock();
    block.SetColor(EmissionProperty, Emission);
    renderer->SetPropertyBlock(block);
}

void SetSkybox::OnStart() {
    // The skybox is a shared render setting, so the last component to start decides it.
    engine::RenderSettings::Current().skybox = skybox;
}

void LoadMeshOnVisible::OnBecameVisible() {
    // Switched off before the load, so it stays off even when the mesh is missing.
    if (myRenderer)
        myRenderer->SetEnabled(false);
    // The two parts are joined as they are, so any separator has to belong to one of them; the
    // error below names meshPath without the prefix.
    const auto mesh = engine::Resources::Load<engine::Mesh>(prefix + meshPath);
    if (!mesh) {
        engine::LogError("missing mesh {} (on {})", meshPath, Object().Name());
        return;
    }
    if (targetFilter)
        targetFilter->SetMesh(mesh);
}

int ObjectsToMirror::Batch() {
    return engine::StaticBatching::Combine(Object());
}

void MoreGamesBehaviour::ShowMoreGames() {
    engine::LogError("More Games Disabled");
}

// Losing focus lowers or changes the rate at once, while the foreground rate comes back one frame
// after focus returns.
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

// Takes the chosen axes from the anchor and keeps the others, then wraps all three into the 0 to
// 360 degree range. fmod keeps the sign, so -90 stays -90 and needs the added 360 to become 270,
// while 450 becomes 90.
engine::Vector3 FolowObjectRotation::Follow(engine::Vector3 own, engine::Vector3 anchorAngles, bool x, bool y, bool z) {
    const auto normalised = [](float degrees) {
        const float wrapped = std::fmod(degrees, 360.f);
        return wrapped < 0 ? wrapped + 360.f : wrapped;
    };
    return {normalised(x ? anchorAngles.x : own.x), normalised(y ? anchorAngles.y : own.y),
            normalised(z ? anchorAngles.z : own.z)};
}

// Both sides use local angles, so the anchor's turn is copied relative to its parent and not as a
// world rotation.
void FolowObjectRotation::OnLateFrame() {
    if (!anchor)
        return;
    auto& transform = GetTransform();
    transform.SetLocalEulerAngles(
        Follow(transform.LocalEulerAngles(), anchor->LocalEulerAngles(), axisX, axisY, axisZ));
}

// Without a car camera the object keeps the rotation it had.
void LookAtCamera::OnFrame() {
    if (const auto& camera = CameraSettingsManager::Instance().CarCamera())
        GetTransform().LookAt(camera->GetTransform().Position());
}

// Copies the camera's rotation, so the object stays parallel to the view; LookAtCamera turns
// towards the camera's position instead.
void RotateAsCamera::OnFrame() {
    if (const auto& camera = CameraSettingsManager::Instance().CarCamera())
        GetTransform().SetRotation(camera->GetTransform().Rotation());
}

void ObjectsToMirror::Describe(engine::TypeBuilder<ObjectsToMirror>& type) {
    type.Base<engine::Component>();
    type.Command("Batch", &ObjectsToMirror::Batch);
}

void DestroyAfterGame::Describe(engine::TypeBuilder<DestroyAfterGame>& type) {
    type.Base<engine::Component>();
}

void ReattachFont::Describe(engine::TypeBuilder<ReattachFont>& type) {
    type.Base<engine::Component>();
    type.Field("font", &ReattachFont::font);
    type.Field("doIt", &ReattachFont::doIt);
}

void SetEmissive::Describe(engine::TypeBuilder<SetEmissive>& type) {
    type.Base<engine::Component>();
}

void SetSkybox::Describe(engine::TypeBuilder<SetSkybox>& type) {
    type.Base<engine::Component>();
    type.Field("skybox", &SetSkybox::skybox);
}

void LoadMeshOnVisible::Describe(engine::TypeBuilder<LoadMeshOnVisible>& type) {
    type.Base<engine::Component>();
    type.Field("myRenderer", &LoadMeshOnVisible::myRenderer);
    type.Field("targetFilter", &LoadMeshOnVisible::targetFilter);
    type.Field("meshPath", &LoadMeshOnVisible::meshPath);
    type.Field("prefix", &LoadMeshOnVisible::prefix);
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

// Describing a component isn't enough to register it; a new one also has to be added to this list.
void RegisterSceneComponentTypes() {
    engine::TypeRegistry::Add<DestroyAfterFrames, DisableAfterFrames, DestroyOnGameManagerAwake, Pickup, OmbrelFocusFix,
                              FolowObjectRotation, LookAtCamera, RotateAsCamera, DestroyAfterGame, ReattachFont,
                              SetEmissive, SetSkybox, LoadMeshOnVisible, ObjectsToMirror>();
}

} // namespace holdvane
