/*
 * Keeps at most one pooled scene object for an attachment and recycles it on Destroy. Init and
 * both GetObject overloads resolve the pool through FindPool, so a request does not depend on Init
 * having run first.
 */
#include "voxel/objects/attachments/voxel_pool_attachment.h"

#include "engine/reflect/type_builder.h"
#include "engine/scene/scene_object.h"
#include "level/spawn_manager.h"
#include "multiplayer/pool_object.h"

namespace holdvane {

void VoxelPoolAttachment::Init() {
    if (!FindPool())
        return;
    spawnManager->cleanUpOnLevelReset = false;
    spawnManager->destroyOnLevelReset = true;
}

bool VoxelPoolAttachment::FindPool() {
    if (!spawnManager)
        SpawnManager::GetSpawnManager(spawnManager, reference.path, {}, 1);
    return static_cast<bool>(spawnManager);
}

engine::Ref<engine::SceneObject> VoxelPoolAttachment::GetObject() {
    if (!FindPool())
        return *copy;
    if (!*copy)
        *copy = spawnManager->GetSpawn();
    return *copy;
}

void VoxelPoolAttachment::GetObject(const std::function<void(IPoolObject&)>& callback) {
    if (!FindPool() || *copy)
        return;
    // The lambda captures the shared slot and not `this`, so a late delivery still has a valid
    // place to write after the attachment is gone.
    spawnManager->GetSpawn([held = copy, callback](IPoolObject& pooled) {
        *held = engine::Ref<engine::SceneObject>(&pooled.PoolSceneObject());
        if (callback)
            callback(pooled);
    });
}

void VoxelPoolAttachment::Destroy() {
    if (!*copy)
        return;
    if (const auto pooled = (*copy)->GetComponent<IPoolObject>())
        pooled->PoolRecycle();
    *copy = {};
}

void VoxelPoolAttachment::Describe(engine::TypeBuilder<VoxelPoolAttachment>& type) {
    type.Base<VoxelAttachment>();
}

} // namespace holdvane
