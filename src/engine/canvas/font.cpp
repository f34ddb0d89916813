/*
 * Turns UTF-8 text into positioned, textured glyph quads and keeps the glyph images in one shared
 * atlas texture. LayoutText decodes the text, strips the rich text tags into a style per
 * character, splits each paragraph into runs of one direction, style and face, shapes them, breaks
 * lines and then aligns the result. Faces open on first use and fall back along a chain of fonts.
 * The atlas is filled during layout, so ApplyGlyphAtlas has to follow the layouts of a frame
 * before the new glyphs are drawn. When the atlas starts again its generation rises, and texture
 * coordinates from earlier layouts no longer hold.
 */
#include "engine/canvas/font.h"

#include "engine/core/log.h"
#include "engine/engine.h"
#include "engine/reflect/type_builder.h"
#include "engine/render/texture.h"
#include "engine/resources/content_reader.h"
#include "engine/resources/resources.h"

#include <fribidi.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include <hb.h>

#include <charconv>
#include <unordered_map>

namespace engine {

namespace {

FT_Library Library() {
    // The static initialiser runs once, so a failed start is logged a single time; OpenFace checks
    // for the null that is left and then opens nothing.
    static FT_Library library = [] {
        FT_Library made = nullptr;
        if (FT_Init_FreeType(&made) != 0)
            LogError("Text: FreeType cannot start");
        return made;
    }();
    return library;
}

} // namespace

// One opened font file, held twice: FreeType draws its glyphs and HarfBuzz shapes with it. Both
// number the glyphs alike, so an index from shaping can go straight to the atlas.
struct Font::Face {
    FT_Face face = nullptr;
    hb_font_t* shaper = nullptr;
    bool synthesiseBold = false;
    float unitsPerEm = 1000;

