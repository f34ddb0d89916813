/*
 * Checks how voxel data is packed, stored and shared between props. Blocks are built in memory,
 * serialized and read back, first as plain data and then through a fixture that writes them as
 * content files and sets up volumes from them. Props whose objects have the same name borrow one
 * cache data and one mesh; a change gives a prop its own mesh, and a repair returns it to the
 * shared one. The last tests do the same with shipped props and compare the voxel managers made
 * from caches with those made from models. Meshes are looked at after the collector's queue has
 * run empty and two more frames have passed.
 */
#include "engine/physics/collider.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "engine/resources/resources.h"
#include "engine/scene/scene_object.h"
#include "game_types.h"
#include "support/engine_test.h"
#include "voxel/objects/attachments/attachment_data.h"
#include "voxel/objects/manager/voxel_manager.h"
#include "voxel/objects/palette/color_palette.h"
#include "voxel/objects/shapes/shape_model.h"
#include "voxel/scheduling/volume_cache.h"
#include "voxel/scheduling/voxel_collector.h"
#include "voxel/storage/chunk.h"
#include "voxel/storage/volume.h"

namespace holdvane {
namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(ByteCompressor, GivesBackWhatItPacked) {
    // The inputs cover no bytes, a single byte, a long run of equal bytes and mixed values with
    // zeros among them. Even the empty input must pack to a stream with a header, since packed[0]
    // is read for it too.
    for (const Bytes& raw : {Bytes{}, Bytes{7}, Bytes(4096, 0), Bytes{1, 2, 3, 250, 0, 0, 9}}) {
        const Bytes packed = ByteCompressor::Compress(raw);
        EXPECT_EQ(packed[0], 0x1f) << "a gzip stream";
        EXPECT_EQ(ByteCompressor::Decompress(packed), raw);
    }
    EXPECT_THROW(ByteCompressor::Decompress(Bytes{1, 2, 3}), std::runtime_error);
}

/// A solid block with a coloured top layer.
std::shared_ptr<VolumeCacheData> Block(int x, int y, int z) {
    // Bricks and colours are flat arrays with x outermost, then y, then z. The top layer is y - 1,
    // so in a block of 16 by 16 by 16 the voxel at i = 1, k = 2 lies at (1 * 16 + 15) * 16 + 2 =
    // 498. The cast makes the product a size_t before it can overflow an int.
    Bytes bricks(static_cast<std::size_t>(x) * y * z, 1), colors(bricks.size(), 2);
    for (int i = 0; i < x; ++i)
        for (int k = 0; k < z; ++k)
            colors[(static_cast<std::size_t>(i) * y + (y - 1)) * z + k] = 5;
    VolumeConfig config;
    return VolumeCacheData::Build(config, x, y, z, bricks, colors);
}

TEST(VolumeCacheData, IsStoredAndReadBackAndRefusesBrokenFiles) {
    const auto data = Block(20, 16, 16);
    // Chunks are 16 voxels wide, so a width of 20 needs two of them and the configuration is
    // rounded up to 32. The real extent survives as the second chunk's maxWidth, 20 - 16 = 4.
    EXPECT_EQ(data->xChunks, 2);
    EXPECT_EQ(data->config.xSize, 32);
    ASSERT_TRUE(data->chunks[1]);
    EXPECT_EQ(data->chunks[1]->maxWidth, 4) << "the second chunk holds x 16 to 19";

    const Bytes stored = data->Serialize();
    const auto read = VolumeCacheData::Deserialize(stored);
    // Init comes before the brick and colour arrays are read. The fields compared in the next test
    // are there without it.
    read->Init();
    ASSERT_EQ(read->chunks.size(), 2u);
    EXPECT_EQ(*read->chunks[0]->bricks, *data->chunks[0]->bricks);
    EXPECT_EQ(*read->chunks[1]->colors, *data->chunks[1]->colors);
    EXPECT_EQ(read->chunks[1]->maxWidth, 4);

    // The cuts leave nothing at all, a piece of the start, half of the data, and everything but
    // the last byte. Together with the extra byte below they pin down that a file must be used up
    // exactly, neither short nor long.
    for (std::size_t cut : {std::size_t{0}, std::size_t{6}, stored.size() / 2, stored.size() - 1})
        EXPECT_THROW(VolumeCacheData::Deserialize(std::span(stored).first(cut)), std::runtime_error) << cut;
    Bytes longer = stored;
    longer.push_back(0);
    EXPECT_THROW(VolumeCacheData::Deserialize(longer), std::runtime_error);
}

TEST(VolumeCacheData, KeepsEachChunksVoxelManagerDataAndReadsTheFirstVersion) {
    const auto data = Block(16, 16, 16);
    // Taken before the chunk gets its manager data, so that the four fields are still empty here.
    // The older file further down is cut from these bytes.
    const Bytes plain = data->Serialize();
    ChunkCache& chunk = *data->chunks[0];
    chunk.configReference = "VoxelManagerData/Plain";
    chunk.additionalData = {1, 2};
    chunk.attachmentData = {3, 4, 5};
    chunk.collapseData = {6};
    const auto read = VolumeCacheData::Deserialize(data->Serialize());
    EXPECT_EQ(read->chunks[0]->configReference, "VoxelManagerData/Plain");
    EXPECT_EQ(read->chunks[0]->additionalData, (Bytes{1, 2}));
    EXPECT_EQ(read->chunks[0]->attachmentData, (Bytes{3, 4, 5}));
    EXPECT_EQ(read->chunks[0]->collapseData, (Bytes{6}));

    // A file of the first version: its one chunk ends after the colour stream, without the four empty fields.
    Bytes first(plain.begin(), plain.end() - 16);
    // Byte 4 holds the version. The 16 bytes cut off above are the four empty fields, four bytes
    // for each, so the rest reads as version 1 and the missing fields come back empty. With 3 in
    // the same place the file is refused instead of being read by guesswork.
    first[4] = 1;
    const auto old = VolumeCacheData::Deserialize(first);
    old->Init();
    EXPECT_EQ(*old->chunks[0]->bricks, *data->chunks[0]->bricks);
    EXPECT_TRUE(old->chunks[0]->configReference.empty());
    Bytes later = plain;
    later[4] = 3;
    EXPECT_THROW(VolumeCacheData::Deserialize(later), std::runtime_error) << "a version from a later build";
}

TEST(VolumeCacheData, WrapsChunkCoordinatesByItsChunkCounts) {
    const auto data = Block(32, 16, 16);
    // The block has 2 by 1 by 1 chunks, and each coordinate is taken modulo its count: (3, 1, 1)
    // becomes (1, 0, 0), which is index 1. ChunkAt takes a flat index and does not wrap, so -1 and
    // 2 give null.
    EXPECT_EQ(data->Flatted3DIndex(0, 0, 0), 0);
    EXPECT_EQ(data->Flatted3DIndex(1, 0, 0), 1);
    EXPECT_EQ(data->Flatted3DIndex(2, 0, 0), 0);
    EXPECT_EQ(data->Flatted3DIndex(3, 1, 1), 1);
    EXPECT_FALSE(data->ChunkAt(-1));
    EXPECT_FALSE(data->ChunkAt(2));
}

class VolumeCacheTest : public engine::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        RegisterGameTypes();
        VoxelCollector::SetProcessorCount(4);
        // Six colours, because Block uses the colour indexes 2 and 5. A palette shorter than six
        // would leave the top layer without its colour.
        VoxelCollector::SetColors({engine::Color{1, 1, 1, 1}, engine::Color{1, 0, 0, 1}, engine::Color{0, 1, 0, 1},
                                   engine::Color{0, 0, 1, 1}, engine::Color{1, 1, 0, 1}, engine::Color{0, 1, 1, 1}});
        engine::SceneObject::Create("VoxelCollector").AddComponent<VoxelCollector>();
    }

    void WriteCache(std::string_view path, const VolumeCacheData& data) {
        const Bytes bytes = data.Serialize();
        // The extension is added here, so callers pass the same path that goes into
        // cachedDataPath. The string is built from a range and so keeps zero bytes, which occur in
        // binary data.
        WriteContent(std::string(path) + ".voxcache", std::string(bytes.begin(), bytes.end()));
    }

    /// A prop on an object of that name, built from the cache at `path`.
    Volume& Prop(std::string name, std::string path, float repair = 0) {
        // The object's name matters as much as the path: data is shared by name, so a second prop
        // of a name that is already loaded gets the loaded data, whatever its own path says.
        engine::SceneObject& object = engine::SceneObject::Create(std::move(name));
        VolumeCache& cache = object.AddComponent<VolumeCache>([&](VolumeCache& c) {
            c.cachedDataPath = path;
            c.autoRepairTime = repair;
        });
        // Takes the volume's size from the cache, so the data has to be fetched before the volume
        // is set up. Without data the default configuration is used.
        const auto data = cache.GetData(false);
        return Volume::Setup(data ? data->config : VolumeConfig{}, cache, object, false, false);
    }

    bool Settled() {
        return RunUntil([] { return VoxelCollector::GetQueuedActionsCount() == 0; }, 5);
    }
};

