/*
 * Drives a window of chunks that follows a focus object and checks where the chunk layers end up,
 * which the static modifiers count. The fixture puts the focus at the middle of a 64-voxel volume,
 * and a test then moves the focus, runs a frame and reads chunk positions and modifiers. Since
 * modifiers accumulate and the centre moves with them, the steps within a test depend on their
 * order. Other tests cover the world offset, the checks on a map's sizes and the terrain fill for
 * moved chunks.
 */
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "game_types.h"
#include "support/engine_test.h"
#include "voxel/moving_volume.h"
#include "voxel/scheduling/voxel_collector.h"
#include "voxel/storage/chunk.h"
#include "voxel/storage/chunk_data.h"
#include "voxel/storage/volume.h"

namespace holdvane {
namespace {

using engine::Vector3;

/// A window of 4 x 1 x 4 chunks of 16 voxels over x and z, following a focus object.
class MovingVolumeTest : public engine::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        RegisterGameTypes();
        VoxelCollector::SetColors({engine::Color::white, engine::Color(0.3f, 0.7f, 0.3f)});
        engine::SceneObject::Create("VoxelCollector").AddComponent<VoxelCollector>();
        VolumeConfig config;
        config.xSize = config.zSize = 64;
        config.ySize = 16;
        config.chunkSizeX = config.chunkSizeY = config.chunkSizeZ = 16;
        volume = &Volume::Setup(config, {}, {}, false, false);
        for (int x = 0; x < 64; x += 16)
            for (int z = 0; z < 64; z += 16)
                volume->SetValueAndColor(x, 0, z, 1, 1); // every chunk exists
        // Half of 64 in x and z and half of 16 in y, so the window starts centred and the
        // modifiers start at 0.
        focus = &engine::SceneObject::Create("Focus").GetTransform();
        focus->SetPosition({32, 8, 32});
        moving = &volume->Object().AddComponent<MovingVolume>([&](MovingVolume& m) { m.focusTrans = *focus; });
        RunFrames(2);
    }
    void TearDown() override {
        // The move action is static and outlives the component, so a test that sets it would
        // otherwise change the next one.
        MovingVolume::onMoveAction = OnMoveAction::None;
        VoxelCollector::KillRebuilder();
        EngineTest::TearDown();
    }
    /// Where the chunk of grid column (cx, cz) stands now, in voxels.
    Vector3 Place(int cx, int cz) const { return volume->GetChunkDirect(cx, 0, cz)->GetTransform().LocalPosition(); }
    void FocusAt(float x, float z) {
        focus->SetPosition({x, 8, z});
        RunFrames(1);
    }

    Volume* volume = nullptr;
    engine::Transform* focus = nullptr;
    MovingVolume* moving = nullptr;
};

TEST_F(MovingVolumeTest, LayersMoveFromTheTrailingSideOnlyWholeChunksAtATime) {
    EXPECT_EQ(moving, MovingVolume::Instance().Get());
    EXPECT_EQ(Vector3(32, 8, 32), moving->CurrentCenter());
    FocusAt(37, 32); // beyond the max distance of 4, but less than a chunk
    EXPECT_EQ(0, MovingVolume::xModifier);

    // From centre 32 to 48 is one whole chunk of 16, so column 0 goes from x 0 to 64 and column 1
    // stays at 16.
    FocusAt(48, 32);
    EXPECT_EQ(1, MovingVolume::xModifier);
    EXPECT_EQ(48, moving->CurrentCenter().x);
    for (int cz = 0; cz < 4; ++cz) {
        EXPECT_EQ(64, Place(0, cz).x) << "the trailing layer goes one volume length on";
        EXPECT_EQ(16, Place(1, cz).x);
    }
    EXPECT_EQ(1, moving->XModifierNormalized());

    // The focus is 40 ahead of centre 48. Two layers make 32, so the centre stops at 80 and the
    // last 8 wait for the next step.
    FocusAt(48 + 40, 32); // two and a half chunks ahead: two layers in one frame
    EXPECT_EQ(3, MovingVolume::xModifier);
    FocusAt(80 + 16, 32);
    EXPECT_EQ(4, MovingVolume::xModifier);
    // Four layers on a grid four chunks wide is a full turn, so the normalized modifier wraps to 0
    // while the plain one stays 4.
    EXPECT_EQ(0, moving->XModifierNormalized());
    for (int cx = 0; cx < 4; ++cx)
        EXPECT_EQ(64 + 16 * cx, Place(cx, 0).x) << "every layer has moved once";

    // Back again, to the start: every chunk returns to its own place.
    FocusAt(32 - 16 * 4 + 4, 32);
    FocusAt(32, 32);
    EXPECT_EQ(0, MovingVolume::xModifier);
    for (int cx = 0; cx < 4; ++cx)
        EXPECT_EQ(16 * cx, Place(cx, 0).x);
    EXPECT_EQ(0, Place(0, 0).z);

    // z moves too, y does not.
    focus->SetPosition({32, 100, 16});
    // z goes from 32 to 16, one chunk back, so column 3 moves from 48 to 48 - 64 = -16. The height
    // of 100 has no effect.
    RunFrames(1);
    EXPECT_EQ(-1, MovingVolume::zModifier);
    EXPECT_EQ(0, MovingVolume::yModifier);
    EXPECT_EQ(-16, Place(0, 3).z) << "the leading layer comes round from the far side";
}

