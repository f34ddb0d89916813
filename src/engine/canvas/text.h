#pragma once

#include "engine/canvas/font.h"
#include "engine/canvas/graphic.h"

namespace engine {

/// A text on a canvas, in the world too. It is rasterised at the size it has on the window, so it stays sharp however
/// the canvas scales. Rich text (see `TextLayoutSettings::richText`), right-to-left scripts and fallback fonts work
/// everywhere. With `bestFit` it shrinks, never below `minSize`, until it fits its rectangle. Texts that name the
/// same `fitGroup`, such as the captions of a row of buttons, all take the size of the one that has to shrink most,
/// however each was fitted, so that a long word does not stand in a smaller type than its neighbours.
class Text : public Graphic {
public:
    ~Text() override;

    const std::string& GetText() const { return text; }
    void SetText(std::string value);
    /// The size in use: `fontSize`, or what best fit chose.
    float UsedSize() const { return usedSize; }
    /// Width and height of the whole text without wrapping, and its height when wrapped to the current width.
    float PreferredWidth() const;
    float PreferredHeight() const;

    std::shared_ptr<Texture> MainTexture() const override;

    std::string text;
    std::shared_ptr<engine::Font> font;
    float fontSize = 32;
    bool bold = false;
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool wrap = true;
    bool richText = true;
    float lineSpacing = 1;
    bool bestFit = false;
    float minSize = 10;
    float maxSize = 64;
    /// Texts enabled with the same name here share the smallest of their sizes; empty for a text on its own.
    std::string fitGroup;

    /// An outline of that many units around each glyph; 0 for none.
    float outlineWidth = 0;
    Color outlineColor{0, 0, 0, 0.8f};
    /// A shadow moved by that much, in units; zero for none.
    Vector2 shadowOffset{0};
    Color shadowColor{0, 0, 0, 0.5f};

    static void Describe(TypeBuilder<Text>& type);

protected:
    bool FollowsPixelScale() const override { return true; }
    void Populate(GraphicMesh& mesh, const MeshContext& context) override;
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class CanvasSystem;

    TextLayoutSettings Settings(float size, float pixelScale, bool measureOnly) const;
    float FitSize() const;
    /// `FitSize`, or the smallest of it among the enabled texts of its fit group; those that stand at another size
    /// are drawn again.
    float GroupFitSize();
    void Join(bool joined);
    void AddGlyphs(GraphicMesh& mesh, const TextLayout& layout) const;

    float usedSize = 32;
    std::uint32_t atlasGeneration = 0;
};

} // namespace engine
