#pragma once

#include "engine/core/routine.h"
#include "engine/math/bounds.h"
#include "engine/scene/component.h"
#include "voxel/storage/volume_data.h"

#include <memory>
#include <span>
#include <vector>

namespace engine {
class Camera;
class Material;
class SceneObject;
} // namespace engine

namespace holdvane {

class Chunk;
class VolumeCache;
class VolumeManager;
class VoxelManager;

/// One solid voxel of an export: x and colour as in the volume, `y` the volume's z and `z` the volume's y (up).
struct Voxel {
    std::uint8_t x = 0, y = 0, z = 0, color = 0;
    bool operator==(const Voxel&) const = default;
};

/// One destructible voxel object (an arena map, a prop, a car body, a falling piece): a box of voxels cut into a grid
/// of power-of-two chunks, which are child objects. The scene side of a `VolumeData`: it creates the chunks, starts and
/// tears down, and holds the whole-volume operations. Voxel reads and writes by volume coordinates forward to the data,
/// which workers use directly.
class Volume : public engine::Component {
public:
    /// Rounds the settings, makes the volume on `target` (or on a new object "Volume") and creates every chunk, sharing
    /// the cache's pre-built data when one is given. Chunks made with `asyncAlloc` and no cache get no voxel arrays
    /// until they need them.
    static Volume& Setup(const VolumeConfig& config, engine::Ref<VolumeCache> cache,
                         engine::Ref<engine::SceneObject> target, bool addNavMeshSourceTag, bool asyncAlloc);
    static Volume& Instantiate(engine::Ref<engine::SceneObject> target);
    /// Rounds sizes in place: a chunk edge becomes a power of two no larger than needed, a size a whole number of them.
    static void FixConfigForBitwiseMath(VolumeConfig& config);

    /// Takes the collector's palette and derives edges, counts and shifts from the config.
    void Init();
    /// `Init`, then every chunk's values again.
    void ForceInit();

    const std::shared_ptr<VolumeData>& Data() const { return data; }
    const VolumeConfig& Config() const { return data->config; }
    VolumeConfig& Config() { return data->config; }
    const GridStructure& Grid() const { return data->grid; }

    // Chunks.
    /// Creates the chunk that holds voxel (x, y, z) and stores it in its empty slot.
    Chunk& GetChunkInstance(int x, int y, int z);
    /// No range check beyond the grid; with `force` a missing chunk is created.
    engine::Ref<Chunk> GetChunk(int x, int y, int z, bool force = false);
    /// In range with a chunk: the chunk and the voxel's flat index; otherwise none and -1.
    engine::Ref<Chunk> GetChunkAndIndex(int x, int y, int z, int& index) const;
    engine::Ref<Chunk> GetChunkDirect(int cx, int cy, int cz) const;
    engine::Ref<Chunk> ChunkAt(int index) const;
    int GetChunkIndex(int x, int y, int z) const { return data->grid.SectorIndex(x, y, z); }
    int GetChunkIndex(const Chunk& chunk) const;
    int Flatten(int cx, int cy, int cz) const { return data->Flatten(cx, cy, cz); }
    int GetChunkCount() const { return data->GetChunkCount(); }
    /// Every present chunk, in slot order.
    std::vector<engine::Ref<Chunk>> Chunks() const;

