/*
 * Exercises custom objects, whose triggers check conditions and then apply or clear actions by id.
 * Most tests build an object with Make, fire a trigger by hand, by text command or by raising a
 * match event, and read the outcome from the events its actions raise. Others follow elements
 * through their stored forms, into duplicates and out of presets. The object registry, preset
 * configuration, random generators and world offset are static, so order matters: configuration
 * and log recorders come before the objects that use them, and some tests reset what they changed.
 */
#include "foundation/timing/timing_update.h"
#include "framework/serialization/binary_serializer.h"
#include "framework/serialization/json.h"
#include "level/scripting/actions/gameplay_actions.h"
#include "level/scripting/actions/object_actions.h"
#include "level/scripting/actions/other_actions.h"
#include "level/scripting/actions/spawn_modification.h"
#include "level/scripting/conditions/custom_conditions.h"
#include "level/scripting/custom_point.h"
#include "level/scripting/custom_remote_trigger.h"
#include "level/scripting/preset_custom_object_config_node.h"
#include "level/scripting/triggers/collection_callback_trigger.h"
#include "level/scripting/triggers/collider_trigger.h"
#include "level/scripting/triggers/event_trigger.h"
#include "level/scripting/triggers/local_callback_trigger.h"
#include "level/scripting/triggers/player_health_trigger.h"
#include "match/objectives/collection_objective.h"
#include "match/objectives/composite_objectives.h"
#include "match/objectives/gameplay_objectives_container.h"
#include "multiplayer/multiplayer_init_voxel.h"
#include "multiplayer/player_entity.h"
#include "progression/loot/custom_random.h"
#include "scripting_fixture.h"
#include "voxel/moving_volume.h"

#include <gmock/gmock.h>

namespace holdvane {
namespace {

using ::testing::ElementsAre;

/// Counts what it is applied and cleared to, in order.
struct Recorder {
    // Holds "+id" for an applied and "-id" for a cleared action. Several watched actions share the
    // list, so it also shows their order relative to each other.
    std::vector<std::string> calls;