    // Either handle may still be null, because OpenFace drops a half-built face when FreeType
    // cannot read the file.
    ~Face() {
        if (shaper)
            hb_font_destroy(shaper);
        if (face)
            FT_Done_Face(face);
    }
};

namespace {

// Returns null on an empty name, a missing library or an unreadable file, and leaves the logging
// to the caller.
std::unique_ptr<Font::Face> OpenFace(const std::string& file, bool synthesiseBold) {
    if (file.empty() || !Library())
        return nullptr;
    auto made = std::make_unique<Font::Face>();
    if (FT_New_Face(Library(), file.c_str(), 0, &made->face) != 0) {
        made->face = nullptr;
        return nullptr;
    }
    // Fonts without outlines can report 0 units per em; the 1000 avoids a division by zero
    // wherever metrics are scaled.
    made->unitsPerEm = made->face->units_per_EM ? float(made->face->units_per_EM) : 1000.f;
    // Shaping works in font units and is scaled afterwards, so that positions are the same at every size.
    hb_blob_t* blob = hb_blob_create_from_file(file.c_str());
    hb_face_t* face = hb_face_create(blob, 0);
    made->shaper = hb_font_create(face);
    hb_font_set_scale(made->shaper, int(made->unitsPerEm), int(made->unitsPerEm));
    // The font holds its own reference to the face, and the face to the blob, so these calls give
    // up only the local references.
    hb_face_destroy(face);
    hb_blob_destroy(blob);
    made->synthesiseBold = synthesiseBold;
    return made;
}

} // namespace

Font::Font() = default;
Font::~Font() = default;

// Opens faces lazily and remembers failures, so that a bad file is not tried again on each call.
// Bold without a file of its own opens the regular file with synthesised weight; if bold cannot be
// opened at all, the regular face stands in. The result is null only when the regular face fails
// too.
Font::Face* Font::GetFace(bool wantBold) const {
    if (wantBold) {
        if (!bold && !boldFailed) {
            bold = OpenFace(boldFile.empty() ? file : boldFile, boldFile.empty());
            boldFailed = !bold;
        }
        if (bold)
            return bold.get();
    }
    if (!regular && !regularFailed) {
        regular = OpenFace(file, false);
        regularFailed = !regular;
        if (regularFailed)
            LogError("Text: the font file \"{}\" of {} cannot be read", file, Name());
    }
    return regular.get();
}

// Glyph index 0 is FreeType's answer for a character that the font does not map. Only the regular
// face is asked, even for text that will be bold.
bool Font::HasGlyph(char32_t character) const {
    Face* face = GetFace(false);
    return face && FT_Get_Char_Index(face->face, character) != 0;
}

// Asks this font first and then each fallback with its own fallbacks. The recursion ends only if
// no chain leads back to a font already in it.
bool Font::CanShow(char32_t character) const {
    if (HasGlyph(character))
        return true;
    return std::any_of(fallbacks.begin(), fallbacks.end(),
                       [&](const auto& fallback) { return fallback && fallback->CanShow(character); });
}

// Scales from font units: an ascender of 800 in an em of 1000 gives 16 at size 20. Without a face
// a fixed share of the size is used, so that layout still gets sensible numbers.
float Font::Ascent(float size) const {
    Face* face = GetFace(false);
    return face ? float(face->face->ascender) / face->unitsPerEm * size : size * 0.8f;
}

// FreeType gives the descender as a negative number below the baseline; the sign is turned so that
// the result is a distance.
float Font::Descent(float size) const {
    Face* face = GetFace(false);
    return face ? -float(face->face->descender) / face->unitsPerEm * size : size * 0.2f;
}

float Font::LineHeight(float size) const {
    Face* face = GetFace(false);
    return face ? float(face->face->height) / face->unitsPerEm * size : size * 1.2f;
}

// Runs the full layout without wrapping, tags or atlas work, so kerning and fallback fonts count
// as they do on screen. Trailing spaces are trimmed by the line breaking and add nothing, and text
// with line feeds gives its widest line.
float Font::Advance(std::string_view text, float size, bool wantBold) const {
    TextLayoutSettings settings;
    settings.font = this;
    settings.size = size;
    settings.bold = wantBold;
    settings.wrap = false;
    settings.richText = false;
    settings.measureOnly = true;
    return LayoutText(text, settings).size.x;
}

void Font::Describe(TypeBuilder<Font>& type) {
    type.Base<Asset>();
    type.Field("file", &Font::file);
    type.Field("boldFile", &Font::boldFile);
    type.Field("fallbacks", &Font::fallbacks);
    type.AfterRead([](Font& font) {
        if (font.file.empty())
            throw ContentError("a font needs a file");
        // Reading may happen again with other file names, so the opened faces and the remembered
        // failures are dropped and GetFace starts afresh.
        font.regular.reset();
        font.bold.reset();
        font.regularFailed = font.boldFailed = false;
    });
}

// UTF-8.

std::u32string DecodeUtf8(std::string_view text) {
    std::u32string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const auto byte = static_cast<unsigned char>(text[i]);
        // The leading bits tell the length; 0 marks a byte that cannot start a character, such as
        // a stray continuation byte.
        int length = byte < 0x80 ? 1 : (byte >> 5) == 6 ? 2 : (byte >> 4) == 14 ? 3 : (byte >> 3) == 30 ? 4 : 0;
        char32_t code = length == 1 ? byte : length == 2 ? byte & 0x1f : length == 3 ? byte & 0x0f : byte & 0x07;
        bool valid = length > 0 && i + std::size_t(length) <= text.size();
        for (int k = 1; valid && k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + std::size_t(k)]);
            valid = (next >> 6) == 2;
            // Each continuation byte adds six bits: E2 82 AC starts as 0x2, becomes 0x82 and ends
            // as 0x20AC, the euro sign.
            code = (code << 6) | (next & 0x3f);
        }
        if (!valid || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff)) {
            out.push_back(0xfffd);
            ++i;
            continue;
        }
        out.push_back(code);
        i += std::size_t(length);
    }
    return out;
}

// The glyph atlas.

