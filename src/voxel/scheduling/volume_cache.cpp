/*
 * Cuts a voxel grid into chunks, stores them as compressed bytes, and lends the loaded chunks to
 * the copies of a prop. Deserialize leaves packed streams that Init unpacks; GetData loads,
 * unpacks and keeps the result in a map by object name until UnloadUnusedData finds it without
 * users. VolumeCachePoolObject sets up a volume from that data. Chunk::ApplyChunkCache shares the
 * voxel arrays and makes the first chunk to arrive the builder of the shared mesh, for which later
 * chunks wait through MeshInstantiated. Repairs put cached arrays back into modified chunks.
 */
#include "voxel/scheduling/volume_cache.h"

#include "engine/core/log.h"
#include "engine/core/main_thread.h"
#include "engine/io/compression.h"
#include "engine/io/files.h"
#include "engine/physics/collider.h"
#include "engine/reflect/type_builder.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "engine/resources/resources.h"
#include "engine/scene/scene_object.h"
#include "framework/serialization/binary_serializer.h"
#include "multiplayer/pool_container.h"
#include "voxel/objects/collapse/volume_manager.h"
#include "voxel/objects/debris/pool_container_parameters.h"
#include "voxel/objects/manager/voxel_manager.h"
#include "voxel/scheduling/voxel_collector.h"
#include "voxel/storage/chunk.h"
#include "voxel/storage/chunk_data.h"
#include "voxel/storage/volume.h"

#include <cstring>
#include <stdexcept>

namespace holdvane {

namespace {

/// Props by the name of their scene object.
std::map<std::string, std::shared_ptr<VolumeCacheData>>& DataCollection() {
    // Built at the first call, so it does not depend on the order in which static objects are
    // initialised.
    static std::map<std::string, std::shared_ptr<VolumeCacheData>> collection;
    return collection;
}

/// A limit on one decompressed array, far above any chunk, so that a hostile stream cannot exhaust memory.
constexpr std::size_t maxArray = 1u << 24;

} // namespace

std::vector<std::uint8_t> ByteCompressor::Compress(std::span<const std::uint8_t> raw) {
    return engine::GZip(raw);
}

std::vector<std::uint8_t> ByteCompressor::Decompress(std::span<const std::uint8_t> gzip) {
    std::string whyNot;
    // The limit is 16777216 bytes, the voxel count of a 256 cube. A null result becomes an
    // exception here, which Init catches for each chunk on its own.
    auto unpacked = engine::GUnzip(gzip, maxArray, &whyNot);
    if (!unpacked)
        throw std::runtime_error("not a gzip stream: " + whyNot);
    return std::move(*unpacked);
}

bool ChunkCache::IsUsable(int voxels) const {
    // A negative count turns into a huge size_t, which no array matches, so it reads as unusable.
    const auto n = static_cast<std::size_t>(voxels);
    return bricks && colors && bricks->size() == n && colors->size() == n;
}

void ChunkCache::OnMeshInstantiated(Chunk& builder) {
    // The flag drops before the handlers run, so a handler that looks at the entry finds the build
    // finished.
    meshIsInstantiating = false;
    MeshInstantiated.Raise(builder, meshInstance);
}

void VolumeCacheData::Init() {
    if (Initialized)
        return;
    // Set before the work, so a second call does nothing even when some chunks failed to unpack.
    Initialized = true;
    for (const auto& chunk : chunks) {
        if (!chunk || (chunk->bricksByte.empty() && chunk->colorsByte.empty()))
            continue;
        try {
            // Both streams are unpacked into locals first, so an entry gets both arrays or neither
            // when one of them is broken.
            auto bricks = std::make_shared<std::vector<std::uint8_t>>(ByteCompressor::Decompress(chunk->bricksByte));
            auto colors = std::make_shared<std::vector<std::uint8_t>>(ByteCompressor::Decompress(chunk->colorsByte));
            chunk->bricks = std::move(bricks);
            chunk->colors = std::move(colors);
        } catch (const std::exception& error) {
            // A broken entry counts as empty: its chunk is made with zeroed voxels of its own.
            engine::LogError("FAILED TO DECOMPRESS: {}\n{}", Name(), error.what());
            chunk->bricks.reset();
            chunk->colors.reset();
        }
        // The packed bytes are dropped once the arrays exist; Serialize then compresses the arrays
        // again.
        chunk->bricksByte.clear();
        chunk->colorsByte.clear();
    }
}

// Chunk coordinates wrap by the cached grid's chunk counts, not by its voxel sizes: a volume larger than its cached
// data repeats the cached chunks, and a coordinate past the cached grid never indexes beyond its chunk list.
int VolumeCacheData::Flatted3DIndex(int x, int y, int z) const {
    // An empty grid would divide by zero below. ChunkAt answers the -1 with null.
    if (xChunks <= 0 || yChunks <= 0 || zChunks <= 0)
        return -1;
    // In a grid of 2 x 3 x 4 chunks, (3, 1, 6) wraps to (1, 1, 2) and gives (1 * 3 + 1) * 4 + 2 =
    // 18.
    return ((x % xChunks) * yChunks + (y % yChunks)) * zChunks + (z % zChunks);
}

std::shared_ptr<ChunkCache> VolumeCacheData::ChunkAt(int index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= chunks.size())
        return nullptr;
    return chunks[index];
}

