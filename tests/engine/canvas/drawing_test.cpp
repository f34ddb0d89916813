#include "canvas_fixture.h"
#include "engine/canvas/sprite.h"
#include "engine/core/time.h"
#include "engine/render/texture.h"
#include "engine/render/window.h"
#include "engine/scene/scene.h"

#include <functional>
#include <map>

namespace engine {
namespace {

class DrawingTest : public CanvasTest {
protected:
    void SetUp() override {
        CanvasTest::SetUp();
        atlas = std::make_shared<Texture2D>(64, 64);
        panel = std::make_shared<Sprite>();
        panel->texture = atlas;
        panel->rect = {0, 0, 32, 32};
        panel->border = {8, 8, 8, 8};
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
    const std::shared_ptr<Texture2D> other = std::make_shared<Texture2D>(4, 4);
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
    const std::shared_ptr<Texture2D> other = std::make_shared<Texture2D>(4, 4);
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

TEST_F(DrawingTest, AMaskThatChangesSizeCutsAgainWhatStandsStillBelowIt) {
    // A mask that stretches with the window, less a margin, and two pictures held at its lower left: one that sticks
    // out of it, and one beyond its right edge that it cuts away until it widens. Neither moves when it changes size.
    RectTransform& mask = Box("Mask", {});
    mask.Stretch({100, 100, 480, 120});
    mask.Object().AddComponent<Mask>();
    const RectTransform* pictures[] = {&Box("Low", mask.GetTransform(), {-20, -20, 100, 100}),
                                       &Box("Beyond", mask.GetTransform(), {750, 0, 50, 50})};
    for (const RectTransform* picture : pictures)
        picture->Object().AddComponent<Image>();
    Window& window = Engine::System<Window>();

    struct Case {
        const char* what;
        std::function<void()> change;
    };
    const Case cases[] = {
        {"a wider mask", [&] { mask.SetSizeDelta(mask.SizeDelta() + Vector2(200, 0)); }},
        {"a narrower, lower mask", [&] { mask.SetSizeDelta(mask.SizeDelta() - Vector2(400, 100)); }},
        {"a moved mask", [&] { mask.SetAnchoredPosition(mask.AnchoredPosition() + Vector2(300, 50)); }},
        {"a larger window",
         [&] {
             window.SetSize({1600, 900});
         }},
        {"a smaller window",
         [&] {
             window.SetSize({1280, 720});
         }},
    };
    // Once with nothing drawn by the mask, and once with a panel of its own that is drawn again at its new size.
    for (const bool panelled : {false, true}) {
        if (panelled)
            mask.Object().AddComponent<Image>();
        RunFrames();
        for (const Case& c : cases) {
            c.change();
            RunFrames();
            const std::string what = fmt::format("{}{}", c.what, panelled ? ", panelled" : "");
            const Rect area = mask.WorldRect();
            ASSERT_EQ(area.Min(), glm::round(area.Min())) << what;
            const PixelRect cut{int(area.x), int(area.y), int(area.width), int(area.height)};
            std::size_t expected = 0, drawn = 0;
            for (const RectTransform* picture : pictures)
                expected += picture->WorldRect().Overlaps(area) ? 4 : 0;
            for (const CanvasBatches::Batch& batch : canvas->Batches().batches)
                if (batch.clip) {
                    EXPECT_EQ(*batch.clip, cut) << what;
                    drawn += batch.vertices.size();
                }
            EXPECT_EQ(drawn, expected) << what;
        }
    }
}

} // namespace
} // namespace engine
