#pragma once

#include "engine/math/color.h"

#include <filesystem>
#include <span>
#include <vector>

namespace engine {
class RenderTexture;
}

namespace engine::detail {

/// Bottom row first. Creates the folder on the way.
bool WritePng(const std::filesystem::path& file, int width, int height, std::span<const Color32> bottomUp);
/// The target's pixels, bottom row first; transparent black without a device.
std::vector<Color32> ReadTarget(RenderTexture& target);

} // namespace engine::detail
