/*
 * Drives whole volumes through engine frames and checks the meshes, colliders and materials that
 * reach their chunks. A typical test writes voxels, runs frames until the chunks are idle and a
 * vertex count or the normals show that the awaited mesh has arrived, then reads the chunk's mesh,
 * renderer and collider. The direct build needs no frames; it is tested by itself and serves as
 * the reference for applied meshes. The shared colours and the mesh type override are static
 * state, so the fixture sets the colours before each of its tests and clears the override
 * afterwards.
 */
#include "engine/physics/collider.h"
#include "engine/physics/collision_mesh.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "engine/resources/resources.h"
#include "engine/scene/scene_object.h"
#include "game_types.h"
#include "support/engine_test.h"
#include "voxel/meshing/chunk_mesher.h"
#include "voxel/meshing/chunk_voxels.h"
#include "voxel/meshing/mesh_builder.h"
#include "voxel/objects/manager/voxel_manager.h"
#include "voxel/objects/manager/voxel_manager_config.h"
#include "voxel/scheduling/voxel_collector.h"
#include "voxel/storage/chunk.h"
#include "voxel/storage/volume.h"

namespace holdvane {
namespace {

using engine::Color;
using engine::Vector3;

class ChunkMesherTest : public engine::EngineTest {
protected:
    // The colours are in place before the collector component is created, and the lambda gives it
    // the rebuild type that the fixture holds at that moment. A derived fixture therefore has to
    // choose its type before it calls this.
    void SetUp() override {
        EngineTest::SetUp();
        RegisterGameTypes();
        VoxelCollector::SetColors({Color::white, Color(0.8f, 0.3f, 0.2f), Color(0.2f, 0.6f, 0.3f)});
        engine::SceneObject::Create("VoxelCollector").AddComponent<VoxelCollector>([this](VoxelCollector& collector) {
            collector.rebuildType = rebuildType;
        });
    }
    RebuildType rebuildType = RebuildType::MultiThread;
    // The override is static and would carry over into the next test if it were not cleared. The
    // rebuilder is stopped before the engine fixture is torn down, not after.
    void TearDown() override {
        Chunk::meshTypeOverride = MeshTypeOverride::None;
        VoxelCollector::KillRebuilder();
        EngineTest::TearDown();
    }

    // Sizes count voxels: 32 x 16 x 16 gives two chunks side by side along x, and 32 x 32 x 32
    // gives eight. Tests that only look at a directly built mesh pass false for the colliders.
    Volume& MakeVolume(int x, int y, int z, bool colliders = true) {
        VolumeConfig config;
        config.xSize = x;
        config.ySize = y;
        config.zSize = z;
        Volume& volume = Volume::Setup(config, {}, {}, false, false);
        if (colliders)
            volume.AddColliders();
        return volume;
    }

    // Both halves are needed: each chunk must report idle, and the collector's queue, which is not
    // tied to this volume, must be empty. Idle also describes a volume whose rebuild has not
    // begun, so callers that wait for a new mesh add a condition on the mesh itself.
    bool AllIdle(const Volume& volume) {
        for (const auto& chunk : volume.Chunks())
            if (chunk->Data()->Status() != RebuildStatus::Idle)
                return false;
        return VoxelCollector::GetQueuedActionsCount() == 0;
    }

