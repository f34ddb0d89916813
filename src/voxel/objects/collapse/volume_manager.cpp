/*
 * Guards the one collapse run of a volume and supplies the pooled pieces that runs copy voxels
 * into. The run slot takes its own mutex and keeps the chunks that must be searched again after
 * the run. The manager moves pieces between three lists: `allInstances` for those made, `stack`
 * for free ones and `rollStack` for the recycling order. `GetDynamicVolume` hands pieces out,
 * `StoreDynamicVolume` takes them back, and a loaded level brings them all home.
 */
#include "voxel/objects/collapse/volume_manager.h"

#include "engine/core/log.h"
#include "engine/physics/rigidbody.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/layers.h"
#include "engine/scene/scene_object.h"
#include "match/game_manager.h"
#include "voxel/objects/collapse/collapse_detection.h"
#include "voxel/scheduling/voxel_collector.h"
#include "voxel/storage/chunk.h"
#include "voxel/storage/chunk_data.h"
#include "voxel/storage/volume.h"
#include "voxel/storage/volume_data.h"

#include <algorithm>

namespace holdvane {

// Returns a shared pointer copied under the lock, so the caller's run stays alive even if another
// thread empties the slot right after.
std::shared_ptr<CollapseOperationController> CollapseRunSlot::Get() const {
    const std::lock_guard lock(mutex);
    return current;
}

// Leaves `waiting` as it is; only `ClearIf` sends the waiting chunks to a new search.
void CollapseRunSlot::Set(std::shared_ptr<CollapseOperationController> value) {
    const std::lock_guard lock(mutex);
    current = std::move(value);
}

bool CollapseRunSlot::ClearIf(const CollapseOperationController* value) {
    std::vector<std::weak_ptr<ChunkData>> searchAgain;
    {
        const std::lock_guard lock(mutex);
        // The pointer is only compared, never followed. A run that was already replaced gets false
        // and leaves both its successor and the waiting list alone.
        if (!current || current.get() != value)
            return false;
        current.reset();
        // Moves the list out in the same locked step that empties the slot; the main-thread
        // operation is then queued without holding the mutex.
        searchAgain.swap(waiting);
    }
    // Runs end on a worker as well; a new one starts from the scene, so on the main thread.
    if (!searchAgain.empty())
        VoxelCollector::AddMainThreadOperation(std::function<void()>([chunks = std::move(searchAgain)] {
            for (const std::weak_ptr<ChunkData>& weak : chunks) {
                const std::shared_ptr<ChunkData> chunk = weak.lock();
                if (chunk && !chunk->IsDead() && chunk->owner)
                    chunk->owner->CheckForCollapse(false, nullptr);
            }
        }));
    return true;
}

// The check and the append share one lock with `ClearIf`, so a chunk cannot join the list just
// after the finishing run has taken it.
bool CollapseRunSlot::WaitIfHeld(const std::shared_ptr<ChunkData>& chunk) {
    const std::lock_guard lock(mutex);
    if (!current)
        return false;
    // Two pointers are the same chunk when neither orders before the other by owner. This works
    // for expired entries too and needs no `lock()`, so a chunk hit several times during a run is
    // listed once.
    const bool listed = std::ranges::any_of(waiting, [&](const std::weak_ptr<ChunkData>& each) {
        return !each.owner_before(chunk) && !chunk.owner_before(each);
    });
    if (!listed)
        waiting.push_back(chunk);
    return true;
}

void VolumeManager::OnStart() {
    if (!volume)
        volume = GetComponent<Volume>();
    if (const engine::Ref<GameManager> manager = GameManager::Instance()) {
        WatchMatch(*manager);
    } else {
        waitingForMatch = true;
        GameManager::InstanceInit.Add(this, &VolumeManager::WatchMatch);
    }
    // The larger value wins: a `RecycleAmount` of 20 with a `PrewarmCount` of 5 prewarms 20
    // pieces. Nothing is made if the result is zero.
    PrewarmCount = std::max(PrewarmCount, RecycleAmount);
    if (PrewarmCount > 0)
        PrewarmVolumes(PrewarmCount);
}

// Runs directly from `OnStart` or later through `InstanceInit`. It leaves the previously watched
// manager before joining the new one, so `RecoverAndResetAll` is not subscribed to both.
void VolumeManager::WatchMatch(GameManager& manager) {
    if (waitingForMatch) {
        waitingForMatch = false;
        GameManager::InstanceInit.Remove(this, &VolumeManager::WatchMatch);
    }
    if (watched)
        watched->LevelLoaded.Remove(this, &VolumeManager::RecoverAndResetAll);
    watched = manager;
    manager.LevelLoaded.Add(this, &VolumeManager::RecoverAndResetAll);
}

void VolumeManager::Unwatch() {
    if (waitingForMatch)
        GameManager::InstanceInit.Remove(this, &VolumeManager::WatchMatch);
    if (watched)
        watched->LevelLoaded.Remove(this, &VolumeManager::RecoverAndResetAll);
    watched = {};
    waitingForMatch = false;
}

void VolumeManager::OnDestroy() {
    DestroyAll();
    // The local copy keeps the run alive through `Drop` and until the slot has been emptied.
    if (const auto held = run->Get()) {
        held->Drop();
        run->Set(nullptr);
    }
    Unwatch();
}

void VolumeManager::PrewarmVolumes(int count) {
    // Only the shortfall is made: for a count of 20 with 5 free, 15 pieces; with 20 or more free,
    // none.
    const int missing = std::max(0, count - FreeCount());
    std::vector<engine::Ref<Volume>> made;
    made.reserve(static_cast<std::size_t>(missing));
    for (int i = 0; i < missing; ++i)
        made.push_back(GetVolumeInstance(true));
    // New pieces hold no copied voxels yet, so they are stored without a reset.
    for (const engine::Ref<Volume>& piece : made)
        StoreDynamicVolume(piece, false);
}

engine::Ref<Volume> VolumeManager::GetVolumeInstance(bool includeInRoll) {
    if (!volume)
        volume = GetComponent<Volume>();
    if (!volume)
        return {};
    // The adapted configuration is made once and reused for later pieces, so a change to the
    // source's configuration after the first piece has no effect here.
    if (!config) {
        config = volume->Config();
        config->isMap = false;
        config->isMainMap = false;
        config->isDynamic = true;
        config->convexColliders = true;
        // One tile per axis with the volume size equal to the chunk size yields a single chunk,
        // which is why a collapse can copy its group into the first chunk by unchanged index.
        config->tilseSizeX = config->tilseSizeY = config->tilseSizeZ = 1;
        config->xSize = config->chunkSizeX;
        config->ySize = config->chunkSizeY;
        config->zSize = config->chunkSizeZ;
        config->showBot0 = true;
        config->useNavMesh = false;
    }
    Volume& piece = Volume::Setup(*config, {}, {}, false, true);
    piece.Object().SetName(volume->Object().Name() + "_Collapsed");
    piece.SetVolumeManager(*this);
    for (const engine::Ref<Chunk>& chunk : piece.Chunks()) {
        chunk->InitChunkBounds(false);
        // If the project has no such layer, the index is negative and the chunk keeps its layer.
        if (const int layer = engine::Layers::Index("DestructibleDynamic"); layer >= 0)
            chunk->Object().SetLayer(layer);
    }
    engine::Rigidbody& body = piece.Object().AddComponent<engine::Rigidbody>();
    body.SetInterpolation(engine::RigidbodyInterpolation::Interpolate);
    body.SetMass(50);
    body.SetDrag(1);
    body.SetAngularDrag(1);
    piece.Object().SetActive(false);
    allInstances.push_back(piece);
    if (includeInRoll)
        rollStack.push_back(piece);
    return piece;
}

// Free pieces come first, and for them `includeInRoll` changes nothing. Recycling starts once
// `InstanceCount()` reaches `RecycleAmount`: with 20, the twentieth piece is still new, and the
// next request with none free takes the front of `rollStack`.
engine::Ref<Volume> VolumeManager::GetDynamicVolume(bool includeInRoll) {
    while (!stack.empty()) {
        const engine::Ref<Volume> piece = stack.front();
        stack.pop_front();
        // A destroyed piece still waits here until the next recovery; it is skipped.
        if (piece)
            return piece;
    }
    if (RecycleCollapseVolumes && InstanceCount() >= RecycleAmount && !rollStack.empty()) {
        const engine::Ref<Volume> piece = rollStack.front();
        rollStack.pop_front();
        if (piece) {
            // Going to the back makes the reused piece the newest, so it is the last in line to be
            // taken again.
            if (includeInRoll)
                rollStack.push_back(piece);
            piece->ResetData();
            return piece;
        }
    }
    return GetVolumeInstance(includeInRoll);
}

void VolumeManager::StoreDynamicVolume(engine::Ref<Volume> piece, bool clear) {
    if (!piece) {
        engine::LogError("Tried to store a NULL volume");
        return;
    }
    piece->Object().SetActive(false);
    if (clear)
        piece->ResetDataAsync();
    // Stored twice (a kill zone, then its emptied mesh), a piece must still be handed out once.
    if (std::find(stack.begin(), stack.end(), piece) == stack.end())
        stack.push_back(piece);
    // A piece that was kept out of the recycling order when handed out joins it here, once it is
    // stored.
    if (std::find(rollStack.begin(), rollStack.end(), piece) == rollStack.end())
        rollStack.push_back(piece);
}

// Does nothing if the volume died, or lost its owner, between being queued and being run.
void StoreVolumeOperation::Perform() {
    if (!target || target->IsDead() || !target->owner || !stack)
        return;
    const engine::Ref<Volume> piece = target->owner;
    piece->Object().SetActive(false);
    stack->push_back(piece);
}

void VolumeManager::RecoverAndResetAll() {
    // Walks backwards because erasing entry `i` shifts only the later ones, which have been
    // visited already. Pieces found in `stack` are free and are left as they are.
    for (std::size_t i = allInstances.size(); i-- > 0;) {
        const engine::Ref<Volume> piece = allInstances[i];
        if (!piece) {
            allInstances.erase(allInstances.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        if (std::find(stack.begin(), stack.end(), piece) == stack.end())
            StoreDynamicVolume(piece, true);
    }
}

void VolumeManager::DestroyAll() {
    // The lists keep their entries after this; code that takes a piece from them tests the
    // reference before using it.
    for (const engine::Ref<Volume>& piece : allInstances)
        if (piece)
            engine::DestroyImmediately(engine::Ref<engine::SceneObject>(piece->Object()));
}

// Exposes only the settings; the run slot, the piece lists and the cached configuration are
// runtime state and stay out.
void VolumeManager::Describe(engine::TypeBuilder<VolumeManager>& type) {
    type.Base<engine::Component>();
    type.Field("volume", &VolumeManager::volume);
    type.Field("RecycleCollapseVolumes", &VolumeManager::RecycleCollapseVolumes);
    type.Field("RecycleAmount", &VolumeManager::RecycleAmount);
    type.Field("PrewarmCount", &VolumeManager::PrewarmCount);
}

} // namespace holdvane
