/*
 * Checks the static registry that ties cars to participants and teams, hands out spawn points,
 * starts a match and carries cars through death and reset. RegistryTest builds a match and waits
 * for its level; a car made by Car or Body then registers one frame later, when it starts.
 * SpawnPointTest adds numbered points, and DeathTest adds bodies with physics in a match that is
 * being played. Because settings, camera and respawn points are static, several tests put them
 * back themselves. Outcomes that take time are awaited with RunUntil or RunSeconds before they are
 * checked.
 */
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/math/quaternion.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/camera.h"
#include "engine/scene/layers.h"
#include "engine/scene/scene_object.h"
#include "game_types.h"
#include "garage/cars/car_sequence.h"
#include "level/hazards/gravity_handler.h"
#include "level/multiplayer_spawn_point_voxel.h"
#include "match/collections_manager.h"
#include "match/game_manager.h"
#include "match/game_rules_manager.h"
#include "match/gameplay_settings.h"
#include "match/waypoints/waypoint.h"
#include "multiplayer/i_player.h"
#include "multiplayer/multiplayer_car_controller_voxel.h"
#include "multiplayer/multiplayer_init_voxel.h"
#include "multiplayer/multiplayer_messages.h"
#include "multiplayer/networking.h"
#include "multiplayer/player_entity.h"
#include "multiplayer/player_reset_modifications.h"
#include "presentation/cameras/camera_settings_manager.h"
#include "presentation/cameras/car_cameras.h"
#include "progression/records/experience_module.h"
#include "support/engine_test.h"
#include "vehicle/damage/car_damage.h"
#include "vehicle/damage/car_voxel_collision.h"
#include "vehicle/dynamics/car_dynamics.h"
#include "vehicle/reset/reset_platform_manager.h"
#include "vehicle/stunts/stunt_check.h"
#include "vehicle/wheels/wheel.h"
#include "voxel/storage/chunk_data.h"
#include "voxel/storage/volume.h"
#include "voxel/storage/volume_config.h"
#include "voxel/storage/volume_data.h"

#include <gmock/gmock.h>

#include <cmath>
#include <set>

namespace holdvane {
namespace {

using ::testing::ElementsAre;

// Base of the fixtures here. It keeps the match and its collections at hand and builds cars and
// car sequences; the cars are not registered until the test runs a frame.
class RegistryTest : public engine::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        RegisterGameTypes();
        // Cars register once there is a match; it has loaded its (empty) level.
        auto& host = engine::SceneObject::Create("Match");
        match = host.AddComponent<GameManager>();
        collections = host.AddComponent<CollectionsManager>();
        host.AddComponent<ResetPlatformManager>();
        ASSERT_TRUE(RunUntil([&] { return match->IsLevelLoaded(); }, 5));
    }

    engine::Ref<GameManager> match;
    engine::Ref<CollectionsManager> collections;

    /// A car that registers when it starts, next frame.
    MultiplayerCarControllerVoxel& Car(int id, int entity, std::string type = "vehicle01", bool bot = false) {
        auto& object = engine::SceneObject::Create("Car " + std::to_string(id));
        auto& car = object.AddComponent<MultiplayerCarControllerVoxel>();
        // These fields are filled in before the car's first frame, because registration reads them
        // when the car starts.
        car.myID = id;
        car.entityID = entity;
        car.vehicleType = std::move(type);
        car.AI = bot;
        return car;
    }

    /// Owns the test's event handlers.
    engine::Tracked listener;

    static std::shared_ptr<CarSequence> Sequence(std::vector<std::string> cars) {
        auto sequence = std::make_shared<CarSequence>();
        sequence->Cars = std::move(cars);
        // Called after the list has been assigned, since the count is worked out from it.
        sequence->CalculateCount();
        return sequence;
    }
};

// Participant 1 owns two cars but is announced once, with its first. For a new participant the
// order is entity, car, then local or bot; car 12 later skips the entity step.
TEST_F(RegistryTest, CarsJoinTheirParticipantsOnceAndRaiseTheirEventsInOrder) {
    std::vector<std::string> heard;
    MultiplayerInitVoxel::OnEntityRegistered.Add(
        &listener, [&](PlayerEntity& entity) { heard.push_back("entity " + std::to_string(entity.EntityID)); });
    MultiplayerInitVoxel::OnNewCarRegistered.Add(
        &listener, [&](MultiplayerCarControllerVoxel& car) { heard.push_back("car " + std::to_string(car.myID)); });
    MultiplayerInitVoxel::OnLocalPlayerCarRegistered.Add(
        &listener, [&](MultiplayerCarControllerVoxel& car) { heard.push_back("local " + std::to_string(car.myID)); });
    MultiplayerInitVoxel::OnLocalBotCarRegistered.Add(
        &listener, [&](MultiplayerCarControllerVoxel& car) { heard.push_back("bot " + std::to_string(car.myID)); });

    // A bot registers before the player: entity 0 is still the local one.
    Car(11, 1, "vehicle02", true);
    RunFrames(1);
    auto& first = Car(10, 0);
    Car(12, 1, "vehicle03", true);
    RunFrames(1);
    // Registers a car that is already listed. Neither the events nor the car count may change, so
    // the registration must be repeatable.
    MultiplayerInitVoxel::RegisterCar(first);

    EXPECT_THAT(heard,
                ElementsAre("entity 1", "car 11", "bot 11", "entity 0", "car 10", "local 10", "car 12", "bot 12"));
    EXPECT_EQ(MultiplayerInitVoxel::cars.size(), 3u);
    ASSERT_EQ(MultiplayerInitVoxel::PlayerEntities.size(), 2u);
    EXPECT_EQ(MultiplayerInitVoxel::localEntityID, 0);
    EXPECT_EQ(MultiplayerInitVoxel::localCarViewID, 10);
    EXPECT_EQ(MultiplayerInitVoxel::GetLocalCar().Get(), &first);
    // The list is in order of arrival, not indexed by id: entity 1 came first and sits at position
    // 0.
    EXPECT_EQ(MultiplayerInitVoxel::PlayerEntities[0]->entityType, EntityType::LocalBot);
    EXPECT_EQ(MultiplayerInitVoxel::PlayerEntities[1]->entityType, EntityType::LocalPlayer);

    // Lookups follow participant order, then registration order.
    EXPECT_THAT(MultiplayerInitVoxel::GetAllCarIDs(), ElementsAre(11, 12, 10));
    EXPECT_THAT(MultiplayerInitVoxel::GetAllEntityIDs(), ElementsAre(1, 0));
    EXPECT_THAT(MultiplayerInitVoxel::GetAllTeamIDs(), ElementsAre(1, 0));
    EXPECT_THAT(MultiplayerInitVoxel::GetAllTeamCarIDs(1), ElementsAre(11, 12));
    EXPECT_EQ(MultiplayerInitVoxel::GetEntityIDFromCarID(12), 1);
    // An unknown id is answered differently by each lookup: -1 for the team, 0 for the room id, a
    // null pointer for the car list and an empty string for the names.
    EXPECT_EQ(MultiplayerInitVoxel::GetTeamIDFromCarID(99), -1);
    EXPECT_EQ(MultiplayerInitVoxel::GetCarsRoomID(12), 2);
    EXPECT_EQ(MultiplayerInitVoxel::GetCarsRoomID(99), 0);
    EXPECT_EQ(MultiplayerInitVoxel::GetAllEntityCarIDs(7), nullptr);
    // The team object's own car list stays empty although the lookup by team id above finds cars
    // 11 and 12, so the two must not be taken for one another.
    EXPECT_TRUE(MultiplayerInitVoxel::PlayerEntities[0]->Team->GetAllCarIDs().empty());
    EXPECT_EQ(MultiplayerInitVoxel::EntityToQORVXid(1), "__BOT_1");
    EXPECT_EQ(MultiplayerInitVoxel::EntityToQORVXid(7), "");
    EXPECT_EQ(MultiplayerInitVoxel::EntityToQORVXName(7), "");
    // A bot is named by the name generator; offline the player is "You" until he names himself.
    EXPECT_EQ(MultiplayerInitVoxel::EntityToQORVXName(1), PlayerNameGeneratorConfigNode::GetRandomPlayerName());
    EXPECT_EQ(MultiplayerInitVoxel::EntityToQORVXName(0), "You");
}

