#pragma once

#include "engine/scene/component.h"

#include <atomic>

namespace holdvane {

/// The number of calls of one kind of voxel work and their total time.
struct VoxelWorkCounter {
    std::atomic<int> calls{0};
    std::atomic<float> totalTime{0}; ///< s

    void Add(float seconds);
    void Reset();
};

/// Counters of where voxel work spends its time: per kind of work, the number of calls and their total in seconds.
/// Any thread may report; a reading may lag a report made at the same moment.
class VoxelDebug : public engine::Component {
public:
    using Counter = VoxelWorkCounter;

    static inline Counter greedy, meshBuilding, tangents, normals, ambientOclussion;

    static void NewGreedyResult(float seconds) { greedy.Add(seconds); }
    static void NewMeshBuildingResult(float seconds) { meshBuilding.Add(seconds); }
    static void NewTangentsResult(float seconds) { tangents.Add(seconds); }
    static void NewNormalsResult(float seconds) { normals.Add(seconds); }
    static void NewAmbientOclussionResult(float seconds) { ambientOclussion.Add(seconds); }
    /// One navigation-mesh build; the first marks when building started.
    static void NewNavMeshResult(float seconds);

    /// s the level's stored states took to paste at the latest load.
    static inline std::atomic<float> fillTime{0};
    static inline std::atomic<bool> navMeshStarted{false};
    static inline std::atomic<float> navMeshStartTime{0};
    static inline Counter navMesh;
    static inline std::atomic<float> navMeshAverage{0};

    /// Zeroes the five meshing counters; the navigation-mesh ones stay.
    void ResetValues();

    static void Describe(engine::TypeBuilder<VoxelDebug>& type);
};

} // namespace holdvane
