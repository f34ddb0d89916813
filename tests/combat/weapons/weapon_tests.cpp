/*
 * Uses weapon power-ups on spawned cars and checks the shots, damage, stuns and credit that
 * follow, including use by bots. The tests spawn cars through WeaponsTest, hand out power-ups with
 * Give, wait where placement takes frames, and then advance simulated time until the effect shows.
 * Flying finds projectiles in the scene by name, while Collected and Health read a car's counters
 * and damage by its id. SpawnCars returns the cars sorted by z, so an index stands for a place
 * along the line.
 */
#include "combat/bots/ai_builder.h"
#include "combat/bots/power_up_ai.h"
#include "combat/weapons/arena_power_ups.h"
#include "combat/weapons/car_weapon.h"
#include "combat/weapons/weapon_power_up.h"
#include "combat/weapons/weapon_projectile.h"
#include "engine/core/time.h"
#include "engine/scene/scene.h"
#include "engine/session/pose_sync.h"
#include "level/hazards/bomb_trigger.h"
#include "level/spawn_manager.h"
#include "match/gameplay_settings.h"
#include "weapons_fixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace holdvane {
namespace {

using engine::Vector3;

// Matches any part of the object's name, so a copy whose name has something added still counts.
// The result is a snapshot of the moment of the call; an empty vector means that nothing matched.
std::vector<engine::Ref<WeaponProjectile>> Flying(std::string_view name) {
    std::vector<engine::Ref<WeaponProjectile>> found;
    for (const auto& projectile : engine::Scenes::FindComponents<WeaponProjectile>())
        if (projectile->Object().Name().find(name) != std::string::npos)
            found.push_back(projectile);
    return found;
}

// A gun without a visual gives -1, which lies below every scale the tests ask for, so it fails
// them instead of passing as a small gun. An index past the end throws from at().
float VisualScale(WeaponPowerUp& powerUp, std::size_t index) {
    const auto visual = powerUp.Weapons().at(index)->Visual();
    return visual ? visual->LocalScale().x : -1.f;
}

TEST_F(WeaponsTest, ACannonMountsTwoGunsFiresBothPerUseAndLeavesWhenItsChargesAreSpent) {
    const auto cars = SpawnCars({{0, 0.3f, 0}, {0, 0.3f, 30}});
    MultiplayerCarControllerVoxel& shooter = *cars[0];
    MultiplayerCarControllerVoxel& target = *cars[1];
    // Give returns the base type. The cast gives null for a null result as well as for another
    // class, and the assertion catches both.
    const auto powerUp = std::dynamic_pointer_cast<WeaponPowerUp>(Give(shooter, "Cannons"));
    ASSERT_TRUE(powerUp);
    ASSERT_TRUE(RunUntil([&] { return powerUp->IsApplied(); }, 1)) << "both guns are placed within frames";
    ASSERT_EQ(powerUp->Weapons().size(), 2u);
    for (const auto& weapon : powerUp->Weapons()) {
        ASSERT_TRUE(weapon);
        EXPECT_EQ(weapon->OwnerID(), shooter.myID);
        EXPECT_TRUE(weapon->WeaponObject().GetTransform().IsChildOf(shooter.GetTransform()))
            << "the gun rides on the car's body";
    }
    RunSeconds(0.4f);
    EXPECT_GT(VisualScale(*powerUp, 0), 0.1f) << "the guns grow";
    RunSeconds(0.7f);
    EXPECT_FLOAT_EQ(VisualScale(*powerUp, 0), 1) << "fully grown after 1 s";

    const float healthBefore = Health(target);
    ASSERT_TRUE(powerUp->UsePowerUp());
    EXPECT_FLOAT_EQ(powerUp->amount, 4) << "each of the two guns costs a charge";
    // The shots are counted early, before they can arrive: at 50 m/s and 60 frames a second, two
    // frames carry them under 2 m of the 30 m to the target.
    RunFrames(2);
    const auto shots = Flying("Bullet");
    ASSERT_EQ(shots.size(), 2u);
    for (const auto& shot : shots) {
        EXPECT_EQ(shot->projectileOwnerID, shooter.myID);
        EXPECT_NEAR(engine::Length(shot->ProjectileRigid()->Velocity()), 50, 1) << "a car at rest adds nothing";
        EXPECT_GT(shot->ProjectileRigid()->Velocity().z, 45) << "fired along the car's heading";
    }
    // 30 m at 50 m/s takes about 0.6 s, so the limit of 2 s leaves ample room.
    ASSERT_TRUE(RunUntil([&] { return Collected(target.myID, "ProjectileHitsTaken") == 2; }, 2));
    EXPECT_EQ(Collected(shooter.myID, "ProjectilePlayerHits"), 2);
    EXPECT_EQ(Collected(shooter.myID, "ProjectileHitsTaken"), 0) << "shells pass through their own car";
    EXPECT_TRUE(RunUntil([&] { return Health(target) < healthBefore; }, 2)) << "the hit knocks voxels off";
    EXPECT_TRUE(Flying("Bullet").empty()) << "a shell ends at its first car hit";

    // The first use left 4 of the 6 charges. These two leave 2 and then 0, where the record's
    // removeOnDepleted takes the power-up off, and a fourth use is refused.
    ASSERT_TRUE(powerUp->UsePowerUp());
    ASSERT_TRUE(powerUp->UsePowerUp());
    EXPECT_FALSE(powerUp->IsApplied()) << "the third use spends the last charges";
    EXPECT_FALSE(powerUp->UsePowerUp());
    // The guns outlive their power-up while they shrink: after 0.3 s both are still listed, and
    // after 0.3 + 0.4 = 0.7 s the list is empty.
    RunSeconds(0.3f);
    ASSERT_EQ(powerUp->Weapons().size(), 2u) << "still shrinking";
    RunSeconds(0.4f);
    EXPECT_TRUE(powerUp->Weapons().empty()) << "shrunk in 0.5 s and back in the pool";
}

TEST_F(WeaponsTest, AGunOrMinePowerUpClearedBeforeItsSearchAnswersIsNeverPlaced) {
    const auto cars = SpawnCars({{0, 0.3f, 0}});
    const auto cannons = std::dynamic_pointer_cast<WeaponPowerUp>(Give(*cars[0], "Cannons"));
    const auto mines = Give(*cars[0], "Mines");
    ASSERT_TRUE(cannons && mines);
    // Both are cleared before another frame has run, while the search for a place on the car is
    // still open. The second that follows gives a late answer time to arrive and wrongly place
    // them.
    cannons->ClearPowerUp();
    mines->ClearPowerUp();
    RunSeconds(1);
    EXPECT_FALSE(cannons->IsApplied());
    EXPECT_FALSE(mines->IsApplied());
    // An empty slot and an inactive gun are both accepted; only a gun that is active fails the
    // check.
    for (const auto& weapon : cannons->Weapons())
        EXPECT_FALSE(weapon && weapon->WeaponObject().ActiveSelf()) << "no gun shows on the car";
    EXPECT_EQ(PowerUpSync::IsPowerUpActive(cars[0]->myID, "Cannons", false), nullptr);
}

TEST_F(WeaponsTest, AShotTakesOnlyTheCarsForwardSpeed) {
    // The cars themselves are not used. The call is needed because SpawnCars also creates the
    // projectile spawners, and the Bullet pool is looked up right after it.
    SpawnCars({{0, 0.3f, 0}});
    engine::Ref<SpawnManager> pool;
    ASSERT_TRUE(SpawnManager::GetSpawnManager(pool, "Bullet", {}, 1));
    engine::SceneObject& carrier = engine::SceneObject::Create("Carrier");
    carrier.GetTransform().SetPosition({50, 5, 0});
    // Without gravity no falling speed gets into the carrier's velocity, so the loop controls it
    // completely.
    auto& body = carrier.AddComponent<engine::Rigidbody>([](engine::Rigidbody& made) { made.SetUseGravity(false); });
    RunFrames(1);
    struct Case {
        Vector3 carVelocity;
        float speed;
    };
    // A shell flies at 50 plus the car's forward speed when that is positive: 20 ahead gives 70
    // and 10 gives 60, while 20 backwards or sideways leaves 50. The speed of 0.000005 checks that
    // a car almost at rest also gives 50.
    for (const Case& c : {Case{{0, 0, 20}, 70}, Case{{0, 0, -20}, 50}, Case{{20, 0, 0}, 50},
                          Case{{0, 0, 0.000005f}, 50}, Case{{0, 0, 10}, 60}}) {
        body.SetVelocity(c.carVelocity);
        const auto copy = pool->GetSpawn();
        ASSERT_TRUE(copy);
        const auto shot = copy->GetComponent<WeaponProjectile>();
        // The identity rotation makes +z the firing direction, so the z part of carVelocity is the
        // forward speed.
        shot->Shoot({0, 20, 0}, engine::Quaternion(), 3, body, -1, -1);
        EXPECT_NEAR(engine::Length(shot->ProjectileRigid()->Velocity()), c.speed, 0.01f)
            << "car velocity z " << c.carVelocity.z << " x " << c.carVelocity.x;
    }
    // The blast size is not simply twice the damage: 3 gives 4 and 4 gives 6. Zero damage gives no
    // blast at all.
    for (const auto& [damage, size] : {std::pair{4, 6}, {5, 8}, {3, 4}, {1, 2}, {0, 0}})
        EXPECT_EQ(WeaponProjectile::EnvironmentBlastSize(damage), size) << damage;
}

TEST_F(WeaponsTest, ABombDamagesAndThrowsTheCarThatTouchesItThenRestsASecond) {
    const auto cars = SpawnCars({{0, 0.3f, 0}, {0, 0.3f, 40}});
    MultiplayerCarControllerVoxel& car = *cars[0];
    const auto bombTemplate = engine::Resources::LoadTemplate("Prefabs/PerLevel/Hazards/Bomb");
    ASSERT_TRUE(bombTemplate);
    engine::SceneObject& bomb = engine::Instantiate(*bombTemplate);
    // The bomb lies between the cars at 0 and 40, out of reach of both until a body is moved next
    // to it.
    bomb.GetTransform().SetPosition({0, 0, 8});
    const auto trigger = bomb.GetComponent<BombTrigger>();
    ASSERT_TRUE(trigger);
    RunFrames(1);
    const float healthBefore = Health(car);
    auto body = car.GetComponent<engine::Rigidbody>();
    // This puts the car's centre 1.5 m short of the bomb, close enough for its hull to touch.
    body->SetPosition({0, 0.3f, 6.5f});
    ASSERT_TRUE(RunUntil([&] { return trigger->triggeredTime > 0; }, 1));
    // triggeredTime serves as the record of explosions: above 0 the bomb has gone off, unchanged
    // it has not gone off again, and a larger value means a new explosion.
    const float first = trigger->triggeredTime;
    EXPECT_TRUE(RunUntil([&] { return body->Velocity().y > 1; }, 0.3f)) << "thrown up and away";
    EXPECT_TRUE(RunUntil([&] { return Health(car) < healthBefore; }, 1));
    // A second car in the rest second sets nothing off.
    auto otherBody = cars[1]->GetComponent<engine::Rigidbody>();
    otherBody->SetPosition({0, 0.3f, 9});
    RunSeconds(0.3f);
    EXPECT_FLOAT_EQ(trigger->triggeredTime, first);

    // Later it is armed again; a car immune to outside forces is damaged but not thrown.
    otherBody->SetPosition({0, 0.3f, 40});
    // The second car is moved away before this wait, so that it does not set the bomb off on
    // re-arming, before its immunity and starting health are in place.
    RunSeconds(1);
    cars[1]->GetComponent<CarVoxelCollision>()->immunity = true;
    const float otherHealth = Health(*cars[1]);
    // Any speed left from before is removed, so an upward speed read later could only come from
    // the bomb.
    otherBody->SetVelocity({0, 0, 0});
    otherBody->SetPosition({0, 0.3f, 9.5f});
    ASSERT_TRUE(RunUntil([&] { return trigger->triggeredTime > first; }, 1));
    // Two frames give a throw time to show. The limit of 1 below is the same one the first car had
    // to exceed.
    RunFrames(2);
    EXPECT_LT(otherBody->Velocity().y, 1);
    EXPECT_TRUE(RunUntil([&] { return Health(*cars[1]) < otherHealth; }, 1));
}

TEST_F(WeaponsTest, AnEmpStunsTheOtherCarsNearerThanItsRange) {
    const auto cars = SpawnCars({{0, 0.3f, 0}, {0, 0.3f, 20}, {0, 0.3f, 60}});
    const auto emp = std::dynamic_pointer_cast<EMPPowerUp>(Give(*cars[0], "EMP"));
    ASSERT_TRUE(emp && emp->IsApplied());
    // Exactly at the range is out of it.
    cars[2]->GetComponent<engine::Rigidbody>()->SetPosition(cars[0]->GetTransform().Position() + Vector3(0, 0, 30));
    RunFrames(1);
    // The cars now stand 0, 20 and 30 m from the user. The range comparison is strict, so only the
    // one at 20 is stunned.
    ASSERT_TRUE(emp->UsePowerUp());
    EXPECT_FALSE(cars[0]->empApplied) << "never the user's own car";
    EXPECT_TRUE(cars[1]->empApplied);
    EXPECT_FALSE(cars[2]->empApplied);
    RunSeconds(5.2f);
    EXPECT_FALSE(cars[1]->empApplied) << "the stun lasts 5 s";
}

TEST_F(WeaponsTest, AMeteorShowerDropsFiveMeteorsAroundTheCarThenEnds) {
    const auto cars = SpawnCars({{0, 0.3f, 0}});
    const Vector3 car = cars[0]->GetTransform().Position();
    const auto shower = Give(*cars[0], "MeteorShower");
    ASSERT_TRUE(shower && shower->IsApplied());
    std::vector<Vector3> starts;
    std::vector<engine::Ref<WeaponProjectile>> seen;
    // Meteors come and go at different times, so the scene is polled in every frame for 300
    // frames, 5 s at 60 a second. A single look at the end would miss those that have already
    // landed.
    for (int frame = 0; frame < 60 * 5; ++frame) {
        for (const auto& meteor : Flying("Meteor")) {
            // A meteor stays in flight for many frames. Skipping the ones already seen means that
            // its place and speed are taken once, in the first frame it is found.
            if (std::find(seen.begin(), seen.end(), meteor) != seen.end())
                continue;
            seen.push_back(meteor);
            starts.push_back(meteor->GetTransform().Position());
            EXPECT_EQ(meteor->projectileOwnerID, cars[0]->myID);
            EXPECT_NEAR(engine::Length(meteor->ProjectileRigid()->Velocity()), 65, 0.5f);
        }
        RunFrames(1);
    }
    ASSERT_EQ(starts.size(), 5u);
    for (const Vector3& start : starts) {
        EXPECT_NEAR(start.y, car.y + 60, 1);
        // The area checked is a square, not a circle, because x and z are limited separately: a
        // meteor over a corner may start about 50 m away and still pass.
        EXPECT_LE(std::abs(start.x - car.x), 35.5f);
        EXPECT_LE(std::abs(start.z - car.z), 35.5f);
    }
    EXPECT_FALSE(shower->IsApplied()) << "the shower clears its power-up after the last meteor";
}

TEST_F(WeaponsTest, AMineFallsBehindTheCarAndIsCreditedToIt) {
    const auto cars = SpawnCars({{0, 0.3f, 0}});
    const auto mines = std::dynamic_pointer_cast<MinePowerUp>(Give(*cars[0], "Mines"));
    ASSERT_TRUE(mines);
    ASSERT_TRUE(RunUntil([&] { return mines->IsApplied(); }, 1)) << "applied once the rear face is found";
    ASSERT_TRUE(mines->UsePowerUp());
    // After a use, targetObject refers to the mine just dropped, which is how the test gets at it.
    ASSERT_TRUE(mines->targetObject);
    const Vector3 mine = mines->targetObject->GetTransform().Position();
    const Vector3 car = cars[0]->GetTransform().Position();
    EXPECT_LT(mine.z, car.z - 2) << "behind the rear bumper";
    EXPECT_NEAR(mine.x, car.x, 0.5f);
    // The credit hangs on the bombOwnerID of the trigger inside the mine, which has to be the id
    // of the car that dropped it.
    EXPECT_EQ(mines->targetObject->GetComponentInChildren<BombTrigger>()->bombOwnerID, cars[0]->myID);
    EXPECT_FLOAT_EQ(mines->amount, 2);
}

TEST_F(WeaponsTest, ABotFiresItsCannonsOnlyAtACarWithinFiftyAhead) {
    // In order along z: a car far off to the side, a car behind the bot, and the bot.
    const auto cars = SpawnCars({{-40, 0.3f, -40}, {0, 0.3f, 0}, {0, 0.3f, 35}});
    MultiplayerCarControllerVoxel& bot = *cars[2];
    // SpawnCars puts its cars in by way of the AI spawner, so any of them can play the bot.
    ASSERT_TRUE(bot.GetComponent<AIBuilder>());
    const auto powerUp = Give(bot, "Cannons");
    ASSERT_TRUE(RunUntil([&] { return powerUp->IsApplied(); }, 1));
    // Only the power-up user is switched on: the driver would turn the bot toward the others.
    const auto user = bot.GetComponent<PowerUpAI>();
    ASSERT_TRUE(user);
    user->SetEnabled(true);
    ASSERT_EQ(user->Delegates().size(), 1u) << "heard while the bot still waited at the line";
    // Nothing lies ahead of the bot: the car at 0 is behind it.
    RunSeconds(3);
    // All 6 charges are still there although the car behind is only 35 m away, which shows that
    // direction counts as well as distance.
    EXPECT_FLOAT_EQ(powerUp->amount, 6);
    // A car 30 m ahead draws fire.
    cars[0]->GetComponent<engine::Rigidbody>()->SetPosition(bot.GetTransform().Position() + Vector3(0, 0, 30));
    // Any drop in charges is proof of fire; one use of both guns would take the amount from 6 to
    // 4.
    EXPECT_TRUE(RunUntil([&] { return powerUp->amount < 6; }, 3));
}

TEST_F(WeaponsTest, ABotsEmpStunsACarInRangeWithItsOneChargeAndIsThenGone) {
    const auto cars = SpawnCars({{0, 0.3f, 0}, {0, 0.3f, 20}});
    MultiplayerCarControllerVoxel& bot = *cars[0];
    // The bot's power-up user is left as the power-up's only holder outside the game's own lists, so that spending
    // the one charge, which clears the power-up, lets it go while the use is still under way.
    const std::weak_ptr<PowerUp> emp = Give(bot, "EMP");
    // lock() makes an owner that lasts only for this check, so the waiting does not keep the
    // power-up alive.
    ASSERT_TRUE(RunUntil([&] { return !emp.expired() && emp.lock()->IsApplied(); }, 1));
    const auto user = bot.GetComponent<PowerUpAI>();
    ASSERT_TRUE(user);
    user->SetEnabled(true);
    EXPECT_TRUE(RunUntil([&] { return cars[1]->empApplied; }, 10));
    // A weak pointer expires only when the last owner has let go, so this fails if a list or the
    // bot still holds the power-up.
    EXPECT_TRUE(RunUntil([&] { return emp.expired(); }, 5)) << "the power-up goes once its charge is spent";
}

// A projectile exists on the peer that fired it alone: in a multiplayer match, bots' battles included, a pose
// replication on its template is switched off; in a single-player match it is left as it is.
TEST_F(WeaponsTest, AProjectileOfAMultiplayerMatchSendsNoPoseOfItsFlight) {
    for (const GameplayType type : {GameplayType::Multiplayer, GameplayType::Singleplayer}) {
        // The type is set before the projectile component is added, because the pose's state is
        // read straight afterwards with no frame in between.
        GameplaySettings::GameplayType.SetValue(type);
        engine::SceneObject& shot = engine::SceneObject::Create("Shot");
        const auto& pose = shot.AddComponent<engine::PoseSync>();
        shot.AddComponent<WeaponProjectile>();
        EXPECT_EQ(pose.Enabled(), type == GameplayType::Singleplayer) << static_cast<int>(type);
    }
    // The setting is static and outlasts the test, so it is put back whatever the order of the
    // loop above.
    GameplaySettings::GameplayType.SetValue(GameplayType::Singleplayer);
}

} // namespace
} // namespace holdvane