TEST_F(RegistryTest, TheNextRunOfTheEngineStartsWithNoParticipants) {
    Car(10, 0);
    Car(11, 1, "vehicle02", true);
    RunFrames(1);
    ASSERT_EQ(MultiplayerInitVoxel::PlayerEntities.size(), 2u);
    ASSERT_EQ(MultiplayerInitVoxel::localCarViewID, 10);
    // Starting the engine again stands for the next run in the same process. The registry's static
    // lists and ids have to be empty by then, or the old cars would show up in the new run.
    StartEngine();
    EXPECT_TRUE(MultiplayerInitVoxel::PlayerEntities.empty());
    EXPECT_TRUE(MultiplayerInitVoxel::cars.empty());
    EXPECT_TRUE(TeamEntity::AllTeams.empty());
    EXPECT_EQ(MultiplayerInitVoxel::localEntityID, -1);
    EXPECT_EQ(MultiplayerInitVoxel::localCarViewID, -1);
}

// The rules send two cars in turn, so only the one matching the current step of the sequence may
// become the local car. The spare registers first to show that being first is not enough.
TEST_F(RegistryTest, ASpareCarOfTheSequenceIsNotTheLocalCarAndWaitingActionsRunOnce) {
    // Rules that send the player's cars in turn.
    auto& rules = engine::SceneObject::Create("Rules").AddComponent<GameRulesManager>();
    rules.CurrentRules->CarSequenceID = "Relay";
    rules.CurrentRules->SetCarSequenceCount(2);
    int ran = 0;
    // No local car exists yet, so the action is kept until one registers. It runs for car 20, not
    // for the spare 21.
    MultiplayerInitVoxel::GetLocalCarNowOrWhenRegisters([&](MultiplayerCarControllerVoxel& car) {
        ++ran;
        EXPECT_EQ(car.myID, 20);
    });
    auto& spare = Car(21, 0, "vehicle05");
    spare.SetCarSequence(Sequence({"vehicle04", "vehicle05"}));
    RunFrames(1);
    // The participant is already known as the local one while its car is still missing, so the two
    // ids are not set together.
    EXPECT_EQ(MultiplayerInitVoxel::localEntityID, 0);
    EXPECT_EQ(MultiplayerInitVoxel::localCarViewID, -1);
    EXPECT_EQ(ran, 0);

    Car(20, 0, "vehicle04");
    RunFrames(1);
    EXPECT_EQ(MultiplayerInitVoxel::localCarViewID, 20);
    EXPECT_EQ(ran, 1);
    auto& later = Car(22, 0, "vehicle04");
    RunFrames(1);
    // Taking the car out and in again triggers another registration. The action was used up by car
    // 20, so the counter stays at 1.
    MultiplayerInitVoxel::UnregisterCar(later);
    MultiplayerInitVoxel::RegisterCar(later);
    EXPECT_EQ(ran, 1);
}

// The same spare car as in the test before, second in its sequence, but with no rules that use
// sequences: here it becomes the local car straight away.
TEST_F(RegistryTest, WithoutCarSequenceRulesThePlayersCarIsTheLocalCarWhateverItsSequenceSays) {
    auto& car = Car(21, 0, "vehicle05");
    car.SetCarSequence(Sequence({"vehicle04", "vehicle05"}));
    RunFrames(1);
    EXPECT_EQ(MultiplayerInitVoxel::localCarViewID, 21);
}

// The event is raised before the car leaves the list, so a handler can still look it up.
// Afterwards the car list is empty, while the participant keeps id 30.
TEST_F(RegistryTest, AnUnregisteredCarIsHeardWhileListedAndStaysWithItsParticipant) {
    auto& car = Car(30, 0);
    RunFrames(1);
    bool listed = false;
    MultiplayerInitVoxel::OnCarUnregistered.Add(&listener, [&](MultiplayerCarControllerVoxel& gone) {
        listed = MultiplayerInitVoxel::GetCar(gone.myID).Get() == &gone;
    });
    engine::Destroy(car.Object());
    RunFrames(1);
    EXPECT_TRUE(listed);
    EXPECT_TRUE(MultiplayerInitVoxel::cars.empty());
    EXPECT_THAT(MultiplayerInitVoxel::GetEntity(0)->GetAllCarIDs(), ElementsAre(30));
}

TEST_F(RegistryTest, ADestroyedCarTakesItsDamageStateWithItSoThatTheNextCarOfItsIdStartsWhole) {
    auto& damage = engine::SceneObject::Create("Damage").AddComponent<CarDamageManager>();
    auto& car = Car(30, 0);
    RunFrames(1);
    // Gives the car a damage state and, in the loop, 50 entries. If that state outlived the car,
    // the next one with id 30 would start with 50 damaged voxels instead of 0.
    ASSERT_NE(damage.RegisterMultiplayerCar(30, 100, 1), nullptr);
    for (int voxel = 0; voxel < 50; ++voxel)
        damage.GetCarByViewID(30)->NewDamageEntry(0, voxel);
    engine::Destroy(car.Object());
    RunFrames(1);
    EXPECT_EQ(damage.GetCarByViewID(30), nullptr);
    // A restart hands out id 30 again: its car gets a state of its own.
    ASSERT_NE(damage.RegisterMultiplayerCar(30, 100, 1), nullptr);
    EXPECT_EQ(damage.GetCarByViewID(30)->DamageCount(), 0);
}

TEST_F(RegistryTest, ANextCarTakesOverAfterADeathUntilTheSequenceIsUsedUp) {
    engine::LogRecorder log;
    auto& first = Car(40, 3, "vehicle01", true);
    auto& second = Car(41, 3, "vehicle02", true);
    first.SetCarSequence(Sequence({"vehicle01", "vehicle02"}));
    RunFrames(1);
    const auto entity = MultiplayerInitVoxel::GetEntity(3);
    ASSERT_TRUE(entity);
    EXPECT_EQ(entity->GetCurrentCar().Get(), &first);

    // The flag is written directly, so none of the work of SetIsAlive happens and the step to the
    // next car can be tested by itself.
    first.isAlive = false;
    EXPECT_TRUE(entity->IsAlive()) << "a further car remains";
    ASSERT_TRUE(entity->TrySetNextCar());
    EXPECT_EQ(entity->GetCurrentCar().Get(), &second);
    // The next car is not in play yet: it is marked as resetting and is to come alive when that
    // reset ends.
    EXPECT_TRUE(second.IsResetting);
    EXPECT_TRUE(second.SetAliveAfterReset);
    EXPECT_FALSE(second.IsPlaying());

    // A bot's sequence never wraps round.
    EXPECT_FALSE(entity->TrySetNextCar());
    // An id that the participant does not own gives an empty result and an error that names the
    // id.
    EXPECT_FALSE(entity->GetCar(99));
    EXPECT_TRUE(log.Contains("Car Not Found with index 99"));
    log.Take(engine::LogLevel::Error);
}

// Each row sets mode, level group, kind of participant and lives, and says whether the sequence
// may return to its start. The bot rows repeat conditions under which the local player does wrap,
// to show that the kind of participant decides first.
TEST_F(RegistryTest, OnlyTheLocalPlayerGoesBackToItsFirstCarAndOnlyInFreeDriveATutorialOrWithUnlimitedLives) {
    struct Case {
        GameModeType mode;
        const char* group;
        EntityType who;
        bool unlimitedLives;
        bool wraps;
    };
    auto& rules = engine::SceneObject::Create("Rules").AddComponent<GameRulesManager>();
    // Remembered because the mode is static and the rows below overwrite it.
    const GameModeType modeBefore = GameRules::GetGameModeType();
    for (const Case& c : {Case{GameModeType::FreeDrive, "", EntityType::LocalPlayer, false, true},
                          Case{GameModeType::DeathMatch, "Tutorial", EntityType::LocalPlayer, false, true},
                          Case{GameModeType::DeathMatch, "Arena", EntityType::LocalPlayer, true, true},
                          Case{GameModeType::DeathMatch, "Arena", EntityType::LocalPlayer, false, false},
                          Case{GameModeType::DeathMatch, "Arena", EntityType::LocalBot, true, false},
                          Case{GameModeType::FreeDrive, "", EntityType::LocalBot, false, false},
                          Case{GameModeType::FreeDrive, "", EntityType::RemotePlayer, false, false}}) {
        GameRules::SetGameModeType(c.mode);
        GameplaySettings::LevelGroup.SetValue(c.group);
        ASSERT_TRUE(rules.CurrentRules);
        // Built directly instead of through a registered car. Slot 1 is empty, so the step from
        // slot 0 finds no next car and never gets as far as "C".
        PlayerEntity entity(0, 7, 7, Sequence({"A", "", "C"}), {});
        entity.entityType = c.who;
        entity.SetUnlimitedLives(c.unlimitedLives);
        // The empty slot ends the sequence: only the way back to the first car is left.
        EXPECT_EQ(entity.carSequence->TrySetNextCar(entity), c.wraps) << c.group << " " << static_cast<int>(c.who);
        // The index is 0 in both outcomes, reached again after a wrap and never left after a
        // refusal, so it is the return value above that tells them apart.
        EXPECT_EQ(entity.carSequence->GetCurrentCarIndex(), 0);
    }
    // Mode, level group and team list are static and would carry over into other tests, so they
    // are restored or emptied by hand.
    GameRules::SetGameModeType(modeBefore);
    GameplaySettings::LevelGroup.SetValue("");
    TeamEntity::AllTeams.clear();
}

