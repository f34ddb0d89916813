#include "level/scripting/scripting_types.h"

#include "engine/reflect/type_builder.h"
#include "level/scripting/actions/spawn_modification.h"
#include "level/scripting/conditions/custom_conditions.h"
#include "level/scripting/custom_ease.h"
#include "level/scripting/custom_element.h"
#include "level/scripting/custom_object.h"
#include "level/scripting/custom_point.h"
#include "level/scripting/custom_remote_trigger.h"
#include "level/scripting/preset_custom_object_config_node.h"
#include "level/scripting/triggers/collection_callback_trigger.h"
#include "level/scripting/triggers/collider_trigger.h"
#include "level/scripting/triggers/event_trigger.h"
#include "level/scripting/triggers/local_callback_trigger.h"
#include "level/scripting/triggers/player_health_trigger.h"
#include "level/scripting/triggers/spawn_trigger.h"
// ACTION_INCLUDES

namespace holdvane {

namespace {

template <class T>
void Entry(ElementTypeTable& table, int number, std::string prefix) {
    table.Add(engine::TypeOf<T>(), number, std::move(prefix));
}

void FillTables() {
    ElementTypeTable& triggers = TriggersData::Table();
    Entry<EventTrigger>(triggers, 0, "EventTrigger_");
    Entry<ColliderTrigger>(triggers, 1, "ColliderTrigger_");
    Entry<LocalCallbackTrigger>(triggers, 2, "LocalCallbackTrigger_");
    Entry<SpawnTrigger>(triggers, 3, "SpawnTrigger_");
    Entry<CollectionCallbackTrigger>(triggers, 4, "CollectionTrigger_");
    Entry<PlayerHealthTrigger>(triggers, 5, "PlayerHealthTrigger_");

    ElementTypeTable& conditions = ConditionsData::Table();
    Entry<RandomChanceCondition>(conditions, 0, "RandomChance_");
    Entry<WorldSectorCondition>(conditions, 1, "WorldSector_");
    Entry<DevicePerformanceCondition>(conditions, 2, "DevicePerformance_");
    Entry<CallLimitCondition>(conditions, 3, "CallLimit_");
    Entry<CallCooldownCondition>(conditions, 4, "CallCooldown_");
    Entry<CollectionCondition>(conditions, 5, "Collection_");

    ElementTypeTable& actions = ActionsData::Table();
    Entry<SpawnModification>(actions, 4, "Spawn_");
    Entry<PresetModification>(actions, 13, "PresetAction_");
    // ACTION_ENTRIES

    // Stand-alone action numbers to the action numbers they stand for.
    ActionsData::StandaloneToActual() = {{0, 0}, {1, 1}, {2, 3}, {3, 6}, {4, 2}, {5, 8}, {6, 9}, {7, 11}, {8, 14}};
}

} // namespace

void RegisterScriptingTypes() {
    engine::TypeRegistry::Add<CustomElementParameters, CustomElement, CustomTrigger, CustomCondition, CustomAction,
                              PresetModification, CustomSpawnSerialized, std::vector<CustomSpawnSerialized>,
                              CustomObject, CustomPoint, ClearConditionBehaviour, PresetCustomObjectConfigNode>();
    engine::TypeRegistry::Add<RandomChanceCondition, WorldAxis, ComparissonType, RangeCondition, WorldSectorCondition,
                              DevicePerformanceCondition, CallLimitCondition, CallCooldownCondition,
                              CollectionCondition>();
    engine::TypeRegistry::Add<EventTypes, EventTrigger, LocalCallbackTypes, CallbackActionType,
                              LocalCallbackTriggerEntry, LocalCallbackTrigger, CollectionCallbackTriggerEntry,
                              CollectionCallbackTrigger, TriggerActionType, PlayerHealthTrigger, SpawnActionType,
                              SpawnerParameters, SpawnTrigger, SpawnModification>();
    engine::TypeRegistry::Add<CustomTriggerShape, CustomTriggerColliderCache, ColliderTrigger, CustomTriggerCollider,
                              CustomRemoteTriggerData, CustomRemoteTrigger, CustomRemoteTriggerSerializable,
                              CustomEaseType, CustomEase, CustomObjectEnabler, CustomDataSerializer>();
    // ACTION_TYPES
    FillTables();
}

} // namespace holdvane
