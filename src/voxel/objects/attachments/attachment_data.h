#pragma once

#include "engine/core/event.h"
#include "engine/core/ref.h"
#include "engine/math/bounds.h"
#include "engine/math/vector.h"
#include "foundation/util/object_reference.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string_view>
#include <vector>

namespace engine {
class Component;
class SceneObject;
} // namespace engine

namespace holdvane {

class Chunk;
class ChunkData;
class SetAttachmentStateOperation;
class ReportProgressOperation;

/// What a component does when the voxels it is attached to are destroyed or restored: it hears the record's state
/// (active while its voxels stand) and its progress (0 to 1).
class IStateAndProgress {
public:
    virtual ~IStateAndProgress() = default;
    virtual void OnProgress(float value) = 0;
    virtual void StateChanged(bool value) = 0;
    /// Raised with the reaction itself when its object is destroyed.
    engine::Event<IStateAndProgress&> OnDestroyCallback;
};

/// What a component does when its object falls away with a loose piece, and when it is brought back.
class ITransferCallback {
public:
    virtual ~ITransferCallback() = default;
    virtual void OnTransfered() = 0;
    virtual void OnTransferedBack() = 0;
    engine::Event<ITransferCallback&> OnDestroyCallback2;
};

/// One object bound to an attachment record's voxel.
class VoxelAttachment {
public:
    virtual ~VoxelAttachment() = default;
    virtual void Init() {}
    /// The reference's one instance, made on first request.
    virtual engine::Ref<engine::SceneObject> GetObject();
    virtual void SetObject(engine::Ref<engine::SceneObject> object);
    virtual void Destroy();

    /// Carried away with a loose piece, once, and only when someone listens.
    void OnTransfer();
    void OnTransferBack();

    /// Objects without reactions show while the record's state equals this.
    bool state = true;
    engine::Vector3 position{0}; ///< voxel units, from the voxel's corner
    engine::Vector3 rotation{0}; ///< local Euler angles, degrees
    engine::Vector3 scale{1};
    bool transfarable = true;
    Velmoran::ObjectReference<engine::SceneObject> reference;
    bool Transfered = false;
    engine::Event<> Transfer;
    engine::Event<> TransferBack;

    static void Describe(engine::TypeBuilder<VoxelAttachment>& type);
};

/// Binds scene objects to one voxel of a chunk. The record is active while that voxel is solid; every solid-bit
/// change of the chunk reaches `SetState` on the thread that made it, and the record hands its state and progress
/// to the objects' reactions on the main thread, one frame later, through one pending operation of each kind.
class AttachmentData : public engine::Tracked, public std::enable_shared_from_this<AttachmentData> {
public:
    ~AttachmentData() override = default;

    /// Main thread: reads the state from the voxels and places the objects.
    virtual void Initialize(engine::Ref<Chunk> chunk);
    virtual void PrepareInstances(engine::Ref<Chunk> chunk);
    /// The state from the voxels now; also stores the progress.
    virtual bool CheckState(const ChunkData& chunk);
    /// Authoring: what an area counts as whole.
    virtual void SetValues(const ChunkData&) {}
    /// Any thread: a voxel of the chunk became solid or empty.
    virtual void SetState(int voxel, bool enabled);

    /// Re-derives the state from the voxels and tells every reaction the current state and progress directly.
    void ResetInstances();
    void ResetState();
    float GetProgress() const { return areaProgress.load(); }
    void ReportProgressChange() { Progress.Raise(areaProgress.load()); }
    bool CurrentlyActive() const { return currentlyActive.load(); }
    /// Main thread: the queued state arrives.
    void ChangeState(bool state);
    void TransferAttachmentsBack();

    int index = 0; ///< the voxel's flat index in its chunk
    std::vector<std::shared_ptr<VoxelAttachment>> attachments;
    engine::Event<float> Progress;
    engine::Event<bool> StateChanged;
    /// Set by whoever added the record at run time; removes it again.
    std::function<void()> Detach;

    static void Describe(engine::TypeBuilder<AttachmentData>& type);

protected:
    void QueueState(bool enabled);
    void SetProgress(float value);
    const ChunkData* ChunkDataOf() const;

    std::vector<engine::Ref<engine::SceneObject>> instances;
    std::vector<std::vector<IStateAndProgress*>> instanceControllers;
    engine::Vector3 defaultPosition{0};
    /// Read by the threads that report voxel changes, written on the main thread.
    std::atomic<bool> currentlyActive{false};
    float chunkSize = 1;
    engine::Ref<Chunk> chunk;
    std::shared_ptr<ChunkData> chunkData;
    std::atomic<float> areaProgress{0};

private:
    friend class SetAttachmentStateOperation;
    friend class ReportProgressOperation;

    std::mutex pendingMutex;
    std::shared_ptr<SetAttachmentStateOperation> setOperation;
    std::shared_ptr<ReportProgressOperation> reportOperation;
};

/// An attachment record over a box of voxels around its voxel: active while more than `activeThreshold` of
/// `attachedCount` voxels stand, with progress falling as they go.
class AreaAttachmentData : public AttachmentData {
public:
    void Initialize(engine::Ref<Chunk> chunk) override;
    bool CheckState(const ChunkData& chunk) override;
    void SetValues(const ChunkData& chunk) override;
    void SetState(int voxel, bool enabled) override;

    engine::Vector3 size{1};    ///< far corner, voxels from the record's voxel
    engine::Vector3 sizeMin{0}; ///< near corner
    bool enabledOnly = false;   ///< authoring counts only solid voxels
    int attachedCount = 0;
    float activeThreshold = 0.5f;

    static void Describe(engine::TypeBuilder<AreaAttachmentData>& type);

private:
    /// Calls `visit` with the chunk-local coordinates of every voxel of the area.
    template <class Visit>
    void Iterate(Visit&& visit) const;

    /// Chunk-local coordinates of the voxels the area visits, as flat indices; only these count.
    std::vector<int> visited;
    engine::Vector3Int origin{0};
    float activeCnt = 0;
};

/// The kinds of attachment records, as editors list them.
enum class VoxelAttachmentTypes { Simple = 0, Area = 1 };

/// Which record makes which kind, and each kind's name in lists.
class VoxelAttachmentsData {
public:
    static VoxelAttachmentTypes KindOf(const AttachmentData& record);
    static std::string_view Name(VoxelAttachmentTypes kind);
    /// A new empty record of that kind; none for a value that names no kind.
    static std::shared_ptr<AttachmentData> GetInstance(VoxelAttachmentTypes kind);
};

} // namespace holdvane
