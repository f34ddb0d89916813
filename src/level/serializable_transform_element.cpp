#include "level/serializable_transform_element.h"

#include "engine/reflect/type_builder.h"
#include "engine/scene/transform.h"

namespace holdvane {

TransformValue TransformValue::From(const engine::Transform& transform) {
    return {transform.Position(), transform.LocalEulerAngles(), transform.LocalScale()};
}

void TransformValue::ApplyTo(engine::Transform& transform) const {
    if (transform.LocalEulerAngles() != rotation)
        transform.SetLocalEulerAngles(rotation);
    if (transform.Position() != position)
        transform.SetPosition(position);
    if (transform.LocalScale() != scale)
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
