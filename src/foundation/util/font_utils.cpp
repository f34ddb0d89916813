#include "foundation/util/font_utils.h"

#include "engine/canvas/font.h"

namespace Velmoran {

namespace {

std::string PrintableAscii() {
    std::string glyphs;
    for (char c = 'a'; c <= 'z'; ++c)
        glyphs += c;
    for (char c = 'A'; c <= 'Z'; ++c)
        glyphs += c;
    for (char c = '0'; c <= '9'; ++c)
        glyphs += c;
    glyphs += "!\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~ ";
    return glyphs;
}

/// Lays the glyphs out once at that size, which rasterises each into the shared glyph atlas, so that the first
/// text drawn with them does not pay for it.
void Warm(const engine::Font& font, std::string_view glyphs, int size) {
    engine::TextLayoutSettings settings;
    settings.font = &font;
    settings.size = static_cast<float>(size);
    settings.wrap = false;
    settings.richText = false;
    engine::LayoutText(glyphs, settings);
}

} // namespace

const std::string FontUtils::ALL_GLYPHS = PrintableAscii();

void FontUtils::PrecacheFontGlyphs(const engine::Font& font, std::string_view glyphs) {
    for (const int size : supportedSizes)
        Warm(font, glyphs, size);
}

Routine FontUtils::PrecacheFontGlyphsCoroutine(std::shared_ptr<const engine::Font> font, std::string glyphs,
                                               std::function<void()> callback) {
    for (const int size : supportedSizes) {
        if (font)
            for (const char glyph : glyphs)
                Warm(*font, std::string_view(&glyph, 1), size);
        co_await NextFrame();
    }
    co_await EndOfFrame();
    if (callback)
        callback();
}

} // namespace Velmoran