    // Adds up the vertices applied to the chunks; a chunk that has no mesh yet counts as zero.
    int Vertices(const Volume& volume) {
        int count = 0;
        for (const auto& chunk : volume.Chunks())
            count += chunk->GetMesh() ? chunk->GetMesh()->VertexCount() : 0;
        return count;
    }
};

TEST_F(ChunkMesherTest, MeshesChangedChunksOnWorkersAndAppliesThemWithColliders) {
    Volume& volume = MakeVolume(32, 16, 16);
    RunFrames(2);
    // A floor one voxel thick in a single colour runs across both chunks, so each chunk's part of
    // a side can merge into one quad of four vertices.
    for (int x = 0; x < 32; ++x)
        for (int z = 0; z < 16; ++z)
            volume.SetValueAndColor(x, 0, z, 1, 1);
    ASSERT_TRUE(RunUntil([&] { return AllIdle(volume) && Vertices(volume) > 0; }, 10));
    for (const auto& chunk : volume.Chunks()) {
        ASSERT_TRUE(chunk->GetMesh());
        // Top, south, north and the outer x side: no bottom faces under the volume, no seam between the chunks.
        EXPECT_EQ(chunk->GetMesh()->VertexCount(), 4 * 4) << chunk->Object().Name();
        EXPECT_TRUE(chunk->GetMesh()->IsPacked()) << "the chunks are drawn from their compact vertices";
        ASSERT_TRUE(chunk->Collider());
        ASSERT_TRUE(chunk->Collider()->SharedMesh());
        EXPECT_FALSE(chunk->Collider()->SharedMesh()->IsConvex());
        EXPECT_TRUE(chunk->Renderer()->Enabled());
    }

    // A body dropped on the floor comes to rest on it.
    auto& ball = engine::SceneObject::Create("Ball");
    ball.GetTransform().SetPosition({8, 3, 8});
    ball.AddComponent<engine::SphereCollider>();
    ball.AddComponent<engine::Rigidbody>();
    RunSeconds(2);
    // The floor's voxels fill y from 0 to 1, so a centre resting at 1.5 leaves half a unit for the
    // ball's radius.
    EXPECT_NEAR(ball.GetTransform().Position().y, 1.5f, 0.1f);

    // Clearing the floor empties the meshes and the colliders.
    volume.IterateAndSetValue(0, 32, 0, 1, 0, 16, 0);
    ASSERT_TRUE(RunUntil([&] { return AllIdle(volume) && Vertices(volume) == 0; }, 10));
    for (const auto& chunk : volume.Chunks()) {
        EXPECT_FALSE(chunk->Collider()->SharedMesh());
        EXPECT_FALSE(chunk->Renderer()->Enabled());
    }
}

TEST_F(ChunkMesherTest, DrawsTheMarchingOverridesBevelledOrSmooth) {
    Volume& volume = MakeVolume(16, 16, 16);
    RunFrames(2);
    for (int x = 4; x < 12; ++x)
        for (int y = 0; y < 4; ++y)
            for (int z = 4; z < 12; ++z)
                volume.SetValueAndColor(x, y, z, 1, 2);
    ASSERT_TRUE(RunUntil([&] { return AllIdle(volume) && Vertices(volume) > 0; }, 10));
    const auto normals = [&] {
        const auto mesh = volume.Chunks()[0]->GetMesh();
        return std::vector<Vector3>(mesh->Normals().begin(), mesh->Normals().end());
    };
    // Counts normals that lean in x and y together. A face along the axes has one non-zero
    // component, so a plain cube mesh scores zero and a bevel at 45 degrees, with about 0.7 in
    // both, is counted.
    const auto slanted = [](const std::vector<Vector3>& list) {
        int count = 0;
        for (const Vector3& n : list)
            count += std::abs(n.x) > 0.1f && std::abs(n.y) > 0.1f;
        return count;
    };
    EXPECT_EQ(slanted(normals()), 0);

    // Switching the override changes no voxel, so the rebuild is asked for explicitly.
    Chunk::meshTypeOverride = MeshTypeOverride::Marching;
    volume.Rebuild();
    ASSERT_TRUE(RunUntil([&] { return AllIdle(volume) && slanted(normals()) > 0; }, 10));
    const auto bevelled = normals();

    Chunk::meshTypeOverride = MeshTypeOverride::MarchingSmooth;
    volume.Rebuild();
    // The bevelled mesh already has slanted normals, so waiting for a count above zero would
    // succeed on the old mesh. Waiting for normals that differ from the saved copy shows that the
    // smooth one has arrived.
    ASSERT_TRUE(RunUntil([&] { return AllIdle(volume) && normals() != bevelled; }, 10));
    // Smoothing at 55 degrees blends the bevels with the faces they meet at 45 degrees.
    EXPECT_GT(slanted(normals()), slanted(bevelled));
}

/// Every chunk's applied mesh is what a fresh build of its voxels gives: no stale faces, no holes at the seams.
void ExpectCurrentMeshes(const Volume& volume) {
    for (const auto& chunk : volume.Chunks()) {
        engine::Mesh fresh;
        BuildChunkMeshNow(*chunk, fresh);
        const auto& applied = *chunk->GetMesh();
        // The counts must agree before the comparisons below, because std::equal walks the applied
        // buffers for the length of the fresh ones. A mismatch leaves this helper at once.
        ASSERT_EQ(applied.VertexCount(), fresh.VertexCount()) << chunk->Object().Name();
        EXPECT_TRUE(std::equal(fresh.Vertices().begin(), fresh.Vertices().end(), applied.Vertices().begin()));
        EXPECT_TRUE(std::equal(fresh.Colors().begin(), fresh.Colors().end(), applied.Colors().begin()));
    }
}

class ChunkMesherFormsTest : public ChunkMesherTest, public ::testing::WithParamInterface<RebuildType> {
protected:
    void SetUp() override {
        // The base SetUp passes the type on to the collector, so the parameter has to be stored
        // first.
        rebuildType = GetParam();
        ChunkMesherTest::SetUp();
    }
};

TEST_P(ChunkMesherFormsTest, KeepsEveryChunkCurrentWhenACornerIsCut) {
    Volume& volume = MakeVolume(32, 32, 32);
    RunFrames(2);
    // A solid cube from 8 to 24 on each axis, centred on the point (16, 16, 16) where the chunks
    // meet.
    volume.IterateAndSetValue(8, 24, 8, 24, 8, 24, 1);
    ASSERT_TRUE(RunUntil([&] { return AllIdle(volume) && Vertices(volume) > 0; }, 20));
    // A ball out of the corner where all eight chunks meet, a voxel at a time as destruction writes.
    for (int x = 13; x < 19; ++x)
        for (int y = 13; y < 19; ++y)
            for (int z = 13; z < 19; ++z)
                if (engine::Distance(Vector3(x, y, z), Vector3(15.5f)) < 3)
                    volume.SetValue(x, y, z, 0);
    ASSERT_TRUE(RunUntil([&] { return AllIdle(volume); }, 20));
    RunFrames(2);
    ExpectCurrentMeshes(volume);
    int holeFaces = 0;
    // Counts vertices within 3 units of the meeting point, after moving them from chunk space by
    // the chunk's position. Voxel 15 spans 15 to 16, so the ball's centre at index 15.5 is the
    // point 16 here. The cube's outer faces lie 8 units away and add nothing.
    for (const auto& chunk : volume.Chunks())
        for (const Vector3& v : chunk->GetMesh()->Vertices())
            holeFaces += engine::Distance(v + chunk->GetTransform().Position(), Vector3(16)) < 3;
    EXPECT_GT(holeFaces, 8 * 12) << "each of the eight chunks draws its part of the hole";
}

INSTANTIATE_TEST_SUITE_P(Forms, ChunkMesherFormsTest,
                         ::testing::Values(RebuildType::MultiThread, RebuildType::Coroutine));

TEST_F(ChunkMesherTest, DrawsEachMaterialInUseWithItsOwnSubmesh) {
    WriteContent("Materials/Stone.asset", R"({"$type": "Material"})");
    WriteContent("VoxelManagerData/Stony.asset", R"({"$type": "VoxelManagerConfig", "defaultData": {"mods": [
        {"$type": "VoxelEnabledMod", "Range": 1},
        {"$type": "IndestructibleMod", "Range": 1},
        {"$type": "MaterialMod", "Range": 3, "MaterialActive": true, "material": "Materials/Stone"}]}})");
    Volume& volume = MakeVolume(16, 16, 16);
    Chunk& chunk = *volume.Chunks().front();
    VoxelManager& manager = chunk.Object().AddComponent<VoxelManager>([](VoxelManager& added) {
        added.config = engine::Resources::Load<VoxelManagerConfig>("VoxelManagerData/Stony");
    });
    RunFrames(2);
    ASSERT_EQ(manager.MaterialCount(), 2);
    // With a manager a plain write only turns the solid bit; the type bits are stamped as they are.
    volume.SetValueClean(2, 2, 2, 0b0000'0101); // stone
    // The two values differ in bit 2 alone, and that bit is what takes the first voxel to the
    // second material.
    volume.SetValueClean(8, 2, 8, 0b0000'0001); // the shared material
    volume.Rebuild();
    // The voxels do not touch, so each shows 6 faces of 4 vertices: 2 x 24 = 48. Submesh 0 then
    // holds one voxel, 6 quads of 6 indices, which makes the 36 below.
    ASSERT_TRUE(RunUntil([&] { return AllIdle(volume) && Vertices(volume) == 48; }, 10));
    const auto& mesh = *chunk.GetMesh();
    ASSERT_EQ(mesh.SubmeshCount(), 2);
    EXPECT_EQ(mesh.Triangles(0).size(), 36u);
    const auto materials = chunk.Renderer()->SharedMaterials();
    ASSERT_EQ(materials.size(), 2u);
    EXPECT_EQ(materials[0], manager.GetMaterial(0));
    EXPECT_EQ(materials[1]->Name(), "Stone");
}

TEST_F(ChunkMesherTest, AVolumeMaterialCoversAManagedChunkThroughRemeshesUntilTakenOff) {
    WriteContent("Materials/Stone.asset", R"({"$type": "Material"})");
    WriteContent("VoxelManagerData/Stony.asset", R"({"$type": "VoxelManagerConfig", "defaultData": {"mods": [
        {"$type": "VoxelEnabledMod", "Range": 1},
        {"$type": "MaterialMod", "Range": 3, "MaterialActive": true, "material": "Materials/Stone"}]}})");
    Volume& volume = MakeVolume(16, 16, 16);
    Chunk& chunk = *volume.Chunks().front();
    VoxelManager& manager = chunk.Object().AddComponent<VoxelManager>([](VoxelManager& added) {
        added.config = engine::Resources::Load<VoxelManagerConfig>("VoxelManagerData/Stony");
    });
    RunFrames(2);
    volume.SetValueClean(2, 2, 2, 0b0000'0101);
    volume.SetValueClean(8, 2, 8, 0b0000'0001);
    volume.Rebuild();
    ASSERT_TRUE(RunUntil([&] { return AllIdle(volume) && Vertices(volume) == 48; }, 10));
    const auto drawn = [&] {
        const auto materials = chunk.Renderer()->SharedMaterials();
        return std::vector<std::shared_ptr<engine::Material>>(materials.begin(), materials.end());
    };
    // Copied before the volume's material goes on, to compare with what comes back when it is
    // taken off.
    const auto own = drawn();
    ASSERT_EQ(own.size(), 2u);

    const auto seeThrough = std::make_shared<engine::Material>();
    volume.SetMaterial(seeThrough);
    EXPECT_EQ(drawn(), std::vector{seeThrough}) << "one material covers both submeshes";
    // A third voxel apart from the others raises the count from 48 to 72, which proves that the
    // remesh has been applied before the materials are read again.
    volume.SetValueClean(12, 2, 2, 0b0000'0101);
    volume.Rebuild();
    ASSERT_TRUE(RunUntil([&] { return AllIdle(volume) && Vertices(volume) == 72; }, 10));
    EXPECT_EQ(drawn(), std::vector{seeThrough}) << "a remesh keeps it on";
    EXPECT_EQ(chunk.MeshMaterials(), own) << "while the mesh's own are kept beneath";

    volume.SetMaterial(nullptr);
    EXPECT_EQ(drawn(), own);
    volume.SetMaterial(nullptr);
    EXPECT_EQ(drawn(), own) << "taking it off twice changes nothing";
    EXPECT_EQ(drawn().front(), manager.GetMaterial(0));
}

TEST_F(ChunkMesherTest, BuildsAMeshAtOnceWithoutApplyingIt) {
    Volume& volume = MakeVolume(16, 16, 16, false);
    // No frames run between this write and the build, so the mesh must come from the call itself
    // and not from a finished rebuild.
    volume.SetValueAndColor(3, 3, 3, 1, 1);
    Chunk& chunk = *volume.Chunks()[0];
    const auto target = std::make_shared<engine::Mesh>();
    const auto built = chunk.GetMesh(target);
    ASSERT_EQ(built, target) << "the mesh given is the one filled";
    const engine::Mesh& mesh = *built;
    EXPECT_EQ(mesh.VertexCount(), 24);
    // The expected colour takes the same trip through Color32 as the mesh's, so rounding to bytes
    // cannot make the two differ.
    EXPECT_EQ(static_cast<Color>(mesh.Colors()[0]), static_cast<Color>(engine::Color32(Color(0.8f, 0.3f, 0.2f))));
    EXPECT_NE(chunk.GetMesh(), target) << "and the chunk does not wear it";
}

TEST_F(ChunkMesherTest, AVolumeWithoutColoursTakesTheSharedOnesAndOnlyTheirLackIsAFault) {
    Volume& volume = MakeVolume(16, 16, 16, false);
    volume.SetValueAndColor(3, 3, 3, 1, 1);
    volume.Data()->SetPalette(nullptr);
    engine::Mesh mesh;
    BuildChunkMeshNow(*volume.Chunks()[0], mesh);
    EXPECT_EQ(mesh.VertexCount(), 24);
    EXPECT_EQ(volume.Data()->Palette(), VoxelCollector::Colors());
    EXPECT_TRUE(log.Take(engine::LogLevel::Error).empty()) << "the shared colours mended it";

    // The second volume is made while the shared colours still exist. Only then are its palette
    // and the shared colours removed, which leaves the build nothing to fall back on.
    Volume& bare = MakeVolume(16, 16, 16, false);
    bare.Data()->SetPalette(nullptr);
    VoxelCollector::SetColors({});
    BuildChunkMeshNow(*bare.Chunks()[0], mesh);
    EXPECT_THAT(log.Take(engine::LogLevel::Error), ::testing::ElementsAre("pallet fix failed"));
}

} // namespace
} // namespace holdvane