// After ClearEntities the local participant is unknown too: its id is back at -1 and looking it up
// gives an empty result.
TEST_F(RegistryTest, ClearingForgetsParticipantsTeamsAndTheLocalPlayer) {
    Car(50, 0);
    RunFrames(1);
    MultiplayerInitVoxel::ClearEntities();
    EXPECT_TRUE(MultiplayerInitVoxel::PlayerEntities.empty());
    EXPECT_TRUE(MultiplayerInitVoxel::cars.empty());
    EXPECT_TRUE(TeamEntity::AllTeams.empty());
    EXPECT_EQ(MultiplayerInitVoxel::localEntityID, -1);
    EXPECT_FALSE(MultiplayerInitVoxel::GetLocalEntity());
}

// The name is just "Player" followed by the given number; no car or participant with id 12 has
// been registered here.
TEST_F(RegistryTest, APlayersNameIsNoLongerLookedUpButOnlyNumbered) {
    engine::LogRecorder log;
    EXPECT_EQ(MultiplayerInitVoxel::GetPlayerName(12), "Player12");
    EXPECT_TRUE(log.Contains("DISABLED GetPlayerName"));
    log.Take(engine::LogLevel::Error);
}

// Indices 0 to 3 pass unchanged. Anything else becomes 0 and not the nearest bound, so 4 gives 0,
// not 3; the huge and the negative value stand for nonsense sent by a peer.
TEST(CarSequenceIndex, APeersIndexOutsideTheFourSetupsCountsAsTheFirst) {
    for (const auto& [given, used] : std::vector<std::pair<int, int>>{{0, 0}, {3, 3}, {4, 0}, {-1, 0}, {1 << 30, 0}})
        EXPECT_EQ(MultiplayerCarControllerVoxel::ClampCarSequenceIndex(given), used) << given;
}

// --- Spawn points ---------------------------------------------------------------------------------------------------

class SpawnPointTest : public RegistryTest {
protected:
    MultiplayerSpawnPointVoxel& Point(int index, const engine::Vector3& at) {
        auto& object = engine::SceneObject::Create("Spawn " + std::to_string(index));
        // Placed before the component is added, so the point already stands in its final position
        // when it comes to life.
        object.GetTransform().SetPosition(at);
        auto& point = object.AddComponent<MultiplayerSpawnPointVoxel>();
        point.index = index;
        return point;
    }
};

TEST_F(SpawnPointTest, OnlinePointsGoByTheirOwnIndexSortedStably) {
    GameplaySettings::GameplayType.SetValue(GameplayType::Multiplayer);
    // Two humans counted at the launch: the player is not alone, so nothing is shuffled.
    Networking::SetRealPlayerCount(2);
    // Made in the order 3, 1, 2, 2, so the sort has work to do. The two points with index 2 must
    // keep the order of their creation, twoA before twoB.
    auto& three = Point(3, {3, 0, 0});
    auto& one = Point(1, {1, 0, 0});
    auto& twoA = Point(2, {2, 0, 0});
    auto& twoB = Point(2, {2, 0, 1});
    // Registers a point by hand as well. The list still holds four entries afterwards, so no point
    // is in it twice.
    MultiplayerInitVoxel::RegisterSpawnPoint(one);
    MultiplayerInitVoxel::SortSpawnPoints();
    ASSERT_FALSE(MultiplayerInitVoxel::PlayerIsAlone());
    ASSERT_EQ(MultiplayerInitVoxel::spawnPoints.size(), 4u);
    EXPECT_EQ(MultiplayerInitVoxel::spawnPoints[0].Get(), &one);
    EXPECT_EQ(MultiplayerInitVoxel::spawnPoints[1].Get(), &twoA);
    EXPECT_EQ(MultiplayerInitVoxel::spawnPoints[2].Get(), &twoB);
    EXPECT_EQ(MultiplayerInitVoxel::spawnPoints[3].Get(), &three);
    EXPECT_EQ(MultiplayerInitVoxel::GetSpawnPoint(3).Get(), &three) << "online the index is the point's own";

    engine::LogRecorder log;
    // An unknown index online falls back to the first point of the sorted list and logs an error,
    // so a car still gets a place.
    EXPECT_EQ(MultiplayerInitVoxel::GetSpawnPoint(9).Get(), &one);
    EXPECT_TRUE(log.Contains("Spawn Point with index 9 not found"));
    log.Take(engine::LogLevel::Error);

    // A destroyed point leaves the list by itself, once a frame has run.
    engine::Destroy(three.Object());
    RunFrames(1);
    EXPECT_EQ(MultiplayerInitVoxel::spawnPoints.size(), 3u);
    GameplaySettings::GameplayType.SetValue(GameplayType::Singleplayer);
}

TEST_F(SpawnPointTest, ASoloPlayerStartsAtAShuffledListPosition) {
    std::vector<MultiplayerSpawnPointVoxel*> points;
    for (int index = 0; index < 8; ++index)
        points.push_back(&Point(index, {static_cast<float>(index), 0, 0}));
    std::set<MultiplayerSpawnPointVoxel*> firsts;
    // The shuffle is random, so the check repeats it. With 8 equally likely points, the same one
    // coming first in all 20 rounds has a chance of 1 in 8 to the 19th power.
    for (int round = 0; round < 20; ++round) {
        MultiplayerInitVoxel::SortSpawnPoints();
        firsts.insert(MultiplayerInitVoxel::GetSpawnPoint(0).Get());
    }
    EXPECT_GT(firsts.size(), 1u);
    // The 8 points take positions 0 to 7. Unlike online, a position past the end gives nothing
    // instead of the first point.
    EXPECT_FALSE(MultiplayerInitVoxel::GetSpawnPoint(8)) << "alone the index is a list position";
}

TEST_F(SpawnPointTest, ResetsPreferTheBoundPointThenDynamicPointsThenTheRotation) {
    Point(0, {0, 0, 0});
    Point(1, {10, 0, 0});
    Point(2, {20, 0, 0});
    MultiplayerInitVoxel::SortSpawnPoints();
    auto& car = Car(60, 1, "vehicle01", true);
    RunFrames(1);

    // A solo player's list is shuffled: the rotation walks the list as it is.
    const auto listed = [](int position) { return &MultiplayerInitVoxel::spawnPoints[position]->GetTransform(); };
    // The rotation starts after the last point used: from 1 it goes to 2, then round to 0.
    MultiplayerInitVoxel::lastPointUsed = 1;
    EXPECT_EQ(MultiplayerInitVoxel::FindUnusedSpawnPoint(car).Get(), listed(2));
    EXPECT_EQ(MultiplayerInitVoxel::FindUnusedSpawnPoint(car).Get(), listed(0)) << "wraps";

    // A car bound to a point gets that one, ahead of the rotation.
    car.BindToPoint(1);
    EXPECT_EQ(MultiplayerInitVoxel::FindUnusedSpawnPoint(car).Get(), listed(1));
    // There is no point 7, so the binding has no effect and the next source, the dynamic points,
    // takes over.
    car.BindToPoint(7);
    auto& a = engine::SceneObject::Create("Dynamic A").GetTransform();
    auto& b = engine::SceneObject::Create("Dynamic B").GetTransform();
    MultiplayerInitVoxel::NewDynamicRespawnPoint(a);
    MultiplayerInitVoxel::NewDynamicRespawnPoint(b);
    // Dynamic points are handed out in turn, in the order they were added: A, B, A.
    EXPECT_EQ(MultiplayerInitVoxel::FindUnusedSpawnPoint(car).Get(), &a);
    EXPECT_EQ(MultiplayerInitVoxel::FindUnusedSpawnPoint(car).Get(), &b);
    EXPECT_EQ(MultiplayerInitVoxel::FindUnusedSpawnPoint(car).Get(), &a);
    MultiplayerInitVoxel::ClearDynamicRespawnPoints();
    // Added in the opposite order this time. The next turn would have been the second entry;
    // getting B shows that clearing also sets the turn back to the first.
    MultiplayerInitVoxel::NewDynamicRespawnPoint(b);
    MultiplayerInitVoxel::NewDynamicRespawnPoint(a);
    EXPECT_EQ(MultiplayerInitVoxel::FindUnusedSpawnPoint(car).Get(), &b) << "the first again after a clearing";
}

