/*
 * Tests a real window on a display: drawing, resizing, reading back and saving a screenshot. The
 * fixture switches the engine from offscreen to window video and skips where there is no display.
 * The tests paint plain colours, so that a pixel tells exactly which frame and which layer it came
 * from.
 */
#include "engine/render/camera.h"
#include "engine/render/graphics.h"
#include "engine/render/texture.h"
#include "engine/render/window.h"
#include "engine/scene/scene_object.h"
#include "render_test_support.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>

namespace engine {
namespace {

class WindowTest : public DrawingTest {
protected:
    // Set in the constructor because SetUp is where the engine is started with these options.
    WindowTest() { options.video = EngineOptions::Video::Window; }

    void SetUp() override {
        // The skip returns from SetUp before the base class runs, so no engine is started without
        // a display.
        if (!std::getenv("DISPLAY"))
            GTEST_SKIP() << "needs a display, such as Xvfb";
        DrawingTest::SetUp();
    }
};

TEST_F(WindowTest, AWindowOnADisplayDrawsAndResizes) {
    Window& window = Engine::System<Window>();
    ASSERT_TRUE(window.IsVisible());
    ASSERT_TRUE(window.HasGraphics());
    SceneObject::Create("Camera").AddComponent<Camera>([](Camera& camera) {
        camera.clearMode = ClearMode::Color;
        camera.backgroundColor = Color(1, 0, 0);
    });
    RunFrames(2);
    frame = window.ReadFrame();
    EXPECT_EQ(PixelAt(10, 10), Color32(255, 0, 0));

    Vector2Int reported;
    Tracked listener;
    // The callback writes through a reference, so reported must outlive the resizing below.
    window.Resized.Add(&listener, [&](Vector2Int size) { reported = size; });
    window.SetSize({200, 100});
    // Size and notice are checked before another frame runs: both must be up to date as soon as
    // SetSize returns.
    EXPECT_EQ(window.Size(), Vector2Int(200, 100));
    EXPECT_EQ(reported, Vector2Int(200, 100));
    RunFrames(1);
    EXPECT_EQ(window.ReadFrame().size(), 200u * 100u);
}

TEST_F(WindowTest, AReadBackAndAScreenshotGiveTheFrameJustShown) {
    // Drawn straight into a double-buffered window, the picture read after showing must be the newest one, not the
    // one before it, nor a blank buffer; and the overlay drawn over the scene must be in it.
    Window& window = Engine::System<Window>();
    ASSERT_TRUE(window.DrawsIntoWindow()) << "a virtual X server's window keeps its picture when shown";
    auto& camera = SceneObject::Create("Camera").AddComponent<Camera>([](Camera& camera) {
        camera.clearMode = ClearMode::Color;
        camera.backgroundColor = Color(1, 0, 0);
    });
    RunFrames(2);
    // Changed after two red frames, so a stale buffer would show red where green is expected.
    camera.backgroundColor = Color(0, 1, 0);
    const OverlayVertex corners[] = {{{0, 0}, {0, 0}, Color32(0, 0, 255)},
                                     {{0, 20}, {0, 1}, Color32(0, 0, 255)},
                                     {{20, 20}, {1, 1}, Color32(0, 0, 255)},
                                     {{20, 0}, {1, 0}, Color32(0, 0, 255)}};
    const std::uint16_t indices[] = {0, 1, 2, 0, 2, 3};
    // Handed over before the frame runs, for that one frame to draw on top of the scene.
    Graphics::DrawOverlay({.vertices = corners, .indices = indices});
    RunFrames(1);
    frame = window.ReadFrame();
    EXPECT_EQ(PixelAt(10, 10), Color32(0, 0, 255)) << "the overlay is in the picture read back";
    EXPECT_EQ(PixelAt(100, 100), Color32(0, 255, 0)) << "the frame just shown, not the one before";
    const std::filesystem::path file = std::filesystem::temp_directory_path() / "window_read_back.png";
    ASSERT_TRUE(window.SaveScreenshot(file));
    const auto picture = Texture2D::Load(file);
    // Removed before the checks that follow, so that a failure there leaves no file behind; the
    // picture is already in memory.
    std::filesystem::remove(file);
    ASSERT_NE(picture, nullptr);
    ASSERT_EQ(picture->Size(), window.Size());
    // The frame's rows start at the bottom left, so a file written upside down would differ here:
    // the blue square would sit in the other corner.
    EXPECT_TRUE(std::ranges::equal(picture->Pixels32(), frame))
        << "the file holds the frame, its rows the right way up";
}

} // namespace
} // namespace engine
