#pragma once

#include "engine/core/event.h"
#include "engine/math/vector.h"
#include "engine/scene/component.h"
#include "voxel/storage/chunk_data.h"

#include <atomic>
#include <memory>
#include <vector>

namespace engine {
struct Color;
class Material;
class Mesh;
class MeshCollider;
class MeshRenderer;
} // namespace engine

namespace holdvane {

class Volume;
class VoxelManager;
class VoxelMapNavMeshSource;
class CheckCollapseOperation;
class MeshBuilder;
struct ChunkCache;

/// A global override of every volume's mesher.
enum class MeshTypeOverride : std::int32_t { None = 0, Cube = 1, Marching = 2, MarchingSmooth = 3, Hexagonal = 4 };

/// One power-of-two block of a volume, on a child object of the volume's object: the scene side of a `ChunkData`
/// (its voxels, bounds, neighbours and rebuild status), with the chunk's mesh, renderer and collider, its voxel
/// manager and its navigation source. Everything here is main-thread; workers get `Data()`.
///
/// Write paths (local coordinates):
/// - `SetBrick` records the change, remeshes this chunk and every neighbour that touches the voxel, tells bounds and
///   attachments, may start a collapse check and schedules the cache's repair;
/// - `SetBrickClean` stores bytes and bounds only;
/// - `SetColor(index, value)` stores the colour byte only.
class Chunk : public engine::Component {
public:
    /// Creates the chunk on a new object named "Mesh" with a renderer; the volume then sizes, places and fills it.
    static Chunk& Instantiate(Volume& volume);

    /// The voxels, shared with queues and workers.
    const std::shared_ptr<ChunkData>& Data() const { return data; }
    engine::Ref<Volume> Parent() const { return parent; }

    /// Masks, strides and shifts from the volume's chunk edges; makes sure there is a mesh.
    void InitValues();
    void Initiate() { data->Initiate(); }
    void InitChunkBounds(bool checkStates) { data->InitChunkBounds(checkStates); }
    /// The local position becomes the origin times the volume's voxel size.
    void ReadjustScaling();
    engine::Vector3 GetOffsetVector() const;

    // Voxel manager.
    /// The chunk takes the manager's per-voxel tests.
    void SetVoxelManager(engine::Ref<VoxelManager> manager, bool replaceChunk);
    /// Back to the default tests (the simple-UV test stays the manager's); the renderer keeps material 0.
    void RemoveVoxelManager();
    engine::Ref<VoxelManager> GetVoxelManager() const { return voxelManager; }
    /// Draws the chunk with `material`. Without a voxel manager none means the shared voxel material. With one, the
    /// material covers every submesh in place of the manager's, through remeshes, until none takes it off again: a
    /// car's body fading in wears a see-through look this way.
    void SetMaterial(std::shared_ptr<engine::Material> material);
    /// The materials of the mesh, one per submesh, as the mesher or the cache hands them over; while `SetMaterial`
    /// covers them they are kept for when it comes off.
    void SetMeshMaterials(std::vector<std::shared_ptr<engine::Material>> materials);
    /// The mesh's own materials, also while a material set with `SetMaterial` covers them.
    std::vector<std::shared_ptr<engine::Material>> MeshMaterials() const;

    // Reads and writes, forwarded to the data.
    std::uint8_t GetBrick(int index) const { return data->GetBrick(index); }
    std::uint8_t GetBrick(int x, int y, int z) const { return data->GetBrick(x, y, z); }
    std::uint8_t GetColor(int index) const { return data->GetColor(index); }
    std::uint8_t GetColor(int x, int y, int z) const { return data->GetColor(x, y, z); }
    std::uint8_t GetColorSafe(int index) const { return data->GetColor(index); }
    static bool Enabled(std::uint8_t value) { return value & 1; }
    bool IsEnabledUnsafe(int x, int y, int z) const { return data->IsEnabled(data->Flatten3DIndex(x, y, z)); }
    bool IsEnabledUnsafe(int index) const { return data->IsEnabled(index); }
    bool IsEnabledAndTransparentUnsafe(int x, int y, int z, bool& transparent) const {
        return data->IsEnabledAndTransparent(data->Flatten3DIndex(x, y, z), transparent);
    }
    int EnabledCount() const { return data->EnabledCount(); }
    /// With `allEmpty`: no solid voxel. Otherwise every brick byte 0, and every colour byte (unless ignored) and every
    /// byte of the voxel manager's additional layers (unless ignored).
    bool IsDataEmpty(bool allEmpty, bool ignoreColors, bool ignoreAdditional) const {
        return data->IsDataEmpty(allEmpty, ignoreColors, ignoreAdditional);
    }
    /// Chunk-local voxel coordinates of a world position, clamped to the chunk.
    std::array<int, 3> GetVoxelIndexByCoordinates(const engine::Vector3& position) const;

