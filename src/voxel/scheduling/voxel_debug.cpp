/*
 * Gathers work times reported from several threads into atomic counters, and derives the
 * navigation-mesh average anew with each report.
 */
#include "voxel/scheduling/voxel_debug.h"

#include "engine/core/time.h"
#include "engine/reflect/type_builder.h"

namespace holdvane {

void VoxelWorkCounter::Add(float seconds) {
    calls.fetch_add(1);
    float total = totalTime.load();
    // A failed exchange reloads `total` with the value another thread stored, so the retry adds to
    // the newest sum and no report is lost.
    while (!totalTime.compare_exchange_weak(total, total + seconds)) {
    }
}

void VoxelWorkCounter::Reset() {
    calls = 0;
    totalTime = 0;
}

void VoxelDebug::NewNavMeshResult(float seconds) {
    if (!navMeshStarted.exchange(true))
        navMeshStartTime = static_cast<float>(engine::Time::Realtime());
    navMesh.Add(seconds);
    const int calls = navMesh.calls.load();
    navMeshAverage = calls > 0 ? navMesh.totalTime.load() / static_cast<float>(calls) : 0.f;
}

void VoxelDebug::ResetValues() {
    for (Counter* counter : {&greedy, &meshBuilding, &tangents, &normals, &ambientOclussion})
        counter->Reset();
}

void VoxelDebug::Describe(engine::TypeBuilder<VoxelDebug>& type) {
    type.Base<engine::Component>();
}

} // namespace holdvane
