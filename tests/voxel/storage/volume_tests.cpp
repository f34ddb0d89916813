/*
 * Tests whole volumes inside a running engine: how sizes are rounded, how an access finds its
 * chunk, how chunks are removed and re-created, and how volumes are copied, repaired and
 * destroyed. Callers use volume-wide coordinates; the volume passes the access to the chunk
 * concerned, and a changing plain write puts that chunk in the collector's queue. Several tests
 * stop the collector's rebuilder so that statuses and queue counts stay as they were left. Others
 * run frames or seconds first, because chunk links and delayed destruction need the engine to
 * advance.
 */
#include "engine/scene/scene_object.h"
#include "game_types.h"
#include "multiplayer/multiplayer_init_voxel.h"
#include "support/engine_test.h"
#include "voxel/scheduling/voxel_collector.h"
#include "voxel/storage/chunk.h"
#include "voxel/storage/volume.h"
#include "voxel/storage/voxel_properties.h"

namespace holdvane {
namespace {

class VolumeTest : public engine::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        RegisterGameTypes();
    }

    /// A volume of that many voxels with 16-voxel chunks.
    Volume& Make(int x, int y, int z, bool asyncAlloc = false) {
        // Chunk edges stay at the config's defaults, on which the 16-voxel arithmetic in the tests
        // rests.
        VolumeConfig config;
        config.xSize = x;
        config.ySize = y;
        config.zSize = z;
        return Volume::Setup(config, {}, {}, false, asyncAlloc);
    }
};

TEST(VolumeConfig, SizesAreRoundedToWholePowerOfTwoChunks) {
    struct Case {
        int size, edge;
        int roundedSize, roundedEdge, tiles;
    };
    // The edge is rounded up to a power of two, then the size to whole edges: 40 with edge 24
    // becomes 64 with edge 32, so 2 tiles. Powers of two let masks and shifts replace division.
    const Case cases[] = {{100, 16, 112, 16, 7}, {10, 16, 16, 16, 1}, {40, 24, 64, 32, 2}, {48, 16, 48, 16, 3}};
    for (const Case& c : cases) {
        VolumeConfig config;
        config.xSize = c.size;
        config.chunkSizeX = c.edge;
        config.ySize = config.zSize = 16;
        Volume::FixConfigForBitwiseMath(config);
        EXPECT_EQ(std::tie(config.xSize, config.chunkSizeX, config.tilseSizeX),
                  std::make_tuple(c.roundedSize, c.roundedEdge, c.tiles))
            << c.size << "/" << c.edge;
    }
}

TEST_F(VolumeTest, AMapOfAHundredByFortyByTenBecomesSevenByThreeByOneChunks) {
    Volume& volume = Make(100, 40, 10);
    const VolumeConfig& config = volume.Config();
    EXPECT_EQ(std::tie(config.xSize, config.ySize, config.zSize), std::make_tuple(112, 48, 16));
    EXPECT_EQ(std::tie(config.tilseSizeX, config.tilseSizeY, config.tilseSizeZ), std::make_tuple(7, 3, 1));
    EXPECT_EQ(volume.GetChunkCount(), 21);
    for (const engine::Ref<Chunk>& chunk : volume.Chunks()) {
        const ChunkData& data = *chunk->Data();
        EXPECT_EQ(std::tie(data.xSize, data.ySize, data.zSize), std::make_tuple(16, 16, 16));
        // A chunk's own index must match the one computed from its voxel offset, or a lookup by
        // coordinates would find a different chunk.
        EXPECT_EQ(volume.GetChunkIndex(*chunk), volume.Data()->ChunkIndexOf(data.xOffset, data.yOffset, data.zOffset));
    }
    // This is the last voxel of the rounded volume, beyond the size asked for. Its chunk is (6, 2,
    // 0), which starts at 6 * 16 = 96 and 2 * 16 = 32.
    const engine::Ref<Chunk> corner = volume.GetChunk(111, 47, 15);
    ASSERT_TRUE(corner);
    EXPECT_EQ(corner->GetTransform().LocalPosition(), engine::Vector3(96, 32, 0));
}

