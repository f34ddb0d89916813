/*
 * Applies or clears actions by comparing reported car health with a threshold. InitTrigger picks
 * the comparison and subscribes HealthChanged to the damage manager; ClearTrigger unsubscribes it,
 * and HealthChanged calls that itself when `autoStop` is set.
 */
#include "level/scripting/triggers/player_health_trigger.h"

#include "level/scripting/custom_object.h"
#include "vehicle/damage/car_damage.h"

namespace holdvane {

void PlayerHealthTrigger::InitTrigger() {
    if (Initialized)
        return;
    CustomTrigger::InitTrigger();
    if (!Initialized)
        return;
    comparer = Velmoran::CompareOperators::FromType(compareType);
    if (const auto damage = CarDamageManager::Instance())
        damage->CarHealthChange.Add(this, &PlayerHealthTrigger::HealthChanged);
}

void PlayerHealthTrigger::HealthChanged(int, float health) {
    // Health is the left operand: with GreaterEqual and a threshold of 0.5, a health of 0.3
    // selects `failCompare`. A missing comparer also counts as a failure. The car id is ignored,
    // so a report for any car counts.
    const TriggerActionType reaction = comparer && comparer(health, threshold) ? successCompare : failCompare;
    // Returning here skips `autoStop` as well, so an outcome of None keeps the trigger listening.
    if (reaction == TriggerActionType::None || !mySpawner)
        return;
    const bool apply = reaction == TriggerActionType::Apply;
    mySpawner->TriggerActionIDs(*this, apply, {}, apply ? initDelay : clearDelay);
    if (autoStop)
        ClearTrigger();
}

void PlayerHealthTrigger::ClearTrigger() {
    if (!Initialized)
        return;
    Initialized = false;
    if (CarDamageManager::Exists())
        CarDamageManager::Instance()->CarHealthChange.RemoveAll(this);
}

void Describe(engine::TypeBuilder<TriggerActionType>& type) {
    type.Name("Holdvane.TriggerActionType");
    type.Value("None", TriggerActionType::None)
        .Value("Apply", TriggerActionType::Apply)
        .Value("Clear", TriggerActionType::Clear);
}

void PlayerHealthTrigger::Describe(engine::TypeBuilder<PlayerHealthTrigger>& type) {
    type.Name("Holdvane.PlayerHealthTrigger");
    type.Base<CustomTrigger>();
    type.Field("initDelay", &PlayerHealthTrigger::initDelay);
    type.Field("clearDelay", &PlayerHealthTrigger::clearDelay);
    type.Field("threshold", &PlayerHealthTrigger::threshold);
    type.Field("autoStop", &PlayerHealthTrigger::autoStop);
    type.Field("compareType", &PlayerHealthTrigger::compareType);
    type.Field("successCompare", &PlayerHealthTrigger::successCompare);
    type.Field("failCompare", &PlayerHealthTrigger::failCompare);
}

} // namespace holdvane
