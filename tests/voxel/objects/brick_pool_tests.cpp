/*
 * Throws debris as pooled brick objects and checks how many appear, how they look and move, and
 * when they go back. A debris operation takes bricks from the pool in batches, gives them a mesh
 * and a push, and the static count of active bricks follows what is out. That count also feeds the
 * chance that rations new bricks, so tests write it directly to stand for a crowded scene. The
 * fixture sets the debris class before it makes the pools and waits for them to fill.
 */
#include "engine/core/log.h"
#include "engine/math/curve.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/camera.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "game_types.h"
#include "level/spawn_manager.h"
#include "multiplayer/multiplayer_init_voxel.h"
#include "multiplayer/pool_container.h"
#include "presentation/performance/device_performance_settings.h"
#include "progression/loot/custom_random.h"
#include "support/engine_test.h"
#include "voxel/objects/debris/brick_pool_container.h"
#include "voxel/objects/debris/brick_pool_object.h"
#include "voxel/objects/debris/debris_operation.h"
#include "voxel/objects/general/general.h"
#include "voxel/objects/materials/material_manager.h"
#include "voxel/objects/palette/color_palette.h"
#include "voxel/scheduling/voxel_collector.h"
#include "voxel/storage/chunk.h"
#include "voxel/storage/chunk_data.h"
#include "voxel/storage/volume.h"

#include <deque>

namespace holdvane {
namespace {

using engine::Vector3;

/// Debris made as objects: brick pools named as the scene names them, a material manager with its brick meshes, and
/// a solid 16-voxel block whose top half is one colour and bottom half another.
class BrickPoolTest : public engine::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        RegisterGameTypes();
        // UseECS off selects brick objects. Rationing starts at 100 bricks out and reaches none at
        // 200, and an operation stops for the frame at its limit of 20.
        auto debris = std::make_shared<DebrisDensityClassParameters>();
        debris->UseECS = false;
        debris->perFrameLimit = 20;
        debris->MinChanceCount = 100;
        debris->MaxChanceCount = 200;
        debris->chanceDistribution = engine::Curve::Linear(0, 1, 1, 0);
        DevicePerformanceSettings::debrisActiveSetting = debris;
        // The kind decides how a brick goes back: Brick when it is out of sight, SmallBrick after
        // a time.
        WriteContent("Prefabs/Brick.template", BrickTemplate("Brick", "BrickPoolOnInvisibleObject"));
        WriteContent("Prefabs/SmallBrick.template", BrickTemplate("SmallBrick", "BrickPoolTimedObject"));

        engine::SceneObject::Create("VoxelCollector").AddComponent<VoxelCollector>([](VoxelCollector& collector) {
            collector.colorsConfig = ColorPalette::Default();
        });
        VoxelCollector::Recollect();
        engine::SceneObject::Create("VoxelEffects").AddComponent<MaterialManager>();
        for (const char* name : {"Brick", "SmallBrick"})
            engine::SceneObject::Create(name).AddComponent<SpawnManager>([&](SpawnManager& manager) {
                manager.templatePath = std::string("Prefabs/") + name;
                manager.brickPool = true;
                manager.staticSpawner = true;
            });

        VolumeConfig config;
        config.xSize = config.ySize = config.zSize = 16;
        volume = &Volume::Setup(config, {}, {}, false, false);
        // The chunks are set up before the fill writes voxels into them.
        for (const auto& chunk : volume->Chunks())
            chunk->Initiate();
        for (int x = 0; x < 16; ++x)
            for (int y = 0; y < 16; ++y)
                for (int z = 0; z < 16; ++z)
                    volume->SetValueAndColor(x, y, z, 1, static_cast<std::uint8_t>(y < 8 ? low : high));
        // The fill queues meshing work, which is finished here so that it does not run into a
        // test's own frames.
        ASSERT_TRUE(RunUntil([] { return VoxelCollector::GetQueuedActionsCount() == 0; }, 20));
        RunFrames(2); // the pools fill themselves when they start
        // Called once the class is set and the pools have filled.
        BrickPoolContainer::TakeDebrisClass();
    }
    void TearDown() override {
        VoxelCollector::KillRebuilder();
        // The setting is static, so default parameters replace this fixture's small limits for
        // later tests.
        DevicePerformanceSettings::debrisActiveSetting = std::make_shared<const DebrisDensityClassParameters>();
        EngineTest::TearDown();
    }

