/*
 * Checks how the solid voxel nearest to a point is found: by a direct call, by a search scheduled
 * on a worker, and by the search operations run on their own. The fixture builds one small volume
 * whose solid voxels are known, and the tests compare found positions with it. The collector and
 * its palette are set up before the volume, and the chunks are initiated before voxels are
 * written. Results are voxel coordinates of the volume, even where the start is a world position.
 */
#include "engine/scene/scene_object.h"
#include "game_types.h"
#include "support/engine_test.h"
#include "voxel/objects/general/find_closest_operations.h"
#include "voxel/objects/general/general.h"
#include "voxel/objects/palette/color_palette.h"
#include "voxel/scheduling/voxel_collector.h"
#include "voxel/storage/chunk.h"
#include "voxel/storage/volume.h"

namespace holdvane {
namespace {

using engine::Vector3;

/// A 32-voxel volume with a floor of two layers and voxels hanging at (10, 10, 10) and (10, 12, 10).
class ClosestVoxelTest : public engine::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        RegisterGameTypes();
        engine::SceneObject::Create("VoxelCollector").AddComponent<VoxelCollector>([](VoxelCollector& collector) {
            collector.colorsConfig = ColorPalette::Default();
        });
        VoxelCollector::Recollect();
        VolumeConfig settings;
        settings.xSize = settings.ySize = settings.zSize = 32;
        volume = &Volume::Setup(settings, {}, {}, false, false);
        // The shift of 100 on x keeps world and voxel coordinates apart: world (105, 3, 5) is
        // voxel position (5, 3, 5), so mixing the two up would show in the scheduled search.
        volume->GetTransform().SetPosition({100, 0, 0});
        for (const auto& chunk : volume->Chunks())
            chunk->Initiate();
        for (int x = 0; x < 32; ++x)
            for (int z = 0; z < 32; ++z)
                for (int y = 0; y < 2; ++y)
                    volume->SetValueClean(x, y, z, 1);
        volume->SetValueClean(10, 10, 10, 1);
        volume->SetValueClean(10, 12, 10, 1);
    }
    Volume* volume = nullptr;
};

TEST_F(ClosestVoxelTest, FindsTheNearestSolidVoxelBySearchThenByTheFacingSide) {
    struct Case {
        const char* what;
        Vector3 start;
        int limit;
        Vector3 expected;
    };
    // The starts are voxel positions. The floor's upper layer is y 1, so a start at (5, 4, 5) ends
    // at (5, 1, 5). With limit 0 the hanging voxels next to the start are not found, and on the
    // plane x 0 the floor voxel nearest to (10, 11, 10) is (0, 1, 10).
    const Case cases[] = {
        {"on a solid voxel: the clamped position itself", {10.2f, 1.4f, 3.f}, 100, {10.2f, 1.4f, 3.f}},
        {"3 above the floor: the floor below", {5, 4, 5}, 100, {5, 1, 5}},
        {"below and above: the offset order picks below", {10, 11, 10}, 100, {10, 10, 10}},
        {"no search budget: the outermost voxel of the facing side (-x)", {10, 11, 10}, 0, {0, 1, 10}},
        {"outside: clamped into the volume", {-40, 1, 5}, 100, {0, 1, 5}},
    };
    for (const Case& c : cases) {
        const Vector3 found = General::FindClosestEnabledBrick(*volume, c.start, c.limit);
        EXPECT_NEAR(found.x, c.expected.x, 1e-5f) << c.what;
        EXPECT_NEAR(found.y, c.expected.y, 1e-5f) << c.what;
        EXPECT_NEAR(found.z, c.expected.z, 1e-5f) << c.what;
    }

    // From y 11 both hanging voxels are exactly 1 away, so a limit of 1 reaches either and the
    // order of the offsets decides.
    FindClosestPointInRangeOperation range;
    range.SetVolume(volume->Data());
    range.startPoint = {10, 11, 10};
    range.limit = 1;
    range.Perform();
    EXPECT_TRUE(range.closestFound);
    EXPECT_EQ(range.closestPoint, (std::array<int, 3>{10, 10, 10})) << "-y comes before +y";
}

TEST_F(ClosestVoxelTest, TheWorkerSearchCallsBackOnTheMainThreadAndEmptySidesFail) {
    std::optional<Vector3> answer;
    // The lambda writes to a local by reference, so the test has to wait for the call before it
    // goes on.
    General::ScheduleApproximationAndCallAction(*volume, {105, 3, 5}, [&](Vector3 point) { answer = point; });
    ASSERT_TRUE(RunUntil([&] { return answer.has_value(); }, 5));
    EXPECT_EQ(*answer, Vector3(5, 1, 5));

    FindClosestPointOnBoundsOperation top;
    top.SetVolume(volume->Data());
    // y 31 is the highest layer, so the upper side is chosen, while the highest solid voxel lies
    // at y 12.
    top.targetPosition = {16, 31, 16};
    top.ChooseSideBasedTargetPosition();
    EXPECT_EQ(top.side, 0);
    top.Perform();
    EXPECT_TRUE(top.searchFailed) << "the top chunks are empty";

    FindClosestOperation early;
    // Without a volume the point is still stored, but one error is logged.
    early.SetStartPoint({1, 2, 3}, true);
    EXPECT_EQ(early.startPoint, Vector3(1, 2, 3));
    const auto errors = log.Take(engine::LogLevel::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("before assigning target volume"), std::string::npos);

    Vector3 finish;
    // The ray starts at y 6 and meets the floor at y 1, 5 voxels down and within 10. Upwards that
    // column holds nothing.
    EXPECT_TRUE(General::VolumeRaycast(*volume, {5, 6, 5}, {0, -1, 0}, 10, 0, finish));
    EXPECT_EQ(finish, Vector3(5, 1, 5));
    EXPECT_FALSE(General::VolumeRaycast(*volume, {5, 6, 5}, {0, 1, 0}, 0, 0, finish));
}

} // namespace
} // namespace holdvane
