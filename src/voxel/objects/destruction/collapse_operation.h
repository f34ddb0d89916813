#pragma once

#include "engine/math/vector.h"
#include "voxel/objects/destruction/collapse_enumerators.h"
#include "voxel/objects/general/general.h"
#include "voxel/scheduling/operation.h"

#include <deque>
#include <memory>
#include <vector>

namespace holdvane {

/// One debris brick: the destroyed voxel, its chunk, material slot and texture coordinates. Made on the voxel worker,
/// turned into a brick on the main thread.
struct DebrisInfo {
    int x = 0, y = 0, z = 0; ///< volume voxel coordinates
    int c = 0;               ///< chunk index in the volume
    int i = 0;               ///< flat index in the chunk
    /// Per-vertex texture coordinates of a pooled brick object; empty for the default ones.
    std::vector<engine::Vector2> uvs;
    /// The tile of an instanced brick: u and v of its corner, the tile scale and the voxel's y texture scale.
    engine::Vector4 uvs2{0};
    int mi = 0; ///< material slot
};

/// The step that really removes voxels, for every destruction in a match. A destruction shape fills it with its
/// walk of positions and queues it on the volume's voxel worker, where `Perform` runs once: each voxel that may go
/// (inside, solid, not durable, not indestructible) is cleared through its chunk's full write, every so many become
/// debris records, and the count destroyed is reported for the map or the car. It holds the volume's data, never
/// its component, so it may outlive the volume.
class CollapseOperation : public VolumeOperation {
public:
    void Perform() override;
    /// Hands the debris records to a debris operation, then tells the handlers.
    void OnPerformed() override;
    const char* TypeName() const override { return "CollapseOperation"; }

    std::unique_ptr<PositionSequence> positions;
    engine::Vector3 center{0}; ///< voxel units: where debris is pushed from
    bool disableDebris = false;
    DebrisSize debrisSize = DebrisSize::World;
    VolumeDamageReport damageReport = VolumeDamageReport::None;
    float distance = 0; ///< from the player camera, world units: thins the debris
    engine::Vector3 forceDir{0};

    // Set by `Perform`, for the debris and the report.
    int spawnInterval = 0;
    int diminishInterval = 0;
    int diminishAmount = 0;
    bool ECSDebris = false;
    /// Null while debris is off.
    std::unique_ptr<std::deque<DebrisInfo>> debris;
    /// Voxels destroyed by the last `Perform`.
    int destroyed = 0;
};

} // namespace holdvane
