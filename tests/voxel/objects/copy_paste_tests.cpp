/*
 * Checks copying boxes of voxels into a VoxelState and pasting them back, along with the tools
 * built on such states: pictures, meshes, new volumes and the modification zone. Most tests paste
 * a small row with distinct bricks and colours into an empty volume and read the voxels back. The
 * zone manager is one shared instance that also holds the clipboard and the paste mode, so a test
 * sets the zone values it depends on. After a change of size or start, UpdateValuesFromTransform
 * must run before the zone is used.
 */
#include "engine/render/mesh.h"
#include "engine/render/texture.h"
#include "engine/resources/resources.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "game_types.h"
#include "support/engine_test.h"
#include "voxel/objects/general/general.h"
#include "voxel/objects/manager/voxel_manager.h"
#include "voxel/objects/palette/color_palette.h"
#include "voxel/objects/states/state_cache.h"
#include "voxel/objects/zone/modification_zone_manager.h"
#include "voxel/scheduling/voxel_collector.h"
#include "voxel/storage/chunk.h"
#include "voxel/storage/volume.h"

namespace holdvane {
namespace {

// Sets up the collector with the default palette and offers small helpers for volumes, states and
// reading bricks. Volumes made by Empty have chunks without a VoxelManager; the layer test adds
// one itself.
class CopyPasteTest : public engine::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        RegisterGameTypes();
        engine::SceneObject::Create("VoxelCollector").AddComponent<VoxelCollector>([](VoxelCollector& collector) {
            collector.colorsConfig = ColorPalette::Default();
        });
        VoxelCollector::Recollect();
    }

    // The chunks are initiated here, so voxels can be written as soon as this returns.
    Volume& Empty(int x, int y, int z) {
        VolumeConfig config;
        config.xSize = x, config.ySize = y, config.zSize = z;
        Volume& volume = Volume::Setup(config, {}, {}, false, false);
        for (const engine::Ref<Chunk>& chunk : volume.Chunks())
            chunk->Initiate();
        return volume;
    }

    /// A row of bricks 1, 3, 5 along x with colours 1, 2, 3.
    std::shared_ptr<VoxelState> Row() {
        auto state = std::make_shared<VoxelState>();
        state->xSize = 3, state->ySize = state->zSize = 1;
        state->copiedStates = {1, 3, 5};
        state->copiedColors = {1, 2, 3};
        state->containsStates = state->containsColors = true;
        return state;
    }

    // Reads the bricks along x at a fixed y and z; to is exclusive, so 0 and 6 give six values.
    static std::vector<int> Bricks(const Volume& volume, int y, int z, int from, int to) {
        std::vector<int> row;
        for (int x = from; x < to; ++x)
            row.push_back(volume.GetValue(x, y, z, false));
        return row;
    }
};

TEST_F(CopyPasteTest, ACopiedBlockPastesBackVoxelForVoxel) {
    Volume& volume = Empty(16, 16, 16);
    RunFrames(1);
    for (int x = 0; x < 4; ++x)
        for (int y = 0; y < 2; ++y)
            for (int z = 0; z < 3; ++z)
                volume.SetValueAndColor(x, y, z, static_cast<std::uint8_t>(1 + 2 * ((x + y + z) % 3)),
                                        static_cast<std::uint8_t>(x * 6 + y * 3 + z));
    const auto state = General::CopyZone(volume, true, true, {0, 0, 0}, {4, 2, 3}, {0, 0, 0});
    ASSERT_TRUE(state);
    EXPECT_TRUE(log.Contains("Copying for size: 4/2/3"));
    // The target starts at x 8 and the source ends at x 3, so the paste leaves the source as it
    // was for the comparison.
    General::PasteZone(volume, state.get(), {8, 4, 5}, {0, 0, 0}, {4, 2, 3}, false, false, false, false);
    for (int x = 0; x < 4; ++x)
        for (int y = 0; y < 2; ++y)
            for (int z = 0; z < 3; ++z) {
                ASSERT_EQ(volume.GetValue(8 + x, 4 + y, 5 + z), volume.GetValue(x, y, z));
                ASSERT_EQ(volume.GetColor(8 + x, 4 + y, 5 + z), volume.GetColor(x, y, z));
            }
    EXPECT_EQ(VoxelCollector::PauseChunkProcessingCount(), 0) << "the busy flag is lowered again";

    // The same through the zone and its clipboard.
    ModificationZoneManager& zone = ModificationZoneManager::Instance();
    // The zone takes its volume, size and start from here, and CopyModZone and PasteModZone get no
    // box of their own.
    zone.SetVolume(volume);
    zone.SetSize(4, 2, 3);
    zone.SetZoneStart(0, 0, 0);
    zone.UpdateValuesFromTransform();
    General::CopyModZone();
    ASSERT_TRUE(zone.copiedState);
    EXPECT_TRUE(zone.PreviewEnabled());
    zone.SetZoneStart(0, 8, 0);
    zone.UpdateValuesFromTransform();
    General::PasteModZone(false, false, false, false);
    // With the start moved up by 8, voxel (3, 1, 2) lands at (3, 9, 2), the far corner of the box.
    EXPECT_EQ(volume.GetColor(3, 9, 2), volume.GetColor(3, 1, 2));
}

