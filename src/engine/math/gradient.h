#pragma once

#include "engine/math/color.h"

#include <span>
#include <vector>

namespace engine {

/// A colour that changes along a time from 0 to 1, as a ramp of colour keys and a separate ramp of alpha keys.
/// Evaluating it only reads, so workers may share one.
class Gradient {
public:
    struct ColorKey {
        Color color; ///< Its alpha is not used.
        float time = 0;
        bool operator==(const ColorKey&) const = default;
        static void Describe(TypeBuilder<ColorKey>& type);
    };
    struct AlphaKey {
        float alpha = 1;
        float time = 0;
        bool operator==(const AlphaKey&) const = default;
        static void Describe(TypeBuilder<AlphaKey>& type);
    };
    enum class Mode {
        Blend, ///< Keys blend into each other.
        Fixed, ///< Each key holds from the one before it up to its own time.
    };

    /// White and opaque throughout.
    Gradient() = default;
    Gradient(std::vector<ColorKey> colors, std::vector<AlphaKey> alphas, Mode mode = Mode::Blend);

    /// Before the first key the first holds, after the last the last; no keys give white, or opaque.
    Color Evaluate(float time) const;

    std::span<const ColorKey> ColorKeys() const { return colorKeys; }
    std::span<const AlphaKey> AlphaKeys() const { return alphaKeys; }
    /// The keys may come in any order.
    void SetKeys(std::vector<ColorKey> colors, std::vector<AlphaKey> alphas);
    Mode BlendMode() const { return mode; }
    void SetBlendMode(Mode blend) { mode = blend; }

    bool operator==(const Gradient&) const = default;

    static void Describe(TypeBuilder<Gradient>& type);

private:
    void SortKeys();

    std::vector<ColorKey> colorKeys; ///< by time
    std::vector<AlphaKey> alphaKeys; ///< by time
    Mode mode = Mode::Blend;
};

} // namespace engine
