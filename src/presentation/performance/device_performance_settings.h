#pragma once

#include "engine/core/routine.h"
#include "engine/math/curve.h"
#include "engine/math/scalar.h"
#include "engine/render/quality.h"
#include "engine/scene/component.h"
#include "presentation/performance/device_performance.h"

#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace engine {
class PostProcessProfile;
class PostProcessVolume;
} // namespace engine

namespace holdvane {

/// How densely destroyed voxels throw debris on one class of device.
struct DebrisDensityClassParameters {
    DevicePerformanceClass devicePerformance = DevicePerformanceClass::Slow;
    int spawnInterval = 3;    ///< one brick for every this many destroyed voxels, near the camera
    int diminishInterval = 8; ///< after every this many bricks of one destruction ...
    int diminishAmount = 3;   ///< ... the interval grows by this much
    /// Scales the interval by distance / `maxDistance`; without keys it stays 1.
    engine::Curve exposureDistribution;
    float maxDistance = 300;                 ///< world units
    int predictedDebrisCount = 50;           ///< bricks the collector's debris queue is sized for
    int perFrameLimit = 20;                  ///< brick objects made per pass of a debris operation
    float explosionForce = 3;                ///< push of a brick away from (entities) or toward (objects) the centre
    float explosionForceUpMultiplier = 0.6f; ///< of the vertical push
    /// Brick objects: free below `MinChanceCount` out, then the chance of this curve over count / `MaxChanceCount`.
    engine::Curve chanceDistribution;
    int MinChanceCount = 0;
    int MaxChanceCount = 0;
    bool UseECS = true;             ///< debris drawn as instanced entities rather than pooled objects
    int InstancesPerMaterial = 4;   ///< entity sets made ahead for each instancing material
    int CountPerInstance = 500;     ///< slots of each such set
    bool CollisionDetection = true; ///< entities push each other apart
    bool Raycasting = true;         ///< entities bounce off the world
    bool AnimatedHide = true;       ///< sleeping entities shrink away rather than vanish

    /// The values that hold while no device class has chosen its row.
    static const DebrisDensityClassParameters& Defaults() {
        static const DebrisDensityClassParameters row;
        return row;
    }

    /// The spawn interval at that distance from the camera, truncated.
    int GetSpawnIntervalForDistance(float distance) const {
        const float scale = exposureDistribution.Keys().empty() || maxDistance <= 0
                                ? 1.f
                                : exposureDistribution.Evaluate(distance / maxDistance);
        return engine::ToInt(static_cast<double>(spawnInterval) * scale);
    }

    static void Describe(engine::TypeBuilder<DebrisDensityClassParameters>& type);
};

/// A graphics choice that the settings window offers.
struct AvailableGraphicsSettings {
    std::string Name;
    int Index = 0;
    bool Default = false;
    static void Describe(engine::TypeBuilder<AvailableGraphicsSettings>& type);
};

/// The quality switches of one class of device.
struct QualityClassParameters {
    DevicePerformanceClass devicePerformance = DevicePerformanceClass::Slow;
    std::string QualitySettings; ///< the engine quality level, by name
    int TargetFPS = 60;
    int DrawDistance = 750; ///< m, the cameras' far clip
    bool Fog = true;
    bool HQWater = true;
    bool HQClouds = false;
    int PixelLights = 1;
    int GameplayShadowDistance = 200; ///< m
    bool DebrisShadows = false;       ///< debris entities cast shadows
    engine::ShadowResolution GameplayShadowQuality = engine::ShadowResolution::High;
    bool DeferredRendering = false; ///< the cameras' rendering path: forward unless set
    bool VoxelsAO = true;
    bool VoxelsCollapseDetach = true; ///< unsupported voxel pieces may collapse and fall away
    bool DebrisEnabled = true;        ///< debris bricks are spawned at all
    float DecorationMaxDistance = 0;  ///< m
    bool NightMode = false;
    bool LightsOnPlayer = false;
    bool LightsOnBots = false;
    bool LampLights = false;
    bool LampsNightOnly = true;
    int PlayersMaxCount = 6; ///< bots included
    bool RaceRouteParticle = true;
    bool PlayerSkidmarks = true;
    bool NonPlayerSkidmarks = true;
    bool SkidmarkSmoke = true;
    bool SkyDecoration = true;
    engine::Vector2 RenderTextureRatio{1, 1}; ///< of the screen, for pictures drawn into the UI
    bool UIBloom = false;
    std::vector<AvailableGraphicsSettings> availableGraphics;

