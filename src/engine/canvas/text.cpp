/*
 * Lays out a string and writes its glyphs as quads into the graphic's mesh, with optional shadow
 * and outline. Measuring and drawing both go through `LayoutText` with settings from `Settings`;
 * measuring uses a pixel scale of 1, drawing that of the mesh context. `Populate` first picks the
 * size, which may be shared: texts with the same `fitGroup` find each other through `FitGroups`
 * and take the smallest size among them. That registry holds plain pointers, so a text joins when
 * enabled and leaves when disabled or destroyed.
 */
#include "engine/canvas/text.h"

#include "engine/canvas/rect_transform.h"
#include "engine/reflect/type_builder.h"
#include "engine/render/texture.h"
#include "engine/resources/content_reader.h"
#include "engine/scene/scene_object.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

namespace engine {

namespace {

/// The enabled best-fit texts of each fit group. Canvases are drawn on the main thread only.
std::unordered_map<std::string, std::vector<Text*>>& FitGroups() {
    // Never destroyed, so that a text that outlives the others at exit still finds it.
    static auto* groups = new std::unordered_map<std::string, std::vector<Text*>>;
    return *groups;
}

} // namespace

Text::~Text() {
    Join(false);
}

void Text::Join(bool joined) {
    auto& groups = FitGroups();
    // Looks through every group and not just the one named now, because `fitGroup` may have
    // changed since the text joined. Leaving first also means that joining twice gives one entry.
    // `bestFit` is not checked: a text without it joins too, and its `fontSize` then limits the
    // group.
    for (auto group = groups.begin(); group != groups.end();) {
        std::erase(group->second, this);
        group = group->second.empty() ? groups.erase(group) : std::next(group);
    }
    if (joined && !fitGroup.empty())
        groups[fitGroup].push_back(this);
}

void Text::SetText(std::string value) {
    // An equal text returns early and costs neither a new mesh nor a new layout.
    if (value == text)
        return;
    text = std::move(value);
    SetVerticesDirty();
    SetLayoutDirty();
}

std::shared_ptr<Texture> Text::MainTexture() const {
    return GlyphAtlasTexture();
}

TextLayoutSettings Text::Settings(float size, float pixelScale, bool measureOnly) const {
    TextLayoutSettings settings;
    // The settings only borrow the font, so they must not outlive this text's hold on it.
    settings.font = font.get();
    settings.size = size;
    settings.bold = bold;
    settings.color = color;
    settings.alignment = alignment;
    settings.wrap = wrap;
    settings.richText = richText;
    settings.lineSpacing = lineSpacing;
    settings.area = Rect().GetRect();
    settings.pixelScale = pixelScale;
    settings.measureOnly = measureOnly;
    return settings;
}

float Text::PreferredWidth() const {
    TextLayoutSettings settings = Settings(fontSize, 1, true);
    // Without wrapping the width does not depend on the present rectangle, which layout may be
    // about to change.
    settings.wrap = false;
    return LayoutText(text, settings).size.x;
}

float Text::PreferredHeight() const {
    // Wrapping stays as set, so the height depends on the present width; the width has to be
    // settled first. Both measures use `fontSize`, even with best fit.
    return LayoutText(text, Settings(fontSize, 1, true)).size.y;
}

float Text::FitSize() const {
    if (!bestFit)
        return fontSize;
    // The largest whole size that fits, found by halving.
    int low = std::max(1, int(std::ceil(minSize))), high = std::max(low, int(maxSize));
    // The largest size is tried first, so text with enough room needs one measurement. `low` is
    // `minSize` rounded up, since only whole sizes are tried.
    if (!LayoutText(text, Settings(float(high), 1, true)).overflows)
        return float(high);
    while (low < high) {
        // Rounds up, or `low = middle` would repeat forever once the two are neighbours. If 14 is
        // the largest that fits between 10 and 20, it tries 15, 12, 13 and 14.
        const int middle = (low + high + 1) / 2;
        if (LayoutText(text, Settings(float(middle), 1, true)).overflows)
            high = middle - 1;
        else
            low = middle;
    }
    // Nothing smaller is tried, so at the lowest size the text may still overflow.
    return float(low);
}

float Text::GroupFitSize() {
    float size = FitSize();
    if (fitGroup.empty())
        return size;
    const auto group = FitGroups().find(fitGroup);
    if (group == FitGroups().end())
        return size;
    // Each member is measured afresh, as its stored `usedSize` may be from an older text or
    // rectangle. One without a font draws nothing and does not count.
    for (const Text* other : group->second)
        if (other != this && other->font)
            size = std::min(size, other->FitSize());
    // The others drew with another size and must build their meshes again. Members that already
    // have this size are left alone, which keeps a group in agreement from redrawing itself.
    for (Text* other : group->second)
        if (other != this && other->usedSize != size) {
            other->SetVerticesDirty();
            other->SetLayoutDirty();
        }
    return size;
}

void Text::Populate(GraphicMesh& mesh, const MeshContext& context) {
    // Read before the layout, so that a clearing of the atlas during it shows as a difference
    // afterwards.
    atlasGeneration = GlyphAtlasGeneration();
    if (!font)
        return;
    usedSize = GroupFitSize();
    const TextLayout layout = LayoutText(text, Settings(usedSize, context.pixelScale, false));
    if (GlyphAtlasGeneration() != atlasGeneration) {
        // The atlas was cleared while these glyphs went in: lay them out once more in the fresh one.
        atlasGeneration = GlyphAtlasGeneration();
        // The first layout's texture coordinates belong to the cleared atlas, so none of its quads
        // may be kept.
        mesh.Clear();
        const TextLayout again = LayoutText(text, Settings(usedSize, context.pixelScale, false));
        AddGlyphs(mesh, again);
        return;
    }
    AddGlyphs(mesh, layout);
}

void Text::AddGlyphs(GraphicMesh& mesh, const TextLayout& layout) const {
    const auto quad = [&](const LaidGlyph& glyph, Vector2 offset, const Color& tint) {
        engine::Rect position = glyph.position;
        position.x += offset.x;
        position.y += offset.y;
        mesh.AddQuad(position, glyph.uv, Color32(tint));
    };
    // Quads added later cover earlier ones, so the order is shadow, outline, then the glyphs
    // themselves. Shadow and outline take only the alpha from the glyph's colour, so they fade
    // along with it.
    if (shadowOffset != Vector2(0))
        for (const LaidGlyph& glyph : layout.glyphs)
            quad(glyph, shadowOffset, shadowColor * Color(1, 1, 1, glyph.color.a));
    if (outlineWidth > 0) {
        // Eight copies around the glyph form the outline. The diagonals have 0.7071 on each axis,
        // which makes their length 1 like the others, so the outline is equally wide all round. A
        // glyph with shadow and outline takes 10 quads.
        static constexpr Vector2 directions[]{{1, 0},
                                              {-1, 0},
                                              {0, 1},
                                              {0, -1},
                                              {0.7071f, 0.7071f},
                                              {-0.7071f, 0.7071f},
                                              {0.7071f, -0.7071f},
                                              {-0.7071f, -0.7071f}};
        for (const Vector2& direction : directions)
            for (const LaidGlyph& glyph : layout.glyphs)
                quad(glyph, direction * outlineWidth, outlineColor * Color(1, 1, 1, glyph.color.a));
    }
    for (const LaidGlyph& glyph : layout.glyphs)
        quad(glyph, {}, glyph.color);
}

void Text::OnEnable() {
    Graphic::OnEnable();
    Join(true);
    SetLayoutDirty();
}

void Text::OnDisable() {
    // Leaves before the loop, so that only the remaining members are marked.
    Join(false);
    // The others of its group may grow again without it.
    if (const auto group = FitGroups().find(fitGroup); group != FitGroups().end())
        for (Text* other : group->second) {
            other->SetVerticesDirty();
            other->SetLayoutDirty();
        }
    Graphic::OnDisable();
}

void Text::Describe(TypeBuilder<Text>& type) {
    type.Base<Graphic>();
    type.Field("text", &Text::text);
    type.Field("font", &Text::font);
    type.Field("fontSize", &Text::fontSize);
    type.Field("bold", &Text::bold);
    type.Field("alignment", &Text::alignment);
    type.Field("wrap", &Text::wrap);
    type.Field("richText", &Text::richText);
    type.Field("lineSpacing", &Text::lineSpacing);
    type.Field("bestFit", &Text::bestFit);
    type.Field("minSize", &Text::minSize);
    type.Field("maxSize", &Text::maxSize);
    type.Field("fitGroup", &Text::fitGroup);
    type.Field("outlineWidth", &Text::outlineWidth);
    type.Field("outlineColor", &Text::outlineColor);
    type.Field("shadowOffset", &Text::shadowOffset);
    type.Field("shadowColor", &Text::shadowColor);
    type.Command("SetText", &Text::SetText);
    type.Command("GetText", &Text::GetText);
    type.Command("UsedSize", &Text::UsedSize);
    type.AfterRead([](Text& text) {
        // The negated comparisons also reject NaN. A bad value throws before the text joins a
        // group.
        if (!(text.fontSize > 0) || !(text.minSize > 0) || text.maxSize < text.minSize)
            throw ContentError("a text's sizes are positive, and maxSize is at least minSize");
        // Reading may have changed `fitGroup` on an enabled text, and joining again moves it to
        // the new group.
        if (text.IsActiveAndEnabled())
            text.Join(true);
        text.SetVerticesDirty();
    });
}

} // namespace engine
