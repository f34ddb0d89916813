#pragma once

#include "engine/math/scalar.h"

#include <span>
#include <vector>

namespace engine {

template <class T>
class TypeBuilder;

/// One point of a curve. Tangents are slopes, in value per unit of time; an infinite one makes the curve hold the
/// earlier key's value up to the next key, for steps.
struct Keyframe {
    float time = 0;
    float value = 0;
    float inTangent = 0;  ///< the slope arriving at this key
    float outTangent = 0; ///< the slope leaving it

    bool operator==(const Keyframe&) const = default;
    static void Describe(TypeBuilder<Keyframe>& type);
};

/// What a curve does outside the time of its keys.
enum class CurveWrap {
    Clamp,    ///< Holds the value of the nearest end.
    Loop,     ///< Repeats from the first key.
    PingPong, ///< Runs back and forth.
};

/// A value that follows keyframes over time, by cubic Hermite pieces. Evaluating only reads, so workers may share one.
class Curve {
public:
    /// No keys: every time gives 0.
    Curve() = default;
    /// The keys may come in any order.
    explicit Curve(std::vector<Keyframe> keys);

    static Curve Constant(float startTime, float endTime, float value);
    static Curve Linear(float startTime, float startValue, float endTime, float endValue);
    /// Starts and ends level.
    static Curve EaseInOut(float startTime, float startValue, float endTime, float endValue);

    float Evaluate(float time) const;

    std::span<const Keyframe> Keys() const { return keys; }
    void SetKeys(std::vector<Keyframe> keys);
    /// Puts the key in time order and gives its index. A key at the time of another replaces it.
    int AddKey(const Keyframe& key);
    void RemoveKey(int index);
    /// Time from the first key to the last; 0 with fewer than two.
    float Duration() const;

    CurveWrap before = CurveWrap::Clamp;
    CurveWrap after = CurveWrap::Clamp;

    bool operator==(const Curve&) const = default;
    static void Describe(TypeBuilder<Curve>& type);

private:
    void SortKeys();
    /// Brings a time from outside the keys into their span, as the wrap modes say.
    float Wrap(float time) const;

    std::vector<Keyframe> keys; ///< by time
};

} // namespace engine