namespace {

// Identifies a glyph image by face address, index and pixel size, so regular and bold, or two
// sizes, get separate places in the atlas.
struct GlyphKey {
    const void* face;
    unsigned glyph;
    int pixels;
    bool operator==(const GlyphKey&) const = default;
};
struct GlyphKeyHash {
    std::size_t operator()(const GlyphKey& key) const {
        return std::hash<const void*>()(key.face) ^ (std::size_t(key.glyph) * 2654435761u) ^
               (std::size_t(key.pixels) << 20);
    }
};

struct AtlasGlyph {
    Rect uv;
    int left = 0, top = 0, width = 0, height = 0; ///< px, from the pen on the baseline
};

// Packs glyphs left to right on shelves, each as high as its tallest glyph. Nothing is removed
// singly: when the texture is full, everything is dropped and the generation goes up.
class GlyphAtlas {
public:
    static GlyphAtlas& Instance() {
        static GlyphAtlas atlas;
        return atlas;
    }

    std::shared_ptr<Texture2D> texture;
    // Callers keep this number with a layout and compare it later; a difference means that the
    // stored texture coordinates are out of date.
    std::uint32_t generation = 1;

    // Gives the cached image or makes it, and null when the glyph cannot be drawn. The pointer
    // holds only until the next Reset, which clears the map, so use it before asking for another
    // glyph.
    const AtlasGlyph* Get(Font::Face& face, unsigned glyph, int pixels) {
        const GlyphKey key{&face, glyph, pixels};
        if (const auto found = glyphs.find(key); found != glyphs.end())
            return &found->second;
        AtlasGlyph made;
        if (!Rasterise(face, glyph, pixels, made))
            return nullptr;
        // Stored only after Rasterise has returned, since that call may itself clear the map.
        return &glyphs.emplace(key, made).first->second;
    }

    /// Once a frame, after the texts have been laid out.
    void Apply() {
        // However many glyphs were added, the texture is uploaded once. The frame count below is
        // what Rasterise uses to tell a slow fill from an atlas that is too small.
        if (dirty && texture)
            texture->Apply();
        dirty = false;
        ++framesSinceReset;
    }

    /// A new texture, so that none outlives the device it was made for.
    void Forget() {
        // Letting go of the texture first makes Reset create a new one instead of resizing the
        // old.
        texture.reset();
        Reset(1024);
    }

private:
    GlyphAtlas() { Reset(1024); }

    void Reset(int size) {
        if (!texture)
            texture = std::make_shared<Texture2D>(size, size, TextureFormat::Alpha8);
        else
            texture->Resize(size, size);
        texture->SetName("GlyphAtlas");
        glyphs.clear();
        shelfX = shelfY = shelfHeight = padding;
        ++generation;
        dirty = true;
        framesSinceReset = 0;
    }

