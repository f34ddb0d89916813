/*
 * Switches the mesh look of a running volume and checks, by counting vertices and slanted normals,
 * that the chunk was really redrawn. The tests write voxels, wait for the first mesh, change the
 * override and wait again. Each wait joins Idle with the expected shape, because an idle moment
 * with the old mesh still in place must not end it.
 */
#include "engine/render/mesh.h"
#include "engine/scene/scene_object.h"
#include "game_types.h"
#include "presentation/effects/camera_effect_controller.h"
#include "support/engine_test.h"
#include "voxel/scheduling/voxel_collector.h"
#include "voxel/storage/chunk.h"
#include "voxel/storage/chunk_data.h"
#include "voxel/storage/volume.h"

#include <cmath>

namespace holdvane {
namespace {

using engine::Color;
using engine::Vector3;

/// An arena already on screen, whose look is then switched while it plays.
class MeshTypeOverrideTest : public engine::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        RegisterGameTypes();
        VoxelCollector::SetColors({Color::white, Color(0.8f, 0.3f, 0.2f), Color(0.2f, 0.6f, 0.3f)});
        engine::SceneObject::Create("VoxelCollector").AddComponent<VoxelCollector>();
        VolumeConfig config;
        config.xSize = config.ySize = config.zSize = 16;
        volume = &Volume::Setup(config, {}, {}, false, false);
        RunFrames(2);
    }
    // The override is static, so it is reset here or the next test would start with this one's
    // look.
    void TearDown() override {
        Chunk::meshTypeOverride = MeshTypeOverride::None;
        VoxelCollector::KillRebuilder();
        EngineTest::TearDown();
    }

    // Both parts are needed: a chunk may still be rebuilding when the queue is empty, and work may
    // still be queued while the chunks rest.
    bool Idle() const {
        for (const auto& chunk : volume->Chunks())
            if (chunk->Data()->Status() != RebuildStatus::Idle)
                return false;
        return VoxelCollector::GetQueuedActionsCount() == 0;
    }
    // Gives 0 before the first mesh exists, so it can be polled from the start.
    int Vertices() const {
        const auto& mesh = volume->Chunks()[0]->GetMesh();
        return mesh ? mesh->VertexCount() : 0;
    }
    /// Normals that lean between a side and the top: bevels, or faces smoothed into each other.
    int Slanted() const {
        // Normals along a single axis, as on plain cube faces, do not count: y and at least one of
        // x and z must exceed 0.1 in size.
        int count = 0;
        for (const Vector3& n : volume->Chunks()[0]->GetMesh()->Normals())
            count += std::abs(n.y) > 0.1f && (std::abs(n.x) > 0.1f || std::abs(n.z) > 0.1f);
        return count;
    }

    Volume* volume = nullptr;
};

TEST_F(MeshTypeOverrideTest, SwitchingRedrawsALoneVoxelAsACubeOrAPrism) {
    volume->SetValueAndColor(5, 5, 5, 1, 1);
    ASSERT_TRUE(RunUntil([&] { return Idle() && Vertices() > 0; }, 10));
    // Six faces with 4 vertices each.
    EXPECT_EQ(24, Vertices());

    // A prism's 36 is two hexagons of 6 plus six sides of 4. The looks alternate between 24 and
    // 36, so every switch changes the count and a missed redraw runs into the time limit.
    const struct {
        MeshTypeOverride type;
        int vertices;
    } cases[] = {{MeshTypeOverride::Hexagonal, 36},
                 {MeshTypeOverride::Cube, 24},
                 {MeshTypeOverride::Hexagonal, 36},
                 {MeshTypeOverride::None, 24}};
    for (const auto& c : cases) {
        Chunk::SetMeshTypeOverride(c.type);
        ASSERT_TRUE(RunUntil([&] { return Idle() && Vertices() == c.vertices; }, 10))
            << static_cast<int>(c.type) << " left " << Vertices() << " vertices";
    }
}

TEST_F(MeshTypeOverrideTest, TheMarchingLooksAreBevelledAndSmoothAndTheSceneSwitchTakesThemBack) {
    for (int x = 4; x < 12; ++x)
        for (int y = 0; y < 4; ++y)
            for (int z = 4; z < 12; ++z)
                volume->SetValueAndColor(x, y, z, 1, 2);
    ASSERT_TRUE(RunUntil([&] { return Idle() && Vertices() > 0; }, 10));
    // A plain block has faces along the axes alone, so any slant seen later comes from the new
    // look.
    EXPECT_EQ(0, Slanted());

    // The component that a scene uses to force a look switches it on enable and back on disable.
    auto& switcher = engine::SceneObject::Create("Look");
    // Inactive while it is being set up, so meshType is in place before activation applies it.
    switcher.SetActive(false);
    switcher.AddComponent<SetMeshType>().meshType = MeshTypeOverride::Marching;
    switcher.SetActive(true);
    ASSERT_TRUE(RunUntil([&] { return Idle() && Slanted() > 0; }, 10));
    // Kept as the mark that the smooth look has to exceed.
    const int bevelled = Slanted();

    Chunk::SetMeshTypeOverride(MeshTypeOverride::MarchingSmooth);
    ASSERT_TRUE(RunUntil([&] { return Idle() && Slanted() > bevelled; }, 10))
        << "smoothing at 55 degrees should blend the bevels into the faces they meet";

    // The look was changed directly in the meantime, yet disabling the component still brings the
    // override back to None.
    switcher.SetActive(false);
    ASSERT_TRUE(RunUntil([&] { return Idle() && Slanted() == 0; }, 10));
    EXPECT_EQ(MeshTypeOverride::None, Chunk::meshTypeOverride.load());
}

} // namespace
} // namespace holdvane
