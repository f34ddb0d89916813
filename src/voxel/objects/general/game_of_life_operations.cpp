/*
 * Advances two life automata by one generation per Perform, writing into the volume while scanning
 * it, so the result depends on the scan order. The 3D operation leaves repetition to its driver,
 * which starts RequeueOperation; the flat one starts its own after each pass while `keepGoing`
 * holds. Both take their grid size from the volume in SetVolume, which must therefore come before
 * Perform.
 */
#include "engine/core/routine.h"
#include "engine/scene/scene_object.h"
#include "voxel/objects/general/game_of_life_3d_operation.h"
#include "voxel/scheduling/voxel_collector.h"
#include "voxel/storage/volume.h"
#include "voxel/storage/volume_data.h"

#include <algorithm>

namespace holdvane {

namespace {

bool Contains(const std::vector<int>& values, int value) {
    return std::find(values.begin(), values.end(), value) != values.end();
}

/// Cells outside the volume read as dead.
bool Alive(const VolumeData& volume, int x, int y, int z) {
    // The range test comes first, so border cells can ask for neighbours outside the grid.
    return volume.IsVoxelChunkInRange(x, y, z) && volume.GetValue(x, y, z) != 0;
}

} // namespace

void GameOfLife3DOperation::SetVolume(std::shared_ptr<VolumeData> volume) {
    VolumeOperation::SetVolume(std::move(volume));
    if (target)
        xSize = target->config.xSize, ySize = target->config.ySize, zSize = target->config.zSize;
}

void GameOfLife3DOperation::SetVolume(const Volume& volume) {
    SetVolume(volume.Data());
}

void GameOfLife3DOperation::Perform() {
    if (!target || states.empty())
        return;
    const ChunkProcessingPause pause;
    for (int x = 0; x < xSize; ++x)
        for (int y = 0; y < ySize; ++y)
            for (int z = 0; z < zSize; ++z) {
                int n = 0;
                for (int dx = -1; dx <= 1; ++dx)
                    for (int dy = -1; dy <= 1; ++dy)
                        for (int dz = -1; dz <= 1; ++dz)
                            if ((dx | dy | dz) != 0 && Alive(*target, x + dx, y + dy, z + dz))
                                ++n;
                if (target->GetValue(x, y, z) != 0) {
                    if (!Contains(survival, n))
                        target->SetValue(x, y, z, 0);
                } else if (Contains(birth, n)) {
                    target->SetValueAndColor(x, y, z, 1, states[static_cast<std::size_t>(state) % states.size()]);
                }
            }
    // The colour moves on once per pass, not per birth: with three states, 2 is followed by 0.
    state = (state + 1) % static_cast<int>(states.size());
}

engine::Routine GameOfLife3DOperation::RequeueOperation() {
    // Held across the wait, this pointer keeps the operation alive until it is queued. `keepGoing`
    // is not consulted here.
    auto self = std::static_pointer_cast<GameOfLife3DOperation>(shared_from_this());
    co_await engine::RealSeconds(self->operationInterval);
    VoxelCollector::AddMainThreadOperation(self);
}

void GameOfLifeOperation::SetVolume(std::shared_ptr<VolumeData> volume) {
    VolumeOperation::SetVolume(std::move(volume));
    if (target)
        xSize = target->config.xSize, zSize = target->config.zSize;
}

void GameOfLifeOperation::SetVolume(const Volume& volume) {
    SetVolume(volume.Data());
}

void GameOfLifeOperation::Perform() {
    if (!target)
        return;
    // Take a row alive at (2, 1), (2, 2) and (2, 3). The birth at (1, 2) is already visible when
    // (1, 3) is counted, which raises its count from 2 to 3 and makes it a birth too.
    for (int x = 0; x < xSize; ++x)
        for (int z = 0; z < zSize; ++z) {
            int n = 0;
            for (int dx = -1; dx <= 1; ++dx)
                for (int dz = -1; dz <= 1; ++dz)
                    if ((dx | dz) != 0 && Alive(*target, x + dx, 0, z + dz))
                        ++n;
            if (target->GetValue(x, 0, z) != 0) {
                if (n != 2 && n != 3)
                    target->SetValue(x, 0, z, 0);
            } else if (n == 3) {
                target->SetValue(x, 0, z, 1);
            }
        }
    if (keepGoing && VoxelCollector::Exists())
        VoxelCollector::Instance().StartRoutine(RequeueOperation());
}

engine::Routine GameOfLifeOperation::RequeueOperation() {
    auto self = std::static_pointer_cast<GameOfLifeOperation>(shared_from_this());
    co_await engine::RealSeconds(1);
    // Tested again after the wait, so clearing `keepGoing` during that second ends the chain.
    if (self->keepGoing)
        VoxelCollector::AddMainThreadOperation(self);
}

} // namespace holdvane