    bool Rasterise(Font::Face& face, unsigned glyph, int pixels, AtlasGlyph& out) {
        FT_Face ft = face.face;
        // The face is shared by all sizes, so the size is set before each load. Embedded bitmaps
        // are refused, which leaves outlines that can be emboldened.
        if (FT_Set_Pixel_Sizes(ft, 0, FT_UInt(pixels)) != 0 ||
            FT_Load_Glyph(ft, glyph, FT_LOAD_TARGET_LIGHT | FT_LOAD_NO_BITMAP) != 0)
            return false;
        // Strength is in 64ths of a pixel and amounts to a twentieth of the size: 40 pixels give
        // 128, which is 2 pixels.
        if (face.synthesiseBold && ft->glyph->format == FT_GLYPH_FORMAT_OUTLINE)
            FT_Outline_Embolden(&ft->glyph->outline, FT_Pos(pixels) * 64 / 20);
        if (FT_Render_Glyph(ft->glyph, FT_RENDER_MODE_NORMAL) != 0)
            return false;
        const FT_Bitmap& bitmap = ft->glyph->bitmap;
        out.left = ft->glyph->bitmap_left;
        out.top = ft->glyph->bitmap_top;
        out.width = int(bitmap.width);
        out.height = int(bitmap.rows);
        // A blank glyph counts as a success and takes no room; it is cached with no width, and
        // LayoutText then draws no quad for it.
        if (out.width == 0 || out.height == 0)
            return true;
        const int size = texture->Width();
        // Refusing a glyph that would not fit even an empty texture also keeps the restart below
        // from repeating without end: after a Reset, whatever passed this test fits at the first
        // place.
        if (out.width + 2 * padding > size || out.height + 2 * padding > size)
            return false;
        // With a padding of 2, a first glyph of 30 by 40 sits at (2, 2) and the next starts at x
        // 34; once the row is full, the next shelf starts at y 44.
        if (shelfX + out.width + padding > size) {
            shelfX = padding;
            shelfY += shelfHeight + padding;
            shelfHeight = 0;
        }
        if (shelfY + out.height + padding > size) {
            // Full: start again and have every text lay itself out anew. What fills the atlas over time is mostly
            // sizes that were shown for a moment (a text scaling in or out), so it starts again at the same size; only
            // when the texts of the frames since the last start did not fit does it grow, up to a limit.
            const bool tooSmall = framesSinceReset < framesToRefill;
            // Full again after two calls of Apply, a 1024 atlas grows to 2048; after three or more
            // it restarts at 1024. At 4096 it stays as it is.
            Reset(tooSmall ? std::min(size * 2, 4096) : size);
            return Rasterise(face, glyph, pixels, out);
        }
        std::vector<Color32> block(std::size_t(out.width) * std::size_t(out.height));
        for (int row = 0; row < out.height; ++row)
            for (int column = 0; column < out.width; ++column) {
                // Rows are pitch bytes apart, which can be more than the width.
                const unsigned char value = bitmap.buffer[row * bitmap.pitch + column];
                // Texture rows run upwards, bitmap rows downwards.
                block[std::size_t(out.height - 1 - row) * std::size_t(out.width) + std::size_t(column)] =
                    Color32(255, 255, 255, value);
            }
        texture->SetPixels32(block, shelfX, shelfY, out.width, out.height);
        const float inverse = 1.f / float(size);
        // Divides by the current size, so these coordinates are wrong once the texture has been
        // resized.
        out.uv = {float(shelfX) * inverse, float(shelfY) * inverse, float(out.width) * inverse,
                  float(out.height) * inverse};
        shelfX += out.width + padding;
        shelfHeight = std::max(shelfHeight, out.height);
        dirty = true;
        return true;
    }

