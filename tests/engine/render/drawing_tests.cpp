/*
 * Draws small scenes and compares pixels read back from the window or from a render texture with
 * colours worked out by hand. A typical test builds a scene with MakeCamera and MakeBlock, calls
 * Draw to run frames and copy the window's picture into `frame`, then uses ScreenOf to find the
 * pixel of a world point. A change to the scene shows in `frame` after the next Draw and not
 * before. Overlays and instanced meshes are requested ahead of the frame that shows them and have
 * to be requested again for another. Counters, logged errors and heap use cover what pixels cannot
 * show.
 */
#include "engine/core/resident_memory.h"
#include "engine/render/camera.h"
#include "engine/render/debug_draw.h"
#include "engine/render/flare.h"
#include "engine/render/graphics.h"
#include "engine/render/image_effect.h"
#include "engine/render/light.h"
#include "engine/render/line_renderer.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/quality.h"
#include "engine/render/render_system.h"
#include "engine/render/texture.h"
#include "engine/render/trail_renderer.h"
#include "engine/render/window.h"
#include "engine/scene/scene_object.h"
#include "render_test_support.h"

namespace engine {
namespace {

// Compares the three colour channels one by one and leaves alpha out. The tolerance absorbs
// rounding: half of full brightness may come back as 127 or 128.
bool Near(const Color32& pixel, const Color32& expected, int tolerance = 6) {
    return std::abs(pixel.r - expected.r) <= tolerance && std::abs(pixel.g - expected.g) <= tolerance &&
           std::abs(pixel.b - expected.b) <= tolerance;
}

// The channels are turned into int so that a failure prints numbers; a byte put into the stream
// would come out as a character.
MATCHER_P(IsColor, expected, "") {
    *result_listener << "is " << int(arg.r) << ", " << int(arg.g) << ", " << int(arg.b);
    return Near(arg, expected);
}

class DrawTest : public DrawingTest {
protected:
    // The object keeps its default place at the origin, facing +Z. The clear mode is set to a
    // plain colour so that a pixel no block covers has a known value.
    Camera& MakeCamera(const Color& background, LayerMask mask = LayerMask::All()) {
        SceneObject& object = SceneObject::Create("Camera");
        return object.AddComponent<Camera>([&](Camera& camera) {
            camera.clearMode = ClearMode::Color;
            camera.backgroundColor = background;
            camera.cullingMask = mask;
        });
    }

    /// An unlit block straight ahead of a camera at the origin.
    SceneObject& MakeBlock(const Color& color, const Vector3& position, int layer = 0) {
        SceneObject& object = SceneObject::Create("Block");
        object.SetLayer(layer);
        object.GetTransform().SetPosition(position);
        // The cube is 1 m wide, so the face towards the camera is half a metre nearer than the
        // block's position. That is why tests look for a block placed at z = 5 at the depth 4.5.
        object.AddComponent<MeshRenderer>([&](MeshRenderer& renderer) {
            renderer.SetMesh(Mesh::Cube());
            // A material of its own for each block lets a test alter one block's look without
            // changing another's.
            auto material = std::make_shared<Material>("Unlit/Color");
            material->SetColor(color);
            renderer.SetSharedMaterial(material);
        });
        return object;
    }

