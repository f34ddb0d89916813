/*
 * Filters single colours, converts them from RGB through XYZ to L*a*b*, measures the difference of
 * two such values, and records distinct colour bytes. The conversion packs L*, a* and b* into x, y
 * and z, and the comparison reads them in that order. The blending overloads share one helper,
 * which writes static scratch that the next call overwrites at least in part.
 */
#include "voxel/objects/palette/color_utils.h"

#include "voxel/storage/volume.h"

#include <cmath>
#include <numbers>

namespace holdvane {

namespace {

float Mean(const engine::Color& c) {
    return (c.r + c.g + c.b) / 3.f;
}

/// Keeps the values passed so far, so that each new distinct one takes the slot of its place.
std::uint8_t Blend(std::initializer_list<std::uint8_t> values) {
    const auto* first = values.begin();
    ColorUtils::colors[0] = *first;
    ColorUtils::colCnt = 1;
    int place = 1;
    // {5, 5, 7} puts 5 in slot 0 and 7 in slot 2, skips slot 1 and counts 2. The count is
    // therefore not the end of the used slots.
    for (const auto* value = first + 1; value != values.end(); ++value, ++place) {
        if (std::find(first, value, *value) != value)
            continue;
        ColorUtils::colors[static_cast<std::size_t>(place)] = *value;
        ++ColorUtils::colCnt;
    }
    return *first;
}

} // namespace

engine::Color ColorUtils::Grayscale(const engine::Color& c) {
    const float m = Mean(c);
    return {m, m, m, c.a};
}

engine::Color ColorUtils::GrayscaleTransparency(const engine::Color& c) {
    return {c.r, c.g, c.b, Mean(c)};
}

engine::Color ColorUtils::GrayscaleRed(const engine::Color& c) {
    return {Mean(c), 0, 0, c.a};
}

engine::Color ColorUtils::GrayscaleGreen(const engine::Color& c) {
    return {0, Mean(c), 0, c.a};
}

engine::Color ColorUtils::GrayscaleBlue(const engine::Color& c) {
    return {0, 0, Mean(c), c.a};
}

engine::Color ColorUtils::Sepia(const engine::Color& c) {
    // White gives red 1, green 1.203 and blue 0.937: the sums are not clamped, and the alpha is 1
    // whatever the source had.
    return {0.299f * c.r + 0.587f * c.g + 0.114f * c.b, 0.349f * c.r + 0.686f * c.g + 0.168f * c.b,
            0.272f * c.r + 0.534f * c.g + 0.131f * c.b, 1};
}

engine::Vector3 ColorUtils::RGBtoXYZ(const engine::Color& c) {
    // Undoes the sRGB curve for a channel of 0 to 1 and scales it to 100, so white ends at Y =
    // 100.
    const auto linear = [](double v) { return 100 * (v > 0.04045 ? std::pow((v + 0.055) / 1.055, 2.4) : v / 12.92); };
    const double r = linear(c.r), g = linear(c.g), b = linear(c.b);
    return {static_cast<float>(0.4124 * r + 0.3576 * g + 0.1805 * b),
            static_cast<float>(0.2126 * r + 0.7152 * g + 0.0722 * b),
            static_cast<float>(0.0193 * r + 0.1192 * g + 0.9505 * b)};
}

engine::Vector3 ColorUtils::XYZtoCIE(const engine::Vector3& xyz) {
    // The straight branch covers values near zero: f(0) = 16/116, which makes the L* of black 116
    // * 16/116 - 16 = 0.
    const auto f = [](double t) { return t > 0.008856 ? std::cbrt(t) : 7.787 * t + 16.0 / 116.0; };
    const double fx = f(xyz.x / 95.047), fy = f(xyz.y / 100.0), fz = f(xyz.z / 108.883);
    return {static_cast<float>(116 * fy - 16), static_cast<float>(500 * (fx - fy)),
            static_cast<float>(200 * (fy - fz))};
}

std::vector<engine::Vector3> ColorUtils::PreparePalletCIEValues(const Volume& volume) {
    std::vector<engine::Vector3> values;
    // A volume without a palette gives an empty list.
    if (const auto palette = volume.Data()->Palette())
        for (const engine::Color& color : *palette)
            values.push_back(XYZtoCIE(RGBtoXYZ(color)));
    return values;
}

double ColorUtils::CieLab2Hue(double a, double b) {
    if (a >= 0 && b == 0)
        return 0;
    if (a < 0 && b == 0)
        return 180;
    if (a == 0 && b > 0)
        return 90;
    if (a == 0 && b < 0)
        return 270;
    // The axes are handled above, so `a` is not zero here. `atan` yields -90 to 90, and the sign
    // tests move the angle to its quadrant: (1, -1) gives -45 + 360 = 315, and (-1, 1) gives -45 +
    // 180 = 135.
    const double degrees = std::atan(b / a) * 180 / std::numbers::pi;
    if (b < 0 && a > 0)
        return degrees + 360;
    if (a < 0)
        return degrees + 180;
    return degrees;
}

// The weights come from `color1` alone, so swapping the arguments can change the result.
double ColorUtils::CompareTwoColors(const engine::Vector3& color1, const engine::Vector3& color2) {
    const double l1 = color1.x, a1 = color1.y, b1 = color1.z;
    const double l2 = color2.x, a2 = color2.y, b2 = color2.z;
    const double c1 = std::sqrt(a1 * a1 + b1 * b1);
    const double deltaC = std::sqrt(a2 * a2 + b2 * b2) - c1;
    const double h = CieLab2Hue(a1, b1);
    const double rad = std::numbers::pi / 180;
    const double t = h > 345 || h < 164 ? 0.36 + std::abs(0.4 * std::cos((h + 35) * rad))
                                        : 0.56 + std::abs(0.2 * std::cos((h + 168) * rad));
    const double c4 = c1 * c1 * c1 * c1;
    // This is 0 for a grey reference and nears 1 as chroma grows, so the hue-dependent `t` counts
    // for more in strong colours. With `c1` = 0, `sh` equals `sc`.
    const double f = std::sqrt(c4 / (c4 + 1900));
    const double sc = 0.0638 * c1 / (1 + 0.0131 * c1) + 0.638;
    const double sh = sc * (f * t + 1 - f);
    const double sl = l1 < 16 ? 0.511 : 0.040975 * l1 / (1 + 0.01765 * l1);
    // Rounding can leave the hue term a hair below zero for colours of the same hue.
    const double hueSquared = std::max(0.0, (a2 - a1) * (a2 - a1) + (b2 - b1) * (b2 - b1) - deltaC * deltaC);
    // The hue part is what remains of the a/b distance without the chroma difference: (3, 4) and
    // (4, 3) both have chroma 5, so the whole squared distance of 2 is hue.
    const double deltaH = std::sqrt(hueSquared) / sh;
    const double dl = (l2 - l1) / 5 * sl;
    const double dc = deltaC / 25 * sc;
    return std::sqrt(dl * dl + dc * dc + deltaH * deltaH);
}

std::uint8_t ColorUtils::BlendColors(std::uint8_t c1, std::uint8_t c2) {
    return Blend({c1, c2});
}

std::uint8_t ColorUtils::BlendColors(std::uint8_t c1, std::uint8_t c2, std::uint8_t c3) {
    return Blend({c1, c2, c3});
}

std::uint8_t ColorUtils::BlendColors(std::uint8_t c1, std::uint8_t c2, std::uint8_t c3, std::uint8_t c4) {
    return Blend({c1, c2, c3, c4});
}

} // namespace holdvane
