#include "canvas_fixture.h"
#include "engine/canvas/sprite.h"
#include "engine/core/time.h"
#include "engine/render/material.h"
#include "engine/render/texture.h"
#include "engine/scene/scene.h"

#include <functional>
#include <map>

namespace engine {
namespace {

class DrawingTest : public CanvasTest {
protected:
    void SetUp() override {
        CanvasTest::SetUp();
        atlas = Painted(64, 64);
        panel = std::make_shared<Sprite>();
        panel->texture = atlas;
        panel->rect = {0, 0, 32, 32};
        panel->border = {8, 8, 8, 8};
    }

    /// A picture of opaque white: a transparent one draws nothing, and its triangles are left out.
    static std::shared_ptr<Texture2D> Painted(int width, int height) {
        auto picture = std::make_shared<Texture2D>(width, height);
        picture->SetPixels(std::vector<Color>(std::size_t(width * height), Color::white));
        return picture;
    }

    /// A change, and the triangles that the overlay draws after it.
    struct TriangleCase {
        const char* what;
        std::function<void()> change;
        std::size_t triangles;
    };

    /// The triangles that the overlay draws, after the next frames.
    std::size_t DrawnTriangles() {
        RunFrames();
        std::size_t triangles = 0;
        for (const CanvasBatches::Batch& batch : canvas->Batches().batches)
            triangles += batch.indices.size() / 3;
        return triangles;
    }

    /// The area that a graphic's triangles cover, in units.
    static float Area(const GraphicMesh& mesh) {
        float area = 0;
        for (std::size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
            const Vector2 a = mesh.vertices[mesh.indices[i]].position, b = mesh.vertices[mesh.indices[i + 1]].position;
            const Vector2 c = mesh.vertices[mesh.indices[i + 2]].position;
            area += std::abs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) / 2;
        }
        return area;
    }