TEST_F(VolumeCacheTest, PropsOfOneNameShareOneDataAndOneMeshUntilOneIsDamaged) {
    WriteCache("Props/Crate", *Block(16, 16, 16));
    WriteCache("Props/Other", *Block(16, 16, 16));
    std::vector<Volume*> props;
    // Even props name Props/Other and odd ones Props/Crate. The first prop loads the data for the
    // name Crate, and the other nineteen must take it, including the ten with the other path.
    for (int i = 0; i < 20; ++i)
        props.push_back(&Prop("Crate", i % 2 ? "Props/Crate" : "Props/Other", 1.f));
    ASSERT_TRUE(Settled());
    RunFrames(2);
    const auto shared = props[0]->ChunkAt(0)->GetMesh();
    ASSERT_TRUE(shared);
    EXPECT_GT(shared->VertexCount(), 0);
    for (Volume* prop : props) {
        EXPECT_EQ(prop->ChunkAt(0)->GetMesh(), shared) << "one mesh for all twenty";
        EXPECT_EQ(prop->Data()->cacheData, props[0]->Data()->cacheData) << "the name decides, not the path";
    }
    EXPECT_EQ(VolumeCache::LoadedNames(), (std::vector<std::string>{"Crate"}));

    // Changes one voxel of the top layer in prop 3. The shared mesh and data must not be touched
    // by it, which is checked on the first prop, a near neighbour and the last prop.
    props[3]->SetValue(5, 15, 5, 0);
    ASSERT_TRUE(Settled());
    RunFrames(2);
    EXPECT_EQ(props[3]->GetValue(5, 15, 5), 0);
    EXPECT_NE(props[3]->ChunkAt(0)->GetMesh(), shared);
    for (int i : {0, 2, 19}) {
        EXPECT_EQ(props[i]->GetValue(5, 15, 5), 1) << "the others stay whole";
        EXPECT_EQ(props[i]->ChunkAt(0)->GetMesh(), shared);
    }
    EXPECT_EQ(shared->VertexCount(), props[0]->ChunkAt(0)->GetMesh()->VertexCount());

    // Just over the autoRepairTime of 1 given to every prop here. After the repair the prop must
    // borrow the shared mesh again, not merely own an equal one, so the pointers are compared.
    RunSeconds(1.2f);
    ASSERT_TRUE(Settled());
    RunFrames(2);
    EXPECT_EQ(props[3]->GetValue(5, 15, 5), 1) << "repaired after autoRepairTime";
    EXPECT_EQ(props[3]->ChunkAt(0)->GetMesh(), shared);
    EXPECT_FALSE(props[3]->ChunkAt(0)->Data()->WasModified());

    // Unused data goes; data with users stays.
    VolumeCache::UnloadUnusedData();
    EXPECT_EQ(VolumeCache::LoadedNames().size(), 1u);
    // Destroyed at once rather than at the end of a frame, so that no prop still uses the data
    // when it is unloaded on the next line.
    for (Volume* prop : props)
        engine::DestroyImmediately(engine::Ref<engine::SceneObject>(prop->Object()));
    VolumeCache::UnloadUnusedData();
    EXPECT_TRUE(VolumeCache::LoadedNames().empty());
}