    // The handlers keep the addresses of this recorder and of the action, so neither may move or
    // go away while events can still arrive. The id is read when an event is raised, not when
    // watching begins.
    void Watch(CustomAction& action) {
        action.PostApplied.Add(&owner, [this, &action](TargetObject) { calls.push_back("+" + action.idKey); });
        action.PostCleared.Add(&owner, [this, &action](TargetObject) { calls.push_back("-" + action.idKey); });
    }
    // Declared after the list, so it is destroyed before the strings its handlers append to.
    engine::Tracked owner;
};

// Gives an action that tests observe only through its events; the id is what triggers refer to.
std::shared_ptr<CustomAction> Reporter(std::string id) {
    auto action = std::make_shared<ReportAction>();
    action->idKey = std::move(id);
    return action;
}

// Builds a trigger of the base type, which the tests fire themselves through TriggerActionIDs or a
// text command. Without condition ids, nothing holds its actions back.
std::shared_ptr<CustomTrigger> Plain(std::string id, std::vector<std::string> actions,
                                     std::vector<std::string> conditions = {}) {
    auto trigger = std::make_shared<CustomTrigger>();
    trigger->idKey = std::move(id);
    trigger->triggeredIDs = std::move(actions);
    trigger->conditionsIDs = std::move(conditions);
    trigger->actionParameters.emplace();
    return trigger;
}

class CustomObjectTest : public ScriptingTest {};

// The three vectors differ from one another, so fields that were swapped or dropped on the way
// would show.
TEST_F(CustomObjectTest, APointWithAScaleKeepsAllThreeThroughTheStoredForm) {
    CustomPointWithScale point;
    point.position = {1, 2, 3};
    point.rotation = {0, 90, 0};
    point.scale = {2, 2, 2};
    const auto read =
        Velmoran::BinarySerializer::Deserialize<CustomPointWithScale>(Velmoran::BinarySerializer::Serialize(point));
    EXPECT_EQ(read.position.ToVector3(), engine::Vector3(1, 2, 3));
    EXPECT_EQ(read.rotation.ToVector3(), engine::Vector3(0, 90, 0));
    EXPECT_EQ(read.scale.ToVector3(), engine::Vector3(2, 2, 2));
}

TEST_F(CustomObjectTest, RecordsWithOneIdGetFreshIdsOfTheirStemAndTheRegistryForgetsDisabledObjects) {
    std::vector<std::pair<std::string, std::string>> changes;
    engine::Tracked owner;
    // Subscribed before any object exists, so that renames made while Make runs are heard too.
    CustomObject::IdKeyModified.Add(
        &owner, [&](const std::string& from, const std::string& to) { changes.emplace_back(from, to); });
    CustomObject& first = Make("Platform_0", {}, {}, {});
    CustomObject& second = Make("Platform_0", {}, {}, {});
    CustomObject& nameless = Make("", {}, {}, {});
    CustomObject& door = Make("Door (3)", {}, {}, {});
    EXPECT_EQ(first.IdKey(), "Platform_0");
    // The stem "Platform_" is kept and the number moves on to the first free one, 1. The scene
    // object's name follows the id.
    EXPECT_EQ(second.IdKey(), "Platform_1");
    EXPECT_EQ(second.Object().Name(), "Platform_1");
    EXPECT_EQ(nameless.IdKey(), "CustomSpawn_0");
    // An id that nobody else uses is left alone, even if it does not end in an underscore and a
    // number.
    EXPECT_EQ(door.IdKey(), "Door (3)");
    // Only the replaced duplicate is announced. The object that came without an id got one
    // silently, having had no old id that others could refer to.
    EXPECT_THAT(changes, ElementsAre(std::pair<std::string, std::string>("Platform_0", "Platform_1")));
    EXPECT_EQ(CustomObject::FindCustomSpawn("Platform_1").Get(), &second);

    // Deactivating the object is enough to take it out of the lookup; it need not be destroyed.
    second.Object().SetActive(false);
    EXPECT_FALSE(CustomObject::FindCustomSpawn("Platform_1"));
    EXPECT_TRUE(CustomObject::FindCustomSpawn("Platform_0"));
}

// A command reads object/trigger:verb, with an optional /delay in seconds after the verb.
TEST_F(CustomObjectTest, TextCommandsFireByObjectAndTriggerIgnoringCaseAndMalformedOnesDoNothing) {
    CustomObject& object = Make("Gate", {Plain("Open", {"Act"})}, {}, {Reporter("Act")});
    Recorder recorder;
    recorder.Watch(*object.customActions[0]);

    // In turn: no trigger part, one path part too many, an unknown verb, an unknown trigger, an
    // unknown object, and a second verb.
    for (const char* ignored : {"Gate:APPLY", "Gate/Open/x:APPLY", "Gate/Open:OPEN", "Gate/Nothing:APPLY",
                                "Nowhere/Open:APPLY", "Gate/Open:APPLY:CLEAR"})
        CustomObject::TriggerCommand(ignored);
    EXPECT_TRUE(recorder.calls.empty());

    CustomObject::TriggerCommand("Gate/Open:APPLY");
    // The lower-case verb is accepted, and the delay keeps the clear from running at once.
    CustomObject::TriggerCommand("Gate/Open:clear/0.5");
    EXPECT_THAT(recorder.calls, ElementsAre("+Act"));
    // Two waits of 0.3 s bracket the delay of 0.5 s: nothing has happened after the first, and the
    // clear has run by the end of the second.
    RunSeconds(0.3f);
    EXPECT_THAT(recorder.calls, ElementsAre("+Act"));
    RunSeconds(0.3f);
    EXPECT_THAT(recorder.calls, ElementsAre("+Act", "-Act"));
    // The delay cannot be read as a number, so the action is applied within the call itself.
    CustomObject::TriggerCommand("Gate/Open:APPLY/soon");
    EXPECT_THAT(recorder.calls, ElementsAre("+Act", "-Act", "+Act")) << "an unreadable delay is none";
}

TEST_F(CustomObjectTest, StoppingPreviousDelayedCallsLeavesOnlyTheLastPendingFiring) {
    for (const bool stop : {false, true}) {
        SCOPED_TRACE(stop ? "stops previous" : "accumulates");
        auto trigger = Plain("Later", {"Act"});
        // With the flag set, each new delayed call drops the ones still waiting, so of the delays
        // 1, 2 and 3 only the last survives.
        trigger->StopPreviousDelayedCalls = stop;
        // Each pass uses its own id, because the object of the first pass is still registered
        // during the second.
        CustomObject& object = Make(stop ? "Stopping" : "Piling", {trigger}, {}, {Reporter("Act")});
        Recorder recorder;
        recorder.Watch(*object.customActions[0]);
        // The trigger is taken from the object's list rather than from the pointer given to Make,
        // so the test does not depend on both being the same instance.
        CustomTrigger& own = *object.customTriggers[0];
        for (const float delay : {1.f, 2.f, 3.f})
            object.TriggerActionIDs(own, true, {}, delay);
        EXPECT_EQ(CustomObject::PendingDelayedCalls(own), stop ? 1u : 3u);
        // After 1.5 s only the call with a delay of 1 is due. It was dropped in the stopping case,
        // so nothing is recorded there.
        RunSeconds(1.5f);
        EXPECT_EQ(recorder.calls.size(), stop ? 0u : 1u);
        // At 3.5 s in total all the delays have passed, and the pending count must be back at
        // zero.
        RunSeconds(2);
        EXPECT_EQ(recorder.calls.size(), stop ? 1u : 3u);
        EXPECT_EQ(CustomObject::PendingDelayedCalls(own), 0u);
    }
}

TEST_F(CustomObjectTest, ConditionsStopAtTheFirstFailureSoLaterOnesKeepTheirCounts) {
    auto limit = Element<CallLimitCondition>("Once");
    auto never = Element<RandomChanceCondition>("Never");
    // No chance can be lower than none at all, so this condition serves as one that fails whenever
    // it is asked.
    never->spawnChance = -1;
    auto counted = Element<CallLimitCondition>("Counted");
    counted->limit = 5;
    auto trigger = Plain("Fire", {"Act"}, {"Once", "Never", "Counted"});
    // Lets a clear through without asking the conditions, which would refuse it here.
    trigger->clearConditionBehaviour = ClearConditionBehaviour::Disabled;
    CustomObject& object = Make("Checked", {trigger}, {limit, never, counted}, {Reporter("Act")});
    Recorder recorder;
    recorder.Watch(*object.customActions[0]);
    CustomTrigger& own = *object.customTriggers[0];

    object.TriggerActionIDs(own, true, {}, 0);
    object.TriggerActionIDs(own, true, {}, 0);
    EXPECT_TRUE(recorder.calls.empty());
    // A condition counts as soon as it passes, even if a later one then refuses the firing. The
    // order of the ids therefore decides which limits are used up.
    EXPECT_EQ(Find<CallLimitCondition>(object, "Once")->Count(), 1) << "used up by the first firing";
    EXPECT_EQ(Find<CallLimitCondition>(object, "Counted")->Count(), 0) << "never reached";
    object.TriggerActionIDs(own, false, {}, 0);
    EXPECT_THAT(recorder.calls, ElementsAre("-Act")) << "clearing with checks disabled";
}

TEST_F(CustomObjectTest, ARandomChoiceRunsDistinctActionsAndRepeatsWithTheSameSeedAndHistory) {
    // Fires one trigger four times, picking two of three actions each time. The recorder lives on
    // the heap because its handlers hold its address and it outlives the lambda.
    const auto run = [&](const std::string& id) {
        auto trigger = Plain("Pick", {"A", "B", "C"});
        trigger->RandomizeTriggerCalls = true;
        trigger->RandomizeAmount = 2;
        CustomObject& object = Make(id, {trigger}, {}, {Reporter("A"), Reporter("B"), Reporter("C")});
        auto recorder = std::make_shared<Recorder>();
        for (const auto& action : object.customActions)
            recorder->Watch(*action);
        for (int firing = 0; firing < 4; ++firing)
            object.TriggerActionIDs(*object.customTriggers[0], true, {}, 0);
        return recorder;
    };
    CustomRandom::GameplaySeed(7);
    const auto first = run("Chooser");
    // Four firings of two actions make eight records. Entries 0 and 1 belong to the first firing,
    // 2 and 3 to the second, and each pair must differ.
    ASSERT_EQ(first->calls.size(), 8u);
    for (std::size_t firing = 0; firing < 4; ++firing)
        EXPECT_NE(first->calls[2 * firing], first->calls[2 * firing + 1]);
    // The first object has to go before the second run, or the id "Chooser" would be taken and the
    // new object would get another one.
    engine::DestroyImmediately(engine::Ref<engine::SceneObject>(CustomObject::FindCustomSpawn("Chooser")->Object()));
    // Setting the seed again comes after dropping the existing generators, so the second run
    // begins with the same history as the first.
    CustomRandom::ClearRandoms();
    CustomRandom::GameplaySeed(7);
    EXPECT_EQ(run("Chooser")->calls, first->calls);
}

TEST_F(CustomObjectTest, TargetsFollowTheirNamesAndABlockedCallerIsNotPassedOn) {
    auto& car = Car({0, 0, 0});
    RunFrames(1);
    auto blocked = Plain("Blocked", {"Act"});
    blocked->BlockCallerObject = true;
    auto unknown = Plain("Unknown", {"Act"});
    // A name that stands for no target group.
    unknown->targetID = "Everyone";
    CustomObject& object = Make("Targets", {Plain("Input", {"Act"}), blocked, unknown}, {}, {Reporter("Act")});
    std::vector<TargetObject> seen;
    engine::Tracked owner;
    // Records the target itself rather than a name, so that a call with an absent target can be
    // told from no call.
    object.customActions[0]->PreApplied.Add(&owner, [&](TargetObject target) { seen.push_back(target); });
    const TargetObject caller = car.Object();

    object.TriggerActionIDs(*object.customTriggers[0], true, caller, 0);
    object.TriggerActionIDs(*object.customTriggers[1], true, caller, 0);
    object.TriggerActionIDs(*object.customTriggers[2], true, caller, 0);
    ASSERT_EQ(seen.size(), 2u) << "an unknown target name gives no targets";
    EXPECT_EQ(seen[0].Get(), &car.Object());
    // Blocking the caller does not suppress the action: it still runs once, only without a target.
    EXPECT_FALSE(seen[1]) << "one absent target";
}

TEST_F(CustomObjectTest, ATriggerWhoseTargetObjectIsMissingStaysUnattached) {
    // Has to exist before Make, because the missing object is reported while the new one is being
    // set up.
    engine::LogRecorder log;
    auto trigger = std::make_shared<EventTrigger>();
    trigger->idKey = "Start";
    trigger->triggeredIDs = std::vector<std::string>{"Act"};
    trigger->targetSpawner = "Elsewhere";
    trigger->eventType = static_cast<int>(EventTypes::OnGameStarted);
    CustomObject& object = Make("Orphan", {trigger}, {}, {Reporter("Act")});
    EXPECT_TRUE(log.Contains("FAILED TO FIND TARGET SPAWNER FOR TRIGGER, Object Orphan / ID Start"));
    log.Take(engine::LogLevel::Error);
    // The trigger stays in the object's list; only its setup was abandoned.
    EXPECT_FALSE(object.customTriggers[0]->Initialized);
    Recorder recorder;
    recorder.Watch(*object.customActions[0]);
    match->GameStarted.Raise();
    EXPECT_TRUE(recorder.calls.empty()) << "it listens to nothing that could fire unresolved actions";
}

TEST_F(CustomObjectTest, EventMasksApplyAndClearOnTheirMatchEventsAndOldBitsFollowNothing) {
    auto trigger = std::make_shared<EventTrigger>();
    trigger->idKey = "Match";
    trigger->triggeredIDs = std::vector<std::string>{"Act"};
    // The mask carries two further bits beside the named one. Restart and preload are raised below
    // with these bits set, and neither may leave a record.
    trigger->eventType = static_cast<int>(EventTypes::OnGameStarted) | 4 | 16;
    // The second mask names the events that clear the actions instead of applying them.
    trigger->eventTypeDeactivate = static_cast<int>(EventTypes::OnGameFinished);
    CustomObject& object = Make("Watcher", {trigger}, {}, {Reporter("Act")});
    Recorder recorder;
    recorder.Watch(*object.customActions[0]);
    match->GameRestart.Raise();
    match->LevelPreload.Raise();
    match->GameStarted.Raise();
    match->GameFinished.Raise();
    EXPECT_THAT(recorder.calls, ElementsAre("+Act", "-Act"));
    // Clearing the trigger ends its listening but does not clear its actions: the count stays at
    // two, with no extra "-Act".
    object.customTriggers[0]->ClearTrigger();
    match->GameStarted.Raise();
    EXPECT_EQ(recorder.calls.size(), 2u) << "a cleared trigger listens to nothing";
}

TEST_F(CustomObjectTest, CarChangesPassTheCarOfTheirBitInEitherMaskAndOnlyTheLocalPlayers) {
    auto trigger = std::make_shared<EventTrigger>();
    trigger->idKey = "Cars";
    trigger->triggeredIDs = std::vector<std::string>{"Act"};
    // The masks are crossed on purpose: a car going out applies the action and a car coming in
    // clears it, so a mix-up of the two would change both signs and names.
    trigger->eventType = static_cast<int>(EventTypes::OnCarDeactivated);
    trigger->eventTypeDeactivate = static_cast<int>(EventTypes::OnCarActivated);
    CustomObject& object = Make("Garage", {trigger}, {}, {Reporter("Act")});
    std::vector<std::string> seen;
    engine::Tracked owner;
    // An absent target is written as "none", so that calls without a car can be seen in the list.
    const auto name = [](TargetObject target) { return target ? target->Name() : std::string("none"); };
    object.customActions[0]->PostApplied.Add(&owner, [&](TargetObject target) { seen.push_back("+" + name(target)); });
    object.customActions[0]->PostCleared.Add(&owner, [&](TargetObject target) { seen.push_back("-" + name(target)); });

    MultiplayerCarControllerVoxel& first = Car(engine::Vector3(0));
    first.Object().SetName("First");
    MultiplayerCarControllerVoxel& second = Car(engine::Vector3(10, 0, 0));
    second.Object().SetName("Second");
    PlayerEntity local(0, 0, 0, nullptr, {});
    // The event passes the player, then the old car, then the new one.
    MultiplayerInitVoxel::OnNewCarAssigned.Raise(local, PlayerEntity::CarRef(first), PlayerEntity::CarRef(second));
    EXPECT_THAT(seen, ElementsAre("+First", "-Second"))
        << "a deactivation applies with the car that went out, an activation clears with the one that came in";

    seen.clear();
    // With no old car the deactivation side still fires, only with an empty target.
    MultiplayerInitVoxel::OnNewCarAssigned.Raise(local, PlayerEntity::CarRef(), PlayerEntity::CarRef(first));
    EXPECT_THAT(seen, ElementsAre("+none", "-First"));

    seen.clear();
    PlayerEntity remote(1, 1, 1, nullptr, {});
    // The entity type decides here; the cars and the event are the same kind as before.
    remote.entityType = EntityType::RemotePlayer;
    MultiplayerInitVoxel::OnNewCarAssigned.Raise(remote, PlayerEntity::CarRef(first), PlayerEntity::CarRef(second));
    EXPECT_TRUE(seen.empty()) << "another player's car changes are not followed";
}

// The chain runs from the trigger "Go" to the action "Step", whose applied event fires "Follow",
// which in turn applies "Echo" on the other object.
TEST_F(CustomObjectTest, ACallbackTriggerFollowsTheEventsOfAnotherObjectsActions) {
    CustomObject& source = Make("Source", {Plain("Go", {"Step"})}, {}, {Reporter("Step")});
    auto entry = std::make_shared<LocalCallbackTriggerEntry>();
    entry->sourceObject = "Source";
    entry->actionIDs = std::vector<std::string>{"Step"};
    // Only the applied event is in the mask, so clearing "Step" below must not reach the follower.
    entry->callbackMask = static_cast<int>(LocalCallbackTypes::OnPostApplied);
    auto follower = std::make_shared<LocalCallbackTrigger>();
    follower->idKey = "Follow";
    follower->triggeredIDs = std::vector<std::string>{"Echo"};
    follower->callbackEntries = std::vector{entry};
    CustomObject& echo = Make("Echoer", {follower}, {}, {Reporter("Echo")});
    Recorder recorder;
    recorder.Watch(*echo.customActions[0]);
    source.TriggerActionIDs(*source.customTriggers[0], true, {}, 0);
    source.TriggerActionIDs(*source.customTriggers[0], false, {}, 0);
    EXPECT_THAT(recorder.calls, ElementsAre("+Echo")) << "only the applied event is followed";
}

TEST_F(CustomObjectTest, RemoteTriggersBindOnReadingOrOnRegistrationAndSkipConditions) {
    CustomObject& first = Make("First", {}, {Element<CallLimitCondition>("Never")}, {Reporter("A")});
    // A limit of zero refuses every call, so any action recorded later proves that remote triggers
    // do not ask the conditions they list.
    Find<CallLimitCondition>(first, "Never")->limit = 0;
    // The object id is needed twice: it is copied into the entry first and moved into the trigger
    // afterwards, and that order must stay.
    const auto entry = [](std::string object, std::string action, float delay) {
        auto data = std::make_shared<CustomRemoteTriggerData>();
        data->customObjectID = object;
        data->delay = delay;
        data->trigger->targetSpawner = std::move(object);
        data->trigger->triggeredIDs = std::vector<std::string>{std::move(action)};
        data->trigger->conditionsIDs = std::vector<std::string>{"Never"};
        return data;
    };
    CustomRemoteTrigger remote;
    EXPECT_FALSE(remote.GetSerialized()) << "no entries, nothing stored";
    EXPECT_FALSE(CustomRemoteTriggerSerializable().GetDeserialized());
    // "First" is already registered and "Later" is not, which gives one entry for each way of
    // binding.
    remote.data = {entry("First", "A", 0), entry("Later", "B", 1)};
    // The trigger goes through its stored form, so what is tested from here on is the copy that
    // was read.
    const auto read = remote.GetSerialized()->GetDeserialized();
    ASSERT_TRUE(read);
    ASSERT_EQ(read->data.size(), 2u);
    EXPECT_TRUE(read->data[0]->trigger->targetSpawnerInstance);
    // An unknown object is no error when reading; the entry stays unbound and waits.
    EXPECT_FALSE(read->data[1]->trigger->targetSpawnerInstance);

    // Registering an object with the awaited id completes the binding without any call on the
    // remote trigger.
    CustomObject& later = Make("Later", {}, {}, {Reporter("B")});
    EXPECT_EQ(read->data[1]->trigger->targetSpawnerInstance.Get(), &later);
    Recorder recorder;
    recorder.Watch(*first.customActions[0]);
    recorder.Watch(*later.customActions[0]);
    // The first entry has no delay and runs within the call, the second follows a second later.
    read->Trigger(true);
    EXPECT_THAT(recorder.calls, ElementsAre("+A"));
    RunSeconds(1.2f);
    EXPECT_THAT(recorder.calls, ElementsAre("+A", "+B"));
    read->Remove();
}

TEST_F(CustomObjectTest, NewElementsTakeTheFirstFreeIdOfTheirTypesPrefix) {
    CustomObject& object = Make("Maker", {}, {}, {});
    EXPECT_EQ(ActionsData::GetInstance(22, object)->idKey, "SpawnBots0");
    // The test never adds the first element itself, yet its number is taken: an instance requested
    // for an object counts among that object's elements.
    EXPECT_EQ(ActionsData::GetInstance(22, object)->idKey, "SpawnBots1");
    object.customActions.push_back(Element<RandomScaleModification>("RandomScale_0"));
    object.customActions.push_back(Element<RandomScaleModification>("RandomScale_2"));
    // Numbers 0 and 2 are in use, so the gap at 1 is filled rather than continuing with 3.
    EXPECT_EQ(ActionsData::GetInstance(0, object)->idKey, "RandomScale_1");
    EXPECT_EQ(ConditionsData::GetInstance(3)->idKey, "CallLimit_") << "without an object, the bare prefix";
    EXPECT_EQ(TriggersData::GetInstance(4, object)->idKey, "CollectionTrigger_0");
    // A type number without an entry gives null.
    EXPECT_FALSE(ActionsData::GetInstance(99, object));
    // The reverse lookup goes by the element's actual type and gives the number that GetInstance
    // would take.
    EXPECT_EQ(CustomElementData::TranslateTypeToEnumValue<CustomAction>(TimeRewardModification()), 17);
    const std::vector<const engine::TypeInfo*> triggers = TriggersData::DeclaredTypes();
    // Length and positions are both pinned, so inserting or reordering a trigger type fails here.
    ASSERT_EQ(triggers.size(), 6u);
    EXPECT_EQ(triggers[1], &engine::TypeOf<ColliderTrigger>());
    EXPECT_EQ(triggers[5], &engine::TypeOf<PlayerHealthTrigger>());
}

// One row of the table below: a rule and its number, the world offset it is tried at, and the
// expected answer. Interval with 2 at offset 1 must fail, since 1 is no multiple of 2.
struct SectorCase {
    ComparissonType type;
    int value;
    int offset;
    bool passes;
};

TEST_F(CustomObjectTest, ConditionRulesHoldAtTheirBoundaries) {
    // The rows sit where simple arithmetic goes wrong. An interval of 0 must fail rather than
    // divide by zero, and -3 must count as odd although its remainder by 2 is -1 in C++.
    const SectorCase cases[] = {
        {ComparissonType::Interval, 2, 0, true},  {ComparissonType::Interval, 2, 2, true},
        {ComparissonType::Interval, 2, -4, true}, {ComparissonType::Interval, 2, 1, false},
        {ComparissonType::Interval, 0, 3, false}, {ComparissonType::IsOdd, 0, -3, true},
        {ComparissonType::IsEven, 0, -3, false},  {ComparissonType::LesserEqual, 4, 4, true},
    };
    for (const SectorCase& sector : cases) {
        // The condition reads the offset from this static, so each row sets it before checking.
        MovingVolume::ZWorldMod = sector.offset;
        WorldSectorCondition condition;
        condition.rangeConditions = std::vector<RangeCondition>{{WorldAxis::zAxis, sector.type, sector.value}};
        EXPECT_EQ(condition.CheckCondition(), sector.passes)
            << static_cast<int>(sector.type) << " " << sector.value << " at " << sector.offset;
    }
    // The offset outlives the test, so it is put back to zero for whatever runs next.
    MovingVolume::ZWorldMod = 0;

    CallCooldownCondition cooldown;
    const float start = Velmoran::TimingUpdate::Now();
    // The first check passes and starts the cooldown, which lasts 10 s by default.
    EXPECT_TRUE(cooldown.CheckCondition());
    RunSeconds(5);
    // A refused check must not restart the cooldown; if it did, the check shortly after 10 s would
    // fail as well.
    EXPECT_FALSE(cooldown.CheckCondition());
    ASSERT_TRUE(RunUntil([&] { return Velmoran::TimingUpdate::Now() >= start + 10; }, 6));
    // A frame may land exactly on the end or just beyond it. Only the exact hit is checked here,
    // since a check beyond it would pass and begin a new cooldown before the last expectation.
    if (Velmoran::TimingUpdate::Now() == start + 10) {
        EXPECT_FALSE(cooldown.CheckCondition()) << "strictly after the cooldown";
    }
    RunFrames(1);
    EXPECT_TRUE(cooldown.CheckCondition());

    CallLimitCondition limit;
    limit.limit = 3;
    // Values in a braced list are evaluated from left to right, so the four checks run in order.
    // The outer parentheses keep the macro from splitting the list at its commas.
    EXPECT_THAT(
        (std::vector{limit.CheckCondition(), limit.CheckCondition(), limit.CheckCondition(), limit.CheckCondition()}),
        ElementsAre(true, true, true, false));
}

} // namespace
} // namespace holdvane

