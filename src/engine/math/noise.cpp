/*
 * Computes gradient noise from a table of 256 shuffled bytes, filled once from the seed and only
 * read afterwards. The one- and two-dimensional calls are slices of the three-dimensional one at
 * 0, which rejects non-finite input and maps Signed from -1..1 to 0..1. Fractal sums such slices
 * at rising frequencies.
 */
#include "engine/math/noise.h"

#include "engine/math/random.h"

#include <numeric>

namespace engine {
namespace {

// Runs from 0 to 1 with zero slope and zero curvature at both ends, so neighbouring cells join
// without a visible crease.
float Fade(float t) {
    return t * t * t * (t * (t * 6 - 15) + 10);
}

/// The dot product with one of twelve edge directions of a cube, chosen by `hash`.
float EdgeGradient(int hash, float x, float y, float z) {
    // Sixteen values share twelve directions, so four occur twice: 0 and 12 both give x + y.
    const int h = hash & 15;
    const float u = h < 8 ? x : y;
    const float v = h < 4 ? y : h == 12 || h == 14 ? x : z;
    return ((h & 1) ? -u : u) + ((h & 2) ? -v : v);
}

} // namespace

PerlinNoise::PerlinNoise(std::uint32_t seed) {
    std::iota(permutation.begin(), permutation.begin() + 256, 0);
    Random random(seed);
    // Shuffles from the end down. The order of these draws decides the field, so changing it
    // changes the noise for every seed.
    for (int i = 255; i > 0; --i)
        std::swap(permutation[i], permutation[random.Range(0, i + 1)]);
    std::copy(permutation.begin(), permutation.begin() + 256, permutation.begin() + 256);
}

float PerlinNoise::Signed(float x, float y, float z) const {
    const float fx = std::floor(x), fy = std::floor(y), fz = std::floor(z);
    // Beyond 2^24 a float has no fraction left, and the remainder keeps the cast in range.
    const auto cell = [](float whole) { return static_cast<int>(std::fmod(whole, 256.f)) & 255; };
    // The mask also brings negative cells into range: -1 becomes 255, next to cell 0, so the
    // pattern continues across the origin.
    const int X = cell(fx), Y = cell(fy), Z = cell(fz);
    x -= fx;
    y -= fy;
    z -= fz;
    const float u = Fade(x), v = Fade(y), w = Fade(z);
    const auto& p = permutation;
    // Hashes the cell's corners one axis at a time. A table value and a cell are at most 255 each,
    // so the largest index used is 255 + 255 + 1 = 511, the last entry.
    const int A = p[X] + Y, AA = p[A] + Z, AB = p[A + 1] + Z;
    const int B = p[X + 1] + Y, BA = p[B] + Z, BB = p[B + 1] + Z;
    const auto lerp = [](float t, float a, float b) { return a + t * (b - a); };
    return lerp(w,
                lerp(v, lerp(u, EdgeGradient(p[AA], x, y, z), EdgeGradient(p[BA], x - 1, y, z)),
                     lerp(u, EdgeGradient(p[AB], x, y - 1, z), EdgeGradient(p[BB], x - 1, y - 1, z))),
                lerp(v, lerp(u, EdgeGradient(p[AA + 1], x, y, z - 1), EdgeGradient(p[BA + 1], x - 1, y, z - 1)),
                     lerp(u, EdgeGradient(p[AB + 1], x, y - 1, z - 1), EdgeGradient(p[BB + 1], x - 1, y - 1, z - 1))));
}

float PerlinNoise::operator()(float x) const {
    return (*this)(x, 0, 0);
}

float PerlinNoise::operator()(float x, float y) const {
    return (*this)(x, y, 0);
}

float PerlinNoise::operator()(float x, float y, float z) const {
    // Infinity minus its own floor is NaN, which would spread through the blend and pass the
    // clamp.
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z))
        return 0.5f;
    return std::clamp(Signed(x, y, z) * 0.5f + 0.5f, 0.f, 1.f);
}

float PerlinNoise::Fractal(float x, float y, int octaves) const {
    float sum = 0, weight = 1, total = 0, frequency = 1;
    for (int octave = 0; octave < octaves; ++octave) {
        // Layers are summed around 0 so that the division by the total weight scales them about
        // the middle. Layers of 0.8 and 0.6 give (0.3 + 0.05) / 1.5 + 0.5, about 0.733.
        sum += ((*this)(x * frequency, y * frequency) - 0.5f) * weight;
        total += weight;
        weight *= 0.5f;
        frequency *= 2;
    }
    // With no octaves the total is 0, and the result is the middle value.
    return total > 0 ? sum / total + 0.5f : 0.5f;
}

float PerlinNoise1D(float x) {
    // Built on the first call, and the language makes that initialisation happen once even when
    // threads race for it.
    static const PerlinNoise noise;
    return noise(x);
}

float PerlinNoise2D(float x, float y) {
    static const PerlinNoise noise;
    return noise(x, y);
}

float PerlinNoise3D(float x, float y, float z) {
    static const PerlinNoise noise;
    return noise(x, y, z);
}

} // namespace engine