    // The picture is read once, after the last of the frames. Reading it back is part of the cost,
    // so the test of memory use runs its frames without this method.
    void Draw(int frames = 1) {
        RunFrames(frames);
        frame = Engine::System<Window>().ReadFrame();
    }
};

TEST_F(DrawTest, DrawsUnlitColoursExactlyAndTheLayersOfTheMaskOnly) {
    // Layers 0 and 2 are in the mask and 1 is not, so the blue block between them must be missing
    // while both others show. A mask treated as a range up to 2 would let it through.
    MakeCamera(Color::black, LayerMask::Only(0) | LayerMask::Only(2));
    MakeBlock(Color(1, 0.5f, 0), {-1, 0, 5}, 0);
    MakeBlock(Color(0, 0, 1), {1, 0, 5}, 1);
    MakeBlock(Color(0, 1, 0), {0, 1.2f, 5}, 2);
    Draw();
    const Camera& camera = *Camera::Main();
    EXPECT_THAT(PixelAt(ScreenOf(camera, {-1, 0, 4.5f})), IsColor(Color32(255, 128, 0)));
    EXPECT_THAT(PixelAt(ScreenOf(camera, {1, 0, 4.5f})), IsColor(Color32(0, 0, 0))) << "layer 1 is not in the mask";
    EXPECT_THAT(PixelAt(ScreenOf(camera, {0, 1.2f, 4.5f})), IsColor(Color32(0, 255, 0)));
    EXPECT_THAT(PixelAt(2, 2), IsColor(Color32(0, 0, 0)));
}

TEST_F(DrawTest, APackedVoxelMeshDrawsAsItsFloatsDoInEveryShading) {
    MakeCamera(Color::black);
    SceneObject& sun = SceneObject::Create("Sun");
    sun.GetTransform().SetEulerAngles({50, -30, 0});
    sun.AddComponent<Light>([](Light& light) { light.type = LightType::Directional; });
    auto picture = std::make_shared<Texture2D>(8, 8);
    // Red rises with x and green with y, so no two texels are alike, and blue alternates like a
    // chessboard. A texture coordinate that is shifted, mirrored or turned in one of the two
    // meshes therefore changes colours.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            picture->SetPixel(x, y, Color(x / 7.f, y / 7.f, (x + y) % 2 ? 1.f : 0.2f));
    picture->Apply();
    picture->filterMode = FilterMode::Point;
    picture->wrapMode = WrapMode::Repeat;
    auto material = std::make_shared<Material>("Standard");
    material->SetMainTexture(picture);

    const PackedQuads quads = MakePackedQuads();
    const std::span<const std::uint16_t> lists[] = {quads.triangles[0], quads.triangles[1]};
    for (const bool withOcclusion : {false, true}) {
        auto packed = std::make_shared<Mesh>();
        ASSERT_TRUE(packed->SetPackedVoxels(quads.vertices, lists, quads.Frame(0.3f, withOcclusion)));
        // The same mesh in floats: any change turns it so.
        auto floats = std::make_shared<Mesh>(*packed);
        floats->SetNormals(packed->Normals());
        ASSERT_FALSE(floats->IsPacked());

        SceneObject& chunk = SceneObject::Create("Chunk");
        chunk.GetTransform().SetPosition({-2.4f, -1.5f, 7});
        chunk.GetTransform().SetEulerAngles({25, 35, 10});
        MeshRenderer& renderer = chunk.AddComponent<MeshRenderer>([&](MeshRenderer& r) {
            // The mesh has two index lists, so the material is given twice, once for each part.
            r.SetSharedMaterials({material, material});
        });
        for (const bool simple : {false, true}) {
            QualitySettings::Current().simpleShading = simple;
            // The float mesh is drawn first and its picture kept as the reference. The packed one
            // then takes its place in the same renderer, so pose, light, material and shading are
            // equal and a difference can come from the vertex format alone.
            renderer.SetMesh(floats);
            Draw();
            const std::vector<Color32> expected = frame;
            renderer.SetMesh(packed);
            Draw();
            // Had drawing turned the mesh into floats, the comparison would set floats against
            // floats and prove nothing.
            ASSERT_TRUE(packed->IsPacked());
            int drawn = 0, different = 0;
            for (std::size_t i = 0; i < frame.size(); ++i) {
                // A comparison adds 0 or 1. The count of lit pixels comes from the reference, so a
                // packed mesh that draws nothing still fails, through the number of differences.
                drawn += Brightness(expected[i]) > 0;
                different += !Near(frame[i], expected[i], 3);
            }
            EXPECT_GT(drawn, 1000) << "the quads show";
            // Texture coordinates worked out on the device may round a texel's edge the other way.
            EXPECT_LT(different, drawn / 200 + 5)
                << "occlusion " << withOcclusion << ", simple shading " << simple << "; " << SaveFrame("packed");
        }
        // The object must be gone before the next pass draws, or the old chunk would overlap the
        // new one in the same place.
        DestroyImmediately(chunk);
    }
}

TEST_F(DrawTest, ATexturesTilingAndOffsetMoveItsPictureAndUnsetTheyShowItOnce) {
    MakeCamera(Color::black);
    SceneObject& block = MakeBlock(Color::white, {0, 0, 5});
    // At twice the size the block reaches from -1 to 1 and its front face lies at z = 4. The
    // points at x = -0.5 and 0.5 are then the middles of the face's halves, well away from the
    // border between the two texels.
    block.GetTransform().SetLocalScale(Vector3(2));
    auto picture = std::make_shared<Texture2D>(2, 1);
    picture->SetPixel(0, 0, Color(1, 0, 0));
    picture->SetPixel(1, 0, Color(0, 0, 1));
    picture->Apply();
    picture->filterMode = FilterMode::Point;
    picture->wrapMode = WrapMode::Repeat;
    Material& material = *block.GetComponent<MeshRenderer>()->SharedMaterial();
    material.SetMainTexture(picture);
    const Camera& camera = *Camera::Main();
    const auto halves = [&] {
        return std::pair{PixelAt(ScreenOf(camera, {-0.5f, 0, 4})), PixelAt(ScreenOf(camera, {0.5f, 0, 4}))};
    };

    Draw();
    // Both colours are kept from this first picture, and the later checks compare with them, so
    // the test does not have to say which way the picture runs across the face.
    const auto [left, right] = halves();
    EXPECT_FALSE(Near(left, right)) << "a material without tiling shows the whole picture across the face";
    EXPECT_TRUE(Near(left, Color32(255, 0, 0)) || Near(left, Color32(0, 0, 255)));

    // The face now samples from 0.5 to 1.5 across the picture. Repeat wraps what lies above 1 back
    // to the start, so the second texel comes first and the first follows.
    material.SetTextureOffset("_MainTex", {0.5f, 0});
    Draw();
    EXPECT_THAT(halves().first, IsColor(right)) << "half a picture's offset swaps the halves";
    EXPECT_THAT(halves().second, IsColor(left));

    material.SetTextureOffset("_MainTex", {0, 0});
    // Half the tiling makes the coordinate run from 0 to 0.5, which is just the first of two
    // texels. The offset is put back to 0 first, as the two settings add up.
    material.SetTextureScale("_MainTex", {0.5f, 1});
    Draw();
    EXPECT_THAT(halves().first, IsColor(left)) << "half the tiling stretches the first texel over the face";
    EXPECT_THAT(halves().second, IsColor(left));
    EXPECT_EQ(material.GetTextureOffset("_MainTex"), Vector2(0, 0));
}

TEST_F(DrawTest, ASeeThroughLitSurfaceShowsWhatIsBehindByItsOpacity) {
    MakeCamera(Color::black);
    // At four times the size the green block reaches from z = 6 to 10 and is wider than the one in
    // front, so it fills the background at the middle pixel.
    MakeBlock(Color(0, 1, 0), {0, 0, 8}).GetTransform().SetLocalScale(Vector3(4));
    SceneObject& front = MakeBlock(Color::white, {0, 0, 4});
    auto material = std::make_shared<Material>("Transparent/Lit");
    material->SetColor(Color(1, 0, 0));
    front.GetComponent<MeshRenderer>()->SetSharedMaterial(material);
    const Camera& camera = *Camera::Main();
    // A point on the camera's axis lands in the middle of the window whatever its depth. The
    // lambda reads the picture of the last Draw, so it is called afresh after each one.
    const auto centre = [&] { return PixelAt(ScreenOf(camera, {0, 0, 3})); };

    material->SetFloat("_Opacity", 0);
    Draw();
    EXPECT_THAT(centre(), IsColor(Color32(0, 255, 0))) << "unseen at 0";
    material->SetFloat("_Opacity", 0.5f);
    Draw();
    // The surface is lit, so its exact brightness depends on the shading. The bounds ask just that
    // both colours contribute at half opacity.
    EXPECT_GT(centre().g, 40) << "the green block shows through";
    EXPECT_GT(centre().r, 40) << "and the red surface over it";
    material->SetFloat("_Opacity", 1);
    Draw();
    EXPECT_LT(centre().g, 10) << "solid at 1";
    EXPECT_GT(centre().r, 40);
}

TEST_F(DrawTest, ACameraDrawsIntoARenderTextureThatReadsBack) {
    Camera& camera = MakeCamera(Color(0.2f, 0.4f, 0.6f));
    camera.targetTexture = std::make_shared<RenderTexture>(64, 32);
    camera.orthographic = true;
    camera.orthographicSize = 2;
    MakeBlock(Color::red, {0, 0, 5});
    Draw();
    const auto pixels = camera.targetTexture->ReadPixels();
    ASSERT_EQ(pixels.size(), 64u * 32u);
    // The pixels lie row by row, 64 to a row, so this index is column 32 of row 16, the middle of
    // the picture.
    EXPECT_THAT(pixels[16 * 64 + 32], IsColor(Color32(255, 0, 0)));
    EXPECT_THAT(pixels[0], IsColor(Color32(51, 102, 153)));
    // An orthographic view of height 4 m shows the 1 m block a quarter as high as the picture.
    int redRows = 0;
    for (int y = 0; y < 32; ++y)
        redRows += Near(pixels[static_cast<std::size_t>(y) * 64 + 32], Color32(255, 0, 0));
    EXPECT_NEAR(redRows, 8, 1);
    const auto picture = camera.targetTexture->ToTexture2D();
    EXPECT_THAT(Color32(picture->GetPixel(32, 16)), IsColor(Color32(255, 0, 0)));
    // The one camera in the scene draws into its texture, so the middle of the window keeps the
    // cleared black and not the block's red.
    EXPECT_THAT(PixelAt(160, 90), IsColor(Color32(0, 0, 0))) << "the window gets nothing from it";
}

TEST_F(DrawTest, InstancesTakeTheirOwnMatricesAndColours) {
    MakeCamera(Color::black);
    auto material = std::make_shared<Material>("Unlit/Color");
    // Needed for DrawMeshInstanced: the plain material further down leaves it unset, and its call
    // is answered with an error.
    material->enableInstancing = true;
    // Copies that cannot show (an all-zero matrix, a block behind the camera) are left out of the draw, and the
    // copies after them still take their own slot's colour.
    const Matrix4 matrices[] = {ComposeMatrix({-1.5f, 0, 5}, Quaternion(1, 0, 0, 0), Vector3(1)),
                                ComposeMatrix({0, 0, 5}, Quaternion(1, 0, 0, 0), Vector3(0)), Matrix4(0.f),
                                ComposeMatrix({0, 0, -5}, Quaternion(1, 0, 0, 0), Vector3(1)),
                                ComposeMatrix({1.5f, 0, 5}, Quaternion(1, 0, 0, 0), Vector3(1))};
    const Vector4 colors[] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {1, 1, 0, 1}, {1, 1, 1, 1}, {0, 0, 1, 1}};
    MaterialPropertyBlock block;
    block.SetVectorArray("_Color", colors);
    // A request holds for one frame, so it is made again on each pass. The loop's counter hides
    // the fixture's `frame` in this scope, but Draw is a method and still fills the fixture's.
    for (int frame = 0; frame < 2; ++frame) {
        Graphics::DrawMeshInstanced(Mesh::Cube(), material, matrices, {.properties = &block});
        Draw();
    }
    const Camera& camera = *Camera::Main();
    EXPECT_THAT(PixelAt(ScreenOf(camera, {-1.5f, 0, 4.5f})), IsColor(Color32(255, 0, 0)));
    EXPECT_THAT(PixelAt(ScreenOf(camera, {0, 0, 4.5f})), IsColor(Color32(0, 0, 0))) << "a zero scale hides its slot";
    EXPECT_THAT(PixelAt(ScreenOf(camera, {1.5f, 0, 4.5f})), IsColor(Color32(0, 0, 255)));
    // The three are slots 0, 1 and 4. Slot 1 has a scale of zero but keeps its position, so it
    // counts as drawn although its triangles cover no pixel. Slots 2 and 3 are the ones left out.
    EXPECT_EQ(Graphics::LastFrame().triangles, 3 * Mesh::Cube()->TriangleCount())
        << "the zero matrix and the copy behind the camera are not drawn";
    Draw();
    EXPECT_THAT(PixelAt(ScreenOf(camera, {1.5f, 0, 4.5f})), IsColor(Color32(0, 0, 0))) << "asked for one frame only";

