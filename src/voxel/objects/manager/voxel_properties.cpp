/*
 * Answers a chunk's per-voxel questions by finding the byte that holds a bit field and decoding
 * it. Byte does that lookup: a negative layer selects the brick array the caller passes, any other
 * layer one of the shared additional arrays, and a null result reads as a field that is not set.
 * The material questions walk one getter list in order and let the last match win, so the order of
 * that list is a priority. IsDurable alone changes voxel data, and it also advances the shared
 * draw counter.
 */
#include "voxel/objects/manager/voxel_properties.h"

#include "engine/reflect/type_builder.h"

namespace holdvane {

std::uint8_t* VoxelLayers::Layer(int index, std::size_t voxels) {
    if (index < 0 || index >= static_cast<int>(layers.size()))
        return nullptr;
    auto& layer = layers[static_cast<std::size_t>(index)];
    // The empty test matters when voxels is 0: an empty array would pass the size test, and its
    // data() need not be null.
    return layer.size() >= voxels && !layer.empty() ? layer.data() : nullptr;
}

void VoxelLayers::Describe(engine::TypeBuilder<VoxelLayers>& type) {
    type.Field("layers", &VoxelLayers::layers);
}

const std::shared_ptr<const VoxelProperties>& VoxelProperties::Defaults() {
    static const std::shared_ptr<const VoxelProperties> defaults = std::make_shared<VoxelProperties>();
    return defaults;
}

// The index is checked against the brick array even when the byte comes from another layer, so an
// index past the bricks gets null whatever the layers hold. A layer shorter than the bricks gives
// null for its missing tail.
const std::uint8_t* VoxelProperties::Byte(std::span<const std::uint8_t> bricks, std::int8_t layer, int index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= bricks.size())
        return nullptr;
    if (layer < 0)
        return &bricks[static_cast<std::size_t>(index)];
    if (!layers || layer >= static_cast<int>(layers->layers.size()))
        return nullptr;
    const auto& array = layers->layers[static_cast<std::size_t>(layer)];
    return static_cast<std::size_t>(index) < array.size() ? &array[static_cast<std::size_t>(index)] : nullptr;
}

float VoxelProperties::NextDraw() const {
    if (!draws || draws->empty())
        return 0.f;
    // Relaxed order is enough because only the uniqueness of the ticket matters, not its order
    // against other memory. The modulo makes the draws repeat in a cycle.
    const std::uint32_t at = nextDraw.fetch_add(1, std::memory_order_relaxed);
    return (*draws)[at % draws->size()];
}

bool VoxelProperties::Indestructible(std::span<const std::uint8_t> bricks, int index) const {
    if (!indestructible)
        return false;
    const std::uint8_t* byte = Byte(bricks, indestructible->layer, index);
    return byte && indestructible->Active(*byte);
}

bool VoxelProperties::IsDurable(std::span<std::uint8_t> bricks, int index) const {
    if (!durable)
        return false;
    // The cast only undoes the const that Byte adds: the span and the layer arrays are both
    // writable here.
    auto* byte = const_cast<std::uint8_t*>(Byte(bricks, durable->layer, index));
    if (!byte)
        return false;
    const int level = durable->Read(*byte);
    if (level == 0)
        return false;
    const float r = std::clamp(NextDraw(), 0.f, 1.f);
    // Truncation means maxDamage comes up only for a draw of exactly 1 when the bounds are
    // positive and differ. With bounds 1 and 3, a draw of 0.5 gives 2 and 0.99 still gives 2.
    const int damage = static_cast<int>(std::trunc(minDamage + static_cast<double>(maxDamage - minDamage) * r));
    if (damage < 1)
        return false;
    // Level 5 hit for 2 is stored as 3 and absorbs. Level 2 hit for 2 is stored as 1, not 0, and
    // does not absorb; 0 would mean no durability.
    const int lowered = std::max(level - damage, 1);
    *byte = durable->Write(*byte, static_cast<std::uint8_t>(lowered));
    return lowered > 1;
}

bool VoxelProperties::IsCollapsable(std::span<const std::uint8_t> bricks, int index) const {
    switch (collapse) {
    case Collapse::Never: return false;
    case Collapse::Always: return true;
    case Collapse::Field: break;
    }
    const std::uint8_t* byte = Byte(bricks, collapsable.layer, index);
    return byte && collapsable.Bit(*byte);
}

std::uint8_t VoxelProperties::MaterialIndex(std::span<const std::uint8_t> bricks, int index) const {
    std::uint8_t slot = 0;
    for (const MaterialGetter& getter : materials)
        if (const std::uint8_t* byte = Byte(bricks, getter.field.layer, index); byte && getter.field.Active(*byte))
            slot = getter.slot;
    return slot;
}

// Opaque getters are passed over, so for a voxel with several active fields this can name another
// slot than MaterialIndex.
std::uint8_t VoxelProperties::MaterialTransparentIndex(std::span<const std::uint8_t> bricks, int index) const {
    std::uint8_t slot = 0;
    for (const MaterialGetter& getter : materials)
        if (getter.transparent)
            if (const std::uint8_t* byte = Byte(bricks, getter.field.layer, index); byte && getter.field.Active(*byte))
                slot = getter.slot;
    return slot;
}

std::uint8_t VoxelProperties::MaterialUVIndex(std::span<const std::uint8_t> bricks, int index) const {
    std::uint8_t value = 0;
    for (const MaterialGetter& getter : materials)
        if (const std::uint8_t* byte = Byte(bricks, getter.field.layer, index)) {
            const std::uint8_t read =
                getter.field.range == 1 ? static_cast<std::uint8_t>(getter.field.Bit(*byte)) : getter.field.Read(*byte);
            if (read != 0)
                value = read;
        }
    return value;
}

bool VoxelProperties::IsTransparent(std::span<const std::uint8_t> bricks, int index) const {
    const std::uint8_t slot = MaterialTransparentIndex(bricks, index);
    return slot != 0 && slot < slots.size() && slots[slot].transparent;
}

bool VoxelProperties::IsSimpleUVs(std::span<const std::uint8_t> bricks, int index) const {
    const std::uint8_t slot = MaterialIndex(bricks, index);
    return slot != 0 && slot < slots.size() && slots[slot].simpleUVs;
}

// A zero vector stands for "no answer" and leaves the settings of an earlier getter in place; that
// covers an unset field and a value past the tile table. A set one-bit field answers DefaultUV,
// which does replace an earlier tile.
engine::Vector4 VoxelProperties::UVSettings(std::span<const std::uint8_t> bricks, int index) const {
    engine::Vector4 settings = DefaultUV;
    for (const MaterialGetter& getter : materials) {
        const std::uint8_t* byte = Byte(bricks, getter.field.layer, index);
        if (!byte)
            continue;
        engine::Vector4 uv{0};
        if (getter.field.range == 1) {
            if (getter.field.Bit(*byte))
                uv = DefaultUV;
        } else if (const std::uint8_t value = getter.field.Read(*byte); value != 0 && value < getter.tiles.size()) {
            uv = getter.tiles[value];
        }
        if (engine::SquaredLength(uv) >= 1e-10f)
            settings = uv;
    }
    return settings;
}

} // namespace holdvane