namespace holdvane {
namespace {

class CollectionTriggerTest : public ScriptingTest {};

TEST_F(CollectionTriggerTest, AWatcherWaitsForTheLocalCarFiresOnItsGoalAndStartsAgainAfterAClear) {
    auto entry = std::make_shared<CollectionCallbackTriggerEntry>();
    // A goal counted per car needs to know the local car, so the trigger cannot start before there
    // is one.
    entry->callbackData->callbackScope = CallbackScope::Car;
    entry->callbackData->collectionID = "Stunts";
    entry->callbackData->amount = 10;
    auto trigger = std::make_shared<CollectionCallbackTrigger>();
    trigger->idKey = "Goal";
    trigger->triggeredIDs = std::vector<std::string>{"Act"};
    trigger->callbackEntries = std::vector{entry};
    CustomObject& object = Make("Counter", {trigger}, {}, {Reporter("Act")});
    // The list holds base pointers; the cast is valid because this test put a collection trigger
    // in that place.
    auto& own = static_cast<CollectionCallbackTrigger&>(*object.customTriggers[0]);
    EXPECT_FALSE(own.Initialized) << "no local car yet";

    Car({0, 0, 0});
    // Until the local car is known its view id reads -1. No InitTrigger call is made here: the
    // trigger starts by itself once the car is there.
    ASSERT_TRUE(RunUntil([] { return MultiplayerInitVoxel::GetLocalCarViewID() != -1; }, 2));
    ASSERT_TRUE(own.Initialized);
    // Refers to the entry's own pointer, so the later checks see whatever watcher the entry holds
    // at that moment.
    const auto& watcher = (*own.callbackEntries)[0]->callbackInstance;
    ASSERT_TRUE(watcher);
    EXPECT_EQ(watcher->GetState(), GameplayObjectiveState::InProgress);

    // Clearing puts the watcher back to idle but keeps it, which lets InitTrigger set it going
    // again.
    own.ClearTrigger();
    EXPECT_EQ(watcher->GetState(), GameplayObjectiveState::Idle);
    own.InitTrigger();
    EXPECT_EQ(watcher->GetState(), GameplayObjectiveState::InProgress) << "an idle watcher starts again";

    Recorder recorder;
    recorder.Watch(*object.customActions[0]);
    // One collection of 10 meets the goal of 10 at once, so the action is applied within the call.
    collections->NewCollect(MultiplayerInitVoxel::GetLocalCarViewID(), engine::Vector3(0), "Stunts", 10, false, false);
    EXPECT_THAT(recorder.calls, ElementsAre("+Act"));
}

TEST_F(CollectionTriggerTest, AStandaloneActionPerObjectAppliesOnlyWhereItsGateHolds) {
    auto& host = engine::SceneObject::Create("Scatter");
    auto& gate = host.AddComponent<StandaloneCondition>();
    // The limit is left at its default of one call, so the gate opens for a single check.
    auto once = std::make_shared<CallLimitCondition>();
    gate.conditions = {once};
    std::vector<engine::Ref<engine::SceneObject>> targets;
    for (int index = 0; index < 3; ++index)
        targets.emplace_back(engine::SceneObject::Create("Crate"));
    auto grow = std::make_shared<RandomScaleModification>();
    grow->xRandomizer = std::make_shared<Velmoran::ValueRandomizer>();
    // Equal bounds take the chance out of the randomizer: the x scale is multiplied by exactly 2.
    grow->xRandomizer->min = grow->xRandomizer->max = 2;
    grow->xRandomizer->type = Velmoran::AmountRandomizerType::Multiplicative;
    // The fields are filled in by the callback given to AddComponent. Nothing applies the action
    // by hand; it runs by itself during the next frame.
    host.AddComponent<StandaloneAction>([&](StandaloneAction& action) {
        action.modifications = {grow};
        action.targets = targets;
        action.conditions = {gate};
        // The gate is asked once for each target instead of once for all, so the first crate uses
        // up the only pass and the other two keep their scale of 1.
        action.conditionApplication = ConditionApplication::PerObject;
    });
    RunFrames(1);
    EXPECT_EQ(targets[0]->GetTransform().LocalScale().x, 2);
    EXPECT_EQ(targets[1]->GetTransform().LocalScale().x, 1);
    EXPECT_EQ(targets[2]->GetTransform().LocalScale().x, 1);
}

TEST_F(CustomObjectTest, StandaloneListsTravelAsTheirBytesAndAnEmptiedGateKeepsItsEarlierOnes) {
    auto& host = engine::SceneObject::Create("Scatter");
    auto& gate = host.AddComponent<StandaloneCondition>();
    auto limit = std::make_shared<CallLimitCondition>();
    // A value other than the default, so that the copy read at the end can be recognised.
    limit->limit = 4;
    gate.conditions = {limit};
    auto grow = std::make_shared<RandomScaleModification>();
    grow->idKey = "Grow";
    auto& action = host.AddComponent<StandaloneAction>();
    action.modifications = {grow};
    // Stale bytes that cannot equal the real ones, to show that copying writes the list afresh.
    action.modificationsSerialized = engine::Bytes{1, 2, 3};

    // Serialized as a list of base pointers, the same declared type as the component's list, so
    // that the bytes can be compared directly.
    const engine::Bytes written =
        Velmoran::BinarySerializer::Serialize(std::vector<std::shared_ptr<CustomAction>>{grow});
    const engine::Bytes gateWritten =
        Velmoran::BinarySerializer::Serialize(std::vector<std::shared_ptr<CustomCondition>>{limit});
    // Instantiating first writes the source's lists into their byte fields and then lets the copy
    // read them, so both sides can be checked after this one call.
    engine::SceneObject& copy = engine::Instantiate(host);
    EXPECT_EQ(action.modificationsSerialized, written) << "the action list is written over the old bytes";
    EXPECT_EQ(gate.conditionsSerialized, gateWritten);
    const auto copied = copy.GetComponent<StandaloneAction>();
    ASSERT_TRUE(copied);
    ASSERT_EQ(copied->modifications.size(), 1u);
    EXPECT_EQ(copied->modifications[0]->idKey, "Grow");

    // An empty list is not written, so the next copy gets the condition from the earlier bytes
    // although the source no longer has any.
    gate.conditions.clear();
    engine::SceneObject& second = engine::Instantiate(host);
    EXPECT_EQ(gate.conditionsSerialized, gateWritten) << "an emptied list leaves the bytes it had";
    const auto reread = second.GetComponent<StandaloneCondition>();
    ASSERT_TRUE(reread);
    ASSERT_EQ(reread->conditions.size(), 1u);
    const auto kept = std::dynamic_pointer_cast<CallLimitCondition>(reread->conditions[0]);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->limit, 4);
}

} // namespace
} // namespace holdvane

