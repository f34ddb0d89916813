#pragma once

#include "engine/math/vector.h"
#include "voxel/objects/destruction/collapse_operation.h"

#include <deque>
#include <map>
#include <memory>

namespace engine {
class Material;
}

namespace holdvane {

class VoxelDebrisEntities;

/// Turns the debris records of one destruction into flying bricks on the main thread: one dust burst and one debris
/// sound for the hit (at most one burst every two frames and one sound every 0.3 s for all destructions), then each
/// brick as an instanced debris entity in its voxel's colour, flung away from the centre.
class DebrisOperation : public VolumeOperation {
public:
    DebrisOperation();

    void Perform() override;
    const char* TypeName() const override { return "DebrisOperation"; }
    /// Empties the queue before the operation is filled again.
    void Reset() { queuedDebris.reset(); }
    void QueueDebris(std::unique_ptr<std::deque<DebrisInfo>> queue) { queuedDebris = std::move(queue); }

    /// The sound and burst ration, for all debris operations.
    static void ResetEffectTimers();

    std::unique_ptr<std::deque<DebrisInfo>> queuedDebris;
    DebrisSize debrisSize = DebrisSize::World;
    engine::Vector3 center{0};   ///< voxel units
    engine::Vector3 forceDir{0}; ///< of the causing force
    bool ECSDebris = true;

private:
    void SpawnEntities();
};

} // namespace holdvane