// The rotation skips occupied points, live car or wreck alike, but ignores the car that asks. Only
// when all points are taken does it give out the next one regardless.
TEST_F(SpawnPointTest, TheRotationPassesOverAPointWhereAnotherCarStandsOrLiesWrecked) {
    Point(0, {0, 0, 0});
    Point(1, {10, 0, 0});
    Point(2, {20, 0, 0});
    MultiplayerInitVoxel::SortSpawnPoints();
    auto& car = Car(62, 1);
    auto& other = Car(63, 2);
    auto& third = Car(64, 3);
    RunFrames(1);
    other.isAlive = third.isAlive = true;
    const auto listed = [](int position) { return &MultiplayerInitVoxel::spawnPoints[position]->GetTransform(); };
    // A metre to the side and a metre up, so the car counts as standing on the point without
    // matching its position exactly.
    other.GetTransform().SetPosition(listed(2)->Position() + engine::Vector3(1, 1, 0));
    third.GetTransform().SetPosition({500, 0, 0});
    car.isAlive = true;
    car.GetTransform().SetPosition(listed(0)->Position()); // the car's own place does not count

    // From 1 the next would be 2, which is taken, so 0 is given. The last used is then 0 and the
    // following call gives 1.
    MultiplayerInitVoxel::lastPointUsed = 1;
    EXPECT_EQ(MultiplayerInitVoxel::FindUnusedSpawnPoint(car).Get(), listed(0)) << "the taken point is passed over";
    EXPECT_EQ(MultiplayerInitVoxel::FindUnusedSpawnPoint(car).Get(), listed(1)) << "and the turn goes on from there";
    // A wreck that still lies on a point is as much in the way as a live car.
    other.isAlive = false;
    MultiplayerInitVoxel::lastPointUsed = 1;
    EXPECT_EQ(MultiplayerInitVoxel::FindUnusedSpawnPoint(car).Get(), listed(0)) << "a wreck's point is passed over";
    other.isAlive = true;

    // Point 0 was used last. Now 1 holds the third car and 2 the other one, and since the asking
    // car does not block itself, the turn comes back to 0.
    third.GetTransform().SetPosition(listed(1)->Position());
    car.GetTransform().SetPosition(listed(0)->Position());
    EXPECT_EQ(MultiplayerInitVoxel::FindUnusedSpawnPoint(car).Get(), listed(0));
    auto& fourth = Car(65, 4);
    RunFrames(1);
    fourth.isAlive = true;
    // Now each of the three points has another car on it. The last used was 0, so the plain
    // rotation gives 1.
    fourth.GetTransform().SetPosition(listed(0)->Position());
    EXPECT_EQ(MultiplayerInitVoxel::FindUnusedSpawnPoint(car).Get(), listed(1)) << "with every point taken, its turn";
}

// With neither bound, dynamic nor ordinary points the search gives an empty result and logs it;
// callers have to cope with having no place.
TEST_F(SpawnPointTest, WithoutSpawnPointsAResetFindsNoneAndSaysSo) {
    auto& car = Car(61, 0);
    RunFrames(1);
    engine::LogRecorder log;
    EXPECT_FALSE(MultiplayerInitVoxel::FindUnusedSpawnPoint(car));
    EXPECT_TRUE(log.Contains("Spawn Point requested, but none are registered"));
    log.Take(engine::LogLevel::Error);
}

TEST_F(SpawnPointTest, TheSightTestTakesATenthBeyondTheEdgesAndTheGivenDistance) {
    // Without a camera any position counts as out of sight, and the distance is a large fixed
    // number instead of a measured one.
    EXPECT_TRUE(MultiplayerInitVoxel::IsPositionOutsidePlayersViewport({0, 0, 5}, 300));
    EXPECT_EQ(MultiplayerInitVoxel::DistanceFromCamera({0, 0, 5}), 99999.f);

    auto& object = engine::SceneObject::Create("Camera");
    auto& camera = object.AddComponent<engine::Camera>();
    MultiplayerInitVoxel::GameplayCamera = camera;
    // Turns viewport coordinates, where 0 to 1 spans the picture, into a world position at the
    // given depth, so the rows can be written as seen by the player.
    const auto at = [&](float x, float y, float depth) { return camera.ViewportToWorldPoint({x, y, depth}); };
    struct Case {
        engine::Vector3 position;
        float maxDistance;
        bool outside;
    };
    // With a margin of a tenth, visible means -0.1 to 1.1 on both axes: 1.05 and -0.05 are inside,
    // 1.2 and -0.2 are outside. Depth 250 fails a limit of 200 but passes 300, and a point 5
    // behind the camera is outside whatever the limit.
    for (const auto& [position, maxDistance, outside] : std::vector<Case>{
             {at(0.5f, 0.5f, 10), 200, false},
             {at(0.5f, 1.2f, 10), 200, true},
             {at(-0.2f, 0.5f, 10), 200, true},
             {at(1.05f, -0.05f, 10), 200, false},
             {at(0.5f, 0.5f, 250), 200, true},
             {at(0.5f, 0.5f, 250), 300, false},
             {object.GetTransform().Position() - object.GetTransform().Forward() * 5.f, 300, true},
         })
        EXPECT_EQ(MultiplayerInitVoxel::IsPositionOutsidePlayersViewport(position, maxDistance), outside)
            << position.x << " " << position.y << " " << position.z;
    EXPECT_NEAR(MultiplayerInitVoxel::DistanceFromCamera(at(0.5f, 0.5f, 10)), 10, 1e-3);
    // The camera reference is static and its object belongs to this test, so it is taken back.
    MultiplayerInitVoxel::GameplayCamera = {};
}

// --- Start of a match -----------------------------------------------------------------------------------------------

TEST_F(RegistryTest, TheOlderPropertiesTakeEveryKeyButKeepNothing) {
    IPlayer player;
    for (const std::string_view key : {MultiplayerProperties::GameTimeLimit, MultiplayerProperties::CarIDtoEntityID,
                                       MultiplayerProperties::NitroUpgrade}) {
        const std::string name(key);
        // Setting reports success, yet reading the same key gives no value. Callers must not take
        // the true as a sign that anything was stored.
        EXPECT_TRUE(player.SetPlayerProperty(name, "7"));
        EXPECT_EQ(player.GetPlayerProperty(name), std::nullopt) << name;
        EXPECT_TRUE(Networking::SetRoomProperty(name, "7"));
        EXPECT_EQ(Networking::GetRoomProperty(name), std::nullopt) << name;
        for (const char* operation :
             {"SetPlayerProperty ", "GetPlayerProperty ", "SetRoomProperty ", "GetRoomProperty "})
            EXPECT_TRUE(log.Contains(operation + name)) << operation << name;
        log.Take(engine::LogLevel::Error);
    }
}

TEST_F(RegistryTest, ACustomGameIsSaidToStartButLaunchesNothingWithoutTheMastersRole) {
    engine::LogRecorder log;
    // The call is logged, but the loading state stays at Lobby, so no launch has begun.
    MultiplayerInitVoxel::StartCustomGame();
    EXPECT_TRUE(log.Contains("### StartCustomGame"));
    EXPECT_EQ(MultiplayerInitVoxel::LoadingState, MultiplayerLoadingState::Lobby);
    log.Take(engine::LogLevel::Error);
}

// DelayedRebuild waits in two stages, first for the car's collision part and then for its body to
// be active. The test releases one after the other and checks that the routine is still waiting in
// between.
TEST_F(RegistryTest, AnActivatedCarsBodyIsRemeshedOnlyOnceItIsThereAndSwitchedOn) {
    engine::LogRecorder log;
    VolumeConfig config;
    config.xSize = config.ySize = config.zSize = 16;
    Volume& body = Volume::Setup(config, {}, {}, false, false);
    // Switched off from the start, so that the second stage has something to wait for.
    body.Object().SetActive(false);
    MultiplayerCarControllerVoxel& car = Car(1, 0);
    const auto chunk = body.Data()->AllChunks().front();
    const engine::Routine rebuild =
        match->StartRoutine(MultiplayerInitVoxel::DelayedRebuild(engine::Ref<MultiplayerCarControllerVoxel>(&car)));
    RunFrames(2);
    EXPECT_FALSE(rebuild.IsFinished()) << "no collision part yet";
    car.Object().AddComponent<CarVoxelCollision>().carBody = &body;
    RunFrames(2);
    EXPECT_FALSE(rebuild.IsFinished()) << "the body is switched off";
    // Idle shows that no rebuild was requested too early; once the body is active the status has
    // to change.
    EXPECT_EQ(chunk->Status(), RebuildStatus::Idle);
    body.Object().SetActive(true);
    RunFrames(1);
    EXPECT_TRUE(rebuild.IsFinished());
    EXPECT_NE(chunk->Status(), RebuildStatus::Idle);
    log.Take(engine::LogLevel::Error);
}

