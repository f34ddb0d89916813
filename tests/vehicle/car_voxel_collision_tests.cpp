/*
 * Checks how cars take and deal damage by calling the collision component directly. Tests fill in
 * a collision or pass a point and a size, then compare the solid voxels and the health held by the
 * damage manager before and after. Voxel work goes through the collector's queue, so a test must
 * call Settle before it counts. A car needs its body attached and InitCar called before it can
 * lose voxels; the tests of hit sizes, rams and upgrades need neither and compare bare numbers.
 */
#include "engine/physics/collider.h"
#include "engine/physics/collision.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/layers.h"
#include "engine/scene/scene_object.h"
#include "game_types.h"
#include "garage/cars/car_gameplay_setup.h"
#include "garage/cars/vehicle_info.h"
#include "multiplayer/multiplayer_car_controller_voxel.h"
#include "progression/items/player_gameplay_properties.h"
#include "support/engine_test.h"
#include "vehicle/damage/car_damage.h"
#include "vehicle/damage/car_voxel_collision.h"
#include "vehicle/gameplay_value_cache.h"
#include "vehicle/vehicle.h"
#include "voxel/objects/general/general.h"
#include "voxel/objects/palette/color_palette.h"
#include "voxel/scheduling/voxel_collector.h"
#include "voxel/storage/chunk.h"
#include "voxel/storage/volume.h"
#include "voxel/storage/volume_data.h"

namespace holdvane {
namespace {

class CarVoxelCollisionTest : public engine::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        RegisterGameTypes();
        engine::SceneObject::Create("VoxelCollector").AddComponent<VoxelCollector>([](VoxelCollector& collector) {
            collector.colorsConfig = ColorPalette::Default();
        });
        VoxelCollector::Recollect();
        manager = engine::SceneObject::Create("CarDamageManager").AddComponent<CarDamageManager>();
        // With 0.4 here a car's greatest health comes out at 0.6 of its worth, so 512 voxels give
        // 307.2, cut to 307. Another value would move the health figures expected below.
        CarDamageManager::Init(0.4f);
    }

    // Builds a cube filled to the last voxel, so a test knows its full count in advance: 32 x 32 x
    // 32 for the map, 8 x 8 x 8 = 512 for a car body. The one flag sets both map settings, which
    // is what separates a wall from a body here.
    Volume& Solid(int size, bool isMap) {
        VolumeConfig settings;
        settings.xSize = settings.ySize = settings.zSize = size;
        settings.isMap = settings.isMainMap = isMap;
        Volume& volume = Volume::Setup(settings, {}, {}, false, false);
        for (const engine::Ref<Chunk>& chunk : volume.Chunks())
            chunk->Initiate();
        for (int x = 0; x < size; ++x)
            for (int y = 0; y < size; ++y)
                for (int z = 0; z < size; ++z)
                    volume.SetValueClean(x, y, z, 1);
        return volume;
    }

    // Takes xSize as the length of all three axes, so the count is right only for cubes such as
    // those Solid builds.
    static int Count(const Volume& volume) {
        int solid = 0;
        const int size = volume.Config().xSize;
        for (int x = 0; x < size; ++x)
            for (int y = 0; y < size; ++y)
                for (int z = 0; z < size; ++z)
                    solid += volume.IsEnabled(x, y, z) ? 1 : 0;
        return solid;
    }

    // Waits until the collector has no action left, for at most 5 seconds. A timeout is a fatal
    // failure, but it leaves only this helper: the test that called it carries on with its next
    // line.
    void Settle() {
        ASSERT_TRUE(RunUntil([] { return VoxelCollector::GetQueuedActionsCount() == 0; }, 5));
    }

    /// A car with an 8-voxel body and its body collider, registered as car 1.
    CarVoxelCollision& MakeCar() {
        engine::SceneObject& object = engine::SceneObject::Create("Car");
        object.SetLayer(engine::Layers::Index("Vehicle"));
        carCollider = &object.AddComponent<engine::BoxCollider>();
        // The body has to hang under the car before InitCar runs, because the health the car is
        // registered with is counted from the body's voxels.
        Volume& body = Solid(8, false);
        body.GetTransform().SetParent(object.GetTransform());
        auto& car = object.AddComponent<CarVoxelCollision>();
        car.InitCar(1);
        return car;
    }

    engine::Ref<CarDamageManager> manager;
    // The collider of the car that MakeCar built last, null before that. Tests put it into a
    // collision to say that the body, and not a wheel, was touched.
    engine::BoxCollider* carCollider = nullptr;
};

