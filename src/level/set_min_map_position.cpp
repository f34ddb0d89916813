/*
 * Shifts the height limits of a level by `minPosition` and takes the shift back later. The level
 * element works from `OnStart` to `OnDestroy`, the component from `OnEnable` to `OnDisable`. The
 * kill floor and the chase camera are moved by adding, so overlapping offsets can be undone in any
 * order, while the virtual camera's floor is replaced and later restored from a saved value. The
 * undo subtracts the current `minPosition`, so the field has to keep its value in between.
 */
#include "level/set_min_map_position.h"

#include "engine/core/log.h"
#include "engine/reflect/type_builder.h"
#include "engine/render/camera.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "level/hazards/falling_trigger.h"
#include "multiplayer/multiplayer_init_voxel.h"
#include "presentation/cameras/car_cameras.h"
#include "presentation/cameras/virtual_camera_activator.h"

#include <fmt/format.h>

namespace holdvane {

namespace {

/// Moves the kill floor up by `offset`; false when there is none.
bool MoveKillFloor(float offset) {
    const engine::Ref<FallingTrigger> floor = FallingTrigger::Instance();
    if (!floor)
        return false;
    engine::Transform& transform = floor->GetTransform();
    // Relative to the present height: from -10, offsets of 3 and 2 lead to -5, and taking back the
    // 3 leaves -8.
    transform.SetPosition(transform.Position() + engine::Vector3(0, offset, 0));
    return true;
}

// The component is looked for on the parent of the gameplay camera's object; null without a
// camera, a parent or that component.
engine::Ref<CarCameras> ChaseCamera() {
    const engine::Ref<engine::Camera> camera = MultiplayerInitVoxel::GameplayCamera;
    if (!camera)
        return nullptr;
    const engine::Ref<engine::Transform> parent = camera->GetTransform().Parent();
    return parent ? parent->Object().GetComponent<CarCameras>() : nullptr;
}

} // namespace

void SetLevelMinMapPosition::OnStart() {
    if (MoveKillFloor(minPosition)) {
        const engine::Vector3 at = FallingTrigger::Instance()->GetTransform().Position();
        engine::LogError("FallingTrigger position ({}, {}, {})", at.x, at.y, at.z);
    } else {
        engine::LogError("FallingTrigger null");
    }
    // Kept so that `OnDestroy` lowers the same camera that was raised here, even if the gameplay
    // camera has changed by then.
    carCamera = ChaseCamera();
    if (carCamera)
        carCamera->minY += minPosition;
}

void SetLevelMinMapPosition::OnDestroy() {
    MoveKillFloor(-minPosition);
    if (carCamera)
        carCamera->minY -= minPosition;
}

void SetLevelMinMapPosition::ElementParametersLoaded() {
    LevelElement::ElementParametersLoaded();
    // A missing parameter, or one that holds no float, leaves `minPosition` as it was.
    if (const engine::Boxed stored = Parameter(engine::Boxed::Of(std::string("minPosition"))))
        if (const auto* value = stored.As<float>())
            minPosition = *value;
}

void SetLevelMinMapPosition::ElementParametersSaving() {
    LevelElement::ElementParametersSaving();
    Parameters()->insert_or_assign(engine::Boxed::Of(std::string("minPosition")), engine::Boxed::Of(minPosition));
}

void SetMinMapPosition::OnEnable() {
    MoveKillFloor(minPosition);
    if (!MultiplayerInitVoxel::GameplayCamera) {
        engine::LogError("camera was null");
        return;
    }
    carCamera = ChaseCamera();
    floorBefore = VirtualCameraActivator::minY;
    // Tells `OnDisable` that `floorBefore` holds a real value; after the early return above it
    // stays false and the virtual camera's floor is left alone.
    floorSet = true;
    VirtualCameraActivator::minY = minPosition;
}

void SetMinMapPosition::OnDisable() {
    MoveKillFloor(-minPosition);
    // Only the virtual camera's floor was changed; the chase camera's lowest height stays as it was.
    if (floorSet)
        VirtualCameraActivator::minY = floorBefore;
    floorSet = false;
}

void SetLevelMinMapPosition::Describe(engine::TypeBuilder<SetLevelMinMapPosition>& type) {
    type.Base<LevelElement>();
    type.Field("minPosition", &SetLevelMinMapPosition::minPosition);
}

void SetMinMapPosition::Describe(engine::TypeBuilder<SetMinMapPosition>& type) {
    type.Base<engine::Component>();
    type.Field("minPosition", &SetMinMapPosition::minPosition);
}

} // namespace holdvane
