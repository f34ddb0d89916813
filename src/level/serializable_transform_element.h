#pragma once

#include "engine/math/vector.h"
#include "engine/scene/component.h"

namespace engine {
class Transform;
}

namespace holdvane {

/// A stored pose: world position, Euler rotation in degrees and scale, as level files keep them.
struct TransformValue {
    engine::Vector3 position{0, 0, 0};
    engine::Vector3 rotation{0, 0, 0}; ///< degrees
    engine::Vector3 scale{1, 1, 1};

    /// The transform's world position, local Euler rotation and local scale.
    static TransformValue From(const engine::Transform& transform);
    /// Sets rotation, position and scale, each only when it differs, so that an unchanged pose wakes nothing.
    void ApplyTo(engine::Transform& transform) const;

    static void Describe(engine::TypeBuilder<TransformValue>& type);
};

/// A component whose object's pose is saved to and restored from a `TransformValue`.
class SerializableTransformElement : public engine::Component {
public:
    TransformValue GetTransformValue() const { return TransformValue::From(GetTransform()); }
    void ApplyTransformValue(const TransformValue& value) { value.ApplyTo(GetTransform()); }

    static void Describe(engine::TypeBuilder<SerializableTransformElement>& type);
};

} // namespace holdvane
