/*
 * Fires a scripted object's actions when collection goals complete. InitTrigger puts itself off
 * until the local car is known, then gives each entry a CollectionCallback watcher, starts it and
 * listens for its result. The result comes back through the entry's CheckResult, which uses its
 * parent pointer to reach the target object. ClearTrigger stops the watchers but keeps them in
 * their entries, so the next InitTrigger uses them again.
 */
#include "level/scripting/triggers/collection_callback_trigger.h"

#include "engine/scene/scene_object.h"
#include "level/scripting/custom_object.h"
#include "match/objectives/gameplay_objectives_container.h"
#include "multiplayer/multiplayer_init_voxel.h"

namespace holdvane {

void CollectionCallbackTriggerEntry::CheckResult(CompareResultType result) {
    if (result == CompareResultType::Fail || !parent)
        return;
    // The caller is left empty, since a completed goal has no object that set it off. An action
    // type other than Apply is passed on as false.
    if (CustomObject* target = parent->TargetSpawner())
        target->TriggerActionIDs(*parent, actionType == CallbackActionType::Apply, {}, callDelay);
}

void CollectionCallbackTrigger::InitTrigger() {
    // A view id of -1 means there is no local car yet. Removing before adding keeps a single
    // subscription when InitTrigger is called repeatedly while waiting.
    if (MultiplayerInitVoxel::GetLocalCarViewID() == -1) {
        MultiplayerInitVoxel::OnLocalPlayerCarRegistered.RemoveAll(this);
        MultiplayerInitVoxel::OnLocalPlayerCarRegistered.Add(this, &CollectionCallbackTrigger::LocalCarRegistered);
        return;
    }
    if (Initialized)
        return;
    CustomTrigger::InitTrigger();
    if (!Initialized || !callbackEntries)
        return;
    for (const auto& entry : *callbackEntries) {
        if (!entry)
            continue;
        // Overwritten on each pass, so after the loop it holds the lookup result of the last entry
        // that is not null. An entry whose object is not found gets no watcher.
        targetObject = FindSourceObject(mySpawner, entry->sourceObject);
        if (!targetObject)
            continue;
        entry->parent = this;
        if (!entry->callbackInstance) {
            engine::Ref<engine::Transform> owner;
            if (mySpawner)
                owner = mySpawner->GetTransform();
            entry->callbackInstance = std::make_shared<CollectionCallback>(entry->callbackData, owner);
        }
        // A watcher that was stopped when the trigger cleared is idle again, whether it starts by itself or not.
        if (entry->callbackInstance->GetState() == GameplayObjectiveState::Idle)
            entry->callbackInstance->Start();
        // The entry is the listener key, and ClearTrigger removes by the same pointer.
        CollectionCallbackTriggerEntry* listener = entry.get();
        entry->callbackInstance->ListenComplete(
            listener, [listener](CompareResultType result) { listener->CheckResult(result); });
    }
}

void CollectionCallbackTrigger::LocalCarRegistered(MultiplayerCarControllerVoxel&) {
    // Unsubscribes first; InitTrigger subscribes again if the id is still -1.
    MultiplayerInitVoxel::OnLocalPlayerCarRegistered.RemoveAll(this);
    InitTrigger();
}

void CollectionCallbackTrigger::ClearTrigger() {
    // Stands before the check because a trigger still waiting for the car is not initialized, yet
    // would start later if left subscribed.
    MultiplayerInitVoxel::OnLocalPlayerCarRegistered.RemoveAll(this);
    if (!Initialized)
        return;
    if (callbackEntries)
        for (const auto& entry : *callbackEntries) {
            if (!entry || !entry->callbackInstance)
                continue;
            entry->callbackInstance->Stop();
            entry->callbackInstance->Complete.RemoveAll(entry.get());
        }
    Initialized = false;
}

void CollectionCallbackTrigger::UpdateObjectIDs(const std::string& oldId, const std::string& newId) {
    if (!callbackEntries)
        return;
    for (const auto& entry : *callbackEntries)
        if (entry && entry->sourceObject == oldId)
            entry->sourceObject = newId;
}

void CollectionCallbackTriggerEntry::Describe(engine::TypeBuilder<CollectionCallbackTriggerEntry>& type) {
    type.Name("Holdvane.CollectionCallbackTriggerEntry");
    type.Field("sourceObject", &CollectionCallbackTriggerEntry::sourceObject);
    type.Field("actionType", &CollectionCallbackTriggerEntry::actionType);
    type.Field("callDelay", &CollectionCallbackTriggerEntry::callDelay);
    type.Field("callbackData", &CollectionCallbackTriggerEntry::callbackData);
}

// targetObject is left out, as InitTrigger finds it anew.
void CollectionCallbackTrigger::Describe(engine::TypeBuilder<CollectionCallbackTrigger>& type) {
    type.Name("Holdvane.CollectionCallbackTrigger");
    type.Base<CustomTrigger>();
    type.Field("callbackEntries", &CollectionCallbackTrigger::callbackEntries);
}

} // namespace holdvane
