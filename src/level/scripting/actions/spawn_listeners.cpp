/*
 * Ties spawned objects to further actions and listeners. One action walks the live spawns of the
 * spawn actions it resolved and runs its own trigger on them from a routine, while another hooks
 * the listeners found on newly spawned objects and passes its own apply and clear on to them. In
 * the other direction, a component turns trigger contacts into OnApply and OnClear calls, and an
 * action subscribed to such a component's Apply and Clear events runs its trigger with the
 * reported object. Subscriptions made on init, spawn, start or apply have a removing counterpart
 * that must name the same owner.
 */
#include "level/scripting/actions/spawn_listeners.h"

#include "engine/core/log.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/layers.h"
#include "engine/scene/scene_object.h"
#include "foundation/timing/timing_update.h"
#include "level/scripting/actions/spawn_modification.h"
#include "level/scripting/custom_object.h"
#include "level/scripting/spawn_callback_listener.h"
#include "match/rules/collider_broadcast.h"

#include <algorithm>

namespace holdvane {

namespace {

/// The template names of the records, in map order, each once.
std::vector<std::string> NamesOf(const std::map<std::string, std::shared_ptr<SpawnerParameters>>& parameters) {
    std::vector<std::string> names;
    // A null record or one without a name list adds nothing, so the result can be empty; the name
    // checks built on it then match no object.
    for (const auto& [key, record] : parameters)
        if (record && record->objectNames)
            for (const std::string& name : *record->objectNames)
                if (std::ranges::find(names, name) == names.end())
                    names.push_back(name);
    return names;
}

/// Gives an action's own trigger its id and owner and resolves it.
void InitOwnTrigger(CustomAction& action, CustomTrigger& trigger) {
    // An action with the id "Loop" gets a trigger with the id "Loop_Trigger". Both id and owner
    // are in place before InitTrigger runs.
    trigger.idKey = action.idKey + "_Trigger";
    trigger.mySpawner = action.mySpawner;
    trigger.InitTrigger();
}

/// Runs the own trigger's actions on `object` at once, through the object that the trigger targets.
void RunOwnTrigger(CustomTrigger& trigger, bool apply, TargetObject object) {
    // A trigger that finds no object to target is passed over silently.
    if (CustomObject* target = trigger.TargetSpawner())
        target->TriggerActionIDs(trigger, apply, std::move(object), 0);
}

} // namespace

// Iteration.

void SpawnIterationModification::InitModification() {
    spawnModifications = ResolveSpawnActions(mySpawner, spawnerIDs);
    if (trigger)
        InitOwnTrigger(*this, *trigger);
    // A snapshot taken at init: RefreshParameters renews the actions and the records but leaves
    // these names as they are.
    objectNames = NamesOf(parameters);
}

void SpawnIterationModification::RefreshParameters() {
    spawnModifications = ResolveSpawnActions(mySpawner, spawnerIDs);
    RefreshSpawnerParameters(spawnerIDs, spawnModifications, parameters);
}

// PostApplied follows the start of the walk, not its end: IterateObjects yields twice before it
// touches an object and may pause between objects. Handlers of PostApplied can't count on the
// trigger having run.
void SpawnIterationModification::ApplyModification(TargetObject target,
                                                   const std::shared_ptr<CustomElementParameters>&) {
    PreApplied.Raise(target);
    if (mySpawner)
        mySpawner->GetUpdateHost().RunCoroutineOnInstance(IterateObjects(true));
    PostApplied.Raise(target);
}

// The same walk as for apply, with the flag turned: the trigger's actions are cleared on the
// objects that are live when the walk reaches them, which need not be those the apply met.
void SpawnIterationModification::ClearModification(TargetObject target,
                                                   const std::shared_ptr<CustomElementParameters>&) {
    PreCleared.Raise(target);
    if (mySpawner)
        mySpawner->GetUpdateHost().RunCoroutineOnInstance(IterateObjects(false));
    PostCleared.Raise(target);
}

engine::Routine SpawnIterationModification::IterateObjects(bool apply) {
    const engine::LifeToken alive = engine::LifeOf(*this);
    co_yield 0.f;
    co_yield 0.f;
    // Copied: the lists may be rebuilt while this walks them.
    const auto actions = spawnModifications;
    for (const auto& action : actions) {
        // The action may have gone during a pause, and the lookup below reads a member, so the
        // check has to come first.
        if (!alive.IsAlive())
            co_return;
        const auto found = parameters.find(action->idKey);
        if (found == parameters.end() || !found->second || !found->second->tiers)
            continue;
        // Holding the record keeps its tiers valid through the pauses below, even if the map drops
        // or replaces the entry meanwhile.
        const std::shared_ptr<SpawnerParameters> record = found->second;
        // With three tiers, last is 2; with an empty list it is -1 and the loop below doesn't run.
        const int last = static_cast<int>(record->tiers->size()) - 1;
        for (int tier = 0; tier <= last; ++tier) {
            if (!(*record->tiers)[static_cast<std::size_t>(tier)])
                continue;
            for (const TargetObject& object : action->ActiveSpawnsIterator(tier)) {
                if (!alive.IsAlive())
                    co_return;
                if (!object)
                    continue;
                // The names filter the last tier alone. With three tiers, objects of tiers 0 and 1
                // pass under any name and those of tier 2 must be listed; with a single tier, tier
                // 0 is the filtered one.
                if (tier == last && std::ranges::find(objectNames, object->Name()) == objectNames.end())
                    continue;
                if (trigger)
                    RunOwnTrigger(*trigger, apply, object);
                // The yielded value is a point in time, not a length: at 12 s with an interval of
                // 0.5 it is 12.5. Skipped objects cost no pause, and an interval of 0 or less
                // handles the objects without pausing between them.
                if (interval > 0)
                    co_yield Velmoran::TimingUpdate::Now() + interval;
            }
        }
    }
}

// Broadcast.

void SpawnBroadcastModification::Serialize() {
    // Empties both events before the base class does its part. Listeners gathered by HandleSpawned
    // are dropped with them and are hooked again when their object is next reported as spawned.
    Apply.Clear();
    Clear.Clear();
    CustomAction::Serialize();
}

void SpawnBroadcastModification::InitModification() {
    spawnModifications = ResolveSpawnActions(mySpawner, spawnerIDs);
    objectNames = NamesOf(parameters);
    for (const auto& action : spawnModifications) {
        action->Spawned.Add(this, &SpawnBroadcastModification::HandleSpawned);
        action->Despawned.Add(this, &SpawnBroadcastModification::HandleDespawned);
    }
}

void SpawnBroadcastModification::RefreshParameters() {
    spawnModifications = ResolveSpawnActions(mySpawner, spawnerIDs);
    RefreshSpawnerParameters(spawnerIDs, spawnModifications, parameters);
}

// Mirrors the subscriptions of InitModification, handler by handler, so that the spawn actions
// don't call into this action after its end.
void SpawnBroadcastModification::DestroyModification() {
    for (const auto& action : spawnModifications) {
        action->Spawned.Remove(this, &SpawnBroadcastModification::HandleSpawned);
        action->Despawned.Remove(this, &SpawnBroadcastModification::HandleDespawned);
    }
}

// False for a null object as well, which lets the spawn handlers use the object without a check of
// their own.
bool SpawnBroadcastModification::Named(const TargetObject& object) const {
    return object && std::ranges::find(objectNames, object->Name()) != objectNames.end();
}

void SpawnBroadcastModification::HandleSpawned(int, TargetObject object) {
    if (!Named(object))
        return;
    for (const auto& listener : object->GetComponentsInChildren<ISpawnCallbackListener>(engine::Inactive::Include)) {
        // The component is the key under which the handlers are stored, and HandleDespawned
        // removes them by the same key. A listener that is no component has no such key and is
        // left out.
        auto* component = dynamic_cast<engine::Component*>(listener.Get());
        if (!component)
            continue;
        ISpawnCallbackListener* target = listener.Get();
        // The handler holds a bare pointer to the listener, so it must not outlive the listener's
        // component. A null target is dropped here because the listener takes a reference.
        Apply.Add(component, [target](TargetObject with) {
            if (with)
                target->Apply(*with);
        });
        Clear.Add(component, [target](TargetObject with) {
            if (with)
                target->Clear(*with);
        });
    }
}

void SpawnBroadcastModification::HandleDespawned(int, TargetObject object) {
    if (!Named(object))
        return;
    // Inactive children are searched as on spawn; without them, a listener switched off in the
    // meantime would keep its handlers.
    for (const auto& listener : object->GetComponentsInChildren<ISpawnCallbackListener>(engine::Inactive::Include))
        if (auto* component = dynamic_cast<engine::Component*>(listener.Get())) {
            Apply.RemoveAll(component);
            Clear.RemoveAll(component);
        }
}

void SpawnBroadcastModification::ApplyModification(TargetObject target,
                                                   const std::shared_ptr<CustomElementParameters>&) {
    PreApplied.Raise(target);
    OnApply(target);
    PostApplied.Raise(target);
}

void SpawnBroadcastModification::ClearModification(TargetObject target,
                                                   const std::shared_ptr<CustomElementParameters>&) {
    PreCleared.Raise(target);
    OnClear(target);
    PostCleared.Raise(target);
}

// Trigger callback.

void TriggerCallback::OnCreate() {
    vehicleLayer = engine::Layers::Index("FakeCarCollider");
}

void TriggerCallback::OnStart() {
    // An authored rigidbody or collider is kept, and the children are searched only for what is
    // unset. A rigidbody takes precedence: when there is one, the broadcast goes on its object
    // even if a collider is set too.
    if (!rigid)
        rigid = GetComponentInChildren<engine::Rigidbody>(engine::Inactive::Include);
    if (!rigid && !_collider)
        _collider = GetComponentInChildren<engine::Collider>(engine::Inactive::Include);
    if (!rigid && !_collider) {
        engine::LogError("No rigidbody or collider found, can't make collectible");
        return;
    }
    engine::SceneObject& source = rigid ? rigid->Object() : _collider->Object();
    collBroadcast = engine::Ref<ColliderBroadcast>(&source.GetOrAddComponent<ColliderBroadcast>());
    // A direction set to None is never subscribed, so contacts of that kind don't reach this
    // component.
    if (triggerOnEnter != TriggerActionType::None)
        collBroadcast->TriggEnter.Add(this, &TriggerCallback::Entered);
    if (triggerOnExit != TriggerActionType::None)
        collBroadcast->TriggExit.Add(this, &TriggerCallback::Exited);
}

void TriggerCallback::OnDestroy() {
    if (!collBroadcast)
        return;
    // The broadcast may have been on the object before and serve others, so only this component's
    // handlers are taken off. Removal by owner needs no look at which directions were subscribed.
    collBroadcast->TriggEnter.RemoveAll(this);
    collBroadcast->TriggExit.RemoveAll(this);
}

void TriggerCallback::Report(engine::Collider& other, TriggerActionType what) {
    // The layer tested is that of the touching collider's own object, not that of its body.
    if (other.Object().Layer() != vehicleLayer)
        return;
    const engine::Ref<engine::Rigidbody> body = other.AttachedRigidbody();
    // A collider on a child object is reported as the object of its rigidbody, so the actions get
    // the body's object rather than the part that touched. Without a body, the collider's own
    // object is reported.
    const TargetObject reported(body ? &body->Object() : &other.Object());
    if (what == TriggerActionType::Apply)
        OnApply(reported);
    else if (what == TriggerActionType::Clear)
        OnClear(reported);
}

// Callback action.

void SpawnCallbackModification::InitModification() {
    if (trigger)
        InitOwnTrigger(*this, *trigger);
}

void SpawnCallbackModification::ApplyModification(TargetObject target,
                                                  const std::shared_ptr<CustomElementParameters>&) {
    PreApplied.Raise(target);
    if (target)
        if (const engine::Ref<SpawnCallback> callback = target->GetComponent<SpawnCallback>()) {
            callback->Apply.Add(this, &SpawnCallbackModification::Callback_Apply);
            callback->Clear.Add(this, &SpawnCallbackModification::Callback_Clear);
            // One entry goes in per apply and ClearModification takes one out, so two applies and
            // one clear on the same target leave one entry. Targets without a SpawnCallback add
            // none.
            attachedTo.push_back(callback);
        }
    PostApplied.Raise(target);
}

void SpawnCallbackModification::ClearModification(TargetObject target,
                                                  const std::shared_ptr<CustomElementParameters>&) {
    PreCleared.Raise(target);
    if (target)
        if (const engine::Ref<SpawnCallback> callback = target->GetComponent<SpawnCallback>()) {
            callback->Apply.Remove(this, &SpawnCallbackModification::Callback_Apply);
            callback->Clear.Remove(this, &SpawnCallbackModification::Callback_Clear);
            if (const auto found = std::ranges::find(attachedTo, callback); found != attachedTo.end())
                attachedTo.erase(found);
        }
    PostCleared.Raise(target);
}

// The object is the one the callback reports, not the target this action was applied to. Unlike
// RunOwnTrigger, this goes through the owning object itself and doesn't ask the trigger for its
// target.
void SpawnCallbackModification::Callback_Apply(TargetObject object) {
    if (trigger && mySpawner)
        mySpawner->TriggerActionIDs(*trigger, true, std::move(object), 0);
}

void SpawnCallbackModification::Callback_Clear(TargetObject object) {
    if (trigger && mySpawner)
        mySpawner->TriggerActionIDs(*trigger, false, std::move(object), 0);
}

void SpawnCallbackModification::ClearAttachments() {
    for (const auto& callback : attachedTo)
        if (callback) {
            callback->Apply.RemoveAll(this);
            callback->Clear.RemoveAll(this);
        }
    attachedTo.clear();
}

void SpawnCallbackModification::DestroyModification() {
    // Detached first, so that no callback can reach the trigger once it is cleared.
    ClearAttachments();
    if (trigger)
        trigger->ClearTrigger();
}

// Descriptions.

void SpawnIterationModification::Describe(engine::TypeBuilder<SpawnIterationModification>& type) {
    // Lists the authored fields; the resolved actions and the object names are left out because
    // InitModification rebuilds them.
    type.Name("Holdvane.SpawnIterationModification");
    type.Base<CustomAction>();
    type.Field("spawnerIDs", &SpawnIterationModification::spawnerIDs);
    type.Field("trigger", &SpawnIterationModification::trigger);
    type.Field("interval", &SpawnIterationModification::interval);
    type.Field("parameters", &SpawnIterationModification::parameters);
}

void SpawnBroadcastModification::Describe(engine::TypeBuilder<SpawnBroadcastModification>& type) {
    type.Name("Holdvane.SpawnBroadcastModification");
    type.Base<CustomAction>();
    type.Field("spawnerIDs", &SpawnBroadcastModification::spawnerIDs);
    type.Field("parameters", &SpawnBroadcastModification::parameters);
}

void SpawnCallback::Describe(engine::TypeBuilder<SpawnCallback>& type) {
    type.Name("SpawnCallback");
    type.Base<engine::Component>();
}

void TriggerCallback::Describe(engine::TypeBuilder<TriggerCallback>& type) {
    type.Name("TriggerCallback");
    // The base matters to SpawnCallbackModification, which looks for a SpawnCallback on its target
    // and so finds this component. The vehicle layer isn't listed, since OnCreate looks it up.
    type.Base<SpawnCallback>();
    type.Field("rigid", &TriggerCallback::rigid);
    type.Field("_collider", &TriggerCallback::_collider);
    type.Field("collBroadcast", &TriggerCallback::collBroadcast);
    type.Field("triggerOnEnter", &TriggerCallback::triggerOnEnter);
    type.Field("triggerOnExit", &TriggerCallback::triggerOnExit);
}

void SpawnCallbackModification::Describe(engine::TypeBuilder<SpawnCallbackModification>& type) {
    type.Name("Holdvane.SpawnCallbackModification");
    type.Base<CustomAction>();
    type.Field("trigger", &SpawnCallbackModification::trigger);
}

} // namespace holdvane
