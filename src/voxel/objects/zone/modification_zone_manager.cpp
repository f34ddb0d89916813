/*
 * Turns a freely moved scene transform into whole-voxel zone data and keeps a mesh preview beside
 * it. The setters only write the transform; the update step then reads it back, snaps it and
 * refills the arrays that the inside test, the centre and the outline use, so those are stale
 * until it has run. Loading a state or matching a volume does both halves in the right order. The
 * volume, the capturer and the zone itself are found on demand and cached.
 */
#include "voxel/objects/zone/modification_zone_manager.h"

#include "engine/core/log.h"
#include "engine/math/scalar.h"
#include "engine/reflect/type_builder.h"
#include "engine/render/debug_draw.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "engine/resources/resources.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "voxel/editing/voxel_mods.h"
#include "voxel/objects/states/state_cache.h"
#include "voxel/objects/zone/model_capturer.h"
#include "voxel/storage/volume.h"

#include <climits>
#include <cmath>

namespace holdvane {

namespace {

/// Float to int toward zero, with what is not finite taken as the smallest integer.
int Truncate(float value) {
    return std::isfinite(value) ? engine::ToInt(std::trunc(static_cast<double>(value))) : INT_MIN;
}

} // namespace

ModificationZoneManager& ModificationZoneManager::Instance() {
    // A zone already in the scene is preferred to a new one. The search runs only while no
    // instance is held, so later calls just return the cached reference.
    if (!instance)
        instance = engine::Scenes::FindComponent<ModificationZoneManager>();
    if (!instance) {
        engine::LogInfo("Spawning ModZone");
        engine::Ref<engine::Transform> parent;
        if (const auto singletons = engine::Scenes::FindWithTag("Singletons")) {
            engine::Ref<engine::Transform> holder = singletons->GetTransform().Find("ModificationZoneManager");
            if (!holder)
                holder =
                    &engine::SceneObject::Create("ModificationZoneManager", &singletons->GetTransform()).GetTransform();
            parent = holder;
        }
        instance = &engine::SceneObject::Create("ModZone", parent).AddComponent<ModificationZoneManager>();
    }
    return *instance;
}

bool ModificationZoneManager::Exists() {
    return static_cast<bool>(instance);
}

void ModificationZoneManager::OnCreate() {
    instance = this;
}

// Enabling claims the shared slot again, so with several zones the one enabled last is the one
// handed out.
void ModificationZoneManager::OnEnable() {
    instance = this;
}

void ModificationZoneManager::OnStart() {
    if (meshPreview)
        return;
    engine::LogInfo("SPAWNING PREVIEW");
    // The preview is made a sibling of the zone, not a child: the zone's local scale is its size
    // in voxels and would stretch a child mesh.
    engine::SceneObject& preview = engine::SceneObject::Create("MeshPreview", GetTransform().Parent());
    auto& renderer = preview.AddComponent<engine::MeshRenderer>();
    renderer.SetSharedMaterial(engine::Resources::Load<engine::Material>("CustomMaterials/MeshPreview"));
    preview.SetActive(false);
    meshPreview = &preview;
}

void ModificationZoneManager::OnDestroy() {
    // As a sibling, the preview does not go away with the zone's own object and has to be
    // destroyed here.
    if (meshPreview)
        engine::DestroyImmediately(*meshPreview);
    // Another zone may have claimed the slot since; clearing it without this test would drop that
    // live instance.
    if (instance.Get() == this)
        instance = {};
}

ModelCapturer* ModificationZoneManager::modelCapturer() {
    // The flag also remembers a failed lookup, so an object without a capturer is not searched on
    // every call. A capturer added after the first call is not noticed.
    if (!capturerLookedUp) {
        capturer = GetComponent<ModelCapturer>();
        capturerLookedUp = true;
    }
    return capturer.Get();
}

Volume* ModificationZoneManager::GetVolume() {
    // Whatever is found is stored in `volume`, so a later change of the scan tool's volume is not
    // followed while that reference holds.
    if (!volume)
        if (const ModelCapturer* scanner = modelCapturer(); scanner && scanner->scanScript)
            volume = scanner->scanScript->_volume;
    if (!volume)
        volume = engine::Scenes::FindComponent<Volume>();
    return volume.Get();
}

void ModificationZoneManager::SetVolume(engine::Ref<Volume> target) {
    volume = target;
    if (ModelCapturer* scanner = modelCapturer()) {
        scanner->volume = target;
        if (scanner->scanScript)
            scanner->scanScript->SetVolume(target);
    }
}

void ModificationZoneManager::SetPreviewEnabled(bool enabled) {
    // An unchanged flag returns before the mesh is baked. `LoadState` clears the flag first to get
    // past this test.
    if (enabled == meshPreviewEnabled)
        return;
    meshPreviewEnabled = enabled;
    if (enabled)
        SetMeshPreview();
    if (meshPreview)
        meshPreview->SetActive(enabled);
}

void ModificationZoneManager::SetMeshPreview() {
    if (!meshPreview)
        return;
    if (const engine::Ref<engine::MeshRenderer> renderer = meshPreview->GetComponent<engine::MeshRenderer>())
        renderer->SetMesh(General::BakeMeshFromCachedState(copiedState.get(), true));
}

void ModificationZoneManager::SetZoneStart(int x, int y, int z) {
    GetTransform().SetLocalPosition({static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)});
}

