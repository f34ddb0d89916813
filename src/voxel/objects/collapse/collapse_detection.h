#pragma once

#include "engine/core/ref.h"
#include "voxel/scheduling/operation.h"

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace holdvane {

class Chunk;
class ChunkData;
class CheckCollapseOperation;
class CollapseRunSlot;
class VolumeData;
class VolumeManager;
struct CollapseData;
struct CollapseGroup;
struct CollapseMegaGroup;

/// Where an unstable group of one chunk touches a collapsable voxel of the next: `source` is that voxel in the warned
/// chunk's local coordinates.
struct CollapseGroupNeighbour {
    CollapseGroup* parent = nullptr;
    std::array<int, 3> source{};
};

/// The solid voxels of one chunk that are connected among themselves (or seeded from the same links).
struct CollapseGroup {
    std::vector<int> points; ///< flat indices in `chunk`
    bool stable = false;
    std::shared_ptr<ChunkData> chunk;
    /// Links to pass to each neighbour chunk, in the order the neighbours were first met.
    std::vector<std::pair<std::shared_ptr<ChunkData>, std::vector<CollapseGroupNeighbour>>> warningTargets;
    int groupIndex = 0;
    /// The links of other chunks' groups this one was seeded from.
    std::vector<CollapseGroupNeighbour> neighbours;
    CheckCollapseOperation* operation = nullptr;
    CollapseMegaGroup* megaParent = nullptr;

    /// Marks this group and, through its links, every group it was seeded from as supported.
    void Stabilize();
};

/// Groups of several chunks that are linked into one piece.
struct CollapseMegaGroup {
    std::vector<CollapseGroup*> groups; ///< each once, in order of joining
    bool stable = false;
    int size = 0; ///< voxels

    /// Takes the other's groups and size; it becomes stable when the other is.
    void Merge(CollapseMegaGroup& other);
    void Add(CollapseGroup& group);
};

/// One collapse run of one volume: the search for voxel groups that lost their support, spread chunk by chunk from
/// the chunk where a collapsable voxel was cleared. The volume's `VolumeManager` holds the run in its slot while it
/// lasts, so a volume has one at a time. The run owns every group and mega group it makes; checks and the result
/// operation point into them. Checks of one run never overlap: each takes the run's lock for its whole step.
class CollapseOperationController : public std::enable_shared_from_this<CollapseOperationController> {
public:
    /// What a check needs of a chunk's voxel manager, read on the main thread when the run starts.
    struct ChunkInfo {
        bool hasManager = false;
        std::shared_ptr<const CollapseData> collapse;
        /// Keeps the key's address from being reused while the run lasts.
        std::shared_ptr<const ChunkData> chunk;
    };

    /// Main thread. Starts a run from a chunk whose collapsable voxel was cleared, unless its volume already has one;
    /// the first check waits 3 frames, so that the whole destruction is done before the search starts.
    static void StartFrom(Chunk& chunk);

    /// Queues the check of a chunk not yet reached; any thread. Without a run it is logged and dropped.
    void QueueCheck(const std::shared_ptr<ChunkData>& chunk, const std::shared_ptr<ChunkData>& parentChunk, int delay);
    /// Abandons the run: its tables go, and checks still queued are dropped when they run.
    void Drop();
    /// The run has not been dropped.
    bool Alive() const { return !dropped.load(); }
    ChunkInfo InfoOf(const ChunkData* chunk) const;

    /// Set from outside to abandon the run; read by its checks and its result.
    std::atomic<bool> AbortOperation{false};
    bool isDynamic = false;
    std::shared_ptr<CollapseRunSlot> slot;
    /// Main thread only.
    engine::Ref<VolumeManager> volumeManager;
    std::weak_ptr<VolumeData> volume;

private:
    friend class CheckCollapseOperation;

    /// Under `mutex`: finishes the run once every reached chunk has registered and none spread the search further.
    void CheckIfDoneUnlocked();
    void EndUnlocked();

    std::mutex mutex;
    std::vector<std::shared_ptr<ChunkData>> processedChunks;
    std::unordered_set<const ChunkData*> processedSet;
    std::unordered_map<const ChunkData*, std::vector<CollapseGroupNeighbour>> collapseParents;
    std::vector<std::shared_ptr<CheckCollapseOperation>> collapseOperations;
    std::unordered_map<const ChunkData*, ChunkInfo> chunkInfo;
    std::vector<std::unique_ptr<CollapseGroup>> allGroups;
    std::vector<std::unique_ptr<CollapseMegaGroup>> allMegaGroups;
    std::atomic<bool> dropped{false};
};

/// The connectivity search of one chunk, on the voxel worker: it groups the chunk's solid voxels (seeded first from
/// the links of other chunks), marks groups that touch an anchor as stable, and passes the search on to the
/// neighbour chunks that unstable groups touch through collapsable voxels.
class CheckCollapseOperation : public ChunkOperation {
public:
    void Perform() override;
    const char* TypeName() const override { return "CheckCollapseOperation"; }

    /// Gives the pooled scratch arrays back; when the menu returns after a match.
    static void Clear();

    std::shared_ptr<CollapseOperationController> controller;
    /// The chunk whose check queued this one; the search never warns back into it.
    std::weak_ptr<ChunkData> parentChunk;
    std::vector<CollapseGroup*> groups;
    bool ExpandedSearch = false;
    int xMin = 0, yMin = 0, zMin = 0, xMax = 0, yMax = 0, zMax = 0; ///< the bounds when queued, max exclusive

    struct Node {
        int x, y, z;
    };

private:
    using StabilityTest = std::function<bool(int x, int y, int z)>;
    using WarningTest = std::function<std::shared_ptr<ChunkData>(int x, int y, int z)>;

    void Search(const CollapseOperationController::ChunkInfo& info);
    void SetUpTests(const CollapseOperationController::ChunkInfo& info);
    void CreateNewGroup();
    void ProcessNodes();
    int Expand(int x, int y, int z);
    void SendOutGroupWarnings();

    CollapseGroup* current = nullptr;
    std::vector<CollapseGroupNeighbour> myNeighbour;
    std::vector<StabilityTest> checkForStability;
    std::vector<WarningTest> neighboursToWarn;
    std::vector<std::uint8_t> bricks;
    std::vector<bool> processed;
    std::vector<Node> openNodes;
};

} // namespace holdvane
