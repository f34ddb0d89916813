#include "canvas_fixture.h"
#include "engine/render/texture.h"

namespace engine {
namespace {

class TextTest : public CanvasTest {
protected:
    TextLayout Lay(std::string_view text, TextLayoutSettings settings = {}) {
        settings.font = font.get();
        if (settings.area.width == 0)
            settings.area = {0, 0, 1000, 200};
        return LayoutText(text, settings);
    }

    /// The horizontal span of the glyphs of one colour.
    static std::pair<float, float> Span(const TextLayout& layout, const Color& color) {
        float low = infinity, high = -infinity;
        for (const LaidGlyph& glyph : layout.glyphs)
            if (glyph.color == color)
                low = std::min(low, glyph.position.x), high = std::max(high, glyph.position.Max().x);
        return {low, high};
    }

    void SetUp() override {
        CanvasTest::SetUp();
        font = PlayFont();
    }

    std::shared_ptr<Font> font;
};

TEST_F(TextTest, FallbackFontsShowWhatThePrimaryLacks) {
    ASSERT_TRUE(font);
    EXPECT_TRUE(font->HasGlyph(U'A'));
    EXPECT_TRUE(font->HasGlyph(U'Ж'));
    EXPECT_FALSE(font->HasGlyph(U'م'));
    EXPECT_TRUE(font->CanShow(U'م'));
    EXPECT_FALSE(font->CanShow(U'\u4e00'));
    EXPECT_GT(font->Advance("Arena", 32), font->Advance("Arena", 16) * 1.9f);
    EXPECT_GT(font->Advance("Arena", 32, true), font->Advance("Arena", 32));
}

TEST_F(TextTest, ArabicIsShapedAndRunsRightToLeft) {
    // Joined letters take other forms, and other widths, than the same letters alone.
    const std::string word = "مرحبا";
    float alone = 0;
    for (const std::string letter : {"م", "ر", "ح", "ب", "ا"})
        alone += font->Advance(letter, 32);
    EXPECT_GT(std::abs(font->Advance(word, 32) - alone), 1);

    // An Arabic paragraph reads from the right: the first word rightmost, the Latin one in the middle.
    const Color blue{0, 0, 1, 1}, red{1, 0, 0, 1};
    const TextLayout layout = Lay("<color=#0000ff>مرحبا</color> <color=#ff0000>abc</color> شكرا");
    const auto [blueLow, blueHigh] = Span(layout, blue);
    const auto [redLow, redHigh] = Span(layout, red);
    const auto [whiteLow, whiteHigh] = Span(layout, Color::white);
    EXPECT_LT(whiteHigh, redLow);
    EXPECT_LT(redHigh, blueLow);
    // The same words in a Latin paragraph read from the left.
    const TextLayout latin = Lay("<color=#ff0000>abc</color> <color=#0000ff>مرحبا</color>");
    EXPECT_LT(Span(latin, red).second, Span(latin, blue).first);
}

TEST_F(TextTest, LinesWrapAlignAndShrinkToFit) {
    TextLayoutSettings settings;
    // Too narrow for the first line, wide enough for its first two words.
    const float width = font->Advance("Ready to drive", 32) * 0.8f;
    settings.area = {0, 0, width, 400};
    settings.size = 32;
    settings.alignment = TextAnchor::UpperRight;
    const TextLayout wrapped = Lay("Ready to drive\nПоехали", settings);
    EXPECT_EQ(wrapped.lineCount, 3);
    float right = 0, top = 0;
    for (const LaidGlyph& glyph : wrapped.glyphs)
        right = std::max(right, glyph.position.Max().x), top = std::max(top, glyph.position.Max().y);
    EXPECT_NEAR(right, width, 3);
    EXPECT_LE(top, 400);
    EXPECT_GT(top, 370);

    RectTransform& box = Box("Title", {0, 0, 200, 40});
    Text& text = box.Object().AddComponent<Text>([&](Text& made) {
        made.font = font;
        made.text = "A title far too long for its box";
        made.bestFit = true;
        made.wrap = false;
        made.minSize = 8;
        made.maxSize = 40;
    });
    RunFrames();
    EXPECT_LT(text.UsedSize(), 20);
    EXPECT_GE(text.UsedSize(), 8);
    EXPECT_LE(font->Advance(text.GetText(), text.UsedSize()), 200);
    text.minSize = 30;
    text.SetVerticesDirty();
    RunFrames();
    EXPECT_EQ(text.UsedSize(), 30);
}

TEST_F(TextTest, TextsOfOneFitGroupShareTheSizeOfTheOneThatShrinksMost) {
    const auto caption = [&](const char* name, float x, const char* words, const char* group) -> Text& {
        RectTransform& box = Box(name, {x, 0, 200, 40});
        return box.Object().AddComponent<Text>([&](Text& made) {
            made.font = font;
            made.text = words;
            made.bestFit = true;
            made.wrap = false;
            made.minSize = 8;
            made.maxSize = 40;
            made.fitGroup = group;
        });
    };
    Text& longer = caption("Long", 0, "A caption far too long", "row");
    Text& shorter = caption("Short", 220, "Go", "row");
    Text& alone = caption("Alone", 440, "Go", "");
    RunFrames();
    // "Go" alone fits larger than the long caption does.
    EXPECT_LT(longer.UsedSize(), alone.UsedSize());
    EXPECT_EQ(shorter.UsedSize(), longer.UsedSize());
    // Once the long one is gone, or shorter, the other grows back to what it fits on its own.
    longer.Object().SetActive(false);
    RunFrames();
    EXPECT_EQ(shorter.UsedSize(), alone.UsedSize());
    longer.Object().SetActive(true);
    RunFrames();
    EXPECT_EQ(shorter.UsedSize(), longer.UsedSize());
    longer.SetText("Go");
    RunFrames();
    EXPECT_EQ(longer.UsedSize(), alone.UsedSize());
    EXPECT_EQ(shorter.UsedSize(), alone.UsedSize());
}

TEST_F(TextTest, RichTextSetsColourSizeAndBold) {
    const TextLayout plain = Lay("W");
    const TextLayout big = Lay("<size=64>W</size>");
    const TextLayout bold = Lay("<b>W</b>");
    WriteContent("Settings/Palette.json", R"({"accent": "#ff8800"})");
    const TextLayout coloured = Lay("<color=#00ff00>W</color><unknown>");
    const TextLayout named = Lay("<color=accent/0.5>W</color>");
    ASSERT_EQ(plain.glyphs.size(), 1u);
    EXPECT_NEAR(big.glyphs[0].position.height, plain.glyphs[0].position.height * 2, 2);
    EXPECT_GT(bold.glyphs[0].position.width, plain.glyphs[0].position.width);
    EXPECT_EQ(coloured.glyphs[0].color, Color(0, 1, 0, 1));
    EXPECT_EQ(Color32(named.glyphs[0].color), Color32(255, 136, 0, 128));
    // A tag it does not know stays as text.
    EXPECT_EQ(coloured.glyphs.size(), 1u + 9);
}

TEST_F(TextTest, GlyphsAreRasterisedAtTheSizeTheyAreSeen) {
    TextLayoutSettings settings;
    const TextLayout small = Lay("H", settings);
    settings.pixelScale = 3;
    const TextLayout large = Lay("H", settings);
    const float texels = float(GlyphAtlasTexture()->Height());
    // The same size in units, three times the pixels behind it.
    EXPECT_NEAR(large.glyphs[0].position.height, small.glyphs[0].position.height, 1);
    EXPECT_NEAR(large.glyphs[0].uv.height * texels, small.glyphs[0].uv.height * texels * 3, 3);
}

TEST_F(TextTest, AFullGlyphAtlasStartsAgainAtItsSizeAndGrowsOnlyForWhatOneFrameShows) {
    ResetGlyphAtlas();
    const int start = GlyphAtlasTexture()->Width();
    const std::uint32_t generation = GlyphAtlasGeneration();
    TextLayoutSettings settings;
    // A title scaling in: a new size every frame, each seen once. The atlas fills many times over and stays small.
    for (int size = 40; size <= 400; size += 2) {
        settings.size = float(size);
        ASSERT_EQ(Lay("HW", settings).glyphs.size(), 2u);
        ApplyGlyphAtlas();
    }
    EXPECT_EQ(GlyphAtlasTexture()->Width(), start);
    EXPECT_GT(GlyphAtlasGeneration(), generation + 2);
    // More sizes in one frame than the atlas holds: it grows, and the last glyphs lie within it.
    TextLayout last;
    for (int size = 100; size <= 200; size += 2) {
        settings.size = float(size);
        last = Lay("HW", settings);
    }
    EXPECT_EQ(GlyphAtlasTexture()->Width(), start * 2);
    ASSERT_EQ(last.glyphs.size(), 2u);
    EXPECT_LE(last.glyphs[1].uv.Max().y, 1.f);
    EXPECT_GT(last.glyphs[1].uv.height * float(start * 2), 100.f);
    ResetGlyphAtlas();
}

} // namespace
} // namespace engine