    auto plain = std::make_shared<Material>("Unlit/Color");
    Graphics::DrawMeshInstanced(Mesh::Cube(), plain, matrices, {});
    // One more than the limit. This call and the one with the plain material must log an error
    // each, which gives the two counted below.
    std::vector<Matrix4> tooMany(Graphics::maxInstances + 1);
    Graphics::DrawMeshInstanced(Mesh::Cube(), material, tooMany, {});
    EXPECT_EQ(log.Take(LogLevel::Error).size(), 2u);
}

TEST_F(DrawTest, UndrawnFramesKeepThePictureUntilTheLastIsDrawnAfterAllOrACamerasTextureIsRead) {
    // Drawing is switched through a static function, so the setting would outlast this test. The
    // destructor puts it back on every way out, including the early return of a failed ASSERT.
    struct DrawAgain {
        ~DrawAgain() { RenderSystem::SetDrawing(true); }
    } drawAgain;
    const Camera& camera = MakeCamera(Color::black);
    Camera& side = MakeCamera(Color(0.2f, 0.4f, 0.6f));
    side.targetTexture = std::make_shared<RenderTexture>(64, 32);
    SceneObject& block = MakeBlock(Color::red, {0, 0, 5});
    const Vector2 middle = ScreenOf(camera, {0, 0, 4.5f});
    Draw();
    ASSERT_THAT(PixelAt(middle), IsColor(Color32(255, 0, 0)));

    RenderSystem::SetDrawing(false);
    // The block is now behind both cameras. A window that was drawn anew would be black in the
    // middle, so red there proves that the old picture was kept.
    block.GetTransform().SetPosition({0, 0, -5});
    const std::array<OverlayVertex, 4> corners{
        OverlayVertex{{200, 50}, {0, 0}, Color32(0, 255, 0)}, OverlayVertex{{200, 130}, {0, 1}, Color32(0, 255, 0)},
        OverlayVertex{{320, 130}, {1, 1}, Color32(0, 255, 0)}, OverlayVertex{{320, 50}, {1, 0}, Color32(0, 255, 0)}};
    const std::uint16_t indices[] = {0, 1, 2, 0, 2, 3};
    Graphics::DrawOverlay({.vertices = corners, .indices = indices});
    Draw();
    EXPECT_THAT(PixelAt(middle), IsColor(Color32(255, 0, 0))) << "the window keeps the last picture drawn";
    // Before the move the middle of this texture was covered by the red block. Finding the
    // background there shows that the side camera drew the present scene, although drawing is
    // switched off.
    EXPECT_THAT(side.targetTexture->ReadPixels()[16 * 64 + 32], IsColor(Color32(51, 102, 153)))
        << "a camera's texture that is read back holds the scene as it is";

    // Draws the frame that has already run, with its overlay. Calling Draw here would run another
    // frame, for which no overlay was requested, so the window is read directly.
    Engine::System<RenderSystem>().DrawLastFrame();
    frame = Engine::System<Window>().ReadFrame();
    EXPECT_THAT(PixelAt(middle), IsColor(Color32(0, 0, 0)));
    EXPECT_THAT(PixelAt(290, 90), IsColor(Color32(0, 255, 0))) << "with what the frame asked to draw";
}

TEST_F(DrawTest, TheOverlayDrawsAfterTheCamerasInOrderWithinItsClip) {
    MakeCamera(Color::black);
    MakeBlock(Color::white, {0, 0, 2});
    // The corners go round the rectangle from (x0, y0), so the two triangles 0, 1, 2 and 0, 2, 3
    // share a diagonal and fill it.
    const auto quad = [](float x0, float y0, float x1, float y1, Color32 color) {
        return std::array<OverlayVertex, 4>{
            OverlayVertex{{x0, y0}, {0, 0}, color}, OverlayVertex{{x0, y1}, {0, 1}, color},
            OverlayVertex{{x1, y1}, {1, 1}, color}, OverlayVertex{{x1, y0}, {1, 0}, color}};
    };
    const std::uint16_t indices[] = {0, 1, 2, 0, 2, 3};
    const auto red = quad(200, 50, 320, 130, Color32(255, 0, 0));
    const auto green = quad(200, 50, 320, 130, Color32(0, 255, 0));
    // Asked for first but ordered later, so the red one covers the green one; it is clipped to its left half.
    Graphics::DrawOverlay({.vertices = red, .indices = indices, .order = 2, .clip = PixelRect{200, 50, 60, 80}});
    Graphics::DrawOverlay({.vertices = green, .indices = indices, .order = 1});
    Draw();
    // The clip is 60 wide from x = 200 and so ends at 260: x = 230 lies inside it and shows red,
    // while 290 lies beyond it and shows the green below. The point at y = 140 is above the quads,
    // which end at 130.
    EXPECT_THAT(PixelAt(230, 90), IsColor(Color32(255, 0, 0)));
    EXPECT_THAT(PixelAt(290, 90), IsColor(Color32(0, 255, 0)));
    EXPECT_THAT(PixelAt(230, 140), IsColor(Color32(0, 0, 0)));
    EXPECT_THAT(PixelAt(160, 90), IsColor(Color32(255, 255, 255))) << "the scene below is kept";

    // A render texture shown for the first time, before anything drew into it, is transparent; what comes after
    // it still reaches the window.
    const auto unused = std::make_shared<RenderTexture>(16, 16);
    Graphics::DrawOverlay({.vertices = green, .indices = indices, .texture = unused});
    Graphics::DrawOverlay({.vertices = red, .indices = indices, .order = 1});
    Draw();
    // The red quad is not clipped this time, so it also covers x = 290, where green showed before.
    EXPECT_THAT(PixelAt(290, 90), IsColor(Color32(255, 0, 0)));
}

TEST_F(DrawTest, OnlyThePixelsWrittenSinceAPicturesLastUploadGoToTheDeviceAndTheyShowWhereTheyWereWritten) {
    MakeCamera(Color::black);
    // A picture of 64 x 64 texels shown texel for pixel with its bottom left corner at (100, 100) of the window.
    const std::array<OverlayVertex, 4> corners{OverlayVertex{{100, 100}, {0, 0}, Color32(255, 255, 255)},
                                               OverlayVertex{{100, 164}, {0, 1}, Color32(255, 255, 255)},
                                               OverlayVertex{{164, 164}, {1, 1}, Color32(255, 255, 255)},
                                               OverlayVertex{{164, 100}, {1, 0}, Color32(255, 255, 255)}};
    const std::uint16_t indices[] = {0, 1, 2, 0, 2, 3};
    struct Case {
        TextureFormat format;
        Color32 ground, written;         ///< In the picture.
        Color32 groundSeen, writtenSeen; ///< In the window: a coverage picture is white at its coverage.
    };
    // The coverage case puts its values in alpha. Coverage 0 leaves the black background and 255
    // gives the corners' white, so the colours seen differ from those written.
    const Case cases[] = {
        {TextureFormat::Rgba8, Color32(0, 0, 255), Color32(255, 0, 0), Color32(0, 0, 255), Color32(255, 0, 0)},
        {TextureFormat::Alpha8, Color32(0, 0, 0, 0), Color32(0, 0, 0, 255), Color32(0, 0, 0), Color32(255, 255, 255)},
    };
    // The engine's own one-pixel pictures, which the overlay's program samples where nothing else is given, go up
    // with the first overlay that is drawn.
    Graphics::DrawOverlay({.vertices = corners, .indices = indices, .texture = std::make_shared<Texture2D>(1, 1)});
    // Drawing here takes these uploads out of the way. Otherwise they would be added to the texel
    // count of the first case.
    Draw();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format == TextureFormat::Alpha8 ? "coverage" : "colours");
        const auto picture = std::make_shared<Texture2D>(64, 64, c.format);
        picture->filterMode = FilterMode::Point;
        picture->SetPixels32(std::vector<Color32>(64 * 64, c.ground));
        picture->Apply();
        // Runs a single frame with the picture in it and returns how many texels went up in that
        // frame. An upload belongs to the frame that first shows the applied picture, so the count
        // is read before another frame replaces it.
        const auto show = [&] {
            Graphics::DrawOverlay({.vertices = corners, .indices = indices, .texture = picture});
            Draw();
            return Graphics::LastFrame().texelsUploaded;
        };
        const auto texel = [&](int x, int y) { return PixelAt(100 + x, 100 + y); };
        EXPECT_EQ(show(), 64 * 64) << "the first upload is the whole picture";
        EXPECT_THAT(texel(12, 21), IsColor(c.groundSeen));

