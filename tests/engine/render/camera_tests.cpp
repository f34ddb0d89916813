/*
 * Checks how a camera maps between world, viewport and screen space, and how the set of cameras is
 * ordered and searched. Make places a camera at (1, 2, -10) in a 400 x 200 window, so expected
 * values follow by hand from that position and size. No picture is read here: the tests ask the
 * camera for points, rays and matrices and compare numbers.
 */
#include "engine/render/camera.h"
#include "engine/render/window.h"
#include "engine/scene/scene_object.h"
#include "support/engine_test.h"

namespace engine {
namespace {

class CameraTest : public EngineTest {
protected:
    // GoogleTest constructs the fixture before it calls SetUp, so the size is in the options by
    // then. The middle of this window is pixel (200, 100), which the expected values below rely
    // on.
    CameraTest() {
        options.width = 400;
        options.height = 200;
    }

    // The camera is not rotated and looks along +Z, so (1, 2, 0) lies 10 units straight ahead. The
    // settings go in through the callback given to AddComponent. The reference returned is to a
    // component of the scene object, so it must not be used after that object is destroyed.
    Camera& Make(bool orthographic) {
        SceneObject& object = SceneObject::Create("Camera");
        object.GetTransform().SetPosition({1, 2, -10});
        return object.AddComponent<Camera>([&](Camera& camera) {
            camera.orthographic = orthographic;
            camera.orthographicSize = 4;
        });
    }
};

TEST_F(CameraTest, SeesXRightYUpAndZAway) {
    for (const bool orthographic : {false, true}) {
        Camera& camera = Make(orthographic);
        const Vector3 center = camera.WorldToScreenPoint({1, 2, 0});
        EXPECT_NEAR(center.x, 200, 1e-3f);
        EXPECT_NEAR(center.y, 100, 1e-3f);
        EXPECT_NEAR(center.z, 10, 1e-4f) << "distance in front";
        EXPECT_GT(camera.WorldToScreenPoint({2, 2, 0}).x, center.x);
        EXPECT_GT(camera.WorldToScreenPoint({1, 3, 0}).y, center.y);
        EXPECT_LT(camera.WorldToScreenPoint({1, 2, -5}).z, 10);
        // Takes this pass's camera away before the orthographic pass makes its own.
        Destroy(Ref<SceneObject>(camera.Object()));
    }
}

TEST_F(CameraTest, ProjectsAndUnprojectsEitherWay) {
    const Vector3 points[] = {{0, 0, 5}, {3, -1, 20}, {-2, 4, 1}};
    for (const bool orthographic : {false, true}) {
        Camera& camera = Make(orthographic);
        camera.GetTransform().SetEulerAngles({10, 30, 5});
        for (const Vector3& point : points) {
            // The z of a screen point carries the distance in front of the camera, which is what
            // makes the way back unique. All three points stay in front of the camera even with
            // its rotation.
            const Vector3 back = camera.ScreenToWorldPoint(camera.WorldToScreenPoint(point));
            EXPECT_NEAR(Distance(back, point), 0, 1e-3f) << orthographic;
            const Vector3 viewport = camera.WorldToViewportPoint(point);
            EXPECT_NEAR(Distance(camera.ViewportToWorldPoint(viewport), point), 0, 1e-3f);
        }
        // The matrices agree with the point mappings.
        const Vector4 clip = camera.ProjectionMatrix() * camera.WorldToCameraMatrix() * Vector4(points[1], 1);
        const Vector3 viewport = camera.WorldToViewportPoint(points[1]);
        // Dividing by w gives -1 to 1 across the view, while viewport coordinates run from 0 to 1.
        // A clip ratio of 0 becomes 0.5, the middle, and 1 becomes the far edge at 1.
        EXPECT_NEAR(clip.x / clip.w * 0.5f + 0.5f, viewport.x, 1e-4f);
        EXPECT_NEAR(clip.y / clip.w * 0.5f + 0.5f, viewport.y, 1e-4f);
        Destroy(Ref<SceneObject>(camera.Object()));
    }
}

TEST_F(CameraTest, ARayThroughAPixelPassesThroughWhatShowsThere) {
    Camera& camera = Make(false);
    const Vector3 target{4, 0, 12};
    const Vector3 screen = camera.WorldToScreenPoint(target);
    const Ray ray = camera.ScreenPointToRay({screen.x, screen.y});
    EXPECT_NEAR(Length(ray.direction), 1, 1e-5f);
    // With a direction of length 1, this dot product is the distance along the ray to the point
    // nearest the target. That point coincides with the target only if the ray really passes
    // through it.
    const float along = Dot(target - ray.origin, ray.direction);
    EXPECT_NEAR(Distance(ray.GetPoint(along), target), 0, 1e-3f);
}

TEST_F(CameraTest, DrawsInDepthOrderAndPrefersTheMainCamera) {
    // The camera with the greater depth is made first, so a list in order of creation would fail.
    // It also carries the tag, so Main cannot pass by just taking the first of the sorted list.
    Camera& late = Make(false);
    late.depth = 5;
    Camera& early = Make(false);
    early.depth = -1;
    late.Object().SetTag("MainCamera");
    const auto cameras = Camera::AllCameras();
    ASSERT_EQ(cameras.size(), 2u);
    EXPECT_EQ(cameras[0].Get(), &early);
    EXPECT_EQ(Camera::Main().Get(), &late);
    early.SetEnabled(false);
    EXPECT_EQ(Camera::AllCameras().size(), 1u);
}

TEST_F(CameraTest, AViewportTakesPartOfTheWindow) {
    Camera& camera = Make(false);
    // The right half of a 400 pixel window starts at 200 and is 200 wide, so its middle is at 200
    // + 100 = 300. After the resize to 800 the same fractions give 400 pixels.
    camera.viewport = {0.5f, 0, 0.5f, 1};
    EXPECT_EQ(camera.PixelSize(), Vector2Int(200, 200));
    EXPECT_NEAR(camera.WorldToScreenPoint({1, 2, 0}).x, 300, 1e-3f);
    Engine::System<Window>().NoteResized({800, 200});
    EXPECT_EQ(camera.PixelSize(), Vector2Int(400, 200));
}

} // namespace
} // namespace engine
