/*
 * Checks how the UI fits the screen and spreads its windows over canvases, from bare arithmetic up
 * to a running service. The inset tests call the calculation directly and need no framework. The
 * others call Start and then inspect live objects: the root rectangle and a stretched child, the
 * camera behind the root canvas, and the canvases in use as windows show and hide.
 */
#include "engine/canvas/canvas.h"
#include "engine/canvas/rect_transform.h"
#include "engine/render/camera.h"
#include "engine/scene/scene_object.h"
#include "ui/canvas/canvas_hierarchies.h"
#include "ui/canvas/canvas_utility.h"
#include "ui/canvas/ui_config_node.h"
#include "ui/ui_fixture.h"

#include <gmock/gmock.h>

namespace Velmoran::UI {
namespace {

using ::testing::ElementsAre;

struct InsetCase {
    const char* name;
    engine::Vector2 screen;
    std::function<void(UIConfigNode&)> configure;
    float left, right, bottom;
    engine::Vector2 scaler; ///< the reference resolution the scaler ends with
    bool inset;
};

TEST(SafeAreaInsets, FollowTheScreensElongation) {
    const auto keep = [](UIConfigNode&) {};
    // All rows but the first have a 2400x1080 screen, 480 units wider than the 1920x1080
    // reference. By default that excess is split evenly, 240 a side; a proportion of 1 puts all
    // 480 on the left, and a maximum of 100 bounds each side while the scaler still spans 2400.
    const InsetCase cases[] = {
        {"16:9 as the reference", {1920, 1080}, keep, 0, 0, 0, {1920, 1080}, false},
        {"wide phone", {2400, 1080}, keep, 240, 240, 0, {2400, 1080}, true},
        {"bounded offset",
         {2400, 1080},
         [](UIConfigNode& node) { node.maximumCanvasSafeAreaOffset = 100; },
         100,
         100,
         0,
         {2400, 1080},
         true},
        {"all to the left",
         {2400, 1080},
         [](UIConfigNode& node) { node.safeAreaProportions = 1; },
         480,
         0,
         0,
         {2400, 1080},
         true},
        {"canvas that ignores it",
         {2400, 1080},
         [](UIConfigNode& node) { node.mainCanvas.ignoreSafeArea = true; },
         0,
         0,
         0,
         {1920, 1080},
         false},
        {"screen mode",
         {2400, 1080},
         [](UIConfigNode& node) { node.safeAreaMode = SafeAreaMode::ScreenSafeArea; },
         100,
         60,
         0,
         {2240, 1080},
         true},
    };
    for (const InsetCase& test : cases) {
        UIConfigNode node;
        test.configure(node);
        // The reported safe area is the same in every row, but only the screen mode row follows
        // it: left 100, right 2400 - 100 - 2240 = 60, scaler width 2240. The first row expects
        // zero insets despite it, as the default mode goes by the screen's shape.
        const ScreenInfo screen{test.screen, {100, 0, 2240, 1080}, ""};
        const SafeAreaInsets insets = CanvasUtility::CalculateSafeArea(node.mainCanvas, node, screen);
        EXPECT_FLOAT_EQ(insets.left, test.left) << test.name;
        EXPECT_FLOAT_EQ(insets.right, test.right) << test.name;
        EXPECT_FLOAT_EQ(insets.bottom, test.bottom) << test.name;
        EXPECT_EQ(insets.referenceResolution + insets.scalerPadding, test.scaler) << test.name;
        EXPECT_EQ(insets.inset, test.inset) << test.name;
    }
}

TEST(SafeAreaInsets, ListedDevicesGetABottomInsetInLandscape) {
    UIConfigNode node;
    // The screen has the reference's shape, so the bottom inset comes from the device name alone.
    // The same amount goes into the scaler's vertical padding, while the inset flag stays false.
    const SafeAreaInsets insets =
        CanvasUtility::CalculateSafeArea(node.mainCanvas, node, {{1920, 1080}, {0, 0, 1920, 1080}, "iPhone11,2"});
    EXPECT_FLOAT_EQ(insets.bottom, 134);
    EXPECT_FLOAT_EQ(insets.scalerPadding.y, 134);
    EXPECT_FALSE(insets.inset);
}

struct ScreenCase {
    int width, height;
    float inset;
};

class WindowsRootTest : public UiTest, public ::testing::WithParamInterface<ScreenCase> {
protected:
    // Set in the constructor because googletest builds the fixture, with its parameter already
    // available, before it calls SetUp.
    WindowsRootTest() {
        options.width = GetParam().width;
        options.height = GetParam().height;
    }
};

TEST_P(WindowsRootTest, IsInsetOnScreensWiderThanTheReference) {
    Start();
    auto* transform = dynamic_cast<TransformHierarchy*>(hierarchy);
    ASSERT_TRUE(transform);
    RunFrames();
    const engine::RectTransform& root = *transform->Root();
    // On 2400x1080 the offsets are 240 and -240, leaving 2400 - 480 = 1920; on the reference
    // screen both are 0 and the width is again 1920.
    EXPECT_FLOAT_EQ(root.OffsetMin().x, GetParam().inset);
    EXPECT_FLOAT_EQ(root.OffsetMax().x, -GetParam().inset);
    EXPECT_FLOAT_EQ(root.Size().x, 1920);
    EXPECT_EQ(ui->IsShrankToSafeArea(), GetParam().inset > 0);

    // A backdrop that stretches past the inset reaches the screen's edges again.
    WriteContent("Test/Backdrop.template",
                 R"({"name": "Backdrop", "components": {"RectTransform": {}, "CanvasGroup": {},
        "Velmoran.UI.Window": {"key": "Backdrop"}},
        "children": [{"name": "Fill", "components": {"RectTransform": {}, "Velmoran.UI.SafeAreaStretch": {}}}]})");
    Window* backdrop = ui->LoadAndRegisterWindow("Test/Backdrop");
    ASSERT_TRUE(backdrop);
    backdrop->ShowWithoutTransition();
    RunFrames();
    const auto fill = backdrop->GetTransform().Find("Fill")->Object().GetComponent<engine::RectTransform>();
    // The stretch goes 2 units beyond the edge: -242 for an inset of 240, and -2 where there is no
    // inset to undo.
    EXPECT_FLOAT_EQ(fill->OffsetMin().x, -(GetParam().inset + 2));
}