void ModificationZoneManager::SetZoneStart(float x, float y, float z) {
    GetTransform().SetLocalPosition({x, y, z});
}

void ModificationZoneManager::SetSize(int x, int y, int z) {
    GetTransform().SetLocalScale({static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)});
}

void ModificationZoneManager::SetSize(float x, float y, float z) {
    GetTransform().SetLocalScale({x, y, z});
}

void ModificationZoneManager::SetRotation(float x, float y, float z) {
    GetTransform().SetLocalEulerAngles({x, y, z});
}

void ModificationZoneManager::UpdateValuesFromTransform() {
    engine::Transform& transform = GetTransform();
    // The rotation is reduced to quarter turns and written back, then read again so that
    // `zoneRotations` matches what the transform now holds. Rotating (1, 1, 1) by those turns
    // leaves a sign for each axis, and -1 marks an axis along which the zone runs backwards.
    zoneRotations = General::TranslateRotation(transform.LocalRotation());
    axisFlip = General::RotateStates({1, 1, 1}, zoneRotations, false);
    transform.SetLocalRotation(General::TranslateRotation(zoneRotations));
    zoneRotations = General::TranslateRotation(transform.LocalRotation());

    const engine::Vector3 scale = transform.LocalScale();
    // Sizes lose their fraction toward zero, so 3.9 counts as 3. The transform's own scale is
    // rewritten only when `snapScale` is on.
    zoneSize = {Truncate(scale.x), Truncate(scale.y), Truncate(scale.z)};
    if (snapScale) {
        if (snapScaleType == SnapType::Fixed) {
            zoneSize = SnapValues(zoneSize, snapScaleFixedValue);
            engine::Vector3 shown;
            for (int axis = 0; axis < 3; ++axis) {
                const int size = zoneSize[static_cast<std::size_t>(axis)];
                // A size that snaps to 0 is shown as one whole step so that the transform does not
                // collapse. With a step of 4, a scale of 7 gives 4, while a scale of 3 gives a
                // `zoneSize` of 0 and a shown scale of 4.
                shown[axis] = static_cast<float>(size == 0 ? snapScaleFixedValue : size);
            }
            transform.SetLocalScale(shown);
        } else {
            transform.SetLocalScale(
                {static_cast<float>(zoneSize[0]), static_cast<float>(zoneSize[1]), static_cast<float>(zoneSize[2])});
        }
    }
    // This must follow the size snapping. Components can be negative here, on the axes that the
    // rotation reverses.
    zoneSizeRotated = General::RotateStates(zoneSize, zoneRotations, false);

    const engine::Vector3 position = transform.LocalPosition();
    zoneStart = {Truncate(position.x), Truncate(position.y), Truncate(position.z)};
    // In `Scale` mode the zone moves in steps of its own unrotated size: with a size of 4,
    // position 10 becomes 8.
    if (snapPosition)
        zoneStart = snapPositionType == SnapType::Fixed ? SnapValues(zoneStart, snapPositionFixedValue)
                                                        : SnapValues(zoneStart, zoneSize);
    transform.SetLocalPosition(
        {static_cast<float>(zoneStart[0]), static_cast<float>(zoneStart[1]), static_cast<float>(zoneStart[2])});

    for (std::size_t axis = 0; axis < 3; ++axis) {
        zoneEnd[axis] = zoneStart[axis] + zoneSizeRotated[axis];
        // A reversed axis starts one cell lower, because its cells lie below the start coordinate.
        // With a start of 5 and a rotated size of -3 the end is 2, the cells are 4, 3 and 2, and
        // the first of them is 4.
        zoneStartRotated[axis] = zoneStart[axis] - (axisFlip[axis] == -1 ? 1 : 0);
    }
    if (meshPreview)
        meshPreview->GetTransform().SetPose(transform.Position(), General::TranslateRotation(zoneRotations));
}

