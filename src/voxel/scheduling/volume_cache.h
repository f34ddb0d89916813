#pragma once

#include "engine/core/event.h"
#include "engine/core/routine.h"
#include "engine/resources/asset.h"
#include "engine/scene/component.h"
#include "multiplayer/pool_object.h"
#include "voxel/scheduling/operation.h"
#include "voxel/storage/volume_config.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace engine {
class Material;
class Mesh;
} // namespace engine

namespace holdvane {

class Chunk;
class Volume;
class VolumeManager;

/// Gzip streams of byte arrays, for cached voxel data and saved voxel states.
class ByteCompressor {
public:
    static std::vector<std::uint8_t> Compress(std::span<const std::uint8_t> raw);
    /// Throws `std::runtime_error` on a malformed stream.
    static std::vector<std::uint8_t> Decompress(std::span<const std::uint8_t> gzip);
};

/// One chunk's pre-built data, shared by every chunk made from it. The arrays are read by many chunks at once and
/// never written: a chunk copies an array before it writes to it.
struct ChunkCache {
    std::shared_ptr<std::vector<std::uint8_t>> bricks;
    std::shared_ptr<std::vector<std::uint8_t>> colors;
    /// Gzip streams as stored; dropped once decompressed.
    std::vector<std::uint8_t> bricksByte, colorsByte;
    /// The voxel manager configuration of the chunk; empty without one.
    std::string configReference;
    /// The voxel manager's own data, handed to it unchanged.
    std::vector<std::uint8_t> additionalData, attachmentData, collapseData;
    /// The mesh every instance shows, built once by the first chunk that needs it; main thread.
    std::shared_ptr<engine::Mesh> meshInstance;
    std::vector<std::shared_ptr<engine::Material>> materials;
    bool meshIsInstantiating = false;
    engine::Event<Chunk&, const std::shared_ptr<engine::Mesh>&> MeshInstantiated;
    int maxWidth = 0, maxHeight = 0, maxDepth = 0, minWidth = 0, minHeight = 0, minDepth = 0;
    int totalMaxHeight = 0, totalMaxWidth = 0, totalMaxDepth = 0;
    int totalMinWidth = 0, totalMinHeight = 0, totalMinDepth = 0;

    /// Holds arrays of `voxels` bytes each.
    bool IsUsable(int voxels) const;
    void OnMeshInstantiated(Chunk& builder);
};

/// The shared pre-built data of one prop: its settings and one `ChunkCache` per chunk, flat index
/// (x * yChunks + y) * zChunks + z; an entry may be empty. Loaded once per prop name, from a ".voxcache" file.
class VolumeCacheData : public engine::Asset {
public:
    /// Decompresses the arrays once. A chunk whose streams are broken is logged and left empty.
    void Init();
    void NewUser() { ++dataUsers; }
    void StoppedUsing() { --dataUsers; }
    bool IsUsed() const { return dataUsers > 0; }
    /// Wraps chunk coordinates by the cached chunk counts, so that a larger volume repeats the cached chunks.
    int Flatted3DIndex(int x, int y, int z) const;
    /// The entry, or null when the index is outside or the entry is empty or unusable.
    std::shared_ptr<ChunkCache> ChunkAt(int index) const;
    void FlushMeshes();
    static void UnloadData(VolumeCacheData& data);

    /// The cached data of a block of voxels (x-major, then y, then z, like a chunk) under `config`, whose sizes are
    /// taken from the block and rounded as a volume's are. Chunks without any byte are left empty.
    static std::shared_ptr<VolumeCacheData> Build(VolumeConfig config, int xSize, int ySize, int zSize,
                                                  std::span<const std::uint8_t> bricks,
                                                  std::span<const std::uint8_t> colors);

    /// The stored form: "VOXC", version, the config, chunk counts, then per chunk its bounds, gzip streams and
    /// voxel manager data.
    std::vector<std::uint8_t> Serialize() const;
    /// Throws `std::runtime_error` on a malformed file.
    static std::shared_ptr<VolumeCacheData> Deserialize(std::span<const std::uint8_t> bytes);

    std::vector<std::shared_ptr<ChunkCache>> chunks;
    VolumeConfig config;
    engine::Ref<VolumeManager> volumeManager;
    int xChunks = 0, yChunks = 0, zChunks = 0;
    int dataUsers = 0;
    bool Initialized = false;

    static void Describe(engine::TypeBuilder<VolumeCacheData>& type);
};

/// Names the shared data of a prop and repairs the prop's damage after a delay. Props whose objects have the same name
/// share one data asset, whatever path they name.
class VolumeCache : public engine::Component {
public:
    /// The prop's data, loaded and decompressed on first use; counts a user when `newUser`. Null when the path loads
    /// nothing (logged).
    std::shared_ptr<VolumeCacheData> GetData(bool newUser);
    /// Restores the volume from the cached data `autoRepairTime` seconds after its first change. Any thread.
    void ScheduleRepair(engine::Ref<Volume> volume);
    int Flatted3DIndex(int x, int y, int z) const;
    bool RepairPending() const { return repairPending; }

    /// Unloads data without users; called when the menu or a level has loaded.
    static void UnloadUnusedData();
    /// Names in the shared collection; for checks.
    static std::vector<std::string> LoadedNames();

    std::shared_ptr<VolumeCacheData> cachedData;
    std::string cachedDataPath;
    float autoRepairTime = 0; ///< s; 0 or less repairs nothing

    static void Describe(engine::TypeBuilder<VolumeCache>& type);

protected:
    void OnDestroy() override;

private:
    static engine::Routine RepairAfter(engine::Ref<VolumeCache> self, engine::Ref<Volume> volume, float delay);

    engine::Routine scheduledRepairInstance;
    bool repairPending = false;
};

/// A prop whose volume is built from its cache's shared data: when its pool makes it, or else when it starts. All
/// copies of one pool share the data through the pool's parameters. `Reset` (on its way back into the pool) restores
/// the volume from the shared data.
class VolumeCachePoolObject : public PoolObject {
public:
    /// Logs and leaves the prop without a volume when it has no cache or the cache no data.
    void Init() override;
    void Reset() override;
    engine::Ref<Volume> GetVolume() const { return volume; }

    static void Describe(engine::TypeBuilder<VolumeCachePoolObject>& type);

protected:
    void OnStart() override;

private:
    engine::Ref<Volume> volume;
    std::shared_ptr<VolumeCacheData> data;
};

/// Restores a volume's modified chunks from cached data, on the volume's lane; the meshes follow on the main thread.
class VolumeCacheRepairOperation : public VolumeOperation {
public:
    void Perform() override;
    const char* TypeName() const override { return "VolumeCacheRepairOperation"; }

    std::shared_ptr<VolumeCacheData> cacheData;
};

} // namespace holdvane
