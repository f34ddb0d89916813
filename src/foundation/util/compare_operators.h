#pragma once

#include "engine/math/quaternion.h"
#include "framework/namespaces.h"

#include <cstdint>

namespace engine {
template <class T>
class TypeBuilder;
}

namespace Velmoran {

enum class CompareOperatorType : std::int32_t {
    None = 0,
    Equal = 1,
    NotEqual = 2,
    Greater = 3,
    GreaterEqual = 4,
    Less = 5,
    LessEqual = 6,
};

void Describe(TypeBuilder<CompareOperatorType>& type);

/// Comparisons that data picks by name, such as a trigger's "speed above 20".
class CompareOperators {
public:
    using Comparer = bool (*)(float x, float y);

    static bool None(float, float) { return false; }
    static bool Equal(float x, float y) { return x == y; }
    static bool NotEqual(float x, float y) { return x != y; }
    static bool Greater(float x, float y) { return x > y; }
    static bool GreaterEqual(float x, float y) { return x >= y; }
    static bool Less(float x, float y) { return x < y; }
    static bool LessEqual(float x, float y) { return x <= y; }

    /// `None` for `None` and for any value outside the enumeration.
    static Comparer FromType(CompareOperatorType type);

    static Vector3 MoveAnchor(const Vector3& input, const Vector3& anchor) { return input - anchor; }
    static Vector3 Rotate(const Vector3& input, const Quaternion& rotation) { return rotation * input; }
};

} // namespace Velmoran
