#include "voxel/objects/palette/open_simplex_noise.h"

#include "engine/math/date_time.h"

namespace holdvane {

namespace {

/// Gradients of the 2D lattice: eight directions, as (x, y) pairs.
constexpr std::array<double, 16> gradients2D{5, 2, 2, 5, -5, 2, -2, 5, 5, -2, 2, -5, -5, -2, -2, -5};

/// Gradients of the 3D lattice: 24 directions towards the edges of a cube, as (x, y, z) triples.
constexpr std::array<double, 72> gradients3D{-11, 4,  4,  -4, 11,  4,  -4, 4,  11,  11, 4,  4,  4, 11,  4,  4, 4,  11,
                                             -11, -4, 4,  -4, -11, 4,  -4, -4, 11,  11, -4, 4,  4, -11, 4,  4, -4, 11,
                                             -11, 4,  -4, -4, 11,  -4, -4, 4,  -11, 11, 4,  -4, 4, 11,  -4, 4, 4,  -11,
                                             -11, -4, -4, -4, -11, -4, -4, -4, -11, 11, -4, -4, 4, -11, -4, 4, -4, -11};

/// One step of a 64-bit linear congruential generator, wrapping.
std::uint64_t Next(std::uint64_t seed) {
    return seed * 6364136223846793005ull + 1442695040888963407ull;
}

} // namespace

OpenSimplexNoise::OpenSimplexNoise() : OpenSimplexNoise(engine::DateTime::Now().Ticks()) {}

OpenSimplexNoise::OpenSimplexNoise(std::int64_t seedValue) {
    std::array<std::uint8_t, 256> source{};
    for (int i = 0; i < 256; ++i)
        source[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i);
    auto seed = static_cast<std::uint64_t>(seedValue);
    seed = Next(Next(Next(seed)));
    for (int i = 255; i >= 0; --i) {
        seed = Next(seed);
        // The remainder of the signed value, made positive, as signed 64-bit arithmetic gives it.
        std::int64_t r = (static_cast<std::int64_t>(seed + 31)) % (i + 1);
        if (r < 0)
            r += i + 1;
        const auto at = static_cast<std::size_t>(i);
        perm[at] = source[static_cast<std::size_t>(r)];
        perm2D[at] = static_cast<std::uint8_t>(perm[at] & 14);
        perm3D[at] = static_cast<std::uint8_t>((perm[at] % 24) * 3);
        perm4D[at] = static_cast<std::uint8_t>(perm[at] & 252);
        source[static_cast<std::size_t>(r)] = source[at];
    }
}

double OpenSimplexNoise::Extrapolate(int xsb, int ysb, double dx, double dy) const {
    const std::size_t index =
        perm2D[static_cast<std::size_t>((perm[static_cast<std::size_t>(xsb & 0xFF)] + ysb) & 0xFF)];
    return gradients2D[index] * dx + gradients2D[index + 1] * dy;
}

double OpenSimplexNoise::Evaluate(double x, double y) const {
    // Onto the stretched lattice, find the rhombus holding the point, and back.
    const double stretchOffset = (x + y) * STRETCH_2D;
    const double xs = x + stretchOffset, ys = y + stretchOffset;
    int xsb = FastFloor(xs), ysb = FastFloor(ys);
    const double squishOffset = (xsb + ysb) * SQUISH_2D;
    const double xins = xs - xsb, yins = ys - ysb;
    const double inSum = xins + yins;
    double dx0 = x - (xsb + squishOffset), dy0 = y - (ysb + squishOffset);
    double value = 0;

    const auto contribute = [&](int lx, int ly, double dx, double dy) {
        const double attenuation = 2 - dx * dx - dy * dy;
        if (attenuation > 0)
            value += attenuation * attenuation * attenuation * attenuation * Extrapolate(lx, ly, dx, dy);
    };
    contribute(xsb + 1, ysb, dx0 - 1 - SQUISH_2D, dy0 - SQUISH_2D);
    contribute(xsb, ysb + 1, dx0 - SQUISH_2D, dy0 - 1 - SQUISH_2D);

    int xsvExt, ysvExt;
    double dxExt, dyExt;
    if (inSum <= 1) {
        // The lower triangle: the fourth vertex is one of the three around it.
        const double zins = 1 - inSum;
        if (zins > xins || zins > yins) {
            if (xins > yins)
                xsvExt = xsb + 1, ysvExt = ysb - 1, dxExt = dx0 - 1, dyExt = dy0 + 1;
            else
                xsvExt = xsb - 1, ysvExt = ysb + 1, dxExt = dx0 + 1, dyExt = dy0 - 1;
        } else {
            xsvExt = xsb + 1, ysvExt = ysb + 1;
            dxExt = dx0 - 1 - 2 * SQUISH_2D, dyExt = dy0 - 1 - 2 * SQUISH_2D;
        }
    } else {
        const double zins = 2 - inSum;
        if (zins < xins || zins < yins) {
            if (xins > yins)
                xsvExt = xsb + 2, ysvExt = ysb, dxExt = dx0 - 2 - 2 * SQUISH_2D, dyExt = dy0 - 2 * SQUISH_2D;
            else
                xsvExt = xsb, ysvExt = ysb + 2, dxExt = dx0 - 2 * SQUISH_2D, dyExt = dy0 - 2 - 2 * SQUISH_2D;
        } else {
            xsvExt = xsb, ysvExt = ysb, dxExt = dx0, dyExt = dy0;
        }
        xsb += 1, ysb += 1;
        dx0 = dx0 - 1 - 2 * SQUISH_2D, dy0 = dy0 - 1 - 2 * SQUISH_2D;
    }
    contribute(xsb, ysb, dx0, dy0);
    contribute(xsvExt, ysvExt, dxExt, dyExt);
    return value * NORM_2D;
}

double OpenSimplexNoise::Extrapolate(int xsb, int ysb, int zsb, double dx, double dy, double dz) const {
    const int xy = (perm[static_cast<std::size_t>(xsb & 0xFF)] + ysb) & 0xFF;
    const std::size_t index = perm3D[static_cast<std::size_t>((perm[static_cast<std::size_t>(xy)] + zsb) & 0xFF)];
    return gradients3D[index] * dx + gradients3D[index + 1] * dy + gradients3D[index + 2] * dz;
}

double OpenSimplexNoise::Evaluate(double x, double y, double z) const {
    // The point on the stretched lattice; the vertices that can reach it lie within one step below and two above
    // its cell, so all of them are summed and those out of reach add nothing.
    const double stretchOffset = (x + y + z) * STRETCH_3D;
    const int xsb = FastFloor(x + stretchOffset), ysb = FastFloor(y + stretchOffset),
              zsb = FastFloor(z + stretchOffset);
    double value = 0;
    for (int i = -1; i <= 2; ++i)
        for (int j = -1; j <= 2; ++j)
            for (int k = -1; k <= 2; ++k) {
                const int vx = xsb + i, vy = ysb + j, vz = zsb + k;
                const double squish = (vx + vy + vz) * SQUISH_3D;
                const double dx = x - (vx + squish), dy = y - (vy + squish), dz = z - (vz + squish);
                const double attenuation = 2 - dx * dx - dy * dy - dz * dz;
                if (attenuation > 0)
                    value +=
                        attenuation * attenuation * attenuation * attenuation * Extrapolate(vx, vy, vz, dx, dy, dz);
            }
    return value * NORM_3D;
}

} // namespace holdvane