    /// A brick that floats, so that its push is all that moves it.
    static std::string BrickTemplate(const std::string& name, const std::string& kind) {
        // The name, layer and kind are joined into the template text, where the kind becomes the
        // key of a component without settings.
        return R"({"name": ")" + name + R"(", "layer": "Brick", "components": {"MeshRenderer": {},
            "Rigidbody": {"mass": 1, "useGravity": false}, "BoxCollider": {}, ")" +
               kind + R"(": {}}})";
    }

    /// A debris operation of `count` records, each at `voxel`, the centre at `center`.
    std::shared_ptr<DebrisOperation> Bricks(int count, Vector3 center, std::array<int, 3> voxel = {8, 12, 8},
                                            DebrisSize size = DebrisSize::World) {
        auto operation = std::make_shared<DebrisOperation>();
        operation->SetVolume(volume->Data());
        // Sends the operation down the same object path that the class setting selects.
        operation->ECSDebris = false;
        operation->debrisSize = size;
        operation->center = center;
        auto queue = std::make_unique<std::deque<DebrisInfo>>();
        const auto chunk = volume->Data()->ChunkAt(0);
        // The records are alike, so the bricks get the same push and any of them can stand for the
        // batch.
        for (int i = 0; i < count; ++i)
            queue->push_back({voxel[0],
                              voxel[1],
                              voxel[2],
                              0,
                              chunk->Flatten3DIndex(voxel[0], voxel[1], voxel[2]),
                              {},
                              engine::Vector4(0),
                              0});
        operation->QueueDebris(std::move(queue));
        return operation;
    }

    /// The bricks that are out, and active in the world.
    static std::vector<engine::Ref<BrickPoolObject>> Thrown() {
        std::vector<engine::Ref<BrickPoolObject>> out;
        // Bricks waiting in the pool are inactive, so skipping inactive objects leaves those that
        // were thrown.
        for (const auto& brick : engine::Scenes::FindComponents<BrickPoolObject>(engine::Inactive::Skip))
            out.push_back(brick);
        return out;
    }

    // Palette colours of the lower half, y 0 to 7, and the upper half, y 8 to 15.
    static constexpr int low = 60, high = 110;
    Volume* volume = nullptr;
};

TEST_F(BrickPoolTest, BricksAreRationedByTheClassCurveOnceManyAreOut) {
    struct Case {
        int out;
        float granted;
    };
    // Free below 100 out; at 150 the curve (1 at 0, 0 at 1) gives 1 - 150 / 200.
    const Case cases[] = {{50, 1.f}, {150, 0.25f}, {220, 0.f}};
    for (const Case& c : cases) {
        // Just the number is set, no brick is taken. The chance follows it after
        // RecalculateChance.
        BrickPoolContainer::SetActiveBricks(c.out);
        BrickPoolContainer::RecalculateChance();
        int granted = 0;
        // With 4000 draws at a chance of 0.25 the share strays by about 0.007, so a tolerance of
        // 0.03 leaves ample room.
        for (int i = 0; i < 4000; ++i)
            granted += BrickPoolContainer::ShouldSpawnMore() ? 1 : 0;
        EXPECT_NEAR(granted / 4000.f, c.granted, 0.03f) << c.out << " out";
    }
    // The last case left the chance at 0. At 20 out it is not computed anew, so it still reads 0.
    BrickPoolContainer::SetActiveBricks(20);
    BrickPoolContainer::RecalculateChance();
    EXPECT_FLOAT_EQ(BrickPoolContainer::CurrentChance(), 0.f) << "below the minimum the chance keeps its last value";
    // The count is static and no bricks are really out here.
    BrickPoolContainer::SetActiveBricks(0);
}

