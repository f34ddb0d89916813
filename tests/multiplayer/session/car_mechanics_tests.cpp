/*
 * Spawns one car and its owner in a single-mode session and checks the car's rules by calling its
 * methods directly, then reading the state they leave on the car, its body and its player. The
 * fixture writes the templates and spawns session manager, player and car in that order; the car
 * tests share these three references. Effects that take time are brought about by running frames
 * or seconds between a call and its check. Game mode and local player are static state that
 * outlives a test, so they are put back afterwards. The last two tests check plain value types and
 * need no session.
 */
#include "engine/core/time.h"
#include "engine/physics/rigidbody.h"
#include "engine/session/session_fixture.h"
#include "game_types.h"
#include "garage/cars/car_sequence.h"
#include "level/multiplayer_spawn_point_voxel.h"
#include "match/game_mode_type.h"
#include "match/game_rules_manager.h"
#include "match/rules/game_mode_result.h"
#include "match/waypoints/waypoint.h"
#include "match/waypoints/waypoint_manager.h"
#include "multiplayer/input_data.h"
#include "multiplayer/multiplayer_car_controller_voxel.h"
#include "multiplayer/multiplayer_init_voxel.h"
#include "multiplayer/network_car.h"
#include "multiplayer/network_player.h"
#include "multiplayer/player_entity.h"
#include "multiplayer/smooth_value.h"
#include "multiplayer/wheel_visual.h"
#include "progression/items/player_gameplay_properties.h"
#include "vehicle/control/car_controller.h"
#include "vehicle/damage/car_voxel_collision.h"

namespace holdvane {
namespace {

using engine::Ref;
using engine::Vector3;

/// One car and its owner in a battle against bots: the session's single mode, where this device holds everything.
class CarMechanicsTest : public engine::SessionTest {
protected:
    // The constructor runs before SetUp, so the game's types are registered by the time the
    // templates that name them are spawned.
    CarMechanicsTest() { RegisterGameTypes(); }

    void SetUp() override {
        SessionTest::SetUp();
        WriteContent("Net/Player.template", R"({"components": {"SessionObject": {}, "NetworkPlayer": {}}})");
        // Without gravity or angular drag, and with a mass of 1, the body's velocity in the push
        // test comes from the pushes and from what the test sets.
        WriteContent("Net/Car.template", R"({"components": {
            "SessionObject": {}, "Rigidbody": {"mass": 1, "useGravity": false, "angularDrag": 0},
            "BoxCollider": {"size": [1, 1, 1]}, "MultiplayerCarControllerVoxel": {}, "NetworkCar": {},
            "CarController": {}}})");
        WriteContent("Net/Session.template", R"({"components": {"SessionObject": {}, "SessionManager": {}}})");
        engine::Session& session = MakePeer();
        ASSERT_TRUE(StartAll({&session}, Options(engine::SessionMode::Single, 0)));
        ASSERT_TRUE(session.Spawn("Net/Session", {}, engine::Quaternion(1, 0, 0, 0)));
        player =
            session.Spawn("Net/Player", {}, engine::Quaternion(1, 0, 0, 0))->Object().GetComponent<NetworkPlayer>();
        // The owner is handed over in the spawn callback, not after Spawn returns, so the car can
        // know its player while it is being set up. The player must therefore be spawned first.
        const Ref<engine::SessionObject> object =
            session.Spawn("Net/Car", {}, engine::Quaternion(1, 0, 0, 0), {}, [&](engine::SessionObject& spawned) {
                spawned.Object().GetComponent<NetworkCar>()->SetPlayer(*player);
            });
        car = object->Object().GetComponent<MultiplayerCarControllerVoxel>();
        body = object->Object().GetComponent<engine::Rigidbody>();
        ASSERT_TRUE(car && car->Player() == player);
        RunFrames(1);
    }
    // Local is static, and one test points it at this fixture's player; left set, it would carry
    // over into the next test.
    void TearDown() override {
        EngineTest::TearDown();
        NetworkPlayer::Local = {};
    }

