/*
 * Looks up named colour palettes in the configuration and paints images and labels from them. The
 * config node maps ids to palette sets, and a set holds keyed colours in a fixed order. A picker
 * names a palette and a position in it, resolves the palette when first painted and then keeps it.
 * Repainting finds the pickers in the scenes and has them apply their colour again, for one set or
 * for all. Tier colours come from the same node, filtered by a mark in their keys.
 */
#include "app/widgets/color_palettes.h"

#include "engine/canvas/image.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "framework/config/config.h"
#include "framework/core/core.h"
#include "framework/logging/log.h"
#include "ui/controls/label.h"

#include <algorithm>

namespace holdvane {

using Velmoran::Log;

// A key must occur exactly once. With keys a, b, a, asking for b gives its colour, while a gives
// white, as does an unknown key. Callers cannot tell that white from a stored one.
engine::Color ColorPaletteSet::GetColor(const std::string& key) const {
    const CustomColor* found = nullptr;
    for (const CustomColor& entry : colors) {
        if (entry.key != key)
            continue;
        if (found)
            return engine::Color::white;
        found = &entry;
    }
    return found ? found->color : engine::Color::white;
}

std::vector<engine::Color> ColorPaletteSet::AllColors() const {
    std::vector<engine::Color> all;
    for (const CustomColor& entry : colors)
        all.push_back(entry.color);
    return all;
}

// Keeps the order of `colors`, so a position in this list is also a valid `ColorPicker::selected`.
std::vector<std::string> ColorPaletteSet::GetColorsIDs() const {
    std::vector<std::string> ids;
    for (const CustomColor& entry : colors)
        ids.push_back(entry.key);
    return ids;
}

void ColorPaletteSet::Repaint() const {
    const auto pickers = engine::Scenes::FindComponents<ColorPicker>();
    Log::Info("Found: " + std::to_string(pickers.size()) + " color pickers.");
    // Compares the set by identity. Pickers that have not resolved their palette yet hold null and
    // are passed over.
    for (const engine::Ref<ColorPicker>& picker : pickers)
        if (picker && picker->palette.get() == this)
            picker->ApplyColor();
}

std::shared_ptr<UIColorPaletteConfig> UIColorPaletteConfig::Config() {
    // The node is kept once found; until then each call asks again, so calling before the
    // configuration exists is harmless and gives null.
    if (!config && Velmoran::Core::Config)
        config = Velmoran::Core::Config->GetConfigNode<UIColorPaletteConfig>(configKey);
    return config;
}

std::shared_ptr<ColorPaletteSet> UIColorPaletteConfig::GetPalette(const std::string& id) const {
    if (id.empty())
        return nullptr;
    // With duplicate ids the first entry wins.
    for (const widgets::ColorPalette& entry : palettes)
        if (entry.key == id)
            return entry.palette;
    return nullptr;
}

std::vector<std::string> UIColorPaletteConfig::GetPalettesIDs() const {
    std::vector<std::string> ids;
    for (const widgets::ColorPalette& entry : palettes)
        ids.push_back(entry.key);
    return ids;
}

// The result's order is that of the palette entries, and `BannerAssigner` indexes it by league, so
// reordering entries changes which league gets which colour. For instance, keys Light0, Dark0,
// Light1 with the mark Light give two colours, at 0 and 1. A missing node gives an empty list
// silently, a missing palette logs an error first.
std::vector<engine::Color> UIColorPaletteConfig::TierColors(std::string_view mark) {
    const std::shared_ptr<UIColorPaletteConfig> node = Config();
    if (!node)
        return {};
    const std::shared_ptr<ColorPaletteSet> set = node->GetPalette(std::string(TierPaletteID));
    if (!set) {
        Log::Error("Palette with ID: TierColors not found");
        return {};
    }
    std::vector<engine::Color> marked;
    for (const CustomColor& entry : set->colors)
        if (entry.key.find(mark) != std::string::npos)
            marked.push_back(entry.color);
    return marked;
}

void UIColorPaletteConfig::Repaint() {
    const auto pickers = engine::Scenes::FindComponents<ColorPicker>();
    Log::Info("Found: " + std::to_string(pickers.size()) + " picekrs.");
    for (const engine::Ref<ColorPicker>& picker : pickers)
        if (picker)
            picker->ApplyColor();
}

void ColorPicker::ApplyColor() {
    // `Empty` is the name that stands for no palette; such a picker leaves its graphic's colour
    // alone.
    if (colorPalette == Empty)
        return;
    // A palette already held is used without looking at the name again.
    if (!palette) {
        Log::Info("Color palette was null, fetcing");
        if (const std::shared_ptr<UIColorPaletteConfig> node = UIColorPaletteConfig::Config())
            palette = node->GetPalette(colorPalette);
    }
    // `selected` is a position, not a key: with four colours 0 to 3 are valid, and anything else
    // paints nothing.
    if (colorPalette.empty() || !palette || selected < 0 ||
        selected >= static_cast<std::int32_t>(palette->colors.size()))
        return;
    const engine::Color color = palette->colors[static_cast<std::size_t>(selected)].color;
    // An image takes precedence; a label beside it is not painted.
    if (const engine::Ref<engine::Image> image = GetComponent<engine::Image>())
        image->SetColor(color);
    else if (const engine::Ref<Velmoran::UI::Label> label = GetComponent<Velmoran::UI::Label>())
        label->SetColor(color);
}

std::vector<std::string> ColorPicker::ColorsIDs() {
    // Looks the palette up afresh, unlike `ApplyColor`, so a changed name takes effect. Without a
    // config node the palette already held is used.
    if (const std::shared_ptr<UIColorPaletteConfig> node = UIColorPaletteConfig::Config())
        palette = node->GetPalette(colorPalette);
    if (palette)
        return palette->GetColorsIDs();
    return {std::string(Empty)};
}

void CustomColor::Describe(engine::TypeBuilder<CustomColor>& type) {
    type.Field("key", &CustomColor::key);
    type.Field("color", &CustomColor::color);
}

void ColorPaletteSet::Describe(engine::TypeBuilder<ColorPaletteSet>& type) {
    type.Base<engine::Asset>();
    type.Field("colors", &ColorPaletteSet::colors);
}

void widgets::ColorPalette::Describe(engine::TypeBuilder<ColorPalette>& type) {
    // Registered under an explicit name, independent of the C++ namespace, so data that refers to
    // the type depends on this string.
    type.Name("Holdvane.UI.ColorPalette");
    type.Field("key", &ColorPalette::key);
    type.Field("palette", &ColorPalette::palette);
}

void UIColorPaletteConfig::Describe(engine::TypeBuilder<UIColorPaletteConfig>& type) {
    type.Base<Velmoran::Config::ConfigNode>();
    type.Field("palettes", &UIColorPaletteConfig::palettes);
}

void ColorPicker::Describe(engine::TypeBuilder<ColorPicker>& type) {
    type.Base<engine::Component>();
    type.Field("colorPalette", &ColorPicker::colorPalette);
    type.Field("selected", &ColorPicker::selected);
    // The palette is registered too, so it can be set from outside, and `ApplyColor` then skips
    // the lookup.
    type.Field("palette", &ColorPicker::palette);
}

} // namespace holdvane