        // A block 5 wide and 3 high from (10, 20) covers columns 10 to 14 and rows 20 to 22, which
        // is 15 texels.
        picture->SetPixels32(std::vector<Color32>(5 * 3, c.written), 10, 20, 5, 3);
        picture->Apply();
        EXPECT_EQ(show(), 5 * 3);
        EXPECT_THAT(texel(10, 20), IsColor(c.writtenSeen));
        EXPECT_THAT(texel(14, 22), IsColor(c.writtenSeen));
        // These four lie one texel outside the block, on its left, right, lower and upper sides. A
        // block uploaded one row or column off would reach one of them.
        for (const auto& [x, y] : {std::pair{9, 21}, {15, 21}, {12, 19}, {12, 23}})
            EXPECT_THAT(texel(x, y), IsColor(c.groundSeen)) << "beside the block at " << x << ", " << y;

        // Written but not applied: nothing goes up until it is, and then with what was written after it.
        picture->SetPixel(40, 40, Color(c.written));
        EXPECT_EQ(show(), 0);
        EXPECT_THAT(texel(40, 40), IsColor(c.groundSeen));
        picture->SetPixels32(std::vector<Color32>(2 * 2, c.written), 50, 5, 2, 2);
        picture->Apply();
        // One rectangle holds both changes: columns 40 to 51 from the single texel to the end of
        // the block, and rows 5 to 40. That is 12 x 36 = 432 texels, though only 5 were written.
        EXPECT_EQ(show(), (52 - 40) * (41 - 5)) << "the bounds of both";
        EXPECT_THAT(texel(40, 40), IsColor(c.writtenSeen));
        EXPECT_THAT(texel(51, 6), IsColor(c.writtenSeen));
        EXPECT_THAT(texel(10, 20), IsColor(c.writtenSeen)) << "what went up before stays";
        EXPECT_EQ(show(), 0) << "nothing changed";

