/*
 * Turns colours into hex text or hue, saturation and value, and back, and names their channels for
 * reflection. Hex passes through `Color32`, so it keeps 8 bits a channel, while the HSV pair works
 * in floats. HSV carries no alpha, so `FromHsv` gives an opaque colour.
 */
#include "engine/math/color.h"

#include "engine/reflect/type_builder.h"

#include <fmt/format.h>

#include <array>
#include <charconv>

namespace engine {

std::optional<Color> Color::FromHex(std::string_view text) {
    if (!text.starts_with('#'))
        return std::nullopt;
    text.remove_prefix(1);
    // Five or seven characters are taken as two-digit channels, match neither size below and are
    // refused.
    const size_t digits = text.size() > 4 ? 2 : 1;
    if (text.size() != 3 * digits && text.size() != 4 * digits)
        return std::nullopt;

    std::array<std::uint8_t, 4> channels{0, 0, 0, 255};
    for (size_t i = 0; i < text.size() / digits; ++i) {
        const char* first = text.data() + i * digits;
        if (std::from_chars(first, first + digits, channels[i], 16).ptr != first + digits)
            return std::nullopt;
        // A single digit counts as itself doubled: F is 15, and 15 * 17 gives 255.
        if (digits == 1)
            channels[i] *= 0x11;
    }
    return Color32(channels[0], channels[1], channels[2], channels[3]);
}

std::string Color::ToHex(bool withAlpha) const {
    const Color32 bytes = *this;
    return fmt::format("{:02X}{:02X}{:02X}{:02X}", bytes.r, bytes.g, bytes.b, bytes.a).substr(0, withAlpha ? 8 : 6);
}

Color Color::FromHsv(float hue, float saturation, float value) {
    const auto channel = [&](float offset) {
        // The channels share one curve, shifted: at hue 0 the sectors are 5, 3 and 1, so red keeps
        // `value` and the others lose the `saturation` share of it.
        const float sector = Repeat(offset + hue * 6, 6);
        return value * (1 - saturation * Clamp01(std::min(sector, 4 - sector)));
    };
    return {channel(5), channel(3), channel(1)};
}

Color::Hsv Color::ToHsv() const {
    const float value = std::max({r, g, b});
    const float chroma = value - std::min({r, g, b});
    if (chroma == 0)
        return {0, 0, value};
    // For magenta red is matched first and the sector is -1, which `Repeat` brings round to a hue
    // of 5/6.
    const float sector = value == r ? (g - b) / chroma : value == g ? 2 + (b - r) / chroma : 4 + (r - g) / chroma;
    return {Repeat(sector / 6, 1), chroma / value, value};
}

void Color::Describe(TypeBuilder<Color>& type) {
    type.Field("r", &Color::r).Field("g", &Color::g).Field("b", &Color::b).Field("a", &Color::a);
}

void Color32::Describe(TypeBuilder<Color32>& type) {
    type.Field("r", &Color32::r).Field("g", &Color32::g).Field("b", &Color32::b).Field("a", &Color32::a);
}

} // namespace engine
