/*
 * Tests that a mesh bound to bones moves with them, first by reading baked vertices and then by
 * looking at drawn pixels. Strip builds the object, its two bones and a four-vertex mesh; the
 * tests move or destroy bones and bake or draw again. Baked vertices are in world space, so
 * expected places are written in the strip's own space and passed through its transform where it
 * is turned.
 */
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/skinned_mesh_renderer.h"
#include "engine/render/window.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "render_test_support.h"

namespace engine {
namespace {

/// A strip 2 m wide and 5 m tall whose lower corners hang on one bone and whose upper ones on another, bound where
/// the bones stand when it is made.
struct Strip {
    // References to objects that the scene holds; Strip does not own them. The constructor
    // initialises the members in this order, and the later ones use object, so it must stay first.
    SceneObject& object;
    SkinnedMeshRenderer& renderer;
    Transform& lower;
    Transform& upper;

    // The order of steps matters. The object and its bones must be in place before the bind poses
    // are taken, and the vertices must be set before the weights, whose number has to match them.
    // Moving a bone afterwards is what bends the strip.
    explicit Strip(const Vector3& position, const Quaternion& rotation = Quaternion(1, 0, 0, 0),
                   std::vector<BoneWeight> weights = {})
        : object(SceneObject::Create("Strip")), renderer(object.AddComponent<SkinnedMeshRenderer>()),
          lower(SceneObject::Create("Lower", Ref<Transform>(&object.GetTransform())).GetTransform()),
          upper(SceneObject::Create("Upper", Ref<Transform>(&object.GetTransform())).GetTransform()) {
        object.GetTransform().SetPosition(position);
        object.GetTransform().SetRotation(rotation);
        upper.SetLocalPosition({0, 5, 0});
        auto mesh = std::make_shared<Mesh>();
        const Vector3 vertices[]{{-1, 0, 0}, {1, 0, 0}, {-1, 5, 0}, {1, 5, 0}};
        const int triangles[]{0, 1, 2, 1, 3, 2};
        mesh->SetVertices(vertices);
        mesh->SetTriangles(triangles);
        mesh->RecalculateNormals();
        // The lower two vertices keep bone index 0 and the upper two get index 1, each with its
        // full weight on that one bone.
        if (weights.empty()) {
            weights.resize(4);
            weights[0].weight0 = weights[1].weight0 = 1;
            weights[2].boneIndex0 = weights[3].boneIndex0 = 1;
            weights[2].weight0 = weights[3].weight0 = 1;
        }
        mesh->SetBoneWeights(weights);
        // A bind pose takes a vertex from the object's space into its bone's space. The corner
        // (-1, 5, 0) becomes (-1, 0, 0) for the upper bone, which stands at (0, 5, 0).
        const Matrix4 poses[]{lower.WorldToLocal() * object.GetTransform().LocalToWorld(),
                              upper.WorldToLocal() * object.GetTransform().LocalToWorld()};
        mesh->SetBindPoses(poses);
        renderer.SetSharedMesh(mesh);
        // The order must match the bind poses and the indices in the weights: 0 is lower, 1 is
        // upper.
        renderer.SetBones({Ref<Transform>(&lower), Ref<Transform>(&upper)});
    }
};

class SkinningTest : public EngineTest {};

TEST_F(SkinningTest, VerticesFollowTheirBonesByTheirWeights) {
    // The two weights add up to 0.5 only, so they must be scaled to a half each; used as they are,
    // they would pull the vertex towards the origin.
    BoneWeight half;
    half.boneIndex0 = 0;
    half.weight0 = 0.25f;
    half.boneIndex1 = 1;
    half.weight1 = 0.25f;
    BoneWeight heavy; // one bone, a weight above 1: the vertex still sits on its bone, not beyond it
    heavy.weight0 = 3.5f;
    BoneWeight top;
    top.boneIndex0 = 1;
    top.weight0 = 1;
    Strip strip({10, 0, 0}, AngleAxis(90, Axis::up), {half, heavy, top, top});
    const Mesh* bound = strip.renderer.Bake();
    ASSERT_TRUE(bound);
    ASSERT_TRUE(strip.renderer.CanSkin());
    // As bound, every vertex is where the object alone puts it.
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(Approximately(bound->Vertices()[i], strip.object.GetTransform().TransformPoint(
                                                            strip.renderer.SharedMesh()->Vertices()[i])))
            << i;

    // The strip is turned about the up axis only, so 2 up in the world is also 2 up in its own
    // space: the top corners go from y 5 to y 7.
    strip.upper.SetPosition(strip.upper.Position() + Vector3(0, 2, 0));
    strip.lower.SetLocalRotation(AngleAxis(90, Axis::forward));
    const Mesh* bent = strip.renderer.Bake();
    const Transform& own = strip.object.GetTransform();
    EXPECT_TRUE(Approximately(bent->Vertices()[2], own.TransformPoint({-1, 7, 0})));
    EXPECT_TRUE(Approximately(bent->Vertices()[3], own.TransformPoint({1, 7, 0})));
    EXPECT_TRUE(Approximately(bent->Vertices()[1], own.TransformPoint({0, 1, 0})))
        << "turned a quarter about the lower bone";
    // Half on each: the middle of (0, -1, 0) under the turned lower bone and (-1, 2, 0) under the raised upper one.
    EXPECT_TRUE(Approximately(bent->Vertices()[0], own.TransformPoint({-0.5f, 0.5f, 0})));
    EXPECT_EQ(bent->TriangleCount(), 2);
    EXPECT_TRUE(Approximately(strip.renderer.SharedMesh()->Vertices()[2], Vector3(-1, 5, 0)))
        << "the shared mesh stays";
}

TEST_F(SkinningTest, WithoutItsBonesOrFittingWeightsTheMeshIsDrawnAsItIs) {
    Strip strip({0, 0, 3});
    strip.upper.SetPosition({0, 20, 3});
    ASSERT_TRUE(strip.renderer.CanSkin());
    // The upper bone went from y 5 to y 20 and took the corner (1, 5, 0) along; the strip's own z
    // of 3 is added.
    EXPECT_TRUE(Approximately(strip.renderer.Bake()->Vertices()[3], Vector3(1, 20, 3)));
    // With one bone gone the whole mesh falls back to the object's transform, so the corner
    // returns to y 5.
    DestroyImmediately(Ref<SceneObject>(&strip.upper.Object()));
    EXPECT_FALSE(strip.renderer.CanSkin());
    EXPECT_TRUE(Approximately(strip.renderer.Bake()->Vertices()[3], Vector3(1, 5, 3)));

    Mesh& mesh = *strip.renderer.SharedMesh();
    const BoneWeight three[3]{};
    // The misfit is refused with one error, and the four weights set before stay in place.
    mesh.SetBoneWeights(three);
    EXPECT_EQ(log.Take(LogLevel::Error).size(), 1u) << "three weights for four vertices";
    EXPECT_EQ(mesh.BoneWeights().size(), 4u);
    const Vector3 fewer[]{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    mesh.SetVertices(fewer);
    EXPECT_TRUE(mesh.BoneWeights().empty()) << "weights that no longer fit go with the old vertices";
}

class SkinnedDrawTest : public DrawingTest {};

TEST_F(SkinnedDrawTest, TheStripIsDrawnWhereItsBonesBendIt) {
    SceneObject& eye = SceneObject::Create("Camera");
    Camera& camera = eye.AddComponent<Camera>([](Camera& c) {
        c.clearMode = ClearMode::Color;
        c.backgroundColor = Color::black;
    });
    // Turned to face the camera, which looks along +z from the origin.
    Strip strip({0, -2.5f, 8}, AngleAxis(180, Axis::up));
    // An unlit material on a black background gives exact channel values, so green is either 255
    // or 0.
    auto material = std::make_shared<Material>("Unlit/Color");
    material->SetColor(Color::green);
    strip.renderer.SetSharedMaterial(material);
    // The top edge now spans x from 1 to 3. At y 2.2, 94% of the way up, the strip covers about
    // 0.88 to 2.88, so the probe at 2 hits it and the one at -0.8 misses.
    strip.upper.SetPosition(strip.upper.Position() + Vector3(2, 0, 0));
    RunFrames();
    frame = Engine::System<Window>().ReadFrame();
    const Color32 green(0, 255, 0);
    EXPECT_EQ(PixelAt(ScreenOf(camera, {0, -2.3f, 8})).g, green.g);
    EXPECT_EQ(PixelAt(ScreenOf(camera, {2, 2.2f, 8})).g, green.g) << "the top leans over with its bone";
    EXPECT_EQ(PixelAt(ScreenOf(camera, {-0.8f, 2.2f, 8})).g, 0) << "and is gone from where it stood";
}

} // namespace
} // namespace engine
