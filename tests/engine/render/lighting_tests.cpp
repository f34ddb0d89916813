/*
 * Draws small scenes offscreen and judges the lighting by the brightness or colour of single
 * pixels. The tests share one fixture, which resets the render settings and then makes a camera
 * looking straight down at a floor. A test adds lights or changes settings, runs frames, and reads
 * the picture back into the fixture's frame, where pixels are found by world position or by window
 * coordinates. A change shows up only after another RunFrames, and frame keeps the old picture
 * until it is read again.
 */
#include "engine/render/camera.h"
#include "engine/render/graphics.h"
#include "engine/render/image_effect.h"
#include "engine/render/light.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/quality.h"
#include "engine/render/render_settings.h"
#include "engine/render/texture.h"
#include "engine/render/window.h"
#include "engine/scene/scene_object.h"
#include "render_test_support.h"

namespace engine {
namespace {

/// A dark world with a white floor seen from above, lit only by what a test adds.
class LightingTest : public DrawingTest {
protected:
    void SetUp() override {
        DrawingTest::SetUp();
        // The base SetUp has to run first: it assigns fresh RenderSettings, which would overwrite
        // an ambient intensity set before it. With no ambient light an unlit floor is black, so
        // tests can ask for a brightness of exactly 0.
        RenderSettings& look = RenderSettings::Current();
        look.ambientIntensity = 0;
        SceneObject& eye = SceneObject::Create("Camera");
        eye.SetTag("MainCamera");
        eye.GetTransform().SetPosition({0, 10, 0});
        eye.GetTransform().SetEulerAngles({90, 0, 0});
        camera = eye.AddComponent<Camera>([](Camera& c) {
            c.clearMode = ClearMode::Color;
            c.backgroundColor = Color::black;
        });
        SceneObject& floor = SceneObject::Create("Floor");
        // The cube is one unit high and centred at -0.5, so its top lies at y = 0 and the tests'
        // points with y = 0 are on the surface. It reaches 20 units to each side.
        floor.GetTransform().SetLocalScale({40, 1, 40});
        floor.GetTransform().SetPosition({0, -0.5f, 0});
        floorRenderer = floor.AddComponent<MeshRenderer>([](MeshRenderer& r) {
            r.SetMesh(Mesh::Cube());
            r.SetSharedMaterial(std::make_shared<Material>("Standard"));
        });
    }

    SceneObject& AddLight(LightType type, const Vector3& position, const Vector3& euler = {}) {
        SceneObject& object = SceneObject::Create("Light");
        object.GetTransform().SetPosition(position);
        object.GetTransform().SetEulerAngles(euler);
        object.AddComponent<Light>([&](Light& light) {
            light.type = type;
            // The sample points in the tests are worked out from this range of 4 and cone of 40
            // degrees; changing either means choosing those points again.
            light.range = 4;
            light.spotAngle = 40;
            light.intensity = 2;
        });
        return object;
    }

    int BrightnessAt(const Vector3& world) {
        // Each call reads the window again and replaces frame, so a later PixelAt looks at this
        // newer picture.
        frame = Engine::System<Window>().ReadFrame();
        return Brightness(PixelAt(ScreenOf(*camera, world)));
    }