TEST_F(RegistryTest, ASetUpCarHasItsGravityRecordBeforeItMeetsAnyZone) {
    MultiplayerCarControllerVoxel& car = Car(1, 0);
    const auto& collision = car.Object().AddComponent<CarVoxelCollision>();
    // The car has its collision part but no frame has run, so no gravity record exists yet.
    ASSERT_FALSE(GravityHandler::GetCarController(&collision));
    // Set-up advances over several frames. The record has to be there when InitState reaches 18,
    // without the car having touched a gravity zone.
    ASSERT_TRUE(RunUntil([&] { return car.InitState() >= 18; }, 2));
    EXPECT_TRUE(GravityHandler::GetCarController(&collision));
    // The records are kept statically, so they are dropped before the next test.
    GravityHandler::Dispose();
}

TEST_F(RegistryTest, AVoxelCarIsMeasuredByItsVoxelsAndAnEmptyBodyByItsColliders) {
    auto& car = engine::SceneObject::Create("Car");
    auto& reset = car.AddComponent<PlayerResetModifications>();
    VolumeConfig config;
    config.xSize = config.ySize = config.zSize = 16;
    config.volumeWorldSize = 0.25f;
    Volume& body = Volume::Setup(config, {}, {}, false, false);
    body.GetTransform().SetParent(car.GetTransform());
    // Moved 1 m to the side so that the 2 m of voxels filled below run from x = -1 to 1. Their
    // centre is then at x = 0; ignoring the offset would give 1.
    body.GetTransform().SetLocalPosition({-1, 0, 0});

    reset.CalculateSize();
    EXPECT_NEAR(reset.colliderBounds.extents.z * 2, 0.25f, 0.01f) << "an empty body: its colliders, here none";

    // Voxels 0..7 across, 0..3 up and 0..11 along: a box of 2 by 1 by 3 m.
    for (int x = 0; x < 8; ++x)
        for (int y = 0; y < 4; ++y)
            for (int z = 0; z < 12; ++z)
                body.SetValue(x, y, z, 255);
    reset.CalculateSize();
    const engine::Bounds box = reset.colliderBounds;
    // Extents are half sizes, hence the doubling. At 0.25 m per voxel, 8 by 4 by 12 voxels are 2
    // by 1 by 3 m; the expected width and length are a quarter metre larger, like the 0.25 m that
    // the empty body reports as its length.
    EXPECT_NEAR(box.extents.x * 2, 2.25f, 0.3f);
    EXPECT_NEAR(box.extents.y * 2, 1, 0.3f);
    EXPECT_NEAR(box.extents.z * 2, 3.25f, 0.3f);
    EXPECT_NEAR(box.center.x, 0, 0.2f) << "measured where the volume stands in the car";
    EXPECT_NEAR(box.center.z, 1.5f, 0.2f);
}

// A start needs three things: a launch under way, the message flagged as the master's, and the
// scene loaded here. If the message comes before the scene is ready it is remembered and carried
// out by SignalGameSceneLoaded.
TEST_F(RegistryTest, AMatchStartsOnceOnTheMastersWordAndOnlyOnceLoaded) {
    int ready = 0;
    MultiplayerInitVoxel::MultiplayerGameReady.Add(&listener, [&] { ++ready; });

    MultiplayerInitVoxel::HandleShortMessageReceived(MultiplayerMessages::MessageStartGame, true);
    EXPECT_EQ(ready, 0) << "ignored in the lobby";

    MultiplayerInitVoxel::LoadScene(2, 1234);
    EXPECT_EQ(MultiplayerInitVoxel::LoadingState, MultiplayerLoadingState::Loading);
    // None of these three may count as a start: the right message without the master's flag,
    // another known message, and an unknown number. If one did, the game would be ready before the
    // real start arrives.
    MultiplayerInitVoxel::HandleShortMessageReceived(MultiplayerMessages::MessageStartGame, false);
    MultiplayerInitVoxel::HandleShortMessageReceived(MultiplayerProperties::CloseLobby, true);
    MultiplayerInitVoxel::HandleShortMessageReceived(12345, true);
    MultiplayerInitVoxel::HandleShortMessageReceived(MultiplayerMessages::MessageStartGame, true);
    EXPECT_EQ(ready, 0) << "held while this device still loads";

    MultiplayerInitVoxel::SignalGameSceneLoaded();
    EXPECT_EQ(ready, 1);
    EXPECT_EQ(MultiplayerInitVoxel::LoadingState, MultiplayerLoadingState::GameStarted);
    MultiplayerInitVoxel::HandleShortMessageReceived(MultiplayerMessages::MessageStartGame, true);
    EXPECT_EQ(ready, 1) << "a repeated start changes nothing";

    // A new launch re-arms the start, and a start held for the old one is dropped.
    MultiplayerInitVoxel::LoadScene(0, 1);
    // This start is held, since the scene of that launch has not loaded. The next LoadScene
    // discards it, so the signal that follows leaves the counter at 1.
    MultiplayerInitVoxel::StartGame();
    MultiplayerInitVoxel::LoadScene(0, 2);
    MultiplayerInitVoxel::SignalGameSceneLoaded();
    EXPECT_EQ(ready, 1);
    // The scene of the current launch is loaded by now, so this start takes effect at once.
    MultiplayerInitVoxel::StartGame();
    EXPECT_EQ(ready, 2);
}

// HandlePause takes true for a pause and false for a resume, plus a time in seconds, so long
// pauses can be tested without waiting.
TEST_F(RegistryTest, OnlyAPauseRecordedInThisMatchLongerThan22SecondsCutsTheSession) {
    GameplaySettings::GameplayType.SetValue(GameplayType::Multiplayer);
    match->SetState(GameState::Playing);
    engine::LogRecorder log;

    // A resume with no pause of this match behind it, as after a pause in the menu and a new launch.
    MultiplayerInitVoxel::HandlePause(true, 0);
    // The launch forgets the pause recorded at 0. Otherwise the resume at 500 would look like a
    // pause of 500 s and cut the session.
    MultiplayerInitVoxel::LoadScene(0, 0);
    MultiplayerInitVoxel::HandlePause(false, 500);
    EXPECT_FALSE(MultiplayerInitVoxel::connectionLostInBG);

    MultiplayerInitVoxel::HandlePause(true, 100);
    // 122 - 100 is exactly 22 s, which is not longer than the limit; the next pair, 222.5 - 200,
    // exceeds it by half a second.
    MultiplayerInitVoxel::HandlePause(false, 122);
    EXPECT_FALSE(MultiplayerInitVoxel::connectionLostInBG) << "22 s exactly keeps the session";
    MultiplayerInitVoxel::HandlePause(true, 200);
    MultiplayerInitVoxel::HandlePause(false, 222.5f);
    EXPECT_TRUE(MultiplayerInitVoxel::connectionLostInBG);
    EXPECT_TRUE(MultiplayerInitVoxel::LostConnectionInBG());
    EXPECT_TRUE(log.Contains("Killing Connection after BG timeout"));
    log.Take(engine::LogLevel::Error);

    MultiplayerInitVoxel::ResetConnectionFlags();
    // Clearing the flags lets the session count as connected again; without it the loss would stay
    // recorded, as the flags are static.
    EXPECT_FALSE(MultiplayerInitVoxel::LostConnectionInBG());
    GameplaySettings::GameplayType.SetValue(GameplayType::Singleplayer);
}

// --- Death, respawn and reset ---------------------------------------------------------------------------------------

class DeathTest : public SpawnPointTest {
protected:
    void SetUp() override {
        SpawnPointTest::SetUp();
        // Resets are refused once the match has left play, so the tests of this fixture begin in
        // the Playing state.
        match->SetState(GameState::Playing);
    }

    /// A drivable body far from the others.
    MultiplayerCarControllerVoxel& Body(int id, int entity, bool bot = false) {
        auto& root = engine::SceneObject::Create("Root " + std::to_string(id));
        auto& object = engine::SceneObject::Create("Car " + std::to_string(id));
        object.GetTransform().SetParent(root.GetTransform());
        // Cars stand 100 m apart by id, so they do not touch unless a test brings them together.
        // They hang at height 50 and need gravity switched off to stay there.
        object.GetTransform().SetPosition({100.f * static_cast<float>(id), 50, 0});
        object.AddComponent<engine::Rigidbody>().SetUseGravity(false);
        object.AddComponent<engine::BoxCollider>().SetSize({2, 1, 4});
        auto& car = object.AddComponent<MultiplayerCarControllerVoxel>();
        car.myID = id;
        car.entityID = entity;
        car.AI = bot;
        car.vehicleType = "vehicle01";
        return car;
    }

