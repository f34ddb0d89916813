#include "engine/render/camera.h"
#include "engine/render/window.h"
#include "engine/scene/scene_object.h"
#include "render_test_support.h"

#include <cstdlib>

namespace engine {
namespace {

class WindowTest : public DrawingTest {
protected:
    WindowTest() { options.video = EngineOptions::Video::Window; }

    void SetUp() override {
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
    window.Resized.Add(&listener, [&](Vector2Int size) { reported = size; });
    window.SetSize({200, 100});
    EXPECT_EQ(window.Size(), Vector2Int(200, 100));
    EXPECT_EQ(reported, Vector2Int(200, 100));
    RunFrames(1);
    EXPECT_EQ(window.ReadFrame().size(), 200u * 100u);
}

} // namespace
} // namespace engine
