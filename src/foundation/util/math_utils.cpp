/*
 * Computes interpolations, rounding steps, powers of two and sample points for triangles. Nothing
 * here keeps state, so results depend on the arguments alone. The bounded interpolations settle
 * values outside their range first and then apply the plain formula, some by calling their
 * unclamped counterpart. The power-of-two functions rest on one search for the exponent.
 */
#include "foundation/util/math_utils.h"

#include <cmath>

namespace Velmoran {

float MathUtils::Lerp(float from, float to, float value) {
    if (value < 0)
        return from;
    if (value > 1)
        return to;
    return from + (to - from) * value;
}

// Weighting both ends gives exactly `to` at 1 for finite inputs, where adding a rounded difference
// to `from` could miss it.
float MathUtils::LerpUnclamped(float from, float to, float value) {
    return to * value + (1 - value) * from;
}

float MathUtils::InverseLerp(float from, float to, float value) {
    if (from < to) {
        if (value < from)
            return 0;
        if (value > to)
            return 1;
    } else {
        // In a falling range the ends swap roles: from 10 to 0, a value of 12 gives 0 and 4 gives
        // 0.6. Equal ends also come here, so with both at 5, a value of 3 gives 1 and 7 gives 0.
        if (value < to)
            return 1;
        if (value > from)
            return 0;
    }
    return (value - from) / (to - from);
}

// Equal ends divide by zero and give an infinity or NaN.
float MathUtils::InverseLerpUnclamped(float from, float to, float value) {
    return (value - from) / (to - from);
}

float MathUtils::SmoothStep(float from, float to, float value) {
    if (value < 0)
        return from;
    if (value > 1)
        return to;
    return SmoothStepUnclamped(from, to, value);
}

float MathUtils::SmoothStepUnclamped(float from, float to, float value) {
    // The cubic is flat at 0 and 1, which eases both ends: 0.25 gives 0.15625. Outside that range
    // it turns back instead of running on, so 1.5 gives 0 again and 2 gives -4.
    const float s = value * value * (3 - 2 * value);
    return s * to + (1 - s) * from;
}

float MathUtils::SuperLerp(float from, float to, float from2, float to2, float value) {
    // The clamp needs its bounds in ascending order, while the source range may fall. Mapping 25
    // from 20..10 onto 0..100 clamps it to 20 and gives 0.
    const float low = std::min(from2, to2), high = std::max(from2, to2);
    return SuperLerpUnclamped(from, to, from2, to2, engine::Clamp(value, low, high));
}

float MathUtils::SuperLerpUnclamped(float from, float to, float from2, float to2, float value) {
    return from + (to - from) * (value - from2) / (to2 - from2);
}

int MathUtils::WhichPowerOfTwo(float value) {
    // Starting at 0 means that values up to 1, negative ones included, give 0. For 5 the search
    // passes 1, 2 and 4 and stops at 8, so k is 3.
    int k = 0;
    // 2^127 is the largest float power; beyond it (or for NaN) there is no answer, so the search stops there.
    while (k < 127 && std::ldexp(1.f, k) < value)
        ++k;
    return k;
}

float MathUtils::GetNextPowerOfTwo(float value) {
    return std::ldexp(1.f, WhichPowerOfTwo(value));
}

float MathUtils::GetPreviousPowerOfTwo(float value) {
    // The lower bound on the exponent keeps values up to 1 from giving 0.5.
    return std::ldexp(1.f, std::max(WhichPowerOfTwo(value) - 1, 0));
}

float MathUtils::RoundToValue(float from, float step) {
    return step * engine::Round(from / step);
}

float MathUtils::SmartRoundToValue(float from) {
    struct Band {
        float from, step;
    };
    // Bands must run from the highest threshold down, because the first match wins. 7300 falls in
    // the 5000 band and becomes 7500; 23 falls in the 20 band and becomes 25.
    static constexpr Band bands[]{{200000, 5000}, {100000, 2000}, {50000, 1000}, {5000, 500},
                                  {1000, 100},    {100, 10},      {20, 5},       {10, 2}};
    for (const Band& band : bands)
        if (from >= band.from)
            return RoundToValue(from, band.step);
    // Reached by amounts below 10, negative ones included, which round to whole numbers.
    return engine::Round(from);
}

std::vector<std::pair<float, float>> MathUtils::IterateOverTriangle(const Vector3& point1, const Vector3& point2,
                                                                    const Vector3& point3, float precision) {
    // Adding 1 keeps the divisor above zero when points coincide; a distance of 3.2 counts as 4.
    const auto whole = [](float distance) { return std::trunc(distance) + 1; };
    const float interval1 = 1 / (whole(engine::Distance(point1, point2)) * precision);
    // The larger step wins, so the shorter of the two sides meeting at point3 sets the column
    // density.
    const float interval2 =
        std::max(1 / whole(engine::Distance(point1, point3)), 1 / whole(engine::Distance(point2, point3))) / precision;
    std::vector<std::pair<float, float>> pairs;
    // A step that does not advance (precision 0, infinite or NaN) would never end the walk.
    if (!(interval1 > 0 && interval2 > 0 && std::isfinite(interval1) && std::isfinite(interval2)))
        return {{1.f, 1.f}};
    // Each parameter is a whole multiple of its step, which sums of steps would only approach as rounding adds up.
    for (std::size_t row = 0; static_cast<float>(row) * interval1 < 1; ++row) {
        const float i = static_cast<float>(row) * interval1;
        for (std::size_t column = 0; static_cast<float>(column) * interval2 < 1; ++column)
            pairs.emplace_back(i, static_cast<float>(column) * interval2);
        // The column loop stops short of 1, so each row gets its end added exactly. With both
        // steps at 0.5, rows 0 and 0.5 have three pairs each, and the single closing pair makes
        // seven.
        pairs.emplace_back(i, 1.f);
    }
    pairs.emplace_back(1.f, 1.f);
    return pairs;
}

namespace {

// Shared by the clamped colour and vector versions; T needs addition, subtraction and scaling by a
// float.
template <class T>
T LerpBetween(const T& first, const T& second, float value) {
    if (value > 1)
        return second;
    if (value < 0)
        return first;
    return first + (second - first) * value;
}

} // namespace

Color MathUtils::ColorLerp(const Color& first, const Color& second, float value) {
    return LerpBetween(first, second, value);
}
Vector2 MathUtils::Vector2Lerp(const Vector2& first, const Vector2& second, float value) {
    return LerpBetween(first, second, value);
}
Vector3 MathUtils::Vector3Lerp(const Vector3& first, const Vector3& second, float value) {
    return LerpBetween(first, second, value);
}
Vector4 MathUtils::Vector4Lerp(const Vector4& first, const Vector4& second, float value) {
    return LerpBetween(first, second, value);
}
Color MathUtils::ColorLerpUnclamped(const Color& first, const Color& second, float value) {
    return first + (second - first) * value;
}
// Values outside 0 to 1 continue the line past its ends: a component going from 2 to 4 gives 5 at
// 1.5.
Vector2 MathUtils::Vector2LerpUnclamped(const Vector2& first, const Vector2& second, float value) {
    return first + (second - first) * value;
}
Vector3 MathUtils::Vector3LerpUnclamped(const Vector3& first, const Vector3& second, float value) {
    return first + (second - first) * value;
}
Vector4 MathUtils::Vector4LerpUnclamped(const Vector4& first, const Vector4& second, float value) {
    return first + (second - first) * value;
}

} // namespace Velmoran