TEST_F(VolumeTest, ReadsAndWritesOutsideChangeNothing) {
    Volume& volume = Make(32, 16, 16);
    // Negative coordinates need their own check: -1 / 16 is 0 and -1 & 15 is 15, so x = -1 could
    // otherwise name a real voxel.
    for (const auto& [x, y, z] : {std::tuple{-1, 0, 0}, {32, 0, 0}, {0, 16, 0}, {0, 0, -1}}) {
        volume.SetValue(x, y, z, 1);
        volume.SetValueAndColor(x, y, z, 1, 4);
        EXPECT_EQ(volume.GetValue(x, y, z), 0);
        EXPECT_FALSE(volume.IsEnabled(x, y, z));
    }
    volume.SetValueAndColor(31, 15, 15, 1, 4);
    EXPECT_EQ(volume.GetValue(31, 15, 15), 1);
    EXPECT_EQ(volume.GetColor(31, 15, 15), 4);
}

TEST_F(VolumeTest, WritesWaitOutTheSingleRoutineButLandDuringAWorkerBuild) {
    Volume& volume = Make(16, 16, 16);
    const auto& chunk = volume.GetChunk(0, 0, 0)->Data();
    // The status is set by hand to imitate a running build. In this state neither write shows up
    // in the reads that follow.
    chunk->SetStatus(RebuildStatus::Rebuilding);
    volume.SetValue(1, 1, 1, 1);
    volume.SetColor(1, 1, 1, 5);
    EXPECT_EQ(volume.GetValue(1, 1, 1), 0);
    EXPECT_EQ(volume.GetColor(1, 1, 1), 0);

    // In this state the write lands at once and raises the flag that asks for another build.
    chunk->SetStatus(RebuildStatus::RebuildingInGame);
    volume.SetValue(1, 1, 1, 1);
    EXPECT_EQ(volume.GetValue(1, 1, 1), 1);
    EXPECT_TRUE(chunk->RebuildRequired());
}

TEST_F(VolumeTest, ARemovedChunkComesBackOnlyWhereAReadOrForceAsksForIt) {
    Volume& volume = Make(48, 16, 16);
    // The volume has three chunks along x. Only the first gets a voxel, so the cleanup removes the
    // other two.
    volume.SetValueAndColor(0, 0, 0, 1, 1);
    volume.RemoveEmptyData(true, false, false);
    EXPECT_EQ(volume.GetChunkCount(), 1);
    EXPECT_FALSE(volume.GetChunk(20, 0, 0));
    EXPECT_FALSE(volume.GetChunk(0, 0, 0)->Neighbour(EAST)) << "the link to the removed chunk is cleared";
    volume.SetValue(20, 0, 0, 1);
    EXPECT_FALSE(volume.GetChunk(20, 0, 0)) << "a plain write does not bring it back";
    // The read returns 0 but also re-creates the chunk, so scanning removed regions by reading
    // undoes the cleanup.
    EXPECT_EQ(volume.GetValue(20, 0, 0), 0);
    EXPECT_TRUE(volume.GetChunk(20, 0, 0)) << "a read does";

    volume.RecoverDestroyedChunks();
    EXPECT_EQ(volume.GetChunkCount(), 3);
    // Links are made when a chunk starts, so a frame must pass before neighbours are checked.
    RunFrames(1);
    EXPECT_TRUE(volume.GetChunk(0, 0, 0)->Neighbour(EAST)) << "a re-created chunk links both ways when it starts";
    EXPECT_TRUE(volume.GetChunk(40, 0, 0)->Neighbour(WEST));
}