    // Reads one counter of a car's collection, such as its deaths or the killing blows credited to
    // it.
    float Count(int id, std::string_view key) { return collections->GetCarCollection(id).Get(key); }
};

// Follows one death from the score to the respawn. The hit is 7.5 s old, still recent enough for
// car 1 to be credited, and the dealer is forgotten afterwards so that the same hit cannot count
// for a later death.
TEST_F(DeathTest, ADeathIsScoredCreditsTheRecentDealerAndRespawnsHealedOnASpawnPointAfter3Seconds) {
    auto& point = Point(0, {5, 0, 7});
    MultiplayerInitVoxel::SortSpawnPoints();
    auto& player = Body(0, 0);
    Body(1, 1, true);
    RunFrames(1);
    player.EnablePlayerControl();
    player.lastDamageDealer = 1;
    player.lastDamageTime = engine::Time::Now() - 7.5f;

    player.SetIsAlive(false);
    EXPECT_EQ(Count(0, "Deaths"), 1);
    EXPECT_EQ(Count(1, "KillingBlow"), 1);
    EXPECT_EQ(player.lastDamageDealer, -1);
    EXPECT_FALSE(player.playerControlEnabled);
    EXPECT_TRUE(player.RespawnPending()) << "a deathmatch player drives the same car again";
    EXPECT_FALSE(player.Entity()->isFinished());

    // Just before the 3 s are up there must be neither a live car nor a running reset; the reset
    // itself then gets up to 2 s to finish.
    RunSeconds(2.9f);
    EXPECT_FALSE(player.IsAlive());
    EXPECT_FALSE(player.ResetRunning());
    ASSERT_TRUE(RunUntil([&] { return player.IsAlive() && !player.IsResetting; }, 2));
    EXPECT_TRUE(player.playerControlEnabled);
    EXPECT_EQ(Count(0, "CarResets"), 1);
    const engine::Vector3 at = player.GetTransform().Position();
    EXPECT_NEAR(at.x, 5, 0.5f);
    EXPECT_NEAR(at.z, 7, 0.5f);
    // A reset sets the car down 0.2 m above the point.
    EXPECT_NEAR(at.y, point.GetTransform().Position().y + 0.2f, 0.5f);
}

TEST_F(DeathTest, ACarPutOnARespawnPointWhereAnotherStandsIsPushedOffBesideItNotOntoItsRoof) {
    // A level's own respawn point, used as it stands, faces along x; the other car stands on it exactly.
    Point(0, {50, 0, 70});
    auto& point = engine::SceneObject::Create("Respawn");
    point.GetTransform().SetPosition({5, 0, 7});
    point.GetTransform().SetRotation(engine::FromEuler(0, 90, 0));
    MultiplayerInitVoxel::NewDynamicRespawnPoint(engine::Ref<engine::Transform>(&point.GetTransform()));
    auto& player = Body(0, 0);
    auto& standing = Body(1, 1, true);
    // Kinematic, so that the standing car is not moved by the contact and the whole separation has
    // to come from the player's car.
    standing.GetComponent<engine::Rigidbody>()->SetKinematic(true);
    for (MultiplayerCarControllerVoxel* car : {&player, &standing})
        car->Object().SetLayer(engine::Layers::Index("Vehicle"));
    RunFrames(1);
    // Moved here after registration, to the point plus the 0.2 m that a reset adds, so the two
    // cars would overlap exactly.
    standing.GetTransform().SetPosition({5, 0.2f, 7});

    player.ResetToSpawnPoint(false, false, true, {}, {}, true, true);
    ASSERT_TRUE(RunUntil([&] { return !player.ResetRunning() && !player.IsResetting; }, 5));
    RunSeconds(1);
    const engine::Vector3 at = player.GetTransform().Position();
    const engine::Vector3 apart = at - engine::Vector3(5, 0.2f, 7);
    // The player is turned to face along x, which puts half its 4 m length there, and the other
    // car half its 2 m width. Their boxes stop overlapping when the centres are 3 m apart, so the
    // limit of 2.5 leaves some tolerance.
    EXPECT_GT(std::hypot(apart.x, apart.z), 2.5f) << "clear of the other car's box";
    EXPECT_GT(apart.x, 2.5f) << "off the way the point faces";
    EXPECT_LT(at.y, 1.f) << "beside the other car, not on it";
    MultiplayerInitVoxel::ClearDynamicRespawnPoints();
}

TEST_F(DeathTest, ACarResetOnARaceGateOrAStartPointGoesBesideACarOrAPitThereAndOffTheSpotWhereItStuckNotIntoAWall) {
    // A gate as wide as the road across x, over a lawn whose top is at the gate's foot; and a start point, which
    // has no width of its own, standing a little over the same lawn. A pit can be broken into the lawn under the
    // middle of either, or a wall stand on the lawn across the spot on one side, taller than the ground is looked
    // for from, as the walls along a race's road are.
    auto& gate = engine::SceneObject::Create("Gate");
    gate.AddComponent<engine::BoxCollider>([](engine::BoxCollider& box) {
        box.SetSize({20, 8, 2});
        // A trigger reports contact but does not block, so cars can be placed and driven inside
        // the gate.
        box.SetTrigger(true);
    });
    gate.AddComponent<Waypoint>();
    auto& start = Point(0, {0, 1.5f, 0});
    std::vector<engine::Ref<engine::SceneObject>> lawns;
    // The states of the ground under a point; lawn below builds each of them from boxes.
    enum class Pit { None, Middle, AheadOfTheMiddle, WallOnTheRight };
    const auto lawn = [&](Pit pit) {
        for (const auto& piece : lawns)
            engine::DestroyImmediately(piece);
        // The old boxes have been destroyed at once, so ground from the previous case cannot carry
        // the car in this one.
        lawns.clear();
        const auto piece = [&](const char* name, float x, float width, float z = 0, float depth = 10) {
            auto& object = engine::SceneObject::Create(name);
            // Each piece is 1 m thick with its centre at -0.5, which puts its top at height 0.
            object.GetTransform().SetPosition({x, -0.5f, z});
            object.AddComponent<engine::BoxCollider>().SetSize({width, 1, depth});
            lawns.emplace_back(&object);
        };
        if (pit == Pit::None || pit == Pit::WallOnTheRight) {
            piece("Lawn", 0, 40);
            if (pit == Pit::WallOnTheRight) {
                auto& wall = engine::SceneObject::Create("Wall");
                // Covers x from 3 to 7 and rises from the lawn to 6 m, so the spot 4 m to the
                // right lies inside it.
                wall.GetTransform().SetPosition({5, 3, 0});
                wall.AddComponent<engine::BoxCollider>().SetSize({4, 6, 10});
                lawns.emplace_back(&wall);
            }
            return;
        }
        // The two side pieces cover x from -20 to -2 and from 2 to 20. That leaves a gap 4 m wide,
        // in which a car in the middle has nothing under it.
        piece("Lawn left", -11, 18);
        piece("Lawn right", 11, 18);
        // The middle's lawn stops a metre before it, where a car put there has its nose.
        if (pit == Pit::AheadOfTheMiddle)
            piece("Lawn behind", 0, 4, -2, 6);
    };
    auto& player = Body(0, 0);
    auto& other = Body(1, 1, true);
    other.GetComponent<engine::Rigidbody>()->SetKinematic(true);
    RunFrames(2);
    struct Case {
        const char* what;
        Pit pit;
        engine::Vector3 player, other, expected;
    };
    const engine::Vector3 far{100, 50, 50};
    // Both kinds of point have to give the same answers, although only the gate has a collider to
    // take a width from.
    for (const engine::Transform* point : {&gate.GetTransform(), &start.GetTransform()}) {
        SCOPED_TRACE(point->Object().Name());
        // The expected spots follow one order across the road: 0, 4, -4, 8, -8. A spot is passed
        // over if there is a pit, a wall or another car, or if the car itself is stuck there. With
        // a pit at 0, a car at 4 and the player at -4, the answer is 8; with the wall on the
        // right, 8 lies beyond it and -8 is taken.
        for (const Case& c : {
                 Case{"a clear point: its middle", Pit::None, far, far + engine::Vector3(100, 0, 0), {0, 0, 0}},
                 Case{"another car on the middle: beside it", Pit::None, far, {0, 1.5f, 0}, {4, 0, 0}},
                 Case{"the car stuck on the middle itself: off it", Pit::None, {0, 1.5f, 0}, far, {4, 0, 0}},
                 Case{"a pit in the middle: beside it", Pit::Middle, far, far + engine::Vector3(100, 0, 0), {4, 0, 0}},
                 Case{"a pit ahead of the middle: beside it",
                      Pit::AheadOfTheMiddle,
                      far,
                      far + engine::Vector3(100, 0, 0),
                      {4, 0, 0}},
                 Case{"a pit and a car beside it: the other side", Pit::Middle, far, {4, 1.5f, 0}, {-4, 0, 0}},
                 Case{"a pit, a car beside it and the car on the other side: further out",
                      Pit::Middle,
                      {-4, 1.5f, 0},
                      {4, 1.5f, 0},
                      {8, 0, 0}},
                 Case{"a wall beside a car on the middle: the other side",
                      Pit::WallOnTheRight,
                      far,
                      {0, 1.5f, 0},
                      {-4, 0, 0}},
                 Case{"a wall beside a car on the middle, the car stuck on the other side: further out on that side",
                      Pit::WallOnTheRight,
                      {-4, 1.5f, 0},
                      {0, 1.5f, 0},
                      {-8, 0, 0}},
             }) {
            lawn(c.pit);
            player.GetTransform().SetPosition(c.player);
            other.GetTransform().SetPosition(c.other);
            // Lets a frame pass after the ground and the cars have been moved, before the spot is
            // looked for.
            RunFrames(1);
            const engine::Vector3 at = MultiplayerInitVoxel::ResetSpot(*point, player);
            // Only the place across and along the road is compared, as the height is not part of
            // these cases.
            EXPECT_NEAR(at.x, c.expected.x, 0.01f) << c.what;
            EXPECT_NEAR(at.z, c.expected.z, 0.01f) << c.what;
        }
    }
    // A start point on a ledge no wider than a car, with a car on it: the car keeps to the ledge, and the reset
    // pushes it off the other, rather than going beside it into the void.
    for (const auto& piece : lawns)
        engine::DestroyImmediately(piece);
    lawns.clear();
    auto& ledge = engine::SceneObject::Create("Ledge");
    ledge.GetTransform().SetPosition({0, -0.5f, 0});
    // Covers x from -1.5 to 1.5 only. The next spot at 4 has no ground, so the occupied middle is
    // still the better answer.
    ledge.AddComponent<engine::BoxCollider>().SetSize({3, 1, 10});
    player.GetTransform().SetPosition(far);
    other.GetTransform().SetPosition({0, 1.5f, 0});
    RunFrames(1);
    EXPECT_NEAR(MultiplayerInitVoxel::ResetSpot(start.GetTransform(), player).x, 0, 0.01f);
    // A level's own respawn point is used as it stands, and the reset sequence pushes a car off a car there.
    auto& respawn = engine::SceneObject::Create("Respawn");
    respawn.GetTransform().SetPosition({5, 0, 7});
    other.GetTransform().SetPosition({5, 0.2f, 7});
    RunFrames(1);
    EXPECT_EQ(MultiplayerInitVoxel::ResetSpot(respawn.GetTransform(), player), engine::Vector3(5, 0, 7));
}

