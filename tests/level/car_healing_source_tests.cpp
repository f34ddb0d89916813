/*
 * Runs a healing tower against a damaged car in simulated time and checks when cubes are sent,
 * when they stop, and how much damage they mend. The glow of the tower's head is checked apart
 * from that, by direct calls. SetUp must create the damage manager and the cube pool first,
 * because Car registers its damage with that manager. A test then builds the tower and the car,
 * lets time pass, and reads the tower's counters and the damage recorded for view id 5. That id
 * ties together the voxel data, the damage state and the collision component.
 */
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/layers.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "game_types.h"
#include "level/healing/car_healing_source.h"
#include "level/spawn_manager.h"
#include "support/engine_test.h"
#include "vehicle/damage/car_damage.h"
#include "vehicle/damage/car_voxel_collision.h"
#include "vehicle/drift/drift_points_manager.h"
#include "voxel/objects/palette/color_palette.h"
#include "voxel/scheduling/voxel_collector.h"
#include "voxel/storage/chunk.h"
#include "voxel/storage/volume.h"
#include "voxel/storage/volume_data.h"

namespace holdvane {
namespace {

/// A healing tower with its cube pool, and a drifting car with a voxel body parked in the tower's zone.
class CarHealingSourceTest : public engine::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        RegisterGameTypes();
        engine::SceneObject::Create("VoxelCollector").AddComponent<VoxelCollector>([](VoxelCollector& collector) {
            collector.colorsConfig = ColorPalette::Default();
        });
        VoxelCollector::Recollect();
        damage = engine::SceneObject::Create("CarDamageManager").AddComponent<CarDamageManager>();
        CarDamageManager::Init(0.4f);
        // GoogleTest skips the test body after a fatal failure in SetUp, so no test runs without
        // the pool.
        ASSERT_TRUE(SpawnManager::GetSpawnManager(pool, "Match/HealingCubes", {}, 2));
        RunFrames(1);
    }

    // The amount is cut to a whole number. The box reaches 10 units each way from the tower, which
    // stays at its default position, so a car at the origin stands inside it.
    CarHealingSource& Tower(float remaining) {
        engine::SceneObject& tower = engine::SceneObject::Create("Tower");
        tower.AddComponent<engine::BoxCollider>([](engine::BoxCollider& box) {
            box.SetSize({20, 20, 20});
            box.SetTrigger(true);
        });
        auto& source = tower.AddComponent<CarHealingSource>(
            [&](CarHealingSource& s) { s.totalHealAmount = static_cast<int>(remaining); });
        RunFrames(1);
        EXPECT_TRUE(source.isActive);
        return source;
    }

    /// A 16-voxel body that has lost `lost` voxels, on a car that is drifting as `drifting` says.
    engine::SceneObject& Car(int lost, bool drifting) {
        engine::SceneObject& car = engine::SceneObject::Create("Car");
        // Built 30 units up, above the tower's box, so that the tower cannot meet a car whose
        // voxels and damage are not in place yet. The last step moves it into the zone.
        car.GetTransform().SetPosition({0, 30, 0});
        car.SetLayer(engine::Layers::Index("FakeCarCollider"));
        // Without gravity the car stays in the zone however long a test runs.
        car.AddComponent<engine::Rigidbody>([](engine::Rigidbody& body) { body.SetUseGravity(false); });
        car.AddComponent<engine::BoxCollider>();
        // Held still, so that its own tracking does not end the drift of a car that stands in the air.
        car.AddComponent<DriftPointsManager>([&](DriftPointsManager& points) {
            points.drift = drifting;
            points.SetEnabled(false);
        });
        VolumeConfig settings;
        settings.xSize = settings.ySize = settings.zSize = 16;
        Volume& body = Volume::Setup(settings, {}, {}, false, false);
        body.GetTransform().SetParent(&car.GetTransform());
        // The chunks are initiated before any voxel is written to them.
        for (const engine::Ref<Chunk>& chunk : body.Chunks())
            chunk->Initiate();
        for (int x = 0; x < 16; ++x)
            for (int y = 0; y < 16; ++y)
                for (int z = 0; z < 16; ++z)
                    body.SetValueClean(x, y, z, 1);
        body.Data()->viewID = 5;
        // 4096 is 16 * 16 * 16, the number of voxels just filled.
        CarDamageState* state = damage->RegisterMultiplayerCar(5, 4096, 1);
        damage->SetCarBody(5, body.Data());
        // Each entry gets a different second argument, so 1000 calls record 1000 separate losses.
        // The voxels themselves stay set; the loss exists only in the damage state.
        for (int i = 0; i < lost; ++i)
            state->NewDamageEntry(0, i);
        car.AddComponent<CarVoxelCollision>([&](CarVoxelCollision& c) {
            c.carBody = &body;
            c.viewID = 5;
        });
        car.GetTransform().SetPosition({0, 0, 0});
        return car;
    }