    // Free texels between neighbours, so that filtering at the edge of one glyph does not pick up
    // the next.
    static constexpr int padding = 2;
    /// After a fresh start, the texts on show lay themselves out again within this many frames.
    static constexpr int framesToRefill = 3;
    std::unordered_map<GlyphKey, AtlasGlyph, GlyphKeyHash> glyphs;
    int framesSinceReset = 0;
    int shelfX = padding, shelfY = padding, shelfHeight = 0;
    bool dirty = true;
};

// Rich text.

struct Style {
    float size;
    bool bold;
    Color color;
    bool operator==(const Style&) const = default;
};

/// A colour of the palette by name, with "/alpha" after it if wanted; none without a palette or such a name.
std::optional<Color> PaletteColor(std::string_view value) {
    if (!Engine::Exists())
        return std::nullopt;
    static std::weak_ptr<TextAsset> source;
    static std::vector<std::pair<std::string, Color>> colours;
    const auto asset = Resources::Load<TextAsset>("Settings/Palette");
    if (!asset)
        return std::nullopt;
    // The parsed colours are kept until Load returns a different asset; the weak pointer notices
    // that without keeping the old one alive.
    if (source.lock() != asset) {
        colours.clear();
        // Set before parsing, so that a broken palette is logged once and not again for every
        // colour looked up.
        source = asset;
        try {
            const JsonValue palette = JsonValue::Parse(asset->contents);
            for (const auto& [name, entry] : palette.AsObject())
                if (const auto colour = entry.IsText() ? Color::FromHex(entry.AsText()) : std::nullopt)
                    colours.emplace_back(name, *colour);
        } catch (const ContentError& error) {
            LogError("Text: the palette cannot be read: {}", error.what());
        }
    }
    const auto slash = value.find('/');
    // Stays at -1 when no alpha is given, and the colour then keeps its own. "name/0.5" replaces
    // it with 0.5, while a value outside 0 to 1 rejects the whole name.
    float alpha = -1;
    if (slash != std::string_view::npos) {
        const auto text = value.substr(slash + 1);
        if (std::from_chars(text.data(), text.data() + text.size(), alpha).ec != std::errc() || alpha < 0 || alpha > 1)
            return std::nullopt;
    }
    for (const auto& [name, colour] : colours)
        if (name == value.substr(0, slash))
            return alpha >= 0 ? colour.WithAlpha(alpha) : colour;
    return std::nullopt;
}

// Hex comes first, then the palette, then the fixed names, so a palette can redefine a name such
// as "red".
std::optional<Color> ParseColor(std::string_view value) {
    if (const auto hex = Color::FromHex(value))
        return hex;
    if (const auto named = PaletteColor(value))
        return named;
    static constexpr std::pair<std::string_view, Color> names[]{
        {"white", Color::white}, {"black", Color::black},   {"red", Color::red},   {"green", Color::green},
        {"blue", Color::blue},   {"yellow", Color::yellow}, {"gray", Color::gray}, {"grey", Color::gray},
    };
    for (const auto& [name, color] : names)
        if (name == value)
            return color;
    return std::nullopt;
}

/// Splits off the tags that it knows; anything else stays as text.
void ParseRichText(const std::u32string& source, const TextLayoutSettings& settings, std::u32string& text,
                   std::vector<Style>& styles) {
    // The first entry is the base style and is never popped, so back() is valid even after surplus
    // closing tags.
    std::vector<Style> stack{{settings.size, settings.bold, settings.color}};
    for (std::size_t i = 0; i < source.size(); ++i) {
        if (settings.richText && source[i] == U'<') {
            const auto close = source.find(U'>', i);
            if (close != std::u32string::npos) {
                std::string tag;
                // Characters outside ASCII become '?', so that narrowing them cannot turn them
                // into the letters of a known tag.
                for (std::size_t k = i + 1; k < close; ++k)
                    tag += source[k] < 0x80 ? char(source[k]) : '?';
                Style next = stack.back();
                bool known = true;
                if (tag == "b") {
                    next.bold = true;
                    stack.push_back(next);
                } else if (tag.starts_with("color=")) {
                    std::string value = tag.substr(6);
                    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\''))
                        value = value.substr(1, value.size() - 2);
                    const auto color = ParseColor(value);
                    known = color.has_value();
                    if (known) {
                        next.color = *color;
                        stack.push_back(next);
                    }
                } else if (tag.starts_with("size=")) {
                    float size = 0;
                    const auto result = std::from_chars(tag.data() + 5, tag.data() + tag.size(), size);
                    known = result.ec == std::errc() && size > 0 && size < 10000;
                    if (known) {
                        next.size = size;
                        stack.push_back(next);
                    }
                } else if (tag == "/b" || tag == "/color" || tag == "/size") {
                    // Closes the innermost open style, whichever tag opened it; with nothing open
                    // the tag is just swallowed.
                    if (stack.size() > 1)
                        stack.pop_back();
                } else {
                    known = false;
                }
                if (known) {
                    i = close;
                    continue;
                }
            }
        }
        // Reached also by a '<' that opens no known tag: only that character is kept and scanning
        // goes on right behind it. "a<x <b>c" therefore gives "a<x c" with a bold c. Text and
        // styles grow together, so that one index serves both.
        text.push_back(source[i]);
        styles.push_back(stack.back());
    }
}

// Shaping.

struct ShapedGlyph {
    Font::Face* face;
    unsigned glyph;
    float advance;  ///< units at the run's size
    Vector2 offset; ///< units
    std::size_t cluster;
};

struct Run {
    std::size_t start, end; ///< characters of the paragraph
    int level;
    Style style;
    Font::Face* face;
    std::vector<ShapedGlyph> glyphs; ///< in visual order
};

bool IsSpace(char32_t c) {
    return c == U' ' || c == U'\t' || c == 0x3000 || c == 0xa0;
}

/// The font of the chain that has the character: the first, unless it lacks it.
const Font* FontFor(const Font* font, char32_t character) {
    if (!font || font->HasGlyph(character))
        return font;
    for (const auto& fallback : font->fallbacks)
        if (fallback)
            if (const Font* found = FontFor(fallback.get(), character); found && found->HasGlyph(character))
                return found;
    return font;
}