// Two deaths that credit nobody: one hit is 8.01 s old, where 7.5 s still counted in the test
// above, and the other names a dealer with no car in the match. The deaths themselves are still
// counted.
TEST_F(DeathTest, AnOldHitOrADealerElsewhereEarnsNoKillingBlow) {
    Point(0, {0, 0, 0});
    auto& first = Body(0, 0);
    auto& second = Body(2, 2, true);
    Body(1, 1, true);
    RunFrames(1);
    first.lastDamageDealer = 1;
    first.lastDamageTime = engine::Time::Now() - 8.01f;
    first.SetIsAlive(false);
    second.lastDamageDealer = 77;
    second.lastDamageTime = engine::Time::Now();
    second.SetIsAlive(false);
    EXPECT_EQ(Count(1, "KillingBlow"), 0);
    EXPECT_EQ(Count(77, "KillingBlow"), 0);
    EXPECT_EQ(Count(0, "Deaths"), 1);
    EXPECT_EQ(Count(2, "Deaths"), 1);
}

// A bot with a single car has no next one, and unlike the deathmatch player it does not get the
// same car again. It is finished and no respawn is scheduled.
TEST_F(DeathTest, ABotWithNoCarLeftIsOut) {
    Point(0, {0, 0, 0});
    auto& bot = Body(3, 3, true);
    RunFrames(1);
    bot.EnablePlayerControl();
    bot.SetIsAlive(false);
    EXPECT_TRUE(bot.Entity()->isFinished());
    EXPECT_FALSE(bot.Entity()->IsAlive());
    EXPECT_FALSE(bot.playerControlEnabled);
    EXPECT_FALSE(bot.RespawnPending());
    // Longer than the 3 s after which a respawn would have come.
    RunSeconds(4);
    EXPECT_FALSE(bot.IsAlive());
}

// A limit of 5 is taken over as it is, and -1 means endless. With one car in the sequence the
// lives left do not help: after a death the player is out unless they are endless.
TEST_F(DeathTest, TheOwnersLivesComeFromTheRulesAndOnlyEndlessLivesGiveTheLastCarAgain) {
    auto& rules = match->Object().AddComponent<GameRulesManager>();
    ASSERT_TRUE(rules.CurrentRules);
    struct Case {
        int limit;
        bool unlimited;
    };
    for (const Case& rule : {Case{5, false}, Case{-1, true}}) {
        SCOPED_TRACE(rule.limit);
        // Set before the car is made, because the participant takes its lives from the rules when
        // its car registers.
        rules.CurrentRules->LivesLimit = rule.limit;
        Point(0, {0, 0, 0});
        auto& player = Body(0, 0);
        RunFrames(1);
        ASSERT_TRUE(player.Entity());
        EXPECT_EQ(player.Entity()->livesLeft(), rule.limit);
        EXPECT_EQ(player.Entity()->unlimitedLives(), rule.unlimited);
        player.SetIsAlive(false);
        // One car in the sequence: with limited lives the player is out, with endless ones it drives again.
        EXPECT_EQ(player.RespawnPending(), rule.unlimited);
        EXPECT_EQ(player.Entity()->isFinished(), !rule.unlimited);
        // Destroys the parent object and with it the car below it. Together with ClearEntities
        // this makes the next round's participant 0 a new one that reads the changed limit.
        engine::DestroyImmediately(player.Object().GetTransform().Parent()->Object());
        RunFrames(1);
        MultiplayerInitVoxel::ClearEntities();
    }
}

TEST_F(DeathTest, ABotsSpareCarWaitingInactiveTakesOverAfterTheDeath) {
    Point(0, {5, 0, 7});
    MultiplayerInitVoxel::SortSpawnPoints();
    auto& first = Body(3, 3, true);
    auto& spare = Body(4, 3, true);
    first.vehicleType = "vehicle01";
    spare.vehicleType = "vehicle02";
    first.SetCarSequence(Sequence({"vehicle01", "vehicle02"}));
    spare.SetCarSequence(Sequence({"vehicle01", "vehicle02"}));
    RunFrames(1);
    // Switched off only after a frame has run, since a car has to start before it is registered
    // and can be found as the next one.
    spare.Object().SetActive(false);
    first.EnablePlayerControl();

    first.SetIsAlive(false);
    // The change of car happens at the moment of death; what waits for the 3 s is the spare car's
    // reset. It stays hidden until then.
    ASSERT_EQ(first.Entity()->GetCurrentCar().Get(), &spare);
    EXPECT_TRUE(spare.RespawnPending());
    EXPECT_TRUE(spare.IsResetting);
    RunSeconds(2.9f);
    EXPECT_FALSE(spare.Object().ActiveSelf());
    ASSERT_TRUE(RunUntil([&] { return spare.IsAlive() && !spare.IsResetting; }, 3));
    // Shown once it has been pushed clear of the others.
    EXPECT_TRUE(RunUntil([&] { return spare.Object().ActiveSelf(); }, 1));
    EXPECT_TRUE(spare.playerControlEnabled);
    EXPECT_FALSE(first.Entity()->isFinished());
    EXPECT_NEAR(spare.GetTransform().Position().x, 5, 0.5f);
}

// A wheel remembers the last mark it laid in lastSkid. If that survived the reset, the next mark
// would be joined to one at the place the car came from.
TEST_F(DeathTest, AResetClearsTheSkidMarksThatTheWheelsWereLaying) {
    Point(0, {5, 0, 7});
    auto& player = Body(0, 0);
    auto& axles = player.Object().AddComponent<Axles>();
    // Parked, so that it lays nothing of its own.
    auto& wheelObject = engine::SceneObject::Create("Wheel", player.GetTransform());
    wheelObject.SetActive(false);
    auto& wheel = wheelObject.AddComponent<Wheel>();
    RunFrames(1);
    // The wheel is entered by hand after the frame has run, so the reset finds it although it
    // hangs on an inactive object.
    axles.allWheels = {&wheel};
    wheel.lastSkid = 12;

    player.ResetToSpawnPoint(false, false, true, {}, {}, true, true);
    ASSERT_TRUE(RunUntil([&] { return !player.IsResetting; }, 2));
    EXPECT_EQ(wheel.lastSkid, -1) << "the next mark starts afresh at the spawn point";
}

