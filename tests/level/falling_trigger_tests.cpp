/*
 * Lets a car fall into a trigger zone under the map and checks whether it dies or is only reset,
 * what is counted, and that it drives again from the spawn point. Four cases combine the two kinds
 * of zone with the rule that falling kills. The fixture brings the match into play and sorts the
 * spawn points first; each test then adds its zone and whatever is to fall into it. A last test
 * drops pooled debris, a loose body and a coin magnet instead of a car.
 */
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/layers.h"
#include "engine/scene/scene_object.h"
#include "game_types.h"
#include "level/hazards/falling_trigger.h"
#include "level/multiplayer_spawn_point_voxel.h"
#include "match/collections_manager.h"
#include "match/game_manager.h"
#include "match/game_rules_manager.h"
#include "multiplayer/multiplayer_car_controller_voxel.h"
#include "multiplayer/multiplayer_init_voxel.h"
#include "multiplayer/pool_container.h"
#include "multiplayer/pool_object.h"
#include "support/engine_test.h"
#include "vehicle/reset/reset_platform_manager.h"

namespace holdvane {
namespace {

/// A match in play with one spawn point at (5, 0, 7), and a car that falls from (0, 0, 0) into a zone 20 m below.
class FallTest : public engine::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        RegisterGameTypes();
        auto& host = engine::SceneObject::Create("Match");
        match = host.AddComponent<GameManager>();
        collections = host.AddComponent<CollectionsManager>();
        rules = host.AddComponent<GameRulesManager>();
        host.AddComponent<ResetPlatformManager>();
        // The state is set to Playing only after the level reports itself loaded.
        ASSERT_TRUE(RunUntil([&] { return match->IsLevelLoaded(); }, 5));
        match->SetState(GameState::Playing);
        auto& point = engine::SceneObject::Create("Spawn");
        point.GetTransform().SetPosition({5, 0, 7});
        point.AddComponent<MultiplayerSpawnPointVoxel>();
        // Sorting comes after the spawn point has been created, so that the point is there to be
        // sorted.
        MultiplayerInitVoxel::SortSpawnPoints();
    }

    // The car has a solid box on the Vehicle layer and a child trigger of the same size on the
    // FakeCarCollider layer. Both follow the same rigidbody and reach the zone together.
    MultiplayerCarControllerVoxel& Car() {
        auto& object = engine::SceneObject::Create("Car");
        object.SetLayer(engine::Layers::Index("Vehicle"));
        object.AddComponent<engine::Rigidbody>();
        object.AddComponent<engine::BoxCollider>().SetSize({2, 1, 4});
        auto& zone = engine::SceneObject::Create("ZoneCollider");
        zone.SetLayer(engine::Layers::Index("FakeCarCollider"));
        zone.GetTransform().SetParent(object.GetTransform());
        zone.AddComponent<engine::BoxCollider>([](engine::BoxCollider& box) {
            box.SetSize({2, 1, 4});
            box.SetTrigger(true);
        });
        auto& car = object.AddComponent<MultiplayerCarControllerVoxel>();
        // Count reads the collection of car 0, so this id has to stay 0 for the counters to be
        // found.
        car.myID = 0;
        car.entityID = 0;
        car.vehicleType = "vehicle01";
        return car;
    }
    // The box is 4 high around y = -20, so its top lies at -18. It is 200 wide, so a car that
    // slides sideways while falling still lands in it.
    template <class Kind>
    void Zone() {
        auto& object = engine::SceneObject::Create("Zone");
        object.SetLayer(engine::Layers::Index("KillZone"));
        object.GetTransform().SetPosition({0, -20, 0});
        object.AddComponent<engine::BoxCollider>([](engine::BoxCollider& box) {
            box.SetSize({200, 4, 200});
            box.SetTrigger(true);
        });
        object.AddComponent<Kind>();
    }
    int Count(std::string_view key) { return collections->GetCarCollection(0).Get(key); }

    engine::Ref<GameManager> match;
    engine::Ref<CollectionsManager> collections;
    engine::Ref<GameRulesManager> rules;
};

// The two switches are independent: the kind of zone decides whether the fall is counted, the rule
// decides whether the car dies.
struct FallCase {
    bool levelZone;
    bool fallingKills;
};

class FallCases : public FallTest, public testing::WithParamInterface<FallCase> {};