TEST_F(VolumeTest, ChunksMadeWithoutArraysGetThemOnFirstNeed) {
    Volume& volume = Make(16, 16, 16, true);
    const auto& chunk = volume.GetChunk(0, 0, 0)->Data();
    EXPECT_FALSE(chunk->HasArrays());
    // Reading a chunk without arrays gives 0; FillData below then provides them.
    EXPECT_EQ(volume.GetValue(3, 3, 3), 0);
    chunk->FillData();
    EXPECT_TRUE(chunk->HasArrays());
}

TEST_F(VolumeTest, TheNextRunOfTheEngineStartsWithNoRemeshWaiting) {
    Volume& volume = Make(32, 32, 32);
    RunFrames(1);
    // With the rebuilder stopped, the queued work is still there when the next run begins.
    VoxelCollector::KillRebuilder();
    volume.SetValue(5, 5, 5, 1);
    ASSERT_GT(VoxelCollector::GetQueuedActionsCount(), 0);
    // The old volume goes with its engine, so its reference must not be used from here on.
    StartEngine();
    EXPECT_EQ(VoxelCollector::GetQueuedActionsCount(), 0) << "the old volume's chunks went with its engine";
}

TEST_F(VolumeTest, AChangeAtAChunkCornerQueuesEveryChunkThatTouchesTheVoxel) {
    Volume& volume = Make(48, 48, 48);
    RunFrames(1);
    VoxelCollector::KillRebuilder(); // keep what is queued where it is
    const auto status = [&](int cx, int cy, int cz) { return volume.GetChunkDirect(cx, cy, cz)->Data()->Status(); };
    // The top-right-rear corner voxel of the middle chunk.
    volume.SetValue(31, 31, 31, 1);
    // Voxel 31 is the last one of chunk 1, which covers 16 to 31. On each axis it touches chunks 1
    // and 2, so 2 * 2 * 2 = 8 chunks are queued and chunk 0 stays idle.
    int queued = 0;
    for (int cx = 1; cx <= 2; ++cx)
        for (int cy = 1; cy <= 2; ++cy)
            for (int cz = 1; cz <= 2; ++cz) {
                EXPECT_EQ(status(cx, cy, cz), RebuildStatus::InQueue) << cx << cy << cz;
                ++queued;
            }
    EXPECT_EQ(status(0, 1, 1), RebuildStatus::Idle);
    EXPECT_EQ(status(1, 0, 1), RebuildStatus::Idle);
    EXPECT_EQ(VoxelCollector::GetQueuedActionsCount(), queued);

    // The bottom-left-front corner of another chunk reaches down, left and to the front as well.
    volume.SetValue(16, 16, 16, 1);
    // Voxel 16 is the first one of chunk 1, so chunks 0 and 1 are touched on each axis. The middle
    // chunk was already waiting.
    for (int cx = 0; cx <= 1; ++cx)
        for (int cy = 0; cy <= 1; ++cy)
            for (int cz = 0; cz <= 1; ++cz)
                EXPECT_EQ(status(cx, cy, cz), RebuildStatus::InQueue) << cx << cy << cz;

    // Inside a chunk nothing but the chunk itself.
    const int before = VoxelCollector::GetQueuedActionsCount();
    // y 37 is local 5 in chunk 2, so this lands in chunk (0, 2, 0). Neither corner reached it,
    // which matters because a chunk already waiting refuses a second request.
    volume.SetValue(5, 37, 5, 1);
    EXPECT_EQ(VoxelCollector::GetQueuedActionsCount(), before + 1);
}

TEST_F(VolumeTest, SelfRepairRestoresTheRecordedVoxelsWithTheirTypeBits) {
    Volume& volume = Make(16, 16, 16);
    // Repair is set up before the writes. The 0x05 it later restores is written after this call,
    // so the record is more than a snapshot taken here.
    volume.InitSelfRepairing();
    const auto& chunk = volume.GetChunk(0, 0, 0)->Data();
    // With properties set, the plain write of 0 keeps 0x04, so the repair has to bring back the
    // solid bit.
    chunk->SetProperties(std::make_shared<VoxelProperties>(*VoxelProperties::Defaults()));
    volume.SetValueClean(4, 4, 4, 0x05);
    volume.SetValue(4, 4, 4, 0);
    EXPECT_EQ(volume.GetValue(4, 4, 4), 0x04);
    volume.SelfRepair();
    EXPECT_EQ(volume.GetValue(4, 4, 4), 0x05);
    EXPECT_FALSE(chunk->WasModified());
}