TEST_F(BrickPoolTest, ThePoolCountsTheBricksThatAreOut) {
    PoolContainer& pool = *SpawnManager::registeredBrickManager->GetPoolContainer();
    const int stored = pool.FreeCount();
    ASSERT_EQ(stored, 1000) << "objects debris holds a thousand";
    EXPECT_EQ(BrickPoolContainer::ActiveBricks(), 0) << "filling starts the count again";

    std::vector<engine::Ref<IPoolObject>> taken;
    for (int i = 0; i < stored; ++i)
        taken.push_back(pool.Get({}, true));
    EXPECT_EQ(BrickPoolContainer::ActiveBricks(), stored);
    // The pool does not grow: with its thousand taken, the next request gives nothing back.
    EXPECT_FALSE(pool.Get({}, true));
    EXPECT_EQ(BrickPoolContainer::ActiveBricks(), stored) << "a failed request counts nothing";
    taken.front()->PoolRecycle();
    // Without protection against a second return the count would fall to 998 and the ration would
    // drift.
    taken.front()->PoolRecycle();
    EXPECT_EQ(BrickPoolContainer::ActiveBricks(), stored - 1) << "a brick sent back twice counts once";
    pool.PreWarm();
    // Filling sets the count to 0 even though most of the bricks taken above were not sent back.
    EXPECT_EQ(BrickPoolContainer::ActiveBricks(), 0);
}

TEST_F(BrickPoolTest, ADebrisOperationMakesItsBricksAFewAPassAndPushesThemByOneImpulse) {
    const Vector3 center(-2, 12, 8); // 10 voxels left of the records, at their height
    const auto operation = Bricks(50, center);
    const std::vector<float>& table = CustomRandom::Baked().floats;
    // With no direction of its own, the push checked below comes from the centre alone.
    operation->forceDir = Vector3(0);
    operation->Perform();
    // The first batch is made within Perform itself; later ones follow a frame at a time.
    EXPECT_EQ(BrickPoolContainer::ActiveBricks(), 21) << "the limit, plus the one that reached it";
    const auto first = Thrown();
    ASSERT_EQ(first.size(), 21u);
    const auto debris = DevicePerformanceSettings::debrisActiveSetting.load();
    const float force = debris->explosionForce * 0.1f;
    // The brick's mass is 1 and it has no gravity, so its velocity equals the impulse it was
    // given.
    const Vector3 v = first.front()->Body()->Velocity();
    // Centre minus voxel is -2 - 8 = -10 in x and 8 - 8 = 0 in z.
    EXPECT_NEAR(v.x, -10 * force, 1e-4f) << "toward the centre";
    EXPECT_NEAR(v.y, 4 * force * debris->explosionForceUpMultiplier, 1e-4f) << "up: above the level 4 below it";
    EXPECT_NEAR(v.z, 0, 1e-4f);
    EXPECT_FALSE(table.empty());

    const engine::MeshRenderer& renderer = *first.front()->Renderer();
    // The record's y of 12 lies in the upper half, hence the high colour.
    EXPECT_EQ(renderer.GetMesh(), MaterialManager::GetBrickMesh(high)) << "the voxel's colour";
    EXPECT_EQ(renderer.SharedMaterial(), MaterialManager::Instance().SharedInstancingMaterial());

    RunFrames(1);
    EXPECT_EQ(BrickPoolContainer::ActiveBricks(), 42);
    // After 21 and 42 there are 8 records left, which makes 50.
    RunFrames(1);
    EXPECT_EQ(BrickPoolContainer::ActiveBricks(), 50);
    RunFrames(2);
    EXPECT_EQ(BrickPoolContainer::ActiveBricks(), 50) << "done";
}

TEST_F(BrickPoolTest, ATiledBrickGetsAMeshOfItsOwnAndARecordWithoutAChunkIsDropped) {
    const auto operation = Bricks(2, {8, 12, 8});
    // As many coordinates as the default set has, with one value throughout that is easy to
    // recognise on the finished mesh.
    std::vector<engine::Vector2> tile(MaterialManager::DefaultUVs().size(), engine::Vector2(0.25f, 0.5f));
    ASSERT_FALSE(tile.empty());
    // Tiling is given to the first record alone; the second one is made to fail.
    operation->queuedDebris->front().uvs = tile;
    operation->queuedDebris->back().c = 99;
    operation->Perform();
    EXPECT_EQ(log.Take(engine::LogLevel::Error).size(), 1u) << "the record without a chunk";
    const auto thrown = Thrown();
    ASSERT_EQ(thrown.size(), 1u);
    EXPECT_EQ(BrickPoolContainer::ActiveBricks(), 1) << "the dropped record's brick went back";
    const auto mesh = thrown.front()->Renderer()->GetMesh();
    ASSERT_TRUE(mesh);
    // The mesh of a colour is shared between bricks, so writing the tile into it would change the
    // others of that colour too.
    EXPECT_NE(mesh, MaterialManager::GetBrickMesh(high)) << "the shared brick keeps its coordinates";
    EXPECT_EQ(mesh->Uvs()[0], engine::Vector2(0.25f, 0.5f));
}