std::shared_ptr<VolumeCacheData> VolumeCacheData::Build(VolumeConfig config, int xSize, int ySize, int zSize,
                                                        std::span<const std::uint8_t> bricks,
                                                        std::span<const std::uint8_t> colors) {
    // The caller's config supplies the other settings, but its sizes are replaced before the chunk
    // layout is worked out from them. The parameters xSize, ySize and zSize keep the source's own
    // size, which the lookup below needs even if the config's sizes change.
    config.xSize = xSize;
    config.ySize = ySize;
    config.zSize = zSize;
    Volume::FixConfigForBitwiseMath(config);
    config.maxChunkSize = std::max({config.chunkSizeX, config.chunkSizeY, config.chunkSizeZ});
    auto data = std::make_shared<VolumeCacheData>();
    data->config = config;
    data->xChunks = config.tilseSizeX;
    data->yChunks = config.tilseSizeY;
    data->zChunks = config.tilseSizeZ;
    data->chunks.resize(static_cast<std::size_t>(data->xChunks) * data->yChunks * data->zChunks);
    // Positions past the source grid, or past a span that is too short, read as 0, so chunks that
    // stick out over the edge are padded with empty voxels.
    const auto source = [&](std::span<const std::uint8_t> bytes, int x, int y, int z) -> std::uint8_t {
        if (x >= xSize || y >= ySize || z >= zSize)
            return 0;
        // The source runs z fastest, then y, then x: in a 4 x 5 x 6 grid, (1, 2, 3) is at (1 * 5 +
        // 2) * 6 + 3 = 45.
        const std::size_t index = (static_cast<std::size_t>(x) * ySize + y) * zSize + z;
        return index < bytes.size() ? bytes[index] : 0;
    };
    for (int cx = 0; cx < data->xChunks; ++cx)
        for (int cy = 0; cy < data->yChunks; ++cy)
            for (int cz = 0; cz < data->zChunks; ++cz) {
                ChunkData chunk;
                chunk.SetGeometry(config.chunkSizeX, config.chunkSizeY, config.chunkSizeZ);
                chunk.Initiate();
                bool any = false;
                for (int x = 0; x < chunk.xSize; ++x)
                    for (int y = 0; y < chunk.ySize; ++y)
                        for (int z = 0; z < chunk.zSize; ++z) {
                            // Turns chunk and local position into a grid position: with chunks 16
                            // wide, cx = 2 and x = 3 give vx = 35.
                            const int vx = cx * chunk.xSize + x, vy = cy * chunk.ySize + y, vz = cz * chunk.zSize + z;
                            const std::uint8_t brick = source(bricks, vx, vy, vz);
                            const std::uint8_t color = source(colors, vx, vy, vz);
                            const int index = chunk.Flatten3DIndexNoClamp(x, y, z);
                            chunk.SetBrickClean(index, brick);
                            chunk.SetColor(index, color);
                            // Colour counts as content too, so a chunk that has colours but no
                            // bricks still gets an entry.
                            any = any || brick != 0 || color != 0;
                        }
                // A chunk with nothing in it leaves its slot null, which Serialize writes as a
                // single 0 byte.
                if (!any)
                    continue;
                // Computed after the voxels are set, because the box read by Bounds below is what
                // goes into the entry.
                chunk.InitChunkBounds(true);
                auto entry = std::make_shared<ChunkCache>();
                {
                    // The unlocked accessors hand out raw pointers, so the lock is held while both
                    // arrays are copied. The copies are needed because the chunk itself ends with
                    // this pass of the loop.
                    auto lock = chunk.Lock();
                    const std::size_t n = static_cast<std::size_t>(chunk.VoxelCount());
                    entry->bricks =
                        std::make_shared<std::vector<std::uint8_t>>(chunk.BricksUnlocked(), chunk.BricksUnlocked() + n);
                    entry->colors =
                        std::make_shared<std::vector<std::uint8_t>>(chunk.ColorsUnlocked(), chunk.ColorsUnlocked() + n);
                }
                const ChunkBounds box = chunk.Bounds();
                entry->maxWidth = box.maxWidth;
                entry->maxHeight = box.maxHeight;
                entry->maxDepth = box.maxDepth;
                entry->minWidth = box.minWidth;
                entry->minHeight = box.minHeight;
                entry->minDepth = box.minDepth;
                entry->totalMaxHeight = box.totalMaxHeight;
                entry->totalMaxWidth = box.totalMaxWidth;
                entry->totalMaxDepth = box.totalMaxDepth;
                entry->totalMinWidth = box.totalMinWidth;
                entry->totalMinHeight = box.totalMinHeight;
                entry->totalMinDepth = box.totalMinDepth;
                // The same flattening as Flatted3DIndex, which must keep matching it or lookups
                // would return other chunks.
                data->chunks[(static_cast<std::size_t>(cx) * data->yChunks + cy) * data->zChunks + cz] = entry;
            }
    // The arrays are already unpacked, so Init has nothing to do for this data.
    data->Initialized = true;
    return data;
}

