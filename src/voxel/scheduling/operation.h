#pragma once

#include "engine/core/routine.h"

#include <any>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

namespace engine {
class Mesh;
}

namespace holdvane {

class ChunkData;
class VolumeData;
struct ChunkCache;

/// A list of callbacks on an operation that any thread may change while another raises it.
class OperationHandlers {
public:
    using Handler = std::function<void(class Operation&)>;

    /// Returns an id for `Remove`.
    int Add(Handler handler);
    /// An id that was never added changes nothing.
    void Remove(int id);
    void Raise(Operation& operation) const;
    bool Empty() const;

private:
    mutable std::mutex mutex;
    std::vector<std::pair<int, std::shared_ptr<const Handler>>> handlers;
    int nextId = 1;
};

/// One unit of queued voxel work. A caller creates it, binds its target, subscribes to `Performed` when it wants the
/// result, and hands it to the collector, which runs `Perform` and then `OnPerformed` on one thread (a worker lane or
/// the main thread). When `Perform` throws, `OnPerformed` is not called and the collector logs the failure.
///
/// Targets are voxel data, never components, so that an operation may outlive the chunk or volume it names.
class Operation : public std::enable_shared_from_this<Operation> {
public:
    virtual ~Operation() = default;

    /// Runs the `OnPerform` handlers.
    virtual void Perform();
    virtual void Revert() {}
    /// Room for a kind that takes settings after it is made; the base takes none.
    virtual void SetParameters(std::span<const std::any> /*parameters*/) {}
    virtual void SetID(int id) { callerID = id; }
    /// Marks it performed, then runs the `Performed` handlers on this thread.
    virtual void OnPerformed();
    /// Safe to ask from any thread.
    bool WasPerformed() const { return wasPerformed.load(std::memory_order_acquire); }

    /// The volume whose lane runs it, or null for any lane.
    virtual std::shared_ptr<VolumeData> LaneVolume() const { return nullptr; }
    /// Name in failure messages.
    virtual const char* TypeName() const { return "Operation"; }

    /// The participant on whose behalf it runs, -1 for none.
    int callerID = -1;
    /// The body of a plain operation.
    OperationHandlers OnPerform;
    OperationHandlers Performed;

private:
    std::atomic<bool> wasPerformed{false};
};

/// Work on one chunk's voxels; it runs on the lane of the chunk's volume.
class ChunkOperation : public Operation {
public:
    virtual void SetChunk(std::shared_ptr<ChunkData> chunk) { target = std::move(chunk); }
    virtual std::shared_ptr<ChunkData> GetChunk() const { return target; }
    std::shared_ptr<VolumeData> LaneVolume() const override;
    const char* TypeName() const override { return "ChunkOperation"; }

protected:
    std::shared_ptr<ChunkData> target;
};

/// Work on one volume's voxels; it runs on the volume's lane.
class VolumeOperation : public Operation {
public:
    virtual void SetVolume(std::shared_ptr<VolumeData> volume) { target = std::move(volume); }
    virtual std::shared_ptr<VolumeData> GetVolume() const { return target; }
    std::shared_ptr<VolumeData> LaneVolume() const override { return target; }
    const char* TypeName() const override { return "VolumeOperation"; }

protected:
    std::shared_ptr<VolumeData> target;
};

/// Zeroes a chunk's voxels and bounds on a worker, then clears its mesh on the main thread.
class ResetDataOperation : public ChunkOperation {
public:
    void Perform() override;
    const char* TypeName() const override { return "ResetDataOperation"; }
};

/// Clears a chunk's mesh; main thread.
class ClearMeshOperation : public ChunkOperation {
public:
    void Perform() override;
    const char* TypeName() const override { return "ClearMeshOperation"; }
};

/// Shares a cached chunk's data, with every mesh step on the main thread.
class ApplyChunkCacheOperation : public ChunkOperation {
public:
    void Perform() override;
    const char* TypeName() const override { return "ApplyChunkCacheOperation"; }

    std::shared_ptr<ChunkCache> cache;
};

/// Applies a mesh to a chunk without materials; main thread.
class ApplyMeshOperation : public ChunkOperation {
public:
    void Perform() override;
    const char* TypeName() const override { return "ApplyMeshOperation"; }

    std::shared_ptr<engine::Mesh> mesh;
};

/// Shows a cached chunk's shared mesh on the chunk, or builds it; main thread.
class ApplyMeshFromCacheOperation : public ChunkOperation {
public:
    void Perform() override;
    const char* TypeName() const override { return "ApplyMeshFromCacheOperation"; }

    std::shared_ptr<ChunkCache> cache;
};

/// Starts a routine on the collector's object; main thread.
class RunCoroutineOperation : public ChunkOperation {
public:
    void Perform() override;
    const char* TypeName() const override { return "RunCoroutineOperation"; }

    /// Makes the routine when the operation runs, so that it belongs to the collector.
    std::function<engine::Routine()> coroutine;
};

} // namespace holdvane