TEST_F(VolumeTest, CopiesComparesAndExports) {
    Volume& source = Make(16, 16, 16);
    source.SetValueAndColor(4, 2, 3, 1, 7);
    source.SetValueAndColor(7, 1, 1, 1, 2);
    engine::SceneObject& other = engine::SceneObject::Create("Target");
    VolumeConfig small;
    small.xSize = small.ySize = small.zSize = 4;
    // The edge is set too, because with an edge of 16 a size of 4 would be rounded up to 16.
    small.chunkSizeX = small.chunkSizeY = small.chunkSizeZ = 4;
    Volume& target = Volume::Setup(small, {}, other, false, false);

    // The copied window starts at source x 4 and is as wide as the target, so it covers 4 to 7.
    // Mirroring puts source x 7 at 0 and source x 4 at 3.
    source.CopyToVolume(target, 4, 0, 0, true, false, false, false, 0, 0, 0);
    // Mirrored along x: target x i takes source x 4 + 3 - i.
    EXPECT_EQ(target.GetValue(3, 1, 1), 0);
    EXPECT_EQ(target.GetValue(0, 1, 1), 1);
    EXPECT_EQ(target.GetColor(0, 1, 1), 2);
    EXPECT_EQ(target.GetValue(3, 2, 3), 1);
    EXPECT_EQ(target.GetColor(3, 2, 3), 7);

    Volume& twin = Make(16, 16, 16);
    twin.SetValueAndColor(4, 2, 3, 1, 7);
    twin.SetValueAndColor(7, 1, 1, 1, 2);
    twin.SetColorClean(0, 0, 0, 9);
    EXPECT_TRUE(source.Equals(twin)) << "colours of empty voxels do not count";
    twin.SetValue(0, 0, 0, 1);
    EXPECT_FALSE(source.Equals(twin));

    Volume& one = Make(16, 16, 16);
    one.SetValueAndColor(1, 2, 3, 1, 7);
    // The export swaps y and z: voxel (1, 2, 3) with colour 7 becomes {1, 3, 2, 7}.
    EXPECT_EQ(one.ToVoxelArray(), (std::vector<Voxel>{{1, 3, 2, 7}}));
}

TEST_F(VolumeTest, BoundsAreTheUnionOfTheChunksInVoxelUnits) {
    Volume& volume = Make(32, 16, 16);
    const engine::Bounds none = volume.GetBounds();
    // An empty volume yields a box with a negative extent, so callers must check for that before
    // using it.
    EXPECT_FLOAT_EQ(none.extents.x, static_cast<float>(std::numeric_limits<int>::min()));
    volume.SetValue(17, 0, 0, 0); // nothing changes
    volume.SetValueClean(17, 0, 0, 1);
    const engine::Bounds one = volume.GetBounds();
    // Voxel 17 is local 1 in the chunk at offset 16. It spans 17 to 18, so centre 17.5 and
    // half-size 0.5.
    EXPECT_EQ(one.center, engine::Vector3(17.5f, 0.5f, 0.5f));
    EXPECT_EQ(one.extents, engine::Vector3(0.5f));
}