        // Every pixel written, or the size changed: the whole picture.
        picture->SetPixels(std::vector<Color>(64 * 64, Color(c.ground)));
        picture->Apply();
        EXPECT_EQ(show(), 64 * 64);
        EXPECT_THAT(texel(10, 20), IsColor(c.groundSeen));
        // The quad still covers 64 x 64 pixels, so each of the 32 x 32 texels is now two pixels
        // wide and high. The written block shows on pixels 0 to 3, and pixel (10, 20) falls on
        // texel (5, 10), which was not written.
        picture->Resize(32, 32);
        picture->SetPixels32(std::vector<Color32>(2 * 2, c.written), 0, 0, 2, 2);
        picture->Apply();
        EXPECT_EQ(show(), 32 * 32);
        EXPECT_THAT(texel(1, 1), IsColor(c.writtenSeen)) << "a texel of the new size covers two pixels";
        EXPECT_THAT(texel(10, 20), IsColor(Color32(0, 0, 0))) << "resizing clears the picture";
    }
}

TEST_F(DrawTest, OffscreenFramesThatNobodyReadsBackHoldNoMoreMemoryThanTheFirstFew) {
    // A menu's overlay, drawn frame after frame with nothing read back: quads under clips and textures of their own.
    MakeCamera(Color::black);
    std::vector<std::shared_ptr<Texture2D>> textures;
    for (int i = 0; i < 8; ++i) {
        textures.push_back(std::make_shared<Texture2D>(8, 8));
        // The greys go from 255 down to 143 in steps of 16. The first texture is pure white, which
        // leaves the first quad's colour unchanged for the check at the end.
        const auto grey = static_cast<std::uint8_t>(255 - i * 16);
        textures.back()->SetPixels32(std::vector<Color32>(64, Color32(grey, grey, grey)));
        textures.back()->Apply();
    }
    const std::uint16_t indices[] = {0, 1, 2, 0, 2, 3};
    const auto drawMenu = [&] {
        for (int i = 0; i < 96; ++i) {
            // Twelve columns 26 pixels apart and eight rows 22 apart. The last quad ends at (310,
            // 174), inside the window, so none is skipped for lying outside.
            const auto x = static_cast<float>(i % 12 * 26), y = static_cast<float>(i / 12 * 22);
            const Color32 color(static_cast<std::uint8_t>(i * 2), 200, 255);
            const std::array<OverlayVertex, 4> quad{
                OverlayVertex{{x, y}, {0, 0}, color}, OverlayVertex{{x, y + 20}, {0, 1}, color},
                OverlayVertex{{x + 24, y + 20}, {1, 1}, color}, OverlayVertex{{x + 24, y}, {1, 0}, color}};
            Graphics::DrawOverlay({.vertices = quad,
                                   .indices = indices,
                                   .texture = textures[static_cast<std::size_t>(i) % textures.size()],
                                   .clip = PixelRect{static_cast<int>(x) + 1, static_cast<int>(y) + 1, 22, 18}});
        }
        // Draw would read the window back and make the program wait for the device. The frames
        // have to pass without that, as memory piling up behind unread frames is what is measured.
        RunFrames(1);
    };
    // The first frames fill caches and buffers that are kept for good. They run before the first
    // measurement so that this growth is not taken for a leak.
    for (int i = 0; i < 20; ++i)
        drawMenu();
    const std::optional<double> before = HeapInUseMegabytes();
    if (!before)
        GTEST_SKIP() << "the heap in use cannot be read here";
    for (int i = 0; i < 400; ++i)
        drawMenu();
    const std::optional<double> after = HeapInUseMegabytes();
    ASSERT_TRUE(after);
    // The heap moves by a few megabytes as the driver's threads take their turns on a loaded machine; frames that
    // piled up grew by hundreds of megabytes a minute.
    EXPECT_LT(*after - *before, 16.0) << "the driver kept " << *after - *before << " MB of frames that were drawn";
    // The one read back of this test comes after the second measurement, so it cannot release
    // anything that the measurement should have seen.
    frame = Engine::System<Window>().ReadFrame();
    // The pixel lies in the first quad, inside its clip of 1 to 22 across and 1 to 18 up. That
    // quad has the colour (0, 200, 255) and the white texture.
    EXPECT_THAT(PixelAt(12, 10), IsColor(Color32(0, 200, 255))) << "the overlay was drawn";
}

/// Turns the picture upside down in colour, through a material of its own.
class Negative : public ImageEffect {};