// Drops the cache's own hold on the meshes and keeps the voxels. An entry without a mesh gets a
// new builder the next time a chunk applies it, unless a build is already under way.
void VolumeCacheData::FlushMeshes() {
    for (const auto& chunk : chunks)
        if (chunk)
            chunk->meshInstance.reset();
}

// The object itself stays usable for anyone who still holds it: with no chunks left, ChunkAt
// returns null for every index.
void VolumeCacheData::UnloadData(VolumeCacheData& data) {
    data.FlushMeshes();
    data.chunks.clear();
}

// The stored form, little-endian: "VOXC", u32 version, u32 length and bytes of the config in the binary object
// format, i32 xChunks, yChunks, zChunks, u32 chunk count, then per chunk a u8 presence flag and, when present, 12 i32
// bounds, u32 length and bytes of the brick stream, then of the colour stream, then of the voxel manager's
// configuration path, layers, attachments and collapse settings. Version 1 files end each chunk after its colour
// stream: their chunks get no voxel manager.
namespace {

// Serialize writes this version, and Deserialize accepts the range from firstVersion to it. A
// change in layout needs a new number and a branch for the older files.
constexpr std::uint32_t storedVersion = 2;
constexpr std::uint32_t firstVersion = 1;

// Shifting fixes the byte order whatever the machine's own is: 258 is written as 2, 1, 0, 0.
void PutU32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

void PutBytes(std::vector<std::uint8_t>& out, std::span<const std::uint8_t> bytes) {
    PutU32(out, static_cast<std::uint32_t>(bytes.size()));
    out.insert(out.end(), bytes.begin(), bytes.end());
}

// A cursor over the stored bytes. The reads must come in the order in which Serialize wrote, since
// nothing in the stream names a field; a read past the end throws and so ends the whole load.
class Reader {
public:
    explicit Reader(std::span<const std::uint8_t> bytes) : bytes(bytes) {}