TEST_F(CarVoxelCollisionTest, HitSizesFollowTheSpeedArmourAndDamage) {
    auto& car = engine::SceneObject::Create("Car").AddComponent<CarVoxelCollision>();
    struct Hit {
        float speed, damage, armor;
        int explosion, self;
    };
    // Explosions step with the square root of the speed up to 7; self damage runs 2 to 12 less a tenth of armour.
    for (const Hit& h : {Hit{36, 0, 0, 6, 6}, Hit{60, 0, 0, 7, 7}, Hit{100, 0, 0, 7, 10}, Hit{16, 0, 30, 4, 2},
                         Hit{200, 0, 0, 7, 12}, Hit{49, 100, 0, 12, 7}, Hit{0, 0, 0, 0, 2}}) {
        car.GetPlayerProperties().Damage.SetBaseValue(h.damage);
        car.GetPlayerProperties().Armor.SetBaseValue(h.armor);
        EXPECT_EQ(car.ExplosionSize(h.speed), h.explosion) << h.speed << " m/s, damage " << h.damage;
        EXPECT_EQ(car.SelfDamageSize(h.speed), h.self) << h.speed << " m/s, armour " << h.armor;
    }
}

TEST_F(CarVoxelCollisionTest, AControllersBodyWorthTakesThePlaceOfTheBodysOwnVoxelsInItsHealth) {
    struct Case {
        int totalHP;
        int health;
    };
    // 0.6 of the worth: -1 counts the body's 512 voxels.
    for (const Case& c : {Case{-1, 307}, Case{100, 60}}) {
        SCOPED_TRACE(c.totalHP);
        engine::SceneObject& object = engine::SceneObject::Create("Car");
        // The worth is set before InitCar, which fixes the greatest health when it registers the
        // car. Setting it later would leave the count of the body's voxels in force.
        object.AddComponent<MultiplayerCarControllerVoxel>().totalHP = c.totalHP;
        Solid(8, false).GetTransform().SetParent(object.GetTransform());
        // The manager lives through both cases and finds cars by their ID, so each case registers
        // under its own.
        const int id = c.totalHP == -1 ? 5 : 6;
        object.AddComponent<CarVoxelCollision>().InitCar(id);
        const CarDamageState* state = manager->GetCarByViewID(id);
        ASSERT_TRUE(state);
        EXPECT_EQ(state->carMaxHealth, c.health);
    }
}

TEST_F(CarVoxelCollisionTest, AWallHitBreaksTheMapAndCostsTheCarButAWheelOnFlatGroundDoesNothing) {
    Volume& map = Solid(32, true);
    const engine::Ref<Chunk> chunk = map.Chunks().front();
    chunk->Object().SetLayer(engine::Layers::Index("Destructible"));
    auto& wall = chunk->Object().AddComponent<engine::BoxCollider>();
    CarVoxelCollision& car = MakeCar();
    CarDamageState* state = manager->GetCarByViewID(1);
    ASSERT_TRUE(state);
    const int health = state->carCurrHealth;

    engine::SceneObject& wheel = engine::SceneObject::Create("WheelCollider");
    wheel.SetLayer(engine::Layers::Index("Vehicle"));
    auto& wheelCollider = wheel.AddComponent<engine::BoxCollider>();
    engine::Collision resting;
    resting.thisCollider = &wheelCollider;
    resting.collider = &wall;
    resting.point = {16, 31, 16};
    resting.normal = {0, 1, 0};
    // The speed of 36 is the same as in the hit that breaks the wall further down, so a low speed
    // is not what spares the map here.
    resting.relativeVelocity = {0, -36, 0};
    car.OnCollisionEnter(resting);
    Settle();
    EXPECT_EQ(Count(map), 32 * 32 * 32) << "a wheel on flat ground does no damage";
    EXPECT_EQ(state->carCurrHealth, health);

    // The body leaning on the wall at walking pace, as a car that stands against it does again and again while
    // each break gives it a new contact: nothing is broken and the car pays nothing.
    engine::Collision leaning;
    leaning.thisCollider = carCollider;
    leaning.collider = &wall;
    leaning.point = {16, 16, 0};
    leaning.normal = {0, 0, -1};
    leaning.impulse = {0, 0, -50};
    leaning.relativeVelocity = {0, 0, 0.6f};
    for (int touch = 0; touch < 3; ++touch) {
        car.OnCollisionEnter(leaning);
        Settle();
    }
    EXPECT_EQ(Count(map), 32 * 32 * 32) << "a car standing against the wall does not dig into it";
    EXPECT_EQ(state->carCurrHealth, health);

    // The point lies on the wall's face at z = 0 with the normal turned back towards the car, so a
    // speed of 36 along +z goes straight in. The root of 36 gives the hit its size of 6.
    engine::Collision hit;
    hit.thisCollider = carCollider;
    hit.collider = &wall;
    hit.point = {16, 16, 0};
    hit.normal = {0, 0, -1};
    hit.impulse = {0, 0, -5000};
    hit.relativeVelocity = {0, 0, 36};
    car.OnCollisionEnter(hit);
    Settle();
    // A size-6 hit on a map is a ball of radius 3 without its lower half.
    EXPECT_GT(32 * 32 * 32 - Count(map), 0);
    EXPECT_LT(state->carCurrHealth, health) << "the car pays for the hit with its own voxels";

    // Again within the interval nothing more happens. The interval is real time, so it is widened here to stay
    // longer than a slow machine takes to settle the first hit.
    car.collisionInterval = 60;
    // Counted only after the first hit has settled; otherwise voxels still waiting in the queue
    // would look like the work of the second hit.
    const int after = Count(map);
    car.OnCollisionEnter(hit);
    Settle();
    EXPECT_EQ(Count(map), after);

    // Invulnerable, the car keeps every voxel.
    car.invulnerable = true;
    const int kept = state->carCurrHealth;
    // The point is the middle of the 8-voxel body, where there are voxels to lose, so an unchanged
    // health is due to the flag and not to a miss.
    car.ApplyDamageToCar(5, {4, 4, 4}, 4, {});
    Settle();
    EXPECT_EQ(state->carCurrHealth, kept);
}

