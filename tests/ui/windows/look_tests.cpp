#include "engine/canvas/canvas_driver.h"
#include "engine/render/window.h"
#include "ui/pools/predefined_windows.h"
#include "ui/ui_fixture.h"

#include <cstdlib>

namespace Velmoran::UI {
namespace {

/// The predefined windows drawn for real, on a wide phone's screen. Set HOLDVANE_SCREENSHOTS to a folder to keep the
/// pictures.
class LookTest : public UiTest {
protected:
    LookTest() {
        options.video = engine::EngineOptions::Video::Offscreen;
        options.width = 2400;
        options.height = 1080;
    }
    std::string Config() const override {
        return R"({"servicesFacade": {"initializeCoreAutomatically": false}, "UI": {"mainCanvas": {"renderMode": 0}}})";
    }
    bool Drawn() {
        RunFrames(3);
        return engine::Engine::System<engine::Window>().HasGraphics() && !log.Contains("There is no shader");
    }
    engine::Color32 PixelAt(engine::Vector2 point) {
        const std::vector<engine::Color32> frame = engine::Engine::System<engine::Window>().ReadFrame();
        return frame[std::size_t(int(point.y) * options.width + int(point.x))];
    }
    void Keep(std::string_view name) {
        if (const char* folder = std::getenv("HOLDVANE_SCREENSHOTS")) {
            const auto file = std::filesystem::path(folder) / fmt::format("{}.png", name);
            EXPECT_TRUE(engine::Engine::System<engine::Window>().SaveScreenshot(file));
        }
    }
};

TEST_F(LookTest, LoadingWindowCoversTheWholeScreen) {
    Start();
    auto* loading = dynamic_cast<LoadingWindow*>(ui->PredefinedWindows().LoadingWindow());
    ASSERT_TRUE(loading);
    loading->ShowWithoutTransition();
    loading->SetLoadingProgress(0.4f);
    if (!Drawn())
        GTEST_SKIP() << "no graphics, or no baked shaders, here";
    // The backdrop reaches past the inset windows root to both edges of the wide screen.
    for (const engine::Vector2& point : {engine::Vector2(10, 540), engine::Vector2(2390, 540)}) {
        const engine::Color32 pixel = PixelAt(point);
        EXPECT_LT(pixel.r, 80) << point.x;
        EXPECT_LT(pixel.g, 90) << point.x;
    }
    Keep("loading-window");
}

TEST_F(LookTest, MessageDialogShowsItsTextsOverTheDimmedScreen) {
    Start();
    ui->PredefinedWindows().MessageDialogWindow()->Show("Leave the race?", "Your progress in this round will be lost.",
                                                        {"Leave", "Stay"});
    ASSERT_TRUE(Settle());
    if (!Drawn())
        GTEST_SKIP() << "no graphics, or no baked shaders, here";
    // The main answer wears the accent: its window's switch to interactive reached the button's tint.
    const auto confirm = engine::CanvasDriver::ScreenCenter(*engine::CanvasDriver::Find("Answers/Confirm"));
    ASSERT_TRUE(confirm);
    const engine::Color32 accent = PixelAt(*confirm + engine::Vector2(-80, 0));
    EXPECT_GT(accent.r, 200);
    EXPECT_GT(accent.r, accent.b + 100);
    Keep("message-dialog");
}

} // namespace
} // namespace Velmoran::UI