    virtual void SetBrick(int x, int y, int z, int value) { data->SetBrick(x, y, z, value); }
    void SetBrickClean(int index, std::uint8_t value) { data->SetBrickClean(index, value); }
    void SetBrickClean(int x, int y, int z, std::uint8_t value) { data->SetBrickClean(x, y, z, value); }
    void SetColor(int index, std::uint8_t value) { data->SetColor(index, value); }
    /// Marks the chunk modified; colours by value are not stored.
    void SetColor(const engine::Vector3& position, const engine::Color& color);
    void Repair(int index) { data->Repair(index); }

    /// Queues the collapse check of this chunk (only reached for collapsable voxels, which need a voxel manager).
    void CheckForCollapse(bool expansion, std::shared_ptr<CheckCollapseOperation> parentCheck);
    /// Remesh at normal priority, with the material reset.
    void RebuildViaQueue();
    void InitSelfRepairing() { data->InitSelfRepairing(); }
    /// Restores the voxels recorded since the last repair, remeshes and warns the neighbours.
    void SelfRepair();
    /// Zeroes the voxels, empties the bounds and clears the mesh.
    void ResetData();
    /// The same on a worker lane; the mesh is cleared on the main thread after.
    void ResetDataAsync();

    // Neighbours.
    /// Fills the missing links from the volume's slots, both ways.
    void InitNeighbours();
    engine::Ref<Chunk> Neighbour(ChunkSide side) const;

    // Cache (shared props).
    /// Shares the cached chunk's arrays, bounds and mesh. With `meshOperation` every mesh step goes to the main thread.
    void ApplyChunkCache(const std::shared_ptr<ChunkCache>& cache, bool meshOperation);
    void ApplyMeshFromCache(const std::shared_ptr<ChunkCache>& cache);
    /// Gives the chunk bricks of its own before destruction changes them.
    void FillData() { data->FillData(); }

    // Mesh.
    const std::shared_ptr<engine::Mesh>& GetMesh() const { return mesh; }
    /// Builds the chunk's mesh at once into `target` and gives it back, without applying it: for small temporary
    /// volumes. Main thread.
    std::shared_ptr<engine::Mesh> GetMesh(std::shared_ptr<engine::Mesh> target);
    void SetMesh(std::shared_ptr<engine::Mesh> newMesh);
    void ClearMesh();
    engine::Ref<engine::MeshRenderer> Renderer() const { return meshRenderer; }
    engine::Ref<engine::MeshCollider> Collider() const { return meshCollider; }
    void SetCollider(engine::Ref<engine::MeshCollider> collider) { meshCollider = collider; }
    /// Raised after a mesh is applied.
    engine::Event<Chunk&> MeshApplied;
    /// Whether what it draws is the mesh of its voxels as they are: it holds no solid voxel, or it has been given a
    /// mesh built from them (its own or its cache's) and no remesh is queued, running or asked for since.
    bool HasCurrentMesh() const;

    // Navigation.
    void RegisterNavMeshSourceTag(bool add);
    void RemoveNavMeshSourceTag();

    /// The mesher every volume uses instead of its own, when not `None`. Read on workers; switch it through
    /// `SetMeshTypeOverride`, which redraws what is already on screen.
    static std::atomic<MeshTypeOverride> meshTypeOverride;
    /// Switches the override and, when it changed, remeshes every volume so that the arena takes the new look.
    static void SetMeshTypeOverride(MeshTypeOverride type);

    /// This chunk builds its cache's shared mesh.
    bool cacheMeshInstance = false;

    static void Describe(engine::TypeBuilder<Chunk>& type);

protected:
    void OnCreate() override;
    void OnEnable() override;
    void OnStart() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    friend class Volume;
    friend void ApplyChunkMesh(Chunk& chunk, MeshBuilder& builder);

    std::shared_ptr<ChunkData> data = std::make_shared<ChunkData>();
    engine::Ref<Volume> parent;
    engine::Ref<engine::MeshRenderer> meshRenderer;
    engine::Ref<engine::MeshCollider> meshCollider;
    std::shared_ptr<engine::Mesh> mesh;
    std::shared_ptr<engine::Mesh> convexMesh;
    engine::Ref<VoxelManager> voxelManager;
    engine::Ref<VoxelMapNavMeshSource> navMeshSource;
    bool navMeshSourceRegistered = false;
    bool waitingForCachedMesh = false;
    /// A mesh built from its voxels has been applied since the chunk was made or last cleared.
    bool meshBuilt = false;
    /// Laid over a managed chunk's materials by `SetMaterial`; `coveredMaterials` are the ones beneath.
    std::shared_ptr<engine::Material> materialOverride;
    std::vector<std::shared_ptr<engine::Material>> coveredMaterials;
};

} // namespace holdvane