namespace holdvane {
namespace {

// The trigger names its own object as target. In the copy that name has to change with the id, or
// the copy would act on the source.
TEST_F(CustomObjectTest, ADuplicateTakesAFreshIdAndPointsItsOwnReferencesAtIt) {
    auto own = Plain("Self", {"Act"});
    own->targetSpawner = "Door_0";
    CustomObject& source = Make("Door_0", {own}, {}, {Reporter("Act")});
    int renamed = 0;
    engine::Tracked owner;
    // Subscribed after Make, so that only renames caused by the duplication are counted.
    CustomObject::IdKeyModified.Add(&owner, [&] { ++renamed; });
    const engine::Ref<CustomObject> copy = CustomObject::Duplicate(source);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->IdKey(), "Door_1");
    EXPECT_EQ(source.IdKey(), "Door_0");
    ASSERT_EQ(copy->customTriggers.size(), 1u);
    EXPECT_EQ(copy->customTriggers[0]->targetSpawner, "Door_1");
    EXPECT_EQ(source.customTriggers[0]->targetSpawner, "Door_0");
    // The source keeps its id, so references to it from elsewhere remain right and there is no
    // change to announce.
    EXPECT_EQ(renamed, 0) << "a duplicate rewrites its own references instead";
}

} // namespace
} // namespace holdvane