    engine::Ref<CarDamageManager> damage;
    engine::Ref<SpawnManager> pool;
};

// The stock of 250 goes out as 100, 100 and 50. The third cube carries what is left, not a full
// 100.
TEST_F(CarHealingSourceTest, ADriftingCarGetsCubesUntilTheTowerIsEmpty) {
    CarHealingSource& tower = Tower(250);
    Car(1000, true);
    RunSeconds(0.45f);
    EXPECT_EQ(tower.cubesSent, 0) << "the first cube waits half a second";
    RunSeconds(2);
    EXPECT_EQ(tower.cubesSent, 3) << "100, 100 and the last 50";
    EXPECT_LE(tower.remainingHealAmount, 0);
    // 1000 lost less 250 mended leaves 750. Polling for up to 3 s allows the mending to come later
    // than the count of cubes sent.
    ASSERT_TRUE(RunUntil([&] { return damage->GetDamageTaken(5) == 750; }, 3));
}

// Each half of the test leaves out one of the two conditions: first the car drifts undamaged, then
// it is damaged without drifting.
TEST_F(CarHealingSourceTest, NoCubesForACarThatDoesNotDriftOrHasNothingToMend) {
    CarHealingSource& tower = Tower(1000);
    engine::SceneObject& car = Car(0, true);
    RunSeconds(1.5f);
    EXPECT_EQ(tower.cubesSent, 0);
    EXPECT_EQ(tower.remainingHealAmount, 1000);

    // No frame runs between this entry and the end of the drift, so the tower never sees a car
    // that is both damaged and drifting.
    damage->GetCarByViewID(5)->NewDamageEntry(0, 1);
    car.GetComponent<DriftPointsManager>()->drift = false;
    RunSeconds(1.5f);
    EXPECT_EQ(tower.cubesSent, 0);
    EXPECT_FALSE(tower.glowingHead.IsActive());
}

TEST(GlowingTowerHeadTest, APulseBrightensThenDimsAndAStopFadesIt) {
    GlowingTowerHead head;
    head.glowValue = 0.9f;
    head.Start();
    EXPECT_EQ(head.state, GlowingTowerHead::GlowingState::Glowing);
    // At the upper end the next Glow call has to turn the direction round.
    head.glowValue = 1;
    head.Glow();
    EXPECT_FALSE(head.glowDirection) << "dimming from the top";
    // Green is half the glow value. Both are read after the call, so the size of the dimming step
    // does not matter here.
    EXPECT_FLOAT_EQ(head.glowColor.g, head.glowValue * 0.5f);
    head.Stop();
    EXPECT_EQ(head.state, GlowingTowerHead::GlowingState::Fading);
    // A fading head that has reached zero switches itself off at the next Glow call.
    head.glowValue = 0;
    head.Glow();
    EXPECT_FALSE(head.IsActive());
}

} // namespace
} // namespace holdvane
