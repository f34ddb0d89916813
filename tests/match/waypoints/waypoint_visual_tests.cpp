/*
 * Checks the looks a waypoint can have, and how the car is measured. Each look turns a size into
 * scales or tile positions and a visibility into the alpha of its materials, and the tests read
 * those results back from the scene objects. The car's size is read from the game manager, which
 * measures again when a car or trailer is set. The last test draws a buoy offscreen and compares
 * single pixels, so it needs a working renderer, while the others check numbers only.
 */
#include "app/widgets/util.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_test_support.h"
#include "engine/render/skinned_mesh_renderer.h"
#include "engine/render/window.h"
#include "engine/resources/resources.h"
#include "engine/scene/scene_object.h"
#include "game_types.h"
#include "match/game_manager.h"
#include "match/match_test.h"
#include "match/waypoints/waypoint_visual.h"
#include "vehicle/vehicle.h"

namespace holdvane {
namespace {

class WaypointVisualTest : public MatchTest {
protected:
    /// A unit cube standing for a tile template.
    engine::SceneObject& Cube(const char* name) {
        engine::SceneObject& object = engine::SceneObject::Create(name);
        object.AddComponent<engine::MeshRenderer>().SetMesh(engine::Mesh::Cube());
        // Inactive, as a template should not appear itself; a test that wants the cube as a real
        // body switches it on.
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
    // The tiles are 1 m wide and lie inside the footprint, so the corners' centres sit half a tile
    // in, at 10 / 2 - 0.5 = 4.5 and 6 / 2 - 0.5 = 2.5. The sides fill what two corners leave over:
    // 10 - 2 = 8 and 6 - 2 = 4.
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
    // The order matters: the stored size is where the animation starts and the target where it
    // ends, and AnimateSize then places the anchors between the two. Half way to a size of 6 is 3.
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
    // The circle ignores the call, so both its scale and the size it reports stay at 1.
    circle.SetSize({12, 3, 8});
    EXPECT_EQ(circle.GetTransform().LocalScale(), engine::Vector3(1));
    EXPECT_EQ(circle.Size(), engine::Vector3(1));
}

TEST_F(WaypointVisualTest, ABuoyKeepsItsHeightAsItsScaleAndLaysItsOutlineRoundItsFootprint) {
    const auto original = engine::Resources::LoadTemplate("Prefabs/Particles/WayPointBuoy");
    ASSERT_TRUE(original);
    engine::SceneObject& object = engine::Instantiate(*original);
    object.GetTransform().SetPosition({4, 0, 2});
    auto buoy = object.GetComponent<ParticleWaypointVisualBuoy>();
    ASSERT_TRUE(buoy);
    // Taken before any resizing, so the later sizes can be given as multiples of it.
    const engine::Vector3 footprint = buoy->Size();
    ASSERT_GT(footprint.x, 0.5f);

    // The outline stands at the buoy's foot, one side on each edge of its footprint.
    ASSERT_TRUE(buoy->outline);
    EXPECT_EQ(buoy->outline->Object().Name(), "OutlineFrame");
    EXPECT_EQ(&buoy->outline->GetTransform().Parent()->Object(), &object);
    EXPECT_EQ(buoy->outline->GetTransform().LocalPosition(), engine::Vector3(0));
    ASSERT_EQ(buoy->outline->frameObjects.size(), 4u);
    const engine::Bounds front = Util::CalculateObjectBounds(*buoy->outline->frameObjects[0]);
    // The buoy stands at z = 2, so taking 2 away gives the distance from its centre to the front
    // edge, which is half the depth.
    EXPECT_NEAR(front.center.z - 2, footprint.z / 2, 1e-3f);
    EXPECT_NEAR(front.Size().x, footprint.x, 1e-3f);

    // Width and depth follow the gate; the height given is the scale itself.
    buoy->SetSize({footprint.x * 3, 2, footprint.z * 2});
    EXPECT_NEAR(object.GetTransform().LocalScale().x, 3, 1e-4f);
    EXPECT_FLOAT_EQ(object.GetTransform().LocalScale().y, 2);
    EXPECT_NEAR(object.GetTransform().LocalScale().z, 2, 1e-4f);
    buoy->SetPosition({4, 0, 2});
    // The buoy is set 0.05 above the height it is given, so its position does not read back
    // unchanged.
    EXPECT_FLOAT_EQ(buoy->Position().y, 0.05f);

    // Fading scales the alpha of its own copies of the materials; a colour is only kept.
    const auto renderer = buoy->renderers.front();
    const engine::Color before = renderer->SharedMaterial()->GetColor("_Color");
    // The alpha is scaled from the original value, not replaced, so a translucent material keeps
    // its proportion.
    buoy->SetVisibility(0.25f);
    EXPECT_NEAR(renderer->SharedMaterial()->GetColor("_Color").a, before.a * 0.25f, 1e-4f);
    buoy->SetColor(engine::Color(0, 1, 0, 1));
    EXPECT_EQ(buoy->Color(), engine::Color(0, 1, 0, 1));
    EXPECT_NEAR(renderer->SharedMaterial()->GetColor("_Color").g, before.g, 1e-4f);
    // A second buoy must not share the faded material, or fading one gate would fade all the
    // others.
    const auto fresh = engine::Instantiate(*original).GetComponent<ParticleWaypointVisualBuoy>();
    EXPECT_NE(fresh->renderers.front()->SharedMaterial(), renderer->SharedMaterial());
}

TEST_F(WaypointVisualTest, AColumnIsMeasuredByItsSkinnedMeshesWhenItHasThem) {
    for (const bool skinned : {true, false}) {
        engine::SceneObject& object = engine::SceneObject::Create("Column");
        object.AddComponent<engine::MeshRenderer>().SetMesh(engine::Mesh::Cube());
        if (skinned) {
            engine::SceneObject& body = engine::SceneObject::Create("Body", &object.GetTransform());
            body.GetTransform().SetLocalScale({2, 4, 2});
            body.AddComponent<engine::SkinnedMeshRenderer>().SetSharedMesh(engine::Mesh::Cube());
        }
        // The column is added after the meshes, because its size is measured from what is already
        // on the object.
        const auto& column = object.AddComponent<ParticleWaypointVisualColumn>();
        // The reported size is 0.895 of the measured one: 4 m of skinned height become 3.58, and
        // the plain unit cube becomes 0.895.
        const engine::Vector3 expected = (skinned ? engine::Vector3(2, 4, 2) : engine::Vector3(1)) * 0.895f;
        EXPECT_NEAR(column.Size().x, expected.x, 1e-4f) << skinned;
        EXPECT_NEAR(column.Size().y, expected.y, 1e-4f) << skinned;
    }
}

TEST_F(WaypointVisualTest, AMeshMarkerFadesLikeTheOthersButTakesNoHighlightAndNoColour) {
    engine::SceneObject& object = engine::SceneObject::Create("Marker");
    auto& mesh = object.AddComponent<engine::MeshRenderer>();
    mesh.SetMesh(engine::Mesh::Cube());
    auto material = std::make_shared<engine::Material>();
    material->SetColor("_TintColor", engine::Color(1, 0.5f, 0, 0.8f));
    mesh.SetSharedMaterial(material);
    FBXWaypointVisual& marker = object.AddComponent<FBXWaypointVisual>(
        [&](FBXWaypointVisual& made) { made.renderers = {engine::Ref<engine::Renderer>(&mesh)}; });
    EXPECT_EQ(marker.DefaultColor(), engine::Color(1, 0.5f, 0, 0.8f)) << "taken from the material";
    // The marker works on its own copy, so the material handed in keeps its alpha while the marker
    // fades.
    EXPECT_NE(mesh.SharedMaterial(), material);
    marker.SetVisibility(0.5f);
    // Half of the material's own alpha of 0.8.
    EXPECT_NEAR(mesh.SharedMaterial()->GetColor("_TintColor").a, 0.4f, 1e-5f);
    marker.SetColor(engine::Color(0, 0, 1, 1));
    // The blue was not taken over: red still reads 1 from the material's own colour.
    EXPECT_NEAR(mesh.SharedMaterial()->GetColor("_TintColor").r, 1, 1e-5f);
    marker.SetVisibility(1);
    // Even at full visibility no highlight is made.
    EXPECT_FALSE(marker.highlightInstance);
    EXPECT_NEAR(marker.Size().x, 1, 1e-4f);
}

TEST_F(WaypointVisualTest, TheCarIsMeasuredUnturnedWithItsTrailerBehindIt) {
    engine::SceneObject::Create("Match").AddComponent<GameManager>();
    engine::SceneObject& root = engine::SceneObject::Create("CarRoot");
    root.GetTransform().SetPosition({30, 2, -7});
    root.GetTransform().SetEulerAngles({0, 90, 0});
    engine::SceneObject& body = Cube("Body");
    body.SetActive(true);
    // Keeping the local pose makes the body take on the root's place and quarter turn, instead of
    // staying where it was in the world.
    body.GetTransform().SetParent(root.GetTransform(), engine::Keep::LocalPose);
    body.GetTransform().SetLocalScale({2, 1, 4});
    auto& car = body.AddComponent<Vehicle>();
    GameManager::Instance()->SetVehicle(car);
    // Held by reference, so the checks further down see each new measurement without asking again.
    const VehicleSize& size = GameManager::Instance()->VehicleSize();
    // Turned a quarter round in the world, the car is still 2 m wide and 4 m long.
    EXPECT_NEAR(size.cabBounds.Size().x, 2, 1e-4f);
    EXPECT_NEAR(size.cabBounds.Size().z, 4, 1e-4f);
    // The centre is near 0 although the root stands at (30, 2, -7), so the bounds are in the car's
    // own space and not in the world's.
    EXPECT_NEAR(engine::Length(size.cabBounds.center), 0, 1e-4f);

    engine::SceneObject& towed = Cube("Trailer");
    towed.SetActive(true);
    towed.GetTransform().SetParent(root.GetTransform(), engine::Keep::LocalPose);
    towed.GetTransform().SetLocalPosition({0, 0, -5});
    towed.GetTransform().SetLocalScale({2, 1, 4});
    GameManager::Instance()->SetTrailer(towed.AddComponent<Vehicle>());
    ASSERT_EQ(size.trailersBounds.size(), 1u);
    // The car reaches from -2 to 2 and the trailer, centred at -5, from -7 to -3. Together they
    // span -7 to 2, the gap between them included.
    EXPECT_NEAR(size.totalBounds.Size().z, 9, 1e-4f) << "from the trailer's tail to the car's nose";
    EXPECT_NEAR(size.totalBounds.Size().x, 2, 1e-4f);

    // A car taken over anew is measured alone.
    GameManager::Instance()->SetVehicle(car);
    EXPECT_TRUE(size.trailersBounds.empty());
    EXPECT_NEAR(size.totalBounds.Size().z, 4, 1e-4f);
}

/// A buoy on the water in front of a camera, drawn offscreen.
class BuoyPictureTest : public engine::DrawingTest {
protected:
    // The picture's size must be set before the base class's set-up, which can use only what is
    // there when it runs.
    void SetUp() override {
        options.width = 480;
        options.height = 320;
        DrawingTest::SetUp();
        RegisterGameTypes();
    }
};

TEST_F(BuoyPictureTest, TheBuoyShowsItsFloatMastAndLampInsideItsOutline) {
    auto& cameraObject = engine::SceneObject::Create("Camera");
    cameraObject.GetTransform().SetPosition({0, 3.2f, -5});
    cameraObject.GetTransform().LookAt({0, 0.8f, 0});
    auto& camera = cameraObject.AddComponent<engine::Camera>([](engine::Camera& c) {
        c.clearMode = engine::ClearMode::Color;
        c.backgroundColor = engine::Color(0.16f, 0.42f, 0.62f);
    });
    auto& sun = engine::SceneObject::Create("Sun");
    sun.GetTransform().SetEulerAngles({50, 30, 0});
    sun.AddComponent<engine::Light>();
    const auto original = engine::Resources::LoadTemplate("Prefabs/Particles/WayPointBuoy");
    ASSERT_TRUE(original);
    engine::SceneObject& object = engine::Instantiate(*original);
    auto buoy = object.GetComponent<ParticleWaypointVisualBuoy>();
    buoy->SetSize({2.4f, 1, 2.4f});
    buoy->SetPosition({0, 0, 0});
    buoy->SetVisibility(1);
    RunFrames(3);
    // SaveFrame and PixelAt are given no picture, so the fixture's frame has to be filled before
    // either is called.
    frame = engine::Engine::System<engine::Window>().ReadFrame();
    SaveFrame("waypoint_buoy");

    // Projects a world point to the screen and compares the pixel there. Each channel may be off
    // by up to 69, which leaves room for lighting and blending while still telling the parts'
    // colours apart.
    const auto near = [&](engine::Vector3 world, int r, int g, int b) {
        const engine::Color32 pixel = PixelAt(ScreenOf(camera, world));
        return std::abs(pixel.r - r) < 70 && std::abs(pixel.g - g) < 70 && std::abs(pixel.b - b) < 70;
    };
    // Read back instead of assumed, because the buoy is set slightly above the position it was
    // given.
    const engine::Vector3 at = buoy->Position();
    EXPECT_TRUE(near(at + engine::Vector3(0, 0.35f, 0), 255, 74, 30)) << "the red float";
    EXPECT_TRUE(near(at + engine::Vector3(0, 2.1f, 0), 255, 210, 60)) << "the lamp";
    // This is the camera's background colour in bytes, for example 0.42 * 255 = 107, so nothing
    // was drawn at that point.
    EXPECT_TRUE(near(at + engine::Vector3(0, 5, 0), 41, 107, 158)) << "the water above the lamp";
    const engine::Vector3 footprint = buoy->Size();
    // The camera looks from negative z, so the outline's near edge lies at minus half the depth.
    EXPECT_TRUE(near(at + engine::Vector3(footprint.x * 0.25f, 0, -footprint.z / 2), 255, 226, 60)) << "the outline";
}

} // namespace
} // namespace holdvane