namespace holdvane {
namespace {

TEST_F(CustomObjectTest, EveryObjectRunsItsOwnCopyOfAPresetAndAMissingPresetIsReportedOnce) {
    auto presets = std::make_shared<PresetCustomObjectConfigNode>();
    auto hello = std::make_shared<HUDMessageModification>();
    hello->idKey = "Hello";
    hello->header = "Hi";
    presets->actions = {hello};
    // The presets must be in place before the objects are made, since preset actions look up their
    // key during setup.
    CustomObject::SetPresetConfig(presets);
    engine::LogRecorder log;
    const auto preset = [](std::string id, std::string key) {
        auto action = std::make_shared<PresetModification>();
        action->idKey = std::move(id);
        action->actionID = std::move(key);
        return action;
    };
    CustomObject& first = Make("First", {Plain("Greet", {"Hello"})}, {}, {preset("Greeting", "Hello")});
    CustomObject& second = Make("Second", {}, {}, {preset("Greeting", "Hello"), preset("Lost", "Missing")});
    // Comparing the whole list shows that the missing key is reported exactly once and that the
    // two found keys report nothing.
    EXPECT_EQ(log.Take(engine::LogLevel::Error), std::vector<std::string>{"Failed to Load Preset action Missing"});

    // Expects the preset action at the front of the object's list, as both calls to Make place it.
    const auto copyOf = [](CustomObject& object) {
        return std::static_pointer_cast<PresetModification>(object.customActions[0])->action;
    };
    ASSERT_TRUE(copyOf(first));
    EXPECT_NE(copyOf(first), hello);
    // Each object needs its own instance, because the action stores its owner and whether its
    // message was shown. A shared one would mix the two up.
    EXPECT_NE(copyOf(first), copyOf(second));
    EXPECT_EQ(copyOf(first)->mySpawner, &first);
    // Triggers refer to the wrapped action's id, "Hello"; the preset's own id is "Greeting".
    EXPECT_EQ(CustomElement::FindModificationByKey(&first, "Hello"), copyOf(first)) << "found by the wrapped key";

    int heard = 0;
    engine::Tracked owner;
    // Listens on the wrapper, while the firing below runs the copy inside it.
    first.customActions[0]->PostApplied.Add(&owner, [&] { ++heard; });
    first.TriggerActionIDs(*first.customTriggers[0], true, {}, 0);
    EXPECT_EQ(heard, 1) << "the preset passes on its copy's events";
    EXPECT_TRUE(std::static_pointer_cast<HUDMessageModification>(copyOf(first))->AlreadyDisplayed());
    // The second object's message is untouched by the first one's firing.
    EXPECT_FALSE(std::static_pointer_cast<HUDMessageModification>(copyOf(second))->AlreadyDisplayed());
}

} // namespace
} // namespace holdvane

