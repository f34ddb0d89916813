#pragma once

#include "engine/math/curve.h"
#include "engine/math/scalar.h"

#include <atomic>
#include <memory>

namespace holdvane {

/// How densely destroyed voxels throw debris on one class of device.
struct DebrisDensityClassParameters {
    int spawnInterval = 3;    ///< one brick for every this many destroyed voxels, near the camera
    int diminishInterval = 8; ///< after every this many bricks of one destruction ...
    int diminishAmount = 3;   ///< ... the interval grows by this much
    /// Scales the interval by distance / `maxDistance`; without keys it stays 1.
    engine::Curve exposureDistribution;
    float maxDistance = 300;                 ///< world units
    bool UseECS = true;                      ///< debris drawn as instanced entities rather than pooled objects
    float explosionForce = 6;                ///< push of a brick away from (entities) or toward (objects) the centre
    float explosionForceUpMultiplier = 1.5f; ///< of the vertical push
    int perFrameLimit = 20;                  ///< brick objects made per pass of a debris operation
    int InstancesPerMaterial = 1;            ///< entity sets made ahead for each instancing material
    int CountPerInstance = 500;              ///< slots of each such set
    bool CollisionDetection = false;         ///< entities push each other apart
    bool Raycasting = true;                  ///< entities bounce off the world
    bool AnimatedHide = false;               ///< sleeping entities shrink away rather than vanish
    /// Brick objects: free below `MinChanceCount` out, then the chance of this curve over count / `MaxChanceCount`.
    engine::Curve chanceDistribution;
    int MinChanceCount = 100;
    int MaxChanceCount = 200;

    /// The spawn interval at that distance from the camera, truncated.
    int GetSpawnIntervalForDistance(float distance) const {
        const float scale = exposureDistribution.Keys().empty() || maxDistance <= 0
                                ? 1.f
                                : exposureDistribution.Evaluate(distance / maxDistance);
        return engine::ToInt(static_cast<double>(spawnInterval) * scale);
    }
};

/// The quality switches of one class of device that the voxel world reads.
struct QualityClassParameters {
    bool DebrisEnabled = true;        ///< debris bricks are spawned at all
    bool VoxelsCollapseDetach = true; ///< unsupported voxel pieces may collapse and fall away
    bool DebrisShadows = false;       ///< debris entities cast shadows
};

/// The settings of the device's performance class that are active now. Written on the main thread; the voxel
/// workers read the flags.
class DevicePerformanceSettings {
public:
    /// Read by the voxel workers while the main thread may replace it.
    static inline std::atomic<std::shared_ptr<const DebrisDensityClassParameters>> debrisActiveSetting{
        std::make_shared<const DebrisDensityClassParameters>()};
    static inline QualityClassParameters activeQualitySettings;

    static bool GetVoxelsCollapseDetach() { return activeQualitySettings.VoxelsCollapseDetach; }
};

} // namespace holdvane
