/*
 * Runs voxel work in two steps where meshes are involved: an operation changes chunk data where it
 * runs, then queues a second one that touches the chunk's mesh on the main thread. The data may
 * outlive its component, so the mesh steps do nothing when the chunk is dead or has no owner.
 * Handler lists tell callers when an operation runs and when it is done.
 */
#include "voxel/scheduling/operation.h"

#include "engine/render/mesh.h"
#include "voxel/scheduling/volume_cache.h"
#include "voxel/scheduling/voxel_collector.h"
#include "voxel/storage/chunk.h"
#include "voxel/storage/chunk_data.h"
#include "voxel/storage/volume_data.h"

namespace holdvane {

int OperationHandlers::Add(Handler handler) {
    std::lock_guard lock(mutex);
    const int id = nextId++;
    handlers.emplace_back(id, std::make_shared<const Handler>(std::move(handler)));
    return id;
}

void OperationHandlers::Remove(int id) {
    std::lock_guard lock(mutex);
    std::erase_if(handlers, [id](const auto& entry) { return entry.first == id; });
}

// Handlers are called from a copied list after the lock is released, so one may call Add or Remove
// on the same list without deadlock. A handler removed meanwhile may still run this time.
void OperationHandlers::Raise(Operation& operation) const {
    std::vector<std::shared_ptr<const Handler>> present;
    {
        std::lock_guard lock(mutex);
        present.reserve(handlers.size());
        for (const auto& [id, handler] : handlers)
            present.push_back(handler);
    }
    for (const auto& handler : present)
        (*handler)(operation);
}

bool OperationHandlers::Empty() const {
    std::lock_guard lock(mutex);
    return handlers.empty();
}

void Operation::Perform() {
    OnPerform.Raise(*this);
}

void Operation::OnPerformed() {
    // The store comes before the handlers, so one that asks WasPerformed gets true.
    wasPerformed.store(true, std::memory_order_release);
    Performed.Raise(*this);
}

std::shared_ptr<VolumeData> ChunkOperation::LaneVolume() const {
    return target ? target->volume.lock() : nullptr;
}

void ResetDataOperation::Perform() {
    if (!target)
        return;
    target->ResetVoxels();
    auto clear = std::make_shared<ClearMeshOperation>();
    clear->SetChunk(target);
    VoxelCollector::AddMainThreadOperation(std::move(clear), 0);
}

void ClearMeshOperation::Perform() {
    if (target && !target->IsDead() && target->owner)
        target->owner->ClearMesh();
}

void ApplyChunkCacheOperation::Perform() {
    if (!target || target->IsDead())
        return;
    target->ShareCachedArrays(cache);
    // Clearing the flag keeps a later cache repair from picking this chunk until it is marked
    // modified again.
    target->SetWasModified(false);
    auto mesh = std::make_shared<ApplyMeshFromCacheOperation>();
    mesh->SetChunk(target);
    mesh->cache = cache;
    VoxelCollector::AddMainThreadOperation(std::move(mesh), 0);
}

void ApplyMeshOperation::Perform() {
    if (target && !target->IsDead() && target->owner)
        target->owner->SetMesh(mesh);
}

void ApplyMeshFromCacheOperation::Perform() {
    if (target && !target->IsDead() && target->owner)
        target->owner->ApplyMeshFromCache(cache);
}

void RunCoroutineOperation::Perform() {
    if (coroutine)
        VoxelCollector::Instance().StartRoutine(coroutine());
}

} // namespace holdvane
