/*
 * Holds colours in two forms, floats for arithmetic and bytes for compact storage, which convert
 * into each other implicitly. The float operators work on all four channels, alpha included, and
 * do not clamp, so a sum may pass 1. Bytes have no arithmetic of their own.
 */
#pragma once

#include "engine/math/scalar.h"

#include <optional>
#include <string>
#include <string_view>

namespace engine {

// Declared only, so that users of colours need not include the reflection builder.
template <class T>
class TypeBuilder;

/// A colour as an artist picks it (sRGB), each channel normally 0 to 1. Transparent black at first.
struct Color {
    float r = 0, g = 0, b = 0, a = 0;

    constexpr Color() = default;
    // Alpha left out means opaque, unlike `Color()`, whose alpha is 0: `black` and `clear` differ
    // in that alone.
    constexpr Color(float r, float g, float b, float a = 1) : r(r), g(g), b(b), a(a) {}

    // The values follow the class, since `Color` is still incomplete inside its own body.
    static const Color white, black, gray, clear, red, green, blue, yellow, cyan, magenta;

    /// "#rgb", "#rgba", "#rrggbb" or "#rrggbbaa".
    static std::optional<Color> FromHex(std::string_view text);
    /// "RRGGBB" or "RRGGBBAA".
    std::string ToHex(bool withAlpha = false) const;

    /// Each 0 to 1.
    struct Hsv {
        float hue, saturation, value;
    };
    static Color FromHsv(float hue, float saturation, float value);
    Hsv ToHsv() const;

    constexpr Color WithAlpha(float alpha) const { return {r, g, b, alpha}; }

    constexpr Color operator+(const Color& o) const { return {r + o.r, g + o.g, b + o.b, a + o.a}; }
    constexpr Color operator-(const Color& o) const { return {r - o.r, g - o.g, b - o.b, a - o.a}; }
    constexpr Color operator*(const Color& o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
    // Alpha is scaled too, so `white * 0.5f` is half transparent; `WithAlpha` can put the old
    // alpha back.
    constexpr Color operator*(float factor) const { return {r * factor, g * factor, b * factor, a * factor}; }
    bool operator==(const Color&) const = default;

    static void Describe(TypeBuilder<Color>& type);
};

inline constexpr Color Color::white{1, 1, 1}, Color::black{0, 0, 0}, Color::gray{0.5f, 0.5f, 0.5f}, Color::clear{};
inline constexpr Color Color::red{1, 0, 0}, Color::green{0, 1, 0}, Color::blue{0, 0, 1};
inline constexpr Color Color::yellow{1, 0.92f, 0.016f}, Color::cyan{0, 1, 1}, Color::magenta{1, 0, 1};

/// A colour in four bytes, for vertices and pixels.
struct Color32 {
    std::uint8_t r = 0, g = 0, b = 0, a = 0;

    constexpr Color32() = default;
    constexpr Color32(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a = 255) : r(r), g(g), b(b), a(a) {}
    constexpr Color32(const Color& c) : r(ToByte(c.r)), g(ToByte(c.g)), b(ToByte(c.b)), a(ToByte(c.a)) {}
    constexpr operator Color() const { return {r / 255.f, g / 255.f, b / 255.f, a / 255.f}; }
    bool operator==(const Color32&) const = default;

    static void Describe(TypeBuilder<Color32>& type);

private:
    // Adding 0.5 rounds to the nearest step: a channel of 0.5 comes to 127.5 + 0.5 = 128.
    static constexpr std::uint8_t ToByte(float channel) { return ToInt<std::uint8_t>(channel * 255 + 0.5f); }
};

// Runs on past the ends: from 0 to 0.4, a `t` of 2 gives 0.8, where `Lerp` stops at 0.4.
constexpr Color LerpUnclamped(const Color& from, const Color& to, float t) {
    return from + (to - from) * t;
}
constexpr Color Lerp(const Color& from, const Color& to, float t) {
    return LerpUnclamped(from, to, Clamp01(t));
}

} // namespace engine
