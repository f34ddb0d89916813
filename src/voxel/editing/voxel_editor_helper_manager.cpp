/*
 * Serves a shared helper component and the guide plane objects below it. Instance and Exists use
 * the same cached reference and both search the scene when it is empty, but only Instance creates
 * the object. The lifecycle hooks set that reference when a helper is created and clear it when
 * that helper goes.
 */
#include "voxel/editing/voxel_editor_helper_manager.h"

#include "engine/core/log.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "voxel/objects/states/state_cache.h"
#include "voxel/objects/zone/modification_zone_manager.h"
#include "voxel/storage/volume.h"

namespace holdvane {

VoxelEditorHelperManager& VoxelEditorHelperManager::Instance() {
    if (!_instance)
        _instance = engine::Scenes::FindComponent<VoxelEditorHelperManager>();
    if (!_instance) {
        engine::LogInfo("Spawning VoxelEditorHelperManager");
        engine::Ref<engine::Transform> parent;
        if (const auto singletons = engine::Scenes::FindWithTag("Singletons"))
            parent = &singletons->GetTransform();
        _instance =
            &engine::SceneObject::Create("VoxelEditorHelperManager", parent).AddComponent<VoxelEditorHelperManager>();
    }
    return *_instance;
}

bool VoxelEditorHelperManager::Exists() {
    if (!_instance)
        _instance = engine::Scenes::FindComponent<VoxelEditorHelperManager>();
    return static_cast<bool>(_instance);
}

// The child is looked up by name on the first call and again on later calls while none is found,
// so a plane added afterwards is still picked up; until then the result is null.
engine::SceneObject* VoxelEditorHelperManager::plane() {
    if (!_plane)
        if (const engine::Ref<engine::Transform> found = GetTransform().Find("Plane"))
            _plane = &found->Object();
    return _plane.Get();
}

engine::SceneObject* VoxelEditorHelperManager::planeVertical() {
    if (!_planeVertical)
        if (const engine::Ref<engine::Transform> found = GetTransform().Find("PlaneVertical"))
            _planeVertical = &found->Object();
    return _planeVertical.Get();
}

void VoxelEditorHelperManager::SetValues(Volume& volume, int x, int y, int z) {
    volume.SetValue(x, y, z, byteValue);
}

void VoxelEditorHelperManager::SelectModZone() {
    // The zone is selected by the workshop's own panel; here it only comes into being.
    ModificationZoneManager::Instance();
}

void VoxelEditorHelperManager::OnCreate() {
    _instance = this;
}

// Only the helper that is cached at the moment clears the reference, so destroying an older one
// leaves the newer one in place.
void VoxelEditorHelperManager::OnDestroy() {
    if (_instance.Get() == this)
        _instance = {};
}

void VoxelEditorHelperManager::Describe(engine::TypeBuilder<VoxelEditorHelperManager>& type) {
    type.Base<engine::Component>();
    type.Field("isPasting", &VoxelEditorHelperManager::isPasting);
}

} // namespace holdvane