    // Voxels; see `VolumeData`.
    bool IsVoxelChunkInRange(int x, int y, int z) const { return data->IsVoxelChunkInRange(x, y, z); }
    std::uint8_t GetValue(int x, int y, int z, bool force = true) const { return data->GetValue(x, y, z, force); }
    std::uint8_t GetColor(int x, int y, int z, bool force = true) const { return data->GetColor(x, y, z, force); }
    std::uint8_t GetColorUnsafe(int x, int y, int z) const { return data->GetColor(x, y, z, true); }
    engine::Color GetColorRGB(int x, int y, int z) const { return data->GetColorRGB(x, y, z); }
    bool IsEnabled(int x, int y, int z) const { return data->IsEnabled(x, y, z); }
    bool IsEnabledAndTransparent(int x, int y, int z, bool& transparent) const {
        return data->IsEnabledAndTransparent(x, y, z, transparent);
    }
    void SetValue(int x, int y, int z, int value) { data->SetValue(x, y, z, value); }
    void SetValueClean(int x, int y, int z, std::uint8_t value) { data->SetValueClean(x, y, z, value); }
    void SetValueAndColor(int x, int y, int z, std::uint8_t value, std::uint8_t color) {
        data->SetValueAndColor(x, y, z, value, color);
    }
    void SetColor(int x, int y, int z, std::uint8_t value) { data->SetColor(x, y, z, value); }
    void SetColorClean(int x, int y, int z, std::uint8_t value) { data->SetColorClean(x, y, z, value); }
    void IterateAndSetValue(int minX, int maxX, int minY, int maxY, int minZ, int maxZ, std::uint8_t value) {
        data->IterateAndSetValue(minX, maxX, minY, maxY, minZ, maxZ, value);
    }
    /// Bricks and colours of the half-open box from two arrays indexed z fastest, then y, then x.
    void IterateAndSetValueAndColor(int minX, int maxX, int minY, int maxY, int minZ, int maxZ,
                                    std::span<const std::uint8_t> states, std::span<const std::uint8_t> colors) {
        data->IterateAndSetValueAndColor(minX, maxX, minY, maxY, minZ, maxZ, states, colors);
    }

    // Voxel manager.
    void SetVoxelManager(engine::Ref<VoxelManager> manager);
    engine::Ref<VolumeManager> GetVolumeManager();
    void SetVolumeManager(engine::Ref<VolumeManager> manager) { volumeManager = manager; }

    // Whole-volume operations.
    /// delay > 0: after that many frames; otherwise every chunk is queued now with its material reset.
    void Rebuild(int delay = 0);
    /// Restores destroyed voxels whenever a level starts loading.
    void InitSelfRepairing();
    void SelfRepair();
    void ResetData();
    void ResetDataAsync();
    /// Restores the modified chunks from cached data.
    void ResetModifications(const std::shared_ptr<VolumeCacheData>& cache);
    void ClearModificationFlags();
    /// Destroys the chunks without data, unlinking them from their neighbours.
    void RemoveEmptyData(bool allEmpty, bool ignoreColors, bool ignoreAdditional);
    void RecoverDestroyedChunks();
    /// Copies the box of the target's size at (x, y, z) of this volume into the target at the offsets, optionally
    /// mirrored per axis. With `rebuild` the writes remesh; otherwise bytes and bounds only.
    void CopyToVolume(Volume& target, int x, int y, int z, bool xFlip, bool yFlip, bool zFlip, bool rebuild,
                      int xOffset, int yOffset, int zOffset);
    /// Equal sizes and voxels; the colours of empty voxels do not count.
    bool Equals(const Volume& other) const;
    std::vector<Voxel> ToVoxelArray() const;
    /// The union of the chunk bounds, in volume voxel units.
    engine::Bounds GetBounds() const;
    /// The active chunks that the camera would draw, by their voxels' box and its layers, and that do not show the
    /// mesh of their voxels yet (see `Chunk::HasCurrentMesh`).
    int ChunksWithoutMesh(const engine::Camera& camera) const;
    /// The same over every active volume of the scenes: 0 once the camera's picture holds every voxel in its view.
    static int ChunksWithoutMeshInView(const engine::Camera& camera);
    void DestroyOnIdle();
    void AddColliders();
    void RemoveColliders();
    void SetMaterial(std::shared_ptr<engine::Material> material);
    void ReadjustScaling();

    engine::Ref<VolumeCache> myCache;
    /// Chunks made without cached data get no voxel arrays until they need them.
    bool asyncAlloc = false;
    bool addNavMeshSourceTag = false;

    static void Describe(engine::TypeBuilder<Volume>& type);

protected:
    void OnStart() override;
    void OnDestroy() override;

private:
    engine::Routine StartUp();
    engine::Routine DelayedRebuild(int frames);
    engine::Routine DestroyWhenIdle(float interval);
    void InitNavMesh();
    void LinkSlotToNeighbours(int index);

    std::shared_ptr<VolumeData> data = std::make_shared<VolumeData>();
    std::vector<engine::Ref<Chunk>> chunks;
    engine::Ref<VolumeManager> volumeManager;
};

} // namespace holdvane
