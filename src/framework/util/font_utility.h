#pragma once

#include <memory>
#include <string_view>

namespace engine {
class Font;
}

namespace Velmoran::Utility {

/// Checks that a font can show a text, and falls back to a font that covers nearly every script.
class FontUtility {
public:
    /// "Fonts/Fallback" unless one was set; loaded on first read.
    static const std::shared_ptr<engine::Font>& DefaultFont();
    static void SetDefaultFont(std::shared_ptr<engine::Font> font) { defaultFont = std::move(font); }

    /// Layout characters (tab, line breaks, delete, no-break space, the typographic apostrophe) always count as
    /// present, since text layout handles them without a glyph.
    static bool FontHasCharacter(const engine::Font& font, char32_t character);
    /// The source font when it has every character of the text, else the default font, with a warning naming the
    /// first missing one. A null source font counts as having nothing.
    static std::shared_ptr<engine::Font> ValidateText(const std::shared_ptr<engine::Font>& sourceFont,
                                                      std::string_view text);

private:
    static inline std::shared_ptr<engine::Font> defaultFont;
};

} // namespace Velmoran::Utility
