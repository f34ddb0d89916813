/*
 * Copies a pose between a scene transform and a plain value that can be stored. Position is taken
 * in world space, but rotation and scale are local, and `ApplyTo` writes through the same three
 * properties, so a value fits back only under a parent with the same rotation and scale.
 */
#include "level/serializable_transform_element.h"

#include "engine/reflect/type_builder.h"
#include "engine/scene/transform.h"

namespace holdvane {

TransformValue TransformValue::From(const engine::Transform& transform) {
    return {transform.Position(), transform.LocalEulerAngles(), transform.LocalScale()};
}

TransformValue TransformValue::From(const engine::Vector3& position, const engine::Quaternion& rotation,
                                    const engine::Vector3& scale) {
    return {position, engine::ToEuler(rotation), scale};
}

namespace {

/// Closer than this (squared) counts as the same, so that a pose read back from a file wakes nothing.
constexpr float sameSquared = 1e-10f;

bool Differs(const engine::Vector3& a, const engine::Vector3& b) {
    // The limit applies to the squared length: a shift of 0.001 gives 1e-6 and counts as
    // different, one of 0.000001 gives 1e-12 and does not.
    return engine::SquaredLength(a - b) >= sameSquared;
}

} // namespace

void TransformValue::ApplyTo(engine::Transform& transform) const {
    if (Differs(transform.LocalEulerAngles(), rotation))
        transform.SetLocalEulerAngles(rotation);
    if (Differs(transform.Position(), position))
        transform.SetPosition(position);
    if (Differs(transform.LocalScale(), scale))
        transform.SetLocalScale(scale);
}

void TransformValue::Describe(engine::TypeBuilder<TransformValue>& type) {
    type.Name("Holdvane.TransformValue");
    type.Field("position", &TransformValue::position);
    type.Field("rotation", &TransformValue::rotation);
    type.Field("scale", &TransformValue::scale);
}

void SerializableTransformElement::Describe(engine::TypeBuilder<SerializableTransformElement>& type) {
    type.Base<engine::Component>();
}

} // namespace holdvane