// Each paste goes to its own y layer, so no result covers another. The first flag after the size
// chooses between repeating and stretching, and the next one mirrors on x.
TEST_F(CopyPasteTest, SmallStatesRepeatOrStretchAndFlipsMirror) {
    Volume& volume = Empty(16, 16, 16);
    auto row = Row();
    General::PasteZone(volume, row.get(), {0, 0, 0}, {0, 0, 0}, {6, 1, 1}, false, false, false, false);
    EXPECT_EQ(Bricks(volume, 0, 0, 0, 6), (std::vector<int>{1, 3, 5, 1, 3, 5})) << "repeated like a tile";
    // Three bricks over six voxels make each brick two voxels wide.
    General::PasteZone(volume, row.get(), {0, 1, 0}, {0, 0, 0}, {6, 1, 1}, true, false, false, false);
    EXPECT_EQ(Bricks(volume, 1, 0, 0, 6), (std::vector<int>{1, 1, 3, 3, 5, 5})) << "stretched";
    General::PasteZone(volume, row.get(), {0, 2, 0}, {0, 0, 0}, {3, 1, 1}, false, true, false, false);
    EXPECT_EQ(Bricks(volume, 2, 0, 0, 3), (std::vector<int>{5, 3, 1})) << "mirrored on x";
    // A quarter turn about y runs the row down z.
    General::PasteZone(volume, row.get(), {0, 3, 5}, {0, 1, 0}, {3, 1, 1}, false, false, false, false);
    EXPECT_EQ(volume.GetValue(0, 3, 5), 1);
    EXPECT_EQ(volume.GetValue(0, 3, 4), 3);
    EXPECT_EQ(volume.GetValue(0, 3, 3), 5);
    EXPECT_EQ(Bricks(volume, 3, 5, 1, 3), (std::vector<int>{0, 0}));

    // A null state writes a warning and ends the paste; the warning is then taken out of the log.
    General::PasteZone(volume, nullptr, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, false, false, false, false);
    EXPECT_TRUE(log.Contains("State pasting cancelled, State was null"));
    log.Take(engine::LogLevel::Warning);
}

TEST_F(CopyPasteTest, PasteModesKeepOrCutWhatIsThere) {
    Volume& volume = Empty(16, 16, 16);
    auto row = Row();
    // The air in the middle tells the modes apart: it shows whether a mode writes air, skips it or
    // uses solid voxels as a knife.
    row->copiedStates = {1, 0, 1};
    ModificationZoneManager& zone = ModificationZoneManager::Instance();
    struct Case {
        PasteType mode;
        std::vector<int> before, after;
    };
    // Normal writes all three bricks, air included. Additive fills just the free place at x 2.
    // AdditiveOverride writes the solid bricks and leaves the 7 under the air. Cut clears the
    // lowest bit where the state is solid, so 7 becomes 6, and the 7 under the air stays.
    for (const Case& c :
         {Case{PasteType::Normal, {7, 7, 0}, {1, 0, 1}}, Case{PasteType::Additive, {7, 7, 0}, {7, 7, 1}},
          Case{PasteType::AdditiveOverride, {7, 7, 0}, {1, 7, 1}}, Case{PasteType::Cut, {7, 7, 0}, {6, 7, 0}}}) {
        for (int x = 0; x < 3; ++x)
            volume.SetValueAndColor(x, 0, 0, static_cast<std::uint8_t>(c.before[static_cast<std::size_t>(x)]), 9);
        // The mode is read from the shared zone manager and is not an argument of PasteZone, which
        // is why it is set back to Normal after the loop.
        zone.pasteType = c.mode;
        General::PasteZone(volume, row.get(), {0, 0, 0}, {0, 0, 0}, {3, 1, 1}, false, false, false, false);
        EXPECT_EQ(Bricks(volume, 0, 0, 0, 3), c.after) << static_cast<int>(c.mode);
        if (c.mode == PasteType::Cut) {
            EXPECT_EQ(volume.GetColor(0, 0, 0), 9) << "cutting leaves colours";
        }
    }
    zone.pasteType = PasteType::Normal;
}

