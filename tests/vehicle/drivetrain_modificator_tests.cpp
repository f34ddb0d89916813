/*
 * Covers how a car's drivetrain stats are rebuilt from authored values, stacked modifications, an
 * upgrade factor and health. The first test checks the arithmetic on a bare
 * DrivetrainModification; the later ones attach a DrivetrainModificator to a spawned car and read
 * the Drivetrain, body and wheels it writes to. The modificator reads its base stats a few frames
 * after being enabled, so those tests run frames before checking. The last test concerns the
 * camera's depth of field, which follows the local player's car.
 */
#include "car_test.h"
#include "engine/render/image_effect.h"
#include "multiplayer/multiplayer_init_voxel.h"
#include "multiplayer/player_entity.h"
#include "progression/items/player_gameplay_properties.h"
#include "vehicle/damage/car_damage.h"
#include "vehicle/modifications/drivetrain_modificator.h"

#include <limits>

namespace holdvane {
namespace {

// The base value is 200 throughout, and the range says how much of it can be changed. With a range
// of 0.4 and health 0.5, 120 stays fixed and the other 80 is halved, giving 160. Additions come
// before factors: (200 + 50) * 2 = 500. A sum of -100 is kept unless clamping is on, which raises
// it to 0.
TEST(DrivetrainModificationTest, OnlyTheModifiedShareFollowsModsAndHealth) {
    struct Case {
        float range;
        std::vector<float> add, mul;
        float health;
        bool clamp;
        float expected;
    };
    const Case cases[] = {
        {1, {}, {}, 1, false, 200},
        {1, {50}, {}, 1, false, 250},
        {1, {50}, {2}, 1, false, 500},
        // Additive values are scaled by health too: a dead car keeps nothing of them.
        {1, {50}, {}, 0, false, 0},
        {0.4f, {}, {}, 0.5f, false, 160},
        {1, {-300}, {}, 1, false, -100},
        {1, {-300}, {}, 1, true, 0},
    };
    for (const Case& c : cases) {
        DrivetrainModification mod;
        mod.modificationRange = c.range;
        mod.additiveMods = c.add;
        mod.multiplicativeMods = c.mul;
        mod.healthBasedMod = c.health;
        mod.clampNegative = c.clamp;
        EXPECT_FLOAT_EQ(mod.GetUpdatedValue(200), c.expected) << c.range << " " << c.health;
    }
}

// Extends the car fixture with a helper that returns a modificator already initialized and
// applied.
class DrivetrainModificatorTest : public CarTest {
protected:
    // The component starts disabled, which leaves time to set the upgrade factor before it takes
    // effect. Four frames let it read the base stats, so a test that wants its own base value must
    // set it on the car before calling this.
    DrivetrainModificator& Fit(engine::SceneObject& car, float upgrade) {
        auto& modificator = car.AddComponent<DrivetrainModificator>();
        EXPECT_FALSE(modificator.Enabled());
        modificator.UpgradeModification = upgrade;
        modificator.SetEnabled(true);
        RunFrames(4);
        EXPECT_TRUE(modificator.Initialized());
        return modificator;
    }
};

// A factor of 0.85 turns 200 of power into 170 and divides the mass by 0.85, making the car weaker
// and heavier, while the suspension rate is untouched.
TEST_F(DrivetrainModificatorTest, ABotsFactorWeakensAndWeighsDownTheCarAndHealthScalesItsStats) {
    engine::SceneObject& car = SpawnCar();
    Drivetrain& train = Train(car);
    train.maxPower = 200;
    const float mass = Body(car).Mass();
    const float rate = car.GetComponent<Axles>()->frontAxle.left->suspensionRate;
    DrivetrainModificator& modificator = Fit(car, 0.85f);
    EXPECT_FLOAT_EQ(train.maxPower, 170);
    EXPECT_FLOAT_EQ(Body(car).Mass(), mass / 0.85f);
    EXPECT_FLOAT_EQ(modificator.suspensionRate, rate);

    // With the factor back at 1, only health remains: half of the authored 200 is 100, not half of
    // the reduced 170. The suspension rate follows health too.
    modificator.UpgradeModification = 1;
    modificator.UpdateHealthOnAllMods(0.5f);
    EXPECT_FLOAT_EQ(train.maxPower, 100);
    for (Wheel* wheel : car.GetComponent<Axles>()->allWheels)
        EXPECT_FLOAT_EQ(wheel->suspensionRate, rate / 2);
}

// A bot gets 0.85 even with a performance of 0.9, while a player with that same 0.9 gets 0.8. A
// full performance of 1 leaves the player's car as authored.
TEST_F(DrivetrainModificatorTest, TheCarsSetUpGivesABotItsFactorAndAPlayerItsPerformance) {
    struct Case {
        bool bot;
        float performance;
        float expected;
    };
    int id = 10;
    for (const Case c : {Case{true, 0.9f, 0.85f}, Case{false, 0.9f, 0.8f}, Case{false, 1, 1}}) {
        const engine::Ref<engine::SceneObject> original =
            engine::Resources::LoadTemplate("Prefabs/PerLevel/Vehicles/BaseCar");
        ASSERT_TRUE(original);
        engine::SceneObject& car = engine::Instantiate(*original, {.position = engine::Vector3(0, 0.25f, 0)});
        auto& match = *car.GetComponent<MultiplayerCarControllerVoxel>();
        // The identity, bot flag and performance are set before the first frame runs, because the
        // car's set-up reads them then. Each car has its own number.
        match.myID = id++;
        match.AI = c.bot;
        match.GetPlayerProperties().CarPerformance.SetBaseValue(c.performance);
        RunFrames(2);
        const auto modificator = car.GetComponent<DrivetrainModificator>();
        ASSERT_TRUE(modificator);
        EXPECT_TRUE(modificator->Enabled());
        EXPECT_FLOAT_EQ(modificator->UpgradeModification, c.expected) << (c.bot ? "bot" : "player");
        engine::DestroyImmediately(&car);
    }
}

// Each change recomputes the stat from the stored base, so modifications can be removed in a
// different order from the one they were added in. Taking the 50 away leaves base * 2, not (base +
// 50) * 2 - 50.
TEST_F(DrivetrainModificatorTest, ModificationsStackAndAMissingOneStillRewritesTheStat) {
    engine::SceneObject& car = SpawnCar();
    Drivetrain& train = Train(car);
    DrivetrainModificator& modificator = Fit(car, 1);
    const float base = modificator.maxPower;
    modificator.AddModification(DrivetrainModifications::MaxPower, ModificationsType::Additive, 50);
    EXPECT_FLOAT_EQ(train.maxPower, base + 50);
    modificator.AddModification(DrivetrainModifications::MaxPower, ModificationsType::Multiplicative, 2);
    EXPECT_FLOAT_EQ(train.maxPower, (base + 50) * 2);
    modificator.RemoveModifiation(DrivetrainModifications::MaxPower, ModificationsType::Additive, 50);
    EXPECT_FLOAT_EQ(train.maxPower, base * 2);

    // The stat is spoiled by hand to show that removing a modification that was not there still
    // writes the computed value back.
    train.maxPower = 1;
    modificator.RemoveModifiation(DrivetrainModifications::MaxPower, ModificationsType::Additive, 7);
    EXPECT_FLOAT_EQ(train.maxPower, base * 2);
}

TEST_F(DrivetrainModificatorTest, ItFollowsOnlyItsOwnCarsHealthAndKeepsWhatTheCarAuthored) {
    engine::SceneObject& holder = engine::SceneObject::Create("Damage");
    CarDamageManager& damage = holder.AddComponent<CarDamageManager>();
    engine::SceneObject& car = SpawnCar();
    Drivetrain& train = Train(car);
    auto& modificator = car.AddComponent<DrivetrainModificator>([](DrivetrainModificator& m) {
        // The sixth range is the one for maximum power: only 0.4 of it depends on health, while
        // the other stats follow health in full.
        m.customModRanges = {1, 1, 1, 1, 1, 0.4f, 1, 1, 1, 1};
        m.customClampNegative = std::vector<bool>(10, false);
    });
    modificator.SetEnabled(true);
    RunFrames(1);
    // Health that arrives before the base stats are read is applied with them.
    damage.OnCarHealthChange(modificator.viewID, 0.5f);
    RunFrames(3);
    ASSERT_TRUE(modificator.Initialized());
    const float base = modificator.maxPower;
    // At half health, the fixed 0.6 plus half of 0.4 gives 0.8 of the base.
    EXPECT_FLOAT_EQ(train.maxPower, base * 0.8f);
    // Health reported for another view ID must leave this car's power as it was.
    damage.OnCarHealthChange(modificator.viewID + 1, 0);
    EXPECT_FLOAT_EQ(train.maxPower, base * 0.8f);
    damage.OnCarHealthChange(modificator.viewID, 0);
    // At zero health the fixed 0.6 of the power is left, while maxRPM, with a range of 1, falls to
    // 0.
    EXPECT_FLOAT_EQ(train.maxPower, base * 0.6f);
    EXPECT_EQ(train.maxRPM, 0);

    modificator.RemoveCustomRanges();
    EXPECT_TRUE(modificator.customModRanges.empty());
    modificator.CreateCustomRanges();
    // A surplus entry is pushed on so that the refresh has something to cut; both lists must come
    // out with ten entries.
    modificator.customModRanges.push_back(3);
    modificator.RefreshCustomRanges();
    EXPECT_EQ(modificator.customModRanges.size(), 10u);
    EXPECT_EQ(modificator.customClampNegative.size(), 10u);
}

// The camera at z = -20 and the car at z = 10 are 30 m apart, which is the focus distance expected
// once the car belongs to the local player.
TEST_F(DrivetrainModificatorTest, TheDepthOfFieldFollowsThePlayersCar) {
    engine::SceneObject& camera = engine::SceneObject::Create("Camera");
    camera.GetTransform().SetPosition({0, 0, -20});
    auto profile = std::make_shared<engine::PostProcessProfile>();
    auto dof = std::make_shared<engine::DepthOfFieldSettings>();
    profile->effects.push_back(dof);
    // The profile is shared with the test, so the focus distance written by the component can be
    // read straight from dof.
    camera.AddComponent<engine::PostProcessVolume>([&](engine::PostProcessVolume& v) { v.profile = profile; });
    camera.AddComponent<DoFVehicleLoaded>();
    engine::SceneObject& car = SpawnCar({0, 0.25f, 10});
    auto& match = *car.GetComponent<MultiplayerCarControllerVoxel>();
    ASSERT_TRUE(match.Entity());
    match.Entity()->CurrentCar = match;
    // Handed to a participant other than the local player, the car leaves the focus where it is.
    match.IsLocalPlayersCar = false;
    // The same event is raised twice, and only IsLocalPlayersCar differs, so the flag alone
    // decides whether the focus follows.
    MultiplayerInitVoxel::NewCarAssigned(*match.Entity(), {}, match);
    RunFrames(1);
    EXPECT_NE(dof->focusDistance.value, 30);
    match.IsLocalPlayersCar = true;
    MultiplayerInitVoxel::NewCarAssigned(*match.Entity(), {}, match);
    RunFrames(1);
    EXPECT_NEAR(dof->focusDistance.value, 30, 0.5f);
}

} // namespace
} // namespace holdvane