namespace holdvane {
namespace {

TEST_F(CustomObjectTest, PatchedPresetsKeepOnlyScriptingActionsAndTheFirstOfAnIdWins) {
    // As the configuration would deliver them: a message twice, a class that is registered but is no scripting
    // action, a preset of a preset, and a type that is no action at all.
    const auto node = Velmoran::Json::DeserializeFromString<PresetCustomObjectConfigNode>(R"({"actions": [
        {"core_InstanceType": "Holdvane.HUDMessageModification", "idKey": "Hello", "header": "First"},
        {"core_InstanceType": "Test.ReportAction", "idKey": "Sneaky"},
        {"core_InstanceType": "Holdvane.PresetModification", "idKey": "Loop", "actionID": "Loop"},
        {"core_InstanceType": "GameManager", "idKey": "Odd"},
        {"core_InstanceType": "Holdvane.HUDMessageModification", "idKey": "Hello", "header": "Second"}]})");
    ASSERT_TRUE(node);
    engine::LogRecorder log;
    // Filters by class after reading: a type may be known to the reader and still not be allowed
    // as a preset.
    node->KeepScriptingActionsOnly();
    // Repeated ids stay in the list; it is the lookup that settles on the first of them.
    EXPECT_THAT(node->GetActionIDs(), ElementsAre("Hello", "Hello"));
    EXPECT_EQ(std::static_pointer_cast<HUDMessageModification>(node->FindAction("Hello"))->header, "First");
    EXPECT_EQ(node->FindActionIndex("Hello"), 0);
    EXPECT_EQ(node->FindAction("Sneaky"), nullptr);
    EXPECT_GE(log.Take(engine::LogLevel::Error).size(), 2u);

