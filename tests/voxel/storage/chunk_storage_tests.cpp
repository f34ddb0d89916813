/*
 * Tests the storage under a voxel volume without a running engine: how an axis is cut into
 * sectors, how a chunk keeps its bytes, colours and layers, and how it maintains the box around
 * its occupied voxels. Each chunk test starts from a fresh 16-voxel cube with an empty box. A
 * plain brick write that changes the byte also marks the chunk modified and asks for a remesh,
 * while a clean write does neither. Queued work sits in the collector, outside the chunk, so the
 * fixture drops it on teardown.
 */
#include "support/engine_test.h"
#include "voxel/scheduling/volume_cache.h"
#include "voxel/scheduling/voxel_collector.h"
#include "voxel/storage/chunk_data.h"
#include "voxel/storage/grid_structure.h"
#include "voxel/storage/voxel_properties.h"

namespace holdvane {
namespace {

TEST(GridStructure, CutsAxesIntoSectorsWithAShorterLastOne) {
    struct Case {
        // Only x varies. The sector count is rounded up: 40 / 16 gives 3, and the last sector
        // holds 40 - 32 = 8 voxels.
        int size, edge, sectors;
        std::vector<std::pair<int, int>> widthAt; // x, width there
    };
    const Case cases[] = {
        {40, 16, 3, {{0, 16}, {16, 16}, {31, 16}, {32, 8}, {39, 8}}},
        {10, 16, 1, {{0, 10}, {9, 10}}},
        {48, 16, 3, {{47, 16}}},
        {7, 0, 7, {{3, 1}}}, // an edge of 0 counts as 1
    };
    for (const Case& c : cases) {
        const GridStructure grid(c.size, 16, 16, c.edge, 16, 16);
        EXPECT_EQ(grid.Rows(), c.sectors) << c.size << "/" << c.edge;
        for (const auto& [x, width] : c.widthAt)
            EXPECT_EQ(grid.GetSectorWidth(x), width) << c.size << "/" << c.edge << " at " << x;
    }
    const GridStructure grid(112, 48, 16, 16, 16, 16);
    EXPECT_EQ(grid.Sectors(), 21);
    // This is sector (1, 2, 0). z runs fastest, then y, then x, which gives index 5.
    EXPECT_EQ(grid.SectorIndex(17, 33, 3), 0 + 1 * (2 + 1 * 3));
    // Division truncates toward zero, so a coordinate just below 0 still falls into sector 0.
    EXPECT_EQ(grid.GetSectorIndexX(-15), 0);
}

class ChunkDataTest : public ::testing::Test {
protected:
    ChunkDataTest() {
        chunk->SetGeometry(16, 16, 16);
        chunk->Initiate();
        chunk->InitChunkBounds(false);
    }
    // Without an engine, no engine's end drops what a write queued.
    ~ChunkDataTest() override { VoxelCollector::ForgetQueuedWork(); }

