/*
 * Draws canvases that stand in a scene and checks single pixels of the picture against the
 * expected colours. The tests of the shared fixture place a canvas, and blocks where needed, call
 * Draw to run frames and store the picture, then ask PixelAt for the colour at a point of the
 * world. Black is the camera's background, so it means that nothing was drawn there. Pixel checks
 * are skipped without graphics or shaders, which can be told only once frames have run. The last
 * test does the same with a loaded scene, counting kinds of pixels along a row.
 */
#include "canvas_fixture.h"
#include "engine/canvas/sprite.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_settings.h"
#include "engine/render/texture.h"
#include "engine/render/window.h"
#include "engine/scene/scene.h"

#include <cstdlib>

namespace engine {
namespace {

// Allows a difference of 8 in each of red, green and blue, and leaves alpha out of it.
bool Near(Color32 pixel, Color32 expected) {
    return std::abs(pixel.r - expected.r) <= 8 && std::abs(pixel.g - expected.g) <= 8 &&
           std::abs(pixel.b - expected.b) <= 8;
}

// Names the colour found when a check fails. The casts make the channels print as numbers and not
// as characters.
MATCHER_P(IsColor, expected, "") {
    *result_listener << "is " << int(arg.r) << ", " << int(arg.g) << ", " << int(arg.b);
    return Near(arg, expected);
}

const Color32 black(0, 0, 0), red(255, 0, 0), green(0, 255, 0), blue(0, 0, 255);

/// World and camera canvases drawn for real, offscreen, by a camera at the origin that looks along +z onto black.
class SceneCanvasTest : public CanvasTest {
protected:
    SceneCanvasTest() {
        options.video = EngineOptions::Video::Offscreen;
        options.width = 320;
        options.height = 180;
    }

    // The base class sets up first, and the camera is then added to the scene. Its pose is left as
    // made, and the tests choose their positions by that.
    void SetUp() override {
        CanvasTest::SetUp();
        camera = SceneObject::Create("Eye").AddComponent<Camera>([](Camera& made) {
            made.clearMode = ClearMode::Color;
            made.backgroundColor = Color::black;
        });
    }

    // The material is unlit, so the block shows its plain colour and can be compared without
    // reckoning with light. The cube has an edge of 1 before scaling: at z = 5 its front face lies
    // at 4.5.
    SceneObject& Block(const Color& color, const Vector3& position, float size = 1) {
        SceneObject& object = SceneObject::Create("Block");
        object.GetTransform().SetPosition(position);
        object.GetTransform().SetLocalScale(Vector3(size));
        object.AddComponent<MeshRenderer>([&](MeshRenderer& renderer) {
            renderer.SetMesh(Mesh::Cube());
            auto material = std::make_shared<Material>("Unlit/Color");
            material->SetColor(color);
            renderer.SetSharedMaterial(material);
        });
        return object;
    }

    /// A world canvas of 800 x 600 units, a centimetre each, facing the camera from `position`.
    Canvas& WorldCanvas(const Vector3& position) {
        SceneObject& object = SceneObject::Create("Sign");
        object.GetTransform().SetPosition(position);
        object.GetTransform().SetLocalScale(Vector3(0.01f));
        object.AddComponent<RectTransform>().SetSizeDelta({800, 600});
        return object.AddComponent<Canvas>([](Canvas& made) { made.renderMode = CanvasRenderMode::World; });
    }

    /// A blue panel with a red picture over all of it: two batches, which must keep their order.
    void Paint(Canvas& target, Vector2 size) {
        Box("Backing", target.GetTransform(), {0, 0, size.x, size.y})
            .Object()
            .AddComponent<Image>()
            .SetColor(Color::blue);
        // The picture has a texture of its own, which sets it apart from the plain backing. If the
        // two batches changed places, the canvas would show blue.
        auto picture = std::make_shared<Texture2D>(4, 4);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                picture->SetPixel(x, y, Color::red);
        picture->Apply();
        auto sprite = std::make_shared<Sprite>();
        sprite->texture = picture;
        Box("Picture", target.GetTransform(), {0, 0, size.x, size.y}).Object().AddComponent<Image>().SetSprite(sprite);
    }

