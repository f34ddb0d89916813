/*
 * Turns a stored level record into a live scripted object and back again. Deserialize takes over
 * the lists, pose and id of the record and points each element that is present back at its new
 * holder, while GetSerializableVersion reads the same fields out. The elements sit behind shared
 * pointers, so a record and its object refer to the same triggers, conditions and actions, and a
 * change to one shows in both.
 */
#include "level/custom/custom_object.h"

#include "engine/reflect/type_builder.h"
#include "engine/scene/scene_object.h"
#include "level/custom/custom_point.h"

namespace holdvane {

void CustomObject::Deserialize(const CustomSpawnSerialized& record) {
    customTriggers = record.customTriggers;
    customConditions = record.customConditions;
    customActions = record.customActions;
    requiresRigidbody = record.requiresRigidbody;
    position = record.position;
    rotation = record.rotation;
    SetIdKey(record.idKey);
    // The pose is kept twice, in the fields and in the transform. Saving reads the fields, so a
    // move made through the transform alone does not reach the next record.
    GetTransform().SetPose(position.ToVector3(), rotation.ToQuaternion());
    for (const auto& trigger : customTriggers)
        if (trigger)
            trigger->mySpawner = this;
    for (const auto& condition : customConditions)
        if (condition)
            condition->mySpawner = this;
    for (const auto& action : customActions)
        if (action)
            action->mySpawner = this;
}

CustomSpawnSerialized CustomObject::GetSerializableVersion() const {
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

void CustomObject::SetIdKey(std::string id) {
    idKey = std::move(id);
    // Reads the member because `id` has been moved from by now.
    Object().SetName(idKey);
}

int CustomObject::FindModificationByKey(const std::string& key) const {
    // With duplicate ids the first one wins. Empty slots are passed over but still counted, so an
    // action behind one empty slot has index 1.
    for (std::size_t index = 0; index < customActions.size(); ++index)
        if (customActions[index] && customActions[index]->idKey == key)
            return static_cast<int>(index);
    return -1;
}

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

// Registers just the flag and the id; the pose and the three lists are registered on
// CustomSpawnSerialized instead.
void CustomObject::Describe(engine::TypeBuilder<CustomObject>& type) {
    type.Base<engine::Component>();
    type.Field("requiresRigidbody", &CustomObject::requiresRigidbody);
    type.Field("idKey", &CustomObject::idKey);
}

} // namespace holdvane
