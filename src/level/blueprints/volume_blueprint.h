#pragma once

#include "engine/core/event.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "match/level_element.h"
#include "voxel/objects/general/general.h"
#include "voxel/storage/volume_config.h"

#include <optional>

namespace engine {
class SceneObject;
template <class T>
class TypeBuilder;
} // namespace engine

namespace holdvane {

class Volume;
class VolumeCache;

/// What a blueprint of the authoring tool stands for.
enum class BlueprintType : std::int32_t { Volume = 0, Trigger = 1, States = 2, Other = 3 };

/// Puts a destructible voxel volume into a level at its own place: its size in voxels is its local scale, its voxels
/// those of `cache` when it has one, and each time the level has loaded the volume gets its pre-built voxels back, so
/// that damage of an earlier match or pasted states do not stay. Stored parameter: "useNavMesh".
class VolumeBlueprint : public NestedLevelElement {
public:
    /// Makes the volume as a child of the blueprint, with a scale of one.
    void EngageBlueprint();
    /// Takes the voxel position, quarter turns and size from the blueprint's transform.
    void InitBlueprint();
    /// Gives the volume the pre-built voxels of `cache` back; nothing without a cache.
    void ResetVolume();
    /// `ResetVolume` a frame later; a routine for this blueprint to run.
    engine::Routine DelayedResetVolume();
    /// Destroys the volume at once.
    void RemoveBlueprint();
    void ClearBlueprint() {}
    void SaveBlueprint() {}
    void OnVolumeLoaded(VolumeBlueprint& blueprint) { VolumeLoaded.Raise(blueprint); }

    engine::Ref<Volume> volume;
    engine::Ref<VolumeCache> cache;
    /// Goes with the blueprint.
    engine::Ref<engine::SceneObject> cacheInstance;
    /// Empty at creation stands for the default settings, with an error.
    std::optional<VolumeConfig> config;
    Int3 volumeStart{0, 0, 0};
    Int3 volumeRotation{0, 0, 0};
    Int3 volumeSize{0, 0, 0};

    engine::Event<VolumeBlueprint&> VolumeLoaded;

    static void Describe(engine::TypeBuilder<VolumeBlueprint>& type);

protected:
    void OnCreate() override;
    void OnStart() override;
    void OnDestroy() override;
    void ElementParametersLoaded() override;
    void ElementParametersSaving() override;
};

} // namespace holdvane
