#pragma once

#include "engine/canvas/rect.h"
#include "engine/math/color.h"
#include "engine/resources/asset.h"

#include <memory>
#include <string_view>

namespace engine {

class Texture2D;

/// A typeface, with the faces that stand in for the characters it lacks. Written as an asset:
///     {"$type": "Font", "file": "/usr/share/fonts/truetype/play/Play-Regular.ttf",
///      "boldFile": "/usr/share/fonts/truetype/play/Play-Bold.ttf", "fallbacks": ["Fonts/Arabic"]}
/// Without a bold file, bold is made by thickening the outlines. A file that cannot be read logs an error once, and
/// its characters come from the fallbacks.
class Font : public Asset {
public:
    Font();
    ~Font() override;

    std::string file;
    std::string boldFile;
    std::vector<std::shared_ptr<Font>> fallbacks;

    /// In this font's own face, without fallbacks.
    bool HasGlyph(char32_t character) const;
    /// In this font or a fallback.
    bool CanShow(char32_t character) const;
    /// The width of one line of plain text at that size, in the same units as the size.
    float Advance(std::string_view text, float size, bool bold = false) const;
    /// Above and below the baseline, and from line to line, at that size; descent is positive.
    float Ascent(float size) const;
    float Descent(float size) const;
    float LineHeight(float size) const;

    struct Face;
    /// Null when the file cannot be read.
    Face* GetFace(bool bold) const;

    static void Describe(TypeBuilder<Font>& type);

private:
    mutable std::unique_ptr<Face> regular, bold;
    mutable bool regularFailed = false, boldFailed = false;
};

enum class TextAnchor : std::uint8_t {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight,
};

struct TextLayoutSettings {
    const Font* font = nullptr;
    float size = 32;
    bool bold = false;
    Color color = Color::white;
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool wrap = true;
    /// Reads <color=#rrggbb>, <color=name> of the palette ("accent", "accent/0.5"), <size=N>, <b> and their closing
    /// tags.
    bool richText = true;
    /// Of the font's own line height.
    float lineSpacing = 1;
    /// The rectangle to lay the text into.
    Rect area;
    /// Window pixels per unit: glyphs are rasterised at `size` times this.
    float pixelScale = 1;
    /// Only measure: no glyph is rasterised.
    bool measureOnly = false;
};

struct LaidGlyph {
    Rect position;
    Rect uv;
    Color color;
};

struct TextLayout {
    std::vector<LaidGlyph> glyphs;
    /// Of the widest line and all lines, in units.
    Vector2 size;
    int lineCount = 0;
    /// Whether it is wider or taller than the area.
    bool overflows = false;
};

/// Lays out a text: rich text, then the right-to-left order of each paragraph, then shaping (Arabic letters join),
/// then lines broken at spaces, or within a word too long for a line.
TextLayout LayoutText(std::string_view text, const TextLayoutSettings& settings);

/// The texture of all rasterised glyphs, which is one alpha texture for every font so that texts batch. When it is
/// full it is cleared; it grows only when the glyphs of the last few frames do not fit.
std::shared_ptr<Texture2D> GlyphAtlasTexture();
/// Grows when the atlas was cleared, after which every text lays itself out again.
std::uint32_t GlyphAtlasGeneration();
/// Sends newly rasterised glyphs to the device.
void ApplyGlyphAtlas();
/// Forgets every glyph and the texture, as when the engine that drew them ends.
void ResetGlyphAtlas();

/// UTF-8 to code points; a byte that is not UTF-8 becomes U+FFFD.
std::u32string DecodeUtf8(std::string_view text);

} // namespace engine
