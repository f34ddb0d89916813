/*
 * Randomizes an object's position, rotation or scale, and arms, disarms or cancels the delayed
 * firings of a scripted object's triggers. The three randomizing actions read the transform, draw
 * per axis and write the result back in one go, between a pre and a post event; clearing them
 * raises events alone and leaves the transform as it is. The two trigger actions share Resolve,
 * which turns a key and a list of ids into an object and its triggers. That happens in
 * InitModification, which has to run before applying or clearing: these work on the stored list
 * and look nothing up themselves.
 */
#include "level/scripting/actions/object_actions.h"

#include "engine/core/log.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "level/scripting/custom_object.h"

#include <cmath>

namespace holdvane {

namespace {

/// Resolves a scripting object and its triggers once; the object is the action's own for an empty key.
bool Resolve(CustomAction& action, const std::string& key, const std::optional<std::vector<std::string>>& ids,
             engine::Ref<CustomObject>& object, std::vector<std::shared_ptr<CustomTrigger>>& triggers) {
    // An object found earlier is kept, so the key is read just while the reference is empty.
    if (!object) {
        if (key.empty()) {
            if (action.mySpawner)
                object = *action.mySpawner;
        } else {
            object = CustomObject::FindCustomSpawn(key);
        }
    }
    // On failure the trigger list is left untouched. The callers' lists start out empty, so after
    // a failed first call applying reaches no trigger.
    if (!object)
        return false;
    // Rebuilt from scratch, so that a repeated call doesn't list a trigger twice. Ids that match
    // no trigger are skipped without a message; without an id list the result is an empty list,
    // still reported as success.
    triggers.clear();
    if (ids)
        for (const std::string& id : *ids)
            if (auto trigger = CustomElement::FindTriggerByKey(object.Get(), id))
                triggers.push_back(std::move(trigger));
    return true;
}

} // namespace

// Random position.

void RandomPositionOffsetModification::RandomizedPosition(engine::Transform& transform) {
    engine::Vector3 position = transform.Position();
    const auto axis = [this](const std::shared_ptr<Velmoran::ValueRandomizer>& randomizer, float& value) {
        if (!randomizer)
            return;
        // The cast picks the whole-number draw and cuts the fraction first: 2.9 goes in as 2 and
        // -2.9 as -2. An axis without a randomizer has returned by now and keeps its fraction.
        if (roundToInt)
            value = static_cast<float>(randomizer->RandomizeValue(static_cast<int>(value)));
        else
            value = randomizer->RandomizeValue(value);
    };
    // The order x, y, z is part of the result: the draws come from a seeded stream, so swapping
    // axes would give other positions for the same seed.
    axis(xRandomizer, position.x);
    axis(yRandomizer, position.y);
    axis(zRandomizer, position.z);
    transform.SetPosition(position);
}

void RandomPositionOffsetModification::ApplyModification(TargetObject target,
                                                         const std::shared_ptr<CustomElementParameters>&) {
    // Without a target no events are raised either; clearing has no such check and passes an empty
    // target on to its listeners.
    if (!target)
        return;
    PreApplied.Raise(target);
    RandomizedPosition(target->GetTransform());
    PostApplied.Raise(target);
}

void RandomPositionOffsetModification::ClearModification(TargetObject target,
                                                         const std::shared_ptr<CustomElementParameters>&) {
    PreCleared.Raise(target);
    PostCleared.Raise(target);
}

// Random rotation.

void RandomRotationModification::RandomizedPosition(engine::Transform& transform) {
    // Euler angles read back in 0..360.
    engine::Vector3 angles = transform.EulerAngles();
    const auto axis = [this](const std::shared_ptr<Velmoran::ValueRandomizer>& randomizer, float& value) {
        if (!randomizer)
            return;
        value = randomizer->RandomizeValue(value);
        // Cuts toward zero to a multiple of the step: with a step of 45, 100 gives 45 * 2 = 90 and
        // -100 gives -90. The check also keeps a step of 0 out of the division.
        if (roundUp > 0)
            value = static_cast<float>(roundUp) * std::trunc(value / static_cast<float>(roundUp));
    };
    axis(xRandomizer, angles.x);
    axis(yRandomizer, angles.y);
    axis(zRandomizer, angles.z);
    transform.SetEulerAngles(angles);
}

void RandomRotationModification::ApplyModification(TargetObject target,
                                                   const std::shared_ptr<CustomElementParameters>&) {
    if (!target)
        return;
    PreApplied.Raise(target);
    RandomizedPosition(target->GetTransform());
    PostApplied.Raise(target);
}

void RandomRotationModification::ClearModification(TargetObject target,
                                                   const std::shared_ptr<CustomElementParameters>&) {
    PreCleared.Raise(target);
    PostCleared.Raise(target);
}

// Random scale.

void RandomScaleModification::RandomScale(engine::Transform& transform) {
    // The local scale is used, so the parents' scale still multiplies the result. Applying again
    // draws from the scale the last application left, so changes can build up.
    engine::Vector3 scale = transform.LocalScale();
    if (xRandomizer)
        scale.x = xRandomizer->RandomizeValue(scale.x);
    if (yRandomizer)
        scale.y = yRandomizer->RandomizeValue(scale.y);
    if (zRandomizer)
        scale.z = zRandomizer->RandomizeValue(scale.z);
    transform.SetLocalScale(scale);
}

void RandomScaleModification::ApplyModification(TargetObject target, const std::shared_ptr<CustomElementParameters>&) {
    if (!target)
        return;
    PreApplied.Raise(target);
    RandomScale(target->GetTransform());
    PostApplied.Raise(target);
}

void RandomScaleModification::ClearModification(TargetObject target, const std::shared_ptr<CustomElementParameters>&) {
    PreCleared.Raise(target);
    PostCleared.Raise(target);
}

// Arming triggers.

bool InitTriggerModification::FindSpawnerInstance() {
    return Resolve(*this, targetSpawner, triggerIDs, targetSpawnerInstance, triggers);
}

void InitTriggerModification::InitModification() {
    // A missing object is logged and nothing more: applying still raises its events, with no
    // trigger to arm between them.
    if (!FindSpawnerInstance())
        engine::LogError("FAILED TO FIND TARGET SPAWNER FOR TRIGGER {} / {}", idKey, targetSpawner);
}

void InitTriggerModification::InitTriggers(bool apply) {
    // The loop runs over a copy, because arming a trigger may run other code: if that led back to
    // FindSpawnerInstance, `triggers` would be cleared under the loop. The copied pointers also
    // keep the triggers alive until it ends.
    const auto list = triggers;
    for (const auto& trigger : list) {
        if (apply)
            trigger->InitTrigger();
        else
            trigger->ClearTrigger();
    }
}

void InitTriggerModification::ApplyModification(TargetObject target, const std::shared_ptr<CustomElementParameters>&) {
    PreApplied.Raise(target);
    InitTriggers(true);
    PostApplied.Raise(target);
}

void InitTriggerModification::ClearModification(TargetObject target, const std::shared_ptr<CustomElementParameters>&) {
    PreCleared.Raise(target);
    InitTriggers(false);
    PostCleared.Raise(target);
}

// Follows a changed object id, so that a lookup still to come uses the new key; a key that names
// another object is left alone.
void InitTriggerModification::UpdateTargetIDs(const std::string& oldId, const std::string& newId) {
    if (targetSpawner == oldId)
        targetSpawner = newId;
}

// Cancelling delayed firings.

bool ResetTriggerCallsModification::FindSpawnerInstance() {
    return Resolve(*this, targetSpawner, triggerIDs, targetSpawnerInstance, triggers);
}

void ResetTriggerCallsModification::InitModification() {
    if (!FindSpawnerInstance())
        engine::LogError("FAILED TO FIND TARGET SPAWNER FOR TRIGGER");
}

void ResetTriggerCallsModification::ResetDelayedCalls() {
    // The object holds the delayed calls, not the trigger, so without an object there is nothing
    // to cancel.
    if (!targetSpawnerInstance)
        return;
    for (const auto& trigger : triggers)
        targetSpawnerInstance->RemoveAllDelayedCalls(*trigger);
}

void ResetTriggerCallsModification::ApplyModification(TargetObject target,
                                                      const std::shared_ptr<CustomElementParameters>&) {
    PreApplied.Raise(target);
    ResetDelayedCalls();
    PostApplied.Raise(target);
}

// Clearing cancels as well; it doesn't bring back the calls that applying removed.
void ResetTriggerCallsModification::ClearModification(TargetObject target,
                                                      const std::shared_ptr<CustomElementParameters>&) {
    PreCleared.Raise(target);
    ResetDelayedCalls();
    PostCleared.Raise(target);
}

void ResetTriggerCallsModification::UpdateTargetIDs(const std::string& oldId, const std::string& newId) {
    if (targetSpawner == oldId)
        targetSpawner = newId;
}

// Descriptions.

void RandomPositionOffsetModification::Describe(engine::TypeBuilder<RandomPositionOffsetModification>& type) {
    // Type and fields are registered under text names, separate from the C++ ones: renaming a
    // member leaves its registered name as it is.
    type.Name("Holdvane.RandomPositionOffsetModification");
    type.Base<CustomAction>();
    type.Field("xRandomizer", &RandomPositionOffsetModification::xRandomizer);
    type.Field("yRandomizer", &RandomPositionOffsetModification::yRandomizer);
    type.Field("zRandomizer", &RandomPositionOffsetModification::zRandomizer);
    type.Field("roundToInt", &RandomPositionOffsetModification::roundToInt);
}

void RandomRotationModification::Describe(engine::TypeBuilder<RandomRotationModification>& type) {
    type.Name("Holdvane.RandomRotationModification");
    type.Base<CustomAction>();
    type.Field("xRandomizer", &RandomRotationModification::xRandomizer);
    type.Field("yRandomizer", &RandomRotationModification::yRandomizer);
    type.Field("zRandomizer", &RandomRotationModification::zRandomizer);
    type.Field("roundUp", &RandomRotationModification::roundUp);
}

void RandomScaleModification::Describe(engine::TypeBuilder<RandomScaleModification>& type) {
    type.Name("Holdvane.RandomScaleModification");
    type.Base<CustomAction>();
    type.Field("xRandomizer", &RandomScaleModification::xRandomizer);
    type.Field("yRandomizer", &RandomScaleModification::yRandomizer);
    type.Field("zRandomizer", &RandomScaleModification::zRandomizer);
}

// The resolved object and the trigger list are not registered, as InitModification works them out
// again from these two fields.
void InitTriggerModification::Describe(engine::TypeBuilder<InitTriggerModification>& type) {
    type.Name("Holdvane.InitTriggerModification");
    type.Base<CustomAction>();
    type.Field("targetSpawner", &InitTriggerModification::targetSpawner);
    type.Field("triggerIDs", &InitTriggerModification::triggerIDs);
}

void ResetTriggerCallsModification::Describe(engine::TypeBuilder<ResetTriggerCallsModification>& type) {
    type.Name("Holdvane.ResetTriggerCallsModification");
    type.Base<CustomAction>();
    type.Field("targetSpawner", &ResetTriggerCallsModification::targetSpawner);
    type.Field("triggerIDs", &ResetTriggerCallsModification::triggerIDs);
}

} // namespace holdvane