TEST_F(CopyPasteTest, LayerBytesFollowTheirVoxelThroughAFlip) {
    // The configuration has one entry in additionalData, so each voxel carries one extra byte in
    // layer 0. The file is written before it is loaded, and it is loaded without its extension.
    WriteContent("VoxelManagerData/Layered.asset", R"({"$type": "VoxelManagerConfig",
        "defaultData": {"mods": [{"$type": "VoxelEnabledMod"}]},
        "additionalData": [{"mods": [{"$type": "IndestructibleMod"}]}]})");
    const auto config = engine::Resources::Load<VoxelManagerConfig>("VoxelManagerData/Layered");
    ASSERT_TRUE(config);
    Volume& volume = Empty(16, 16, 16);
    Chunk& chunk = *volume.Chunks().front();
    chunk.Object().AddComponent<VoxelManager>([&](VoxelManager& manager) {
        manager.config = config;
        // One layer with one byte for each voxel of a 16 x 16 x 16 chunk, all starting at 0.
        manager.additionalData = {std::vector<std::uint8_t>(16 * 16 * 16, 0)};
    });
    auto row = Row();
    // State and chunk carry the same configuration, so layer 0 means the same on both sides.
    row->voxelConfig = config;
    row->additionalData = {{10, 20, 30}};
    General::PasteZone(volume, row.get(), {0, 0, 0}, {0, 0, 0}, {3, 1, 1}, false, true, false, false);
    EXPECT_EQ(volume.GetColor(0, 0, 0), 3);
    EXPECT_EQ(volume.GetColor(2, 0, 0), 1);
    const ChunkData& data = *chunk.Data();
    // AdditionalUnlocked is called with the chunk's lock held by the caller.
    const auto lock = data.Lock();
    EXPECT_EQ(data.AdditionalUnlocked(0, data.Flatten3DIndex(0, 0, 0)), 30) << "with the voxel that came from x 2";
    EXPECT_EQ(data.AdditionalUnlocked(0, data.Flatten3DIndex(2, 0, 0)), 10);

    // Copying the mirrored row gives the bytes in their new order, 30, 20, 10, so the flip is part
    // of the voxels and is not stored beside them.
    const auto copied = General::CopyZone(volume, true, true, {0, 0, 0}, {3, 1, 1}, {0, 0, 0});
    EXPECT_EQ(copied->voxelConfig, config) << "the one configuration of the box";
    EXPECT_EQ(copied->additionalData, (std::vector<std::vector<std::uint8_t>>{{30, 20, 10}}));
}

TEST_F(CopyPasteTest, FindsTheChunksOfABoxAndShrinksTheZoneToItsVoxels) {
    Volume& volume = Empty(64, 16, 16);
    // The second triple is a size, not an end: the box runs from x 17 to 36 and so touches chunks
    // 1 and 2. Read as an end at 20, it would touch chunk 1 alone.
    const auto chunks = General::AllChunksInZone(volume, {17, 0, 0}, {20, 1, 1});
    ASSERT_EQ(chunks.size(), 2u);
    EXPECT_EQ(chunks[0]->Data()->gridXIndex, 1);
    EXPECT_EQ(chunks[1]->Data()->gridXIndex, 2);

    ModificationZoneManager& zone = ModificationZoneManager::Instance();
    zone.SetSize(8, 8, 8);
    zone.UpdateValuesFromTransform();
    // The box is passed in, but the result goes to the shared zone, whose start and size are moved
    // to fit the solid voxels.
    General::RemoveAirFromZone(volume, {0, 0, 0}, {8, 8, 8});
    EXPECT_EQ(zone.zoneSize, (Int3{8, 8, 8})) << "no solid voxel: unchanged";
    volume.SetValue(3, 4, 5, 1);
    General::RemoveAirFromZone(volume, {0, 0, 0}, {8, 8, 8});
    EXPECT_EQ(zone.zoneStart, (Int3{3, 4, 5}));
    EXPECT_EQ(zone.zoneSize, (Int3{1, 1, 1}));
    // Over the zone itself: its one voxel lies in the first chunk, and there is no air left to take away.
    const auto inZone = General::AllChunksInZone(volume);
    ASSERT_EQ(inZone.size(), 1u);
    EXPECT_EQ(inZone[0]->Data()->gridXIndex, 0);
    // The second voxel lies next to the first, so a zone of 2 x 1 x 1 is full and must come back
    // unchanged.
    volume.SetValue(4, 4, 5, 1);
    zone.SetSize(2, 1, 1);
    zone.UpdateValuesFromTransform();
    General::RemoveAirFromZone(volume);
    EXPECT_EQ(zone.zoneStart, (Int3{3, 4, 5}));
    EXPECT_EQ(zone.zoneSize, (Int3{2, 1, 1}));
}