    // Index n stands for bit n, so indexes 0 and 2 give 1 + 4 = 5, and 5 gives back the first and
    // third keys.
    EXPECT_EQ(MultiselectHelper::GetMaskValue({0, 2}), 5);
    EXPECT_THAT(MultiselectHelper::GetKeysFromMask(5, {"a", "b", "c"}), ElementsAre("a", "c"));
    // Three entries fill three bits, 1 + 2 + 4 = 7, and no entries give an empty mask.
    EXPECT_EQ(MultiselectHelper::GetMaskMaxValue(3), 7);
    EXPECT_EQ(MultiselectHelper::GetMaskMaxValue(0), 0);
    // The result follows the order of the selection, not that of the full list.
    EXPECT_THAT(MultiselectHelper::GetIndexes({"c", "a"}, {"a", "b", "c"}), ElementsAre(2, 0));
}

TEST_F(CustomObjectTest, PresetsStoredAsTextReadBackReadyToRunAndAnUnreadableTextKeepsTheListedOnes) {
    // A spawn action readies itself when read: its chances come out scaled to one.
    auto spawn = std::make_shared<SpawnModification>();
    spawn->idKey = "Rain";
    SpawnSequenceEntry entry;
    // The chances are left unscaled with a sum of 4, so reading has something to do.
    entry.subentries = std::vector<SpawnSequenceSubEntry>{{.name = "Coin", .chance = 1}, {.name = "Gem", .chance = 3}};
    spawn->defaultSequence->sequenceEntries = std::vector<SpawnSequenceEntry>{entry};
    auto message = std::make_shared<HUDMessageModification>();
    message->idKey = "Hello";
    message->header = "Welcome";

    PresetCustomObjectConfigNode written;
    // Writing with no actions must not produce a text for an empty list.
    written.Serialize();
    EXPECT_TRUE(written.actionsSerialized.empty()) << "no presets leave the text as it was";
    written.actions = {spawn, message};
    written.Serialize();
    ASSERT_FALSE(written.actionsSerialized.empty());

    // The stored text is pasted between quotes as it is, which works only as long as it contains
    // no quote or backslash.
    const auto read = Velmoran::Json::DeserializeFromString<PresetCustomObjectConfigNode>(
        R"({"actionsSerialized": ")" + written.actionsSerialized + R"("})");
    ASSERT_TRUE(read);
    EXPECT_THAT(read->GetActionIDs(), ElementsAre("Rain", "Hello"));
    EXPECT_EQ(std::static_pointer_cast<HUDMessageModification>(read->FindAction("Hello"))->header, "Welcome");
    // Refers into the action that the node owns, so `read` has to stay alive while the chances are
    // checked.
    const auto& chances =
        *(*std::static_pointer_cast<SpawnModification>(read->FindAction("Rain"))->defaultSequence->sequenceEntries)[0]
             .subentries;
    // Divided by their sum of 4, the chances 1 and 3 become 0.25 and 0.75.
    EXPECT_FLOAT_EQ(chances[0].chance, 0.25f);
    EXPECT_FLOAT_EQ(chances[1].chance, 0.75f);

    engine::LogRecorder log;
    // The stored text cannot be read here, so the plain list beside it must survive, with a single
    // error logged.
    const auto broken =
        Velmoran::Json::DeserializeFromString<PresetCustomObjectConfigNode>(R"({"actionsSerialized": "@@@",
        "actions": [{"core_InstanceType": "Holdvane.HUDMessageModification", "idKey": "Kept"}]})");
    ASSERT_TRUE(broken);
    EXPECT_THAT(broken->GetActionIDs(), ElementsAre("Kept"));
    EXPECT_EQ(log.Take(engine::LogLevel::Error).size(), 1u);
}

