/*
 * Converts bool and float settings to and from their stored text; an unreadable text gives
 * nullopt, on which PrefsParam keeps its default.
 */
#include "devtools/testergui/prefs_param.h"

#include <fmt/format.h>

#include <cmath>

namespace Velmoran::TesterGUI {

std::string ToInvariantText(bool value) {
    return value ? "True" : "False";
}

std::string ToInvariantText(float value) {
    // The shortest text that reads back as the same float, always with a point.
    return fmt::format("{}", value);
}

std::optional<bool> ParseInvariant(std::string_view text, const bool*) {
    if (text == "True" || text == "true")
        return true;
    if (text == "False" || text == "false")
        return false;
    return std::nullopt;
}

std::optional<float> ParseInvariant(std::string_view text, const float*) {
    float value = 0;
    const char* end = text.data() + text.size();
    const auto [rest, error] = std::from_chars(text.data(), end, value);
    // The whole text must be one finite number: "0.25x", "inf" and "nan" are refused, as are a
    // leading space or plus sign, which from_chars does not accept.
    if (error != std::errc() || rest != end || !std::isfinite(value))
        return std::nullopt;
    return value;
}

} // namespace Velmoran::TesterGUI
