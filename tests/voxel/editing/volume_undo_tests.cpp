/*
 * Checks the undo history of voxel edits: its limit of five steps, redo, and what counts as one
 * step. Edits are recorded as single brick and colour entries, and GatherFrame binds the entries
 * since the last call into one step. The fixture's Action performs that whole sequence, and Row
 * turns six voxels into numbers to compare before and after. Recording happens only while isActive
 * is set, which the fixture does last.
 */
#include "engine/scene/scene_object.h"
#include "game_types.h"
#include "support/engine_test.h"
#include "voxel/editing/volume_undo.h"
#include "voxel/objects/general/general.h"
#include "voxel/objects/palette/color_palette.h"
#include "voxel/objects/states/state_cache.h"
#include "voxel/scheduling/voxel_collector.h"
#include "voxel/storage/chunk.h"
#include "voxel/storage/volume.h"

namespace holdvane {
namespace {

class VolumeUndoTest : public engine::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        RegisterGameTypes();
        engine::SceneObject::Create("VoxelCollector").AddComponent<VoxelCollector>([](VoxelCollector& collector) {
            collector.colorsConfig = ColorPalette::Default();
        });
        VoxelCollector::Recollect();
        VolumeConfig config;
        config.xSize = config.ySize = config.zSize = 16;
        volume = &Volume::Setup(config, {}, {}, false, false);
        // The volume is set up without running frames, so its chunks are initiated by hand before
        // a test writes to them.
        for (const engine::Ref<Chunk>& chunk : volume->Chunks())
            chunk->Initiate();
        undo = &engine::SceneObject::Create("Undo").AddComponent<VolumeUndo>();
        RunFrames(1);
        // Set after the frame, because enabling the component switches recording off again.
        undo->isActive = true; // as the authoring tools switch it on
    }

    /// One user action: the voxel at (x, 1, 1) takes brick and colour, recorded first.
    void Action(int x, std::uint8_t brick, std::uint8_t color) {
        int index = 0;
        const engine::Ref<Chunk> chunk = volume->GetChunkAndIndex(x, 1, 1, index);
        const int chunkIndex = volume->GetChunkIndex(*chunk);
        // NewEntry is handed just the new value, so it has to run while the volume still holds the
        // old one that an undo brings back.
        undo->NewEntry(*volume, chunkIndex, index, brick, UndoEntryType::Brick);
        undo->NewEntry(*volume, chunkIndex, index, color, UndoEntryType::Color);
        volume->SetValueAndColor(x, 1, 1, brick, color);
        // Closes the step, so brick and colour go back together with a single undo.
        undo->GatherFrame();
    }

    // Packs brick and colour into one number per voxel: brick 1 with colour 2 reads 102. The
    // colours used here stay below 100, so the two parts cannot mix.
    std::vector<int> Row() const {
        std::vector<int> row;
        for (int x = 0; x < 6; ++x)
            row.push_back(volume->GetValue(x, 1, 1) * 100 + volume->GetColor(x, 1, 1));
        return row;
    }

    Volume* volume = nullptr;
    VolumeUndo* undo = nullptr;
};

TEST_F(VolumeUndoTest, OfSixActionsTheLastFiveUndoAndRedo) {
    EXPECT_EQ(undo, VolumeUndo::Instance().Get());
    for (int x = 0; x < 6; ++x)
        Action(x, 1, static_cast<std::uint8_t>(x + 2));
    const std::vector<int> done = Row();
    // The sixth step pushed out the oldest one, so the count stops at five.
    EXPECT_EQ(5, undo->totalEntries);
    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(undo->IsUndoAvailable());
        undo->Undo();
    }
    EXPECT_FALSE(undo->IsUndoAvailable());
    undo->Undo(); // the first action is out of reach
    // What remains is the voxel at x = 0, brick 1 and colour 0 + 2. Its step was the one dropped.
    EXPECT_EQ((std::vector<int>{102, 0, 0, 0, 0, 0}), Row());
    // Undoing pauses the chunk processing; a count other than zero would mean that a pause was not
    // taken back.
    EXPECT_EQ(0, VoxelCollector::PauseChunkProcessingCount());

    for (int i = 0; i < 5; ++i)
        undo->Redo();
    EXPECT_FALSE(undo->IsRedoAvailable());
    EXPECT_EQ(done, Row());
    RunFrames(2); // the restored chunk rebuilds through the queue
}

TEST_F(VolumeUndoTest, ANewActionDropsWhatWasUndone) {
    for (int x = 0; x < 4; ++x)
        Action(x, 1, 3);
    undo->Undo();
    undo->Undo();
    Action(5, 1, 4);
    EXPECT_FALSE(undo->IsRedoAvailable());
    // Four steps less two undone, plus the new one, make three. The two undone steps are gone for
    // good.
    EXPECT_EQ(3, undo->totalEntries);
    undo->Undo();
    undo->Undo();
    // The two undos remove the voxels at x = 5 and x = 1, leaving x = 0 with colour 3.
    EXPECT_EQ((std::vector<int>{103, 0, 0, 0, 0, 0}), Row());
}

TEST_F(VolumeUndoTest, NothingToUndoOrGatherChangesNothing) {
    undo->Undo();
    undo->Redo();
    undo->GatherFrame();
    EXPECT_EQ(0, undo->totalEntries);
    Action(1, 1, 5);
    undo->GatherFrame(); // no entry since the last frame
    EXPECT_EQ(1, undo->totalEntries);
    // Nothing has been undone, so the redo must leave the row alone.
    undo->Redo();
    EXPECT_EQ((std::vector<int>{0, 105, 0, 0, 0, 0}), Row());

    VolumeUndo::ClearUndoHistory();
    EXPECT_FALSE(undo->IsUndoAvailable());

    // Enabling the component stops recording until the tools start it again.
    undo->SetEnabled(false);
    undo->SetEnabled(true);
    EXPECT_FALSE(undo->isActive);
    // The action still writes its voxel; it just leaves no step behind.
    Action(2, 1, 6);
    EXPECT_EQ(0, undo->totalEntries);
}

TEST_F(VolumeUndoTest, APasteIsOneStepToUndo) {
    VoxelState block;
    block.xSize = 2, block.ySize = 1, block.zSize = 1;
    block.copiedStates = {1, 1};
    block.copiedColors = {7, 8};
    block.containsStates = block.containsColors = true;
    // Gives the paste something to overwrite at x = 2, so that the undo has to restore an old
    // voxel as well as clear a new one.
    Action(2, 1, 3);
    General::PasteZone(*volume, &block, {1, 1, 1}, {0, 0, 0}, {2, 1, 1}, false, false, false, false);
    EXPECT_EQ((std::vector<int>{0, 107, 108, 0, 0, 0}), Row());
    // The test does not call GatherFrame here: the paste closes its own step.
    EXPECT_EQ(2, undo->totalEntries);
    undo->Undo();
    // Colour 3 is back at x = 2, and x = 1, which was empty before the paste, is empty again.
    EXPECT_EQ((std::vector<int>{0, 0, 103, 0, 0, 0}), Row());
    undo->Redo();
    EXPECT_EQ((std::vector<int>{0, 107, 108, 0, 0, 0}), Row());

    undo->isActive = false; // nothing is recorded while the tools are not recording
    General::PasteZone(*volume, &block, {3, 1, 1}, {0, 0, 0}, {2, 1, 1}, false, false, false, false);
    EXPECT_EQ(2, undo->totalEntries);
}

} // namespace
} // namespace holdvane