    std::shared_ptr<Texture2D> atlas;
    std::shared_ptr<Sprite> panel;
};

TEST_F(DrawingTest, AScreenOfFiveHundredElementsBatchesAndStandsStill) {
    const std::shared_ptr<Font> font = PlayFont();
    for (int i = 0; i < 250; ++i) {
        const float x = float(i % 25) * 50, y = float(i / 25) * 70;
        Image& image = ImageBox("Tile", {x, y, 48, 48});
        image.sprite = panel;
        image.type = ImageType::Sliced;
        Text& label = Box("Label", image.GetTransform(), {0, 0, 48, 20}).Object().AddComponent<Text>();
        label.font = font;
        label.fontSize = 14;
        label.text = fmt::format("{}", i);
    }
    RunFrames();
    EXPECT_LE(Drawn().drawCalls, 20);
    // Tiles and their labels interleave, but no label lies over another tile: two draws do.
    EXPECT_EQ(Drawn().drawCalls, 2);
    RunFrames();
    EXPECT_EQ(Drawn().graphicRebuilds, 0);
    EXPECT_EQ(Drawn().batchRebuilds, 0);
    // One change rebuilds one graphic.
    Scenes::FindComponent<Text>()->SetText("changed");
    RunFrames();
    EXPECT_EQ(Drawn().graphicRebuilds, 1);
    EXPECT_LE(Drawn().drawCalls, 20);
}

TEST_F(DrawingTest, BatchesKeepTheOrderOfWhatOverlaps) {
    const std::shared_ptr<Texture2D> other = Painted(4, 4);
    ImageBox("A", {0, 0, 100, 100}).sprite = panel;
    RawImage& middle = Box("B", {50, 50, 100, 100}).Object().AddComponent<RawImage>();
    middle.texture = other;
    Image& last = ImageBox("C", {300, 300, 100, 100});
    last.sprite = panel;
    RunFrames();
    // C lies clear of B, so it joins A's draw.
    EXPECT_EQ(Drawn().drawCalls, 2);
    last.Rect().SetAnchoredPosition({120, 120});
    RunFrames();
    EXPECT_EQ(Drawn().drawCalls, 3);
}

TEST_F(DrawingTest, WhatMovesIsWrittenAgainInPlaceAsNewBatchesWouldDrawIt) {
    const std::shared_ptr<Texture2D> other = Painted(4, 4);
    // A panel of a tile and a label, drawn in the same texture as a tile beside it, and another texture between.
    RectTransform& panel = Box("Panel", {0, 0, 100, 100});
    panel.Object().AddComponent<Image>().sprite = this->panel;
    Text& label = Box("Label", panel.GetTransform(), {10, 10, 80, 20}).Object().AddComponent<Text>();
    label.font = PlayFont();
    label.text = "abc";
    RawImage& between = Box("Between", {400, 400, 100, 100}).Object().AddComponent<RawImage>();
    between.texture = other;
    Image& last = ImageBox("Last", {700, 0, 100, 100});
    last.sprite = this->panel;
    RunFrames();

    // The batches as made anew from the same graphics.
    const auto fresh = [&] {
        const std::vector<CanvasBatches::Batch> kept = canvas->Batches().batches;
        canvas->MarkStructureDirty();
        RunFrames();
        const std::vector<CanvasBatches::Batch> made = canvas->Batches().batches;
        EXPECT_EQ(Drawn().batchRebuilds, 1);
        return std::pair(kept, made);
    };
    struct Case {
        const char* what;
        std::function<void()> change;
        bool inPlace;
        int graphicRebuilds;
    };
    const Case cases[] = {
        {"a move clear of the rest",
         [&] {
             panel.SetAnchoredPosition({150, 20});
         },
         true, 0},
        // Only the label is rasterised at the scale it is seen; the tile's triangles stay as they were.
        {"a scale",
         [&] {
             panel.GetTransform().SetLocalScale({1.5f, 1.5f, 1});
         },
         true, 1},
        {"a text of as many letters", [&] { label.SetText("xyz"); }, true, 1},
        {"a move onto the other texture, drawn after it",
         [&] {
             panel.SetAnchoredPosition({380, 380});
         },
         true, 0},
        // The last tile shares the first batch, drawn before the other texture: over it, it needs a batch of its own.
        {"a move onto the other texture, drawn before it",
         [&] {
             last.Rect().SetAnchoredPosition({420, 420});
         },
         false, 0},
        {"a longer text", [&] { label.SetText("abcdef"); }, false, 1},
        {"an emptied text", [&] { label.SetText(""); }, false, 1},
        {"an empty text built again", [&] { label.SetColor(Color::red); }, true, 1},
        {"letters in an empty text", [&] { label.SetText("abc"); }, false, 1},
    };
    for (const Case& c : cases) {
        c.change();
        RunFrames();
        EXPECT_EQ(Drawn().batchRebuilds, c.inPlace ? 0 : 1) << c.what;
        EXPECT_EQ(Drawn().batchRewrites, c.inPlace ? 1 : 0) << c.what;
        EXPECT_EQ(Drawn().graphicRebuilds, c.graphicRebuilds) << c.what;
        const auto [kept, made] = fresh();
        ASSERT_EQ(kept.size(), made.size()) << c.what;
        for (std::size_t b = 0; b < kept.size(); ++b) {
            EXPECT_EQ(kept[b].texture, made[b].texture) << c.what;
            EXPECT_EQ(kept[b].indices, made[b].indices) << c.what;
            ASSERT_EQ(kept[b].vertices.size(), made[b].vertices.size()) << c.what;
            for (std::size_t v = 0; v < kept[b].vertices.size(); ++v) {
                EXPECT_EQ(kept[b].vertices[v].position, made[b].vertices[v].position) << c.what;
                EXPECT_EQ(kept[b].vertices[v].uv, made[b].vertices[v].uv) << c.what;
                EXPECT_EQ(kept[b].vertices[v].color, made[b].vertices[v].color) << c.what;
            }
            EXPECT_EQ(kept[b].bounds, made[b].bounds) << c.what;
        }
    }
}

TEST_F(DrawingTest, SlicedKeepsItsBordersAndFillsCutAway) {
    Image& image = ImageBox("Panel", {0, 0, 200, 100});
    image.sprite = panel;
    image.type = ImageType::Sliced;
    RunFrames();
    const GraphicMesh& sliced = image.Mesh();
    EXPECT_EQ(sliced.vertices.size(), 9u * 4);
    EXPECT_NEAR(Area(sliced), 200 * 100, 0.5f);
    // The lower left corner piece keeps the sprite's 8-pixel border.
    EXPECT_EQ(sliced.vertices[2].position, Vector2(8, 8));

    image.type = ImageType::Filled;
    struct Case {
        FillMethod method;
        float amount, area;
    };
    for (const Case c : {Case{FillMethod::Horizontal, 0.3f, 6000}, Case{FillMethod::Radial360, 0.25f, 5000},
                         Case{FillMethod::Radial90, 0.5f, 10000}, Case{FillMethod::Radial360, 0, 0}}) {
        image.fillMethod = c.method;
        image.SetFillAmount(c.amount);
        image.SetVerticesDirty();
        RunFrames();
        EXPECT_NEAR(Area(image.Mesh()), c.area, c.area * 0.01f + 0.5f) << EnumName(c.method) << " " << c.amount;
    }

    image.type = ImageType::Simple;
    image.SetFillAmount(1);
    image.SetDissolve(0.5f);
    RunFrames();
    const float dissolved = Area(image.Mesh());
    EXPECT_GT(dissolved, 200 * 100 * 0.3f);
    EXPECT_LT(dissolved, 200 * 100 * 0.7f);
    image.SetDissolve(0);
    image.SetTransition(0.25f);
    RunFrames();
    EXPECT_NEAR(Area(image.Mesh()), 200 * 100 * 0.75f, 1);
    image.SetNativeSize();
    EXPECT_EQ(image.Rect().Size(), Vector2(32, 32));
}

TEST_F(DrawingTest, WhatCannotChangeAPixelIsLeftOutOfTheOverlay) {
    // The panel's 32 texels square, with its middle clear from texel `from` to texel `to`, sliced with 8-texel borders.
    const auto frame = [&](int from, int to) {
        std::vector<Color> texels(64 * 64, Color::white);
        for (int y = from; y <= to; ++y)
            for (int x = from; x <= to; ++x)
                texels[std::size_t(y * 64 + x)] = Color::clear;
        atlas->SetPixels(texels);
        atlas->Apply();
    };
    Image& image = ImageBox("Frame", {0, 0, 200, 100});
    image.sprite = panel;
    image.type = ImageType::Sliced;
    const auto material = std::make_shared<Material>();
    const TriangleCase cases[] = {
        {"a middle clear with a texel to spare on each side", [&] { frame(7, 24); }, 16},
        // The filter reads a texel beyond the middle's edge, where the borders show.
        {"a middle clear to its very edges", [&] { frame(8, 23); }, 18},
        {"the middle painted again", [&] { frame(32, 0); }, 18},
        {"the middle cleared again", [&] { frame(7, 24); }, 16},
        {"another material, which may draw clear texels", [&] { image.material = material; }, 18},
        {"the default material again", [&] { image.material = nullptr; }, 16},
        {"a colour of no alpha", [&] { image.SetColor(Color(1, 1, 1, 0)); }, 0},
        {"its alpha back", [&] { image.SetColor(Color::white); }, 16},
    };
    for (const TriangleCase& c : cases) {
        c.change();
        image.SetVerticesDirty();
        EXPECT_EQ(DrawnTriangles(), c.triangles) << c.what;
    }
    // A picture changed under a graphic that was not rebuilt still shows what it now holds.
    frame(32, 0);
    EXPECT_EQ(DrawnTriangles(), 18u);
}

TEST_F(DrawingTest, WhatAnOpaquePictureCoversIsLeftOutUntilItShows) {
    Image& under = ImageBox("Under", {10, 10, 50, 50});
    under.sprite = panel;
    const std::shared_ptr<Texture2D> picture = Painted(4, 4);
    RawImage& over = Box("Over", {0, 0, 100, 100}).Object().AddComponent<RawImage>();
    over.texture = picture;
    const auto paint = [&](Color corner) {
        std::vector<Color> texels(16, Color::white);
        texels[0] = corner;
        picture->SetPixels(texels);
        picture->Apply();
    };
    const TriangleCase cases[] = {
        {"covered whole", [] {}, 2},
        {"the picture moved half off it",
         [&] {
             over.Rect().SetAnchoredPosition({30, 30});
         },
         4},
        {"over it again",
         [&] {
             over.Rect().SetAnchoredPosition({0, 0});
         },
         2},
        {"a texel of the picture half clear", [&] { paint(Color(1, 1, 1, 0.5f)); }, 4},
        {"the picture opaque again", [&] { paint(Color::white); }, 2},
        {"the picture's colour half clear", [&] { over.SetColor(Color(1, 1, 1, 0.5f)); }, 4},
        {"its colour opaque again", [&] { over.SetColor(Color::white); }, 2},
        // Turned, it no longer covers its bounds.
        {"the picture turned", [&] { over.GetTransform().SetLocalRotation(FromEuler(0, 0, 30)); }, 4},
        {"the picture upright, and what it covers moved out from under it",
         [&] {
             over.GetTransform().SetLocalRotation(FromEuler(0, 0, 0));
             under.Rect().SetAnchoredPosition({80, 80});
         },
         4},
        {"and back under it",
         [&] {
             under.Rect().SetAnchoredPosition({10, 10});
         },
         2},
        // Half floats beyond 1 are clamped before the blend.
        {"a picture of half floats, opaque",
         [&] {
             auto bright = std::make_shared<Texture2D>(4, 4, TextureFormat::RgbaHalf);
             bright->SetPixels(std::vector<Color>(16, Color(2, 2, 2, 1.5f)));
             over.SetTexture(bright);
         },
         2},
        {"and half clear",
         [&] {
             auto faint = std::make_shared<Texture2D>(4, 4, TextureFormat::RgbaHalf);
             faint->SetPixels(std::vector<Color>(16, Color(1, 1, 1, 0.5f)));
             over.SetTexture(faint);
         },
         4},
    };
    for (const TriangleCase& c : cases) {
        c.change();
        EXPECT_EQ(DrawnTriangles(), c.triangles) << c.what;
    }
}

TEST_F(DrawingTest, CrossFadesAndGroupsTintWhatIsDrawn) {
    Image& image = ImageBox("Fading", {0, 0, 10, 10});
    image.color = Color(1, 0, 0, 1);
    RunFrames();
    image.CrossFadeAlpha(0, 1, true);
    RunSeconds(0.5f);
    EXPECT_NEAR(image.Tint().a, 0.5f, 0.05f);
    RunSeconds(0.6f);
    EXPECT_EQ(image.Tint().a, 0);
    image.CrossFadeColor(Color(0, 1, 0, 1), 0);
    canvas->Object().AddComponent<CanvasGroup>().SetAlpha(0.5f);
    RunFrames();
    const auto& batches = canvas->Batches().batches;
    ASSERT_EQ(batches.size(), 1u);
    // Red times the green tint is black; the group halves the alpha.
    EXPECT_EQ(batches[0].vertices[0].color, Color32(0, 0, 0, 128));
}

TEST_F(DrawingTest, GroupsAndMasksReachEveryGraphicBelowThem) {
    canvas->Object().AddComponent<CanvasGroup>().SetAlpha(0.5f);
    RectTransform& outer = Box("Outer", {0, 0, 200, 200});
    outer.Object().AddComponent<Mask>();
    outer.Object().AddComponent<CanvasGroup>().SetAlpha(0.5f);
    RectTransform& inner = Box("Inner", outer.GetTransform(), {100, 100, 200, 200});
    inner.Object().AddComponent<Mask>();
    CanvasGroup& alone = inner.Object().AddComponent<CanvasGroup>();
    alone.ignoreParentGroups = true;
    alone.SetAlpha(0.8f);
    // Two graphics that share every ancestor, and one that shares only the outer ones.
    for (const char* name : {"First", "Second"})
        Box(name, inner.GetTransform(), {0, 0, 50, 50}).Object().AddComponent<Image>();
    Box("Beside", outer.GetTransform(), {10, 10, 50, 50}).Object().AddComponent<Image>();
    RunFrames();

    std::map<std::pair<int, int>, std::vector<Color32>> byClip;
    for (const CanvasBatches::Batch& batch : canvas->Batches().batches) {
        ASSERT_TRUE(batch.clip);
        for (const OverlayVertex& vertex : batch.vertices)
            byClip[{batch.clip->width, batch.clip->height}].push_back(vertex.color);
    }
    // The inner mask cuts to where it overlaps the outer one, and its group ignores those above it.
    ASSERT_EQ(byClip.size(), 2u);
    const std::vector<Color32>& cutTwice = byClip[std::pair(100, 100)];
    EXPECT_EQ(cutTwice.size(), 8u);
    for (const Color32 color : cutTwice)
        EXPECT_EQ(color, Color32(Color(1, 1, 1, 0.8f)));
    const std::vector<Color32>& cutOnce = byClip[std::pair(200, 200)];
    EXPECT_EQ(cutOnce.size(), 4u);
    for (const Color32 color : cutOnce)
        EXPECT_EQ(color, Color32(Color(1, 1, 1, 0.25f)));
}

} // namespace
} // namespace engine
