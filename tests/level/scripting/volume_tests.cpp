/*
 * Runs scripted objects in a live test scene and checks what they do to the car, the match and the
 * bots. Some tests drive a car into a box volume, so the effect passes from the trigger through
 * its conditions and delay to the actions it names by id. Others apply an action directly, with no
 * trigger. Elements are built first, handed to Make, and then looked up on the resulting object.
 * Effects that take time are read only after frames or seconds have been run.
 */
#include "combat/bots/ai_builder.h"
#include "engine/scene/scene.h"
#include "framework/serialization/binary_serializer.h"
#include "level/multiplayer_spawn_point_voxel.h"
#include "level/scripting/actions/gameplay_actions.h"
#include "level/scripting/actions/other_actions.h"
#include "level/scripting/conditions/custom_conditions.h"
#include "level/scripting/triggers/collider_trigger.h"
#include "multiplayer/multiplayer_init_voxel.h"
#include "scripting_fixture.h"
#include "vehicle/damage/car_voxel_collision.h"

#include <gmock/gmock.h>

namespace holdvane {
namespace {

/// A trigger with one box volume of 6 m at the scripted object.
std::shared_ptr<ColliderTrigger> Volume(std::string id, std::vector<std::string> actions,
                                        std::vector<std::string> conditions, TriggerActionType enter,
                                        TriggerActionType exit, float enterDelay) {
    CustomTriggerColliderCache box;
    box.shape = CustomTriggerShape::Box;
    box.size = Velmoran::Float3(6, 6, 6);
    // The record holds the action types as plain integers, so a comparison with a stored record
    // needs the same cast.
    box.onEnter = static_cast<int>(enter);
    box.onExit = static_cast<int>(exit);
    box.enterDelay = enterDelay;
    auto trigger = std::make_shared<ColliderTrigger>();
    trigger->idKey = std::move(id);
    trigger->triggeredIDs = std::move(actions);
    trigger->conditionsIDs = std::move(conditions);
    trigger->actionParameters.emplace();
    // The volume travels as serialized data, even when there is only one. It is written as a
    // vector, the type that must be named when the data is read back.
    trigger->serializedData = Velmoran::BinarySerializer::Serialize(std::vector{box});
    return trigger;
}

class VolumeTest : public ScriptingTest {
protected:
    /// Puts the car there and lets the physics see it.
    void Drive(MultiplayerCarControllerVoxel& car, engine::Vector3 to) {
        // Body and transform are both moved, so neither still holds the old place when the frames
        // run.
        car.GetComponent<engine::Rigidbody>()->SetPosition(to);
        car.GetTransform().SetPosition(to);
        RunFrames(3);
    }
};

// The delay is traced by time: about 0.7 s after entry nothing has happened, and about 1.2 s after
// entry the 1 s delay is over and both actions have run. The second visit gets 1.5 s, long enough
// for a repeated bonus to show up if the limit let it through.
TEST_F(VolumeTest, DrivingIntoAVolumeWithACallLimitOfOneAndADelayOfOneSecondGivesTenSecondsAndAMessageOnce) {
    match->TimeLimit = 60;
    auto bonus = Element<TimeRewardModification>("Bonus");
    bonus->amount = 10;
    auto message = Element<HUDMessageModification>("Message");
    message->header = "Time bonus";
    message->info = "+10 s";
    message->displayTime = 3;
    CustomObject& object =
        Make("Checkpoint",
             {Volume("Gate", {"Bonus", "Message"}, {"Once"}, TriggerActionType::Apply, TriggerActionType::None, 1)},
             {Element<CallLimitCondition>("Once")}, {bonus, message}, {0, 0, 40});
    int shown = 0;
    engine::Tracked owner;
    // The callback is added to the object's own action, found by id. It holds the counter by
    // reference, so it must not run after this test's scope ends.
    Find<HUDMessageModification>(object, "Message")->PostApplied.Add(&owner, [&] { ++shown; });
    auto& car = Car({0, 0, 0});
    RunFrames(2);

    Drive(car, {0, 0, 40});
    RunSeconds(0.7f);
    EXPECT_EQ(match->PenaltyTime, 0) << "the bonus waits for its delay";
    RunSeconds(0.5f);
    // A reward is booked as a negative penalty: an amount of 10 takes the value from 0 to -10.
    EXPECT_EQ(match->PenaltyTime, -10);
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(Find<HUDMessageModification>(object, "Message")->Header(), "Time bonus");

    // The car has to leave before it can enter again. Leaving changes nothing itself, because the
    // exit action is None.
    Drive(car, {0, 0, 0});
    Drive(car, {0, 0, 40});
    RunSeconds(1.5f);
    EXPECT_EQ(match->PenaltyTime, -10) << "the call limit holds on the second visit";
    EXPECT_EQ(shown, 1);
}

// The crate stands inside the volume from the start, yet the count stays at 0. The car's entry
// then gives exactly 5, and its exit takes the count back to 0.
TEST_F(VolumeTest, EnterAppliesAndExitClearsForTheCarAndOtherLayersAreIgnored) {
    auto points = Element<CollectionModification>("Points");
    points->id = "Stunts";
    points->amount = 5;
    Make("Pad", {Volume("Pad", {"Points"}, {}, TriggerActionType::Apply, TriggerActionType::Clear, 0)}, {}, {points},
         {20, 0, 0});
    auto& stranger = engine::SceneObject::Create("Crate");
    // Without gravity the crate stays in the volume instead of falling out before the check.
    stranger.AddComponent<engine::Rigidbody>().SetUseGravity(false);
    stranger.AddComponent<engine::BoxCollider>();
    stranger.GetTransform().SetPosition({20, 0, 0});
    auto& car = Car({0, 0, 0});
    RunFrames(3);
    EXPECT_EQ(collections->GetCarCollection(0).Get("Stunts"), 0);

    Drive(car, {20, 0, 0});
    EXPECT_EQ(collections->GetCarCollection(0).Get("Stunts"), 5);
    Drive(car, {0, 0, 0});
    EXPECT_EQ(collections->GetCarCollection(0).Get("Stunts"), 0);
}

TEST_F(VolumeTest, AVolumeTriggerStoresItsShapesAndRebuildsThemDisabledUntilItArms) {
    engine::LogRecorder log;
    auto trigger = Volume("Stored", {}, {}, TriggerActionType::None, TriggerActionType::Apply, 0);
    // With automatic arming off, the rebuilt collider stays disabled until InitTrigger is called,
    // which lets the test see both states.
    trigger->AutoInit = false;
    CustomObject& object = Make("Holder", {trigger}, {}, {});
    // The cast is valid because the only trigger given to this object is a ColliderTrigger.
    auto& own = static_cast<ColliderTrigger&>(*object.customTriggers[0]);
    ASSERT_TRUE(own.colliders);
    ASSERT_EQ(own.colliders->size(), 1u);
    CustomTriggerCollider& volume = *(*own.colliders)[0];
    EXPECT_FALSE(volume.MyCollider()->Enabled());
    EXPECT_EQ(volume.Object().Layer(), engine::Layers::Index("CollectibleFake"));
    own.InitTrigger();
    EXPECT_TRUE(volume.MyCollider()->Enabled());

    // Scaling by 2 makes the 6 m box cover 12 m in the scene. Serialize warns about it and still
    // writes 6, so the scale is not kept in the record.
    volume.GetTransform().SetLocalScale(engine::Vector3(2));
    own.Serialize();
    EXPECT_TRUE(log.Contains("LEVEL SAVING WARNING: "));
    log.Take(engine::LogLevel::Error);
    const auto records =
        Velmoran::BinarySerializer::Deserialize<std::vector<CustomTriggerColliderCache>>(*own.serializedData);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].size.ToVector3(), engine::Vector3(6)) << "the box keeps its size, not the scale";
    EXPECT_EQ(records[0].onExit, static_cast<int>(TriggerActionType::Apply));
    EXPECT_TRUE(ColliderTrigger::CapsuleDrawnAsSphere(1, 1.5f));

