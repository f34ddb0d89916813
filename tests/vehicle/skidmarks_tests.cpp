#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene/scene_object.h"
#include "game_types.h"
#include "support/engine_test.h"
#include "vehicle/skidmarks/skidmarks.h"
#include "voxel/scheduling/voxel_collector.h"

namespace holdvane {
namespace {

using engine::Vector3;

const Vector3 up{0, 1, 0};

class SkidmarksTest : public engine::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        RegisterGameTypes();
        VoxelCollector::SetProcessorCount(2);
        engine::SceneObject::Create("VoxelCollector").AddComponent<VoxelCollector>();
    }

    Skidmarks& Make(int maxMarks = 1024) {
        engine::SceneObject& object = engine::SceneObject::Create("Skidmarks");
        object.AddComponent<engine::MeshRenderer>();
        return object.AddComponent<Skidmarks>([&](Skidmarks& marks) { marks.maxMarks = maxMarks; });
    }

    /// Lays a straight streak along x, 1 m apart, and gives the last mark number.
    static int Streak(Skidmarks& marks, int points, float z = 0, int last = -1) {
        for (int i = 0; i < points; ++i)
            last = marks.AddSkidMark({static_cast<float>(i), 0, z}, up, 1, last);
        return last;
    }
};

TEST_F(SkidmarksTest, AcceptsClampsOrDropsPointsAndGivesAStreakItsEdges) {
    Skidmarks& marks = Make();
    EXPECT_EQ(marks.AddSkidMark({0, 0, 0}, up, -0.1f, -1), -1);
    EXPECT_EQ(marks.MarkCount(), 0);

    const int first = marks.AddSkidMark({0, 0, 0}, up, 1.5f, -1);
    EXPECT_EQ(first, 0);
    EXPECT_FLOAT_EQ(marks.Section(first).intensity, 1);
    EXPECT_FLOAT_EQ(marks.Section(first).pos.y, 0.02f);

    // Too close to the previous point: the streak goes on from that point and no mark is used up.
    EXPECT_EQ(marks.AddSkidMark({0.05f, 0, 0}, up, 0.5f, first), first);
    EXPECT_EQ(marks.MarkCount(), 1);

    const int second = marks.AddSkidMark({1, 0, 0}, up, 0.5f, first);
    EXPECT_EQ(second, 1);
    const auto a = marks.Section(first), b = marks.Section(second);
    // Moving along +x with the ground's normal up, the edges lie 0.1375 m to either side along z.
    EXPECT_NEAR(engine::Distance(b.posl, b.posr), 0.275f, 1e-5f);
    EXPECT_NEAR(std::abs(b.posl.z - b.pos.z), 0.1375f, 1e-5f);
    EXPECT_EQ(a.posl, b.posl);
    EXPECT_EQ(a.posr, b.posr);
    EXPECT_TRUE(marks.SkidActive());
}

TEST_F(SkidmarksTest, TheMeshIsRebuiltOnAWorkerAfterMarksWereAdded) {
    Skidmarks& marks = Make();
    Streak(marks, 3);
    Streak(marks, 2, 5);
    ASSERT_TRUE(RunUntil([&] { return marks.Mesh()->VertexCount() > 0; }, 5));
    const auto triangles = marks.Mesh()->Triangles();
    // Three quads: two of the first streak and one of the second; a streak's first point draws none.
    const std::vector<std::uint32_t> firstQuad{0, 2, 1, 2, 3, 1};
    EXPECT_TRUE(std::equal(firstQuad.begin(), firstQuad.end(), triangles.begin()));
    EXPECT_EQ(triangles[6 * 3 + 1], 0u) << "past the quads the arrays stay empty";
    const auto colors = marks.Mesh()->Colors();
    EXPECT_EQ(colors[0].a, 255);
}

TEST_F(SkidmarksTest, OldMarksGiveWayToNewOnesAndTheirQuadsGo) {
    Skidmarks& marks = Make(4);
    const int last = Streak(marks, 5);
    EXPECT_EQ(last, 4);
    EXPECT_EQ(marks.MarkCount(), 5);
    // Slot 0 now holds mark 4. Only quads from marks newer than the oldest slot's are drawn: 3 to 4 and 2 to 3.
    EXPECT_FLOAT_EQ(marks.Section(0).pos.x, 4);
    ASSERT_TRUE(RunUntil([&] { return marks.Mesh()->VertexCount() > 0; }, 5));
    const auto vertices = marks.Mesh()->Vertices();
    EXPECT_FLOAT_EQ(vertices[0].x, 3);
    EXPECT_FLOAT_EQ(vertices[2].x, 4);
    EXPECT_FLOAT_EQ(vertices[4].x, 2);
    EXPECT_FLOAT_EQ(vertices[6].x, 3);
    EXPECT_EQ(vertices[8], Vector3{}) << "the drawing of mark 1 to 2 is gone";
}

} // namespace
} // namespace holdvane