int ModificationZoneManager::SnapValue(int input, int step) {
    if (step == 0) {
        engine::LogInfo("Can't snap to 0, returning 1");
        return 1;
    }
    // Integer division drops the remainder toward zero, so with a step of 4 both 7 and -7 move
    // inward, to 4 and -4. The sign of the step cancels out.
    return step * (input / step);
}

Int3 ModificationZoneManager::SnapValues(const Int3& values, int step) {
    return {SnapValue(values[0], step), SnapValue(values[1], step), SnapValue(values[2], step)};
}

Int3 ModificationZoneManager::SnapValues(const Int3& values, const Int3& steps) {
    return {SnapValue(values[0], steps[0]), SnapValue(values[1], steps[1]), SnapValue(values[2], steps[2])};
}

engine::Vector3 ModificationZoneManager::GetZoneCenterPosition() const {
    // Dividing by a float keeps half cells, and a negative size works too: start 5 with size -3
    // gives 3.5, the middle of 2 and 5.
    return {zoneStart[0] + zoneSizeRotated[0] / 2.f, zoneStart[1] + zoneSizeRotated[1] / 2.f,
            zoneStart[2] + zoneSizeRotated[2] / 2.f};
}

bool ModificationZoneManager::CheckIfInsideZone(float x, float y, float z) const {
    return CheckIfInsideZone(Int3{Truncate(x), Truncate(y), Truncate(z)});
}

bool ModificationZoneManager::CheckIfInsideZone(const Int3& position) const {
    // The upper bound is exclusive: a start of 2 with a size of 3 accepts 2, 3 and 4 and rejects
    // 5.
    for (std::size_t axis = 0; axis < 3; ++axis)
        if (position[axis] < zoneStart[axis] || position[axis] >= zoneStart[axis] + zoneSizeRotated[axis])
            return false;
    return true;
}

void ModificationZoneManager::LoadState(std::shared_ptr<VoxelState> state) {
    if (!state) {
        engine::LogError("Loading State failed.");
        return;
    }
    copiedState = std::move(state);
    SetSize(copiedState->xSize, copiedState->ySize, copiedState->zSize);
    // The state stores its turns as counts of quarter turns, so 3 becomes 270 degrees. Size and
    // rotation must both be on the transform before the update derives the arrays, and any
    // snapping that is switched on applies to the loaded size as well.
    SetRotation(90.f * static_cast<float>(copiedState->xRotation), 90.f * static_cast<float>(copiedState->yRotation),
                90.f * static_cast<float>(copiedState->zRotation));
    UpdateValuesFromTransform();
    SetMeshPreview();
    meshPreviewEnabled = false;
    SetPreviewEnabled(true);
}

void ModificationZoneManager::MatchZoneSizeToVolume() {
    Volume* target = GetVolume();
    if (!target)
        return;
    // The rotation is cleared first so that the volume's sizes apply to unturned axes. The
    // position is set in world space, and the update then truncates the resulting local position.
    GetTransform().SetLocalRotation({});
    GetTransform().SetPosition(target->GetTransform().Position());
    const VolumeConfig& config = target->Config();
    SetSize(config.xSize, config.ySize, config.zSize);
    UpdateValuesFromTransform();
}

void ModificationZoneManager::DrawZone() const {
    General::DrawZone(zoneStart, zoneEnd, engine::Color(1, 0, 0, 1));
}

void ModificationZoneManager::Describe(engine::TypeBuilder<ModificationZoneManager>& type) {
    // Only the snapping, paste and naming settings are registered. The arrays derived from the
    // transform, the object references and the copied state are left out.
    type.Base<engine::Component>();
    type.Field("snapPosition", &ModificationZoneManager::snapPosition);
    type.Field("snapScale", &ModificationZoneManager::snapScale);
    type.Field("snapPositionType", &ModificationZoneManager::snapPositionType);
    type.Field("snapPositionFixedValue", &ModificationZoneManager::snapPositionFixedValue);
    type.Field("snapScaleType", &ModificationZoneManager::snapScaleType);
    type.Field("snapScaleFixedValue", &ModificationZoneManager::snapScaleFixedValue);
    type.Field("stretchOut", &ModificationZoneManager::stretchOut);
    type.Field("flipX", &ModificationZoneManager::flipX);
    type.Field("flipY", &ModificationZoneManager::flipY);
    type.Field("flipZ", &ModificationZoneManager::flipZ);
    type.Field("pasteType", &ModificationZoneManager::pasteType);
    type.Field("stateName", &ModificationZoneManager::stateName);
    type.Field("stateCategory", &ModificationZoneManager::stateCategory);
}

} // namespace holdvane