TEST_P(FallCases, AFallKillsWhenTheRulesSaySoAndOtherwisePutsTheCarBackAtASpawnPoint) {
    const FallCase test = GetParam();
    // The rules are set before the car exists, so they already hold when it reaches the zone.
    rules->CurrentRules->FallingKills = test.fallingKills;
    // Lives without end, so that the one car of the sequence drives again after a death.
    rules->CurrentRules->LivesLimit = -1;
    if (test.levelZone)
        Zone<FallingTriggerLevelElement>();
    else
        Zone<FallingTrigger>();
    MultiplayerCarControllerVoxel& car = Car();
    RunFrames(1);
    // Control is switched on first, so that finding it off after the fall shows that the fall took
    // it away.
    car.EnablePlayerControl();
    // Waits for either outcome, death or reset; the checks below tell which of them it was.
    ASSERT_TRUE(RunUntil([&] { return !car.IsAlive() || car.IsResetting; }, 3)) << "the car fell in";

    EXPECT_EQ(Count("FellFromMap"), test.levelZone ? 1 : 0) << "only a level's zone counts the fall";
    EXPECT_EQ(Count("Deaths"), test.fallingKills ? 1 : 0);
    // Only a death leaves a respawn pending. A plain reset goes without one.
    EXPECT_EQ(car.RespawnPending(), test.fallingKills);
    EXPECT_FALSE(car.playerControlEnabled);
    // Either way the car drives again from the spawn point, after a death healed and 3 s later.
    ASSERT_TRUE(RunUntil([&] { return car.IsAlive() && !car.IsResetting && car.playerControlEnabled; }, 5));
    // The fall began at (0, 0, 0), 5 and 7 m away on these axes, so half a metre of tolerance
    // cannot mistake the old place for the spawn point.
    EXPECT_NEAR(car.GetTransform().Position().x, 5, 0.5f);
    EXPECT_NEAR(car.GetTransform().Position().z, 7, 0.5f);
    // One reset is counted in all four cases, also when the car came back after a death.
    EXPECT_EQ(Count("CarResets"), 1);
}

INSTANTIATE_TEST_SUITE_P(Zones, FallCases,
                         testing::Values(FallCase{false, true}, FallCase{false, false}, FallCase{true, true},
                                         FallCase{true, false}),
                         [](const auto& info) {
                             // Builds names such as KillFloorKills for {false, true} and
                             // LevelZoneResets for {true, false}. GoogleTest needs them unique and
                             // free of spaces.
                             return std::string(info.param.levelZone ? "LevelZone" : "KillFloor") +
                                    (info.param.fallingKills ? "Kills" : "Resets");
                         });

TEST_F(FallTest, WhatFallsOffBesidesCarsIsPutAwayAndACoinMagnetIsLeftAlone) {
    // The template has to be written before the pool is created from it.
    WriteContent("Test/Debris.template", R"({"components": {"Rigidbody": {}, "BoxCollider": {}}})");
    Zone<FallingTrigger>();
    auto& poolHost = engine::SceneObject::Create("Pool");
    const engine::Ref<PoolContainer> pool = PoolContainer::CreatePool("Test/Debris", poolHost.GetTransform());
    RunFrames(1);
    const engine::Ref<IPoolObject> debris = pool->Get();
    ASSERT_TRUE(debris);
    // Debris taken from the pool is switched on by hand so that it takes part in physics and
    // falls.
    debris->PoolSceneObject().SetActive(true);
    // All bodies start at the origin above the zone, and the two made here differ only in name and
    // layer, so the layer alone explains why one is put away and the other is not.
    const auto body = [](const char* name, const char* layer) -> engine::SceneObject& {
        auto& object = engine::SceneObject::Create(name);
        object.SetLayer(engine::Layers::Index(layer));
        object.AddComponent<engine::Rigidbody>();
        object.AddComponent<engine::BoxCollider>();
        return object;
    };
    engine::SceneObject& loose = body("Loose", "Default");
    engine::SceneObject& magnet = body("Magnet", "CoinMagnet");
    RunSeconds(2);

    // One object was taken out above, so the two counts match only once it has been given back.
    EXPECT_EQ(pool->FreeCount(), pool->Count()) << "pooled debris goes back to its pool";
    // A body without a pool is switched off, not destroyed, so the reference to it can still be
    // read here.
    EXPECT_FALSE(loose.ActiveSelf());
    EXPECT_TRUE(magnet.ActiveSelf());
}

} // namespace
} // namespace holdvane