TEST_F(CopyPasteTest, StatesBecomeVolumesAndPicturesBecomeStates) {
    const auto palette = ColorPalette::Default();
    ASSERT_TRUE(palette);
    const auto red = static_cast<std::uint8_t>(General::TranslateColorToIndex(engine::Color(1, 0, 0)));
    const auto blue = static_cast<std::uint8_t>(General::TranslateColorToIndex(engine::Color(0, 0, 1)));
    ASSERT_NE(red, blue);
    // The colour function gets u across the width. Of four columns, the left two are red and
    // opaque, the right two blue and fully transparent. States are stored with x outermost, two z
    // values for each x, so the solid ones come first. Transparent pixels become air but keep
    // their colour.
    const auto picture = General::GetStateFromTexture(
        [](float u, float) { return u < 0.5f ? engine::Color(1, 0, 0, 1) : engine::Color(0, 0, 1, 0); }, 4, 2, true);
    EXPECT_EQ(picture->copiedStates, (std::vector<std::uint8_t>{1, 1, 1, 1, 0, 0, 0, 0}));
    EXPECT_EQ(picture->copiedColors, (std::vector<std::uint8_t>{red, red, red, red, blue, blue, blue, blue}));

    // At the zone's own width and length, and loaded into the zone, which takes its one layer.
    ModificationZoneManager& zone = ModificationZoneManager::Instance();
    zone.SetSize(3, 5, 2);
    zone.UpdateValuesFromTransform();
    // No size is passed: the zone's x 3 and z 2 give 6 states, and the zone's height drops from 5
    // to 1.
    General::GetCopyFromTexture([](float, float) { return engine::Color(1, 0, 0, 1); }, true);
    ASSERT_TRUE(zone.copiedState);
    EXPECT_EQ(zone.copiedState->copiedStates.size(), 6u);
    EXPECT_EQ(zone.copiedState->zSize, 2);
    EXPECT_EQ(zone.zoneSize, (Int3{3, 1, 2}));

    Volume& volume = General::InstantiateState(*picture);
    EXPECT_EQ(volume.Config().xSize, 4);
    EXPECT_TRUE(volume.IsEnabled(1, 0, 1));
    EXPECT_FALSE(volume.IsEnabled(2, 0, 0));

    Volume& tower = Empty(8, 8, 8);
    // Both voxels stand in one column, at y 0 and y 5. The picture is cropped to the solid voxels,
    // so it is a single pixel, in the colour of the upper one.
    tower.SetValueAndColor(2, 0, 3, 1, 1);
    tower.SetValueAndColor(2, 5, 3, 1, 2);
    const auto top = General::VolumeToTexture(tower, 0);
    ASSERT_EQ(top->Width(), 1);
    ASSERT_EQ(top->Height(), 1);
    // Compared as Color32, so small float differences in the pixel do not count.
    EXPECT_EQ(engine::Color32(top->GetPixel(0, 0)), engine::Color32(palette->colors[2]))
        << "the highest voxel shows from above";

    const auto mesh = General::BakeMeshFromCachedState(picture.get(), false);
    ASSERT_TRUE(mesh);
    EXPECT_GT(mesh->VertexCount(), 0);
    EXPECT_EQ(General::BakeMeshFromCachedState(nullptr, false), nullptr);
    EXPECT_TRUE(log.Contains("State missing, returning null"));

    Volume* made = Row()->Instantiate(16);
    ASSERT_TRUE(made);
    EXPECT_EQ(Bricks(*made, 0, 0, 0, 3), (std::vector<int>{1, 3, 5})) << "pasted through the zone";

    VoxelState empty;
    // The state has sides but no bricks, so Instantiate logs one error and returns null.
    empty.ySize = empty.zSize = 4;
    EXPECT_EQ(empty.Instantiate(16), nullptr);
    EXPECT_THAT(log.Take(engine::LogLevel::Error),
                testing::ElementsAre(testing::HasSubstr("State was empty, Instantiate cancelled.")));
}

TEST_F(CopyPasteTest, AStateWithAnEmptySideBakesNoMeshAndLeavesNoScratchVolume) {
    ModificationZoneManager& zone = ModificationZoneManager::Instance();
    // The zone has a valid size of its own, so the empty side is the state's.
    zone.SetSize(2, 1, 1);
    zone.UpdateValuesFromTransform();
    VoxelState flat = *Row();
    // The bricks and colours of the row stay in place; just the width is 0.
    flat.xSize = 0;
    const auto volumesBefore = engine::Scenes::FindComponents<Volume>(engine::Inactive::Include).size();
    EXPECT_EQ(General::BakeMeshFromCachedState(&flat, true), nullptr);
    // A frame passes before counting, so a volume marked for destruction is gone by then. Inactive
    // volumes are counted as well, so a hidden scratch volume would show.
    RunFrames(1);
    EXPECT_EQ(engine::Scenes::FindComponents<Volume>(engine::Inactive::Include).size(), volumesBefore);
}

} // namespace
} // namespace holdvane
