/*
 * Loads the showcase scene, lets it run, and checks the picture by comparing colours at places
 * where known world points land on the screen. The fixture's SetUp reads the frame and finds the
 * main camera; the tests then project points through that camera and look them up in the stored
 * frame. The thresholds are loose, because they test relations such as redder, darker or closer to
 * the fog, not exact colours.
 */
#include "engine/render/camera.h"
#include "engine/render/particle_system.h"
#include "engine/render/window.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "render_test_support.h"

namespace engine {
namespace {

int Difference(const Color32& a, const Color32& b) {
    return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
}

// Each test starts with a freshly loaded scene. The 40 frames come before the read so that moving
// things such as the sparks are under way in the picture.
class ShowcaseSceneTest : public DrawingTest {
protected:
    void SetUp() override {
        DrawingTest::SetUp();
        ASSERT_TRUE(LoadScene("showcase"));
        RunFrames(40);
        frame = Engine::System<Window>().ReadFrame();
        SaveFrame("showcase");
        camera = Camera::Main();
        ASSERT_TRUE(camera);
    }

    // Looks in the stored frame, so a test that changes the scene must read a new frame first.
    Color32 At(const Vector3& world) const { return PixelAt(ScreenOf(*camera, world)); }

    Ref<Camera> camera;
};

TEST_F(ShowcaseSceneTest, ShowsTheWorldTheRightWayRound) {
    // The red block stands at +x, the blue one at -x; the sky is above the ground, and z runs away from the camera.
    const Vector2 red = ScreenOf(*camera, {4, 1, 2.5f});
    const Vector2 blue = ScreenOf(*camera, {-4, 1, 2.5f});
    EXPECT_GT(red.x, blue.x + 50);
    const Color32 redPixel = PixelAt(red), bluePixel = PixelAt(blue);
    EXPECT_GT(redPixel.r, redPixel.b + 60) << "red block";
    EXPECT_GT(bluePixel.b, bluePixel.r + 60) << "blue block";
    const Color32 sky = PixelAt(160, 175), ground = PixelAt(160, 5);
    EXPECT_GT(sky.b, sky.r) << "sky at the top";
    EXPECT_GT(ground.g, ground.b) << "grass at the bottom";
    EXPECT_GT(ScreenOf(*camera, {0, 2, 10}).y, ScreenOf(*camera, {0, 2, 3}).y) << "farther is higher on the ground";
}

TEST_F(ShowcaseSceneTest, BlocksThrowTheirShadowsAwayFromTheSun) {
    // The low sun shines towards -x and +z, so each block's shadow lies behind it on the left.
    const Color32 lit = At({6.5f, 0, 6});
    for (const Vector3& shadowed : {Vector3(2, 0, 6), Vector3(-6.2f, 0, 6)}) {
        const Color32 pixel = At(shadowed);
        EXPECT_LT(Brightness(pixel) + 50, Brightness(lit)) << shadowed.x;
        EXPECT_GT(pixel.g, pixel.r) << "still grass, only darker";
    }
    // In front of the blocks, towards the sun, the grass is lit.
    EXPECT_NEAR(Brightness(At({-2, 0, 0})), Brightness(lit), 30);
}

TEST_F(ShowcaseSceneTest, FarBlocksFadeIntoTheFog) {
    const Color32 fog(212, 228, 240);
    const Color32 far = At({3, 2, 75});
    const Color32 near = At({4, 1, 2.5f});
    // A pixel of (180, 200, 220), for example, differs by 32 + 28 + 20 = 80 and counts as faded.
    EXPECT_LT(Difference(far, fog), 120);
    EXPECT_GT(Difference(near, fog), 200);
}

TEST_F(ShowcaseSceneTest, SparksShowWhileTheyFly) {
    const Ref<SceneObject> sparks = Scenes::FindObject("Sparks");
    ASSERT_TRUE(sparks);
    ASSERT_GT(sparks->GetComponent<ParticleSystem>()->ParticleCount(), 20);
    const Vector2 where = ScreenOf(*camera, {-1.8f, 1.4f, 5});
    // Kept as a copy, because frame is overwritten by the picture without sparks.
    const std::vector<Color32> with = frame;
    sparks->SetActive(false);
    RunFrames(1);
    frame = Engine::System<Window>().ReadFrame();
    int changed = 0;
    for (int dy = -12; dy <= 12; ++dy)
        for (int dx = -12; dx <= 12; ++dx) {
            // Rows are 320 pixels wide. The row is cut to a whole number before it is multiplied:
            // a y of 60.7 gives 60 * 320, while multiplying first would shift the place by 224
            // columns.
            const std::size_t index =
                static_cast<std::size_t>(where.y + dy) * 320 + static_cast<std::size_t>(where.x + dx);
            changed += Difference(with.at(index), frame.at(index)) > 30;
        }
    EXPECT_GT(changed, 10);
}

} // namespace
} // namespace engine
