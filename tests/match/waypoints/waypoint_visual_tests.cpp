#include "app/widgets/util.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "engine/resources/resources.h"
#include "engine/scene/scene_object.h"
#include "match/match_test.h"
#include "match/waypoints/waypoint_visual.h"

namespace holdvane {
namespace {

class WaypointVisualTest : public MatchTest {
protected:
    /// A unit cube standing for a tile template.
    engine::SceneObject& Cube(const char* name) {
        engine::SceneObject& object = engine::SceneObject::Create(name);
        object.AddComponent<engine::MeshRenderer>().SetMesh(engine::Mesh::Cube());
        object.SetActive(false);
        return object;
    }
};

TEST_F(WaypointVisualTest, AFrameLaysItsTilesRoundTheFootprint) {
    engine::SceneObject& corner = Cube("Corner");
    engine::SceneObject& side = Cube("Side");
    FrameVisual& frame = engine::SceneObject::Create("Frame").AddComponent<FrameVisual>([&](FrameVisual& made) {
        made.frameCorner = &corner;
        made.frameSide = &side;
    });
    frame.SetSize({10, 1, 6});
    ASSERT_EQ(frame.frameObjects.size(), 8u);
    const engine::Vector3 frontRight = frame.frameObjects[0]->GetTransform().LocalPosition();
    EXPECT_NEAR(frontRight.x, 4.5f, 1e-4f);
    EXPECT_NEAR(frontRight.z, 2.5f, 1e-4f);
    EXPECT_NEAR(frame.frameObjects[2]->GetTransform().LocalPosition().x, -4.5f, 1e-4f);
    // The front side is turned across the frame: its 8 m run along the world's x.
    EXPECT_NEAR(Util::CalculateObjectBounds(*frame.frameObjects[4]).Size().x, 8, 1e-3f);
    EXPECT_NEAR(Util::CalculateObjectBounds(*frame.frameObjects[5]).Size().z, 4, 1e-3f);
}

TEST_F(WaypointVisualTest, ARingSpreadsItsAnchorsAsItFadesIn) {
    engine::SceneObject& object = engine::SceneObject::Create("Ring");
    engine::SceneObject& anchor = engine::SceneObject::Create("Anchor", &object.GetTransform());
    RingWaypointVisual& ring = object.AddComponent<RingWaypointVisual>(
        [&](RingWaypointVisual& made) { made.particleAnchors = {&anchor.GetTransform()}; });
    ring.SetSize({6, 0, 0});
    ring.StoreCurrentSize();
    ring.SetTargetSize(1);
    ring.AnimateSize(0.5f);
    EXPECT_FLOAT_EQ(anchor.GetTransform().LocalPosition().x, 3);
    ring.AnimateSize(1);
    EXPECT_FLOAT_EQ(anchor.GetTransform().LocalPosition().x, 6);
}

TEST_F(WaypointVisualTest, ACircleKeepsItsSizeWhateverItIsGiven) {
    ParticleWaypointVisualCircle& circle =
        engine::SceneObject::Create("Circle").AddComponent<ParticleWaypointVisualCircle>();
    circle.SetSize({12, 3, 8});
    EXPECT_EQ(circle.GetTransform().LocalScale(), engine::Vector3(1));
    EXPECT_EQ(circle.Size(), engine::Vector3(1));
}

} // namespace
} // namespace holdvane
