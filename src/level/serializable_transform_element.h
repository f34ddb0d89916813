#pragma once

#include "engine/math/quaternion.h"
#include "engine/math/vector.h"
#include "engine/scene/component.h"

#include <cstddef>
#include <functional>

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
    /// A pose given by its parts, the rotation turned into Euler degrees as `From` does.
    static TransformValue From(const engine::Vector3& position, const engine::Quaternion& rotation,
                               const engine::Vector3& scale);
    /// Sets rotation, position and scale, each only when it differs, so that an unchanged pose wakes nothing.
    void ApplyTo(engine::Transform& transform) const;

    /// Exact, element by element: a pose read back from a file equals the one written only when nothing moved.
    bool operator==(const TransformValue&) const = default;
    /// From the first element of each of the three parts only.
    std::size_t Hash() const {
        const std::hash<float> hash;
        return hash(position.x) ^ hash(rotation.x) ^ hash(scale.x);
    }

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

template <>
struct std::hash<holdvane::TransformValue> {
    std::size_t operator()(const holdvane::TransformValue& value) const { return value.Hash(); }
};