    static void Describe(engine::TypeBuilder<QualityClassParameters>& type);
};

/// The voxel collector's budgets on one class of device, per frame unless said otherwise.
struct CollectorProcessingClassParameters {
    DevicePerformanceClass devicePerformance = DevicePerformanceClass::Slow;
    int meshInGameplay = 1;
    int meshOutsideOfGameplay = 32;
    int rebuildInGameplay = 8;
    int rebuildOutsideOfGameplay = 32;
    int mainOperationsInGameplay = 8;
    int mainOperationsOutsideOfGameplay = 32;
    float navMeshRefreshRate = 5; ///< s between refreshes of the navigation mesh
    int AdditionalMeshBuilderCount = 2;

    int GetMeshBuilderCount() const;
    static void Describe(engine::TypeBuilder<CollectorProcessingClassParameters>& type);
};

/// Turns the device's performance class into settings: it picks the row of the class from each of its three tables
/// (quality, debris, voxel processing) whenever the class is established, applies the engine quality level, sizes
/// the voxel collector and starts the UI bloom. The chosen rows are class-wide and outlive the component, so a later
/// scene starts from the rows chosen before. Until a row is chosen the defaults stand.
///
/// The quality levels of the engine are content too: the component installs its `qualityLevels` when it is made.
class DevicePerformanceSettings : public engine::Component {
public:
    /// The component, or the first one found in the loaded scenes.
    static engine::Ref<DevicePerformanceSettings> Instance();

    /// Chooses and applies every row for the established class.
    void HandlePerformanceInitialized();
    void SetQualitySettings(DevicePerformanceClass c);
    void SetDebrisSettings(DevicePerformanceClass c);
    /// The debris row of the stored class, or the defaults when none was ever chosen.
    void SetDebris();
    /// Sizes the voxel collector's debris queue pool for the active debris row.
    void InitDebrisQueuePool();
    /// Chooses the voxel processing row of the stored class (the defaults, once, when none matches), gives the
    /// collector its mesh builder count and makes the builders in the background.
    void InitProcessingSettings();
    /// Switches the voxel budgets between a match (true) and the menus (false).
    static void ApplyProcessingSettings(bool isGameplay);

    /// Fades the UI bloom on or off, when the UI camera has its volume.
    void SetUIPostProcess(bool on);
    void SetBloomValue(float intensity);
    float GetBloomValue() const;
    void SetBloomAnimated(bool on);

    static bool GetVoxelsCollapseDetach() { return activeQualitySettings.VoxelsCollapseDetach; }
    /// Below 1800 MB of memory.
    static bool IsLowMemory();
    static bool IsStrongDevice() { return true; }
    /// The stored class is below `Medium`.
    static bool IsWeakDevice() { return performanceClass < DevicePerformanceClass::Medium; }

    /// Read by the voxel workers while the main thread may replace it: replaced whole, never changed in place.
    static inline std::atomic<std::shared_ptr<const DebrisDensityClassParameters>> debrisActiveSetting{
        std::make_shared<const DebrisDensityClassParameters>()};
    static inline QualityClassParameters activeQualitySettings;
    static inline CollectorProcessingClassParameters processingActiveSettings;
    static inline bool IsGameplay = false;
    static inline DevicePerformanceClass performanceClass = DevicePerformanceClass::None;
    static inline bool isLowMemoryDevice = true; ///< only reported

    /// Forgets the rows chosen, for a process that starts the game again.
    static void ResetForRestart();

    std::vector<engine::QualityLevel> qualityLevels; ///< installed in the engine when not empty
    std::shared_ptr<engine::PostProcessProfile> uiProfile;
    engine::Ref<engine::PostProcessVolume> ppb; ///< the UI camera's volume
    std::vector<DebrisDensityClassParameters> debrisSettings;
    std::vector<CollectorProcessingClassParameters> processingSettings;
    std::vector<QualityClassParameters> qualitySettings;

    static void Describe(engine::TypeBuilder<DevicePerformanceSettings>& type);

private:
    void OnCreate() override;
    void OnDestroy() override;
    engine::Routine FadeBloom(float target, bool on);

    engine::Routine SetBloomEffectInstance;

    static inline bool debrisChosen = false;
    static inline bool processingChosen = false;
    static inline engine::Ref<DevicePerformanceSettings> _instance;
};

} // namespace holdvane
