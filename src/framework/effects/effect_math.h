#pragma once

#include <algorithm>
#include <cmath>
#include <limits>

namespace Velmoran::Effects {

struct Math {
    /// Maps t from [baseMin, baseMax] onto [targetMin, targetMax], without clamping the result. An empty base range
    /// is taken as 0.001 wide, so that a segment whose start and end coincide never divides by zero.
    static float TransformedLerp(float baseMin, float baseMax, float targetMin, float targetMax, float t,
                                 bool clampInput) {
        if (std::abs(baseMin - baseMax) <= std::numeric_limits<float>::denorm_min())
            baseMax += 0.001f;
        if (clampInput)
            t = std::clamp(t, std::min(baseMin, baseMax), std::max(baseMin, baseMax));
        return targetMin + (targetMax - targetMin) * (t - baseMin) / (baseMax - baseMin);
    }
};

} // namespace Velmoran::Effects