    std::uint32_t U32() {
        Need(4);
        std::uint32_t value = 0;
        for (int i = 0; i < 4; ++i)
            value |= static_cast<std::uint32_t>(bytes[at + i]) << (8 * i);
        at += 4;
        return value;
    }
    std::int32_t I32() { return static_cast<std::int32_t>(U32()); }
    std::uint8_t U8() {
        Need(1);
        return bytes[at++];
    }
    std::vector<std::uint8_t> Bytes() {
        const std::uint32_t length = U32();
        // Checked before the copy is allocated, so a length larger than the rest of the stream
        // throws instead of asking for that much memory.
        Need(length);
        std::vector<std::uint8_t> out(bytes.begin() + at, bytes.begin() + at + length);
        at += length;
        return out;
    }
    bool AtEnd() const { return at == bytes.size(); }

private:
    void Need(std::size_t count) const {
        // Compares with what is left rather than adding to the position: at never passes the size,
        // so the subtraction cannot wrap, while a sum with a huge count could.
        if (bytes.size() - at < count)
            throw std::runtime_error("volume cache ends early");
    }

    std::span<const std::uint8_t> bytes;
    std::size_t at = 0;
};

// The one place that fixes the order of the twelve bounds, used for both writing and reading.
// Reordering the list would make stored files load with swapped bounds. The index runs from 0 to
// 11.
int* BoundsFields(ChunkCache& chunk, int i) {
    int* fields[12] = {&chunk.maxWidth,      &chunk.maxHeight,     &chunk.maxDepth,       &chunk.minWidth,
                       &chunk.minHeight,     &chunk.minDepth,      &chunk.totalMaxHeight, &chunk.totalMaxWidth,
                       &chunk.totalMaxDepth, &chunk.totalMinWidth, &chunk.totalMinHeight, &chunk.totalMinDepth};
    return fields[i];
}

} // namespace

// Works on data before and after Init, and leaves it unchanged. The slot count is written beside
// the three grid sizes so that Deserialize can check one against the other.
std::vector<std::uint8_t> VolumeCacheData::Serialize() const {
    std::vector<std::uint8_t> out = {'V', 'O', 'X', 'C'};
    PutU32(out, storedVersion);
    PutBytes(out, Velmoran::BinarySerializer::Serialize(config));
    PutU32(out, static_cast<std::uint32_t>(xChunks));
    PutU32(out, static_cast<std::uint32_t>(yChunks));
    PutU32(out, static_cast<std::uint32_t>(zChunks));
    PutU32(out, static_cast<std::uint32_t>(chunks.size()));
    for (const auto& chunk : chunks) {
        out.push_back(chunk ? 1 : 0);
        if (!chunk)
            continue;
        ChunkCache& c = *chunk;
        for (int i = 0; i < 12; ++i)
            PutU32(out, static_cast<std::uint32_t>(*BoundsFields(c, i)));
        // Unpacked arrays win over the stored stream, which is written as it stands when Init has
        // not run.
        const auto pack = [&](const std::shared_ptr<std::vector<std::uint8_t>>& raw,
                              const std::vector<std::uint8_t>& stored) {
            if (raw)
                PutBytes(out, ByteCompressor::Compress(*raw));
            else
                PutBytes(out, stored);
        };
        pack(c.bricks, c.bricksByte);
        pack(c.colors, c.colorsByte);
        PutBytes(out,
                 std::span(reinterpret_cast<const std::uint8_t*>(c.configReference.data()), c.configReference.size()));
        PutBytes(out, c.additionalData);
        PutBytes(out, c.attachmentData);
        PutBytes(out, c.collapseData);
    }
    return out;
}

