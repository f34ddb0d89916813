#pragma once

#include "engine/math/color.h"
#include "engine/resources/asset.h"

#include <memory>
#include <vector>

namespace holdvane {

/// The colours that voxel colour bytes index: byte i is `colors[i]`. In content, an asset of "$type" "ColorPalette"
/// under "ColorPalettes/", with up to 256 colours.
class ColorPalette : public engine::Asset {
public:
    static constexpr const char* defaultPath = "Assets/VoxelEngine/Resources/ColorPalettes/";
    static constexpr const char* defaultName = "Default";

    /// "ColorPalettes/Default", loaded on first use. A missing palette is looked for only once: every later call
    /// answers null too.
    static std::shared_ptr<ColorPalette> Default();

    /// The colour of a colour byte; white past the end of the list.
    engine::Color At(std::uint8_t index) const { return index < colors.size() ? colors[index] : engine::Color::white; }

    std::vector<engine::Color> colors;

    static void Describe(engine::TypeBuilder<ColorPalette>& type);
};

} // namespace holdvane
