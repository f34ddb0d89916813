#pragma once

#include "engine/math/color.h"
#include "engine/math/vector.h"

#include <array>
#include <cstdint>
#include <vector>

namespace holdvane {

class Volume;

/// Colour filters, comparisons and CIE L*a*b* conversions of the voxel tools, on colours of float channels.
class ColorUtils {
public:
    static engine::Color Negative(const engine::Color& c) { return {1 - c.r, 1 - c.g, 1 - c.b, c.a}; }
    static engine::Color Grayscale(const engine::Color& c);
    /// The grey level as alpha.
    static engine::Color GrayscaleTransparency(const engine::Color& c);
    static engine::Color GrayscaleRed(const engine::Color& c);
    static engine::Color GrayscaleGreen(const engine::Color& c);
    static engine::Color GrayscaleBlue(const engine::Color& c);
    static engine::Color Sepia(const engine::Color& c);
    static engine::Color SwapRGB(const engine::Color& c) { return {c.g, c.b, c.r, c.a}; }
    static bool EqualsRGB(const engine::Color& c, const engine::Color& o) {
        return c.r == o.r && c.g == o.g && c.b == o.b;
    }
    static bool EqualsRGBA(const engine::Color& c, const engine::Color& o) { return EqualsRGB(c, o) && c.a == o.a; }

    /// CIE XYZ (0 to 100) of an sRGB colour.
    static engine::Vector3 RGBtoXYZ(const engine::Color& c);
    /// CIE L*a*b* of XYZ under the D65 white.
    static engine::Vector3 XYZtoCIE(const engine::Vector3& xyz);
    /// The L*a*b* value of every colour of the volume's palette, in palette order.
    static std::vector<engine::Vector3> PreparePalletCIEValues(const Volume& volume);
    /// The hue angle of (a, b) in degrees, 0 to 360.
    static double CieLab2Hue(double a, double b);
    /// The CMC colour difference of two L*a*b* values, `color1` the reference.
    static double CompareTwoColors(const engine::Vector3& color1, const engine::Vector3& color2);

    /// `colors` gets c1, then each later argument that differs from every earlier one in the slot of its place
    /// (the slots of repeated arguments keep what they held); `colCnt` counts the distinct ones. Returns c1.
    static std::uint8_t BlendColors(std::uint8_t c1, std::uint8_t c2);
    static std::uint8_t BlendColors(std::uint8_t c1, std::uint8_t c2, std::uint8_t c3);
    static std::uint8_t BlendColors(std::uint8_t c1, std::uint8_t c2, std::uint8_t c3, std::uint8_t c4);

    /// Scratch of `BlendColors`; main thread.
    static inline std::array<std::uint8_t, 4> colors{};
    static inline int colCnt = 0;
};

} // namespace holdvane
