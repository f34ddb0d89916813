/*
 * Turns a 32-bit seed into a repeatable stream of numbers and shapes that stream into ranges,
 * points and rotations. The seed is spread over four words of state, a draw steps those words
 * once, and the other results are computed from such draws. Callers that share one generator
 * therefore affect each other: an extra draw anywhere shifts all that follows. An empty integer
 * range is answered without a draw.
 */
#include "engine/math/random.h"

#include <bit>
#include <chrono>

namespace engine {
namespace {

// Advances `x` in place, so repeated calls give different values; the increment comes first, so
// even a seed of 0 is mixed.
std::uint64_t SplitMix(std::uint64_t& x) {
    std::uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

} // namespace

Random::Random() {
    SetSeed(static_cast<std::uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
}

Random& Random::Shared() {
    static Random shared;
    return shared;
}

void Random::SetSeed(std::uint32_t newSeed) {
    seed = newSeed;
    std::uint64_t mix = newSeed;
    // Each 64-bit value fills two words, the low half first.
    for (int i = 0; i < 4; i += 2) {
        const std::uint64_t bits = SplitMix(mix);
        state[i] = static_cast<std::uint32_t>(bits);
        state[i + 1] = static_cast<std::uint32_t>(bits >> 32);
    }
}

// `Seed()` keeps reporting the last seed given, whatever state is restored here.
void Random::SetState(const State& newState) {
    state = newState;
    // An all-zero state would only ever give zeros.
    if (state == State{})
        SetSeed(seed);
}

std::uint32_t Random::NextBits() {
    // xoshiro128**
    const std::uint32_t result = std::rotl(state[1] * 5, 7) * 9;
    // Taken before `state[1]` changes below.
    const std::uint32_t shifted = state[1] << 9;
    state[2] ^= state[0];
    state[3] ^= state[1];
    state[1] ^= state[2];
    state[0] ^= state[3];
    state[2] ^= shifted;
    state[3] = std::rotl(state[3], 11);
    return result;
}

int Random::Range(int min, int max) {
    if (max <= min)
        return min;
    // Widened first, since from -2147483648 to 2147483647 the span of 4294967295 does not fit an
    // int.
    const std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(max) - min);
    // Multiply and shift instead of a remainder, which would favour the low numbers.
    const std::uint64_t scaled = (static_cast<std::uint64_t>(NextBits()) * span) >> 32;
    // For 0 to 10, bits of 0x80000000 scale to 5.
    return static_cast<int>(min + static_cast<std::int64_t>(scaled));
}

float Random::Value() {
    // 24 bits fill a float's mantissa; dividing by 2^24 - 1 reaches 1 itself.
    return static_cast<float>(NextBits() >> 8) / 16777215.f;
}

float Random::Range(float min, float max) {
    return LerpUnclamped(min, max, Value());
}

Vector2 Random::InsideUnitCircle() {
    const float angle = Range(0.f, 2 * pi);
    // Area grows with the square of the radius; without the root, points would crowd the centre.
    const float radius = std::sqrt(Value());
    return {std::cos(angle) * radius, std::sin(angle) * radius};
}

Vector3 Random::InsideUnitSphere() {
    return OnUnitSphere() * std::cbrt(Value());
}

Vector3 Random::OnUnitSphere() {
    // Slices of equal height have equal area on a sphere, so a uniform z gives an even spread.
    const float z = Range(-1.f, 1.f);
    const float angle = Range(0.f, 2 * pi);
    const float ring = std::sqrt(std::max(0.f, 1 - z * z));
    return {ring * std::cos(angle), ring * std::sin(angle), z};
}

Quaternion Random::Rotation() {
    // Three uniform numbers make a uniform unit quaternion.
    const float u = Value(), v = Range(0.f, 2 * pi), w = Range(0.f, 2 * pi);
    const float a = std::sqrt(1 - u), b = std::sqrt(u);
    return glm::normalize(Quaternion(a * std::sin(v), a * std::cos(v), b * std::sin(w), b * std::cos(w)));
}

} // namespace engine