TEST_F(MovingVolumeTest, WorldOffsetRoundsTheFocusDownToWholeVolumeLengths) {
    const struct {
        float position;
        int offset;
    } cases[] = {{300, 256}, {255.9f, 0}, {0, 0}, {-10, -256}, {-256, -512}, {-255, -256}};
    for (const auto& c : cases)
        EXPECT_EQ(c.offset, MovingVolume::WorldModOf(c.position, 256)) << c.position;

    focus->SetPosition({-10, 50, 130});
    // The world offset still follows the focus of an inactive window: with a length of 64, -10
    // gives -64 and 130 gives 128.
    moving->SetIsActive(false);
    RunFrames(1);
    EXPECT_EQ(-64, MovingVolume::XWorldMod);
    EXPECT_EQ(0, MovingVolume::YWorldMod) << "y does not move";
    EXPECT_EQ(128, MovingVolume::ZWorldMod);
    EXPECT_EQ(0, MovingVolume::xModifier) << "an inactive window stays where it is";
}

TEST_F(MovingVolumeTest, AMapThatDoesNotFitInChunksStopsTheWindow) {
    EXPECT_EQ(MovingVolume::chunksX, 4) << "the window takes its chunks from the volume's grid";
    EXPECT_EQ(MovingVolume::chunksY, 1);
    EXPECT_EQ(MovingVolume::chunkSizeZ, 16);
    VolumeConfig map;
    map.xSize = 250;
    map.ySize = map.zSize = 64;
    map.chunkSizeX = map.chunkSizeY = map.chunkSizeZ = 16;
    moving->UpdateMapValues(map);
    // 250 leaves 10 over when divided by 16, and that alone switches the window off.
    EXPECT_TRUE(log.Contains("Map size has a remainder in X Axis"));
    EXPECT_FALSE(moving->IsActive());
    // The second check compares the whole list of errors, so the first one has to be out of the
    // log.
    log.Take(engine::LogLevel::Error);

    moving->SetIsActive(true);
    map.xSize = 64;
    // 64 divides evenly by 32, so the remainder check passes and the difference from the volume's
    // chunk size of 16 is what stops the window.
    map.chunkSizeX = map.chunkSizeY = map.chunkSizeZ = 32;
    moving->UpdateMapValues(map);
    EXPECT_EQ(std::vector<std::string>{"Size mismatch between Volume and Map chunk sizes"},
              log.Take(engine::LogLevel::Error));
    EXPECT_FALSE(moving->IsActive());
}

TEST_F(MovingVolumeTest, ThePerlinFillGivesMovedChunksTerrain) {
    MovingVolume::onMoveAction = OnMoveAction::Perlin;
    moving->UpdateOnMoveAction();
    // SetUp left a solid voxel in this chunk's corner, which would satisfy the count below without
    // any terrain fill.
    volume->GetChunkDirect(0, 0, 2)->ResetData();
    FocusAt(48, 32);
    const auto data = volume->GetChunkDirect(0, 0, 2)->Data();
    int solid = 0;
    // Bit 0 of a brick marks it solid. One solid voxel in the lowest layer is enough.
    for (int x = 0; x < 16; ++x)
        for (int z = 0; z < 16; ++z)
            solid += (data->GetBrick(x, 0, z) & 1) != 0;
    EXPECT_GT(solid, 0) << "the moved chunk has ground at its new place";
}

} // namespace
} // namespace holdvane