// Returns data whose voxel streams are still packed; Init must run before the arrays can be
// shared. Bad input throws, and no partly read object is returned.
std::shared_ptr<VolumeCacheData> VolumeCacheData::Deserialize(std::span<const std::uint8_t> bytes) {
    // Eight bytes are the four letters and the version; anything shorter cannot be a cache.
    if (bytes.size() < 8 || std::memcmp(bytes.data(), "VOXC", 4) != 0)
        throw std::runtime_error("not a volume cache");
    Reader reader(bytes.subspan(4));
    const std::uint32_t version = reader.U32();
    if (version < firstVersion || version > storedVersion)
        throw std::runtime_error(
            fmt::format("volume cache version {} is not one of {} to {}", version, firstVersion, storedVersion));
    auto data = std::make_shared<VolumeCacheData>();
    // The temporary vector lives until the end of this full statement, so the span stays valid
    // while the config is read.
    data->config = Velmoran::BinarySerializer::Deserialize<VolumeConfig>(engine::ByteSpan(reader.Bytes()));
    data->xChunks = reader.I32();
    data->yChunks = reader.I32();
    data->zChunks = reader.I32();
    const std::uint32_t count = reader.U32();
    // The product is taken in 64 bits: a grid of 2048 x 2048 x 1024 has 4294967296 chunks, which
    // in 32 bits would wrap to 0 and match a count of 0.
    if (data->xChunks < 0 || data->yChunks < 0 || data->zChunks < 0 ||
        static_cast<std::int64_t>(data->xChunks) * data->yChunks * data->zChunks != count)
        throw std::runtime_error("volume cache chunk counts do not match");
    data->chunks.resize(count);
    for (auto& entry : data->chunks) {
        if (reader.U8() == 0)
            continue;
        entry = std::make_shared<ChunkCache>();
        for (int i = 0; i < 12; ++i)
            *BoundsFields(*entry, i) = reader.I32();
        entry->bricksByte = reader.Bytes();
        entry->colorsByte = reader.Bytes();
        if (version < 2)
            continue;
        const std::vector<std::uint8_t> reference = reader.Bytes();
        entry->configReference.assign(reference.begin(), reference.end());
        entry->additionalData = reader.Bytes();
        entry->attachmentData = reader.Bytes();
        entry->collapseData = reader.Bytes();
    }
    // Leftover bytes mean the layout was misread somewhere, so the data is rejected rather than
    // used.
    if (!reader.AtEnd())
        throw std::runtime_error("volume cache has bytes past its end");
    return data;
}

void VolumeCacheData::Describe(engine::TypeBuilder<VolumeCacheData>& type) {
    type.Base<engine::Asset>();
    type.Attribute(engine::AssetFiles{{".voxcache"}, [](const std::filesystem::path& file) {
                                          const std::optional<std::string> bytes = engine::ReadFile(file);
                                          if (!bytes)
                                              throw std::runtime_error("cannot read " + file.string());
                                          return std::static_pointer_cast<engine::Asset>(
                                              Deserialize(engine::AsBytes(*bytes)));
                                      }});
}

// The prop's side.

std::shared_ptr<VolumeCacheData> VolumeCache::GetData(bool newUser) {
    // Looks in three places: the pointer already held, the map under this object's name, then the
    // file. The name is the key, so props with the same object name share one set of data.
    if (!cachedData) {
        auto& collection = DataCollection();
        const std::string& name = Object().Name();
        if (const auto found = collection.find(name); found != collection.end() && found->second) {
            cachedData = found->second;
        } else {
            // A failed load is not put in the map, so a later call tries the path again.
            cachedData = engine::Resources::Load<VolumeCacheData>(cachedDataPath);
            if (!cachedData) {
                engine::LogError("No volume cache at \"{}\" for {}", cachedDataPath, name);
                return nullptr;
            }
            // Unpacked before it enters the map, so props that find it there need no Init of their
            // own.
            cachedData->Init();
            collection[name] = cachedData;
        }
    }
    // Counts once per call with newUser, also when the data was already held. UnloadUnusedData
    // relies on the count.
    if (newUser)
        cachedData->NewUser();
    return cachedData;
}

