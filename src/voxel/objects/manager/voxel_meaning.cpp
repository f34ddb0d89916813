/*
 * Holds the out-of-line parts of the per-voxel answers: the defaults, hit damage, tile lookup and
 * bounds checks on plain arrays.
 */
#include "voxel/objects/manager/voxel_meaning.h"

#include <cmath>

namespace holdvane {

const std::shared_ptr<const VoxelMeaning>& VoxelMeaning::Defaults() {
    static const std::shared_ptr<const VoxelMeaning> defaults = std::make_shared<VoxelMeaning>();
    return defaults;
}

// The fraction is cut off, so with damage 1 to 3 a draw of 0.9 gives 2.8 and thus 2; only a draw
// of 1 reaches 3. The counter needs no ordering between workers, just distinct steps.
int VoxelMeaning::HitDamage() const {
    float r = 0.f;
    if (draws && !draws->empty()) {
        const std::uint32_t at = nextDraw.fetch_add(1, std::memory_order_relaxed);
        r = (*draws)[at % draws->size()];
    }
    r = std::isfinite(r) ? std::clamp(r, 0.f, 1.f) : 0.f;
    return static_cast<int>(std::trunc(minDamage + static_cast<double>(maxDamage - minDamage) * r));
}

engine::Vector4 VoxelMeaning::MaterialGetter::UV(std::uint8_t byte) const {
    if (field.range == 1)
        return field.Bit(byte) ? DefaultUV : engine::Vector4(0);
    const std::uint8_t value = field.Read(byte);
    // Value 0 means not set, and values beyond the table count as not set too.
    return value != 0 && value < tiles.size() ? tiles[value] : engine::Vector4(0);
}

bool VoxelArrays::Has(int layer, int index) const {
    if (index < 0)
        return false;
    if (layer < 0)
        return static_cast<std::size_t>(index) < bricks.size();
    return static_cast<std::size_t>(layer) < layers.size() &&
           static_cast<std::size_t>(index) < layers[static_cast<std::size_t>(layer)].size();
}

// Does no checking; `Read` and `Write` call `Has` first.
std::uint8_t* VoxelArrays::Address(int layer, int index) const {
    if (layer < 0)
        return &bricks[static_cast<std::size_t>(index)];
    return &layers[static_cast<std::size_t>(layer)][static_cast<std::size_t>(index)];
}

} // namespace holdvane