TEST_F(VolumeCacheTest, ARepairIsScheduledOnceAndOnlyWithARepairTime) {
    WriteCache("Props/Barrel", *Block(16, 16, 16));
    // A repair time of 0 means that damage stays: the change is made, yet no repair becomes
    // pending.
    Volume& none = Prop("Barrel", "Props/Barrel", 0);
    none.SetValue(1, 1, 1, 0);
    ASSERT_TRUE(Settled());
    EXPECT_FALSE(none.myCache->RepairPending());

    Volume& timed = Prop("Barrel", "Props/Barrel", 5);
    timed.SetValue(1, 1, 1, 0);
    ASSERT_TRUE(Settled());
    EXPECT_TRUE(timed.myCache->RepairPending());
    // Both this change and the direct call arrive while a repair is already pending. After 5.5
    // seconds, just past the wait of 5, nothing may be pending any more, so neither has left a
    // second repair behind.
    timed.SetValue(2, 2, 2, 0);
    timed.myCache->ScheduleRepair(timed);
    RunSeconds(5.5f);
    ASSERT_TRUE(Settled());
    EXPECT_FALSE(timed.myCache->RepairPending());
    EXPECT_EQ(timed.GetValue(1, 1, 1), 1);
    EXPECT_EQ(timed.GetValue(2, 2, 2), 1) << "one repair undoes every change of the wait";
}