TEST_F(CarVoxelCollisionTest, ARamWeighsTheDealersSpeedByHowHeadOnItIs) {
    auto& victim = engine::SceneObject::Create("Victim").AddComponent<CarVoxelCollision>();
    engine::SceneObject& dealerObject = engine::SceneObject::Create("Dealer");
    dealerObject.GetTransform().SetPosition({0, 0, 10});
    auto& dealer = dealerObject.AddComponent<CarVoxelCollision>();
    auto& values = dealerObject.AddComponent<GameplayValueCache>();
    // A flat curve of 1 takes the shape of the damage curve out of the sum, which leaves speed,
    // direction, damage and armour.
    victim.damageDistribution = engine::Curve::Constant(0, 1, 1);
    victim.GetPlayerProperties().Armor.SetBaseValue(2);
    dealer.GetPlayerProperties().Damage.SetBaseValue(50);
    // The dealer stands at z = 10 and moves towards the victim at the origin, so the ram counts as
    // fully head on. In the sum below, 8 is the root of 64 and 48 is the damage of 50 less the
    // armour of 2. The result is cut and not rounded, so 13.79 becomes 13.
    values.Velocity = {0, 0, -64};
    // Head on: raw 8 x 0.15 = 1.2, base 9, and 9 + 9 x 0.0111 x 48 = 13.79.
    EXPECT_EQ(victim.RelativeDamageSize(dealer), 13);
    values.Velocity = {0, 0, 0};
    EXPECT_EQ(victim.RelativeDamageSize(dealer), 0) << "a dealer at rest does nothing";
}

/// Five stages of 0.1 for every stat, with the bases of armour, damage and nitro at 0.5.
VehicleInfo FiveStages() {
    VehicleInfo info;
    info.armorBaseValue = info.damageBaseValue = info.nitroBaseValue = 0.5f;
    // The five stages add up to 0.5, the same as the bases. With no stage bought, armour and
    // damage therefore lose their whole base: 0.5 - 0.5 = 0.
    for (auto* list : {&info.healthUpgrades, &info.performanceUpgrades, &info.armorUpgrades, &info.damageUpgrades,
                       &info.nitroUpgrades})
        list->assign(5, CarUpgradeValues{.statIncrease = 0.1f});
    return info;
}