// Splits a paragraph into runs of one embedding level, style and face, then shapes each. Runs come
// back in logical order, while the glyphs inside each are already in visual order.
std::vector<Run> Itemise(const std::u32string& text, const std::vector<Style>& styles,
                         const TextLayoutSettings& settings, std::vector<FriBidiLevel>& levels) {
    const auto length = FriBidiStrIndex(text.size());
    levels.assign(text.size(), 0);
    if (length > 0) {
        std::vector<FriBidiCharType> types(text.size());
        std::vector<FriBidiBracketType> brackets(text.size());
        const auto* codes = reinterpret_cast<const FriBidiChar*>(text.data());
        fribidi_get_bidi_types(codes, length, types.data());
        fribidi_get_bracket_types(codes, length, types.data(), brackets.data());
        // A neutral direction lets the first strongly directed character decide that of the
        // paragraph. If the analysis fails, all levels go to 0 and the text runs left to right.
        FriBidiParType direction = FRIBIDI_PAR_ON;
        if (!fribidi_get_par_embedding_levels_ex(types.data(), brackets.data(), length, &direction, levels.data()))
            levels.assign(text.size(), 0);
    }

    std::vector<Run> runs;
    const Font* previousFont = nullptr;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Spaces keep the font of the character before them, so that words in a fallback font are
        // not cut into separate runs at each space.
        const Font* font = IsSpace(text[i]) && previousFont ? previousFont : FontFor(settings.font, text[i]);
        previousFont = font;
        Font::Face* face = font ? font->GetFace(styles[i].bold) : nullptr;
        if (!face && font != settings.font && settings.font)
            face = settings.font->GetFace(styles[i].bold);
        if (!runs.empty() && runs.back().level == levels[i] && runs.back().style == styles[i] &&
            runs.back().face == face)
            runs.back().end = i + 1;
        else
            runs.push_back({i, i + 1, levels[i], styles[i], face, {}});
    }

    for (Run& run : runs) {
        if (!run.face)
            continue;
        hb_buffer_t* buffer = hb_buffer_create();
        // The whole paragraph is passed with the run as a window into it: letters can join
        // according to their neighbours outside the run, and clusters count from the start of the
        // paragraph.
        hb_buffer_add_utf32(buffer, reinterpret_cast<const std::uint32_t*>(text.data()), int(text.size()),
                            unsigned(run.start), int(run.end - run.start));
        // Odd levels run right to left. This is set before the guess, which then fills in only
        // what is still open, such as the script.
        hb_buffer_set_direction(buffer, run.level % 2 ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
        hb_buffer_guess_segment_properties(buffer);
        hb_shape(run.face->shaper, buffer, nullptr, 0);
        unsigned count = 0;
        const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer, &count);
        const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer, &count);
        const float scale = run.style.size / run.face->unitsPerEm;
        for (unsigned g = 0; g < count; ++g)
            run.glyphs.push_back({run.face,
                                  infos[g].codepoint,
                                  float(positions[g].x_advance) * scale,
                                  {float(positions[g].x_offset) * scale, float(positions[g].y_offset) * scale},
                                  infos[g].cluster});
        hb_buffer_destroy(buffer);
    }
    return runs;
}

struct Line {
    std::size_t start, end; ///< characters, trailing spaces left out
    float width;
};

