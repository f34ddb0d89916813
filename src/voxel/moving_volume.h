#pragma once

#include <cstdint>

namespace holdvane {

/// Where a voxel world that follows its focus has moved to: along each axis a whole multiple of that axis's sector
/// size, or 0 along an axis that the world does not move on. Arenas stand still, so all three stay 0 there.
struct MovingVolume {
    static inline std::int32_t XWorldMod = 0;
    static inline std::int32_t YWorldMod = 0;
    static inline std::int32_t ZWorldMod = 0;
};

} // namespace holdvane