int VolumeCache::Flatted3DIndex(int x, int y, int z) const {
    return cachedData ? cachedData->Flatted3DIndex(x, y, z) : -1;
}

void VolumeCache::ScheduleRepair(engine::Ref<Volume> volume) {
    // One repair waits at a time, so further damage during the delay starts no second one. A
    // repair time of 0 or less turns repairs off.
    if (repairPending || autoRepairTime <= 0 || !volume)
        return;
    repairPending = true;
    auto operation = std::make_shared<RunCoroutineOperation>();
    // The references are held in place of raw pointers because the prop or the volume may be gone
    // before the delay ends. The delay is copied, so changing autoRepairTime affects the next
    // repair, not this one.
    operation->coroutine = [self = engine::Ref<VolumeCache>(*this), volume, delay = autoRepairTime] {
        return RepairAfter(self, volume, delay);
    };
    VoxelCollector::AddMainThreadOperation(std::move(operation), 0);
}

// The parameters are taken by value: a coroutine copies them into its frame, so they outlast the
// lambda that started it.
engine::Routine VolumeCache::RepairAfter(engine::Ref<VolumeCache> self, engine::Ref<Volume> volume, float delay) {
    co_await engine::Seconds(delay);
    if (!self)
        co_return;
    // Cleared before the other checks, so that a repair given up here does not block later ones.
    self->repairPending = false;
    if (!volume || !self->cachedData)
        co_return;
    auto repair = std::make_shared<VolumeCacheRepairOperation>();
    // The operation gets the volume's data rather than the component, and runs on that volume's
    // lane.
    repair->SetVolume(volume->Data());
    repair->cacheData = self->cachedData;
    VoxelCollector::AddMultithreadOperation(std::move(repair), 0);
}

void VolumeCache::UnloadUnusedData() {
    auto& collection = DataCollection();
    for (auto entry = collection.begin(); entry != collection.end();) {
        // Unloading empties the shared object before the map lets go of it, so any pointer held
        // elsewhere sees no chunks afterwards.
        if (!entry->second || !entry->second->IsUsed()) {
            if (entry->second)
                VolumeCacheData::UnloadData(*entry->second);
            // Erase returns the next entry, so the loop advances in just one of the two branches.
            entry = collection.erase(entry);
        } else {
            ++entry;
        }
    }
}

std::vector<std::string> VolumeCache::LoadedNames() {
    std::vector<std::string> names;
    for (const auto& [name, data] : DataCollection())
        names.push_back(name);
    return names;
}

// Lowers the user count but leaves the data in the map, where the next prop of that name finds it
// until UnloadUnusedData runs.
void VolumeCache::OnDestroy() {
    if (cachedData)
        cachedData->StoppedUsing();
}

void VolumeCache::Describe(engine::TypeBuilder<VolumeCache>& type) {
    type.Base<engine::Component>();
    type.Field("cachedDataPath", &VolumeCache::cachedDataPath);
    type.Field("autoRepairTime", &VolumeCache::autoRepairTime);
}

void VolumeCachePoolObject::OnStart() {
    PoolObject::OnStart();
    // Init may already have set up the volume before the start, and must not do so twice.
    if (!volume)
        Init();
}