// Breaks greedily after spaces, or inside a word that is wider than the line. With advances of 1
// and a limit of 4, "ab cde" gives "ab" and "cde": d would make 5, so the end goes back to 3, and
// the trailing space is trimmed.
std::vector<Line> BreakLines(const std::u32string& text, const std::vector<Run>& runs, float maxWidth) {
    std::vector<float> advances(text.size(), 0);
    for (const Run& run : runs)
        for (const ShapedGlyph& glyph : run.glyphs)
            if (glyph.cluster < advances.size())
                advances[glyph.cluster] += glyph.advance;

    std::vector<Line> lines;
    std::size_t start = 0;
    // Empty text still gives one line, so that a blank paragraph keeps its height.
    while (start < text.size() || lines.empty()) {
        float width = 0;
        std::size_t end = start, lastBreak = start;
        float breakWidth = 0;
        while (end < text.size()) {
            const float next = width + advances[end];
            // Spaces may run past the limit, as they are trimmed anyway, and the first character
            // is taken whatever its width, so each pass moves on.
            if (next > maxWidth && !IsSpace(text[end]) && end > start) {
                if (lastBreak > start) {
                    end = lastBreak;
                    width = breakWidth;
                }
                break;
            }
            width = next;
            ++end;
            if (IsSpace(text[end - 1])) {
                lastBreak = end;
                breakWidth = width;
            }
        }
        std::size_t trimmed = end;
        float trimmedWidth = width;
        while (trimmed > start && IsSpace(text[trimmed - 1])) {
            --trimmed;
            trimmedWidth -= advances[trimmed];
        }
        lines.push_back({start, trimmed, trimmedWidth});
        if (end == start)
            break;
        start = end;
        // Spaces at a break belong to neither line, so the next one starts with a visible
        // character.
        while (start < text.size() && IsSpace(text[start]))
            ++start;
    }
    return lines;
}

} // namespace