// A death and a reset must not run at the same time. A death that falls into a reset is only
// noted, and it is scored and leads to a respawn once the reset is over.
TEST_F(DeathTest, ADeathDuringAResetIsCarriedOutWhenTheResetEnds) {
    Point(0, {0, 0, 0});
    auto& player = Body(0, 0);
    RunFrames(1);
    player.ResetToSpawnPoint(false, false, true, {}, {}, true, true);
    ASSERT_TRUE(player.IsResetting);
    player.SetIsAlive(false);
    EXPECT_EQ(Count(0, "Deaths"), 0) << "only noted while resetting";

    ASSERT_TRUE(RunUntil([&] { return Count(0, "Deaths") == 1; }, 2));
    EXPECT_FALSE(player.IsAlive());
    EXPECT_FALSE(player.playerControlEnabled);
    EXPECT_TRUE(player.RespawnPending());
}

// The spawn point is turned by 90 degrees and the competing routine turns the car upside down, so
// the final rotation shows which of the two had the last word.
TEST_F(DeathTest, AResetDropsARunningGravityRealignmentAndTheCarKeepsItsSpawnPose) {
    auto& point = Point(0, {5, 0, 7});
    point.GetTransform().SetRotation(engine::FromEuler(0, 90, 0));
    MultiplayerInitVoxel::SortSpawnPoints();
    auto& player = Body(0, 0);
    auto& stunts = player.Object().AddComponent<StuntCheck>();
    RunFrames(1);
    stunts.bumpActive = true;
    // A realignment that rolls the car onto its roof at every physics step.
    engine::Transform& body = player.GetTransform();
    const auto roll = [](engine::Transform& turned) -> engine::Routine {
        for (;;) {
            turned.SetRotation(engine::FromEuler(0, 0, 180));
            // The loop has no end of its own, so the routine can only stop by being dropped from
            // outside, which is what the reset has to do.
            co_await engine::NextFrame();
        }
    };
    stunts.StartRealignGravity(roll(body));
    RunFrames(2);
    ASSERT_TRUE(stunts.RealigningGravity());

    player.ResetToSpawnPoint(false, false, true, {}, {}, true, true);
    ASSERT_TRUE(RunUntil([&] { return !player.ResetRunning() && !player.IsResetting; }, 3));
    // Some more frames after the reset: a realignment that had survived would turn the car over
    // again in this time.
    RunFrames(5);
    EXPECT_FALSE(stunts.RealigningGravity());
    const engine::Vector3 up = body.Rotation() * engine::Vector3(0, 1, 0);
    const engine::Vector3 forward = body.Rotation() * engine::Vector3(0, 0, 1);
    EXPECT_NEAR(up.y, 1, 0.01f) << "upright, as the point stands";
    // A turn of 90 degrees about the vertical takes the car's forward axis from z to x, so its x
    // part is close to 1.
    EXPECT_NEAR(forward.x, 1, 0.01f) << "facing the way the point faces";
    EXPECT_NEAR(body.Position().x, 5, 0.5f);
    EXPECT_NEAR(body.Position().z, 7, 0.5f);
}

// Without a point to go to, the reset still runs in full, but at the car's own place, lifted by
// the usual 0.2 m.
TEST_F(DeathTest, AResetWithoutSpawnPointsStaysInPlaceAndAnotherIsRefusedMeanwhile) {
    auto& player = Body(0, 0);
    RunFrames(1);
    engine::LogRecorder log;
    const engine::Vector3 before = player.GetTransform().Position();
    int resets = 0;
    player.CarReset.Add(&listener, [&] { ++resets; });
    player.ResetToSpawnPoint(false, false, true, {}, {}, true, true);
    // The second request arrives while the first is still running and is dropped, neither queued
    // nor restarted: CarReset is raised once.
    player.ResetToSpawnPoint(false, false, true, {}, {}, true, true);
    ASSERT_TRUE(RunUntil([&] { return !player.IsResetting; }, 2));
    EXPECT_EQ(resets, 1);
    EXPECT_TRUE(player.IsAlive());
    const engine::Vector3 after = player.GetTransform().Position();
    EXPECT_NEAR(after.x, before.x, 0.01f);
    EXPECT_NEAR(after.y, before.y + 0.2f, 0.01f);
    log.Take(engine::LogLevel::Error);

    // Once the match has left play, nothing resets.
    match->SetState(GameState::EndGameAnimation);
    // Asks again in the new state; the reset must not even begin, so this can be checked without
    // running a frame.
    player.ResetToSpawnPoint(false, false, true, {}, {}, true, true);
    EXPECT_FALSE(player.ResetRunning());
}

TEST_F(SpawnPointTest, ThePlayersCarsAreSpawnedOnItsSpawnPointBeforeTheBotsAreAskedFor) {
    // The folder name matches the VehicleType set below, which is how SpawnPlayerCar finds the
    // template.
    WriteContent("Prefabs/PerLevel/Vehicles/TestCar/Normal/Car.template",
                 R"({"name": "Car", "components": {"MultiplayerCarControllerVoxel": {}}})");
    Point(0, {5, 0, 7});
    std::vector<std::string> heard;
    MultiplayerInitVoxel::LocalPlayerSpawned.Add(&listener, [&] { heard.push_back("spawned"); });
    MultiplayerInitVoxel::OnSpawnBots.Add(&listener, [&] { heard.push_back("bots"); });
    GameplaySettings::VehicleType.SetValue("TestCar");

    MultiplayerInitVoxel::SpawnPlayerCar();
    // Both events are raised during the call itself, but the car registers only when it starts, so
    // it is looked up after a frame.
    EXPECT_THAT(heard, ElementsAre("spawned", "bots"));
    RunFrames(1);
    const auto car = MultiplayerInitVoxel::GetLocalCar();
    ASSERT_TRUE(car) << "registered when it starts";
    EXPECT_EQ(MultiplayerInitVoxel::localEntityID, 0);
    EXPECT_EQ(car->entityID, 0);
    EXPECT_TRUE(car->IsLocalPlayersCar);
    EXPECT_EQ(car->vehicleType, "TestCar");
    EXPECT_NEAR(engine::Distance(car->GetTransform().Position(), {5, 0, 7}), 0, 1e-4);

    // A car that does not load is reported, and the match goes on without it.
    engine::LogRecorder log;
    GameplaySettings::VehicleType.SetValue("NoSuchCar");
    MultiplayerInitVoxel::SpawnPlayerCar();
    EXPECT_TRUE(log.Contains("The car NoSuchCar could not be loaded"));
    log.Take(engine::LogLevel::Error);
    // Two events from each of the two calls: even when the car fails to load, the bots are asked
    // for as usual.
    EXPECT_EQ(heard.size(), 4u);
}

TEST_F(RegistryTest, OnlyThePlayersOwnCarTurnsTheChaseCameraAndPutsItBehind) {
    auto& rig = engine::SceneObject::Create("Chase camera").AddComponent<CarCameras>();
    CameraSettingsManager& settings = CameraSettingsManager::Instance();
    settings.RegisterCarCam(rig);
    // A position other than Back, so that the later change can be seen.
    settings.SetCameraPosition(RelativeCameraPosition::Front);
    MultiplayerCarControllerVoxel& bot = Car(11, 1, "vehicle02", true);
    MultiplayerCarControllerVoxel& player = Car(10, 0);
    // Set by hand because no frame runs in this test and the cars therefore never register.
    player.IsLocalPlayersCar = true;

    // The bot asks for the same change as the player does below, and neither the camera's mode nor
    // its position may follow it.
    bot.SetCameraMode(CarCameras::CameraMode::TargetRelative);
    EXPECT_EQ(rig.cameraMode, CarCameras::CameraMode::WorldRelative);
    EXPECT_EQ(settings.CurrentCameraPosition(), RelativeCameraPosition::Front);

    player.SetCameraMode(CarCameras::CameraMode::TargetRelative);
    EXPECT_EQ(rig.cameraMode, CarCameras::CameraMode::TargetRelative);
    EXPECT_EQ(settings.CurrentCameraPosition(), RelativeCameraPosition::Back);
}

} // namespace
} // namespace holdvane