void VolumeCachePoolObject::Init() {
    const engine::Ref<VolumeCache> cache = GetComponentInChildren<VolumeCache>(engine::Inactive::Include);
    if (!cache) {
        engine::LogError("Failed to Initialize VolumeCachePoolObject, Volume Cache is missing");
        return;
    }
    // The first copy of a pool loads the data; every later copy takes it from the pool.
    const engine::Ref<PoolContainer> pool = GetPoolContainer();
    // Parameters that are absent or of another type give null here, so the data is loaded and the
    // pool's parameters are replaced.
    const auto shared =
        pool ? std::dynamic_pointer_cast<VolumeCachePoolContainerParameters>(pool->PoolParameters) : nullptr;
    if (shared) {
        data = shared->Data;
    } else {
        data = cache->GetData(false);
        if (pool)
            pool->PoolParameters = std::make_shared<VolumeCachePoolContainerParameters>(data);
    }
    if (!data) {
        engine::LogError("Volume Data is missing for prefab {}", Object().Name());
        return;
    }
    // The first volume manager that the data meets is the one its later copies borrow their voxel managers' data
    // from: the pool's, or without a pool the prop's own.
    if (!data->volumeManager)
        data->volumeManager = (pool ? pool->Object() : Object()).GetOrAddComponent<VolumeManager>();
    volume = Volume::Setup(data->config, cache, Object(), true, false);
    // Set after Setup, and just for the first volume. Its chunks are the twins from which later
    // copies borrow their voxel managers' data.
    if (data->volumeManager && !data->volumeManager->volume)
        data->volumeManager->volume = volume;
}

void VolumeCachePoolObject::Reset() {
    // Does nothing for a copy whose Init failed to find a cache or data.
    if (volume && data)
        volume->ResetModifications(data);
}

void VolumeCachePoolObject::Describe(engine::TypeBuilder<VolumeCachePoolObject>& type) {
    type.Base<PoolObject>();
}

void VolumeCacheRepairOperation::Perform() {
    if (!target || target->IsDead() || !cacheData)
        return;
    const VolumeConfig& config = target->config;
    // Slots run z fastest, then y, then x. With 3 chunks along y and 4 along z, yz is 12 and slot
    // 18 is x = 1, y = 6 / 4 = 1, z = 2. The cache then wraps these coordinates by its own chunk
    // counts.
    const int yz = config.tilseSizeY * config.tilseSizeZ;
    for (int i = 0; i < target->ChunkSlots(); ++i) {
        const auto chunk = target->ChunkAt(i);
        // Unmodified chunks still match the cache and are left alone. The size tests stand before
        // the divisions below, which would otherwise divide by zero.
        if (!chunk || !chunk->WasModified() || yz <= 0 || config.tilseSizeZ <= 0)
            continue;
        const auto cached =
            cacheData->ChunkAt(cacheData->Flatted3DIndex(i / yz, (i % yz) / config.tilseSizeZ, i % config.tilseSizeZ));
        auto apply = std::make_shared<ApplyChunkCacheOperation>();
        apply->SetChunk(chunk);
        apply->cache = cached;
        // Run directly instead of queued, since this code is already on the volume's lane; the
        // mesh part still goes to the main thread from inside.
        apply->Perform();
    }
}

// The chunk's side of the cache.