INSTANTIATE_TEST_SUITE_P(Screens, WindowsRootTest,
                         ::testing::Values(ScreenCase{2400, 1080, 240}, ScreenCase{1920, 1080, 0}));

class CameraCanvasTest : public UiTest {
protected:
    // The mainCanvas section is left out, so its render mode is the default, which the test
    // expects to be Camera.
    std::string Config() const override {
        return R"({"servicesFacade": {"initializeCoreAutomatically": false},
                   "UI": {"uiLayer": 5, "cameraDepth": 12,
                          "predefinedWindowsConfiguration": {"preloadedWindowsPrefabsPaths": []}}})";
    }
};

TEST_F(CameraCanvasTest, DrawsThroughAnOrthographicCameraOfTheUiLayerAlone) {
    Start();
    engine::Camera* camera = ui->Camera();
    ASSERT_TRUE(camera);
    EXPECT_EQ(camera->Object().Name(), "Camera");
    EXPECT_TRUE(camera->GetTransform().IsChildOf(ui->RootObject()->GetTransform()));
    EXPECT_TRUE(camera->orthographic);
    EXPECT_EQ(camera->cullingMask, engine::LayerMask::Only(5));
    EXPECT_FLOAT_EQ(camera->depth, 12);
    const engine::Canvas* canvas = dynamic_cast<TransformHierarchy&>(*hierarchy).RootCanvas();
    EXPECT_EQ(canvas->renderMode, engine::CanvasRenderMode::Camera);
    EXPECT_EQ(canvas->worldCamera.Get(), camera);
    EXPECT_EQ(canvas->Object().Layer(), 5);
}

class CanvasHierarchyTest : public UiTest {
protected:
    std::string Config() const override {
        return R"({"servicesFacade": {"initializeCoreAutomatically": false},
                   "UI": {"useCanvasHierarchy": true, "mainCanvas": {"renderMode": 0},
                          "alternativeCanvases": [{"name": "popup", "renderMode": 0}],
                          "predefinedWindowsConfiguration": {"preloadedWindowsPrefabsPaths": []}}})";
    }
    // Describes each canvas in use as key:windows:sortingOrder, in order, with the window keys run
    // together. The cast throws unless the hierarchy is the kind this fixture's useCanvasHierarchy
    // setting asks for.
    std::vector<std::string> InUse() const {
        std::vector<std::string> described;
        for (const auto& canvas : dynamic_cast<CanvasHierarchy&>(*hierarchy).CanvasesInUse()) {
            std::string windows;
            for (const auto& window : canvas->windows)
                windows += window->Key();
            described.push_back(fmt::format("{}:{}:{}", canvas->key, windows, canvas->canvas->sortingOrder));
        }
        return described;
    }
};

TEST_F(CanvasHierarchyTest, SplitsARunForAWindowOfAnotherCanvasAndMergesItAgain) {
    Start();
    auto& back = Make<Window>("Back", "Window");
    auto& hud = Make<HudWindow>("Hud", "HudWindow", R"("hudLayer": "OverStandard")");
    auto& popup = Make<FocusableWindow>("Popup", "FocusableWindow", R"("alternativeCanvas": "popup")");
    // An unknown canvas name does not fail the load: the window lands on main's parking canvas and
    // a warning is logged.
    auto& stray = Make<Window>("Stray", "Window", R"("alternativeCanvas": "nowhere")");
    EXPECT_FALSE(log.Take(engine::LogLevel::Warning).empty()) << "an unknown canvas is warned about";
    EXPECT_EQ(stray.Canvas(), dynamic_cast<CanvasHierarchy&>(*hierarchy).ParkingCanvas("main"));

    back.ShowWithoutTransition();
    hud.ShowWithoutTransition();
    EXPECT_THAT(InUse(), ElementsAre("main:BackHud:0"));
    // Pointers reach the canvases in use, and pass through the parking ones.
    EXPECT_TRUE(engine::CanvasGroup::BlocksRaycastsOf(back.Canvas()->Object()));
    EXPECT_FALSE(engine::CanvasGroup::BlocksRaycastsOf(stray.Canvas()->Object()));

    // Popup sorts between Back and Hud but belongs to another canvas, so one main canvas can no
    // longer hold both neighbours. The key main then appears twice, at orders 0 and 20, with popup
    // at 10 between them.
    popup.ShowWithoutTransition();
    EXPECT_THAT(InUse(), ElementsAre("main:Back:0", "popup:Popup:10", "main:Hud:20"));
    EXPECT_EQ(popup.Canvas()->sortingOrder, 10);

    // With Popup gone, Back and Hud are adjacent again and share one main canvas at order 0, while
    // Popup returns to the parking canvas of its own key.
    popup.HideWithoutTransition();
    EXPECT_THAT(InUse(), ElementsAre("main:BackHud:0"));
    EXPECT_EQ(popup.Canvas(), dynamic_cast<CanvasHierarchy&>(*hierarchy).ParkingCanvas("popup"));
    log.Take(engine::LogLevel::Warning);
}

} // namespace
} // namespace Velmoran::UI