    // Filled by SetUp. The car and the body are components of the same spawned object, so moving
    // the one moves the other.
    Ref<NetworkPlayer> player;
    Ref<MultiplayerCarControllerVoxel> car;
    Ref<engine::Rigidbody> body;
};

// The current waypoint is the gate a car heads for, so the gate it passed last is the one before
// it, wrapping round at the start of a later lap.
TEST_F(CarMechanicsTest, ARaceCarIsPutBackOnTheGateItPassedLast) {
    const GameModeType before = GameRules::GetGameModeType();
    engine::SceneObject& spawn = engine::SceneObject::Create("Spawn");
    // Well away from the gates at x = 0, 10 and 20. The comparison is by transform, not by
    // position.
    spawn.GetTransform().SetPosition(Vector3(100, 0, 0));
    MultiplayerInitVoxel::RegisterSpawnPoint(spawn.AddComponent<MultiplayerSpawnPointVoxel>());
    engine::SceneObject::Create("Waypoints").AddComponent<WaypointManager>();
    std::vector<engine::Transform*> gates;
    for (int index = 0; index < 3; ++index) {
        engine::SceneObject& gate = engine::SceneObject::Create("Gate" + std::to_string(index));
        gate.GetTransform().SetPosition(Vector3(10.f * static_cast<float>(index), 0, 0));
        gate.AddComponent<Waypoint>([&](Waypoint& made) { made.index = index; });
        gates.push_back(&gate.GetTransform());
    }
    RunFrames(1);
    struct Case {
        GameModeType mode;
        int lap, waypoint;
        engine::Transform* expected;
    };
    // Before the first gate a car starts over at a spawn point; after the last gate of a lap it is put on that one.
    for (const Case& c :
         {Case{GameModeType::Race, 0, 0, &spawn.GetTransform()}, Case{GameModeType::Race, 0, 2, gates[1]},
          Case{GameModeType::Race, 1, 0, gates[2]}, Case{GameModeType::DeathMatch, 0, 2, &spawn.GetTransform()}}) {
        // With three gates, waypoint 2 on lap 0 gives gate 1, and waypoint 0 on lap 1 wraps back
        // to gate 2. Waypoint 0 on lap 0 has no gate behind it, and in a deathmatch the same
        // waypoint 2 is ignored in favour of the spawn point.
        GameRules::SetGameModeType(c.mode);
        player->currentLap = c.lap;
        player->currentWaypoint = c.waypoint;
        EXPECT_EQ(MultiplayerInitVoxel::FindUnusedSpawnPoint(*car).Get(), c.expected)
            << "lap " << c.lap << ", waypoint " << c.waypoint << ", mode " << static_cast<int>(c.mode);
    }
    // The mode is static. The checks in the loop are EXPECTs, so this line is reached even when a
    // case fails.
    GameRules::SetGameModeType(before);
    log.Take(engine::LogLevel::Error);
}

