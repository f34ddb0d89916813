/*
 * Lets actions set off further actions. InitTrigger finds, for the entries, the source object and
 * its listed actions, and subscribes the entry to the action events in its mask. When such an
 * event is raised, TriggerAction calls the target spawner of the parent trigger with the object it
 * was given. ClearTrigger undoes the subscriptions through the action list that InitTrigger left
 * in the entry.
 */
#include "level/scripting/triggers/local_callback_trigger.h"

#include "engine/core/log.h"
#include "level/scripting/custom_object.h"

namespace holdvane {

namespace {

// The loops below pass only 1, 2, 4 and 8, all of which have a case, so they use the result
// without a null check.
engine::Event<TargetObject>* EventOfBit(CustomAction& action, std::int32_t bit) {
    switch (static_cast<LocalCallbackTypes>(bit)) {
    case LocalCallbackTypes::OnPreApplied: return &action.PreApplied;
    case LocalCallbackTypes::OnPostApplied: return &action.PostApplied;
    case LocalCallbackTypes::OnPreCleared: return &action.PreCleared;
    case LocalCallbackTypes::OnPostCleared: return &action.PostCleared;
    }
    return nullptr;
}

} // namespace

// An empty id with no own object gives an empty reference, which InitTrigger treats as not found.
engine::Ref<CustomObject> FindSourceObject(CustomObject* own, const std::string& id) {
    if (id.empty())
        return own ? engine::Ref<CustomObject>(*own) : engine::Ref<CustomObject>();
    return CustomObject::FindCustomSpawn(id);
}

void LocalCallbackTriggerEntry::TriggerAction(TargetObject object) {
    // `parent` is null until InitTrigger has set up the entry.
    if (!parent)
        return;
    CustomObject* target = parent->TargetSpawner();
    // The action type chooses between applying and clearing, whatever event was followed: an entry
    // may clear on OnPostApplied. One delay serves both directions.
    if (target)
        target->TriggerActionIDs(*parent, actionType == CallbackActionType::Apply, std::move(object), callDelay);
}

void LocalCallbackTrigger::InitTrigger() {
    if (Initialized)
        return;
    CustomTrigger::InitTrigger();
    if (!Initialized || !callbackEntries)
        return;
    for (const auto& entry : *callbackEntries) {
        if (!entry)
            continue;
        // The member is overwritten for each entry, so after the loop it reflects the last
        // non-null entry and is empty if that lookup failed.
        targetObject = FindSourceObject(mySpawner, entry->sourceObject);
        if (!targetObject) {
            engine::LogError("LocalCallbackTrigger failed to initialized, Target Object not found!");
            // One missing source object skips its own entry only; the later ones are still set up.
            continue;
        }
        // ClearTrigger leaves this list filled, so without the reset a second start would add the
        // same actions again.
        entry->modifications.clear();
        if (entry->actionIDs)
            for (const std::string& key : *entry->actionIDs)
                if (auto action = FindModificationByKey(targetObject.Get(), key))
                    entry->modifications.push_back(std::move(action));
        // Set before subscribing, as TriggerAction does nothing without it.
        entry->parent = this;
        // A mask of 5 is 1 + 4, so the entry follows PreApplied and PreCleared of each of its
        // actions.
        for (const auto& action : entry->modifications)
            for (std::int32_t bit = 1; bit <= 8; bit <<= 1)
                if (entry->callbackMask & bit)
                    EventOfBit(*action, bit)->Add(entry.get(), &LocalCallbackTriggerEntry::TriggerAction);
    }
}

void LocalCallbackTrigger::ClearTrigger() {
    if (!Initialized)
        return;
    Initialized = false;
    if (!callbackEntries)
        return;
    // Works on the actions stored at the start, not on a new lookup, so the removal reaches the
    // very objects that were subscribed to.
    for (const auto& entry : *callbackEntries) {
        if (!entry)
            continue;
        for (const auto& action : entry->modifications)
            for (std::int32_t bit = 1; bit <= 8; bit <<= 1)
                if (entry->callbackMask & bit)
                    EventOfBit(*action, bit)->RemoveAll(entry.get());
    }
}

// Changes the stored ids only. Existing subscriptions stay as they are until the trigger is
// initialized again.
void LocalCallbackTrigger::UpdateObjectIDs(const std::string& oldId, const std::string& newId) {
    if (!callbackEntries)
        return;
    for (const auto& entry : *callbackEntries)
        if (entry && entry->sourceObject == oldId)
            entry->sourceObject = newId;
}

void Describe(engine::TypeBuilder<LocalCallbackTypes>& type) {
    type.Name("Holdvane.LocalCallbackTypes");
    type.Value("OnPreApplied", LocalCallbackTypes::OnPreApplied)
        .Value("OnPostApplied", LocalCallbackTypes::OnPostApplied)
        .Value("OnPreCleared", LocalCallbackTypes::OnPreCleared)
        .Value("OnPostCleared", LocalCallbackTypes::OnPostCleared);
}

void Describe(engine::TypeBuilder<CallbackActionType>& type) {
    type.Name("Holdvane.CallbackActionType");
    type.Value("Apply", CallbackActionType::Apply).Value("Clear", CallbackActionType::Clear);
}

// `modifications` and `parent` are left out because InitTrigger rebuilds them.
void LocalCallbackTriggerEntry::Describe(engine::TypeBuilder<LocalCallbackTriggerEntry>& type) {
    type.Name("Holdvane.LocalCallbackTriggerEntry");
    type.Field("sourceObject", &LocalCallbackTriggerEntry::sourceObject);
    type.Field("actionIDs", &LocalCallbackTriggerEntry::actionIDs);
    type.Field("callbackMask", &LocalCallbackTriggerEntry::callbackMask);
    type.Field("actionType", &LocalCallbackTriggerEntry::actionType);
    type.Field("callDelay", &LocalCallbackTriggerEntry::callDelay);
}

void LocalCallbackTrigger::Describe(engine::TypeBuilder<LocalCallbackTrigger>& type) {
    type.Name("Holdvane.LocalCallbackTrigger");
    type.Base<CustomTrigger>();
    type.Field("callbackEntries", &LocalCallbackTrigger::callbackEntries);
}

} // namespace holdvane
