#pragma once

#include "engine/core/ref.h"
#include "engine/math/curve.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector.h"
#include "engine/scene/component.h"
#include "voxel/objects/decorations/decoration_chunk.h"
#include "voxel/objects/manager/voxel_meaning.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace engine {
class Material;
}

namespace holdvane {

class AttachmentData;
class Chunk;
class ChunkData;
class Operation;
class VolumeManager;
struct VoxelProperties;

/// What a decorated manager shares with the voxel workers that sample and bend its decorations: the chunks, the
/// pose and box they are placed by, and the affectors found near it. Guarded by its lock.
struct DecorationState {
    std::mutex mutex;
    std::vector<std::shared_ptr<DecorationChunk>> chunks;
    /// The chunks whose decorations bend near affectors.
    std::vector<std::shared_ptr<DecorationChunk>> affectorChunks;
    std::vector<AffectorInRange> affectorsInRange;
    float affectorsMaxRangeMod = 1;
    engine::Vector3 position{0};
    engine::Quaternion rotation{1, 0, 0, 0};
    engine::Vector3 minBoundingBox{0}, maxBoundingBox{0};
    std::atomic<bool> refreshPending{false};
};

/// What a chunk cache keeps of a chunk's voxel manager, so that a copy of the chunk gets the same meaning: the
/// configuration's resource path and the binary forms of the layers, attachments and collapse settings. An empty
/// field stores nothing.
struct StoredVoxelManager {
    std::string configReference;
    std::vector<std::uint8_t> additionalData;
    std::vector<std::uint8_t> attachmentData;
    std::vector<std::uint8_t> collapseData;
};

/// Joins a chunk to a voxel manager configuration: it holds the chunk's material slots and the stored form of its
/// additional byte layers, and gives the chunk its per-voxel questions (`BuildProperties`) and layers
/// (`AdditionalData`), which the chunk takes when the manager binds itself to it (`Chunk::SetVoxelManager`). Sits on
/// the chunk's object. Main thread only; what workers need is in what it builds.
///
/// The manager reads its stored data once (`dataInitialized`) and, during play, binds itself once (`initialized`);
/// outside play every `InitManager` binds again.
class VoxelManager : public engine::Component {
public:
    /// Reads the stored data, unless some has been read already, then binds. Empty stored fields leave the
    /// manager's own.
    void DeserializeDataAndInit(const StoredVoxelManager& stored = {});
    /// Takes another manager's configuration, collapse settings (both shared) and layers (copied): a cached copy of
    /// the same chunk. Does nothing once data has been read.
    void BorrowDataAndInit(const VoxelManager& other);
    /// Binds the manager to the chunk on its object. The flags are accepted and change nothing.
    void InitManager(bool wipeData = false, bool removeUnused = false);
    /// Switches to another configuration. During play an already bound manager keeps the questions it gave its
    /// chunk.
    void ChangeConfig(std::shared_ptr<VoxelManagerConfig> newConfig, bool wipeData = false, bool removeUnused = false);

    /// The per-voxel questions of this manager's configuration, over the brick byte and additional layers.
    std::shared_ptr<const VoxelMeaning> BuildMeaning() const;
    /// The same questions in the form a chunk holds, asked of the chunk's data at each call.
    std::shared_ptr<const VoxelProperties> BuildProperties() const;

    /// What a chunk cache keeps of this manager.
    StoredVoxelManager SerializeData() const;

    // Material slots: slot 0 is the shared material, slots 1, 2, ... the materials of the configuration's material
    // mods, each material once.
    int MaterialCount() const;
    /// Slot `index`, or slot 0 for an index out of range.
    std::shared_ptr<engine::Material> GetMaterial(int index) const;
    /// The first slot whose material has that name, or null.
    std::shared_ptr<engine::Material> GetMaterial(std::string_view name) const;
    /// The first slot whose material's name contains `name`; `id` gets its full name ("" when none does).
    std::shared_ptr<engine::Material> GetMaterialContains(std::string_view name, std::string& id) const;
    void OverrideMaterial(std::string_view name, std::shared_ptr<engine::Material> material);
    void OverrideMaterial(int index, std::shared_ptr<engine::Material> material);
    /// The instanced-drawing variant of slot `index`, for debris.
    std::shared_ptr<engine::Material> GetInstancingMaterial(int index) const;
    std::span<const std::shared_ptr<engine::Material>> Materials() const { return mats; }

