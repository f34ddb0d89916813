/*
 * Makes the scripted level types known to the engine and gives triggers, conditions and actions
 * their numbers and id prefixes. RegisterScriptingTypes is the one entry point: it hands the types
 * to the type registry in several batches and then calls FillTables. The three number tables
 * belong to TriggersData, ConditionsData and ActionsData, so what is filled in here is shared
 * state that outlives the call. A new trigger, condition or action class needs both steps, a place
 * in a registration batch and a numbered entry in its table.
 */
#include "level/scripting/scripting_types.h"

#include "engine/reflect/type_builder.h"
#include "level/scripting/actions/animation_modification.h"
#include "level/scripting/actions/animation_sequence_modification.h"
#include "level/scripting/actions/gameplay_actions.h"
#include "level/scripting/actions/object_actions.h"
#include "level/scripting/actions/other_actions.h"
#include "level/scripting/actions/spawn_listeners.h"
#include "level/scripting/actions/spawn_modification.h"
#include "level/scripting/conditions/custom_conditions.h"
#include "level/scripting/custom_ease.h"
#include "level/scripting/custom_element.h"
#include "level/scripting/custom_object.h"
#include "level/scripting/custom_point.h"
#include "level/scripting/custom_remote_trigger.h"
#include "level/scripting/lava/lava.h"
#include "level/scripting/patterns/spawn_pattern.h"
#include "level/scripting/patterns/spawn_sequence.h"
#include "level/scripting/preset_custom_object_config_node.h"
#include "level/scripting/triggers/collection_callback_trigger.h"
#include "level/scripting/triggers/collider_trigger.h"
#include "level/scripting/triggers/event_trigger.h"
#include "level/scripting/triggers/local_callback_trigger.h"
#include "level/scripting/triggers/player_health_trigger.h"
#include "level/scripting/triggers/spawn_trigger.h"