void Chunk::ApplyChunkCache(const std::shared_ptr<ChunkCache>& cache, bool meshOperation) {
    // Done even for a null cache, ahead of the early return; in that case no manager or mesh work
    // follows.
    data->ShareCachedArrays(cache);
    if (!cache)
        return;
    if (voxelManager) {
        // A chunk that already has its manager keeps it and just has its attachments reset.
        voxelManager->ResetAttachmentInstances();
    } else if (!cache->configReference.empty() && engine::MainThread::IsCurrent() && !GetComponent<VoxelManager>()) {
        // A later copy of the prop takes the data of the same chunk of the first copy, which read it from the cache,
        // rather than reading the stored bytes again. Components are added on the main thread only: a repair on a
        // worker leaves a chunk that had no manager without one.
        const std::shared_ptr<VolumeCacheData> shared = parent ? parent->Data()->cacheData : nullptr;
        const engine::Ref<VolumeManager> volumeManager = shared ? shared->volumeManager : engine::Ref<VolumeManager>{};
        engine::Ref<VoxelManager> source;
        // The first copy is the source itself, so when the manager's volume is this chunk's parent
        // there is no twin and the stored bytes are used.
        if (volumeManager && volumeManager->volume && volumeManager->volume != parent)
            if (const engine::Ref<Chunk> twin =
                    volumeManager->volume->GetChunk(data->xOffset, data->yOffset, data->zOffset))
                source = twin->GetVoxelManager();
        Object().AddComponent<VoxelManager>([&](VoxelManager& manager) {
            if (volumeManager)
                manager.SetVolumeManager(volumeManager);
            if (source)
                manager.BorrowDataAndInit(*source);
            else
                manager.stored = {cache->configReference, cache->additionalData, cache->attachmentData,
                                  cache->collapseData};
        });
    }
    // The first chunk to find neither a mesh nor a build under way becomes the builder. The flag
    // on the entry is raised now, not when the operation runs, or a second copy arriving in
    // between would build the mesh too.
    if (!cache->meshInstance && !cache->meshIsInstantiating) {
        cacheMeshInstance = true;
        cache->meshIsInstantiating = true;
        auto operation = std::make_shared<ApplyMeshFromCacheOperation>();
        operation->SetChunk(data);
        operation->cache = cache;
        VoxelCollector::AddMainThreadOperation(std::move(operation), 0);
        return;
    }
    // With meshOperation the mesh work is left to the main thread, as a caller on a worker needs;
    // without it the mesh is applied at once on the calling thread.
    if (meshOperation) {
        auto operation = std::make_shared<ApplyMeshFromCacheOperation>();
        operation->SetChunk(data);
        operation->cache = cache;
        VoxelCollector::AddMainThreadOperation(std::move(operation), 0);
    } else {
        ApplyMeshFromCache(cache);
    }
    data->SetWasModified(false);
}

// Takes one of three ways: the builder queues a rebuild of its own voxels, a chunk whose mesh is
// ready shows it, and any other waits for the builder.
void Chunk::ApplyMeshFromCache(const std::shared_ptr<ChunkCache>& cache) {
    if (!cache)
        return;
    if (cacheMeshInstance) {
        if (!data->Bounds().IsEmpty())
            VoxelCollector::AddMeToRebuildQueue(data, false);
        return;
    }
    ClearMesh();
    // A copy is hit as it is seen: its collider takes the shared mesh too.
    const auto show = [this](const ChunkCache& shared) {
        const bool hasVertices = shared.meshInstance && shared.meshInstance->VertexCount() > 0;
        if (meshCollider) {
            // The old collision mesh goes first, so a shared mesh without vertices leaves the
            // collider with none.
            meshCollider->SetMesh(std::shared_ptr<const engine::CollisionMesh>());
            if (hasVertices)
                meshCollider->SetMesh(*shared.meshInstance);
        }
        SetMesh(shared.meshInstance);
        meshBuilt = true;
        if (meshRenderer)
            meshRenderer->SetEnabled(hasVertices);
        // An empty list leaves the chunk's present materials in place.
        if (!shared.materials.empty())
            SetMeshMaterials(shared.materials);
        MeshApplied.Raise(*this);
    };
    if (cache->meshInstance) {
        show(*cache);
        return;
    }
    // A second call during the wait must not subscribe again, or the mesh would be shown twice.
    if (waitingForCachedMesh)
        return;
    waitingForCachedMesh = true;
    // The entry owns this handler, so the handler holds the entry weakly; a strong pointer would
    // form a cycle that keeps both alive.
    cache->MeshInstantiated.Add(this, [this, show, weak = std::weak_ptr(cache)](Chunk& builder, const auto&) {
        waitingForCachedMesh = false;
        if (const auto shared = weak.lock())
            show(*shared);
        // A copy shows the builder's mesh, so it takes the builder's decorations too.
        if (const auto own = GetVoxelManager(), theirs = builder.GetVoxelManager(); own && theirs)
            own->CloneDecorationResults(*theirs);
    });
}

} // namespace holdvane
