/*
 * Checks the voxel editing tools on a small volume of 16 cells a side: zone operations, colour
 * scans, drawing, the life simulations, copying, and scans of meshes and textures. Most tests
 * choose a zone on the shared ModificationZoneManager, run an operation on it and read the volume
 * back. Some operations are performed directly and finish at once, while others go through the
 * collector's queue and need frames to pass. The scanner, a VoxelMods component, holds the colour
 * lists and filters that several operations consult. Singletons and static fields carry the zone,
 * the volume and the drawing settings between calls, so each test sets those it relies on.
 */
#include "engine/physics/rigidbody.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/texture.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "game_types.h"
#include "support/engine_test.h"
#include "vehicle/tuning/settings_menu.h"
#include "voxel/editing/camera_raycast_handler.h"
#include "voxel/editing/volume_undo.h"
#include "voxel/editing/voxel_editor_helper_manager.h"
#include "voxel/editing/voxel_mods.h"
#include "voxel/editing/zone_operations.h"
#include "voxel/objects/general/game_of_life_3d_operation.h"
#include "voxel/objects/general/general.h"
#include "voxel/objects/palette/color_palette.h"
#include "voxel/objects/states/state_cache.h"
#include "voxel/objects/zone/model_capturer.h"
#include "voxel/objects/zone/modification_zone_manager.h"
#include "voxel/scheduling/voxel_collector.h"
#include "voxel/storage/chunk.h"
#include "voxel/storage/volume.h"

#include <gmock/gmock.h>

namespace holdvane {
namespace {

class ZoneToolsTest : public engine::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        RegisterGameTypes();
        engine::SceneObject::Create("VoxelCollector").AddComponent<VoxelCollector>([](VoxelCollector& collector) {
            collector.colorsConfig = ColorPalette::Default();
        });
        // Runs after the collector has been given its palette and before the volume is built.
        VoxelCollector::Recollect();
        VolumeConfig config;
        config.xSize = config.ySize = config.zSize = 16;
        volume = &Volume::Setup(config, {}, {}, false, false);
        for (const engine::Ref<Chunk>& chunk : volume->Chunks())
            chunk->Initiate();
        VoxelCollector::SetRaycastVolume(volume);
        // The drawing tool and the zone tools find their volume through separate shared places, so
        // it is handed to both.
        ModificationZoneManager::Instance().SetVolume(volume);
        RunFrames(1);
    }

    // Must be called before Run, because ZoneBox::Rotated takes no arguments and reads the zone
    // that is current at that moment.
    static void Zone(Int3 start, Int3 size) {
        ModificationZoneManager& zone = ModificationZoneManager::Instance();
        zone.SetZoneStart(start[0], start[1], start[2]);
        zone.SetSize(size[0], size[1], size[2]);
        zone.UpdateValuesFromTransform();
    }

    // A template, because the zone is a field of the concrete operations and cannot be set through
    // a VolumeOperation pointer. The operation is performed on the spot, so results can be read
    // without running frames.
    template <typename Operation>
    void Run(std::shared_ptr<Operation> operation) {
        operation->zone = ZoneBox::Rotated();
        operation->SetVolume(volume->Data());
        operation->Perform();
    }

    // Counts cells with a brick other than 0 in the whole volume, so a write outside the expected
    // cells shows up too. Colour bytes are not looked at.
    int Solid() const {
        int count = 0;
        for (int x = 0; x < 16; ++x)
            for (int y = 0; y < 16; ++y)
                for (int z = 0; z < 16; ++z)
                    count += volume->GetValue(x, y, z) != 0;
        return count;
    }

    Volume* volume = nullptr;
};

