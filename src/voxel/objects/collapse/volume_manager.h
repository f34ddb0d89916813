#pragma once

#include "engine/core/ref.h"
#include "engine/scene/component.h"
#include "voxel/scheduling/operation.h"
#include "voxel/storage/volume_config.h"

#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace holdvane {

class ChunkData;
class CollapseOperationController;
class GameManager;
class Volume;

/// The slot of a volume's one running collapse run. Workers of the run and the main thread both read and replace it,
/// so it lives apart from the component and takes its own lock.
///
/// A chunk that loses support while a run holds the slot waits for it: the run may have searched that chunk already,
/// or never reach it, and a cut that nobody searched would leave a piece hanging in the air here while it falls on a
/// device where the same craters came at other moments. Once the slot empties, each waiting chunk starts a run of its
/// own on the main thread.
class CollapseRunSlot {
public:
    std::shared_ptr<CollapseOperationController> Get() const;
    void Set(std::shared_ptr<CollapseOperationController> run);
    /// Empties the slot only while it holds `run`; true when it did. The chunks that waited are then searched anew.
    bool ClearIf(const CollapseOperationController* run);
    /// While a run holds the slot, `chunk` waits for its end and true is returned; false when the slot is empty.
    bool WaitIfHeld(const std::shared_ptr<ChunkData>& chunk);

private:
    mutable std::mutex mutex;
    std::shared_ptr<CollapseOperationController> current;
    std::vector<std::weak_ptr<ChunkData>> waiting;
};

/// Sits on every volume that can lose pieces. It keeps the volume at one collapse run at a time, and pools the falling
/// pieces: single-chunk dynamic volumes named after the source with "_Collapsed", with a rigid body, into which a
/// collapse copies the voxel groups that lost their support. Pieces are made ahead of time, taken per collapse,
/// returned when they die out or fall away, recycled oldest first past `RecycleAmount`, and all taken back when a
/// level has loaded. Main thread, apart from the run slot.
class VolumeManager : public engine::Component {
public:
    /// A piece for a collapse result: the oldest free one, else (recycling, at the cap) the oldest live one with its
    /// voxels reset, else a new one. `includeInRoll` false keeps a new or recycled piece out of the recycling order.
    engine::Ref<Volume> GetDynamicVolume(bool includeInRoll);
    /// Deactivates the piece and queues it as free; with `clear` its voxels are reset on a worker.
    void StoreDynamicVolume(engine::Ref<Volume> piece, bool clear);
    /// Makes pieces until `count` are free.
    void PrewarmVolumes(int count);
    /// Every live piece goes back, cleared; destroyed ones leave the list.
    void RecoverAndResetAll();
    void DestroyAll();
    /// One new inactive piece.
    engine::Ref<Volume> GetVolumeInstance(bool includeInRoll);

    const std::shared_ptr<CollapseRunSlot>& Run() const { return run; }
    int FreeCount() const { return static_cast<int>(stack.size()); }
    int InstanceCount() const { return static_cast<int>(allInstances.size()); }

    /// The source volume; the one on the same object unless set.
    engine::Ref<Volume> volume;
    /// At the cap with no free piece, reuse the oldest live one.
    bool RecycleCollapseVolumes = true;
    /// Pieces made before recycling starts; also the least that start-up prewarms.
    int RecycleAmount = 0;
    int PrewarmCount = 0;

    static void Describe(engine::TypeBuilder<VolumeManager>& type);

private:
    void OnStart() override;
    void OnDestroy() override;
    void WatchMatch(GameManager& manager);
    void Unwatch();

    std::shared_ptr<CollapseRunSlot> run = std::make_shared<CollapseRunSlot>();
    std::deque<engine::Ref<Volume>> stack;
    std::deque<engine::Ref<Volume>> rollStack;
    std::vector<engine::Ref<Volume>> allInstances;
    std::optional<VolumeConfig> config;
    engine::Ref<GameManager> watched;
    bool waitingForMatch = false;
};

/// The queued form of putting a piece aside: it deactivates its volume's object and appends the volume to `stack`.
/// It touches the scene, so it belongs on the main thread. The volume manager stores its pieces directly.
class StoreVolumeOperation : public VolumeOperation {
public:
    void Perform() override;
    const char* TypeName() const override { return "StoreVolumeOperation"; }

    std::shared_ptr<std::deque<engine::Ref<Volume>>> stack = std::make_shared<std::deque<engine::Ref<Volume>>>();
};

} // namespace holdvane