namespace holdvane {
namespace {

TEST(EffectiveMeshType, FollowsTheVisualOverrideOnlyInPlay) {
    struct Case {
        MeshTypeOverride override;
        MeshGenerationType configured;
        bool playing;
        MeshGenerationType built;
    };
    // With no override, play still builds the greedy mesh whatever type is configured. Both
    // marching overrides lead to the same type, and the last row shows that outside play the
    // configured type stands even with an override set.
    const Case cases[] = {
        {MeshTypeOverride::None, MeshGenerationType::Hexagonal, true, MeshGenerationType::GreedyMesh},
        {MeshTypeOverride::Cube, MeshGenerationType::MarchingCubes, true, MeshGenerationType::GreedyMesh},
        {MeshTypeOverride::Marching, MeshGenerationType::GreedyMesh, true, MeshGenerationType::GreedyMarching},
        {MeshTypeOverride::MarchingSmooth, MeshGenerationType::GreedyMesh, true, MeshGenerationType::GreedyMarching},
        {MeshTypeOverride::Hexagonal, MeshGenerationType::GreedyMesh, true, MeshGenerationType::Hexagonal},
        {MeshTypeOverride::MarchingSmooth, MeshGenerationType::GreedyMesh, false, MeshGenerationType::GreedyMesh},
    };
    for (const Case& c : cases) {
        Chunk::meshTypeOverride = c.override;
        EXPECT_EQ(EffectiveMeshType(static_cast<int>(c.configured), c.playing), static_cast<int>(c.built))
            << static_cast<int>(c.override) << " " << static_cast<int>(c.configured);
    }
    // This test runs without the fixture whose TearDown clears the override, so it does so itself.
    Chunk::meshTypeOverride = MeshTypeOverride::None;
}

} // namespace
} // namespace holdvane
