#pragma once

#include "engine/math/quaternion.h"

#include <array>
#include <cstdint>

namespace engine {

/// A seedable source of random numbers: the same seed gives the same sequence on every machine. Small to copy;
/// a copy goes on from the same point. One object is not for several threads at once.
class Random {
public:
    /// Seeded from the clock.
    Random();
    explicit Random(std::uint32_t seed) { SetSeed(seed); }

    /// The game's shared generator, for the main thread.
    static Random& Shared();

    /// Starts the sequence of that seed again.
    void SetSeed(std::uint32_t seed);
    /// The last seed given; later draws do not change it.
    std::uint32_t Seed() const { return seed; }

    /// The whole position in the sequence, to save and restore.
    using State = std::array<std::uint32_t, 4>;
    State GetState() const { return state; }
    void SetState(const State& state);

    std::uint32_t NextBits();
    /// From `min` up to but not including `max`; `min` when the range is empty.
    int Range(int min, int max);
    /// From `min` to `max`, both included; either may be the larger.
    float Range(float min, float max);
    /// From 0 to 1, both included.
    float Value();
    bool Chance(float probability) { return Value() < probability; }

    Vector2 InsideUnitCircle();
    Vector3 InsideUnitSphere();
    Vector3 OnUnitSphere();
    /// Every orientation equally likely.
    Quaternion Rotation();

private:
    std::uint32_t seed = 0;
    State state{};
};

} // namespace engine