    /// Every mod of kind T of the configuration, the default layer first.
    template <class T>
    std::vector<T*> GatherModsOfType() const {
        return config ? config->AllModsOfKind<T>() : std::vector<T*>{};
    }

    /// Stamps the `Value`s of the active mods into voxel `index` of `bricks` and of every additional layer.
    void SetValues(std::span<std::uint8_t> bricks, int index);
    void SetValues(std::span<std::uint8_t> bricks);
    /// The same, by the mods of kind T only.
    template <class T>
    void SetValuesOfKind(std::span<std::uint8_t> bricks) {
        if (!config)
            return;
        for (std::size_t i = 0; i < bricks.size(); ++i) {
            bricks[i] = config->defaultData.SetValueOfKind<T>(bricks[i], false);
            for (std::size_t k = 0; k < config->additionalData.size() && k < additionalData.size(); ++k)
                if (i < additionalData[k].size())
                    additionalData[k][i] = config->additionalData[k].SetValueOfKind<T>(additionalData[k][i], false);
        }
    }

    // The enabled family of the configuration, or the defaults without one: the field whose bit says solid, and the
    // enabled mod's stamp value and activity.
    VoxelField GetIsEnabled() const;
    std::uint8_t GetEnabledModValue() const { return config ? config->GetEnabledModValue() : 0; }
    bool GetEnabledModActive() const { return config && config->GetEnabledModActive(); }

    const std::shared_ptr<VoxelManagerConfig>& Config() const { return config; }
    /// Layer k: one byte per voxel, by the chunk's flat index.
    const std::vector<std::vector<std::uint8_t>>& AdditionalData() const { return additionalData; }
    const std::shared_ptr<CollapseData>& GetCollapseData() const { return collapseData; }
    const engine::Ref<Chunk>& GetChunk() const { return chunk; }
    bool Initialized() const { return initialized; }

    // Attachments.
    /// The records now, for the main thread.
    std::vector<std::shared_ptr<AttachmentData>> Attachments() const;
    /// Binds a record at run time to the solid voxel nearest below `preferredPosition` (chunk voxel coordinates,
    /// wrapped into the chunk); an empty voxel takes nothing. The record's `Detach` removes it again.
    void AddDynamicAttachment(const engine::Vector3& preferredPosition, std::shared_ptr<AttachmentData> record);
    void RemoveDynamicAttachment(const AttachmentData* record);
    /// After the chunk's voxels were restored: every record re-reads its state.
    void ResetAttachmentInstances();

    // Collapse settings.
    /// The volume's manager of falling pieces, added to the volume when it has none.
    engine::Ref<VolumeManager> GetVolumeManager();
    void SetVolumeManager(engine::Ref<VolumeManager> manager) { volumeManager = std::move(manager); }

    // Pose, bounds and visibility, for what is drawn near the camera.
    void UpdateTransform();
    /// `decorFalloff` over the distance from the camera / `decorMaxDistance` while the chunk is seen; otherwise 0.
    void UpdateVisibility(const engine::Vector3& cameraPosition);
    void UpdateVisibilityForce(const engine::Vector3& cameraPosition);
    /// The chunk's mesh box turned and moved into the world; an axis whose corners are not numbers keeps its value.
    void UpdateBoundingBox();
    float Visibility() const { return visibility; }
    bool IsVisible() const { return isVisible; }
    engine::Vector3 MinBoundingBox() const { return minBoundingBox; }
    engine::Vector3 MaxBoundingBox() const { return maxBoundingBox; }

