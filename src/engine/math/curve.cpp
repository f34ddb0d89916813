/*
 * Evaluates keyframes kept sorted by time: a time is first wrapped into the span of the keys, a
 * binary search then finds the two keys around it, and a cubic joins them. The constructor,
 * `SetKeys` and `AddKey` each keep the order that the search and `Duration` rely on. The wrap
 * modes matter only outside the keys.
 */
#include "engine/math/curve.h"

#include <algorithm>

namespace engine {
namespace {

float Hermite(const Keyframe& from, const Keyframe& to, float time) {
    const float span = to.time - from.time;
    if (span <= 0)
        return to.value;
    if (std::isinf(from.outTangent) || std::isinf(to.inTangent))
        return from.value;
    const float t = (time - from.time) / span, t2 = t * t, t3 = t2 * t;
    const float h00 = 2 * t3 - 3 * t2 + 1, h10 = t3 - 2 * t2 + t, h01 = -2 * t3 + 3 * t2, h11 = t3 - t2;
    // Tangents are per unit of time while `t` runs from 0 to 1, so `span` scales them. With level
    // tangents from 0 to 1, a `t` of 0.25 gives 3 * 0.0625 - 2 * 0.015625, about 0.156.
    return h00 * from.value + h10 * span * from.outTangent + h01 * to.value + h11 * span * to.inTangent;
}

float WrapInto(float time, float start, float length, CurveWrap wrap) {
    switch (wrap) {
    case CurveWrap::Clamp: return Clamp(time, start, start + length);
    case CurveWrap::Loop: return start + Repeat(time - start, length);
    case CurveWrap::PingPong: return start + PingPong(time - start, length);
    }
    return time;
}

} // namespace

Curve::Curve(std::vector<Keyframe> keys) : keys(std::move(keys)) {
    SortKeys();
}

Curve Curve::Constant(float startTime, float endTime, float value) {
    return Curve({{startTime, value, 0, 0}, {endTime, value, 0, 0}});
}

Curve Curve::Linear(float startTime, float startValue, float endTime, float endValue) {
    // The same slope at both ends makes the cubic a straight line; two keys at one time would
    // divide by zero, so they get 0.
    const float slope = endTime == startTime ? 0 : (endValue - startValue) / (endTime - startTime);
    return Curve({{startTime, startValue, 0, slope}, {endTime, endValue, slope, 0}});
}

Curve Curve::EaseInOut(float startTime, float startValue, float endTime, float endValue) {
    return Curve({{startTime, startValue, 0, 0}, {endTime, endValue, 0, 0}});
}

float Curve::Evaluate(float time) const {
    if (keys.empty())
        return 0;
    // NaN has no place in the order of the keys, so it is settled before the search.
    if (keys.size() == 1 || std::isnan(time))
        return keys.front().value;
    time = Wrap(time);
    // Finds the first key later than `time`, so where keys share a time the last of them counts
    // from that moment on, which makes a jump.
    const auto next =
        std::upper_bound(keys.begin(), keys.end(), time, [](float at, const Keyframe& key) { return at < key.time; });
    if (next == keys.begin())
        return keys.front().value;
    if (next == keys.end())
        return keys.back().value;
    return Hermite(*(next - 1), *next, time);
}

float Curve::Wrap(float time) const {
    const float start = keys.front().time, length = Duration();
    if (length <= 0)
        return start;
    if (time < start)
        return WrapInto(time, start, length, before);
    // The end itself is not wrapped: looping keys from 0 to 2 give the last value at 2, and the
    // value of 0.5 at 2.5.
    if (time > start + length)
        return WrapInto(time, start, length, after);
    return time;
}

void Curve::SetKeys(std::vector<Keyframe> newKeys) {
    keys = std::move(newKeys);
    SortKeys();
}

int Curve::AddKey(const Keyframe& key) {
    const auto at = std::lower_bound(keys.begin(), keys.end(), key.time,
                                     [](const Keyframe& existing, float time) { return existing.time < time; });
    if (at != keys.end() && at->time == key.time) {
        *at = key;
        return static_cast<int>(at - keys.begin());
    }
    const auto inserted = keys.insert(at, key);
    return static_cast<int>(inserted - keys.begin());
}

void Curve::RemoveKey(int index) {
    if (index >= 0 && index < static_cast<int>(keys.size()))
        keys.erase(keys.begin() + index);
}

float Curve::Duration() const {
    return keys.size() < 2 ? 0 : keys.back().time - keys.front().time;
}

void Curve::SortKeys() {
    // Stable, so that keys at one time keep the order they were given in, which decides the two
    // sides of a jump.
    std::stable_sort(keys.begin(), keys.end(), [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
}

} // namespace engine