    Ref<Camera> camera;
    Ref<MeshRenderer> floorRenderer;
};

TEST_F(LightingTest, APointLightFadesToNothingAtItsRange) {
    AddLight(LightType::Point, {-3, 1, 0});
    RunFrames(1);
    EXPECT_GT(BrightnessAt({-3, 0, 0}), 300);
    EXPECT_GT(BrightnessAt({-3, 0, 0}), BrightnessAt({-3, 0, 2}));
    // The light hangs 1 above the floor, so this point is sqrt(1 + 16) = 4.12 away, just past the
    // range of 4. The point at z = 2 is 2.24 away and still gets some light.
    EXPECT_EQ(BrightnessAt({-3, 0, 4}), 0);
    EXPECT_EQ(BrightnessAt({5, 0, 0}), 0);
}

TEST_F(LightingTest, ASpotLightLightsOnlyItsCone) {
    AddLight(LightType::Spot, {2, 2, 0}, {90, 0, 0}); // straight down
    RunFrames(1);
    EXPECT_GT(BrightnessAt({2, 0, 0}), 300);
    // Half of 40 degrees from 2 up lights a circle of radius 2 * tan(20) = 0.73. The point at 1.5
    // is 2.5 from the light, well within its range of 4, so the cone alone keeps it dark.
    EXPECT_EQ(BrightnessAt({2, 0, 1.5f}), 0) << "outside a cone of 40 degrees from 2 m up";
}

TEST_F(LightingTest, EachRendererCanHaveItsOwnColourWithoutTouchingTheSharedMaterial) {
    AddLight(LightType::Point, {0, 1, 0});
    RenderSettings::Current().ambientIntensity = 1;
    MaterialPropertyBlock block;
    block.SetColor("_Color", Color(1, 0, 0));
    floorRenderer->SetPropertyBlock(block);
    RunFrames(1);
    frame = Engine::System<Window>().ReadFrame();
    Color32 pixel = PixelAt(ScreenOf(*camera, {0, 0, 0}));
    EXPECT_GT(pixel.r, 100);
    EXPECT_EQ(pixel.g, 0);
    EXPECT_EQ(floorRenderer->SharedMaterial()->GetColor(), Color::white);

    // An empty block takes the red away. Left in place, it would go on winning over the material's
    // colour and the blue set below could not show.
    floorRenderer->SetPropertyBlock({});
    // Holds a pointer of its own to the original, because GetMaterial puts a copy in the renderer
    // and SharedMaterial returns that copy from then on.
    const auto shared = floorRenderer->SharedMaterial();
    floorRenderer->GetMaterial().SetColor(Color(0, 0, 1));
    EXPECT_NE(floorRenderer->SharedMaterial(), shared) << "its own copy";
    EXPECT_EQ(&floorRenderer->GetMaterial(), floorRenderer->SharedMaterial().get()) << "the same copy again";
    EXPECT_EQ(shared->GetColor(), Color::white);
    RunFrames(1);
    frame = Engine::System<Window>().ReadFrame();
    pixel = PixelAt(ScreenOf(*camera, {0, 0, 0}));
    EXPECT_GT(pixel.b, 100);
    EXPECT_EQ(pixel.r, 0);
}

TEST_F(LightingTest, ALaterCameraThatKeepsTheColourDrawsOverTheEarlierOne) {
    AddLight(LightType::Point, {0, 1, 0});
    // The first camera skips layer 5 and the second draws nothing else, so green pixels can come
    // only from the second.
    camera->cullingMask = ~LayerMask::Only(5);
    SceneObject& overlay = SceneObject::Create("Picture in picture");
    overlay.GetTransform().SetPosition({0, 10, 0});
    overlay.GetTransform().SetEulerAngles({90, 0, 0});
    overlay.SetLayer(5);
    overlay.AddComponent<Camera>([](Camera& c) {
        c.depth = 1;
        // Clearing depth alone keeps the first camera's colours, while its floor can no longer
        // hide what this camera draws.
        c.clearMode = ClearMode::Depth;
        c.cullingMask = LayerMask::Only(5);
        // The left half of a 320 pixel window is columns 0 to 159, so the middle of this camera's
        // view is at column 80 instead of 160. Both cameras stand at the same place, yet the
        // marker lands elsewhere.
        c.viewport = {0, 0, 0.5f, 1};
    });
    SceneObject& marker = SceneObject::Create("Marker");
    marker.SetLayer(5);
    marker.GetTransform().SetPosition({-3, 0, 0});
    marker.AddComponent<MeshRenderer>([](MeshRenderer& r) {
        r.SetMesh(Mesh::Cube());
        auto material = std::make_shared<Material>("Unlit/Color");
        material->SetColor(Color::green);
        r.SetSharedMaterial(material);
    });
    RunFrames(1);
    frame = Engine::System<Window>().ReadFrame();
    // Column 160 is the first one outside the second camera's viewport, and it shows the floor
    // right under the light.
    EXPECT_GT(Brightness(PixelAt(160, 90)), 300) << "the first camera's lit floor shows through";
    // In the left half, the second camera draws the marker at its own, narrower, projection.
    bool green = false;
    for (int x = 0; x < 160; ++x)
        green |= PixelAt(x, 90) == Color32(0, 255, 0);
    EXPECT_TRUE(green);
    EXPECT_NE(PixelAt(ScreenOf(*camera, {-3, 0.5f, 0})), Color32(0, 255, 0))
        << "the first camera does not see layer 5, and the second one's narrower view puts it elsewhere";
}

TEST_F(LightingTest, BloomSpreadsLightAroundBrightSpots) {
    AddLight(LightType::Point, {0, 1, 0});
    RunFrames(1);
    // This point is sqrt(1 + 20.25) = 4.61 from the light, past its range, so light that appears
    // here later has been spread by the bloom. It has to be measured before the volume is added.
    const int before = BrightnessAt({0, 0, 4.5f});
    auto& volume = camera->Object().AddComponent<PostProcessVolume>();
    volume.profile = std::make_shared<PostProcessProfile>();
    auto& bloom = volume.profile->GetOrAdd<BloomSettings>();
    bloom.threshold.Override(0.5f);
    bloom.intensity.Override(2);
    bloom.radius.Override(12);
    RunFrames(1);
    EXPECT_GT(BrightnessAt({0, 0, 4.5f}), before + 20);
}

} // namespace
} // namespace engine

