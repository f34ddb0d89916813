/*
 * Draws the sample screen offscreen at several window sizes and judges it by the pixels of the
 * finished frame. The test reads one point on the main button, opens the popup, and reads the same
 * point again to see it darkened. Elements are found by path through CanvasDriver, and a machine
 * that cannot draw skips the test.
 */
#include "engine/canvas/canvas_driver.h"
#include "engine/canvas/controls.h"
#include "engine/render/window.h"
#include "engine/resources/resources.h"
#include "engine/scene/scene_object.h"
#include "support/engine_test.h"

#include <cstdlib>

namespace engine {
namespace {

struct ScreenSize {
    int width, height;
};

/// The sample screen of the look's templates, drawn for real. Set HOLDVANE_SCREENSHOTS to a folder to keep the
/// pictures.
class SampleScreenTest : public EngineTest, public ::testing::WithParamInterface<ScreenSize> {
protected:
    // The constructor runs before SetUp, and GetParam() can already be used in it.
    SampleScreenTest() {
        options.video = EngineOptions::Video::Offscreen;
        options.width = GetParam().width;
        options.height = GetParam().height;
    }

    // The frame is stored row by row, so at a width of 1280 the point (100, 2) is entry 2660.
    // Points outside are moved to the nearest edge pixel.
    Color32 PixelAt(const std::vector<Color32>& frame, Vector2 point) const {
        const int x = Clamp(int(point.x), 0, options.width - 1), y = Clamp(int(point.y), 0, options.height - 1);
        return frame[std::size_t(y * options.width + x)];
    }

    // Does nothing unless the folder is set. The size is part of the file name, so the runs do not
    // overwrite each other's pictures.
    void Keep(std::string_view name) {
        if (const char* folder = std::getenv("HOLDVANE_SCREENSHOTS")) {
            const auto file =
                std::filesystem::path(folder) / fmt::format("{}-{}x{}.png", name, options.width, options.height);
            EXPECT_TRUE(Engine::System<Window>().SaveScreenshot(file));
        }
    }
};

TEST_P(SampleScreenTest, ShowsEveryTemplate) {
    SceneObject& screen = Instantiate(Resources::RequireTemplate("Ui/SampleScreen"));
    RunFrames(3);
    if (!Engine::System<Window>().HasGraphics() || log.Contains("There is no shader"))
        GTEST_SKIP() << "no graphics, or no baked shaders, here";
    std::vector<Color32> frame = Engine::System<Window>().ReadFrame();
    // PixelAt indexes by the requested size, so a frame of another size must stop the test here.
    ASSERT_EQ(frame.size(), std::size_t(options.width * options.height));

    // The main button shows the warm accent; the list and the toggles are there to be found.
    const auto play = CanvasDriver::ScreenCenter(*CanvasDriver::Find("Menu/Play"));
    ASSERT_TRUE(play);
    const Color32 accent = PixelAt(frame, *play + Vector2(-60, 20));
    // Bounds rather than an exact colour: strong red, and well above the blue.
    EXPECT_GT(accent.r, 200);
    EXPECT_GT(accent.r, accent.b + 100);
    EXPECT_TRUE(CanvasDriver::Find("Row3"));
    EXPECT_TRUE(CanvasDriver::Find("Voice"));
    Keep("sample");

    screen.GetTransform().Find("Popup")->Object().SetActive(true);
    RunFrames(3);
    frame = Engine::System<Window>().ReadFrame();
    // The scrim darkens what lies below the popup.
    const Color32 dimmed = PixelAt(frame, *play + Vector2(-60, 20));
    EXPECT_LT(dimmed.r, accent.r / 2);
    Keep("popup");
    EXPECT_TRUE(CanvasDriver::Click("Popup/Window/Answers/Confirm"));
}

// The shapes are 16:9, 20:9 and 4:3. The size becomes the test's name, so each may be listed once.
INSTANTIATE_TEST_SUITE_P(Sizes, SampleScreenTest,
                         ::testing::Values(ScreenSize{1280, 720}, ScreenSize{2400, 1080}, ScreenSize{1024, 768}),
                         [](const auto& info) { return fmt::format("{}x{}", info.param.width, info.param.height); });

} // namespace
} // namespace engine
