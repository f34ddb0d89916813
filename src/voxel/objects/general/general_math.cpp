/*
 * Stateless helpers for voxel indices, quarter turns, square grids, colour matching and byte
 * hashing. Orientations travel as three counts of 90 degree turns: the two TranslateRotation
 * overloads convert them from and to quaternions, and RotateStates applies them to coordinates or
 * sizes. Colours are compared in CIELAB space, so a palette match follows perceived difference and
 * not raw channel values. Unusable sizes or a missing palette give a default result, not an error.
 */
#include "engine/math/scalar.h"
#include "foundation/util/cielab.h"
#include "voxel/objects/general/general.h"
#include "voxel/objects/palette/color_palette.h"

#include <cmath>
#include <utility>

namespace holdvane {

// Undoes index = x * cols * depth + y * depth + z. With cols 4 and depth 5, index 33 gives 33 / 20
// = 1 and rest 13, then 13 / 5 = 2 and 13 % 5 = 3, so {1, 2, 3}.
Int3 General::Deflatten3DIndex(int index, int cols, int depth) {
    const int slab = cols * depth;
    if (slab == 0 || depth == 0)
        return {0, 0, 0};
    const int rest = index % slab;
    return {index / slab, rest / depth, rest % depth};
}

Int3 General::TranslateRotation(const engine::Quaternion& rotation) {
    const engine::Vector3 angles = engine::ToEuler(rotation);
    Int3 turns{};
    for (int axis = 0; axis < 3; ++axis) {
        // Rounding to whole degrees comes first, so that 89.9999 counts as a full turn. The
        // division below cuts down: 89 gives 0, while -90 is lifted to 270 and gives 3.
        int degrees = engine::RoundToInt(angles[axis]);
        while (degrees < 0)
            degrees += 360;
        while (degrees >= 360)
            degrees -= 360;
        turns[static_cast<std::size_t>(axis)] = degrees / 90;
    }
    return turns;
}

engine::Quaternion General::TranslateRotation(const Int3& turns) {
    return engine::FromEuler(90.f * static_cast<float>(turns[0]), 90.f * static_cast<float>(turns[1]),
                             90.f * static_cast<float>(turns[2]));
}

// Turns about z, then x, then y; another order gives another result. x, y and z track which input
// lands on each axis, and sx, sy and sz the sign it gets. A count outside 1 to 3 leaves its axis
// unturned, so 4 is not wrapped to 0 but has the same effect. (1, 2, 3) with zRot 1 alone gives
// (2, -1, 3).
void General::RotateStates(int ax, int ay, int az, int& outX, int& outY, int& outZ, int xRot, int yRot, int zRot,
                           bool returnWithInputSign) {
    int x = ax, y = ay, z = az;
    int sx = 1, sy = 1, sz = 1;
    switch (zRot) {
    case 1: x = ay, y = ax, sx = 1, sy = -1; break;
    case 2: sx = -1, sy = -1; break;
    case 3: x = ay, y = ax, sx = -1, sy = 1; break;
    default: break;
    }
    switch (xRot) {
    case 1:
        std::swap(y, z);
        sy = -sy, sz = 1;
        break;
    case 2: sy = -sy, sz = -1; break;
    case 3:
        std::swap(y, z);
        sz = -1;
        break;
    default: sz = 1; break;
    }
    switch (yRot) {
    case 1:
        std::swap(x, z);
        sz = -sz;
        break;
    case 2: sx = -sx, sz = -sz; break;
    case 3:
        std::swap(x, z);
        sx = -sx;
        break;
    default: break;
    }
    // Suits signed sizes: each output takes the sign of the input on its own axis, not of the
    // value moved there. (-2, 3, 4) with zRot 1 gives (-3, 2, 4).
    if (returnWithInputSign) {
        outX = ax < 0 ? -std::abs(x) : std::abs(x);
        outY = ay < 0 ? -std::abs(y) : std::abs(y);
        outZ = az < 0 ? -std::abs(z) : std::abs(z);
    } else {
        outX = sx * x, outY = sy * y, outZ = sz * z;
    }
}

Int3 General::RotateStates(const Int3& in, const Int3& rots, bool returnWithInputSign) {
    Int3 out{};
    RotateStates(in[0], in[1], in[2], out[0], out[1], out[2], rots[0], rots[1], rots[2], returnWithInputSign);
    return out;
}

// Row i of the result is column i of the source read from the last row up, so {1, 2, 3, 4} with n
// 2 becomes {3, 1, 4, 2}. Input shorter than n * n yields the zero-filled buffer.
std::vector<std::uint8_t> General::Rotate2DArray(std::span<const std::uint8_t> array, int n) {
    const auto side = static_cast<std::size_t>(std::max(n, 0));
    std::vector<std::uint8_t> turned(side * side);
    if (array.size() < turned.size())
        return turned;
    for (std::size_t i = 0; i < side; ++i)
        for (std::size_t k = 0; k < side; ++k)
            turned[i * side + k] = array[(side - 1 - k) * side + i];
    return turned;
}

// Turns the opposite way to Rotate2DArray: {1, 2, 3, 4} with n 2 becomes {2, 4, 1, 3}.
std::vector<engine::Color32> General::RotateMatrix(std::span<const engine::Color32> matrix, int n) {
    const auto side = static_cast<std::size_t>(std::max(n, 0));
    std::vector<engine::Color32> turned(side * side);
    if (matrix.size() < turned.size())
        return turned;
    for (std::size_t i = 0; i < side; ++i)
        for (std::size_t k = 0; k < side; ++k)
            turned[i * side + k] = matrix[k * side + (side - 1 - i)];
    return turned;
}

float General::CompareTwoColors(const engine::Color& a, const engine::Color& b) {
    return Velmoran::CCielab(a).deltaE(Velmoran::CCielab(b));
}

int General::TranslateColorToIndex(const engine::Color& color, const ColorPalette* palette) {
    // Declared outside the branch because palette becomes a raw pointer into it and must stay
    // valid through the search.
    std::shared_ptr<ColorPalette> fallback;
    if (!palette) {
        fallback = ColorPalette::Default();
        palette = fallback.get();
    }
    if (!palette)
        return 0;
    const Velmoran::CCielab wanted(color);
    double best = 2147483648.0;
    int bestIndex = 0;
    for (std::size_t i = 0; i < palette->colors.size(); ++i) {
        const double distance = std::abs(wanted.deltaE(Velmoran::CCielab(palette->colors[i])));
        // The strict comparison keeps the lowest index when several entries are equally close. An
        // empty palette leaves index 0, so the result need not be a valid entry.
        if (distance < best) {
            best = distance;
            bestIndex = static_cast<int>(i);
        }
    }
    return bestIndex;
}

// Folds in each byte by xor and then multiply, so byte order matters; the closing shifts spread
// the bits further. The result can be negative and needs care before use as an index.
std::int32_t General::ComputeHash(std::span<const std::uint8_t> data) {
    // Unsigned arithmetic wraps as the signed form would; the right shifts keep the sign, as on signed integers.
    std::uint32_t h = 2166136261u;
    for (const std::uint8_t byte : data)
        h = (h ^ byte) * 16777619u;
    const auto shiftRight = [](std::uint32_t value, int bits) {
        return static_cast<std::uint32_t>(static_cast<std::int32_t>(value) >> bits);
    };
    h += h << 13;
    h ^= shiftRight(h, 7);
    h += h << 3;
    h ^= shiftRight(h, 17);
    h += h << 5;
    return static_cast<std::int32_t>(h);
}

} // namespace holdvane