TEST_F(CarVoxelCollisionTest, ARamGoingMostlyLevelKeepsTheRammerFromClimbingItsVictim) {
    engine::SceneObject& victimObject = engine::SceneObject::Create("Victim");
    victimObject.SetLayer(engine::Layers::Index("Vehicle"));
    victimObject.GetTransform().SetPosition({0, 0, 20});
    victimObject.AddComponent<engine::Rigidbody>();
    auto& victimCollider = victimObject.AddComponent<engine::BoxCollider>();
    Solid(8, false).GetTransform().SetParent(victimObject.GetTransform());
    // The victim takes ID 2 because MakeCar registers the rammer as 1, and the manager tells cars
    // apart by ID.
    victimObject.AddComponent<CarVoxelCollision>().InitCar(2);
    CarVoxelCollision& rammer = MakeCar();
    auto& body = rammer.Object().AddComponent<engine::Rigidbody>();
    // Without gravity the upward speed read after the call comes from the collision handling
    // alone.
    body.SetUseGravity(false);

    struct Case {
        engine::Vector3 before, after;
    };
    // Mostly level (under 0.6 of the speed upwards): the climb becomes a fall of the same speed; a car flying up
    // into another keeps its speed, and one going down keeps it too.
    for (const Case& c :
         {Case{{0, 3, 20}, {0, -3, 20}}, Case{{0, -3, 20}, {0, -3, 20}}, Case{{0, 10, 2}, {0, 10, 2}}}) {
        body.SetVelocity(c.before);
        engine::Collision ram;
        ram.thisCollider = carCollider;
        ram.collider = &victimCollider;
        ram.point = {0, 0, 16};
        ram.normal = {0, 0, -1};
        ram.impulse = {0, 0, -500};
        ram.relativeVelocity = c.before;
        rammer.OnCollisionEnter(ram);
        // Read before Settle, since the frames run there would let the physics change the speed.
        const engine::Vector3 velocity = body.Velocity();
        EXPECT_NEAR(velocity.y, c.after.y, 1e-4f) << c.before.y;
        EXPECT_NEAR(velocity.z, c.after.z, 1e-4f) << c.before.y;
        Settle();
        // Moves the last collision into the past, so that the collision interval does not swallow
        // the ram of the next case.
        rammer.lastCollisionTime = -10;
    }
}

TEST_F(CarVoxelCollisionTest, ABodyDrawnWithMarchingSurfacesIsLiftedByAVoxel) {
    struct Case {
        MeshTypeOverride look;
        bool lifted;
    };
    for (const Case& c : {Case{MeshTypeOverride::None, false}, Case{MeshTypeOverride::Marching, true},
                          Case{MeshTypeOverride::MarchingSmooth, true}, Case{MeshTypeOverride::Hexagonal, false}}) {
        // The look has to be chosen before the car is built, because the body is lifted while the
        // car is set up. The lift equals the world size of one voxel in the body's own settings.
        Chunk::meshTypeOverride = c.look;
        CarVoxelCollision& car = MakeCar();
        const float lift = car.carBody->Config().volumeWorldSize;
        EXPECT_FLOAT_EQ(car.carBody->GetTransform().LocalPosition().y, c.lifted ? lift : 0.f)
            << static_cast<int>(c.look);
    }
    // The override is static and outlives this test, so it is put back; otherwise later cars would
    // be built with the last look tried here.
    Chunk::meshTypeOverride = MeshTypeOverride::None;
}

TEST(CarVoxelCollisionStats, AStageBoughtWinsBackTheIncreaseItStandsFor) {
    struct Case {
        int stage;
        float health, armor, damage, nitro;
    };
    // Health and performance: 1 less the stages not bought. Armour: 1 + (0.5 - the stages not bought) x 50 + 2.
    // Damage: 1 + (0.5 - the stages not bought) x 50. Nitro: 0.5 plus the stages bought. A stage a peer sends
    // outside the list counts as none or all.
    for (const Case& c : {Case{0, 0.5f, 3, 1, 0.5f}, Case{2, 0.7f, 13, 11, 0.7f}, Case{5, 1, 28, 26, 1},
                          Case{-3, 0.5f, 3, 1, 0.5f}, Case{40, 1, 28, 26, 1}}) {
        SCOPED_TRACE(c.stage);
        CarGameplaySetup setup;
        setup.HealthUpgrade = setup.PerformanceUpgrade = setup.ArmorUpgrade = setup.DamageUpgrade = setup.NitroUpgrade =
            c.stage;
        PlayerGameplayProperties properties;
        CarVoxelCollision::ApplyUpgradeStages(properties, FiveStages(), setup);
        EXPECT_NEAR(properties.CarHealth.GetModifiedValue(), c.health, 1e-4);
        EXPECT_NEAR(properties.CarPerformance.GetModifiedValue(), c.health, 1e-4);
        EXPECT_NEAR(properties.Armor.GetModifiedValue(), c.armor, 1e-3);
        EXPECT_NEAR(properties.Damage.GetModifiedValue(), c.damage, 1e-3);
        EXPECT_NEAR(properties.NitroPower.GetModifiedValue(), c.nitro, 1e-4);
        // Applied again, as a car set up twice is, they replace themselves.
        CarVoxelCollision::ApplyUpgradeStages(properties, FiveStages(), setup);
        EXPECT_NEAR(properties.Armor.GetModifiedValue(), c.armor, 1e-3);
    }
}