TEST_F(BrickPoolTest, CarDebrisTakesTheSmallBricksThatGoBackAfterTwoToFiveSeconds) {
    // The size picks the pool: Car takes SmallBrick, while the default World takes Brick.
    Bricks(3, {8, 12, 8}, {8, 12, 8}, DebrisSize::Car)->Perform();
    const auto thrown = Thrown();
    ASSERT_EQ(thrown.size(), 3u);
    for (const auto& brick : thrown)
        EXPECT_EQ(brick->Object().Name(), "SmallBrick");
    // 1.9 s lies just under the shortest life of 2 s, and with 3.2 s more the total of 5.1 s is
    // past the longest of 5 s.
    RunSeconds(1.9f);
    EXPECT_EQ(Thrown().size(), 3u);
    RunSeconds(3.2f);
    EXPECT_TRUE(Thrown().empty()) << "seen or not";
    EXPECT_EQ(BrickPoolContainer::ActiveBricks(), 0);
}

TEST_F(BrickPoolTest, AnUnseenBrickGoesBackAfterItsHideDelayAndOneSeenAgainStays) {
    Bricks(2, {8, 12, 8})->Perform();
    const auto thrown = Thrown();
    ASSERT_EQ(thrown.size(), 2u);
    // No camera exists in this test, so the visibility callbacks are sent by hand to the brick's
    // enabled components.
    const auto notify = [](const engine::Ref<BrickPoolObject>& brick, bool seen) {
        brick->Object().Notify(engine::Audience::Enabled,
                               [&](engine::Component& c) { seen ? c.OnBecameVisible() : c.OnBecameInvisible(); });
    };
    for (const auto& brick : thrown)
        notify(brick, false);
    RunSeconds(1.f);
    // Being seen again before the delay is over cancels the return of this brick; the other keeps
    // waiting.
    notify(thrown[1], true);
    // 1 s and 0.35 s make 1.35 s, just short of the delay. The next 0.6 s brings it to 1.95 s and
    // leaves room for the check that sends the brick back.
    RunSeconds(0.35f);
    EXPECT_EQ(Thrown().size(), 2u) << "not before 1.4 s";
    RunSeconds(0.6f);
    const auto left = Thrown();
    ASSERT_EQ(left.size(), 1u) << "back by the check after 1.4 s";
    EXPECT_EQ(left.front(), thrown[1]);
}

TEST_F(BrickPoolTest, AHitThrowsRationedBrickObjectsInTheVoxelsColours) {
    auto& camera = engine::SceneObject::Create("Camera");
    // The camera stands in front of the block and above it, looking in, and is registered before
    // the hit.
    camera.GetTransform().SetPosition({8, 22, -16});
    camera.GetTransform().LookAt({8, 12, 6});
    MultiplayerInitVoxel::GameplayCamera = camera.AddComponent<engine::Camera>();
    // A radius of 3 around y 15 reaches down to y 12, so the sphere stays in the upper half and
    // its bricks share one colour.
    General::CollapseSphere(-1, *volume, {8, 15, 8}, 3, true, false, VolumeDamageReport::None, false);
    // The hit makes its bricks in later frames, so the test waits for the first and then gives the
    // rest three more.
    ASSERT_TRUE(RunUntil([] { return BrickPoolContainer::ActiveBricks() > 0; }, 2));
    RunFrames(3);
    const auto thrown = Thrown();
    EXPECT_GT(thrown.size(), 5u);
    for (const auto& brick : thrown)
        EXPECT_EQ(brick->Renderer()->GetMesh(), MaterialManager::GetBrickMesh(high));

    // With the curve at 0 and more than the minimum out, a hit throws nothing.
    BrickPoolContainer::SetActiveBricks(250);
    General::CollapseSphere(-1, *volume, {8, 6, 8}, 3, true, false, VolumeDamageReport::None, false);
    RunFrames(6);
    EXPECT_EQ(Thrown().size(), thrown.size());
    // Puts the true number back in place of the written one, so that bricks going back are counted
    // down from the right value.
    BrickPoolContainer::SetActiveBricks(static_cast<int>(thrown.size()));
    // The camera reference is static and is cleared for the next test.
    MultiplayerInitVoxel::GameplayCamera = {};
}

} // namespace
} // namespace holdvane