// Lays lines out relative to their own baseline first, since alignment needs the total height, and
// moves them into the area at the end. Without a font the layout stays empty.
TextLayout LayoutText(std::string_view source, const TextLayoutSettings& settings) {
    TextLayout layout;
    if (!settings.font)
        return layout;
    std::u32string text;
    std::vector<Style> styles;
    ParseRichText(DecodeUtf8(source), settings, text, styles);

    const float maxWidth = settings.wrap && settings.area.width > 0 ? settings.area.width : infinity;
    GlyphAtlas& atlas = GlyphAtlas::Instance();
    struct PlacedLine {
        std::vector<LaidGlyph> glyphs;
        float width, ascent, height;
    };
    std::vector<PlacedLine> placed;

    std::size_t paragraphStart = 0;
    // The test includes the end of the text, so "a\n" gives two lines, the second empty, and an
    // empty string gives one.
    while (paragraphStart <= text.size()) {
        std::size_t paragraphEnd = text.find(U'\n', paragraphStart);
        if (paragraphEnd == std::u32string::npos)
            paragraphEnd = text.size();
        const std::u32string paragraph = text.substr(paragraphStart, paragraphEnd - paragraphStart);
        const std::vector<Style> paragraphStyles(styles.begin() + std::ptrdiff_t(paragraphStart),
                                                 styles.begin() + std::ptrdiff_t(paragraphEnd));
        std::vector<FriBidiLevel> levels;
        std::vector<Run> runs = Itemise(paragraph, paragraphStyles, settings, levels);

        for (const Line& line : BreakLines(paragraph, runs, maxWidth)) {
            PlacedLine out{{}, line.width, 0, 0};
            // Starts at the base size, so larger characters raise the line but smaller ones do not
            // lower it.
            float largest = settings.size;
            for (std::size_t i = line.start; i < line.end; ++i)
                largest = std::max(largest, paragraphStyles[i].size);
            if (line.start == line.end && !paragraphStyles.empty())
                largest = paragraphStyles[std::min(line.start, paragraphStyles.size() - 1)].size;
            out.ascent = settings.font->Ascent(largest);
            out.height = settings.font->LineHeight(largest) * settings.lineSpacing;

            // Visual order of the runs on this line: reverse each stretch at or above every odd level, highest first.
            std::vector<const Run*> order;
            for (const Run& run : runs)
                if (run.end > line.start && run.start < line.end)
                    order.push_back(&run);
            int highest = 0, lowestOdd = 255;
            for (const Run* run : order) {
                highest = std::max(highest, run->level);
                if (run->level % 2)
                    lowestOdd = std::min(lowestOdd, run->level);
            }
            // Runs with levels 0, 1, 2, 1 named A B C D become A D C B: level 2 turns C alone,
            // level 1 turns B C D. Without odd levels the lowest stays 255 and nothing is turned.
            for (int level = highest; level >= lowestOdd && level > 0; --level)
                for (std::size_t i = 0; i < order.size();) {
                    if (order[i]->level < level) {
                        ++i;
                        continue;
                    }
                    std::size_t j = i;
                    while (j < order.size() && order[j]->level >= level)
                        ++j;
                    std::reverse(order.begin() + std::ptrdiff_t(i), order.begin() + std::ptrdiff_t(j));
                    i = j;
                }

            float pen = 0;
            for (const Run* run : order) {
                // Glyphs are drawn at their size on screen and scaled back to units: size 16 at a
                // scale of 1.5 is drawn at 24 pixels, and toUnits turns 24 pixels into 16 units.
                const int pixels = Clamp(RoundToInt(run->style.size * settings.pixelScale), 1, 512);
                const float toUnits = 1 / std::max(settings.pixelScale, 1e-4f);
                for (const ShapedGlyph& glyph : run->glyphs) {
                    // A run can span several lines; glyphs of other lines and trimmed spaces are
                    // passed over without moving the pen.
                    if (glyph.cluster < line.start || glyph.cluster >= line.end)
                        continue;
                    // Measuring leaves the atlas alone. Spaces draw nothing but still move the pen
                    // below.
                    if (!settings.measureOnly && !IsSpace(paragraph[glyph.cluster]))
                        if (const AtlasGlyph* entry = atlas.Get(*glyph.face, glyph.glyph, pixels);
                            entry && entry->width > 0) {
                            const float left = pen + glyph.offset.x + float(entry->left) * toUnits;
                            const float top = glyph.offset.y + float(entry->top) * toUnits;
                            out.glyphs.push_back({{left, top - float(entry->height) * toUnits,
                                                   float(entry->width) * toUnits, float(entry->height) * toUnits},
                                                  entry->uv,
                                                  run->style.color});
                        }
                    pen += glyph.advance;
                }
            }
            // Taking trimmed spaces off the sum can leave a tiny negative width through rounding.
            out.width = std::max(out.width, 0.f);
            placed.push_back(std::move(out));
        }
        paragraphStart = paragraphEnd + 1;
    }

    float totalHeight = 0, widest = 0;
    for (const PlacedLine& line : placed) {
        totalHeight += line.height;
        widest = std::max(widest, line.width);
    }
    layout.size = {widest, totalHeight};
    layout.lineCount = int(placed.size());
    const Rect& area = settings.area;
    // The small margin keeps rounding from reporting text that just fits as overflowing.
    layout.overflows = widest > area.width + 0.01f || totalHeight > area.height + 0.01f;

    // The alignment counts row by row from the top left: 5 gives column 2 and row 1, the right
    // edge at middle height.
    const int column = int(settings.alignment) % 3;
    const int row = int(settings.alignment) / 3;
    // Y runs upwards, so this is the upper edge of the first line. In an area from 0 to 100, 40
    // units of centred text start at 70 and end at 30.
    float top = row == 0   ? area.y + area.height
                : row == 1 ? area.y + (area.height + totalHeight) / 2
                           : area.y + totalHeight;
    for (PlacedLine& line : placed) {
        const float baseline = top - line.ascent;
        const float x = column == 0   ? area.x
                        : column == 1 ? area.x + (area.width - line.width) / 2
                                      : area.x + area.width - line.width;
        for (LaidGlyph& glyph : line.glyphs) {
            glyph.position.x += x;
            glyph.position.y += baseline;
            layout.glyphs.push_back(glyph);
        }
        top -= line.height;
    }
    return layout;
}

// The object stays the same when the atlas fills up and is resized; only ResetGlyphAtlas replaces
// it, after which it has to be fetched again.
std::shared_ptr<Texture2D> GlyphAtlasTexture() {
    return GlyphAtlas::Instance().texture;
}

std::uint32_t GlyphAtlasGeneration() {
    return GlyphAtlas::Instance().generation;
}

void ApplyGlyphAtlas() {
    GlyphAtlas::Instance().Apply();
}

// Also raises the generation, so that layouts made with the former texture can be told apart.
void ResetGlyphAtlas() {
    GlyphAtlas::Instance().Forget();
}

} // namespace engine
