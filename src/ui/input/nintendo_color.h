#pragma once

#include "engine/math/color.h"

#include <cstdint>

namespace Velmoran {

/// The colour of a controller slot, and its bytes as the slot's hardware takes them: a component of -1 to 1 maps to
/// 0 to 255 around 128, so 0 gives 128 and 0.5 gives 192.
struct NintendoColor {
    NintendoColor(float r, float g, float b, float a) : color{r, g, b, a} {}

    std::uint8_t R() const { return Byte(color.r); }
    std::uint8_t G() const { return Byte(color.g); }
    std::uint8_t B() const { return Byte(color.b); }
    std::uint8_t A() const { return Byte(color.a); }

    engine::Color color;

    static std::uint8_t Byte(float component);
};

} // namespace Velmoran