TEST_F(VolumeCacheTest, ALargerVolumeRepeatsTheCachedChunks) {
    WriteCache("Props/Wall", *Block(32, 16, 16));
    engine::SceneObject& object = engine::SceneObject::Create("Wall");
    VolumeCache& cache = object.AddComponent<VolumeCache>([](VolumeCache& c) { c.cachedDataPath = "Props/Wall"; });
    VolumeConfig wide;
    wide.xSize = 64;
    wide.ySize = 16;
    wide.zSize = 16;
    Volume& volume = Volume::Setup(wide, cache, object, false, false);
    // The volume is 64 / 16 = 4 chunks long while the cache holds 2, so chunk indexes wrap: x 32
    // lies in chunk 2 and borrows cached chunk 0, and x 48 lies in chunk 3 and borrows cached
    // chunk 1.
    EXPECT_EQ(volume.GetChunkCount(), 4);
    const auto cached = volume.Data()->cacheData;
    EXPECT_EQ(volume.GetChunk(32, 0, 0)->Data()->Cache(), cached->chunks[0]);
    EXPECT_EQ(volume.GetChunk(48, 0, 0)->Data()->Cache(), cached->chunks[1]);
    volume.ResetModifications(cached);
    // The last voxel of the volume, in a repeated chunk, must be filled after the reset too.
    EXPECT_EQ(volume.GetValue(63, 15, 15), 1);
}

TEST_F(VolumeCacheTest, ABrokenChunkStreamIsLoggedAndLeavesThatChunkEmpty) {
    auto data = Block(32, 16, 16);
    Bytes stored = data->Serialize();
    auto read = VolumeCacheData::Deserialize(stored);
    // Three bytes that are no gzip stream replace the packed bricks. The file around them stays
    // well formed, so reading it succeeds and the failure appears when this one chunk is unpacked.
    read->chunks[1]->bricksByte = {1, 2, 3};
    WriteCache("Props/Broken", *read);
    Volume& volume = Prop("Broken", "Props/Broken");
    EXPECT_TRUE(log.Contains("FAILED TO DECOMPRESS"));
    log.Take(engine::LogLevel::Error);
    EXPECT_EQ(volume.GetValue(3, 3, 3), 1);
    // x 20 lies in the second chunk, whose stream was broken. It reads as empty but still has its
    // arrays, while x 3 in the first chunk is loaded as usual.
    EXPECT_EQ(volume.GetValue(20, 3, 3), 0);
    EXPECT_TRUE(volume.GetChunk(20, 3, 3)->Data()->HasArrays());
}

} // namespace
} // namespace holdvane

namespace holdvane {
namespace {

TEST_F(VolumeCacheTest, ShippedPropsBuildTheirVolumesFromTheirBakedCaches) {
    // The shipped caches hold indexes into the default palette, so it replaces the fixture's six
    // colours before any prop is made.
    VoxelCollector::SetColors(ColorPalette::Default()->colors);
    const engine::Ref<engine::SceneObject> crate = engine::Resources::LoadTemplate("Props/Crate");
    ASSERT_TRUE(crate);
    std::vector<engine::Ref<VolumeCachePoolObject>> props;
    for (int i = 0; i < 3; ++i)
        props.push_back(engine::Instantiate(*crate).GetComponent<VolumeCachePoolObject>());
    RunFrames(1);
    ASSERT_TRUE(Settled());
    RunFrames(2);
    for (const auto& prop : props) {
        ASSERT_TRUE(prop->GetVolume());
        EXPECT_GT(prop->GetVolume()->ChunkAt(0)->EnabledCount(), 0);
        EXPECT_EQ(prop->GetVolume()->ChunkAt(0)->GetMesh(), props[0]->GetVolume()->ChunkAt(0)->GetMesh());
    }
    // The reset value is compared with an untouched prop rather than with a fixed number, so the
    // test does not depend on how the crate's corner was modelled.
    props[1]->GetVolume()->SetValue(0, 0, 0, 0);
    props[1]->Reset();
    EXPECT_EQ(props[1]->GetVolume()->GetValue(0, 0, 0), props[0]->GetVolume()->GetValue(0, 0, 0));
}

/// What a chunk's voxel manager holds, for comparing a prop made from its cache with one made from its model.
struct ManagerOf {
    bool present = false;
    std::string config;
    std::vector<int> attachments;
    bool collapse = false;