// Five waypoints at two a lap go 1, then lap 1 at 0, 1, then lap 2 at 0, and 1 again. The waypoint
// that finishes the race is not set back to 0: with two laps, the fourth leaves lap 2 at waypoint
// 2.
TEST_F(CarMechanicsTest, WaypointsCountIntoTheOwnersProgressAndFinishTheRaceOnlyWithLaps) {
    const GameModeType before = GameRules::GetGameModeType();
    struct Case {
        GameModeType mode;
        int laps;
        int reached;
        int lap, waypoint, visited;
        bool raceFinished, finished;
    };
    // Two waypoints a lap. No laps never finishes; outside a race the finish leaves the player in play.
    for (const Case& c : {Case{GameModeType::Race, 0, 5, 2, 1, 5, false, false},
                          Case{GameModeType::DeathMatch, 1, 2, 1, 2, 2, true, false},
                          Case{GameModeType::Race, 2, 4, 2, 2, 4, true, true}}) {
        GameRules::SetGameModeType(c.mode);
        // All cases use the same player and car, so what the last case counted or finished has to
        // be cleared first.
        player->currentWaypoint = 0;
        player->currentLap = 0;
        player->totalWaypoints = 2;
        player->totalLaps = c.laps;
        player->raceFinished = false;
        player->isFinished = false;
        car->playerControlEnabled = true;
        int visited = 0, laps = 0;
        // The car is the key under which both handlers are added, and by which they are removed
        // below.
        car->WaypointVisited.Add(car.Get(), [&] { ++visited; });
        car->OnLapFinished.Add(car.Get(), [&] { ++laps; });
        for (int i = 0; i < c.reached; ++i)
            car->WaypointReached();
        // The handlers hold references to this iteration's counters. Left in place, they would
        // write to dead variables when the next case reaches a waypoint.
        car->WaypointVisited.RemoveAll(car.Get());
        car->OnLapFinished.RemoveAll(car.Get());
        SCOPED_TRACE(::testing::Message() << "mode " << static_cast<int>(c.mode) << ", laps " << c.laps);
        EXPECT_EQ(player->currentLap.Get(), c.lap);
        EXPECT_EQ(laps, c.lap);
        EXPECT_EQ(player->currentWaypoint.Get(), c.waypoint);
        EXPECT_EQ(visited, c.visited) << "once per waypoint, the finishing one included";
        EXPECT_EQ(player->raceFinished.Get(), c.raceFinished);
        EXPECT_EQ(player->isFinished.Get(), c.finished);
        // Control is taken away with isFinished, not with raceFinished: the deathmatch case sets
        // the latter and the driver keeps the car.
        EXPECT_EQ(car->playerControlEnabled, !c.finished);
    }
    GameRules::SetGameModeType(before);
    log.Take(engine::LogLevel::Error); // every change of the mode is announced
}

// The entity may have registered its first car before that car knew its owner, and so hold no networked player.
TEST_F(CarMechanicsTest, ARacerWhoseOwnerSaysItCrossedTheLineFinishesShortOfFullProgress) {
    for (const bool crossed : {true, false}) {
        player->raceFinished = crossed;
        const auto entity = std::make_shared<PlayerEntity>(0, 7, 7, nullptr, car);
        // The progress is the same 0.9 in both rounds, so the difference in the result can come
        // only from the owner's raceFinished.
        entity->SetGameProgress(0.9f);
        RaceModeResult result;
        result.SetEntity(entity);
        // Called for its effect: it settles Summary and DidNotFinish, which are read next.
        result.HasFinished();
        EXPECT_EQ(result.Summary, crossed ? ResultSummary::Finished : ResultSummary::Failed) << "crossed " << crossed;
        EXPECT_EQ(result.DidNotFinish, !crossed);
    }
}