TEST(CarVoxelCollisionStats, ABotGrowsWithThePlayersLeague) {
    PlayerGameplayProperties first;
    CarVoxelCollision::ApplyLeagueScaling(first, 0);
    // Looks at the list of modifiers and not just the value, because a modifier of 0 would leave
    // the value as it was and go unnoticed.
    EXPECT_TRUE(first.Armor.additiveModifiers.Ids().empty()) << "the first league changes nothing";
    EXPECT_FLOAT_EQ(first.CarHealth.GetModifiedValue(), 1);

    PlayerGameplayProperties second;
    // Leagues count from 0, so this is the third. Damage goes from 1 to 13 but armour only from 1
    // to 7, so a bot's blows grow faster than its protection.
    CarVoxelCollision::ApplyLeagueScaling(second, 2);
    EXPECT_FLOAT_EQ(second.CarHealth.GetModifiedValue(), 1.1f);
    EXPECT_FLOAT_EQ(second.CarPerformance.GetModifiedValue(), 1.1f);
    EXPECT_FLOAT_EQ(second.Damage.GetModifiedValue(), 13);
    EXPECT_FLOAT_EQ(second.Armor.GetModifiedValue(), 7);
    EXPECT_FLOAT_EQ(second.NitroPower.GetModifiedValue(), 1.2f);
}

TEST_F(CarVoxelCollisionTest, AMatchCarsUpgradesAndPowerUpsChangeTheDamageItTakes) {
    auto& victim = engine::SceneObject::Create("Victim").AddComponent<MultiplayerCarControllerVoxel>();
    auto& collision = victim.Object().AddComponent<CarVoxelCollision>();
    engine::SceneObject& dealerObject = engine::SceneObject::Create("Dealer");
    dealerObject.GetTransform().SetPosition({0, 0, 10});
    auto& dealer = dealerObject.AddComponent<CarVoxelCollision>();
    dealerObject.AddComponent<GameplayValueCache>().Velocity = {0, 0, -64};
    collision.damageDistribution = engine::Curve::Constant(0, 1, 1);
    // Both must be the same object: upgrades and power-ups are written through the controller,
    // while the damage sums read them through the collision. With two sets of stats, nothing
    // bought would change the damage taken.
    EXPECT_EQ(&collision.GetPlayerProperties(), &victim.GetPlayerProperties()) << "the controller's stats count";

    // A head-on ram of base 9: armour 1 against damage 1 leaves it at 9.
    EXPECT_EQ(collision.RelativeDamageSize(dealer), 9);
    CarGameplaySetup setup;
    // Only the armour stage is raised. All five stages bought give 1 + 0.5 x 50 + 2 = 28, and the
    // dealer's damage stays at 1.
    setup.ArmorUpgrade = 5;
    CarVoxelCollision::ApplyUpgradeStages(victim.GetPlayerProperties(), FiveStages(), setup);
    // Armour 28: 9 - 9 x 0.0111 x 27 = 6.3.
    EXPECT_EQ(collision.RelativeDamageSize(dealer), 6);
    // The armour of a damage power-up counts on top.
    victim.GetPlayerProperties().Armor.ApplyModifier("DamagePowerUp_Taken0", PropertyModifierApproach::Additive, 10);
    // Armour is now 28 + 10 = 38, so 9 - 9 x 0.0111 x 37 = 5.3, cut to 5.
    EXPECT_EQ(collision.RelativeDamageSize(dealer), 5);
    // The limit of 12 is applied before the armour comes off. Taken from the full root of 200,
    // 14.1, armour of 38 would still leave more than 10.
    EXPECT_EQ(collision.SelfDamageSize(200), 9);

    // A bomb's blast loses half the armour, 19: one of 20 still breaks voxels, one of 19 none.
    Volume& body = Solid(8, false);
    body.GetTransform().SetParent(victim.Object().GetTransform());
    // The ram figures above needed no registration, but breaking voxels needs a body and a
    // registered car, so both come only now.
    collision.InitCar(7);
    Settle();
    const int whole = Count(body);
    collision.ParseAndApplyDamageToCar(body.GetTransform().Position() + engine::Vector3(4, 4, 4), 19, 3, {});
    Settle();
    EXPECT_EQ(Count(body), whole);
    collision.ParseAndApplyDamageToCar(body.GetTransform().Position() + engine::Vector3(4, 4, 4), 20, 3, {});
    Settle();
    EXPECT_LT(Count(body), whole);
}

