#pragma once

#include "engine/core/event.h"
#include "engine/core/routine.h"
#include "engine/io/bytes.h"
#include "engine/math/vector.h"
#include "foundation/util/vector_records.h"
#include "level/scripting/custom_object.h"
#include "match/level_element.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Velmoran {
class TimingUpdate;
}

namespace holdvane {

/// One placed voxel prop: where a copy of the pre-built template of that name stands. The field names and their
/// order are part of the stored level data.
struct VoxelLevelElementEntry {
    Velmoran::Float3 position;
    /// x, y, z, w of the world rotation.
    Velmoran::Float4 rotation{0, 0, 0, 1};
    Velmoran::Float3 scale{1, 1, 1};
    /// The template's file name.
    std::string name;
    /// A template path that only the authoring preview uses, when the name finds none; saving leaves it empty.
    std::string customPath;

    static void Describe(engine::TypeBuilder<VoxelLevelElementEntry>& type);
};

/// One distinct prop name of a level, with the entries that use it.
struct UniqueElement {
    std::string name;
    /// Indexes into the container's entries, ascending.
    std::vector<int> indexes;
    /// Index of the name's pool in the container's spawned objects.
    int spawnerIndex = -1;
};

/// The level element that holds what a level or scenery file carries beyond ordinary elements: its voxel props (one
/// shared pool per prop name, the copies placed a frame after it starts), its scripted objects, its objectives and
/// the arena's map box. The level's own container is also the level's host: it publishes itself as
/// `VoxelLevelElement::container`, and others run routines that must end with the level on its update host.
///
/// Stored parameters: "ve_2" (the props), "cs_2" (the scripted objects), "gObj_2" (one blob per objectives
/// container, level only), and "mapSizeOverride" and "mapMinOverride" (read by a scenery's container only). The
/// older keys "voxelElements", "customSpawns" and "gameplayObjectives" are dropped unread.
class VoxelLevelElementContainer : public LevelElement {
public:
    /// The stored parameter that holds the scripted objects.
    static constexpr std::string_view CustomSpawnsKey = "cs_2";

    /// The container's routine host, made on first use; its routines end with the level.
    Velmoran::TimingUpdate& GetUpdateHost();
    /// Builds the pools, scripted objects and objectives again; during play it places the props a frame later.
    void InitContainer();
    /// Outside play: shows the stored props and plays the level events one after another, a frame apart.
    void InitPreview();
    void RemovePreview();

    void OnLevelPreLoad();
    void OnLevelLoaded();
    void OnGameStarted();
    /// The start lights went green.
    static void OnGreenLights();

    /// Groups the props by name in order of first appearance.
    static std::vector<UniqueElement> GroupByName(const std::optional<std::vector<VoxelLevelElementEntry>>& entries);
    /// A prop's name without a copy's or duplicate's bracket: "Crate(Clone)" and "Crate (2)" both give "Crate".
    static std::string StoredName(std::string_view objectName);

    std::optional<std::vector<VoxelLevelElementEntry>> voxelElements;
    std::optional<std::vector<CustomSpawnSerialized>> customSpawns;
    std::optional<std::vector<engine::Bytes>> gameplayObjectives;
    engine::Vector3 mapMinOverride{0};
    engine::Vector3 mapMaxOverride{0};

    const std::vector<engine::Ref<engine::SceneObject>>& SpawnedObjects() const { return spawnedObjects; }
    const std::vector<engine::Ref<CustomObject>>& SpawnedCustomSpawns() const { return spawnedCustomSpawns; }
    const std::vector<UniqueElement>& UniqueElements() const { return uniqueElements; }

    /// The arena's map box. The main map volume writes it when it starts; a scenery's container may override it.
    static inline engine::Vector3 MapMaxPosition{0};
    static inline engine::Vector3 MapMinPosition{0};

    static constexpr std::string_view previewTemplateFolder = "Assets/ResourcesEditor/Voxel/";
    static constexpr std::string_view editableTemplateFolder = "Prefabs/PerLevel/Obstacles/Voxel/Editor/";
    static constexpr std::string_view cachePath = "/Resources/Prefabs/PerLevel/Obstacles/Voxel/Caches/";
    /// Where the pools load the pre-built props from during play.
    static constexpr std::string_view cachePathResources = "Prefabs/PerLevel/Obstacles/Voxel/Caches/";
    /// The material the authoring preview draws mesh previews with.
    static constexpr std::string_view previewMaterialPath = "Assets/Resources/CustomMaterials/MeshPreview.mat";

    /// Raised by the authoring preview only, apart from `GreenLights`, which the start lights raise.
    static inline engine::Event<> LevelPreLoad;
    static inline engine::Event<> LevelLoaded;
    static inline engine::Event<> GameStarted;
    static inline engine::Event<> GreenLights;

    static void Describe(engine::TypeBuilder<VoxelLevelElementContainer>& type);

protected:
    void ElementParametersLoaded() override;
    void ElementParametersSaving() override;
    void OnStart() override;
    void OnDestroy() override;

private:
    void BuildPools();
    void BuildPreviewCopies();
    void CreateCustomSpawns();
    void CreateObjectives();
    void TearDown();
    engine::Routine PlaceProps();
    engine::Routine PreviewSequence();

    engine::Ref<Velmoran::TimingUpdate> updateHost;
    std::vector<engine::Ref<engine::SceneObject>> spawnedObjects;
    std::vector<engine::Ref<CustomObject>> spawnedCustomSpawns;
    std::vector<UniqueElement> uniqueElements;
};

} // namespace holdvane
