/*
 * Fires scripted objects' triggers for an owner that is not one itself. An entry pairs a trigger
 * definition with its target's id and is bound either while it is read or later, when an object of
 * that id registers. Firing then runs through the bound object's own TriggerActionIDs. Reading
 * also subscribes entries to the static CustomObject events, and Remove ends those subscriptions.
 */
#include "level/scripting/custom_remote_trigger.h"

#include "framework/serialization/binary_serializer.h"
#include "level/scripting/custom_object.h"

namespace holdvane {

void CustomRemoteTriggerData::InitData() {
    if (trigger && !trigger->targetSpawnerInstance)
        CustomObject::CustomObjectRegistered.Add(this, &CustomRemoteTriggerData::Registered);
    CustomObject::IdKeyModified.Add(this, &CustomRemoteTriggerData::IdChanged);
}

void CustomRemoteTriggerData::Registered(CustomObject& object) {
    if (object.IdKey() != customObjectID)
        return;
    if (trigger)
        trigger->targetSpawnerInstance = object;
    // One-shot: the first match ends the subscription, so a later object registering under the
    // same id does not rebind the entry.
    CustomObject::CustomObjectRegistered.Remove(this, &CustomRemoteTriggerData::Registered);
}

// Works while unbound too: after a rename from "door" to "gate", Registered waits for "gate".
void CustomRemoteTriggerData::IdChanged(const std::string& oldId, const std::string& newId) {
    if (oldId == customObjectID)
        customObjectID = newId;
}

void CustomRemoteTriggerData::Trigger(bool apply, TargetObject caller) {
    if (!trigger || !trigger->targetSpawnerInstance)
        return;
    // An entry bound only after it was read has not seen its object's actions yet.
    if (trigger->actions.empty())
        trigger->ReattachParameterParents();
    trigger->targetSpawnerInstance->TriggerActionIDs(*trigger, apply, std::move(caller), delay);
}

void CustomRemoteTriggerData::Remove() {
    CustomObject::CustomObjectRegistered.RemoveAll(this);
    CustomObject::IdKeyModified.RemoveAll(this);
}

std::optional<CustomRemoteTriggerSerializable> CustomRemoteTrigger::GetSerialized() const {
    // Each trigger prepares its own stored form first, since the blob below takes the entries as
    // they then stand.
    for (const auto& entry : data)
        if (entry && entry->trigger)
            entry->trigger->Serialize();
    if (data.empty())
        return std::nullopt;
    CustomRemoteTriggerSerializable stored;
    stored.dataSerialized = Velmoran::BinarySerializer::Serialize(data);
    return stored;
}

void CustomRemoteTrigger::Trigger(bool apply) {
    // A copy: a fired action may remove the trigger's owner.
    const auto entries = data;
    // The copied pointers share ownership, so the entries last until the loop ends; one that
    // Remove unsubscribed midway still fires if it is bound.
    for (const auto& entry : entries)
        if (entry)
            entry->Trigger(apply, {});
}

void CustomRemoteTrigger::Remove() {
    for (const auto& entry : data)
        if (entry)
            entry->Remove();
}

std::shared_ptr<CustomRemoteTrigger> CustomRemoteTriggerSerializable::GetDeserialized() const {
    if (!dataSerialized || dataSerialized->empty())
        return nullptr;
    auto remote = std::make_shared<CustomRemoteTrigger>();
    remote->data =
        Velmoran::BinarySerializer::Deserialize<std::vector<std::shared_ptr<CustomRemoteTriggerData>>>(*dataSerialized);
    for (const auto& entry : remote->data) {
        if (!entry || !entry->trigger)
            continue;
        // The order matters: the trigger is unpacked, then attached, and InitData comes last
        // because it waits for a registration only if the trigger is still unbound.
        entry->trigger->Deserialize();
        entry->trigger->ReattachParameterParents();
        entry->InitData();
    }
    return remote;
}

void CustomRemoteTriggerData::Describe(engine::TypeBuilder<CustomRemoteTriggerData>& type) {
    type.Name("Holdvane.CustomRemoteTriggerData");
    type.Field("customObjectID", &CustomRemoteTriggerData::customObjectID);
    type.Field("delay", &CustomRemoteTriggerData::delay);
    type.Field("trigger", &CustomRemoteTriggerData::trigger);
}

void CustomRemoteTrigger::Describe(engine::TypeBuilder<CustomRemoteTrigger>& type) {
    type.Name("Holdvane.CustomRemoteTrigger");
    type.Field("data", &CustomRemoteTrigger::data);
}

void CustomRemoteTriggerSerializable::Describe(engine::TypeBuilder<CustomRemoteTriggerSerializable>& type) {
    type.Name("Holdvane.CustomRemoteTriggerSerializable");
    type.Field("dataSerialized", &CustomRemoteTriggerSerializable::dataSerialized);
}

} // namespace holdvane