TEST_F(ZoneToolsTest, BrickWritesOfTheZoneFollowTheirRule) {
    // A row of four voxels: bricks 0, 15, 14, 16 with colours 3, 3, 5, 3.
    const std::uint8_t bricks[]{0, 15, 14, 16}, colors[]{3, 3, 5, 3};
    // The cases hold factories and not operations, so an operation is built when its case runs.
    struct Case {
        const char* what;
        std::function<std::shared_ptr<VolumeOperation>()> make;
        std::vector<int> expected;
    };
    // The swap turns empty cells into brick 1 and filled ones into 0. The legacy fix changes 15 to
    // 1 and leaves its neighbours 14 and 16 alone.
    const Case cases[]{
        {"set, no filter",
         [] {
             auto op = std::make_shared<SetValueZoneOperation>();
             op->value = 7;
             return op;
         },
         {7, 7, 7, 7}},
        {"set, colour 3 only",
         [] {
             auto op = std::make_shared<SetValueZoneOperation>();
             op->value = 7;
             // The filter compares the voxel's colour, not its brick: the third voxel has colour 5
             // and keeps its 14.
             op->filter = {3};
             return op;
         },
         {7, 7, 14, 7}},
        {"swap", [] { return std::make_shared<SwapValueZoneOperation>(); }, {1, 0, 0, 0}},
        {"legacy", [] { return std::make_shared<FixLegacyIndestructibility>(); }, {0, 1, 14, 16}},
    };
    Zone({2, 2, 2}, {4, 1, 1});
    for (const Case& c : cases) {
        // The row is written anew for each case, since the case before has changed it.
        for (int i = 0; i < 4; ++i)
            volume->SetValueAndColor(2 + i, 2, 2, bricks[i], colors[i]);
        const std::shared_ptr<VolumeOperation> op = c.make();
        // The zone field belongs to the concrete types, so the base pointer is tried against each
        // type that has one.
        if (auto* set = dynamic_cast<SetValueZoneOperation*>(op.get()))
            set->zone = ZoneBox::Rotated();
        if (auto* swap = dynamic_cast<SwapValueZoneOperation*>(op.get()))
            swap->zone = ZoneBox::Rotated();
        if (auto* fix = dynamic_cast<FixLegacyIndestructibility*>(op.get()))
            fix->zone = ZoneBox::Rotated();
        op->SetVolume(volume->Data());
        op->Perform();
        std::vector<int> row;
        for (int i = 0; i < 4; ++i)
            row.push_back(volume->GetValue(2 + i, 2, 2));
        EXPECT_EQ(c.expected, row) << c.what;
        // The zone covers x = 2 to 5, so 6 is the first cell beyond it.
        EXPECT_EQ(0, volume->GetValue(6, 2, 2)) << c.what << ": outside the zone";
    }
    // The operations pause chunk processing while they write; each pause must have been released.
    EXPECT_EQ(0, VoxelCollector::PauseChunkProcessingCount());
}

TEST_F(ZoneToolsTest, EnclosedHolesFillWithTheirWallsColourAndOpenOnesStay) {
    // A 3 x 3 x 3 cube with a hole in the middle; the wall above the hole gets another colour.
    for (int x = 4; x < 7; ++x)
        for (int y = 4; y < 7; ++y)
            for (int z = 4; z < 7; ++z)
                volume->SetValueAndColor(x, y, z, 1, 1);
    volume->SetValueAndColor(5, 5, 5, 0, 0);
    volume->SetColor(5, 6, 5, 40);
    volume->SetColor(5, 4, 5, 200); // below: not looked at
    // Cells 3 to 7 on each axis: the cube from 4 to 6 with one free cell around it.
    Zone({3, 3, 3}, {5, 5, 5});
    Run(std::make_shared<FillInsidesOperation>());
    ASSERT_EQ(1, volume->GetValue(5, 5, 5));
    const auto palette = ColorPalette::Default();
    // Five walls count: four sides of colour 1 and the top of colour 40. The bottom's 200 is
    // missing from the list on purpose.
    const engine::Color expected = General::AverageColor(
        std::vector<engine::Color>{palette->At(1), palette->At(1), palette->At(1), palette->At(1), palette->At(40)});
    // The average is a free colour, so it is compared after being matched to the nearest palette
    // index.
    EXPECT_EQ(General::TranslateColorToIndex(expected, palette.get()), volume->GetColor(5, 5, 5));

    // Opened at the top, the same hole stays empty.
    volume->SetValue(5, 5, 5, 0);
    volume->SetValue(5, 6, 5, 0);
    Run(std::make_shared<FillInsidesOperation>());
    EXPECT_EQ(0, volume->GetValue(5, 5, 5));

    std::vector<engine::Color> collected;
    // With a direction of zero the search finds no wall and reports so.
    EXPECT_FALSE(General::CheckDirectionForVoxel(*volume->Data(), {5, 5, 5}, {}, collected, {0, 0, 0}, {9, 9, 9}));
    // Indexes outside the table give a zero direction, in keeping with the check above.
    EXPECT_EQ(engine::Vector3{}, General::GetLookAroundDirections(18));
    EXPECT_EQ(engine::Vector3{}, General::GetLookAroundDirections(-1));
    // An empty list gives transparent black and must not divide by its size of zero.
    EXPECT_EQ(engine::Color(0, 0, 0, 0), General::AverageColor({}));
}

