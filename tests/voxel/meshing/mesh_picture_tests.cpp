/*
 * Builds one voxel scene in the fixture, waits for the queued voxel work to run out, then checks
 * that enough of the picture differs from the sky before saving it. A test calls Settle first,
 * because that fills the frame which Drawn counts. To change the look, a test sets the static
 * override, rebuilds the volume and settles again before it reads meshes or pixels.
 */
#include "engine/engine.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_test_support.h"
#include "engine/render/window.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "game_types.h"
#include "voxel/scheduling/voxel_collector.h"
#include "voxel/storage/chunk.h"
#include "voxel/storage/volume.h"

#include <cmath>

namespace holdvane {
namespace {

using engine::Color;
using engine::Vector3;

/// Draws a small arena of terrain, steps and a tower, in its colour bands with shaded creases, and saves the picture.
class MeshPictureTest : public engine::DrawingTest {
protected:
    void SetUp() override {
        // The picture size is set before the base SetUp runs, so that it is there to be read.
        options.width = 640;
        options.height = 360;
        DrawingTest::SetUp();
        RegisterGameTypes();
        // The terrain below uses colour indices 0 to 3 and the tower uses 4, so five entries are
        // needed.
        VoxelCollector::SetColors({{0.35f, 0.55f, 0.9f},
                                   {0.95f, 0.8f, 0.35f},
                                   {0.4f, 0.75f, 0.35f},
                                   {0.6f, 0.6f, 0.62f},
                                   {0.9f, 0.35f, 0.3f}});
        engine::SceneObject::Create("VoxelCollector").AddComponent<VoxelCollector>();

        auto& camera = engine::SceneObject::Create("Camera");
        camera.GetTransform().SetPosition({-14, 30, -14});
        camera.GetTransform().LookAt({24, 4, 24});
        camera.AddComponent<engine::Camera>([](engine::Camera& c) {
            c.clearMode = engine::ClearMode::Color;
            c.backgroundColor = Color(0.75f, 0.85f, 0.95f);
        });
        auto& sun = engine::SceneObject::Create("Sun");
        sun.GetTransform().SetEulerAngles({50, 30, 0});
        sun.AddComponent<engine::Light>();

        VolumeConfig config;
        config.xSize = 48;
        config.ySize = 16;
        config.zSize = 48;
        volume = &Volume::Setup(config, {}, {}, false, false);
        auto material = std::make_shared<engine::Material>("Standard");
        for (const auto& chunk : volume->Chunks())
            chunk->Renderer()->SetSharedMaterial(material);
        RunFrames(2);
        for (int x = 0; x < 48; ++x)
            for (int z = 0; z < 48; ++z) {
                // The wave term lies between 0 and 5, so the ground ends at y 2 to 7. At x = 0 the
                // sine is 0, the cast cuts 2.5 to 2, and top is 4.
                const int top = 2 + static_cast<int>(2.5 + 2.5 * std::sin(x * 0.2) * std::cos(z * 0.15));
                for (int y = 0; y <= top; ++y)
                    volume->SetValueAndColor(x, y, z, 1, static_cast<std::uint8_t>(std::min(y / 2, 3)));
            }
        // The tower is written after the terrain and so recolours the ground voxels inside its
        // footprint. It ends at y = 13, within the volume's height of 16.
        for (int x = 30; x < 36; ++x)
            for (int y = 0; y < 14; ++y)
                for (int z = 30; z < 36; ++z)
                    volume->SetValueAndColor(x, y, z, 1, 4);
    }
    void TearDown() override {
        // The override is static and outlives the fixture, so it is put back for the next test.
        Chunk::meshTypeOverride = MeshTypeOverride::None;
        VoxelCollector::KillRebuilder();
        DrawingTest::TearDown();
    }

    // An empty queue comes first, then a few more frames, and the picture is read last so that it
    // shows the new meshes.
    void Settle() {
        ASSERT_TRUE(RunUntil([] { return VoxelCollector::GetQueuedActionsCount() == 0; }, 20));
        RunFrames(3);
        frame = engine::Engine::System<engine::Window>().ReadFrame();
    }
    /// Pixels that differ from the sky.
    int Drawn() const {
        // The background's red 0.75 and blue 0.95 come to about 191 and 242 out of 255. A pixel
        // counts when either channel is more than 8 away, and green is not looked at.
        int drawn = 0;
        for (const auto& pixel : frame)
            drawn += std::abs(pixel.b - 242) > 8 || std::abs(pixel.r - 191) > 8;
        return drawn;
    }

    Volume* volume = nullptr;
};

TEST_F(MeshPictureTest, DrawsTheArenaBlockyAndBevelled) {
    Settle();
    EXPECT_GT(Drawn(), static_cast<int>(frame.size()) / 5);
    SaveFrame("voxel_arena_greedy");

    Chunk::meshTypeOverride = MeshTypeOverride::MarchingSmooth;
    volume->Rebuild();
    Settle();
    EXPECT_GT(Drawn(), static_cast<int>(frame.size()) / 5);
    SaveFrame("voxel_arena_marching_smooth");
}

TEST_F(MeshPictureTest, DrawsTheArenaAsHexagonalPrisms) {
    Settle();
    // Taken after the first Settle, so the count belongs to the finished mesh of the default look.
    const int cubeVertices = volume->Chunks().front()->GetMesh()->VertexCount();
    Chunk::meshTypeOverride = MeshTypeOverride::Hexagonal; // in play the override picks the mesher
    volume->Rebuild();
    Settle();
    EXPECT_NE(cubeVertices, volume->Chunks().front()->GetMesh()->VertexCount());
    EXPECT_GT(Drawn(), static_cast<int>(frame.size()) / 5);
    SaveFrame("voxel_arena_hexagonal");
}

} // namespace
} // namespace holdvane