TEST_F(DrawTest, ImageEffectsRunInTurnOnTheCamerasPicture) {
    // The file is written before a material names it. The vertex stage passes positions from -1 to
    // 1 straight through and turns them into texture coordinates from 0 to 1, so the effect covers
    // the whole picture.
    WriteContent("Shaders/Test/Negative.shader", R"(
#pass opaque
#cull off
#ztest always
#vertex
out vec2 v_Uv;
void main() { v_Uv = in_Position.xy * 0.5 + 0.5; gl_Position = vec4(in_Position.xy, 0.0, 1.0); }
#fragment
uniform sampler2D _MainTex;
in vec2 v_Uv;
void main() { hv_Target = vec4(1.0 - texture(_MainTex, v_Uv).rgb, 1.0); }
)");
    Camera& camera = MakeCamera(Color::black);
    MakeBlock(Color(1, 0.5f, 0), {0, 0, 3});
    auto& negative = camera.Object().AddComponent<Negative>();
    negative.material = std::make_shared<Material>("Test/Negative");
    Draw();
    // The block is (255, 128, 0) before the effect, and 255 less each channel gives (0, 127, 255).
    // The black background turns white in the same way.
    EXPECT_THAT(PixelAt(160, 90), IsColor(Color32(0, 127, 255)));
    EXPECT_THAT(PixelAt(2, 2), IsColor(Color32(255, 255, 255)));

    // The profile's effects follow; edges darken the block's outline, and the inside stays as it was.
    auto& volume = camera.Object().AddComponent<PostProcessVolume>();
    volume.profile = std::make_shared<PostProcessProfile>();
    volume.profile->GetOrAdd<EdgeSettings>().edgeColor.Override(Color::black);
    // Bloom and depth of field are set to do nothing, so a darker pixel at the outline can come
    // from the edge effect alone.
    volume.profile->GetOrAdd<BloomSettings>().intensity.Override(0);
    volume.profile->GetOrAdd<DepthOfFieldSettings>().maxBlur.Override(0);
    // The right side of the block's front face: x = 0.5 and z = 3 - 0.5.
    const Vector2 edge = ScreenOf(camera, {0.5f, 0, 2.5f});
    const auto darkestNearEdge = [&] {
        int darkest = 765;
        // The outline may fall a pixel or more beside the computed place, so the darkest of seven
        // pixels across it is taken.
        for (int dx = -3; dx <= 3; ++dx)
            darkest = std::min(darkest, Brightness(PixelAt(static_cast<int>(edge.x) + dx, 90)));
        return darkest;
    };
    Draw();
    EXPECT_LT(darkestNearEdge(), 100);
    EXPECT_THAT(PixelAt(160, 90), IsColor(Color32(0, 127, 255)));
    volume.profile->Get<EdgeSettings>()->enabled.Override(false);
    Draw();
    EXPECT_GT(darkestNearEdge(), 300) << "an effect switched off by its override";
}

// Settings whose values give back the picture as it came, such as a look's effects at rest, cost no pass.
TEST_F(DrawTest, AProfilesEffectThatWouldChangeNothingIsNotDrawn) {
    // Stands in for a profile effect and counts its passes. Render has to copy the source on,
    // since whatever follows reads the destination.
    struct Counted : PostEffectSettings {
        bool changes = false;
        int drawn = 0;
        bool ChangesPicture() const override { return changes; }
        void Render(const RenderTexture& source, RenderTexture& destination, const Camera&) override {
            ++drawn;
            Graphics::Blit(source, &destination, nullptr);
        }
    };
    Camera& camera = MakeCamera(Color::black);
    MakeBlock(Color::white, {0, 0, 3});
    auto& volume = camera.Object().AddComponent<PostProcessVolume>();
    volume.profile = std::make_shared<PostProcessProfile>();
    auto counted = std::make_shared<Counted>();
    volume.profile->effects.push_back(counted);
    // Nothing of a picture of colours from 0 to 1 glows above a threshold of 1.
    auto& bloom = volume.profile->GetOrAdd<BloomSettings>();
    bloom.threshold.Override(1);
    Draw();
    EXPECT_EQ(counted->drawn, 0);
    EXPECT_FALSE(bloom.ChangesPicture());
    // The picture must reach the window even when no effect of the profile draws a pass.
    EXPECT_THAT(PixelAt(160, 90), IsColor(Color32(255, 255, 255)));
    counted->changes = true;
    Draw();
    EXPECT_EQ(counted->drawn, 1);
    // White has a brightness of 1, which is above 0.9, so there is now something that can glow and
    // the effect asks to be drawn again.
    bloom.threshold.Override(0.9f);
    EXPECT_TRUE(bloom.ChangesPicture());
}

TEST_F(DrawTest, AColourMatrixColoursTheWholePictureAtEveryLevelAndShading) {
    // The first index is the channel read and the second the channel written, so each result is a
    // third of red, green and blue together. The block's (1, 0.5, 0) becomes 1.5 / 3 = 0.5, or
    // 128. The last entry keeps alpha as it is.
    Matrix4 grey(0);
    for (int from = 0; from < 3; ++from)
        for (int to = 0; to < 3; ++to)
            grey[from][to] = 1.f / 3;
    grey[3][3] = 1;
    // Each channel is multiplied by -1, and the fourth column adds 1 through the alpha of 1. The
    // result is 1 - c, so 0.5 stays near the middle and 0 becomes 1.
    Matrix4 negative(1);
    for (int channel = 0; channel < 3; ++channel) {
        negative[channel][channel] = -1;
        negative[3][channel] = 1;
    }
    Camera& camera = MakeCamera(Color::black);
    MakeBlock(Color(1, 0.5f, 0), {0, 0, 3});
    struct Case {
        const char* level; // "Low" draws at half size with no image effects; "High" straight into the window
        bool simpleShading;
    };
    for (const Case& level : {Case{"Low", false}, Case{"Low", true}, Case{"High", false}, Case{"High", true}}) {
        SCOPED_TRACE(testing::Message() << level.level << (level.simpleShading ? ", simple shading" : ""));
        // The level is chosen before simpleShading is set, because the setting is written into
        // whatever Current returns at that moment.
        QualitySettings::SetLevel(QualitySettings::IndexOf(level.level));
        QualitySettings::Current().simpleShading = level.simpleShading;
        camera.colorMatrix = grey;
        Draw();
        EXPECT_THAT(PixelAt(160, 90), IsColor(Color32(128, 128, 128)));
        EXPECT_THAT(PixelAt(2, 2), IsColor(Color32(0, 0, 0)));
        camera.colorMatrix = negative;
        Draw();
        EXPECT_THAT(PixelAt(160, 90), IsColor(Color32(0, 127, 255)));
        EXPECT_THAT(PixelAt(2, 2), IsColor(Color32(255, 255, 255)));
        // Back to the identity matrix: the colours must return unchanged, which shows that nothing
        // of the matrix before is left over.
        camera.colorMatrix = Matrix4(1);
        Draw();
        EXPECT_THAT(PixelAt(160, 90), IsColor(Color32(255, 127, 0)));
    }
}