TEST_F(ZoneToolsTest, PaintingAndBlendingRecountTheZonesColours) {
    auto& mods = engine::SceneObject::Create("Scanner").AddComponent<VoxelMods>();
    mods.SetVolume(volume);
    // The zone has four cells, of which three are filled below. The cell (1, 0, 1) stays empty
    // with colour 0.
    Zone({0, 0, 0}, {2, 1, 2});
    volume->SetValueAndColor(0, 0, 0, 1, 5);
    volume->SetValueAndColor(0, 0, 1, 1, 5);
    volume->SetValueAndColor(1, 0, 0, 1, 9);
    mods.BuildAListOfUsedColors(false);
    // In order of first appearance, z fastest.
    EXPECT_THAT(mods.Colors()->cachedColorIndexes, ::testing::ElementsAre(5, 9, 0));
    EXPECT_THAT(mods.Colors()->cachedColorIndexesCount, ::testing::ElementsAre(2, 1, 1));
    // The sum of the counts: 2 + 1 + 1, the empty cell included.
    EXPECT_EQ(4, mods.PrintTotalColors());

    mods.TrimAllBelowValue(1); // nothing is below 1
    EXPECT_THAT(mods.Colors()->cachedColorIndexesCount, ::testing::ElementsAre(2, 1, 1));
    // Now empty cells are skipped, so colour 0 drops off the list.
    mods.getColorsOnlyIfVisible = true;
    mods.BuildAListOfUsedColors(true);
    EXPECT_THAT(mods.Colors()->cachedColorIndexes, ::testing::ElementsAre(5, 9));

    // A blend all the way to a colour makes every voxel that colour's nearest index.
    const auto palette = ColorPalette::Default();
    mods.Colors()->blendType = BlendType::Defined;
    // A ratio of 1 leaves nothing of the old colour, so the result is exactly the palette entry.
    mods.Colors()->blendRatio = 1;
    auto blend = std::make_shared<BlendColorsOperation>();
    blend->mods = mods.Colors();
    blend->color = palette->At(30);
    Run(blend);
    EXPECT_EQ(30, volume->GetColor(0, 0, 0));
    EXPECT_EQ(30, volume->GetColor(1, 0, 0));
    // The list was not rebuilt by the test: the operation recounts the zone when it has finished.
    EXPECT_THAT(mods.Colors()->cachedColorIndexes, ::testing::ElementsAre(30));

    auto paint = std::make_shared<SetColorZoneOperation>();
    paint->mods = mods.Colors();
    paint->value = 12;
    Run(paint);
    // This cell has no brick, and the paint still writes its colour byte.
    EXPECT_EQ(12, volume->GetColor(1, 0, 1));
    EXPECT_THAT(mods.Colors()->cachedColorIndexes, ::testing::ElementsAre(12));
}

