/*
 * Runs a scripted object from registration to firing: a shared map from id to object lets commands
 * and other objects find it, and a startup routine readies its presets, triggers and actions. A
 * firing enters through `TriggerActionIDs`, which either queues it as a delayed call or checks the
 * trigger's conditions, collects the targets and applies or clears the chosen actions on them.
 * Delayed calls wait in a per-trigger list and come back through the same method with a delay of
 * 0. Elements exist as live lists and as packed bytes; `EditorSerialize` must refresh the bytes
 * before the object is copied, and `LocalDeserialize` turns them back into live elements.
 */
#include "level/scripting/custom_object.h"

#include "engine/core/log.h"
#include "engine/physics/rigidbody.h"
#include "engine/reflect/copy.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene_object.h"
#include "foundation/timing/timing_fixed_update.h"
#include "foundation/timing/timing_update.h"
#include "framework/config/config.h"
#include "framework/core/core.h"
#include "framework/serialization/binary_serializer.h"
#include "framework/util/text_utility.h"
#include "level/scripting/custom_point.h"
#include "level/scripting/preset_custom_object_config_node.h"
#include "level/scripting/triggers/local_callback_trigger.h"
#include "progression/loot/custom_random.h"

#include <algorithm>
#include <charconv>

namespace holdvane {

using Velmoran::Split;

namespace {

/// The stem that an object's name gives its ids: "Platform_3" gives "Platform_", "Door (3)" "Door ", "Box(1)"
/// "Box"; a nameless object is a "CustomSpawn_".
std::string IdStem(const std::string& name) {
    // The order of the tests decides the stem: an underscore wins over a space, and a space over a
    // bracket. "My Door_2 (1)" therefore gives "My Door_", not "My ".
    if (name.empty() || name == "GameObject")
        return "CustomSpawn_";
    if (const auto at = name.find('_'); at != std::string::npos)
        return name.substr(0, at + 1);
    if (const auto at = name.find(' '); at != std::string::npos)
        return name.substr(0, at + 1);
    if (const auto at = name.find('('); at != std::string::npos)
        return name.substr(0, at);
    return name;
}

template <class List>
void PointAt(List& list, CustomObject* spawner) {
    for (const auto& element : list)
        if (element)
            element->mySpawner = spawner;
}

// Gives the position of the first element with that id, so a later duplicate is not found by key.
// Empty slots are passed over but still count in the position; -1 means no match.
template <class List>
int IndexOf(const List& list, const std::string& key) {
    for (std::size_t index = 0; index < list.size(); ++index)
        if (list[index] && list[index]->idKey == key)
            return static_cast<int>(index);
    return -1;
}

// Absent and zero-length bytes both mean an empty list, so the serializer is not asked to read
// them.
template <class T>
std::vector<std::shared_ptr<T>> ReadList(const std::optional<engine::Bytes>& bytes) {
    if (!bytes || bytes->empty())
        return {};
    return Velmoran::BinarySerializer::Deserialize<std::vector<std::shared_ptr<T>>>(*bytes);
}

} // namespace

// The registry.

engine::Ref<CustomObject> CustomObject::FindCustomSpawn(const std::string& id) {
    // A present entry can still hold a reference whose object is gone, so callers test the result
    // itself.
    const auto found = customObjects.find(id);
    return found == customObjects.end() ? engine::Ref<CustomObject>() : found->second;
}

// Overwrites whatever the id held before; `RegisterID` looks for a live holder before it comes
// here. The event is raised after the entry is stored, so a listener can already find the object
// by its id.
void CustomObject::NewCustomObject(const std::string& id, CustomObject& object) {
    customObjects[id] = object;
    CustomObjectRegistered.Raise(object);
}

void CustomObject::RemoveCustomObject(const std::string& id) {
    customObjects.erase(id);
}

// Takes text of the form "object/trigger:word/delay", where the delay may be left out.
// "Platform_3/open:apply/1.5" fires trigger "open" of "Platform_3" as an apply after 1.5 seconds.
// A wrong shape, an unknown object or trigger, or a word other than apply or clear (in either
// case) ends it silently. The firing has no caller, and the trigger's conditions still apply.
void CustomObject::TriggerCommand(std::string_view text) {
    const auto halves = Split(text, ':');
    if (halves.size() != 2)
        return;
    const auto names = Split(halves[0], '/');
    if (names.size() != 2)
        return;
    const engine::Ref<CustomObject> object = FindCustomSpawn(std::string(names[0]));
    if (!object)
        return;
    const int index = object->FindTriggerByKey(std::string(names[1]));
    if (index < 0)
        return;
    const auto words = Split(halves[1], '/');
    std::string word(words[0]);
    std::ranges::transform(word, word.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    if (word != "APPLY" && word != "CLEAR")
        return;
    float delay = 0;
    if (words.size() > 1) {
        const std::string_view piece = words[1];
        // The whole piece must be a number: "1.5s" stops before the "s" and so counts as 0, which
        // fires at once.
        const auto [end, error] = std::from_chars(piece.data(), piece.data() + piece.size(), delay);
        if (error != std::errc() || end != piece.data() + piece.size())
            delay = 0;
    }
    // This shared pointer keeps the trigger alive during the firing, even if an action changes the
    // object's trigger list.
    const std::shared_ptr<CustomTrigger> trigger = object->customTriggers[static_cast<std::size_t>(index)];
    object->TriggerActionIDs(*trigger, word == "APPLY", {}, delay);
}

// Copies the scene object through its packed bytes, so the live lists are packed first. The copy
// starts inactive with the source's id, and it must know its origin and hold its own elements
// before it is enabled, because registering then gives it a new id and rewrites the references to
// the source.
engine::Ref<CustomObject> CustomObject::Duplicate(CustomObject& source) {
    source.EditorSerialize();
    engine::SceneObject& original = source.Object();
    original.SetActive(false);
    engine::SceneObject& made = engine::Instantiate(original, {.active = false});
    // The source is enabled again before the copy, so that it retakes its id and the copy is the
    // one that finds the id taken.
    original.SetActive(true);
    const engine::Ref<CustomObject> copy = made.GetComponent<CustomObject>();
    if (!copy)
        return {};
    copy->wasDuplicated = true;
    copy->sourceName = source.IdKey();
    copy->LocalDeserialize();
    made.SetActive(true);
    // Covers a copy whose id is empty, which `OnEnable` leaves unregistered; for one already
    // registered it changes nothing.
    copy->RegisterID();
    return copy;
}

// Fetched on first need and tried again on later calls while the configuration is not there. The
// node is filtered once, right after it is fetched.
std::shared_ptr<PresetCustomObjectConfigNode> CustomObject::PresetConfig() {
    if (!presetConfig && Velmoran::Core::Config) {
        presetConfig = Velmoran::Core::Config->GetConfigNode<PresetCustomObjectConfigNode>(
            PresetCustomObjectConfigNode::configKey);
        if (presetConfig)
            presetConfig->KeepScriptingActionsOnly();
    }
    return presetConfig;
}

// Ids.

void CustomObject::SetIdKey(std::string id) {
    // Renames the object and moves its registry entry. With no earlier id it sets just the name
    // and the id, and leaves the entry to `RegisterID`.
    if (id == idKey)
        return;
    const std::string old = idKey;
    Object().SetName(id);
    idKey = id;
    if (old.empty())
        return;
    // The old id may belong to another object, as when a duplicate still carries its source's id,
    // so the entry goes only if it points here.
    if (const auto found = customObjects.find(old); found != customObjects.end() && found->second.Get() == this)
        customObjects.erase(found);
    NewCustomObject(id, *this);
    // A duplicate's new id is no rename of the source, so no event is raised and others keep
    // pointing at the source. Only the duplicate's own references to the source are turned towards
    // itself.
    if (wasDuplicated) {
        UpdateTriggerTargets(sourceName, id);
        wasDuplicated = false;
    } else {
        IdKeyModified.Raise(old, id);
    }
}

// Counts up from 0 to the first number that the registry lacks: an object named "Platform_7" gets
// "Platform_2" when "Platform_0" and "Platform_1" are taken. An entry whose object is gone still
// counts as taken here.
std::string CustomObject::GetUnusedID() const {
    const std::string stem = IdStem(Object().Name());
    for (int number = 0;; ++number) {
        std::string candidate = stem + std::to_string(number);
        if (!customObjects.contains(candidate))
            return candidate;
    }
}

// Repeats until the registry points here. If "Door_0" is held by another live object, `SetIdKey`
// takes and registers "Door_1", and the next pass finds this object there and returns. An empty id
// is first given a value, and the next pass registers it below. An entry whose object is gone is
// taken over. Calling it again is harmless.
void CustomObject::RegisterID() {
    for (;;) {
        if (const auto found = customObjects.find(idKey); found != customObjects.end() && found->second) {
            if (found->second.Get() == this)
                return;
            SetIdKey(GetUnusedID());
            continue;
        }
        if (idKey.empty()) {
            SetIdKey(GetUnusedID());
            continue;
        }
        NewCustomObject(idKey, *this);
        return;
    }
}

// Loading and storing.

void CustomObject::Deserialize(const CustomSpawnSerialized& record) {
    // Each object works on elements of its own, so that counts and subscriptions never reach a later copy.
    const CustomSpawnSerialized own = engine::DeepCopy(record);
    customTriggers = own.customTriggers;
    customConditions = own.customConditions;
    customActions = own.customActions;
    requiresRigidbody = own.requiresRigidbody;
    position = own.position;
    rotation = own.rotation;
    // A record's id goes through the registry as if it were new, so that a taken id is replaced.
    idKey.clear();
    // The name is set before registering because `GetUnusedID` builds a replacement id from it.
    Object().SetName(own.idKey);
    idKey = own.idKey;
    RegisterID();
    DeserializeElements();
    GetTransform().SetPose(position.ToVector3(), rotation.ToQuaternion());
    Object().SetName(idKey);
    Initialize();
}

CustomSpawnSerialized CustomObject::GetSerializableVersion() {
    // Lets the elements pack their own data before the lists are copied. The record shares its
    // elements with this object, which is why `Deserialize` works on a deep copy.
    SerializeElements();
    CustomSpawnSerialized record;
    record.position = position;
    record.rotation = rotation;
    record.idKey = idKey;
    record.requiresRigidbody = requiresRigidbody;
    record.customTriggers = customTriggers;
    record.customConditions = customConditions;
    record.customActions = customActions;
    return record;
}

// The reverse of `EditorSerialize`: the live lists are replaced by new elements read from the
// bytes, so changes made since the last packing are lost.
void CustomObject::LocalDeserialize() {
    customTriggers = ReadList<CustomTrigger>(customTriggersSerialized);
    customConditions = ReadList<CustomCondition>(customConditionsSerialized);
    customActions = ReadList<CustomAction>(customModificationsSerialized);
    DeserializeElements();
}

void CustomObject::EditorSerialize() {
    SerializeElements();
    customTriggersSerialized = Velmoran::BinarySerializer::Serialize(customTriggers);
    customConditionsSerialized = Velmoran::BinarySerializer::Serialize(customConditions);
    customModificationsSerialized = Velmoran::BinarySerializer::Serialize(customActions);
}

// Restores the owner pointers alone, without the rebuilding that `DeserializeElements` also does.
void CustomObject::ReattachMyselfToCustomData() {
    PointAt(customTriggers, this);
    PointAt(customConditions, this);
    PointAt(customActions, this);
}

void CustomObject::ReattachTransforms() {
    for (const auto& trigger : customTriggers)
        if (trigger)
            trigger->ReattachTransform();
    for (const auto& action : customActions)
        if (action)
            action->ReattachTransform();
    for (const auto& condition : customConditions)
        if (condition)
            condition->ReattachTransform();
}

void CustomObject::SerializeElements() {
    for (const auto& trigger : customTriggers)
        if (trigger)
            trigger->Serialize();
    for (const auto& condition : customConditions)
        if (condition)
            condition->Serialize();
    for (const auto& action : customActions)
        if (action)
            action->Serialize();
}

void CustomObject::DeserializeElements() {
    const auto each = [this](auto& list) {
        for (const auto& element : list) {
            if (!element)
                continue;
            // The owner is set first so that `Deserialize` can use it. Elements further on may not
            // have theirs yet at that moment.
            element->mySpawner = this;
            element->Deserialize();
        }
    };
    each(customTriggers);
    each(customConditions);
    each(customActions);
}

// If "Door_0" is copied as "Door_1", a trigger of the copy that named "Door_0" now names "Door_1".
// Names of other objects stay as they are.
void CustomObject::UpdateTriggerTargets(const std::string& oldId, const std::string& newId) {
    for (const auto& trigger : customTriggers) {
        if (!trigger)
            continue;
        if (trigger->targetSpawner == oldId)
            trigger->targetSpawner = newId;
        if (const auto local = std::dynamic_pointer_cast<LocalCallbackTrigger>(trigger))
            local->UpdateObjectIDs(oldId, newId);
    }
    for (const auto& action : customActions)
        if (action)
            action->UpdateTargetIDs(oldId, newId);
}

// Initialization.

Velmoran::TimingUpdate& CustomObject::GetUpdateHost() {
    // The kind of host is settled when it is first made; a later change of `PreviewMode` has no
    // effect until `RemovePreview` drops the host.
    if (!updateHost)
        updateHost = PreviewMode ? Object().GetOrAddComponent<Velmoran::TimingEditorUpdate>()
                                 : Object().GetOrAddComponent<Velmoran::TimingUpdate>();
    return *updateHost;
}

Velmoran::TimingFixedUpdate& CustomObject::GetPhysicsHost() {
    if (!physicsHost)
        physicsHost = Object().GetOrAddComponent<Velmoran::TimingFixedUpdate>();
    return *physicsHost;
}

void CustomObject::Initialize() {
    GetUpdateHost().RunCoroutineOnInstance(InitRoutine());
}

void CustomObject::RemovePreview() {
    if (updateHost)
        engine::DestroyImmediately(engine::Ref<engine::Component>(*updateHost));
    updateHost = {};
    for (const auto& trigger : customTriggers)
        if (trigger)
            trigger->ClearTrigger();
    for (const auto& action : customActions)
        if (action)
            action->DestroyModification();
}

// The body is kinematic and without gravity, so physics forces do not move the object. An existing
// body is reused and set the same way.
void CustomObject::ApplyRigidbody() {
    if (!requiresRigidbody)
        return;
    engine::Rigidbody& body = Object().GetOrAddComponent<engine::Rigidbody>();
    body.SetKinematic(true);
    body.SetUseGravity(false);
    body.SetInterpolation(engine::RigidbodyInterpolation::None);
    myRigidbody = body;
}

engine::Routine CustomObject::InitRoutine() {
    // The yielded value is a point in time, as in `DelayedFire`, so 0 is already due and the rest
    // runs when the host next resumes the routine.
    co_yield 0.f;
    ApplyRigidbody();
    RegisterID();
    // Presets take their own copies before the triggers resolve their actions, as a trigger's
    // look-up can reach into a preset; otherwise it could keep hold of the shared configured
    // action.
    for (const auto& action : customActions)
        if (const auto preset = std::dynamic_pointer_cast<PresetModification>(action))
            preset->Instantiate();
    // Copies, since an initialization may arm or disarm other triggers of this object.
    const auto triggers = customTriggers;
    // Triggers without `AutoInit` stay detached here until something else initializes them.
    for (const auto& trigger : triggers)
        if (trigger && trigger->AutoInit)
            trigger->InitTrigger();
    const auto actions = customActions;
    for (const auto& action : actions)
        if (action)
            action->InitModification();
}

// The fire path.

void CustomObject::TriggerActionIDs(CustomTrigger& trigger, bool apply, TargetObject caller, float delay) {
    // Comes before the delay and the conditions, so even a firing that is then refused cancels the
    // pending ones.
    if (trigger.StopPreviousDelayedCalls)
        RemoveAllDelayedCalls(trigger);
    // A delayed firing is merely noted. Conditions, random choice and targets are worked out when
    // it falls due, from the state at that time.
    if (delay > 0) {
        auto call = std::make_shared<DelayedEnumeratorController>();
        call->trigger = &trigger;
        call->apply = apply;
        call->go = caller;
        call->delay = delay;
        // Listed before the routine starts, because the routine goes on only if it finds its call
        // in this list.
        delayedCalls[&trigger].push_back(call);
        call->instance = GetUpdateHost().RunCoroutineOnInstance(DelayedFire(call));
        return;
    }
    if (!trigger.CheckConditions(apply))
        return;
    // A copy, so that an action which changes the trigger's list does not disturb the loop below.
    std::vector<std::shared_ptr<CustomAction>> chosen = trigger.actions;
    std::size_t count = chosen.size();
    // Shuffles by giving each slot a random number and sorting on it, then runs the first
    // `RandomizeAmount`. With draws 0.7, 0.1, 0.9, 0.4 and an amount of 2, the second and fourth
    // actions run, in that order. Empty slots are drawn too and can use up part of the amount.
    if (trigger.RandomizeTriggerCalls) {
        engine::Random& random = CustomRandom::GetRandom("CO_" + idKey, true);
        std::vector<std::pair<float, std::shared_ptr<CustomAction>>> drawn;
        drawn.reserve(chosen.size());
        for (const auto& action : chosen)
            drawn.emplace_back(random.Value(), action);
        std::ranges::stable_sort(drawn, {}, &std::pair<float, std::shared_ptr<CustomAction>>::first);
        for (std::size_t index = 0; index < drawn.size(); ++index)
            chosen[index] = drawn[index].second;
        // A negative amount is raised to 0 before the cast, which would otherwise turn it into a
        // huge number and run everything. An amount above the list's size runs the whole list.
        count = std::min(count, static_cast<std::size_t>(std::max(trigger.RandomizeAmount, 0)));
    }
    // Collected once and shared by all chosen actions, so a target that one action creates is not
    // seen by the next. An empty list means that no action runs.
    const std::vector<TargetObject> targets = trigger.GetTargets(trigger.BlockCallerObject ? TargetObject() : caller);
    for (std::size_t index = 0; index < count; ++index) {
        const std::shared_ptr<CustomAction>& action = chosen[index];
        if (!action)
            continue;
        // Stays null when the trigger keeps no parameters for this action's id.
        std::shared_ptr<CustomElementParameters> bag;
        if (trigger.actionParameters)
            if (const auto found = trigger.actionParameters->find(action->idKey);
                found != trigger.actionParameters->end())
                bag = found->second;
        // One action goes through all targets before the next action starts.
        for (const TargetObject& target : targets) {
            if (apply)
                action->ApplyModification(target, bag);
            else
                action->ClearModification(target, bag);
        }
    }
}

// The routine holds its call weakly: the call holds the routine, and a call dropped with the routine still waiting
// would otherwise keep both alive for good.
engine::Routine CustomObject::DelayedFire(std::weak_ptr<DelayedEnumeratorController> pending) {
    // The due time counts from the routine's first step, and the strong reference is released
    // before the wait.
    float due = 0;
    if (const auto call = pending.lock())
        due = Velmoran::TimingUpdate::Now() + call->delay;
    co_yield due;
    // Held until the end, so the call outlives its removal from the list while it fires.
    const std::shared_ptr<DelayedEnumeratorController> call = pending.lock();
    if (!call)
        co_return;
    // A cancelled call is no longer listed, and must not fire even if its routine was not stopped.
    const auto calls = delayedCalls.find(call->trigger);
    if (calls == delayedCalls.end() || std::ranges::find(calls->second, call) == calls->second.end())
        co_return;
    // The delay of 0 takes the immediate path, so the call is not queued again. It is removed
    // afterwards, which does nothing if the firing has already emptied the list.
    TriggerActionIDs(*call->trigger, call->apply, call->go, 0);
    RemoveDelayedCall(*call->trigger, *call);
}

void CustomObject::RemoveAllDelayedCalls(const CustomTrigger& trigger) {
    const auto found = delayedCalls.find(&trigger);
    if (found == delayedCalls.end())
        return;
    // Routines can be stopped only while the host exists; clearing the list cancels the calls
    // either way. The trigger's empty entry remains in the map.
    for (const auto& call : found->second)
        if (updateHost && call->instance)
            updateHost->KillCoroutineOnInstance(call->instance);
    found->second.clear();
}

void CustomObject::RemoveDelayedCall(const CustomTrigger& trigger, const DelayedEnumeratorController& call) {
    const auto found = delayedCalls.find(&trigger);
    if (found == delayedCalls.end())
        return;
    // Matched by address, so other calls of the same trigger stay pending.
    std::erase_if(found->second, [&](const auto& pending) { return pending.get() == &call; });
}

std::size_t CustomObject::PendingDelayedCalls(const CustomTrigger& trigger) {
    const auto found = delayedCalls.find(&trigger);
    return found == delayedCalls.end() ? 0 : found->second.size();
}

void CustomObject::PurgeDelayedCalls() {
    for (const auto& trigger : customTriggers)
        if (trigger) {
            RemoveAllDelayedCalls(*trigger);
            // The map is keyed by the trigger's address, which a later trigger could be given
            // again, so the entry itself goes too.
            delayedCalls.erase(trigger.get());
        }
}

// Index look-ups.

int CustomObject::FindTriggerByKey(const std::string& key) const {
    return IndexOf(customTriggers, key);
}

int CustomObject::FindConditionByKey(const std::string& key) const {
    return IndexOf(customConditions, key);
}

int CustomObject::FindModificationByKey(const std::string& key) const {
    return IndexOf(customActions, key);
}

// Lifetime.

void CustomObject::OnEnable() {
    PresetConfig();
    // An object without an id waits for `Deserialize`, `Duplicate` or the startup routine to
    // register it.
    if (!idKey.empty())
        RegisterID();
}

void CustomObject::OnDisable() {
    // Works on copies, since detaching one element may change the lists.
    const auto triggers = customTriggers;
    for (const auto& trigger : triggers)
        if (trigger)
            trigger->ClearTrigger();
    const auto actions = customActions;
    for (const auto& action : actions)
        if (action)
            action->DestroyModification();
    // The entry goes only if it is this object's own. The id itself is kept, so enabling takes it
    // back, or picks a new one if another object has it by then.
    if (const auto found = customObjects.find(idKey); found != customObjects.end() && found->second.Get() == this)
        customObjects.erase(found);
}

void CustomObject::OnDestroy() {
    // Must come before the lists are cleared: it finds the delayed calls by walking the triggers.
    PurgeDelayedCalls();
    customTriggers.clear();
    customConditions.clear();
    customActions.clear();
}

// Descriptions.

void CustomSpawnSerialized::Describe(engine::TypeBuilder<CustomSpawnSerialized>& type) {
    type.Name("Holdvane.CustomSpawnSerialized");
    type.Field("position", &CustomSpawnSerialized::position);
    type.Field("rotation", &CustomSpawnSerialized::rotation);
    type.Field("idKey", &CustomSpawnSerialized::idKey);
    type.Field("requiresRigidbody", &CustomSpawnSerialized::requiresRigidbody);
    type.Field("customTriggers", &CustomSpawnSerialized::customTriggers);
    type.Field("customConditions", &CustomSpawnSerialized::customConditions);
    type.Field("customActions", &CustomSpawnSerialized::customActions);
}

void CustomPoint::Describe(engine::TypeBuilder<CustomPoint>& type) {
    type.Name("Holdvane.CustomPoint");
    type.Field("position", &CustomPoint::position);
    type.Field("rotation", &CustomPoint::rotation);
}

void CustomPointWithScale::Describe(engine::TypeBuilder<CustomPointWithScale>& type) {
    type.Name("Holdvane.CustomPointWithScale");
    // Brings in the position and rotation described for `CustomPoint`.
    type.Base<CustomPoint>();
    type.Field("scale", &CustomPointWithScale::scale);
}

// Describes the packed bytes and not the live lists, so element changes are carried along only
// after `EditorSerialize` has run.
void CustomObject::Describe(engine::TypeBuilder<CustomObject>& type) {
    type.Base<engine::Component>();
    type.Field("requiresRigidbody", &CustomObject::requiresRigidbody);
    type.Field("idKey", &CustomObject::idKey);
    type.Field("customTriggersSerialized", &CustomObject::customTriggersSerialized);
    type.Field("customConditionsSerialized", &CustomObject::customConditionsSerialized);
    type.Field("customModificationsSerialized", &CustomObject::customModificationsSerialized);
}

} // namespace holdvane
