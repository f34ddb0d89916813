#include "framework/util/font_utility.h"

#include "engine/canvas/font.h"
#include "engine/resources/resources.h"
#include "framework/logging/log.h"

#include <optional>

namespace Velmoran::Utility {

namespace {

/// The next code point of UTF-8 text, consuming it; none for a malformed sequence, which is skipped byte by byte.
std::optional<char32_t> NextCodePoint(std::string_view& text) {
    const auto lead = static_cast<unsigned char>(text.front());
    const std::size_t length = lead < 0x80         ? 1
                               : (lead >> 5) == 6  ? 2
                               : (lead >> 4) == 14 ? 3
                               : (lead >> 3) == 30 ? 4
                                                   : 0;
    if (length == 0 || length > text.size()) {
        text.remove_prefix(1);
        return std::nullopt;
    }
    char32_t code = length == 1 ? lead : lead & (0x7f >> length);
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[i]);
        if ((next >> 6) != 2) {
            text.remove_prefix(1);
            return std::nullopt;
        }
        code = (code << 6) | (next & 0x3f);
    }
    text.remove_prefix(length);
    return code;
}

} // namespace

const std::shared_ptr<engine::Font>& FontUtility::DefaultFont() {
    if (!defaultFont)
        defaultFont = engine::Resources::Load<engine::Font>("Fonts/Fallback");
    return defaultFont;
}

bool FontUtility::FontHasCharacter(const engine::Font& font, char32_t character) {
    switch (character) {
    case 9:
    case 10:
    case 13:
    case 127:
    case 160:
    case 0x2019: return true;
    default: return font.HasGlyph(character);
    }
}

std::shared_ptr<engine::Font> FontUtility::ValidateText(const std::shared_ptr<engine::Font>& sourceFont,
                                                        std::string_view text) {
    const std::string_view whole = text;
    while (!text.empty()) {
        const std::string_view rest = text;
        const auto character = NextCodePoint(text);
        if (!character || (*character >= 0xd800 && *character <= 0xdfff))
            continue;
        if (sourceFont && FontHasCharacter(*sourceFont, *character))
            continue;
        const std::string_view shown = rest.substr(0, rest.size() - text.size());
        Log::WarningFormat("Unsupported character {0} ({1}) in text \"{2}\"", shown,
                           static_cast<std::uint32_t>(*character), whole);
        return DefaultFont();
    }
    return sourceFont;
}

} // namespace Velmoran::Utility