TEST_F(ZoneToolsTest, SpheresAndAlphaSlotsOfReversedZones) {
    auto& mods = engine::SceneObject::Create("Scanner").AddComponent<VoxelMods>();
    const std::shared_ptr<VoxelState> sphere = mods.GenerateSphere(1);
    // A radius of 1 gives two cells a side and eight in all. The offsets with a length of at most
    // 1 are (0, 0, 0), (-1, 0, 0), (0, -1, 0) and (0, 0, -1), hence four filled cells.
    ASSERT_EQ(2, sphere->xSize);
    // Offsets from -1 to 0 per axis: the origin and its three lower neighbours, not the diagonals.
    EXPECT_THAT(sphere->copiedStates, ::testing::ElementsAre(0, 0, 0, 1, 0, 1, 1, 1));
    EXPECT_TRUE(sphere->containsStates);
    EXPECT_FALSE(sphere->containsColors);

    // A zone turned half round walks its axes backwards: every cell must still land inside the alpha array.
    for (const Int3 size : {Int3{3, 2, 4}, Int3{-3, 2, -4}, Int3{3, -2, 4}}) {
        const ZoneBox box{{8, 8, 8}, size};
        std::vector<int> slots;
        box.ForEachOffset([&](int i, int j, int k) {
            slots.push_back(ModificationZoneManager::ColorAlphaIndex({i, j, k}, size));
        });
        // Sorted, the slots must run from 0 to the cell count less one without repeats. For a size
        // of 3 x 2 x 4 that is 0 to 23, whichever way the axes are walked.
        std::sort(slots.begin(), slots.end());
        ASSERT_EQ(static_cast<std::size_t>(box.CellCount()), slots.size());
        EXPECT_EQ(0, slots.front());
        EXPECT_EQ(box.CellCount() - 1, slots.back());
        EXPECT_TRUE(std::adjacent_find(slots.begin(), slots.end()) == slots.end()) << "each cell its own slot";
    }
}

TEST_F(ZoneToolsTest, LifeChangesCellsInPlaceAndKeepsColours) {
    // A blinker on the bottom layer; with the in-place scan the first column's change is seen by the next.
    for (int z = 1; z < 4; ++z)
        volume->SetValueAndColor(2, 0, z, 1, 4);
    // Colours a cell that is still empty, to show below that a birth does not overwrite it.
    volume->SetColor(1, 0, 2, 9);
    auto life = std::make_shared<GameOfLifeOperation>();
    life->SetVolume(*volume);
    // The operation took its extent from the volume it was given.
    EXPECT_EQ(16, life->xSize);
    life->Perform();
    EXPECT_EQ(1, volume->GetValue(1, 0, 2)) << "three living neighbours: born";
    EXPECT_EQ(9, volume->GetColor(1, 0, 2)) << "a birth keeps the colour byte";
    EXPECT_EQ(1, volume->GetValue(1, 0, 3)) << "the birth at (1, 0, 2) already counts for its neighbour";
    // With a second buffer the blinker's middle would live; the two births beside it give it four neighbours.
    EXPECT_EQ(0, volume->GetValue(2, 0, 2));
    // Survives with two neighbours, (1, 0, 2) and (2, 0, 2); it is scanned before the latter dies.
    EXPECT_EQ(1, volume->GetValue(2, 0, 1));
    // Leaves time for a follow-up generation to appear in the queue, if one had been scheduled.
    RunSeconds(1.5f);
    EXPECT_EQ(0, VoxelCollector::GetQueuedActionsCount()) << "without keepGoing nothing follows";

    auto cube = std::make_shared<GameOfLife3DOperation>();
    cube->SetVolume(*volume);
    cube->birth = {3};
    // An empty survival list means that a living cell dies whatever its neighbours are.
    cube->survival = {};
    cube->states = {20, 21};
    // Clears the bricks left by the flat simulation, so that its cells cannot count as neighbours.
    for (int x = 0; x < 16; ++x)
        for (int y = 0; y < 16; ++y)
            for (int z = 0; z < 16; ++z)
                volume->SetValue(x, y, z, 0);
    // Three cells of a square: the fourth corner, (11, 11, 10), touches all three and so meets the
    // birth count.
    volume->SetValue(10, 10, 10, 1), volume->SetValue(11, 10, 10, 1), volume->SetValue(10, 11, 10, 1);
    cube->Perform();
    EXPECT_EQ(0, volume->GetValue(10, 10, 10)) << "no survival count";
    EXPECT_EQ(1, volume->GetValue(11, 11, 10));
    // A birth takes the first entry of the states as its colour, after which the state index moves
    // on to 1.
    EXPECT_EQ(20, volume->GetColor(11, 11, 10));
    EXPECT_EQ(1, cube->state);
    EXPECT_EQ(0, VoxelCollector::PauseChunkProcessingCount());
}