TEST_F(DrawTest, DepthOfFieldBlursWhatIsFarFromTheFocus) {
    Camera& camera = MakeCamera(Color::black);
    MakeBlock(Color::white, {0, 0, 4});
    // Its left side is at x = 1.6 - 0.5 = 1.1 and its front at z = 1.5, the distance that the
    // focus is set to below. The other block's front is at 3.5, well outside the range of 0.5.
    MakeBlock(Color::white, {1.6f, 0, 2});
    // Counts the pixels between black and white on a row of 17 across an edge. A sharp edge has at
    // most one, where the pixel is partly covered, while a blurred one spreads over several.
    const auto softPixels = [&](float depth, float x) {
        const Vector2 edge = ScreenOf(camera, {x, 0, depth});
        int soft = 0;
        for (int dx = -8; dx <= 8; ++dx) {
            const int value = PixelAt(static_cast<int>(edge.x) + dx, static_cast<int>(edge.y)).g;
            soft += value > 20 && value < 235;
        }
        return soft;
    };
    Draw();
    EXPECT_LE(softPixels(3.5f, 0.5f), 1) << "sharp without the effect";
    auto& volume = camera.Object().AddComponent<PostProcessVolume>();
    volume.profile = std::make_shared<PostProcessProfile>();
    auto& focus = volume.profile->GetOrAdd<DepthOfFieldSettings>();
    focus.focusDistance.Override(1.5f);
    focus.focusRange.Override(0.5f);
    focus.maxBlur.Override(6);
    Draw();
    EXPECT_GE(softPixels(3.5f, 0.5f), 3) << "the far block is blurred";
    EXPECT_LE(softPixels(1.5f, 1.1f), 1) << "the near one, in focus, is not";
}

TEST_F(DrawTest, TheHalfResolutionLevelStillFillsTheWindow) {
    ASSERT_TRUE(QualitySettings::SetLevel("Low"));
    EXPECT_EQ(QualitySettings::Current().renderScale, 0.5f);
    MakeCamera(Color::black);
    MakeBlock(Color::green, {0, 0, 3});
    Draw();
    EXPECT_THAT(PixelAt(160, 90), IsColor(Color32(0, 255, 0)));
    EXPECT_THAT(PixelAt(2, 2), IsColor(Color32(0, 0, 0)));
    // The scene is drawn at 160 x 90 and enlarged. The window itself keeps its size, so world
    // points and pixels still match.
    EXPECT_EQ(Engine::System<Window>().Size(), Vector2Int(320, 180));
    EXPECT_FALSE(QualitySettings::SetLevel("Ultra"));
    // An unknown level is refused with false and a single logged error.
    EXPECT_EQ(log.Take(LogLevel::Error).size(), 1u);
}

// The window's clear at a frame's start is left out when a camera's own picture is copied over all of it; wherever
// that does not hold, what the last frame left must not show through.
TEST_F(DrawTest, NothingOfTheLastFrameShowsWhereNoCameraCoversTheWindow) {
    ASSERT_TRUE(QualitySettings::SetLevel("Low")); // every camera of the window draws into a picture of its own
    Camera& camera = MakeCamera(Color::blue);
    Draw();
    EXPECT_THAT(PixelAt(300, 90), IsColor(Color32(0, 0, 255)));
    camera.viewport = {0, 0, 0.5f, 1};
    Draw();
    EXPECT_THAT(PixelAt(20, 90), IsColor(Color32(0, 0, 255)));
    // The left half ends at x = 160. Blue at x = 300 could come from nothing but the frame before.
    EXPECT_THAT(PixelAt(300, 90), IsColor(Color32(0, 0, 0))) << "the half that no camera drew is cleared";

    // A camera drawn straight into the window over what another copied there starts from a cleared depth, not from
    // the last frame's: a block nearer than its own in the last frame would hide it.
    ASSERT_TRUE(QualitySettings::SetLevel("High"));
    camera.viewport = {0, 0, 1, 1};
    camera.cullingMask = LayerMask::Only(5); // its background alone
    camera.colorMatrix[0][0] = 0.99f;        // copied over the whole window from a picture of its own
    Camera& over = MakeCamera(Color::black);
    // The greater depth draws this camera second. It clears no colour, so the first camera's blue
    // stays behind its blocks.
    over.depth = 1;
    over.clearMode = ClearMode::Nothing;
    SceneObject& near = MakeBlock(Color::red, {0, 0, 2});
    Draw();
    EXPECT_THAT(PixelAt(160, 90), IsColor(Color32(255, 0, 0)));
    // The red block left a depth of 1.5 at this pixel in the last frame, and the green one's front
    // is at 5.5. Without a cleared depth the green would fail the depth test and blue would show.
    near.SetActive(false);
    MakeBlock(Color::green, {0, 0, 6});
    Draw();
    EXPECT_THAT(PixelAt(160, 90), IsColor(Color32(0, 255, 0)));
}

TEST_F(DrawTest, AShaderThatDoesNotCompileIsReportedOnceAndDrawsNothing) {
    WriteContent("Shaders/Test/Broken.shader",
                 "#pass opaque\n#vertex\nvoid main() { nonsense; }\n#fragment\nvoid main() {}\n");
    MakeCamera(Color::black);
    SceneObject& block = MakeBlock(Color::white, {0, 0, 3});
    block.GetComponent<MeshRenderer>()->SetSharedMaterial(std::make_shared<Material>("Test/Broken"));
    // Three frames use the broken shader, but a single error may be logged, so the failure has to
    // be remembered from the first attempt.
    Draw(3);
    EXPECT_EQ(log.Take(LogLevel::Error).size(), 1u);
    EXPECT_THAT(PixelAt(160, 90), IsColor(Color32(0, 0, 0)));
    // Building a shader from source directly throws where the material above just logs. The first
    // source names an unknown pass and the second has no fragment part.
    EXPECT_THROW(Shader::FromSource("Bad", "#pass sideways\n#vertex\nx\n#fragment\ny\n"), std::runtime_error);
    EXPECT_THROW(Shader::FromSource("Half", "#vertex\nvoid main() {}\n"), std::runtime_error);
}

