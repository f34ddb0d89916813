/*
 * Sets up the scanner object that works with a capturer and keeps the capturer's extents and
 * sizes. OnCreate publishes the component through `Instance`; OnStart needs `volume`, finds or
 * builds the scanner and takes the extents from the volume's configuration. UpdateZoneSize
 * calculates with those extents, so it belongs after OnStart, while the start and end getters read
 * the shared modification zone.
 */
#include "voxel/objects/zone/model_capturer.h"

#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/reflect/type_builder.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "voxel/editing/voxel_mods.h"
#include "voxel/objects/zone/modification_zone_manager.h"
#include "voxel/storage/volume.h"

namespace holdvane {

namespace {
constexpr int ignoreRaycastLayer = 1;
}

ModificationZoneManager& ModelCapturer::modZone() {
    if (!_modZone)
        _modZone = &ModificationZoneManager::Instance();
    return *_modZone;
}

int ModelCapturer::startX() {
    return modZone().zoneStart[0];
}
int ModelCapturer::startY() {
    return modZone().zoneStart[1];
}
int ModelCapturer::startZ() {
    return modZone().zoneStart[2];
}
int ModelCapturer::endX() {
    return modZone().zoneEnd[0];
}
int ModelCapturer::endY() {
    return modZone().zoneEnd[1];
}
int ModelCapturer::endZ() {
    return modZone().zoneEnd[2];
}

void ModelCapturer::UpdateZoneSize() {
    sizeX = scaleSizeX * (_endX - _startX);
    sizeY = scaleSizeY * (_endY - _startY);
    sizeZ = scaleSizeZ * (_endZ - _startZ);
    // Half a unit puts the scanner in the middle of the zone's first cell: a zone start of (2, 0,
    // 5) gives (2.5, 0.5, 5.5). Until OnStart has set a scanner, only the sizes change.
    if (scanner)
        scanner->GetTransform().SetLocalPosition({static_cast<float>(startX()) + 0.5f,
                                                  static_cast<float>(startY()) + 0.5f,
                                                  static_cast<float>(startZ()) + 0.5f});
}

// Goes one level deep and changes every child of that name, not just the first.
void ModelCapturer::SetLayerOnChildren(engine::Transform& parent, std::string_view name, int layer) {
    for (engine::Transform* child : parent.ChildView())
        if (child->Object().Name() == name)
            child->Object().SetLayer(layer);
}

void ModelCapturer::OnCreate() {
    Instance = this;
}

void ModelCapturer::OnStart() {
    if (!volume) {
        engine::Destroy(*this);
        return;
    }
    // The scanner is a sibling of the capturer, looked up under their common parent. With no
    // parent the lookup is skipped and a new scanner is made.
    const engine::Ref<engine::Transform> parent = GetTransform().Parent();
    engine::Ref<engine::Transform> found = parent ? parent->Find("Scanner") : engine::Ref<engine::Transform>{};
    if (!found) {
        engine::SceneObject& object = engine::SceneObject::Create("Scanner", parent);
        object.SetLayer(ignoreRaycastLayer);
        auto& renderer = object.AddComponent<engine::MeshRenderer>();
        renderer.SetMesh(engine::Mesh::Cube());
        renderer.SetEnabled(false);
        object.AddComponent<engine::BoxCollider>().SetTrigger(true);
        object.AddComponent<engine::Rigidbody>().SetKinematic(true);
        VoxelMods& tool = object.AddComponent<VoxelMods>([this](VoxelMods& mods) { mods.modelCapturer = this; });
        object.GetTransform().SetLocalScale({3, 3, 3});
        object.GetTransform().SetLocalPosition({0.5f, 0.5f, 0.5f});
        scanScript = &tool;
        scanner = &object;
    } else {
        scanner = &found->Object();
        scanScript = scanner->GetComponent<VoxelMods>();
        if (!scanScript)
            scanScript = &scanner->AddComponent<VoxelMods>();
        // A scanner found in place may still be linked to another capturer, so the link is
        // renewed. Its layer, collider and body stay as found.
        scanScript->modelCapturer = this;
    }
    const VolumeConfig& config = volume->Config();
    // The extents start as the whole volume: with an xSize of 32, a start of 0 and a scale of 1,
    // UpdateZoneSize gives a sizeX of 32.
    maxX = _endX = config.xSize;
    maxY = _endY = config.ySize;
    maxZ = _endZ = config.zSize;
    _startX = _startY = _startZ = 0;
    scaleSizeX = scaleSizeY = scaleSizeZ = 1;
    Object().SetLayer(ignoreRaycastLayer);
}

void ModelCapturer::OnDestroy() {
    // A capturer created later may have taken over `Instance`; clearing it unchecked would drop
    // that newer one.
    if (Instance.Get() == this)
        Instance = {};
}

// The scanner links and extents are not registered; OnStart sets them anew.
void ModelCapturer::Describe(engine::TypeBuilder<ModelCapturer>& type) {
    type.Base<engine::Component>();
    type.Field("volume", &ModelCapturer::volume);
    type.Field("scaleSizeX", &ModelCapturer::scaleSizeX);
    type.Field("scaleSizeY", &ModelCapturer::scaleSizeY);
    type.Field("scaleSizeZ", &ModelCapturer::scaleSizeZ);
    type.Field("showDebug", &ModelCapturer::showDebug);
}

} // namespace holdvane