TEST_F(VolumeTest, IsDestroyedOnlyOnceNoChunkIsBeingRemeshed) {
    Volume& volume = Make(16, 16, 16);
    const engine::Ref<engine::SceneObject> object = volume.Object();
    // The handle is copied because the data is read after its chunk is gone.
    const auto chunk = volume.GetChunk(0, 0, 0)->Data();
    // A running rebuilder could take the chunk and change the status set by hand below.
    VoxelCollector::KillRebuilder();
    chunk->SetStatus(RebuildStatus::InQueue);
    volume.DestroyOnIdle();
    RunSeconds(0.5f);
    EXPECT_TRUE(object);
    chunk->SetStatus(RebuildStatus::Idle);
    // Once the chunk is idle, the volume must notice and destroy itself within this time.
    RunSeconds(0.3f);
    EXPECT_FALSE(object);
    EXPECT_TRUE(chunk->IsDead()) << "queues that still hold the data see the chunk is gone";
}

TEST_F(VolumeTest, TheMainMapIsTheCollectorsMainMapWhileItLives) {
    VolumeConfig config;
    config.xSize = config.ySize = config.zSize = 16;
    config.isMainMap = true;
    Volume& map = Volume::Setup(config, {}, {}, false, false);
    RunFrames(1);
    EXPECT_EQ(VoxelCollector::MainMapVolume(), &map);
    // No frame runs before the next check, so destruction itself must clear the collector's entry.
    engine::DestroyImmediately(engine::Ref<engine::SceneObject>(map.Object()));
    EXPECT_FALSE(VoxelCollector::MainMapVolume());
}

TEST_F(VolumeTest, ABoxIsWrittenFromArraysZFastestAndWhatLiesOutsideIsSkipped) {
    Volume& volume = Make(32, 16, 16);
    // x from -1 to 1, y 0 to 2, z 14 to 17: the x = -1 layer and z = 16 lie outside.
    std::vector<std::uint8_t> bricks(2 * 2 * 3), colors(2 * 2 * 3);
    // Upper limits are exclusive, so there are 2 * 2 * 3 = 12 entries. Their colours, 10 to 21,
    // show which entry a voxel took.
    for (std::size_t i = 0; i < bricks.size(); ++i) {
        bricks[i] = 1;
        colors[i] = static_cast<std::uint8_t>(10 + i);
    }
    // Skipped positions still use up their entries: the x = -1 layer takes 0 to 5, so (0, 0, 14)
    // gets entry 6, colour 16.
    volume.IterateAndSetValueAndColor(-1, 1, 0, 2, 14, 17, bricks, colors);
    EXPECT_EQ(VoxelCollector::PauseChunkProcessingCount(), 0) << "the pause ends with the write";
    // Index ((x + 1) * 2 + y) * 3 + (z - 14).
    EXPECT_EQ(volume.GetColor(0, 0, 14), 16);
    EXPECT_EQ(volume.GetColor(0, 1, 15), 20);
    EXPECT_EQ(volume.GetColor(0, 1, 14), 19);
    EXPECT_EQ(volume.GetValue(0, 1, 15), 1);
    int solid = 0;
    for (int x = 0; x < 32; ++x)
        for (int y = 0; y < 16; ++y)
            for (int z = 0; z < 16; ++z)
                solid += volume.IsEnabled(x, y, z);
    // What remains is x 0, y 0 and 1, z 14 and 15: 1 * 2 * 2 = 4.
    EXPECT_EQ(solid, 4);
    EXPECT_EQ(volume.GetChunk(0, 0, 0)->Data()->Status(), RebuildStatus::InQueue) << "the writes remesh";
}

TEST_F(VolumeTest, ClearingTheMatchsDataForgetsTheMapThatGoesWithIt) {
    VolumeConfig config;
    config.xSize = config.ySize = config.zSize = 16;
    config.isMainMap = true;
    Volume& map = Volume::Setup(config, {}, {}, false, false);
    RunFrames(1);
    ASSERT_EQ(VoxelCollector::MainMapVolume(), &map);
    // Unlike destroying the object, this clears only the collector's entry; the volume is still
    // alive afterwards.
    MultiplayerInitVoxel::ClearData();
    EXPECT_FALSE(VoxelCollector::MainMapVolume());
    EXPECT_TRUE(engine::Ref<Volume>(map)) << "the map itself goes with the level's elements";
}

} // namespace
} // namespace holdvane