TEST_F(ZoneToolsTest, TheDrawingToolStampsShapesAndEachDrawIsOneUndo) {
    auto& undo = engine::SceneObject::Create("Undo").AddComponent<VolumeUndo>();
    RunFrames(1);
    undo.isActive = true;
    CameraRaycastHandler::drawingShape = DrawingShape::Cube;
    CameraRaycastHandler::shapeSizeX = CameraRaycastHandler::shapeSizeY = CameraRaycastHandler::shapeSizeZ = 3;
    CameraRaycastHandler::DrawShape({8, 8, 8}, 1);
    // A side of 3 centred on 8 covers 7 to 9 on each axis, 27 cells in all.
    EXPECT_EQ(27, Solid());
    EXPECT_EQ(1, volume->GetValue(7, 7, 7));
    EXPECT_EQ(1, volume->GetValue(9, 9, 9));
    EXPECT_EQ(0, volume->GetValue(10, 9, 9));
    // Drawing with brick 0 erases, so the next shape starts from an empty volume.
    CameraRaycastHandler::DrawShape({8, 8, 8}, 0);
    CameraRaycastHandler::drawingShape = DrawingShape::Sphere;
    CameraRaycastHandler::DrawShape({8, 8, 8}, 1);
    EXPECT_EQ(7, Solid()) << "the centre and its six faces lie within 1 of the box centre";
    CameraRaycastHandler::DrawShape({8, 8, 8}, 0);
    // A size of zero on one axis leaves nothing to draw, for bricks as well as for colours.
    CameraRaycastHandler::shapeSizeY = 0;
    CameraRaycastHandler::DrawShape({8, 8, 8}, 1);
    CameraRaycastHandler::DrawColor({8, 8, 8}, 5);
    EXPECT_EQ(0, Solid());
    EXPECT_EQ(0, volume->GetColor(8, 8, 8));

    // A 4 x 4 x 4 state stamped twice three cells apart lands once.
    VoxelState block;
    block.xSize = block.ySize = block.zSize = 4;
    block.copiedStates.assign(64, 1);
    block.copiedColors.assign(64, 2);
    block.containsStates = block.containsColors = true;
    VoxelEditorHelperManager::Instance().attachedState = std::make_shared<VoxelState>(block);
    CameraRaycastHandler::drawingShape = DrawingShape::State;
    // The last paste position is static; moving it far away ensures that the first stamp is not
    // refused for being too close.
    CameraRaycastHandler::lastStatePastePosition = CameraRaycastHandler::farAway;
    CameraRaycastHandler::DrawShape({4, 4, 4}, 1);
    // Three cells from the last stamp is less than the state's side of 4, so the copies would
    // overlap and this one is skipped.
    CameraRaycastHandler::DrawShape({7, 7, 7}, 1);
    EXPECT_EQ(64, Solid());
    // The distance is taken from the stamp that landed at 4, not from the refused one at 7: 9 - 4
    // = 5 is enough, while 9 - 7 = 2 would not be.
    CameraRaycastHandler::DrawShape({9, 9, 9}, 1);
    EXPECT_EQ(128, Solid()) << "five apart it stamps again";

    // Six drawn voxels, each its own action: five come back off.
    VolumeUndo::ClearUndoHistory();
    undo.isActive = true;
    for (int x = 0; x < 16; ++x)
        for (int y = 0; y < 16; ++y)
            for (int z = 0; z < 16; ++z)
                volume->SetValue(x, y, z, 0);
    CameraRaycastHandler::drawingShape = DrawingShape::Cube;
    CameraRaycastHandler::shapeSizeX = CameraRaycastHandler::shapeSizeY = CameraRaycastHandler::shapeSizeZ = 1;
    CameraRaycastHandler::drawingType = DrawingType::Both;
    for (int i = 0; i < 6; ++i) {
        // A step of two cells gives every draw a place of its own, at x = 0, 2 and so on up to 10.
        CameraRaycastHandler::neighbour = {static_cast<float>(2 * i), 1, 1};
        CameraRaycastHandler::Draw(CameraRaycastHandler::addKey);
    }
    EXPECT_EQ(6, Solid());
    // Six undos are tried and five succeed; the last finds no step and changes nothing, so the
    // voxel at x = 0 stays.
    for (int i = 0; i < 6; ++i)
        undo.Undo();
    EXPECT_EQ(1, Solid());
    EXPECT_EQ(1, volume->GetValue(0, 1, 1));
}

