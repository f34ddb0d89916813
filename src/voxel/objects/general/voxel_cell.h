#pragma once

#include "engine/math/scalar.h"

#include <cmath>

namespace holdvane {

/// A voxel index taken from a coordinate: toward zero, saturated at the ends of `int`, and 0 for a coordinate that is
/// not finite.
inline int TruncateToCell(float value) {
    return std::isfinite(value) ? engine::ToInt(std::trunc(static_cast<double>(value))) : 0;
}

} // namespace holdvane