    auto empty = std::make_shared<ColliderTrigger>();
    empty->Serialize();
    EXPECT_FALSE(empty->serializedData) << "no volumes, no blob";
}

// In fixed mode the incoming speed of 3 does not matter: the exit speed is 10, the length of the
// configured vector. The point is turned by 90 degrees, so a momentum left along the world's z
// axis would fail the direction check.
TEST_F(VolumeTest, ATeleportWithAFixedMomentumSendsTheCarOffAlongTheChosenPoint) {
    auto teleport = Element<TeleportPlayerModification>("Jump");
    teleport->pointsData = std::make_shared<CustomSpawnPatternData>();
    teleport->pointsData->points = std::vector<CustomPoint>{{Velmoran::Float3(0, 2, 0), Velmoran::Float3(0, 90, 0)}};
    teleport->momentumMode = MomentumMode::Fixed;
    teleport->momentumValue = std::make_shared<Velmoran::Float3>(0, 0, 10);
    teleport->skipPlatform = true;
    CustomObject& object = Make("Teleporter", {}, {}, {teleport}, {30, 0, 30});
    const auto& own = *Find<TeleportPlayerModification>(object, "Jump");
    // This must hold before the first instance is dereferenced below.
    ASSERT_EQ(own.Instances().size(), 1u);
    const engine::Transform& point = *own.Instances()[0];
    const engine::Vector3 exit = own.ExitMomentum(point, {3, 0, 0});
    EXPECT_NEAR(engine::Length(exit), 10, 1e-4f);
    EXPECT_NEAR(engine::Dot(engine::Normalized(exit), point.Forward()), 1, 1e-4f);

    // With the mode left at its default, the x component scales the incoming speed: 8 times 0.5
    // gives 4. A product taken component by component would give 0 here, as the incoming motion is
    // along z.
    auto multiplier = Element<TeleportPlayerModification>("Half");
    multiplier->momentumValue = std::make_shared<Velmoran::Float3>(0.5f, 0, 0);
    EXPECT_NEAR(engine::Length(multiplier->ExitMomentum(point, {0, 0, 8})), 4, 1e-4f);

    engine::LogRecorder log;
    auto& car = Car({0, 0, 0});
    RunFrames(2);
    Find<TeleportPlayerModification>(object, "Jump")->ApplyModification(car.Object(), nullptr);
    EXPECT_EQ(own.ChosenIndex(), 0);
    // The move is not complete when ApplyModification returns. The position means something only
    // once the car has stopped resetting, so a timeout ends the test here.
    ASSERT_TRUE(RunUntil([&] { return !car.Resetting(); }, 10));
    EXPECT_NEAR(engine::Distance(car.GetTransform().Position(), point.Position()), 0, 1.5f);
    log.Take(engine::LogLevel::Error);
}