TEST_F(ZoneToolsTest, ABrickWriteOfTheZoneKeepsToTheScannersPickedColours) {
    engine::SceneObject::Create("Capturer").AddComponent<ModelCapturer>([&](ModelCapturer& capturer) {
        capturer.volume = volume;
    });
    // The capturer's scanner is there after a frame has run, so the test checks for it before
    // using it.
    RunFrames(1);
    ASSERT_TRUE(ModelCapturer::Instance && ModelCapturer::Instance->scanScript);
    // The picked colours live in the scanner, and the zone write below is not told about them
    // directly.
    ModelCapturer::Instance->scanScript->Colors()->filteredColorIndexes = {3};
    const std::uint8_t colors[]{3, 5, 3};
    for (int i = 0; i < 3; ++i)
        volume->SetValueAndColor(2 + i, 2, 2, 1, colors[i]);
    Zone({2, 2, 2}, {3, 1, 1});
    General::SetZone(7);
    // The write goes through the queue, so the test waits for the last voxel of the row before it
    // looks at the others.
    ASSERT_TRUE(RunUntil([&] { return volume->GetValue(4, 2, 2) == 7; }, 10));
    EXPECT_EQ(7, volume->GetValue(2, 2, 2));
    EXPECT_EQ(1, volume->GetValue(3, 2, 2)) << "a colour that was not picked";
}

