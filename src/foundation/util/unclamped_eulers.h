#pragma once

#include "engine/math/quaternion.h"
#include "framework/namespaces.h"

namespace Velmoran {

/// Euler angles in degrees that are not reduced to one turn, so that 720 about an axis means two whole turns.
struct UnclampedEulers {
    Vector3 angles{0};

    static inline const Vector3 up{0, 1, 0};
    static inline const Vector3 right{1, 0, 0};
    static inline const Vector3 forward{0, 0, 1};

    /// `start` turned by `fraction` of end's angles: first about x, then y, then z.
    static Quaternion Lerp(const Quaternion& start, const UnclampedEulers& end, float fraction);

    static void Describe(TypeBuilder<UnclampedEulers>& type);
};

} // namespace Velmoran