    // Surface decorations. Nothing gathers a manager's decoration mods yet, so no manager is decorated and every hook
    // below is inert: the mesher and the chunk call them only for decorated managers.
    bool Decorated() const { return decorated; }
    /// The affectors found near the chunk by the last range update.
    std::vector<AffectorInRange> Affectors() const;
    /// Empties every decoration chunk's planes and drops the planes it borrowed.
    void ClearDecorationsData();
    /// A visible face of a decorated voxel, from the mesher: origin `p` and edges `x`, `y` in world units. Its plane
    /// goes to the chunk of every decoration mod that `value` sets. Any thread.
    void AddDecorationSurface(std::uint8_t value, std::uint8_t color, const engine::Vector3& p,
                              const engine::Vector3& x, const engine::Vector3& y);
    void RebuildDecorations();
    /// On a voxel worker: the box is brought up to date, then each decoration chunk borrows the other manager's
    /// planes (a copy of a prop whose mesh it shares) and rebuilds.
    void CloneDecorationResults(const VoxelManager& other);
    /// The global affectors whose reach overlaps the manager's box. Any thread.
    void UpdateAffectorsInRange();
    /// One affector pass of the chunks that bend. Any thread.
    void UpdateDecorations();
    void UpdateAffectors();
    const std::shared_ptr<DecorationState>& Decorations() const { return decorations; }

    /// Lets a chunk without a component of this kind be described in tests and tools.
    void SetChunk(engine::Ref<Chunk> target) { chunk = std::move(target); }

    std::shared_ptr<VoxelManagerConfig> config;
    std::vector<std::vector<std::uint8_t>> additionalData;
    /// What the manager reads when it is created: a chunk cache's stored form.
    StoredVoxelManager stored;
    /// Shared with the managers that borrow from this one.
    std::shared_ptr<CollapseData> collapseData;
    bool AllowDynamicAttachments = true;
    engine::Curve decorFalloff = engine::Curve::Linear(0, 1, 1, 0);
    float decorMaxDistance = 100; ///< world units
    /// Authored attachment records; the running list is shared with the chunk's workers.
    std::vector<std::shared_ptr<AttachmentData>> attachmentsData;

    /// The records as the chunk's voxel writes see them; any thread.
    struct AttachmentList {
        mutable std::mutex mutex;
        std::vector<std::shared_ptr<AttachmentData>> records;
    };

    static void Describe(engine::TypeBuilder<VoxelManager>& type);

private:
    void OnCreate() override;
    void OnStart() override;
    void OnDestroy() override;
    void OnBecameVisible() override { isVisible = true; }
    void OnBecameInvisible() override { isVisible = false; }
    void InitCollapseData();
    /// Collects the configuration's decoration mods; left empty, so no manager is decorated.
    void GatherDecorMods() {}
    engine::Routine DecorationUpdater();
    void UnregisterDecorationChunks();

    void InitMaterials();
    void ProcessMaterialMod(MaterialMod& mod, const std::shared_ptr<engine::Material>& material);

    engine::Ref<Chunk> chunk;
    std::vector<MaterialMod*> materialMods;
    std::vector<std::shared_ptr<engine::Material>> managedMaterials;
    std::vector<std::shared_ptr<engine::Material>> managedInstancingMaterials;
    std::vector<std::shared_ptr<engine::Material>> mats;
    std::shared_ptr<AttachmentList> attachmentList = std::make_shared<AttachmentList>();
    engine::Ref<VolumeManager> volumeManager;
    engine::Vector3 position{0};
    engine::Quaternion rotation{1, 0, 0, 0};
    engine::Vector3 minBoundingBox{0}, maxBoundingBox{0};
    std::vector<DecorationMod*> decorationMods;
    std::shared_ptr<DecorationState> decorations = std::make_shared<DecorationState>();
    std::shared_ptr<Operation> refreshAffectorsOperation;
    engine::Routine DecorationUpdaterInstance;
    bool decorated = false;
    float visibility = 0;
    bool isVisible = false;
    bool dataInitialized = false;
    bool initialized = false;
};

} // namespace holdvane
