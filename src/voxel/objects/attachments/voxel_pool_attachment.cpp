#include "voxel/objects/attachments/voxel_pool_attachment.h"

#include "engine/reflect/type_builder.h"
#include "engine/scene/scene_object.h"
#include "level/spawn_manager.h"
#include "multiplayer/pool_object.h"

namespace holdvane {

void VoxelPoolAttachment::Init() {
    SpawnManager::GetSpawnManager(spawnManager, reference.path, {}, 1);
}

engine::Ref<engine::SceneObject> VoxelPoolAttachment::GetObject() {
    if (copy)
        return copy;
    if (!spawnManager)
        Init();
    if (spawnManager)
        copy = spawnManager->GetSpawn();
    return copy;
}

void VoxelPoolAttachment::GetObject(const std::function<void(IPoolObject&)>& callback) {
    const auto object = GetObject();
    if (!object)
        return;
    if (const auto pooled = object->GetComponent<IPoolObject>())
        callback(*pooled);
}

void VoxelPoolAttachment::Describe(engine::TypeBuilder<VoxelPoolAttachment>& type) {
    type.Base<VoxelAttachment>();
}

} // namespace holdvane
