/*
 * Builds a navigation mesh from the chunks of a main map and checks its life from enabling to
 * teardown. MakeMap lays a floor and waits until it is meshed, EnableNavMesh starts the build, and
 * a listener on the static NavMeshInitialized event counts finished builds. PathAcross then tells
 * whether walkable ground exists at a map's place. The last test skips the map and works on the
 * static source registry directly, checking that indices stay in step with the records.
 */
#include "engine/navigation/nav_mesh.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene/scene_object.h"
#include "game_types.h"
#include "support/engine_test.h"
#include "voxel/navigation/voxel_map_nav_mesh_builder.h"
#include "voxel/navigation/voxel_map_nav_mesh_source.h"
#include "voxel/scheduling/voxel_collector.h"
#include "voxel/storage/chunk.h"
#include "voxel/storage/volume.h"

namespace holdvane {
namespace {

using engine::Vector3;

class VoxelMapNavMeshTest : public engine::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The game's types are registered before any of its components is added.
        RegisterGameTypes();
        VoxelCollector::SetColors({engine::Color::white, engine::Color::gray});
        engine::SceneObject::Create("VoxelCollector").AddComponent<VoxelCollector>();
        // The handler goes with its owner when the engine stops.
        VoxelMapNavMeshBuilder::NavMeshInitialized.Add(&engine::SceneObject::Create("Listener"),
                                                       [this] { ++initialized; });
    }
    void TearDown() override {
        VoxelCollector::KillRebuilder();
        EngineTest::TearDown();
    }

    /// A main map with a floor of its width, meshed.
    Volume& MakeMap(float x) {
        // Three chunks of 16 along x, which become the three sources the first test counts.
        VolumeConfig config;
        config.xSize = 48;
        config.ySize = 16;
        config.zSize = 16;
        config.useNavMesh = true;
        config.isMainMap = true;
        auto& object = engine::SceneObject::Create("Map");
        // The x offset keeps successive maps apart: one at 0 ends at 48, so a map at 100 shares no
        // ground with it.
        object.GetTransform().SetPosition({x, 0, 0});
        Volume& volume = Volume::Setup(config, {}, object, true, false);
        RunFrames(2);
        // One layer of voxels, whose top at height 1 is where PathAcross puts its end points.
        volume.IterateAndSetValue(0, 48, 0, 1, 0, 16, 1);
        // Chunk meshes are made through the collector's queue, so it has to run empty before a
        // build can find the floor.
        EXPECT_TRUE(RunUntil([&] { return VoxelCollector::GetQueuedActionsCount() == 0; }, 10));
        RunFrames(3);
        return volume;
    }

    // The end points lie 2 voxels inside the floor's ends, at 2 and 46 for a map at 0. A partial
    // path counts as none.
    bool PathAcross(float x) {
        engine::NavMeshPath path;
        return engine::NavMesh::CalculatePath({x + 2, 1, 8}, {x + 46, 1, 8}, {}, path) &&
               path.Status() == engine::NavMeshPathStatus::Complete;
    }

    // Builds finished since SetUp. It is not reset between maps, so a second build shows as a
    // value above 1.
    int initialized = 0;
};

TEST_F(VoxelMapNavMeshTest, BuildsOnceFromTheMapsChunksAndLeavesWithTheMap) {
    Volume& map = MakeMap(0);
    EXPECT_EQ(VoxelMapNavMeshSourceTag::Sources().size(), 3u);
    VoxelMapNavMeshBuilder::EnableNavMesh();
    ASSERT_TRUE(RunUntil([&] { return initialized > 0; }, 20));
    EXPECT_TRUE(PathAcross(0));
    // Long enough for a repeated build to show in the counter.
    RunSeconds(12);
    EXPECT_EQ(initialized, 1);

    // The next level's map builds a mesh of its own, and the old one is gone.
    engine::Destroy(engine::Ref<engine::SceneObject>(map.Object()));
    RunFrames(3);
    EXPECT_FALSE(VoxelMapNavMeshBuilder::Exists());
    MakeMap(100);
    VoxelMapNavMeshBuilder::EnableNavMesh();
    ASSERT_TRUE(RunUntil([&] { return initialized > 1; }, 20));
    EXPECT_TRUE(PathAcross(100));
    // The first map's ground must be gone from the navigation data, not just its objects from the
    // scene.
    EXPECT_FALSE(PathAcross(0));
}

TEST_F(VoxelMapNavMeshTest, DisablingDuringTheFirstBuildTearsDownOnce) {
    MakeMap(0);
    VoxelMapNavMeshBuilder::EnableNavMesh();
    // One frame brings the builder into being but leaves its first build unfinished, so the
    // counter stays 0 to the end.
    RunFrames(1);
    const auto builder = VoxelMapNavMeshBuilder::Instance();
    ASSERT_TRUE(builder);
    VoxelMapNavMeshBuilder::DisableNavMesh();
    // The second call comes before any frame has run, while the first teardown may still be
    // pending, and must change nothing more.
    VoxelMapNavMeshBuilder::DisableNavMesh();
    RunSeconds(2);
    // The reference was taken while the builder lived and turns false once it is destroyed.
    EXPECT_FALSE(builder);
    EXPECT_EQ(initialized, 0);
    EXPECT_FALSE(VoxelMapNavMeshBuilder::AreSourceCollected());
    EXPECT_FALSE(PathAcross(0));
}

TEST_F(VoxelMapNavMeshTest, RemovingASourceShiftsTheRecordsBehindIt) {
    std::vector<engine::Ref<VoxelMapNavMeshSource>> sources;
    for (int i = 0; i < 5; ++i) {
        auto& object = engine::SceneObject::Create("Piece");
        object.AddComponent<engine::MeshRenderer>().SetMesh(engine::Mesh::Cube());
        // Just the last two pieces get an updater, as they are the ones behind the removed record
        // whose updater index is read below.
        if (i >= 3)
            object.AddComponent<NavMeshBuildSourcePositionUpdater>();
        sources.push_back(object.AddComponent<VoxelMapNavMeshSource>());
        VoxelMapNavMeshSourceTag::RegisterSource(sources.back());
    }
    VoxelMapNavMeshSourceTag::Collect();
    ASSERT_EQ(VoxelMapNavMeshSourceTag::Records().size(), 5u);
    // With record 2 of 0 to 4 gone, 3 becomes 2 and 4 becomes 3. An updater left at 3 would point
    // at the record of the piece behind it.
    VoxelMapNavMeshSourceTag::RemoveSource(*sources[2]);
    EXPECT_EQ(VoxelMapNavMeshSourceTag::Records().size(), 4u);
    EXPECT_EQ(sources[3]->sourceIndex, 2);
    EXPECT_EQ(sources[4]->sourceIndex, 3);
    EXPECT_EQ(sources[3]->sourceUpdater->index, 2);
    EXPECT_EQ(sources[4]->sourceUpdater->index, 3);
    EXPECT_EQ(sources[2]->sourceIndex, -1);

    // One without a record only leaves the registry.
    VoxelMapNavMeshSourceTag::RemoveSource(*sources[2]);
    // An index of -1 means there is no record to take out, so the second removal must not shift
    // the others again.
    EXPECT_EQ(VoxelMapNavMeshSourceTag::Records().size(), 4u);
    EXPECT_EQ(VoxelMapNavMeshSourceTag::Sources().size(), 4u);
}

} // namespace
} // namespace holdvane