    explicit ManagerOf(const Chunk& chunk) {
        const engine::Ref<VoxelManager> manager = chunk.GetVoxelManager();
        if (!manager)
            return;
        present = true;
        // The name is compared, not the pointer, because the cached prop and the model prop may
        // hold different configuration objects. A manager without a configuration counts as an
        // empty name.
        config = manager->Config() ? manager->Config()->Name() : "";
        for (const auto& record : manager->Attachments())
            attachments.push_back(record->index);
        collapse = manager->GetCollapseData() != nullptr;
    }
    bool operator==(const ManagerOf&) const = default;
    // Lets a failed comparison print both sides in words instead of raw bytes.
    friend std::ostream& operator<<(std::ostream& out, const ManagerOf& m) {
        out << (m.present ? "manager " + m.config : std::string("no manager")) << ", attachments at";
        for (int index : m.attachments)
            out << ' ' << index;
        return out << (m.collapse ? ", collapse settings" : "");
    }
};

TEST_F(VolumeCacheTest, ShippedCachedPropsGetTheVoxelManagersOfTheirModels) {
    VoxelCollector::SetColors(ColorPalette::Default()->colors);
    // The barrel as a level places it, twice, so that the second borrows from the first; the lamp's cache read alone.
    const engine::Ref<engine::SceneObject> barrel = engine::Resources::LoadTemplate("Props/Barrel");
    ASSERT_TRUE(barrel);
    std::vector<engine::Ref<VolumeCachePoolObject>> barrels;
    for (int i = 0; i < 2; ++i)
        barrels.push_back(engine::Instantiate(*barrel).GetComponent<VolumeCachePoolObject>());
    Volume& lamp = Prop("Lamp", "VolumeCaches/Props/Lamp");
    std::map<std::string, engine::Ref<ShapeModelVolume>> models;
    for (const char* name : {"Barrel", "Lamp"})
        models[name] = engine::SceneObject::Create(std::string(name) + "Model")
                           .AddComponent<ShapeModelVolume>(
                               [&](ShapeModelVolume& shape) { shape.model = std::string("Voxels/Props/") + name; });
    RunFrames(1);
    ASSERT_TRUE(Settled());
    RunFrames(2);

    const std::pair<const char*, std::vector<Volume*>> cases[] = {
        {"Barrel", {barrels[0]->GetVolume().Get(), barrels[1]->GetVolume().Get()}}, {"Lamp", {&lamp}}};
    for (const auto& [name, cached] : cases) {
        const engine::Ref<Volume> model = models[name]->GetVolume();
        ASSERT_TRUE(model) << name;
        // Summed over all volumes of one case. The barrels must end at 0 and the lamp above 0, so
        // the comparison of attachments is not passed by empty lists alone.
        std::size_t attachments = 0;
        for (Volume* volume : cached) {
            ASSERT_TRUE(volume) << name;
            const auto chunks = volume->Chunks(), modelChunks = model->Chunks();
            ASSERT_EQ(chunks.size(), modelChunks.size()) << name;
            for (std::size_t i = 0; i < chunks.size(); ++i) {
                const ManagerOf fromModel(*modelChunks[i]), fromCache(*chunks[i]);
                EXPECT_TRUE(fromCache.present) << name << " chunk " << i;
                EXPECT_EQ(fromCache, fromModel) << name << " chunk " << i;
                attachments += fromCache.attachments.size();
                // A chunk without enabled voxels has nothing to hit, so a collision mesh is asked
                // for only where there are some.
                if (chunks[i]->EnabledCount() > 0) {
                    ASSERT_TRUE(chunks[i]->Collider()) << name;
                    EXPECT_TRUE(chunks[i]->Collider()->SharedMesh()) << name << " chunk " << i << " can be hit";
                }
            }
        }
        EXPECT_EQ(attachments > 0, std::string(name) == "Lamp") << "the lamp's light rides on a voxel of its head";
    }
    EXPECT_EQ(barrels[1]->GetVolume()->ChunkAt(0)->GetVoxelManager()->Config(),
              barrels[0]->GetVolume()->ChunkAt(0)->GetVoxelManager()->Config())
        << "the second barrel shares the first one's configuration";
}

} // namespace
} // namespace holdvane
