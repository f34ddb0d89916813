/*
 * Covers three small visuals: the frequency bands of the music visualizer, the button that shows a
 * camera's picture, and the water tile that moves its mesh. The band tests call static functions
 * on made-up spectra and need no engine. The button tests follow one render texture from camera to
 * image and on to its release, and the tile test compares the shared mesh with the renderer's own
 * copy.
 */
#include "engine/canvas/image.h"
#include "engine/render/camera.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_test_support.h"
#include "engine/render/texture.h"
#include "engine/scene/scene_object.h"
#include "game_types.h"
#include "presentation/visuals/environment_components.h"
#include "presentation/visuals/small_visuals.h"
#include "support/engine_test.h"

#include <vector>

namespace holdvane {
namespace {

TEST(MusicVisualizer, ThirtyOneBandsFromFortyToTwentyFiveHundredHertzWithoutGaps) {
    const auto& bands = Visualizer::Bands();
    ASSERT_EQ(bands.size(), 31u);
    struct Case {
        std::size_t index;
        int lower, upper;
    };
    // The rows sit where the band width changes: about 20 Hz wide up to 300, 50 up to 700, 100 up
    // to 1000, 200 up to 2000 and 250 up to 2500. The loop below ties the remaining bands together
    // by their edges.
    for (const Case& c : {Case{0, 40, 60}, Case{1, 61, 80}, Case{12, 281, 300}, Case{13, 301, 350}, Case{20, 651, 700},
                          Case{23, 901, 1000}, Case{28, 1801, 2000}, Case{29, 2001, 2250}, Case{30, 2251, 2500}}) {
        EXPECT_EQ(bands[c.index].lower, c.lower) << c.index;
        EXPECT_EQ(bands[c.index].upper, c.upper) << c.index;
    }
    for (std::size_t i = 1; i < bands.size(); ++i)
        EXPECT_EQ(bands[i].lower, bands[i - 1].upper + 1) << i;
}

TEST(MusicVisualizer, BandsAreScaledBetweenTheQuietestAndTheLoudestAndSilenceIsFlat) {
    // Bins of 10 Hz: a loud tone at 50 Hz, a softer one at 1500 Hz.
    std::vector<float> spectrum(400, 0.f);
    // Bin 5 is 5 * 10 = 50 Hz and falls in band 0; bin 150 is 1500 Hz and falls in band 26. Band 0
    // reads the full 4, not an average with its empty neighbours, and band 26 becomes 1 / 4 =
    // 0.25. Empty bands stop at the floor of 0.01 instead of 0.
    spectrum[5] = 4;
    spectrum[150] = 1;
    const auto bands = Visualizer::Measure(spectrum, 10);
    EXPECT_FLOAT_EQ(bands[0].data, 4);
    EXPECT_FLOAT_EQ(bands[0].dataNormalized, 1);
    EXPECT_FLOAT_EQ(bands[26].dataNormalized, 0.25f); // 1401 to 1600 Hz
    EXPECT_FLOAT_EQ(bands[10].dataNormalized, 0.01f);

    // Here the quietest and the loudest band are equal, so there is no range to divide by; the
    // result must still be the floor.
    const auto silent = Visualizer::Measure(std::vector<float>(400, 0.f), 10);
    for (const auto& band : silent)
        EXPECT_FLOAT_EQ(band.dataNormalized, 0.01f);
}

class VoxelUIButtonTest : public engine::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        RegisterGameTypes();
    }
};

TEST_F(VoxelUIButtonTest, TheCameraDrawsOntoTheButtonOnlyBetweenEnableAndDisable) {
    auto& object = engine::SceneObject::Create("Button");
    auto& camera = object.AddComponent<engine::Camera>();
    auto& image = object.AddComponent<engine::RawImage>();
    auto& button = object.AddComponent<VoxelUIButton>([&](VoxelUIButton& b) {
        b.camera = camera;
        b.target = image;
        // The fraction is cut off, not rounded: 128.7 gives a texture 128 wide.
        b.resolution = {128.7f, 64};
    });
    // Switched off first, so that the check below shows EnableCamera turning the camera on.
    camera.SetEnabled(false);
    button.EnableCamera();
    ASSERT_TRUE(camera.targetTexture);
    EXPECT_EQ(camera.targetTexture->Size(), engine::Vector2Int(128, 64));
    EXPECT_TRUE(camera.Enabled());
    EXPECT_EQ(image.MainTexture(), camera.targetTexture);
    button.DisableCamera();
    EXPECT_FALSE(camera.targetTexture);
    EXPECT_FALSE(image.MainTexture());
    EXPECT_FALSE(camera.Enabled());
}