    std::shared_ptr<ChunkData> chunk = std::make_shared<ChunkData>();
};

TEST_F(ChunkDataTest, IndexFunctionsAgreeAndMaskVolumeCoordinates) {
    // x runs slowest and z fastest: (1 * 16 + 2) * 16 + 3 = 291.
    EXPECT_EQ(chunk->Flatten3DIndex(1, 2, 3), 291);
    // The masking form wraps a volume coordinate into the chunk, 17 & 15 = 1. Such a mask needs a
    // power-of-two edge.
    EXPECT_EQ(chunk->Flatten3DIndex(17, 2, 3), 291);
    EXPECT_EQ(chunk->Flatten3DIndexNoClamp(1, 2, 3), 291);
    EXPECT_EQ(chunk->Deflatten3DIndex(291), (std::array<int, 3>{1, 2, 3}));

    ChunkData flat;
    flat.SetGeometry(32, 8, 4);
    // Three different edges expose a swapped factor that a cube would hide: (20 * 8 + 5) * 4 + 3 =
    // 663.
    const int index = flat.Flatten3DIndexNoClamp(20, 5, 3);
    EXPECT_EQ(flat.Deflatten3DIndex(index), (std::array<int, 3>{20, 5, 3}));
}

TEST_F(ChunkDataTest, AnUnchangedByteAsksForNothing) {
    // The clean write leaves the chunk idle, so the status below reflects the plain write alone.
    chunk->SetBrickClean(chunk->Flatten3DIndex(1, 1, 1), 3);
    chunk->SetBrick(1, 1, 1, 3);
    EXPECT_EQ(chunk->Status(), RebuildStatus::Idle);
    EXPECT_FALSE(chunk->WasModified());

    chunk->SetBrick(1, 1, 1, 2);
    EXPECT_EQ(chunk->GetBrick(1, 1, 1), 2) << "without a voxel manager the byte is stored as given";
    EXPECT_EQ(chunk->Status(), RebuildStatus::InQueue);
    EXPECT_TRUE(chunk->WasModified());
    EXPECT_TRUE(chunk->Bounds().IsEmpty()) << "losing the solid bit empties the box";
}

TEST_F(ChunkDataTest, AVoxelManagerComposesTheStoredByte) {
    auto properties = std::make_shared<VoxelProperties>(*VoxelProperties::Defaults());
    chunk->SetProperties(properties);
    // 0x05 is the solid bit 0x01 plus the type bit 0x04. Writing 0 clears only the solid bit, so a
    // removed voxel need not read as 0.
    chunk->SetBrickClean(chunk->Flatten3DIndex(2, 3, 4), 0x05);
    chunk->SetBrick(2, 3, 4, 0);
    EXPECT_EQ(chunk->GetBrick(2, 3, 4), 0x04) << "the type bits stay";
}

TEST_F(ChunkDataTest, CleanWritesJudgeTheBoxByWholeByteOrBySolidBit) {
    // 0x02 is non-zero but not solid, the kind of byte on which the two overloads disagree.
    chunk->SetBrickClean(1, 2, 3, 0x02);
    EXPECT_FALSE(chunk->Bounds().IsEmpty()) << "by coordinates a non-zero byte counts";
    chunk->SetBrickClean(1, 2, 3, 0);
    EXPECT_TRUE(chunk->Bounds().IsEmpty());
    chunk->SetBrickClean(chunk->Flatten3DIndex(1, 2, 3), 0x02);
    EXPECT_TRUE(chunk->Bounds().IsEmpty()) << "by index only the solid bit counts";
}

TEST_F(ChunkDataTest, EmptinessTestsTakeColoursAndLayersWhenAsked) {
    chunk->SetColor(10, 7);
    // The second flag leaves colours out and the third leaves layers out, so the lone colour is
    // ignored here and found on the next line.
    EXPECT_TRUE(chunk->IsDataEmpty(false, true, true));
    EXPECT_FALSE(chunk->IsDataEmpty(false, false, true));
    chunk->SetAdditionalData({std::vector<std::uint8_t>(4096, 0)});
    {
        // The caller holds the lock for the unlocked setter, and the block releases it before the
        // chunk is tested again.
        auto lock = chunk->Lock();
        chunk->SetAdditionalUnlocked(0, 5, 1);
    }
    EXPECT_FALSE(chunk->IsDataEmpty(false, true, false));
    chunk->SetBrickClean(0, 0x02);
    // The first flag judges solid bits alone, so the colour and the layer entry do not count even
    // though the other flags are off.
    EXPECT_TRUE(chunk->IsDataEmpty(true, false, false)) << "no voxel is solid";
    EXPECT_FALSE(chunk->IsDataEmpty(false, true, true));
}

TEST_F(ChunkDataTest, WritesNeverReachTheArraysOfACache) {
    auto cache = std::make_shared<ChunkCache>();
    cache->bricks = std::make_shared<std::vector<std::uint8_t>>(4096, 1);
    cache->colors = std::make_shared<std::vector<std::uint8_t>>(4096, 9);
    cache->maxWidth = cache->maxHeight = cache->maxDepth = 16;
    auto other = std::make_shared<ChunkData>();
    other->SetGeometry(16, 16, 16);
    chunk->ShareCachedArrays(cache);
    other->ShareCachedArrays(cache);

    // The first write to a shared array gives the chunk its own copy, so the sibling and the cache
    // keep 1 and 9.
    chunk->SetBrick(0, 0, 0, 0);
    chunk->SetColor(1, 3);
    EXPECT_EQ(chunk->GetBrick(0), 0);
    EXPECT_EQ(chunk->GetColor(1), 3);
    EXPECT_EQ(other->GetBrick(0), 1);
    EXPECT_EQ(other->GetColor(1), 9);
    EXPECT_EQ((*cache->bricks)[0], 1);

    // FillData swaps the shared arrays for private ones, so the reset below clears this chunk's
    // bytes only.
    other->FillData();
    EXPECT_FALSE(other->SharesCachedData());
    EXPECT_EQ(other->GetBrick(0), 1) << "an equal copy";
    other->ResetVoxels();
    EXPECT_EQ((*cache->bricks)[5], 1);
    EXPECT_EQ((*cache->colors)[5], 9);
}

TEST_F(ChunkDataTest, AChunkWithoutArraysReadsZeroAndAllocatesOnItsFirstWrite) {
    ChunkData bare;
    bare.SetGeometry(16, 16, 16);
    EXPECT_FALSE(bare.HasArrays());
    EXPECT_EQ(bare.GetBrick(5), 0);
    // The index lies far past the chunk's 4096 voxels and still reads 0.
    EXPECT_EQ(bare.GetColor(100000), 0);
    bare.SetBrickClean(5, 1);
    EXPECT_TRUE(bare.HasArrays());
    EXPECT_EQ(bare.GetBrick(5), 1);
}

TEST_F(ChunkDataTest, RequestsAndReleasesTestTheStatusAndTheFlagInOneStep) {
    EXPECT_TRUE(chunk->BeginRebuildRequest());
    EXPECT_FALSE(chunk->BeginRebuildRequest()) << "already waiting";
    // A request during a build cannot queue the chunk, so it raises a flag instead. ReleaseBuilder
    // turns the flag into a new wait; without that, a change made during the build could miss the
    // mesh.
    chunk->SetStatus(RebuildStatus::RebuildingInGame);
    EXPECT_FALSE(chunk->BeginRebuildRequest());
    EXPECT_TRUE(chunk->RebuildRequired());
    chunk->ReleaseBuilder();
    EXPECT_FALSE(chunk->RebuildRequired());
    EXPECT_EQ(chunk->Status(), RebuildStatus::InQueue) << "queued again at release";
}

// Bounds.

class ChunkBoundsTest : public ChunkDataTest {
protected:
    // Both helpers write by index, so the box follows the solid bit, and clean, so they request no
    // remesh.
    void Add(int x, int y, int z) { chunk->SetBrickClean(chunk->Flatten3DIndex(x, y, z), 1); }
    void Remove(int x, int y, int z) { chunk->SetBrickClean(chunk->Flatten3DIndex(x, y, z), 0); }
};

TEST_F(ChunkBoundsTest, TheFirstVoxelIsTheWholeBox) {
    Add(3, 4, 5);
    const ChunkBounds box = chunk->Bounds();
    // Lower sides are inclusive and upper sides exclusive: a voxel at x 3 spans 3 to 4.
    EXPECT_EQ(std::tie(box.minWidth, box.maxWidth, box.minHeight, box.maxHeight, box.minDepth, box.maxDepth),
              std::make_tuple(3, 4, 4, 5, 5, 6));
    // Each total counts the voxels in the outermost plane of its side.
    EXPECT_EQ(std::tie(box.totalMinWidth, box.totalMaxWidth, box.totalMinHeight, box.totalMaxHeight, box.totalMinDepth,
                       box.totalMaxDepth),
              std::make_tuple(1, 1, 1, 1, 1, 1));
    Remove(3, 4, 5);
    const ChunkBounds empty = chunk->Bounds();
    EXPECT_TRUE(empty.isEmpty);
    EXPECT_EQ(std::tie(empty.minWidth, empty.maxWidth, empty.minHeight, empty.maxHeight), std::make_tuple(0, 0, 0, 0));
}

TEST_F(ChunkBoundsTest, ASideThatLosesItsLastVoxelMovesToTheNextOccupiedPlane) {
    // The voxels differ only in y. Removing the upper one lowers maxHeight from 8 to 5 and the
    // width and depth totals from 2 to 1.
    Add(3, 4, 5);
    Add(3, 7, 5);
    Remove(3, 7, 5);
    ChunkBounds box = chunk->Bounds();
    EXPECT_EQ(box.maxHeight, 5);
    EXPECT_EQ(box.totalMaxHeight, 1);
    EXPECT_EQ(box.minHeight, 4);
    EXPECT_EQ(box.totalMinHeight, 1);
    EXPECT_EQ(std::tie(box.totalMinWidth, box.totalMaxWidth, box.totalMinDepth, box.totalMaxDepth),
              std::make_tuple(1, 1, 1, 1));

    Remove(3, 4, 5);
    ASSERT_TRUE(chunk->Bounds().IsEmpty());
    // Planes x 3 and x 6 hold two voxels each. The first removal leaves one at x 3, so the side
    // stays. The second empties that plane, and the side moves to 6, whose own count of 2 must
    // replace the old one.
    Add(3, 1, 1);
    Add(3, 2, 2);
    Add(6, 1, 1);
    Add(6, 2, 1);
    Add(9, 1, 1);
    Remove(3, 1, 1);
    box = chunk->Bounds();
    EXPECT_EQ(box.minWidth, 3);
    EXPECT_EQ(box.totalMinWidth, 1);
    Remove(3, 2, 2);
    box = chunk->Bounds();
    EXPECT_EQ(box.minWidth, 6);
    EXPECT_EQ(box.totalMinWidth, 2);
}

TEST_F(ChunkBoundsTest, AreGivenInMeshAndInVoxelUnits) {
    Add(2, 0, 0);
    Add(5, 0, 0);
    // Voxels 2 and 5 span 2 to 6. At scale 0.5 that is 1 to 3, so centre 2 and half-size 1.
    const ChunkBounds box = chunk->Bounds();
    EXPECT_FLOAT_EQ(box.GetBounds(0.5f).center.x, 2.f);
    EXPECT_FLOAT_EQ(box.GetBounds(0.5f).extents.x, 1.f);
    EXPECT_FLOAT_EQ(box.GetBoundsAbsolute().center.x, 4.f);
}

TEST_F(ChunkBoundsTest, AFullRescanFindsTheBoxOfEveryNonEmptyByte) {
    Add(1, 1, 1);
    // Written by index, 0x02 leaves the box alone; the rescan counts it and moves the upper sides
    // to 10, 13 and 4.
    chunk->SetBrickClean(chunk->Flatten3DIndex(9, 12, 3), 0x02);
    chunk->InitChunkBounds(true);
    const ChunkBounds box = chunk->Bounds();
    EXPECT_EQ(std::tie(box.minWidth, box.maxWidth, box.minHeight, box.maxHeight, box.minDepth, box.maxDepth),
              std::make_tuple(1, 10, 1, 13, 1, 4));
}

} // namespace
} // namespace holdvane
