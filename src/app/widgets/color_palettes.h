#pragma once

#include "engine/math/color.h"
#include "engine/resources/asset.h"
#include "engine/scene/component.h"
#include "framework/config/config_node.h"

#include <memory>
#include <string>
#include <vector>

namespace holdvane {

/// One named colour of a palette.
struct CustomColor {
    std::string key;
    engine::Color color = engine::Color::white;

    static void Describe(engine::TypeBuilder<CustomColor>& type);
};

/// A palette asset: named colours in authored order.
class ColorPaletteSet : public engine::Asset {
public:
    std::vector<CustomColor> colors;

    /// The one colour of that id; white when there is none, or more than one.
    engine::Color GetColor(const std::string& key) const;
    std::vector<engine::Color> AllColors() const;
    std::vector<std::string> GetColorsIDs() const;
    /// Applies the colour of every picker in the loaded scenes that uses this palette.
    void Repaint() const;

    static void Describe(engine::TypeBuilder<ColorPaletteSet>& type);
};

// The voxel engine has a `ColorPalette` of its own: the colours of a voxel model.
namespace widgets {

/// A palette of the screens by id, as the configuration lists it.
struct ColorPalette {
    std::string key;
    std::shared_ptr<ColorPaletteSet> palette;

    static void Describe(engine::TypeBuilder<ColorPalette>& type);
};

} // namespace widgets

/// The screens' named palettes. The tier colours are those of the palette "TierColors" whose ids hold "DARK" or
/// "LIGHT"; screens index them by league or tier.
class UIColorPaletteConfig : public Velmoran::Config::ConfigNode {
public:
    static constexpr std::string_view configKey = "holdvane_uiColorPaletteConfig";
    static constexpr std::string_view TierPaletteID = "TierColors";
    std::string Key() const override { return std::string(configKey); }

    std::vector<widgets::ColorPalette> palettes;

    /// The node of the configuration tree, kept after the first read.
    static std::shared_ptr<UIColorPaletteConfig> Config();
    static void SetConfig(std::shared_ptr<UIColorPaletteConfig> node) { config = std::move(node); }

    /// Null for an empty id, or one that no palette has.
    std::shared_ptr<ColorPaletteSet> GetPalette(const std::string& id) const;
    std::vector<std::string> GetPalettesIDs() const;
    static std::vector<engine::Color> DarkTierColors() { return TierColors("DARK"); }
    static std::vector<engine::Color> LightTierColors() { return TierColors("LIGHT"); }
    /// Applies the colour of every picker in the loaded scenes.
    static void Repaint();

    static void Describe(engine::TypeBuilder<UIColorPaletteConfig>& type);

private:
    static std::vector<engine::Color> TierColors(std::string_view mark);

    static inline std::shared_ptr<UIColorPaletteConfig> config;
};

/// Gives the image or label it sits on a palette colour, chosen by palette id and index when the screen is authored.
class ColorPicker : public engine::Component {
public:
    static constexpr std::string_view Empty = "<Empty>";

    /// The palette id; "<Empty>" for none.
    std::string colorPalette{Empty};
    /// Index into the palette's colours.
    std::int32_t selected = 0;
    std::shared_ptr<ColorPaletteSet> palette;

    void ApplyColor();
    /// The palette's colour ids, or the one entry "<Empty>" without a palette.
    std::vector<std::string> ColorsIDs();

    static void Describe(engine::TypeBuilder<ColorPicker>& type);
};

} // namespace holdvane