// The release time is the later of the running one and the new one. From the start, 2 s gives
// start + 2, a further 1 s would end sooner and is dropped, and 5 s moves it to start + 5.
TEST_F(CarMechanicsTest, AnEmpThatEndsEarlierChangesNothingAndResistanceShortensIt) {
    const float start = engine::Time::Now();
    car->ApplyEMP(2, "");
    ASSERT_TRUE(car->empApplied);
    EXPECT_FLOAT_EQ(car->empReleaseTime, start + 2);
    car->ApplyEMP(1, "");
    EXPECT_FLOAT_EQ(car->empReleaseTime, start + 2) << "an EMP that ends first is ignored";
    car->networkCar->ApplyEMP(5, "Spark");
    EXPECT_FLOAT_EQ(car->empReleaseTime, start + 5) << "the networked call reaches the car that is simulated here";

    // The driver's inputs are held at zero while it lasts, and come back once it has worn off.
    const Ref<CarController> driver = car->GetComponent<CarController>();
    driver->steerInput = driver->throttleInput = 1;
    RunFrames(1);
    EXPECT_EQ(driver->steerInput, 0);
    EXPECT_EQ(driver->throttleInput, 0);
    // Just past the release at start + 5, counting the frame already run.
    RunSeconds(5.1f);
    driver->throttleInput = 1;
    RunFrames(1);
    EXPECT_EQ(driver->throttleInput, 1);
    EXPECT_FALSE(car->empApplied);

    const float later = engine::Time::Now();
    // Resistance is a percentage taken off the duration: at 50, an EMP of 4 s lasts 2 s.
    car->GetPlayerProperties().EMPResistance.ApplyModifier("test", PropertyModifierApproach::Additive, 50);
    car->ApplyEMP(4, "");
    EXPECT_FLOAT_EQ(car->empReleaseTime, later + 2);
    // Cleared by hand, so that the flag checked below can only have been set by the next call.
    car->empApplied = false;
    // The modifiers add up to 110, beyond full resistance, which leaves no time at all and so
    // applies no EMP.
    car->GetPlayerProperties().EMPResistance.ApplyModifier("more", PropertyModifierApproach::Additive, 60);
    car->ApplyEMP(4, "");
    EXPECT_FALSE(car->empApplied) << "full resistance keeps the inputs";
}

// The cool-down is kept per sender: car 7 is refused while car 8 still gets through. Each push
// accepted here adds 1 to the velocity along z.
TEST_F(CarMechanicsTest, PushesFromOtherPeersComeOncePerCarAndCoolDown) {
    const auto push = [&](int sender) {
        // The contact point is the body's own position, and the frames let the physics take up the
        // push before the velocity is read.
        car->OnNetworkCollision(Vector3(0, 0, 1), body->Position(), sender);
        RunFrames(2);
        return body->Velocity().z;
    };
    RunFrames(1); // the session's clock has started
    EXPECT_NEAR(push(7), 1, 1e-3f);
    EXPECT_NEAR(push(7), 1, 1e-3f) << "the same car again within 0.4 s";
    EXPECT_NEAR(push(8), 2, 1e-3f) << "another car";
    // Longer than the 0.4 s cool-down, so what refuses the next push is the speed and not the
    // time.
    RunSeconds(0.45f);
    body->SetVelocity(Vector3(0, 0, 3));
    EXPECT_NEAR(push(7), 3, 1e-3f) << "a car this fast takes no pushes";
    // Car 7 was refused two frames ago for the speed, yet its next push counts: a refused push
    // does not start the cool-down again.
    body->SetVelocity(Vector3(0, 0, 1));
    EXPECT_NEAR(push(7), 2, 1e-3f) << "after the cool-down";
}

TEST_F(CarMechanicsTest, AnOwnersCarsRegisterOneAfterTheOtherInTheOrderOfTheirIds) {
    ASSERT_TRUE(player->SetupsInitialized()) << "the local player sends its own cars a frame after it spawns";
    NetworkedCarSequence sequence;
    // Empty names are unused places, so this sequence stands for two cars, and registration waits
    // until both are known.
    sequence.Cars = {"Van", "Buggy", "", ""};
    player->SetSetups(sequence, {}, {}, {}, {});
    RunFrames(1);
    const Ref<NetworkCar> first = car->networkCar;
    ASSERT_EQ(player->Cars().size(), 1u);
    EXPECT_FALSE(player->CanRegister(*first)) << "one of the sequence's two cars is still unknown";

    engine::Session& session = *first->GetSession();
    const Ref<NetworkCar> second = session
                                       .Spawn("Net/Car", {}, engine::Quaternion(1, 0, 0, 0), {},
                                              [&](engine::SessionObject& spawned) {
                                                  spawned.Object().GetComponent<NetworkCar>()->SetPlayer(*player);
                                              })
                                       ->Object()
                                       .GetComponent<NetworkCar>();
    RunFrames(1);
    // The order of registration follows the ids, so the checks below mean something only if the
    // first car has the lower one.
    ASSERT_LT(first->NetworkObject()->Id(), second->NetworkObject()->Id());
    EXPECT_TRUE(player->CanRegister(*first));
    EXPECT_FALSE(player->CanRegister(*second)) << "it waits for the car before it";
    // Called directly in place of the car's own start-up; once the first car is initialized, the
    // second one's turn comes.
    first->MultiplayerCarControllerVoxel->OnCarInitialized();
    EXPECT_TRUE(player->CanRegister(*second));
}

