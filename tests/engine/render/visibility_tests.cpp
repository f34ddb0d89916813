/*
 * Tests which renderers the cameras see, and when objects are told about it. The fixture makes
 * cameras and cube blocks that carry a Watcher; the tests move, mask or disable them, run frames,
 * and then compare notices and visibility flags. Visibility is worked out as a frame runs, so each
 * change needs a RunFrames before it can be checked.
 */
#include "engine/render/camera.h"
#include "engine/render/graphics.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/static_batching.h"
#include "engine/scene/scene_object.h"
#include "support/engine_test.h"

namespace engine {
namespace {

/// Counts its object's visibility notices.
class Watcher : public Component {
public:
    // Counters rather than flags, so that a notice sent twice or in every frame shows up as a
    // wrong number.
    int shown = 0;
    int hidden = 0;

    void OnBecameVisible() override { ++shown; }
    void OnBecameInvisible() override { ++hidden; }
};

class VisibilityTest : public EngineTest {
protected:
    // The camera stays at the origin looking along +z, so blocks with positive z are ahead of it.
    Camera& MakeCamera() {
        SceneObject& object = SceneObject::Create("Camera");
        return object.AddComponent<Camera>();
    }

    SceneObject& MakeBlock(const Vector3& position, int layer = 0) {
        SceneObject& object = SceneObject::Create("Block");
        object.SetLayer(layer);
        object.GetTransform().SetPosition(position);
        object.AddComponent<MeshRenderer>([](MeshRenderer& renderer) { renderer.SetMesh(Mesh::Cube()); });
        object.AddComponent<Watcher>();
        return object;
    }
};

TEST_F(VisibilityTest, TellsWhenSomeCameraFirstSeesAndLastLosesAnObject) {
    Camera& camera = MakeCamera();
    SceneObject& ahead = MakeBlock({0, 0, 10});
    SceneObject& behind = MakeBlock({0, 0, -10});
    RunFrames(2);
    auto& aheadWatcher = *ahead.GetComponent<Watcher>();
    auto& behindWatcher = *behind.GetComponent<Watcher>();
    // Two frames have run but only one notice came: it is sent on the change, not for each frame
    // in view.
    EXPECT_EQ(aheadWatcher.shown, 1);
    EXPECT_EQ(behindWatcher.shown, 0);
    EXPECT_TRUE(ahead.GetComponent<MeshRenderer>()->IsVisible());

    camera.GetTransform().SetEulerAngles({0, 180, 0});
    RunFrames(2);
    EXPECT_EQ(aheadWatcher.hidden, 1);
    EXPECT_EQ(behindWatcher.shown, 1);

    // A second camera that still sees it keeps it visible.
    MakeCamera();
    // The first camera still looks backwards while this one looks ahead, so both blocks are now
    // visible.
    RunFrames(1);
    EXPECT_EQ(aheadWatcher.shown, 2);
    // Only the block behind loses its last camera; the one ahead keeps the second camera and gets
    // no further notice.
    camera.SetEnabled(false);
    RunFrames(1);
    EXPECT_EQ(behindWatcher.hidden, 1);
    EXPECT_EQ(aheadWatcher.hidden, 1);
}

TEST_F(VisibilityTest, ACameraSeesOnlyTheLayersOfItsMaskAndOnlyItsFrustum) {
    Camera& camera = MakeCamera();
    camera.cullingMask = LayerMask::Only(3);
    SceneObject& other = MakeBlock({0, 0, 10}, 0);
    SceneObject& wanted = MakeBlock({0, 0, 10}, 3);
    SceneObject& beyond = MakeBlock({0, 0, 2000}, 3);
    // About 72 degrees off the viewing axis, well outside the frustum though near enough in depth.
    SceneObject& aside = MakeBlock({30, 0, 10}, 3);
    RunFrames(1);
    EXPECT_FALSE(other.GetComponent<MeshRenderer>()->IsVisible());
    EXPECT_TRUE(wanted.GetComponent<MeshRenderer>()->IsVisible());
    EXPECT_FALSE(beyond.GetComponent<MeshRenderer>()->IsVisible()) << "past the far plane";
    EXPECT_FALSE(aside.GetComponent<MeshRenderer>()->IsVisible());
    // Three blocks are unseen but two are counted: the one left out by its layer is not a culled
    // renderer.
    EXPECT_EQ(Graphics::LastFrame().culledRenderers, 2);
}

TEST_F(VisibilityTest, ABlockThatMovesIntoViewIsSeenByItsNewBounds) {
    MakeCamera();
    SceneObject& block = MakeBlock({0, 0, -5});
    // This frame runs with the block behind the camera, so the next one passes only if the bounds
    // follow the move.
    RunFrames(1);
    block.GetTransform().SetPosition({0, 0, 5});
    RunFrames(1);
    EXPECT_EQ(block.GetComponent<Watcher>()->shown, 1);
    // Scaled up, a block whose centre is out of view still reaches into it.
    block.GetTransform().SetPosition({0, 0, -3});
    block.GetTransform().SetLocalScale(Vector3(10));
    RunFrames(1);
    EXPECT_TRUE(block.GetComponent<MeshRenderer>()->IsVisible());
}

TEST_F(VisibilityTest, StaticBatchingJoinsBlocksOfOneMaterialAndKeepsTheirVisibility) {
    MakeCamera();
    SceneObject& root = SceneObject::Create("Level");
    const auto stone = std::make_shared<Material>();
    const auto glass = std::make_shared<Material>();
    for (int i = 0; i < 6; ++i) {
        SceneObject& block = MakeBlock({static_cast<float>(i), 0, 10});
        block.GetTransform().SetParent(root.GetTransform());
        block.GetComponent<MeshRenderer>()->SetSharedMaterial(i < 4 ? stone : glass);
    }
    // Returns how many renderers were joined, not how many batches came out.
    EXPECT_EQ(StaticBatching::Combine(root), 6);
    int batches = 0;
    // The blocks' own renderers remain but are marked as batched; those without the mark are the
    // joined ones that stand for them.
    for (const Ref<MeshRenderer>& renderer : root.GetComponentsInChildren<MeshRenderer>())
        if (!renderer->IsBatched()) {
            ++batches;
            // A cube has 24 vertices, four for each of its six faces, so four stone blocks give 96
            // and two glass ones 48.
            EXPECT_EQ(renderer->GetMesh()->VertexCount() % 24, 0);
        }
    EXPECT_EQ(batches, 2);
    RunFrames(1);
    // A joined block still answers for its own visibility, although another renderer draws it.
    EXPECT_TRUE(root.GetTransform().Child(0).GetComponent<MeshRenderer>()->IsVisible());
    EXPECT_EQ(StaticBatching::Combine(root), 0) << "nothing is joined twice";
}

} // namespace
} // namespace engine