namespace engine {
namespace {

// The slowest devices' shading leaves point lights out, and is otherwise close to the full one: a sunlit, fogged
// floor of a strong colour comes out within a few levels of it.
TEST_F(LightingTest, SimpleShadingLeavesPointLightsOutAndKeepsTheSunlitColour) {
    RenderSettings::Current().ambientIntensity = 0.5f;
    RenderSettings::Current().fog = true;
    SceneObject& sun = SceneObject::Create("Sun");
    sun.GetTransform().SetEulerAngles({60, 30, 0});
    sun.AddComponent<Light>([](Light& light) { light.shadows = LightShadows::Hard; });
    floorRenderer->SharedMaterial()->SetColor(Color(0.8f, 0.5f, 0.3f, 1));
    AddLight(LightType::Point, {6, 1, 6});
    // The two points are about 17 apart, so the lamp with its range of 4 cannot reach the open
    // one, which shows the sun, ambient light and fog alone.
    const Vector3 open{-6, 0, -6}, lamp{6, 0, 6};
    RunFrames(1);
    frame = Engine::System<Window>().ReadFrame();
    const Color32 full = PixelAt(ScreenOf(*camera, open));
    const int fullLamp = BrightnessAt(lamp);
    // Stops here unless the lamp clearly brightens its spot under full shading; without that
    // difference, the last check would pass even if simple shading kept the lamp.
    ASSERT_GT(fullLamp, Brightness(full) + 20);

    QualitySettings::Current().simpleShading = true;
    RunFrames(1);
    frame = Engine::System<Window>().ReadFrame();
    const Color32 simple = PixelAt(ScreenOf(*camera, open));
    EXPECT_NEAR(simple.r, full.r, 12);
    EXPECT_NEAR(simple.g, full.g, 12);
    EXPECT_NEAR(simple.b, full.b, 12);
    EXPECT_NEAR(BrightnessAt(lamp), Brightness(simple), 6) << "no point light";
}

TEST_F(LightingTest, InstancedCopiesCastShadowsToo) {
    RenderSettings::Current().ambientIntensity = 0.5f;
    SceneObject& sun = SceneObject::Create("Sun");
    sun.GetTransform().SetEulerAngles({90, 0, 0});
    sun.AddComponent<Light>([](Light& light) { light.shadows = LightShadows::Hard; });
    auto material = std::make_shared<Material>("Standard");
    material->enableInstancing = true;
    // Each roof is 2 by 2 at x = -3 or 3, under a sun pointing straight down, so the shadows cover
    // x from 2 to 4 on either side and leave the origin lit.
    const Matrix4 roofs[] = {ComposeMatrix({-3, 4, 0}, Quaternion(1, 0, 0, 0), Vector3(2, 0.2f, 2)),
                             ComposeMatrix({3, 4, 0}, Quaternion(1, 0, 0, 0), Vector3(2, 0.2f, 2))};
    for (int frame = 0; frame < 2; ++frame) {
        // The copies belong to no scene object, so they are submitted again before each RunFrames
        // here. The loop's frame is a counter that hides the fixture's picture of the same name.
        Graphics::DrawMeshInstanced(Mesh::Cube(), material, roofs, {});
        RunFrames(1);
    }
    // Seen from above the roofs cover their own shadows, so look beside them from a second, lower camera.
    camera->GetTransform().SetPosition({0, 2, -8});
    // At height 2 the camera is below the roofs' undersides at 3.9, so no roof comes between it
    // and the floor points compared here.
    camera->GetTransform().SetEulerAngles({20, 0, 0});
    Graphics::DrawMeshInstanced(Mesh::Cube(), material, roofs, {});
    RunFrames(1);
    EXPECT_LT(BrightnessAt({3, 0, 0}) + 100, BrightnessAt({0, 0, 0}));
}

} // namespace
} // namespace engine

namespace engine {
namespace {

TEST_F(LightingTest, ASkyMaterialReplacesTheGradient) {
    // The path below Shaders, without its extension, is the name the material asks for later. The
    // vertex stage puts the sky at depth 1, the far end, and writes no depth.
    WriteContent("Shaders/Test/Plain Sky.shader", R"(
#pass opaque
#cull off
#zwrite off
#vertex
void main() { gl_Position = vec4(in_Position.xy, 1.0, 1.0); }
#fragment
uniform vec4 _Color;
void main() { hv_Target = _Color; }
)");
    camera->clearMode = ClearMode::Sky;
    camera->GetTransform().SetEulerAngles({-30, 0, 0}); // looking up, at nothing but sky
    RunFrames(1);
    frame = Engine::System<Window>().ReadFrame();
    // Shows first that a sky without a material is a bluish gradient, so the magenta below can
    // only come from the material.
    const Color32 gradient = PixelAt(160, 90);
    EXPECT_GT(gradient.b, gradient.r);
    auto sky = std::make_shared<Material>("Test/Plain Sky");
    sky->SetColor(Color(1, 0, 1));
    RenderSettings::Current().skybox = sky;
    RunFrames(1);
    frame = Engine::System<Window>().ReadFrame();
    EXPECT_EQ(PixelAt(160, 90), Color32(255, 0, 255));
}

} // namespace
} // namespace engine