TEST_F(CustomObjectTest, ElementListsSeenAsPlainElementsAndObjectivesOtherThanOne) {
    const auto first = std::make_shared<TimeLimitObjective>();
    first->idKey = "TimeLimit0";
    const auto second = std::make_shared<CollectionObjective>();
    second->idKey = "Collections0";
    const auto third = std::make_shared<TimeLimitObjective>();
    third->idKey = "TimeLimit1";
    // Given an id to leave out, the conversion drops the objective with that id and the null entry
    // as well, keeping the rest in order.
    EXPECT_THAT(MultiselectHelper::ConvertType({first, second, third, nullptr}, "Collections0"),
                ElementsAre(std::shared_ptr<CustomElement>(first), std::shared_ptr<CustomElement>(third)));

    auto& object = engine::SceneObject::Create("Lists").AddComponent<CustomObject>();
    object.customConditions = {std::make_shared<CallLimitCondition>(), nullptr};
    object.customConditions[0]->idKey = "CallLimit_0";
    // Without an id to leave out, the null entry keeps its place, so positions still match the
    // original list.
    EXPECT_THAT(MultiselectHelper::ConvertType(object.customConditions),
                ElementsAre(std::shared_ptr<CustomElement>(object.customConditions[0]), nullptr));
    // The search for a free number has to step over the null entry; 0 is taken, so 1 is next.
    EXPECT_EQ(object.GetUnusedID<CustomCondition>("CallLimit_"), "CallLimit_1");
}

TEST_F(CustomObjectTest, AnObjectivesStateTriggerFiresTheActionsOfTheObjectItNames) {
    CustomObject& gate = Make("Gate", {}, {}, {Reporter("Open")});
    auto entry = std::make_shared<CustomRemoteTriggerData>();
    entry->customObjectID = "Gate";
    entry->trigger->targetSpawner = "Gate";
    entry->trigger->triggeredIDs = std::vector<std::string>{"Open"};
    CustomRemoteTrigger remote;
    remote.data = {entry};
    ObjectiveStateTrigger state;
    state.triggerState = GameplayObjectiveState::Completed;
    // An empty remote trigger has no stored form, so this dereference relies on the entry added
    // above.
    state.triggerSerialized = *remote.GetSerialized()->dataSerialized;
    Recorder recorder;
    recorder.Watch(*gate.customActions[0]);
    // Fired directly, without an objective reaching the state. The second call shows that firing
    // does not use the trigger up.
    state.Fire();
    state.Fire();
    EXPECT_THAT(recorder.calls, ElementsAre("+Open", "+Open"));
    // The test supplied only the stored form; the trigger removed here was made from it when the
    // state fired.
    state.trigger->Remove();
}

} // namespace
} // namespace holdvane