namespace holdvane {

namespace {

// The class is given only as the template argument, so a call ties three things together: the
// type, its number and the prefix text. Numbers are written out by hand and do not follow from the
// order of the calls.
template <class T>
void Entry(ElementTypeTable& table, int number, std::string prefix) {
    table.Add(engine::TypeOf<T>(), number, std::move(prefix));
}

// Each of the three tables counts from 0 on its own, so the same number can stand in all of them:
// 3 is SpawnTrigger, CallLimitCondition and AnimationModification. Prefixes are separate too, and
// "Collection_" is used by both a condition and an action.
void FillTables() {
    // Triggers use 0 to 5 without a gap, so 6 is the next free number. A prefix need not repeat
    // the class name: CollectionCallbackTrigger goes by "CollectionTrigger_".
    ElementTypeTable& triggers = TriggersData::Table();
    Entry<EventTrigger>(triggers, 0, "EventTrigger_");
    Entry<ColliderTrigger>(triggers, 1, "ColliderTrigger_");
    Entry<LocalCallbackTrigger>(triggers, 2, "LocalCallbackTrigger_");
    Entry<SpawnTrigger>(triggers, 3, "SpawnTrigger_");
    Entry<CollectionCallbackTrigger>(triggers, 4, "CollectionTrigger_");
    Entry<PlayerHealthTrigger>(triggers, 5, "PlayerHealthTrigger_");

    // Conditions also use 0 to 5. RangeCondition is registered below but has no number here.
    ElementTypeTable& conditions = ConditionsData::Table();
    Entry<RandomChanceCondition>(conditions, 0, "RandomChance_");
    Entry<WorldSectorCondition>(conditions, 1, "WorldSector_");
    Entry<DevicePerformanceCondition>(conditions, 2, "DevicePerformance_");
    Entry<CallLimitCondition>(conditions, 3, "CallLimit_");
    Entry<CallCooldownCondition>(conditions, 4, "CallCooldown_");
    Entry<CollectionCondition>(conditions, 5, "Collection_");

    // Actions use 0 to 24 without a gap, though not in rising order, so look through the whole
    // list before choosing a number; the next free one is 25. The stand-alone map at the end
    // refers to these numbers by value: stand-alone 2 leads to 3, AnimationModification, and
    // stand-alone 4 to 2, RandomRotationModification. Renumbering an action means changing that
    // map as well.
    ElementTypeTable& actions = ActionsData::Table();
    Entry<RandomScaleModification>(actions, 0, "RandomScale_");
    Entry<RandomPositionOffsetModification>(actions, 1, "RandomPositionOffset_");
    Entry<RandomRotationModification>(actions, 2, "RandomRotation_");
    Entry<AnimationModification>(actions, 3, "Animation_");
    Entry<SpawnModification>(actions, 4, "Spawn_");
    Entry<AnimationSequenceModification>(actions, 5, "AnimationSequence_");
    Entry<FollowCollectorModification>(actions, 6, "FollowCollector_");
    Entry<SpawnBroadcastModification>(actions, 7, "SpawnBroadcast_");
    // Numbers 10 and 16 stand here beside the other spawn actions; the count goes on with 8 on the
    // line after them.
    Entry<SpawnIterationModification>(actions, 10, "SpawnIteration_");
    Entry<SpawnCallbackModification>(actions, 16, "SpawnCallback_");
    Entry<HUDMessageModification>(actions, 8, "HUDMessage_");
    Entry<CollectionModification>(actions, 9, "Collection_");
    Entry<TargetPointerModification>(actions, 11, "TargetPointer_");
    Entry<InitTriggerModification>(actions, 12, "InitTrigger_");
    // The action that runs a shared preset has a number like the others, although presets
    // themselves may not be of this class.
    Entry<PresetModification>(actions, 13, "PresetAction_");
    Entry<ResetPointModification>(actions, 14, "RespawnPoints_");
    Entry<TeleportPlayerModification>(actions, 15, "TeleportPlayer_");
    Entry<TimeRewardModification>(actions, 17, "TimeReward_");
    Entry<ResetTriggerCallsModification>(actions, 18, "ResetDelayedCalls_");
    Entry<PowerUpModification>(actions, 19, "PowerUp_");
    Entry<EndGameModification>(actions, 20, "EndGame_");
    Entry<InvulnerabilityModification>(actions, 21, "Invulnerability_");
    Entry<SpawnBotsModification>(actions, 22, "SpawnBots");
    Entry<TimelineModification>(actions, 23, "Timeline");
    Entry<PlayAudioModification>(actions, 24, "PlayAudio");

    // Stand-alone action numbers to the action numbers they stand for.
    ActionsData::StandaloneToActual() = {{0, 0}, {1, 1}, {2, 3}, {3, 6}, {4, 2}, {5, 8}, {6, 9}, {7, 11}, {8, 14}};
}

} // namespace

// Types first, tables second. Every class that FillTables names appears in one of the batches
// here.
void RegisterScriptingTypes() {
    // The shared base classes come in this batch. CustomTrigger, for one, is what the collider and
    // collection triggers name as their base in their own descriptions.
    engine::TypeRegistry::Add<CustomElementParameters, CustomElement, CustomTrigger, CustomCondition, CustomAction,
                              PresetModification, CustomSpawnSerialized, std::vector<CustomSpawnSerialized>,
                              CustomObject, CustomPoint, CustomPointWithScale, ClearConditionBehaviour,
                              PresetCustomObjectConfigNode>();
    // The three lists that a scripted object's template stores as bytes.
    engine::TypeRegistry::Add<std::vector<std::shared_ptr<CustomTrigger>>,
                              std::vector<std::shared_ptr<CustomCondition>>,
                              std::vector<std::shared_ptr<CustomAction>>>();
    engine::TypeRegistry::Add<RandomChanceCondition, WorldAxis, ComparissonType, RangeCondition, WorldSectorCondition,
                              DevicePerformanceCondition, CallLimitCondition, CallCooldownCondition,
                              CollectionCondition>();
    // TriggerActionType is registered here with the health trigger, but the collider trigger's
    // volumes use it too for their enter and exit reactions.
    engine::TypeRegistry::Add<EventTypes, EventTrigger, LocalCallbackTypes, CallbackActionType,
                              LocalCallbackTriggerEntry, LocalCallbackTrigger, CollectionCallbackTriggerEntry,
                              CollectionCallbackTrigger, TriggerActionType, PlayerHealthTrigger, SpawnActionType,
                              SpawnerParameters, SpawnTrigger, SpawnModification>();
    // The vector of CustomTriggerColliderCache is listed as a type of its own because
    // ColliderTrigger writes and reads that whole vector as the root of its binary data.
    engine::TypeRegistry::Add<CustomTriggerShape, CustomTriggerColliderCache, std::vector<CustomTriggerColliderCache>,
                              ColliderTrigger, CustomTriggerCollider, CustomRemoteTriggerData, CustomRemoteTrigger,
                              CustomRemoteTriggerSerializable, CustomEaseType, CustomEase, CustomObjectEnabler,
                              CustomDataSerializer>();
    engine::TypeRegistry::Add<AnimationModTypes, MoveType, AnimationModification, AnimationTransformOverride,
                              SequenceMoveType, MoveTypeRepetition, CustomAnimation, CustomAnimationSequenceEntry,
                              AnimationSequenceModification>();
    engine::TypeRegistry::Add<SpawnPatternData, CustomSpawnPatternData, CustomPointID, CustomSPawnPatternDataID,
                              AICarSetup, AIEntitySetup, CollectionModification, EndGameModification,
                              InvulnerabilityModification, PowerUpModification, HUDMessageModification,
                              PlayAudioModification, SpawnBotsModification, ResetPointModification,
                              FollowCollectorModification>();
    engine::TypeRegistry::Add<RandomPositionOffsetModification, RandomRotationModification, RandomScaleModification,
                              InitTriggerModification, ResetTriggerCallsModification>();
    engine::TypeRegistry::Add<TargetPointerModification, MomentumMode, TeleportPlayerModification, TimelineModification,
                              TimeRewardModificationParameters, TimeRewardModification, StandaloneCondition,
                              ConditionApplication, StandaloneAction>();
    // These two have no number in the tables: they are neither triggers, conditions nor actions
    // there.
    engine::TypeRegistry::Add<LavaInitializer, Lava>();
    engine::TypeRegistry::Add<SpawnPatternType, ArrayTransversionsTypes, RingSpawnPatternData, GridSpawnPatternData,
                              GridMod, GridAdvancedSpawnPatternData, SplineSpawnPatternData, SpawnPattern,
                              SpawnSequenceSubEntry, SpawnSequenceEntry, SpawnSequence, AlternativeSpawnSequence,
                              SpawnData, SpawnModificationParameters>();
    engine::TypeRegistry::Add<SpawnIterationModification, SpawnBroadcastModification, SpawnCallback, TriggerCallback,
                              SpawnCallbackModification>();
    // Runs last, so that each type put into a table has already been registered.
    FillTables();
}

} // namespace holdvane