TEST_F(DrawTest, AScreenshotIsAPngOfTheLastFrame) {
    MakeCamera(Color(0, 0, 1));
    Draw();
    const auto file = SaveFrame("screenshot");
    const auto picture = Texture2D::Load(file);
    // The file is loaded again from the path that SaveFrame returns, so the size and colour
    // checked are those that were written to disk.
    EXPECT_EQ(picture->Size(), Vector2Int(320, 180));
    EXPECT_THAT(Color32(picture->GetPixel(10, 10)), IsColor(Color32(0, 0, 255)));
    // No directory can be created under /proc, so the write fails whatever rights the test runs
    // with. The result is false and one logged error, without an exception.
    EXPECT_FALSE(Engine::System<Window>().SaveScreenshot("/proc/no/such/place.png"));
    EXPECT_EQ(log.Take(LogLevel::Error).size(), 1u);
}

TEST_F(DrawTest, AFlareGlowsWhereItIsSeenAndFadesWhenItLeavesTheView) {
    Camera& camera = MakeCamera(Color::black);
    camera.Object().SetTag("MainCamera");
    SceneObject& lamp = SceneObject::Create("Headlight");
    lamp.GetTransform().SetPosition({0, 0, 10});
    auto& flare = lamp.AddComponent<Flare>([](Flare& f) {
        f.color = Color(1, 0.9f, 0.6f);
        f.size = 0.3f;
        f.fadeSpeed = 10;
    });
    // Visibility moves over time, so several frames run. With this fade speed ten are enough to
    // reach the end value exactly, both here and on the way out.
    Draw(10);
    EXPECT_FLOAT_EQ(flare.Visibility(), 1);
    EXPECT_GT(PixelAt(160, 90).r, 200);
    // Compares the flare at 10 and at 40 pixels from its middle, so the test does not depend on
    // exact brightness.
    EXPECT_LT(Brightness(PixelAt(160 + 40, 90)), Brightness(PixelAt(160 + 10, 90))) << "soft towards its rim";
    lamp.GetTransform().SetPosition({0, 0, -10});
    Draw(10);
    EXPECT_FLOAT_EQ(flare.Visibility(), 0);
    EXPECT_THAT(PixelAt(160, 90), IsColor(Color32(0, 0, 0)));
}

TEST_F(DrawTest, DebugLinesLastTheirDuration) {
    MakeCamera(Color::black);
    DebugDraw::Line({-2, 0, 5}, {2, 0, 5}, Color::green, 0.5f);
    DebugDraw::Box({0, 0, 5}, Vector3(1), Color::red);
    // One line and the twelve edges of the box. After one frame the edges are gone and the line,
    // with its half second, remains.
    EXPECT_EQ(DebugDraw::LineCount(), 13);
    Draw();
    EXPECT_EQ(DebugDraw::LineCount(), 1) << "the box was for one frame";
    // At x = 1.5 the line is well clear of the box, which ends at 0.5, so its red edges cannot
    // cover the green.
    const Vector2 onLine = ScreenOf(*Camera::Main(), {1.5f, 0, 5});
    int green = 0;
    // The line is thin and may be drawn a row above or below the computed one, so the strongest
    // green of three rows counts.
    for (int dy = -1; dy <= 1; ++dy)
        green = std::max<int>(green, PixelAt(static_cast<int>(onLine.x), static_cast<int>(onLine.y) + dy).g);
    EXPECT_GT(green, 200);
    // With the frame already drawn this passes the line's duration of 0.5 seconds.
    RunSeconds(0.6f);
    EXPECT_EQ(DebugDraw::LineCount(), 0);
}

TEST_F(DrawTest, LinesAndTrailsFaceTheCameraInTheirColours) {
    MakeCamera(Color::black);
    SceneObject& laser = SceneObject::Create("Laser");
    auto& line = laser.AddComponent<LineRenderer>([](LineRenderer& l) {
        l.startWidth = l.endWidth = 0.3f;
        l.startColor = l.endColor = Color::green;
    });
    const Vector3 points[] = {{-2, -0.5f, 5}, {2, -0.5f, 5}};
    line.SetPositions(points);
    SceneObject& rocket = SceneObject::Create("Rocket");
    rocket.GetTransform().SetPosition({-2, 0.8f, 5});
    auto& trail = rocket.AddComponent<TrailRenderer>([](TrailRenderer& t) {
        t.startWidth = t.endWidth = 0.3f;
        t.startColor = t.endColor = Color::red;
        // Longer than the frames below take, so the points from the start of the path are still
        // there when the trail is checked.
        t.time = 5;
    });
    // The rocket covers 20 x 0.2 = 4 m, from x = -2 to 2. It moves frame by frame because the
    // trail takes its points from where the object is as frames pass; a single jump would leave
    // too few.
    for (int frame = 0; frame < 20; ++frame) {
        rocket.GetTransform().Translate({0.2f, 0, 0});
        Draw();
    }
    EXPECT_GT(trail.PointCount(), 10);
    const Camera& camera = *Camera::Main();
    EXPECT_THAT(PixelAt(ScreenOf(camera, {0, -0.5f, 5})), IsColor(Color32(0, 255, 0)));
    EXPECT_THAT(PixelAt(ScreenOf(camera, {0, 0.8f, 5})), IsColor(Color32(255, 0, 0)));
    // Halfway between the line at -0.5 and the trail at 0.8. Each is 0.3 wide and so reaches 0.15
    // to either side, which leaves this point black.
    EXPECT_THAT(PixelAt(ScreenOf(camera, {0, 0.15f, 5})), IsColor(Color32(0, 0, 0)));
}

// Based on EngineTest and not on DrawingTest, so the engine runs here without a graphics device.
class NoVideoTest : public EngineTest {};

TEST_F(NoVideoTest, WithoutVideoRenderersRunAndReadBacksAreBlank) {
    Window& window = Engine::System<Window>();
    EXPECT_FALSE(window.HasGraphics());
    SceneObject& object = SceneObject::Create("Camera");
    auto& camera = object.AddComponent<Camera>();
    camera.targetTexture = std::make_shared<RenderTexture>(8, 4);
    // Rendered by a direct call as well as through a frame, since both ways have to do without a
    // device.
    camera.Render();
    RunFrames(1);
    // Reading back still gives 8 x 4 = 32 pixels of the default colour and not an empty list, so
    // code that indexes by size keeps working. The window's picture keeps its full size too.
    const auto pixels = camera.targetTexture->ReadPixels();
    ASSERT_EQ(pixels.size(), 32u);
    EXPECT_EQ(pixels[5], Color32());
    EXPECT_EQ(window.ReadFrame().size(), static_cast<std::size_t>(window.Width() * window.Height()));
}

} // namespace
} // namespace engine
