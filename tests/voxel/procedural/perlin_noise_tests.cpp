/*
 * Checks the noise at three levels: its values, its permutation table as a texture, and the voxels
 * it writes into a volume. The plain tests run without the engine fixture, while the fill tests
 * share one that sets the colours, creates the collector and sets up the volume, in that order.
 * Each fill test writes voxels, reads them straight back from the volume, and ends by waiting
 * until the collector has turned them into meshes.
 */
#include "engine/math/random.h"
#include "engine/render/mesh.h"
#include "engine/render/texture.h"
#include "engine/scene/scene_object.h"
#include "game_types.h"
#include "support/engine_test.h"
#include "voxel/procedural/perlin_noise.h"
#include "voxel/scheduling/voxel_collector.h"
#include "voxel/storage/chunk.h"
#include "voxel/storage/chunk_data.h"
#include "voxel/storage/volume.h"

namespace holdvane {
namespace {

TEST(PerlinNoise, VanishesOnTheLatticeAndRepeatsForASeed) {
    const PerlinNoise noise(8231);
    for (const float p : {0.f, 1.f, -3.f, 17.f, 300.f}) {
        EXPECT_EQ(noise.Noise1D(p), 0);
        EXPECT_EQ(noise.Noise2D(p, p + 2), 0);
        EXPECT_EQ(noise.Noise3D(p, -p, 5), 0);
    }
    EXPECT_NE(noise.Noise3D(0.5f, 0.25f, 0.75f), 0);
    // Both arguments are moved by one whole period, in opposite directions: 0.3 + 256 = 256.3 and
    // 0.6 - 256 = -255.4. The tolerance allows for the float precision lost at the larger
    // coordinate.
    EXPECT_NEAR(noise.Noise2D(0.3f, 0.6f), noise.Noise2D(256.3f, -255.4f), 1e-4f) << "tiles every 256";
    EXPECT_EQ(PerlinNoise::Fade(0), 0);
    EXPECT_EQ(PerlinNoise::Fade(1), 1);

    const PerlinNoise again(8231);
    EXPECT_EQ(noise.Permutation(), again.Permutation());
    // Has to be drawn right after `again` is built. Its constructor seeds the shared generator and
    // shuffles with 255 draws, so the next bits must equal those of a fresh generator with the
    // same seed after 255 draws.
    const std::uint32_t next = engine::Random::Shared().NextBits();
    engine::Random fresh(8231);
    for (int i = 255; i > 0; --i)
        fresh.Range(0, 256);
    EXPECT_EQ(next, fresh.NextBits()) << "the noise took its shuffle from the shared generator";
}

TEST(PerlinNoise, ThePermutationTextureHoldsEachEntryAsAlpha) {
    PerlinNoise noise(234);
    noise.LoadPermTableIntoTexture();
    const auto& texture = noise.PermTexture();
    ASSERT_TRUE(texture);
    EXPECT_EQ(texture->Size(), engine::Vector2Int(256, 1));
    EXPECT_EQ(texture->Format(), engine::TextureFormat::Alpha8);
    EXPECT_EQ(texture->filterMode, engine::FilterMode::Point) << "entries must not blend into their neighbours";
    EXPECT_EQ(texture->wrapMode, engine::WrapMode::Clamp);
    for (int i = 0; i < 256; ++i)
        ASSERT_NEAR(texture->GetPixel(i, 0).a * 255, noise.Permutation()[i], 0.5f) << i;
}

class PerlinFillTest : public engine::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        RegisterGameTypes();
        // Height colours are indexes of the default palette, which has 256.
        VoxelCollector::SetColors(std::vector<engine::Color>(256, engine::Color::gray));
        engine::SceneObject::Create("VoxelCollector").AddComponent<VoxelCollector>();
        VolumeConfig config;
        config.xSize = 32;
        config.ySize = 32;
        config.zSize = 16;
        volume = &Volume::Setup(config, {}, {}, false, false);
        RunFrames(2);
    }
    void TearDown() override {
        VoxelCollector::KillRebuilder();
        EngineTest::TearDown();
    }
    bool Meshed() {
        // An empty queue alone would not prove that a mesh was made, so the summed vertex count
        // must be above 0 as well.
        return RunUntil([&] {
            int vertices = 0;
            for (const auto& chunk : volume->Chunks())
                vertices += chunk->GetMesh()->VertexCount();
            return VoxelCollector::GetQueuedActionsCount() == 0 && vertices > 0;
        });
    }
    Volume* volume = nullptr;
};

TEST_F(PerlinFillTest, RaisesTerrainColumnsColouredByHeight) {
    PerlinNoise noise(8231);
    for (const auto& [color, time] : std::initializer_list<std::pair<engine::Color, float>>{
             {engine::Color::blue, 0}, {engine::Color::green, 0.5f}, {engine::Color::white, 1}})
        noise.AddColorKey(color, time);
    noise.AddColorsToGradient();
    // One colour index is made for each height, so the count has to cover the volume's ySize of
    // 32: the loop below reads levels[0] to levels[31].
    noise.TranslateColors(32);
    for (const auto& chunk : volume->Chunks())
        noise.FillChunkWithPerlin2D(*chunk);
    const auto& levels = noise.ColorTranslates();
    for (int x = 0; x < 32; ++x)
        for (int z = 0; z < 16; ++z) {
            ASSERT_NE(volume->GetValue(x, 0, z), 0) << "every column keeps its floor";
            // Turns true at the first empty voxel and stays so for the column. With y 0 to 5
            // solid, 6 empty and 7 solid, the check fails at 7.
            bool above = false;
            for (int y = 0; y < 32; ++y) {
                const bool solid = volume->GetValue(x, y, z) != 0;
                EXPECT_FALSE(solid && above) << "a column is one run from the floor";
                above |= !solid;
                if (solid) {
                    EXPECT_EQ(volume->GetColor(x, y, z), levels[y]);
                }
            }
        }
    EXPECT_TRUE(Meshed());
}

TEST_F(PerlinFillTest, FillsASolidThatIsMeshed) {
    const PerlinNoise noise(234);
    noise.FillVolumeWithPerlin3D(*volume);
    int solid = 0;
    for (int x = 0; x < 32; ++x)
        for (int y = 0; y < 32; ++y)
            for (int z = 0; z < 16; ++z)
                solid += volume->GetValue(x, y, z) != 0;
    // The noise has to leave both solid and empty voxels: neither 0 nor all 16384 of them may be
    // solid.
    EXPECT_GT(solid, 0);
    EXPECT_LT(solid, 32 * 32 * 16);
    EXPECT_TRUE(Meshed());
}

} // namespace
} // namespace holdvane
