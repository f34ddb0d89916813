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
/// brick in its voxel's colour, either as an instanced debris entity flung away from the centre, or as a pooled brick
/// object pushed by one impulse. Brick objects are made at most `PerFrameLimit` + 1 a pass; the rest wait for the
/// next frame.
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
    /// Brick objects made per pass: 20 until the first pass reads the device's debris class.
    static int PerFrameLimit();

    std::unique_ptr<std::deque<DebrisInfo>> queuedDebris;
    DebrisSize debrisSize = DebrisSize::World;
    engine::Vector3 center{0};   ///< voxel units
    engine::Vector3 forceDir{0}; ///< of the causing force
    bool ECSDebris = true;

private:
    void SpawnEntities();
    /// False when the pass yielded to the next frame.
    bool SpawnBricks();
    /// The puff of dust where the volume breaks, the gameplay visuals' "BloodParticle" effect.
    void PlayDust(Volume& volume, const engine::Vector3& at);
    void ReleaseQueue();
};

} // namespace holdvane