    // Stores the picture that PixelAt reads. After any change to the scene it has to be called
    // again, or the checks see the old picture.
    void Draw() {
        RunFrames(2);
        frame = Engine::System<Window>().ReadFrame();
    }

    // Projects the point with the camera's present pose, so the camera must not move between Draw
    // and this call. Nothing tells whether the point is hidden: the pixel belongs to whatever was
    // drawn in front. A point outside the window yields the nearest edge pixel.
    Color32 PixelAt(const Vector3& world) const {
        const Vector3 screen = camera->WorldToScreenPoint(world);
        const int x = Clamp(int(screen.x), 0, options.width - 1), y = Clamp(int(screen.y), 0, options.height - 1);
        return frame[std::size_t(y * options.width + x)];
    }

    bool Drawing() const { return Engine::System<Window>().HasGraphics() && !log.Contains("There is no shader"); }

    Ref<Camera> camera;
    std::vector<Color32> frame;
};

// One way of placing the canvas, with the name that its test gets.
struct ModeCase {
    const char* name;
    CanvasRenderMode mode;
};

class SceneCanvasModeTest : public SceneCanvasTest, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(SceneCanvasModeTest, IsHiddenByWhatStandsInFrontAndHidesWhatStandsBehind) {
    // The canvas stands 10 m ahead; a green block stands before it, a blue one behind it.
    if (GetParam().mode == CanvasRenderMode::World) {
        // At a scale of 0.01 the canvas spans x from -4 to 4 and y from -3 to 3, which is where
        // the points below must fall.
        Paint(WorldCanvas({0, 0, 10}), {800, 600});
    } else {
        SceneObject& hud = SceneObject::Create("Hud");
        hud.AddComponent<RectTransform>();
        Paint(hud.AddComponent<Canvas>([&](Canvas& made) {
            made.renderMode = CanvasRenderMode::Camera;
            made.worldCamera = camera;
            made.planeDistance = 10;
        }),
              {320, 180});
    }
    Block(Color::green, {-1.5f, 0, 5});
    Block(Color::blue, {1.5f, 0, 15}, 2);
    Draw();
    if (!Drawing())
        GTEST_SKIP() << "no graphics, or no baked shaders, here";
    // Seen from the origin, this point covers x = -1.5 * 10 / 4.5 = -3.33 on the canvas plane.
    // That is still inside the canvas, so green shows that the nearer block won.
    EXPECT_THAT(PixelAt({-1.5f, 0, 4.5f}), IsColor(green));
    // The line of sight to the far block's front crosses the canvas at about x = 1.07. Red means
    // that the block is hidden and also that the picture lies over the blue backing.
    EXPECT_THAT(PixelAt({1.5f, 0, 14}), IsColor(red));
    EXPECT_THAT(PixelAt({0, 2, 10}), IsColor(red));
    // The overlay draws none of it.
    EXPECT_EQ(Drawn().drawCalls, 2);
}

INSTANTIATE_TEST_SUITE_P(Modes, SceneCanvasModeTest,
                         ::testing::Values(ModeCase{"World", CanvasRenderMode::World},
                                           ModeCase{"Camera", CanvasRenderMode::Camera}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SceneCanvasTest, AWorldCanvasIsSeenByTheCamerasThatSeeItsLayer) {
    Canvas& sign = WorldCanvas({0, 0, 10});
    Paint(sign, {800, 600});
    sign.Object().SetLayer(3);
    camera->cullingMask = LayerMask::All();
    Draw();
    if (!Drawing())
        GTEST_SKIP() << "no graphics, or no baked shaders, here";
    EXPECT_THAT(PixelAt({0, 0, 10}), IsColor(red));
    // The sign is on layer 3, which this mask leaves out. The first drawing proved that the sign
    // can be seen, so black now comes from the mask.
    camera->cullingMask = LayerMask::Only(0);
    Draw();
    EXPECT_THAT(PixelAt({0, 0, 10}), IsColor(black));
}

TEST_F(SceneCanvasTest, MovingWithWhatCarriesItRebuildsNoBatches) {
    // A small sign rides along, and a camera canvas follows its camera.
    Canvas& sign = WorldCanvas({-2, 0, 10});
    // At a scale of 0.01 the sign is one unit wide. It covers x from -2.5 to -1.5 at first and
    // from 1.5 to 2.5 after the move, so the old and new places do not overlap.
    sign.GetComponent<RectTransform>()->SetSizeDelta({100, 100});
    Paint(sign, {100, 100});
    SceneObject& hud = SceneObject::Create("Hud");
    hud.AddComponent<RectTransform>();
    Canvas& follower = hud.AddComponent<Canvas>([&](Canvas& made) {
        made.renderMode = CanvasRenderMode::Camera;
        made.worldCamera = camera;
    });
    Box("Corner", follower.GetTransform(), {0, 0, 10, 10}).Object().AddComponent<Image>();
    // The first drawing builds the batches. The count below is read after the second, when only
    // transforms have changed.
    Draw();
    sign.GetTransform().SetPosition({2, 0, 10});
    camera->GetTransform().SetPosition({0, 0, -1});
    Draw();
    // Checked before the skip, so it also holds on machines that cannot draw.
    EXPECT_EQ(Drawn().batchRebuilds, 0);
    if (!Drawing())
        GTEST_SKIP() << "no graphics, or no baked shaders, here";
    EXPECT_THAT(PixelAt({2, 0, 10}), IsColor(red));
    EXPECT_THAT(PixelAt({-2, 0, 10}), IsColor(black));
}

TEST_F(SceneCanvasTest, AMaskCutsAWorldCanvasInItsOwnPlane) {
    // A turned sign, so that a cut made in window pixels would miss.
    Canvas& sign = WorldCanvas({0, 0, 10});
    sign.GetTransform().SetEulerAngles({0, 30, 0});
    // Covers the left half of the canvas, x from -400 to 0 when counted from its centre, while the
    // child below is 800 wide and reaches beyond it.
    RectTransform& window = Box("Window", sign.GetTransform(), {0, 0, 400, 600});
    // The mask's own image stays unseen, so red can come only from the child.
    window.Object().AddComponent<Mask>().showMaskGraphic = false;
    window.Object().AddComponent<Image>();
    Box("Inside", window.GetTransform(), {0, 0, 800, 600}).Object().AddComponent<Image>().SetColor(Color::red);
    Draw();
    if (!Drawing())
        GTEST_SKIP() << "no graphics, or no baked shaders, here";
    const Transform& plane = sign.GetTransform();
    // TransformPoint takes canvas units and applies the sign's turn and scale, so both points lie
    // on the turned plane, one inside the mask and one outside.
    EXPECT_THAT(PixelAt(plane.TransformPoint({-200, 0, 0})), IsColor(red));
    EXPECT_THAT(PixelAt(plane.TransformPoint({200, 0, 0})), IsColor(black));
}

TEST_F(SceneCanvasTest, TheFogOfAnEarlierEngineTintsNothing) {
    // A scene's look, as the showcase's: light fog over everything.
    SceneObject::Create("Look").AddComponent<RenderEnvironment>([](RenderEnvironment& look) {
        look.settings.fog = true;
        look.settings.fogColor = Color(0.83f, 0.89f, 0.94f, 1);
        look.settings.fogDensity = 0.016f;
    });
    RunFrames(1);
    // Without fog in force here, the rest of the test would prove nothing.
    ASSERT_TRUE(RenderSettings::Current().fog);
    // The engine starts again on the same process, and draws a canvas without a look of its own.
    StartEngine();
    // The camera from SetUp belongs to the earlier start, and PixelAt projects through this field,
    // so it is set anew.
    camera = SceneObject::Create("Eye").AddComponent<Camera>([](Camera& made) {
        made.clearMode = ClearMode::Color;
        made.backgroundColor = Color::black;
    });
    EXPECT_FALSE(RenderSettings::Current().fog);
    Paint(WorldCanvas({0, 0, 15}), {800, 600});
    Draw();
    if (!Drawing())
        GTEST_SKIP() << "no graphics, or no baked shaders, here";
    // The tolerance is tight enough to show fog: a twentieth of its green, which is 227, would add
    // about 11 to a channel that should be 0.
    EXPECT_THAT(PixelAt({0, 2, 15}), IsColor(red));
}

/// The engine's test scene, drawn at a desktop size. Set HOLDVANE_SCREENSHOTS to a folder to keep the picture.
class ShowcaseSignTest : public EngineTest {
protected:
    ShowcaseSignTest() {
        options.video = EngineOptions::Video::Offscreen;
        options.width = 1280;
        options.height = 720;
    }
};

TEST_F(ShowcaseSignTest, TheSignOnTheTowerReadsInTheAccentColour) {
    ASSERT_TRUE(Scenes::Load("showcase"));
    RunFrames(3);
    if (!Engine::System<Window>().HasGraphics() || log.Contains("There is no shader"))
        GTEST_SKIP() << "no graphics, or no baked shaders, here";
    const Ref<SceneObject> sign = Scenes::FindObject("Sign");
    ASSERT_TRUE(sign);
    // Across the label's middle lie grey panel pixels and orange letter pixels, and none of the yellow tower.
    std::vector<Color32> frame;
    // Counts the pixels of one kind on the single row through the given point. It reads the
    // captured frame, so measure fills that first. The index is checked against the whole frame
    // and not against the row, so a span past the window's side would run into the next row.
    const auto count = [&](Vector2 at, float halfWidth, auto&& kind) {
        int found = 0;
        for (int x = int(at.x - halfWidth); x < int(at.x + halfWidth); ++x)
            found += kind(frame.at(std::size_t(int(at.y) * options.width + x)));
        return found;
    };
    // The three kinds do not overlap, and blended pixels may belong to none: red 255 with green
    // 170 is neither letter nor tower.
    const auto panel = [](Color32 pixel) { return pixel.r < 125 && pixel.g < 125; };
    const auto letters = [](Color32 pixel) { return pixel.r > 190 && pixel.g < 165; };
    const auto tower = [](Color32 pixel) { return pixel.r > 190 && pixel.g > 180; };
    const Transform& plane = sign->GetTransform();
    const Canvas& canvas = *sign->GetComponent<Canvas>();
    const auto measure = [&](const char* name) {
        frame = Engine::System<Window>().ReadFrame();
        if (const char* folder = std::getenv("HOLDVANE_SCREENSHOTS")) {
            EXPECT_TRUE(Engine::System<Window>().SaveScreenshot(std::filesystem::path(folder) / name));
        }
        const Vector2 center = canvas.WorldToScreen(plane.Position());
        // Projects a point 80 canvas units from the sign's centre, so the span grows with the sign
        // as the camera comes closer.
        const float halfWidth = Distance(center, canvas.WorldToScreen(plane.TransformPoint({80, 0, 0})));
        // The row is twice halfWidth long, so each kind must fill more than an eighth of it: with
        // a halfWidth of 40, over 10 of 80 pixels.
        EXPECT_GT(count(center, halfWidth, panel), halfWidth / 4) << name;
        EXPECT_GT(count(center, halfWidth, letters), halfWidth / 4) << name;
        EXPECT_EQ(count(center, halfWidth, tower), 0) << name;
    };
    measure("showcase-sign.png");
    // Close by, the letters are drawn again at the size they now appear.
    Camera::Main()->GetTransform().SetPose({0, 2.9f, 7}, {});
    // The new pose has to be drawn before measure reads the frame again.
    RunFrames(2);
    measure("showcase-sign-near.png");
}

} // namespace
} // namespace engine