/// The button on an engine that really draws, for what its picture holds.
class VoxelUIButtonDrawingTest : public engine::DrawingTest {
protected:
    void SetUp() override {
        DrawingTest::SetUp();
        RegisterGameTypes();
    }
};

TEST_F(VoxelUIButtonDrawingTest, ADestroyedButtonLetsGoOfItsPicture) {
    auto& object = engine::SceneObject::Create("Button");
    auto& camera = object.AddComponent<engine::Camera>([](engine::Camera& c) {
        c.clearMode = engine::ClearMode::Color;
        c.backgroundColor = engine::Color::red;
    });
    auto& image = object.AddComponent<engine::RawImage>();
    auto& button = object.AddComponent<VoxelUIButton>([&](VoxelUIButton& b) {
        b.camera = camera;
        b.target = image;
        b.resolution = {16, 16};
    });
    button.EnableCamera();
    RunFrames(1);
    // This shared pointer keeps the texture object alive after the button is gone, so its pixels
    // can still be read at the end.
    const std::shared_ptr<engine::RenderTexture> picture = camera.targetTexture;
    ASSERT_TRUE(picture);
    EXPECT_EQ(engine::Color32(picture->ReadPixels()[0]), engine::Color32(255, 0, 0, 255));
    // Whoever still holds the picture finds it emptied: what was drawn went with the button.
    engine::Destroy(engine::Ref<engine::SceneObject>(&object));
    RunFrames(1);
    EXPECT_EQ(engine::Color32(picture->ReadPixels()[0]), engine::Color32(0, 0, 0, 0));
}

TEST_F(VoxelUIButtonTest, WavesMoveTheTilesOwnCopyAndColourEachTriangleFlat) {
    const auto shared = engine::Mesh::Cube();
    // The positions are copied out, as a view into the shared mesh would change along with it and
    // hide a write.
    const std::vector<engine::Vector3> before(shared->Vertices().begin(), shared->Vertices().end());
    auto& tile = engine::SceneObject::Create("Water");
    auto& renderer = tile.AddComponent<engine::MeshRenderer>([&](engine::MeshRenderer& r) { r.SetMesh(shared); });
    tile.AddComponent<WaterMesh>([](WaterMesh& w) {
        w.botColor = {0, 0, 0.5f, 1};
        w.topColor = {0.5f, 0.8f, 1, 1};
    });
    RunFrames(3);
    EXPECT_EQ(std::vector<engine::Vector3>(shared->Vertices().begin(), shared->Vertices().end()), before);
    const auto& own = renderer.GetMesh();
    ASSERT_NE(own, shared);
    bool moved = false;
    for (std::size_t i = 0; i < before.size(); ++i) {
        // Waves may move a vertex up and down but not along x, and vertex i of the copy must still
        // match vertex i of the original.
        EXPECT_FLOAT_EQ(own->Vertices()[i].x, before[i].x);
        moved = moved || own->Vertices()[i].y != before[i].y;
    }
    EXPECT_TRUE(moved);
    const auto colours = own->Colors();
    ASSERT_EQ(colours.size(), before.size());
    // Each run of three vertices is one triangle. Adding 2 to i, not subtracting it from the
    // unsigned size, keeps the bound from wrapping on a tiny mesh.
    for (std::size_t i = 0; i + 2 < colours.size(); i += 3) {
        EXPECT_EQ(colours[i], colours[i + 1]);
        EXPECT_EQ(colours[i], colours[i + 2]);
    }
}

} // namespace
} // namespace holdvane