TEST_F(CarMechanicsTest, TheLocalPlayersCarsAreSpawnedAsNetworkedCarsOfItsOwn) {
    WriteContent("Prefabs/PerLevel/Vehicles/Testcar/Normal/Car.template", R"({"components": {
        "SessionObject": {}, "Rigidbody": {}, "CarVoxelCollision": {}, "MultiplayerCarControllerVoxel": {},
        "NetworkCar": {}}})");
    // InstantiateCar is given no player, so the owner it assigns is the local one, which must be
    // set before the call.
    NetworkPlayer::Local = player;
    auto sequence = std::make_shared<CarSequence>();
    sequence->Cars = {"Testcar", "Testcar"};
    // The 1 is the place in the sequence. Both places hold the same name, so the index is what
    // tells the cars apart.
    const Ref<MultiplayerCarControllerVoxel> second = MultiplayerInitVoxel::InstantiateCar("Testcar", {}, 1, sequence);
    ASSERT_TRUE(second && second->networkCar && second->networkCar->IsSpawned());
    EXPECT_EQ(second->networkCar->Player(), player);
    EXPECT_EQ(second->networkCar->CarSequenceIndex(), 1);
    EXPECT_EQ(second->myID, static_cast<int>(second->networkCar->NetworkObject()->Id()))
        << "the car goes by its object's id from the start";
    EXPECT_EQ(second->GetComponent<CarVoxelCollision>()->viewID, second->myID);
    EXPECT_TRUE(second->IsLocalPlayersCar);
    RunFrames(1);
    EXPECT_EQ(player->Cars().size(), 2u) << "the fixture's car and this one, known to their owner";
}

// With a limit of 2, the fourth sample pushes out the first: 2, 3 and 4 remain and average 3.
// Passing true returns the new sample itself, 9, instead of an average with the older ones.
TEST(SmoothValue, HoldsOneSampleMoreThanItsLimitAndAveragesAnglesWithoutWrapping) {
    SmoothVector3 positions(2);
    for (float x : {1.f, 2.f, 3.f, 4.f})
        positions.CalculateSmoothValue(Vector3(x, 0, 0), false);
    EXPECT_EQ(positions.values.size(), 3u);
    EXPECT_FLOAT_EQ(positions.GetSmoothValue().x, 3);
    EXPECT_FLOAT_EQ(positions.CalculateSmoothValue(Vector3(9, 0, 0), true).x, 9);

    SmoothQuaternion rotations(4);
    rotations.CalculateSmoothValue(engine::FromEuler(0, 350, 0), false);
    // The angles are averaged as plain numbers, (350 + 10) / 2 = 180, although both headings lie
    // within 10 degrees of 0.
    const engine::Vector3 mean = engine::ToEuler(rotations.CalculateSmoothValue(engine::FromEuler(0, 10, 0), false));
    EXPECT_NEAR(mean.y, 180, 1e-2f);
}

// Forward and Brake share one set bit with the input, so a test for any common bit would wrongly
// report them as held.
TEST(InputData, AButtonOfSeveralBitsHoldsOnlyWhenAllAreSet) {
    const InputData input{ButtonFlag::Forward | ButtonFlag::Left};
    EXPECT_TRUE(input.GetButton(ButtonFlag::Forward | ButtonFlag::Left));
    EXPECT_FALSE(input.GetButton(ButtonFlag::Forward | ButtonFlag::Brake));
    EXPECT_EQ(input.ToString(), "[InputData: Forward, Left]");
}

} // namespace
} // namespace holdvane