TEST_F(ZoneToolsTest, AHeightBuildWaitsTwoPassesOfTheQueueAndThenRaisesTheScannersSlice) {
    engine::SceneObject::Create("Capturer").AddComponent<ModelCapturer>([&](ModelCapturer& capturer) {
        capturer.volume = volume;
    });
    RunFrames(1);
    ASSERT_TRUE(ModelCapturer::Instance && ModelCapturer::Instance->scanScript);
    Zone({0, 0, 0}, {4, 1, 4});
    ASSERT_EQ(Solid(), 0);

    auto build = std::make_shared<BuildVolumeHeightOperation>();
    std::vector<int> solidWhenRun;
    // Called at the start of each pass, before that pass has written anything; this is why the
    // third entry is still 0.
    build->OnPerform.Add([&](Operation&) { solidWhenRun.push_back(Solid()); });
    VoxelCollector::AddMainThreadOperation(build, 0);
    ASSERT_TRUE(RunUntil([&] { return Solid() > 0; }, 5));
    // Three passes: two that just count up, and a third that builds. The counter therefore ends at
    // 2.
    EXPECT_EQ(solidWhenRun, (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(build->cnt, 2);
    // The zone is one layer of 4 x 4 cells.
    EXPECT_EQ(Solid(), 16) << "one voxel raised on every cell of the slice";
}

TEST_F(ZoneToolsTest, AZoneWorksOnItsCapturersScannerVolumeAndHandsANewOneToBoth) {
    VolumeConfig config;
    config.xSize = config.ySize = config.zSize = 8;
    // A second volume, smaller than the one from the set-up, which makes it clear which of the two
    // the zone picks.
    Volume& scanned = Volume::Setup(config, {}, {}, false, false);
    engine::SceneObject& object = engine::SceneObject::Create("ZoneWithCapturer");
    auto& capturer = object.AddComponent<ModelCapturer>([&](ModelCapturer& added) { added.volume = &scanned; });
    // Added to the same object as the capturer, which is how the zone comes to use that capturer's
    // scanner.
    auto& zone = object.AddComponent<ModificationZoneManager>();
    RunFrames(1);
    ASSERT_TRUE(capturer.scanScript);
    ASSERT_EQ(capturer.scanScript->_volume.Get(), &scanned);
    EXPECT_EQ(zone.GetVolume(), &scanned) << "the scanner's volume, not the scene's first";

    zone.SetVolume(volume);
    // Setting the volume on the zone reaches both the capturer and its scanner, so the three
    // cannot drift apart.
    EXPECT_EQ(capturer.volume.Get(), volume);
    EXPECT_EQ(capturer.scanScript->volume(), volume);
}

TEST_F(ZoneToolsTest, AnObjectScanPaintsTheCellsItsTrianglesCover) {
    // One triangle inside the cell (3, 2, 5), on a material of the palette's colour 30.
    auto mesh = std::make_shared<engine::Mesh>();
    // All corners lie between whole numbers, x in 3 to 4, y in 2 to 3 and z at 5.5, so no
    // neighbouring cell is touched.
    const engine::Vector3 corners[]{{3.2f, 2.2f, 5.5f}, {3.8f, 2.2f, 5.5f}, {3.5f, 2.8f, 5.5f}};
    mesh->SetVertices(corners);
    mesh->SetTriangles(std::vector<int>{0, 1, 2});
    engine::SceneObject& model = engine::SceneObject::Create("Model");
    auto& renderer = model.AddComponent<engine::MeshRenderer>();
    renderer.SetMesh(mesh);
    auto material = std::make_shared<engine::Material>();
    material->SetColor(ColorPalette::Default()->At(30));
    renderer.SetSharedMaterial(material);

    engine::SceneObject::Create("Capturer").AddComponent<ModelCapturer>([&](ModelCapturer& capturer) {
        capturer.volume = volume;
    });
    RunFrames(1);
    ASSERT_TRUE(ModelCapturer::Instance && ModelCapturer::Instance->scanScript);
    // The scan takes its model from this field of the scanner, so it is set before the scan
    // starts.
    ModelCapturer::Instance->scanScript->tempGO = &model;
    ModificationZoneManager::Instance().ScanObjectMeshes();
    // The count covers the whole volume: the scan must not mark cells around the triangle. It has
    // finished by the time the call returns.
    EXPECT_EQ(1, Solid());
    EXPECT_EQ(1, volume->GetValue(3, 2, 5));
    EXPECT_EQ(30, volume->GetColor(3, 2, 5));
    EXPECT_EQ(0, VoxelCollector::PauseChunkProcessingCount());
}

TEST_F(ZoneToolsTest, ATextureScanDownTheYAxisPaintsTheBottomLayer) {
    // Left half red, right half transparent.
    auto texture = std::make_shared<engine::Texture2D>(16, 16);
    std::vector<engine::Color32> pixels(256);
    // Pixels are stored row by row, so the index is y times the width plus x.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            pixels[std::size_t(y * 16 + x)] = x < 8 ? engine::Color32(255, 0, 0, 255) : engine::Color32(0, 0, 0, 0);
    texture->SetPixels32(pixels);
    texture->Apply();
    ModificationZoneManager& zone = ModificationZoneManager::Instance();
    zone.scannedTexture = texture;
    zone.scanType = ScanType::TextureScan;
    zone.scanAxis = ScanAxis::yAxis;
    // With alpha in use, transparent pixels clear their cells instead of painting them.
    zone.useAlpha = true;
    zone.SetupScanningQuad();
    // Scanning along y flattens the zone to one layer and keeps the full 16 cells on the other two
    // axes.
    EXPECT_EQ((Int3{16, 1, 16}), zone.zoneSize);
    const engine::Transform& quad = zone.scanningQuad->GetTransform();
    // The quad is centred over the layer, at half of 16 on x and z, and is scaled to cover all of
    // it.
    EXPECT_EQ(engine::Vector3(8, 0.25f, 8), quad.Position());
    EXPECT_EQ(engine::Vector3(16, 16, 1), quad.LocalScale());

    volume->SetValue(12, 0, 4, 1); // under a transparent pixel: cleared
    zone.IterateWithRaycasting();
    EXPECT_EQ(0, VoxelCollector::PauseChunkProcessingCount());
    const int red = General::TranslateColorToIndex(engine::Color(1, 0, 0, 1));
    int painted = 0;
    for (int x = 0; x < 16; ++x)
        for (int z = 0; z < 16; ++z)
            if (volume->GetValue(x, 0, z) != 0) {
                ++painted;
                EXPECT_EQ(red, volume->GetColor(x, 0, z));
            }
    // One ray per cell, straight down onto the quad; the mirrored half of the picture is the transparent one.
    EXPECT_EQ(128, painted);
    EXPECT_NE(volume->GetValue(3, 0, 4), volume->GetValue(12, 0, 4)) << "the voxel set beforehand was cleared";
    // One alpha per cell of the layer. The 128 opaque cells hold exactly 1.
    ASSERT_EQ(256u, zone.colorAlphas.size());
    EXPECT_EQ(128, std::count(zone.colorAlphas.begin(), zone.colorAlphas.end(), 1.f));

    // The zone colour tool's own scan walks the same cells from its moving probe.
    for (int x = 0; x < 16; ++x)
        for (int z = 0; z < 16; ++z)
            volume->SetValue(x, 0, z, 0);
    // This tool has its own scan settings, so the type, axis and alpha choice are given again and
    // not taken from the zone.
    auto& mods = engine::SceneObject::Create("Scanner").AddComponent<VoxelMods>();
    mods.SetVolume(volume);
    mods.scanType = ScanType::TextureScan;
    mods.scanAxis = ScanAxis::yAxis;
    mods.useAlpha = true;
    mods.generatePallete = true;
    // While a palette is being generated the scan leaves the volume alone; the second call, with
    // the flag off, does the painting.
    mods.Iterate();
    EXPECT_EQ(0, Solid()) << "finding colours only";
    mods.generatePallete = false;
    mods.Iterate();
    EXPECT_EQ(128, Solid());
    EXPECT_EQ(0, VoxelCollector::PauseChunkProcessingCount());
}

TEST_F(ZoneToolsTest, TheTuningMenuRoundsAwayFromZeroAndTheNewCarHasItsParts) {
    EXPECT_FLOAT_EQ(2.5f, SettingsMenu::RoundTo(2.45f, 1));
    // Rounding halves to even would give -2, and rounding them upwards would too.
    EXPECT_FLOAT_EQ(-3.f, SettingsMenu::RoundTo(-2.5f, 0));
    engine::SceneObject& car = Kestrava::CreateNewCar();
    EXPECT_EQ("Kestrava", car.Name());
    EXPECT_FLOAT_EQ(1000, car.GetComponent<engine::Rigidbody>()->Mass());
    // The paths name children of children, so a part under the wrong parent fails, and the message
    // says which one.
    for (const char* path : {"Body/Collider", "Body/ColliderUp", "Body/ColliderDown", "COG", "wheelFL/modelFL",
                             "wheelFR/modelFR", "wheelRL/modelRL", "wheelRR/modelRR"})
        EXPECT_TRUE(car.GetTransform().Find(path)) << path;
}

TEST_F(ZoneToolsTest, CopyingTheZoneShrinksItToItsVoxelsFirstWhenTheScannerAsks) {
    engine::SceneObject::Create("Capturer").AddComponent<ModelCapturer>([&](ModelCapturer& capturer) {
        capturer.volume = volume;
    });
    RunFrames(1);
    ASSERT_TRUE(ModelCapturer::Instance && ModelCapturer::Instance->scanScript);
    VoxelMods& tool = *ModelCapturer::Instance->scanScript;
    volume->SetValue(3, 4, 5, 1);
    volume->SetValue(4, 4, 5, 1);
    ModificationZoneManager& zone = ModificationZoneManager::Instance();
    struct Case {
        bool matchModeSize;
        Int3 start, size;
    };
    // Two voxels at (3, 4, 5) and (4, 4, 5) make the tight box start there with a size of 2 x 1 x
    // 1. Without the option the zone keeps its 8 cells a side.
    for (const Case& c : {Case{false, {0, 0, 0}, {8, 8, 8}}, Case{true, {3, 4, 5}, {2, 1, 1}}}) {
        tool.matchModeSize = c.matchModeSize;
        // The zone is set again for each case, since a copy can move and shrink it.
        Zone({0, 0, 0}, {8, 8, 8});
        General::CopyModZone();
        ASSERT_TRUE(zone.copiedState) << c.matchModeSize;
        EXPECT_EQ(zone.zoneStart, c.start) << c.matchModeSize;
        EXPECT_EQ((Int3{zone.copiedState->xSize, zone.copiedState->ySize, zone.copiedState->zSize}), c.size)
            << c.matchModeSize;
    }
    // Reads the state of the last case, the shrunken one, so the order of the two cases matters.
    EXPECT_EQ(zone.copiedState->copiedStates, (std::vector<std::uint8_t>{1, 1})) << "the two voxels, no air";
}

} // namespace
} // namespace holdvane
