/*
 * Marks the solid voxels of a volume with anchor objects, then parents bricks from a pool to those
 * anchors, far away from them, and lets each brick's local offset shrink towards zero. The manager
 * works once, at start: anchors first, then bricks, since the second step walks the list the first
 * one fills. From then on each brick moves by itself every frame and looks back at its manager
 * only for the two rotation switches.
 */
#include "level/props/magnet_manager.h"

#include "engine/math/random.h"
#include "engine/reflect/type_builder.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "level/spawn_manager.h"
#include "voxel/objects/materials/material_manager.h"
#include "voxel/storage/volume.h"

namespace holdvane {

namespace {

// A missing object gives null rather than a failure, so the managers are checked before they are
// used.
template <class T>
engine::Ref<T> FindOn(std::string_view name) {
    const engine::Ref<engine::SceneObject> found = engine::Scenes::FindObject(name);
    return found ? found->GetComponent<T>() : nullptr;
}

} // namespace

void MagnetManager::OnStart() {
    cubeManager = FindOn<SpawnManager>("CubeManager");
    materialManager = FindOn<MaterialManager>("MaterialManager");
    volume = GetComponent<Volume>();
    anchors.clear();
    colors.clear();
    SpawnAnchors();
    PrepareMagnets();
}

void MagnetManager::SpawnAnchors() {
    auto& holder = engine::SceneObject::Create("AnchorHolder", GetTransform());
    holder.GetTransform().SetLocalPosition(engine::Vector3(0));
    anchorHolder = &holder;
    if (!volume)
        return;
    const VolumeConfig& config = volume->Config();
    const engine::Vector3 scale = volume->GetTransform().LocalScale();
    for (int i = 0; i < config.xSize; ++i)
        for (int j = 0; j < config.ySize; ++j)
            for (int k = 0; k < config.zSize; ++k) {
                if (volume->GetValue(i, j, k) == 0)
                    continue;
                auto& anchor = engine::SceneObject::Create("Anchor", holder.GetTransform());
                anchor.GetTransform().SetLocalPosition({i * scale.x, j * scale.y, k * scale.z});
                anchors.emplace_back(&anchor.GetTransform());
                // Pushed together with the anchor, so `colors[n]` belongs to `anchors[n]`.
                colors.push_back(volume->GetColor(i, j, k));
            }
}

void MagnetManager::PrepareMagnets() {
    if (!volume || !cubeManager)
        return;
    engine::Random& random = engine::Random::Shared();
    const VolumeConfig& config = volume->Config();
    const engine::Vector3 origin = volume->GetTransform().Position();
    const engine::Vector3 scale = volume->GetTransform().LocalScale();
    for (const auto& anchor : anchors) {
        // When the pool gives no brick, this voxel goes without one and the walk carries on.
        brick = cubeManager->GetSpawn();
        if (!brick || !anchor)
            continue;
        magnet = &brick->AddComponent<MagnetObject>([&](MagnetObject& pull) { pull.myManager = this; });
        engine::Transform& transform = brick->GetTransform();
        // The start height lies between 1050 and about 2100 below the volume's origin.
        transform.SetPosition(origin + engine::Vector3(static_cast<float>(random.Range(0, config.xSize)),
                                                       -1050.f - static_cast<float>(random.Range(0, 1050)),
                                                       static_cast<float>(random.Range(0, config.zSize))));
        transform.SetRotation(engine::Quaternion(random.Value(), random.Value(), random.Value(), random.Value()));
        transform.SetLocalScale(scale * 1.3f);
        // Keeping the world pose turns the distant start into a local offset from the anchor, the
        // very value DoMagnet shrinks, so the position has to be set before this.
        transform.SetParent(anchor, engine::Keep::WorldPose);
        if (const auto renderer = brick->GetComponent<engine::MeshRenderer>()) {
            if (materialManager)
                renderer->SetSharedMaterial(materialManager->GetMaterial());
            const engine::Vector3 cell = anchor->LocalPosition();
            renderer->SetMesh(MaterialManager::GetBrickMesh(
                volume->GetColor(static_cast<int>(cell.x), static_cast<int>(cell.y), static_cast<int>(cell.z))));
        }
        magnet->rotationSpeed = random.Range(1, 10);
        brick->SetActive(true);
        // Set last: OnFrame leaves the brick alone until its pose, parent and speed are in place.
        magnet->magnetActive = true;
    }
}

void MagnetManager::Describe(engine::TypeBuilder<MagnetManager>& type) {
    type.Base<engine::Component>();
    type.Field("slerp", &MagnetManager::slerp);
    type.Field("rotate", &MagnetManager::rotate);
}

void MagnetObject::DoMagnet() {
    engine::Transform& transform = GetTransform();
    // A fixed share is kept, so at 0.98 an offset of 100 becomes 98, then 96.04, and about half is
    // left after 34 frames. The pull therefore depends on frames, not on time.
    transform.SetLocalPosition(transform.LocalPosition() * magnetValue);
    if (!myManager)
        return;
    // The turn covers the same share of what remains as the offset loses, 0.02 at the default
    // value.
    if (myManager->slerp)
        if (const auto anchor = transform.Parent())
            transform.SetLocalRotation(
                engine::Slerp(transform.LocalRotation(), anchor->LocalRotation(), 1 - magnetValue));
    if (myManager->rotate)
        transform.Rotate(engine::Vector3(0, 0, 1), static_cast<float>(rotationSpeed));
}

void MagnetObject::Describe(engine::TypeBuilder<MagnetObject>& type) {
    type.Base<engine::Component>();
    type.Field("magnetValue", &MagnetObject::magnetValue);
}

} // namespace holdvane
