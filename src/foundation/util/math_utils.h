#pragma once

#include "engine/math/color.h"
#include "engine/math/vector.h"
#include "framework/namespaces.h"

#include <utility>
#include <vector>

namespace Velmoran {

/// Interpolation, coarse rounding and powers of two as the game's tuning values use them. Unlike the engine's
/// versions, these follow the game's own rules at the edges: see each one.
class MathUtils {
public:
    /// `from` below 0, `to` above 1.
    static float Lerp(float from, float to, float value);
    static float LerpUnclamped(float from, float to, float value);
    /// 0 to 1, also for a falling range (from above to); NaN when from equals to and value lies on them.
    static float InverseLerp(float from, float to, float value);
    static float InverseLerpUnclamped(float from, float to, float value);
    static float SmoothStep(float from, float to, float value);
    static float SmoothStepUnclamped(float from, float to, float value);
    /// Maps `value` from the range from2..to2 (either order, clamped into it) onto from..to.
    static float SuperLerp(float from, float to, float from2, float to2, float value);
    static float SuperLerpUnclamped(float from, float to, float from2, float to2, float value);

    /// The smallest 2^k, k >= 0, not below `value`.
    static float GetNextPowerOfTwo(float value);
    /// Half of `GetNextPowerOfTwo`, at least 1: 4 gives 2, 5 gives 4.
    static float GetPreviousPowerOfTwo(float value);
    /// The k of `GetNextPowerOfTwo`.
    static int WhichPowerOfTwo(float value);
    /// True for 1, 2, 4, ...; false for 0 and negative numbers.
    static bool IsPowerOfTwo(int value) { return value > 0 && (value & (value - 1)) == 0; }

    /// The nearest multiple of `step`; halves go to the even multiple.
    static float RoundToValue(float from, float step);
    /// Rounds to a step that grows with the amount, so that prices and rewards read as round numbers.
    static float SmartRoundToValue(float from);

    /// Parameter pairs (i, j) covering a triangle at a density of about `precision` per unit of its sides; the
    /// caller maps each pair to a point. Ends with (1, 1).
    static std::vector<std::pair<float, float>> IterateOverTriangle(const Vector3& point1, const Vector3& point2,
                                                                    const Vector3& point3, float precision);

    // Above 1 gives `second`, below 0 `first`. The copies are taken by value or reference alike.
    static Color ColorLerp(const Color& first, const Color& second, float value);
    static Vector2 Vector2Lerp(const Vector2& first, const Vector2& second, float value);
    static Vector3 Vector3Lerp(const Vector3& first, const Vector3& second, float value);
    static Vector4 Vector4Lerp(const Vector4& first, const Vector4& second, float value);
    static Color ColorLerpUnclamped(const Color& first, const Color& second, float value);
    static Vector2 Vector2LerpUnclamped(const Vector2& first, const Vector2& second, float value);
    static Vector3 Vector3LerpUnclamped(const Vector3& first, const Vector3& second, float value);
    static Vector4 Vector4LerpUnclamped(const Vector4& first, const Vector4& second, float value);
};

} // namespace Velmoran
