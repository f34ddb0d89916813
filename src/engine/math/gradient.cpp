/*
 * Evaluates a colour ramp and an alpha ramp separately and joins the two results into one colour.
 * The binary search in Sample needs keys in time order, so the constructor and SetKeys call
 * SortKeys as soon as they take new lists. Evaluate itself does not check the order.
 */
#include "engine/math/gradient.h"

#include <algorithm>

namespace engine {
namespace {

/// The value of a ramp of keys sorted by time, blended by `mix` between the two keys around `time`.
template <class Key, class Value, class Read>
Value Sample(std::span<const Key> keys, float time, Gradient::Mode mode, Value none, Read read) {
    if (keys.empty())
        return none;
    // Finds the first key at or after `time`. With keys at 0 and 1, a time of 0.25 finds the
    // second, and `t` below becomes 0.25.
    const auto after =
        std::lower_bound(keys.begin(), keys.end(), time, [](const Key& key, float at) { return key.time < at; });
    if (after == keys.begin())
        return read(keys.front());
    if (after == keys.end())
        return read(keys.back());
    if (mode == Gradient::Mode::Fixed)
        return read(*after);
    const Key& before = *(after - 1);
    const float span = after->time - before.time;
    const float t = span > 0 ? (time - before.time) / span : 1;
    return read(before) + (read(*after) - read(before)) * t;
}

} // namespace

Gradient::Gradient(std::vector<ColorKey> colors, std::vector<AlphaKey> alphas, Mode mode)
    : colorKeys(std::move(colors)), alphaKeys(std::move(alphas)), mode(mode) {
    SortKeys();
}

Color Gradient::Evaluate(float time) const {
    const Color color = Sample<ColorKey>(colorKeys, time, mode, Color::white,
                                         [](const ColorKey& key) { return key.color.WithAlpha(1); });
    const float alpha = Sample<AlphaKey>(alphaKeys, time, mode, 1.f, [](const AlphaKey& key) { return key.alpha; });
    return color.WithAlpha(alpha);
}

void Gradient::SetKeys(std::vector<ColorKey> colors, std::vector<AlphaKey> alphas) {
    colorKeys = std::move(colors);
    alphaKeys = std::move(alphas);
    SortKeys();
}

void Gradient::SortKeys() {
    const auto byTime = [](const auto& a, const auto& b) { return a.time < b.time; };
    // Stable, so keys that share a time keep their given order, and that order shows: with red
    // then blue at 0.5, the ramp blends up to red and leaves from blue.
    std::stable_sort(colorKeys.begin(), colorKeys.end(), byTime);
    std::stable_sort(alphaKeys.begin(), alphaKeys.end(), byTime);
}

} // namespace engine
