/*
 * Fires a trigger from the events of spawn actions, filtered by tier and object name. InitTrigger
 * resolves the listed ids to actions and subscribes the matching SpawnerParameters to the events
 * they react to. A report goes through OnApply or OnClear to the filter in Passes, which lets the
 * entry raise its own Apply or Clear event, and the trigger answers that with Fire.
 * RefreshParameters keeps the parameter map in step with the listed ids, separately from this
 * run-time path.
 */
#include "level/scripting/triggers/spawn_trigger.h"

#include "engine/core/log.h"
#include "engine/scene/scene_object.h"
#include "level/scripting/actions/spawn_modification.h"
#include "level/scripting/custom_object.h"

#include <algorithm>

namespace holdvane {

namespace {

// An empty object gives an empty name, so the callers can log or compare it without a check.
std::string NameOf(const TargetObject& object) {
    return object ? object->Name() : std::string();
}

/// Subscribes `parameters` to one event of the spawn action by the reaction it asks for.
void Follow(SpawnActionType reaction, engine::Event<int, TargetObject>& source, SpawnerParameters& parameters) {
    // A reaction of None subscribes nothing. The address of `parameters` is the key by which
    // ClearTrigger removes the subscription.
    if (reaction == SpawnActionType::Apply)
        source.Add(&parameters, &SpawnerParameters::OnApply);
    else if (reaction == SpawnActionType::Clear)
        source.Add(&parameters, &SpawnerParameters::OnClear);
}

} // namespace

bool SpawnerParameters::Passes(int tier, const TargetObject& object, bool clearing) const {
    // Without a tier list the count is 0, so every report is logged as out of range and rejected.
    const int count = tiers ? static_cast<int>(tiers->size()) : 0;
    if (tier < 0 || tier >= count) {
        if (clearing)
            engine::LogError("SPAWNER TRIGGER ERROR: Tier out of range on {} / mod: {} / tier: {}", NameOf(object),
                             mod ? mod->idKey : std::string(), tier);
        else
            engine::LogError("SPAWNER TRIGGER ERROR: Tier out of range on {} / tier: {}", NameOf(object), tier);
        return false;
    }
    // A tier that is switched off is rejected without a log message, unlike one out of range.
    if (!(*tiers)[static_cast<std::size_t>(tier)])
        return false;
    // The last tier also needs a listed name. With 3 tiers, 0 and 1 pass on their flag alone,
    // while 2 passes only if the object's name is in `objectNames`; with no name list it never
    // passes.
    if (tier == count - 1)
        return objectNames && std::ranges::find(*objectNames, NameOf(object)) != objectNames->end();
    return true;
}

void SpawnerParameters::OnApply(int tier, TargetObject object) {
    if (Passes(tier, object, false))
        Apply.Raise(object);
}

void SpawnerParameters::OnClear(int tier, TargetObject object) {
    if (Passes(tier, object, true))
        Clear.Raise(object);
}

void SpawnerParameters::UpdateTiers() {
    // No action, or a negative tier count, leaves an empty list.
    const std::size_t count = mod ? static_cast<std::size_t>(std::max(mod->GetTiersCount(), 0)) : 0;
    if (!tiers)
        tiers.emplace();
    // Existing flags keep their places: {on, off} resized to 4 becomes {on, off, off, off}, and
    // resized to 1 becomes {on}.
    tiers->resize(count, false);
}

std::vector<std::shared_ptr<SpawnModification>>
ResolveSpawnActions(const CustomObject* spawner, const std::optional<std::vector<std::string>>& ids) {
    std::vector<std::shared_ptr<SpawnModification>> found;
    if (!ids)
        return found;
    // The cast drops ids that belong to another kind of action. An id listed twice yields its
    // action twice.
    for (const std::string& key : *ids)
        if (const auto action =
                std::dynamic_pointer_cast<SpawnModification>(CustomElement::FindModificationByKey(spawner, key)))
            found.push_back(action);
    return found;
}

void RefreshSpawnerParameters(const std::optional<std::vector<std::string>>& ids,
                              const std::vector<std::shared_ptr<SpawnModification>>& actions,
                              std::map<std::string, std::shared_ptr<SpawnerParameters>>& parameters) {
    const auto listed = [&](const std::string& key) { return ids && std::ranges::find(*ids, key) != ids->end(); };
    // First pass: drops entries that are no longer listed or are null, and links the others to the
    // action just resolved.
    std::erase_if(parameters, [&](const auto& entry) {
        if (!listed(entry.first))
            return true;
        if (!entry.second)
            return true;
        const auto action = std::ranges::find(actions, entry.first, &SpawnModification::idKey);
        // A listed id that did not resolve this time keeps its entry, and so its settings, if it
        // was linked to an action before; an entry never linked is dropped.
        if (action == actions.end())
            return !entry.second->mod;
        entry.second->mod = *action;
        return false;
    });
    for (const auto& action : actions) {
        // The lookup inserts a null entry for a new key, which is filled below. An entry already
        // there is left alone, and its tiers are not resized here.
        auto& entry = parameters[action->idKey];
        if (entry)
            continue;
        entry = std::make_shared<SpawnerParameters>();
        // Must come before UpdateTiers, which reads the tier count from `mod`.
        entry->mod = action;
        entry->UpdateTiers();
    }
}

void SpawnTrigger::Resolve() {
    spawnModifications = ResolveSpawnActions(mySpawner, spawnerIDs);
}

void SpawnTrigger::Fire(bool apply, TargetObject object) {
    // With no target spawner the report is dropped.
    if (CustomObject* target = TargetSpawner())
        target->TriggerActionIDs(*this, apply, std::move(object), apply ? initDelay : clearDelay);
}

void SpawnTrigger::InitTrigger() {
    if (Initialized)
        return;
    CustomTrigger::InitTrigger();
    if (!Initialized)
        return;
    Resolve();
    for (const auto& action : spawnModifications) {
        const auto found = parameters.find(action->idKey);
        // An action without a parameter entry is not followed at all.
        if (found == parameters.end() || !found->second)
            continue;
        SpawnerParameters& entry = *found->second;
        // `mod` is not a registered field, so the link is made anew at each start.
        entry.mod = action;
        Follow(entry.onPreSpawn, action->PreSpawned, entry);
        Follow(entry.onSpawn, action->Spawned, entry);
        Follow(entry.onPreDespawn, action->PreDespawned, entry);
        Follow(entry.onDespawn, action->Despawned, entry);
        Follow(entry.onCollected, action->Collected, entry);
        Follow(entry.onTriggered, action->Triggered, entry);
        // Second hop: what passed the filter arrives here. The trigger is the key on these two
        // events, whereas the entry is the key on the action's events.
        entry.Apply.Add(this, [this](TargetObject object) { Fire(true, object); });
        entry.Clear.Add(this, [this](TargetObject object) { Fire(false, object); });
    }
}

void SpawnTrigger::ClearTrigger() {
    if (!Initialized)
        return;
    Initialized = false;
    for (const auto& action : spawnModifications) {
        const auto found = parameters.find(action->idKey);
        if (found == parameters.end() || !found->second)
            continue;
        SpawnerParameters& entry = *found->second;
        // Removes the entry from all six events whatever its reactions say, so a reaction edited
        // since the start leaves no subscription behind.
        for (auto* source : {&action->PreSpawned, &action->Spawned, &action->PreDespawned, &action->Despawned,
                             &action->Collected, &action->Triggered})
            source->RemoveAll(&entry);
        entry.Apply.RemoveAll(this);
        entry.Clear.RemoveAll(this);
    }
    // Comes last because the loop above needs the list to find what to unsubscribe from.
    spawnModifications.clear();
}

void SpawnTrigger::RefreshParameters() {
    // The actions must be resolved first, since the refresh links and creates entries from that
    // list.
    Resolve();
    RefreshSpawnerParameters(spawnerIDs, spawnModifications, parameters);
}

// Resizes the entries that RefreshParameters leaves at their old length, for use after an action's
// tier count has changed. An entry with no linked action ends up with no tiers.
void SpawnTrigger::RefreshParametersTiers() {
    for (const auto& [key, entry] : parameters)
        if (entry)
            entry->UpdateTiers();
}

void Describe(engine::TypeBuilder<SpawnActionType>& type) {
    type.Name("Holdvane.SpawnActionType");
    type.Value("None", SpawnActionType::None)
        .Value("Apply", SpawnActionType::Apply)
        .Value("Clear", SpawnActionType::Clear);
}

// The link to the action and the two events are not registered; they are set up at run time.
void SpawnerParameters::Describe(engine::TypeBuilder<SpawnerParameters>& type) {
    type.Name("Holdvane.SpawnerParameters");
    type.Field("tiers", &SpawnerParameters::tiers);
    type.Field("objectNames", &SpawnerParameters::objectNames);
    type.Field("onSpawn", &SpawnerParameters::onSpawn);
    type.Field("onPreSpawn", &SpawnerParameters::onPreSpawn);
    type.Field("onDespawn", &SpawnerParameters::onDespawn);
    type.Field("onPreDespawn", &SpawnerParameters::onPreDespawn);
    type.Field("onCollected", &SpawnerParameters::onCollected);
    type.Field("onTriggered", &SpawnerParameters::onTriggered);
}

// The resolved action list is left out, as Resolve rebuilds it from `spawnerIDs`.
void SpawnTrigger::Describe(engine::TypeBuilder<SpawnTrigger>& type) {
    type.Name("Holdvane.SpawnTrigger");
    type.Base<CustomTrigger>();
    type.Field("spawnerIDs", &SpawnTrigger::spawnerIDs);
    type.Field("initDelay", &SpawnTrigger::initDelay);
    type.Field("clearDelay", &SpawnTrigger::clearDelay);
    type.Field("parameters", &SpawnTrigger::parameters);
}

} // namespace holdvane