TEST_F(CarVoxelCollisionTest, ASawsBoxCutIsCountedAndToldWithTheCarsCollision) {
    CarVoxelCollision& car = MakeCar();
    car.Object().AddComponent<Vehicle>();
    Settle();
    Volume& body = *car.carBody;
    const int whole = Count(body);
    int told = 0, collisions = 0;
    engine::Vector3 toldSize{0};
    // Listeners are stored under an owner's address, here that of the body, and the same address
    // removes them at the end.
    car.BoxHitTaken.Add(&body, [&](const engine::Vector3&, const engine::Vector3& size, const engine::Quaternion&) {
        ++told;
        toldSize = size;
    });
    // Adds one only when the event comes without a collision, so a count of 1 shows both that it
    // was raised and that its pointer was null.
    car.VehicleCollision.Add(&body, [&](const engine::Collision* collision) { collisions += collision ? 0 : 1; });
    const engine::Vector3 middle = body.GetTransform().Position() + engine::Vector3(4, 4, 4);
    car.ParseAndApplyBoxDamageToCar(middle, {1, 1, 1}, engine::Quaternion(), 3);
    Settle();
    EXPECT_LT(Count(body), whole);
    EXPECT_EQ(car.HitsTaken(), 1);
    EXPECT_EQ(told, 1);
    // The listener gets the size exactly as it was passed in, with nothing taken off for armour.
    EXPECT_EQ(toldSize, engine::Vector3(1, 1, 1));
    EXPECT_EQ(collisions, 1) << "a hit from elsewhere carries no collision";

    // An invulnerable car takes no cut and counts none.
    const int cut = Count(body);
    car.invulnerable = true;
    // Both ways in are tried, the parsing call and the direct one, since each has to respect the
    // flag by itself.
    car.ParseAndApplyBoxDamageToCar(middle, {2, 2, 2}, engine::Quaternion(), 3);
    car.ApplyBoxDamageToCar(engine::Vector3(4), {2, 2, 2}, engine::Quaternion(), 3, false);
    Settle();
    EXPECT_EQ(Count(body), cut);
    EXPECT_EQ(car.HitsTaken(), 1);
    EXPECT_EQ(collisions, 1);
    // The listeners hold references to locals of this test, while the car lives on until the
    // fixture is torn down, so they are removed before those locals go.
    car.VehicleCollision.RemoveAll(&body);
    car.BoxHitTaken.RemoveAll(&body);
}

TEST_F(CarVoxelCollisionTest, ACarsCollisionKnowsItsBodyVehicleAndControllerFromTheStart) {
    engine::SceneObject& matchCar = engine::SceneObject::Create("MatchCar");
    const auto& rigid = matchCar.AddComponent<engine::Rigidbody>();
    const auto& vehicle = matchCar.AddComponent<Vehicle>();
    const auto& controller = matchCar.AddComponent<MultiplayerCarControllerVoxel>();
    const auto& collision = matchCar.AddComponent<CarVoxelCollision>();
    // No frame has run since the component was added, so it must have found its neighbours while
    // being added. That works because the rigid body, the vehicle and the controller were on the
    // object first.
    EXPECT_EQ(collision.myRigid.Get(), &rigid);
    EXPECT_EQ(collision.vehicle.Get(), &vehicle);
    EXPECT_EQ(collision.carController.Get(), &controller);
    EXPECT_EQ(CarVoxelCollision::collisionLayer, engine::Layers::Index("Vehicle"));

    const auto& loose = engine::SceneObject::Create("ShowCar").AddComponent<CarVoxelCollision>();
    // A missing controller leaves the reference empty and is no error, so code that uses it has to
    // test it first.
    EXPECT_FALSE(loose.carController) << "a car outside a match has no controller";
}

} // namespace
} // namespace holdvane
