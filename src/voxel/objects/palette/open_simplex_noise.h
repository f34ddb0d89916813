#pragma once

#include "engine/math/scalar.h"

#include <array>
#include <cstdint>

namespace holdvane {

/// Smooth gradient noise on a simplex lattice, about -1 to 1, for the voxel tools and surface decorations. The
/// permutation of an instance comes from its seed alone, so two instances of one seed give the same values.
class OpenSimplexNoise {
public:
    /// Seeded with the local date and time in 100 ns ticks.
    OpenSimplexNoise();
    explicit OpenSimplexNoise(std::int64_t seed);

    double Evaluate(double x, double y) const;
    /// Every lattice vertex near the point adds its gradient's share, fading to nothing at a squared distance of 2.
    double Evaluate(double x, double y, double z) const;
    /// Four-dimensional noise is not offered: always 0.
    double Evaluate(double, double, double, double) const { return 0; }

    /// The largest integer not above x; defined for every input, NaN giving 0.
    static int FastFloor(double x) {
        const int truncated = engine::ToInt(x);
        return x < truncated ? truncated - 1 : truncated;
    }

    static constexpr double STRETCH_2D = -0.211324865405187; ///< (1 / sqrt(3) - 1) / 2
    static constexpr double SQUISH_2D = 0.366025403784439;   ///< (sqrt(3) - 1) / 2
    static constexpr double NORM_2D = 1.0 / 47;
    static constexpr double STRETCH_3D = -1.0 / 6; ///< (1 / sqrt(4) - 1) / 3
    static constexpr double SQUISH_3D = 1.0 / 3;   ///< (sqrt(4) - 1) / 3
    static constexpr double NORM_3D = 1.0 / 103;

    std::array<std::uint8_t, 256> perm{};
    std::array<std::uint8_t, 256> perm2D{};
    std::array<std::uint8_t, 256> perm3D{};
    std::array<std::uint8_t, 256> perm4D{};

private:
    double Extrapolate(int xsb, int ysb, double dx, double dy) const;
    double Extrapolate(int xsb, int ysb, int zsb, double dx, double dy, double dz) const;
};

} // namespace holdvane
