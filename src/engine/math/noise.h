#pragma once

#include <array>
#include <cstdint>

namespace engine {

/// Smooth gradient noise that repeats every 256 units. Values lie between 0 and 1, around 0.5, and whole-number
/// points give exactly 0.5. The same seed gives the same field on every machine; the free functions use seed 0.
class PerlinNoise {
public:
    explicit PerlinNoise(std::uint32_t seed = 0);

    float operator()(float x) const;
    float operator()(float x, float y) const;
    float operator()(float x, float y, float z) const;

    /// `octaves` layers, each of twice the frequency and half the weight of the one before, scaled back to 0 to 1.
    float Fractal(float x, float y, int octaves) const;

private:
    /// -1 to 1.
    float Signed(float x, float y, float z) const;

    std::array<std::uint8_t, 512> permutation; ///< twice over, so that sums of two indices need no wrap
};

float PerlinNoise1D(float x);
float PerlinNoise2D(float x, float y);
float PerlinNoise3D(float x, float y, float z);

} // namespace engine