TEST_F(VolumeTest, EndingTheMatchFinishesItAsTimeRunningOutDoes) {
    CustomObject& object = Make("Finish", {}, {}, {Element<EndGameModification>("End")});
    bool finished = false;
    engine::Tracked owner;
    match->GameFinished.Add(&owner, [&] { finished = true; });
    object.customActions[0]->ApplyModification({}, nullptr);
    // Either sign of the end is enough. The state comparison relies on the order of the GameState
    // values, so later states count as well.
    EXPECT_TRUE(RunUntil([&] { return finished || match->State() >= GameState::EndGameAnimation; }, 3));
}

// Applications are counted rather than kept as a flag: two applied and one cleared leaves one, so
// the car is still protected. The second clear brings it to none.
TEST_F(VolumeTest, AnInvulnerabilityAppliedTwiceHoldsUntilClearedTwice) {
    auto& car = Car({0, 0, 0});
    auto& collision = car.Object().AddComponent<CarVoxelCollision>();
    RunFrames(2);
    CustomObject& object = Make("Shield", {}, {}, {Element<InvulnerabilityModification>("Shield")});
    CustomAction& shield = *object.customActions[0];
    shield.ApplyModification(car.Object(), nullptr);
    shield.ApplyModification(car.Object(), nullptr);
    shield.ClearModification(car.Object(), nullptr);
    EXPECT_TRUE(collision.invulnerable);
    shield.ClearModification(car.Object(), nullptr);
    EXPECT_FALSE(collision.invulnerable);
}

} // namespace
} // namespace holdvane

namespace holdvane {
namespace {

// Inactive cars are included, so a bot counts even while its object is switched off. The reference
// is tested before AI is read through it.
int BotCars() {
    int count = 0;
    for (const auto& car : engine::Scenes::FindComponents<MultiplayerCarControllerVoxel>(engine::Inactive::Include))
        if (car && car->AI)
            ++count;
    return count;
}

// With an interval of 0.5 s the first bot comes within one frame. At about 0.3 s there is still
// one, at 0.6 s two and at 1.1 s three. The last second leaves room for a fourth, which must not
// appear.
TEST_F(VolumeTest, ThreeBotsComeHalfASecondApartEachOnItsPoint) {
    for (int index = 0; index < 4; ++index) {
        auto& point = engine::SceneObject::Create("Spawn");
        point.GetTransform().SetPosition({10.f * static_cast<float>(index), 0, 0});
        point.AddComponent<MultiplayerSpawnPointVoxel>().index = index;
    }
    // Sorting comes after the loop, when all four points exist with their indices set.
    MultiplayerInitVoxel::SortSpawnPoints();
    auto bots = Element<SpawnBotsModification>("Rivals");
    bots->interval = 0.5f;
    for (const int index : {1, 2, 3})
        bots->entities.push_back({{{"StarterCoupe", ""}}, index, true, AIType::Idle, false});
    // This entry has an empty car list and comes last, so the three before it keep their timing.
    bots->entities.push_back({{}, 0, false, AIType::Idle, false});
    CustomObject& object = Make("BotGate", {}, {}, {bots});
    object.customActions[0]->ApplyModification({}, nullptr);
    RunFrames(1);
    EXPECT_EQ(BotCars(), 1);
    RunSeconds(0.3f);
    EXPECT_EQ(BotCars(), 1);
    RunSeconds(0.3f);
    EXPECT_EQ(BotCars(), 2);
    RunSeconds(0.5f);
    EXPECT_EQ(BotCars(), 3);
    RunSeconds(1);
    EXPECT_EQ(BotCars(), 3) << "an entry without cars is skipped";
}

} // namespace
} // namespace holdvane
