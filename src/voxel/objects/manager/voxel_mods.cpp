/*
 * Implements the bit arithmetic by which a mod reads and writes its field in a voxel byte, along
 * with what particular mods add: atlas tiles, durability and side anchors. The field functions go
 * through `Mask`, which is empty when the mod has no usable bits, so such a mod reads 0 and writes
 * nothing. `VoxelModsData` maps kinds to classes and back, and the `Describe` functions list which
 * members come from content.
 */
#include "voxel/objects/manager/voxel_mods.h"

#include "engine/core/log.h"
#include "engine/reflect/type_builder.h"
#include "voxel/storage/chunk_data.h"

#include <algorithm>
#include <cmath>

namespace holdvane {

namespace {

/// Bits that a mod can own in one byte; wider ranges are cut to what fits.
int FieldBits(int range, int offset) {
    // Range 4 at offset 6 leaves 2 bits; offset 8 or a negative range leaves 0.
    return std::clamp(std::min(range, 8 - std::clamp(offset, 0, 8)), 0, 8);
}

} // namespace

// Range 3 at offset 2 gives 7 << 2 = 0x1C. A result of 0 means the mod owns no bits, which callers
// test for before they shift.
std::uint8_t CustomVoxelMod::Mask() const {
    const int bits = FieldBits(Range, Offset);
    if (bits < 1)
        return 0;
    return static_cast<std::uint8_t>(((1u << bits) - 1u) << Offset);
}

// Shifts the field down to bit 0: with mask 0x1C at offset 2, byte 0x14 reads as 5.
std::uint8_t CustomVoxelMod::GetByte(std::uint8_t x) const {
    const std::uint8_t mask = Mask();
    return mask == 0 ? 0 : static_cast<std::uint8_t>((x & mask) >> Offset);
}

// Scales the field to 0..1 by its largest value, so 5 in three bits gives 5/7. The early return
// keeps the divisor from being 0.
float CustomVoxelMod::GetFloat(std::uint8_t x) const {
    const int bits = FieldBits(Range, Offset);
    if (bits < 1)
        return 0.f;
    return static_cast<float>(GetByte(x)) / static_cast<float>((1u << bits) - 1u);
}

// Bits of `value` that don't fit are dropped, not saturated: 9 written to a three-bit field stores
// 1. Bits outside the field are kept.
std::uint8_t CustomVoxelMod::SetValue(std::uint8_t x, std::uint8_t value) const {
    const std::uint8_t mask = Mask();
    if (mask == 0)
        return x;
    return static_cast<std::uint8_t>((x & ~mask) | ((value << Offset) & mask));
}

// Touches only the bit at `Offset`, whatever the range. The check keeps the shift within the byte.
std::uint8_t CustomVoxelMod::SetActive(std::uint8_t x, bool on) const {
    if (Offset < 0 || Offset > 7)
        return x;
    const auto bit = static_cast<std::uint8_t>(1u << Offset);
    return on ? static_cast<std::uint8_t>(x | bit) : static_cast<std::uint8_t>(x & ~bit);
}

// Fills the scale half (z, w) of the UV settings; `GetUVValues` fills the offset half. Overrides
// are taken as they are, and a division count of 0 means the full texture, scale 1. Changed
// divisions need another call before the scale follows.
void MaterialMod::Initialize() {
    if (OverrideDivision) {
        returnValue.z = static_cast<float>(divisionOverrideX);
        returnValue.w = static_cast<float>(divisionOverrideY);
    } else {
        returnValue.z = divisionsX != 0 ? TileSplitX() : 1.f;
        returnValue.w = divisionsY != 0 ? TileSplitY() : 1.f;
    }
}

// Field values count tiles from 1, since 0 means no tile. With 4 by 2 divisions, value 6 is tile
// 5, column 1 and row 1, giving offset (0.25, 0.5). The result is built in the member
// `returnValue`, so a call changes the mod and relies on the scale set by `Initialize`.
engine::Vector4 MaterialMod::GetUVValues(int value) {
    const int tile = value - 1;
    const int count = divisionsX * divisionsY;
    if (tile >= 0 && tile < count && divisionsX > 0 && divisionsY > 0) {
        const int column = tile % divisionsX;
        const int row = tile / divisionsX;
        returnValue.x = static_cast<float>(column) / static_cast<float>(divisionsX);
        returnValue.y = static_cast<float>(row) / static_cast<float>(divisionsY);
    } else {
        engine::LogError("Requested UV values out of bounds: {} vs. {}", tile, count);
    }
    return returnValue;
}

// A draw that isn't finite counts as 0 and so gives `minDamage`. The fraction is cut off: 2 to 5
// with a draw of 0.5 is 3.5, hence 3.
int DurabilityMod::Damage(float r) const {
    const float t = std::isfinite(r) ? std::clamp(r, 0.f, 1.f) : 0.f;
    const double damage = minDamage + static_cast<double>(maxDamage - minDamage) * t;
    return static_cast<int>(std::trunc(damage));
}

// Level 5 with damage 2 stores 3 and absorbs the hit; level 2 with damage 2 stores 1 and returns
// false. Stopping at 1 matters because 0 stands for no durability at all.
// `VoxelMeaning::IsDurable` applies the same rule to its own field, so the two have to change
// together.
bool DurabilityMod::CheckDurability(std::uint8_t& layerByte, float r) const {
    const int level = GetByte(layerByte);
    if (level == 0)
        return false;
    const int damage = Damage(r);
    if (damage < 1)
        return false;
    const int lowered = std::max(level - damage, 1);
    layerByte = SetValue(layerByte, static_cast<std::uint8_t>(lowered));
    return lowered > 1;
}

namespace {

struct ModKind {
    VoxelModTypes kind;
    const char* name;
    std::shared_ptr<CustomVoxelMod> (*make)();
};

// Returning the base pointer gives every instantiation the one signature that `ModKind::make`
// needs.
template <class T>
std::shared_ptr<CustomVoxelMod> Make() {
    return std::make_shared<T>();
}

// Creation and default names both come from this table, while `KindOf` has its own chain of tests;
// a new kind needs an entry in each.
constexpr ModKind modKinds[] = {
    {VoxelModTypes::Enabled, "Enabled", &Make<VoxelEnabledMod>},
    {VoxelModTypes::Destructible, "Indestructible", &Make<IndestructibleMod>},
    {VoxelModTypes::Material, "Material", &Make<MaterialMod>},
    {VoxelModTypes::Durability, "Durability", &Make<DurabilityMod>},
    {VoxelModTypes::Collapsable, "Collapsable", &Make<CollapsableMod>},
    {VoxelModTypes::Decoration, "Decoration", &Make<DecorationMod>},
};

} // namespace

// Makes a fresh mod on every call, with its `id` set to the kind's default name. A kind without an
// entry yields null.
std::shared_ptr<CustomVoxelMod> VoxelModsData::GetInstance(VoxelModTypes kind) {
    for (const ModKind& entry : modKinds)
        if (entry.kind == kind) {
            auto mod = entry.make();
            mod->id = entry.name;
            return mod;
        }
    return nullptr;
}

const char* VoxelModsData::DefaultName(VoxelModTypes kind) {
    for (const ModKind& entry : modKinds)
        if (entry.kind == kind)
            return entry.name;
    return "";
}

// A cast would be too broad here, as it would also accept classes derived from the one tested.
// Classes without a kind, such as `IndestructibleTransparentMod`, give no value.
std::optional<VoxelModTypes> VoxelModsData::KindOf(const CustomVoxelMod& mod) {
    // Exact classes: a transparency mod is a material mod but no kind of its own.
    const std::type_info& type = typeid(mod);
    if (type == typeid(VoxelEnabledMod))
        return VoxelModTypes::Enabled;
    if (type == typeid(IndestructibleMod))
        return VoxelModTypes::Destructible;
    if (type == typeid(MaterialMod))
        return VoxelModTypes::Material;
    if (type == typeid(DurabilityMod))
        return VoxelModTypes::Durability;
    if (type == typeid(CollapsableMod))
        return VoxelModTypes::Collapsable;
    if (type == typeid(DecorationMod))
        return VoxelModTypes::Decoration;
    return std::nullopt;
}

// Adds the chunk's offset to the voxel position before comparing. With offset 0, size 32 and
// margin 2, the lower test accepts 0 and 1 and the higher test 30 and 31; a margin of 0 accepts no
// position inside those bounds.
bool SideAnchorData::Anchored(const ChunkPlacement& chunk, int x, int y, int z) const {
    switch (type) {
    case SideAnchorTypes::LowerThanX: return x + chunk.offset.x < margin;
    case SideAnchorTypes::HigherThanX: return x + chunk.offset.x >= chunk.size.x - margin;
    case SideAnchorTypes::LowerThanY: return y + chunk.offset.y < margin;
    case SideAnchorTypes::HigherThanY: return y + chunk.offset.y >= chunk.size.y - margin;
    case SideAnchorTypes::LowerThanZ: return z + chunk.offset.z < margin;
    case SideAnchorTypes::HigherThanZ: return z + chunk.offset.z >= chunk.size.z - margin;
    }
    // Reached only when `type` holds a number outside the listed cases.
    return false;
}

// Compares the position as passed, without the `chunk.offset` that `Anchored` adds, and names the
// side whose margin it falls in.
std::optional<ChunkSide> SideAnchorData::Warned(const ChunkPlacement& chunk, int x, int y, int z) const {
    switch (type) {
    case SideAnchorTypes::LowerThanX: return x < margin ? std::optional<ChunkSide>(WEST) : std::nullopt;
    case SideAnchorTypes::HigherThanX:
        return x >= chunk.size.x - margin ? std::optional<ChunkSide>(EAST) : std::nullopt;
    case SideAnchorTypes::LowerThanY: return y < margin ? std::optional<ChunkSide>(BOTTOM) : std::nullopt;
    case SideAnchorTypes::HigherThanY: return y >= chunk.size.y - margin ? std::optional<ChunkSide>(TOP) : std::nullopt;
    case SideAnchorTypes::LowerThanZ: return z < margin ? std::optional<ChunkSide>(SOUTH) : std::nullopt;
    case SideAnchorTypes::HigherThanZ:
        return z >= chunk.size.z - margin ? std::optional<ChunkSide>(NORTH) : std::nullopt;
    }
    return std::nullopt;
}

// `Offset` and `DataIndex` are left out because `VoxelManagerData::UpdateOffsets` derives them
// from list order and ranges.
void CustomVoxelMod::Describe(engine::TypeBuilder<CustomVoxelMod>& type) {
    type.Field("id", &CustomVoxelMod::id);
    type.Field("Range", &CustomVoxelMod::Range);
    type.Field("Value", &CustomVoxelMod::Value);
    type.Field("Active", &CustomVoxelMod::Active);
}

void VoxelEnabledMod::Describe(engine::TypeBuilder<VoxelEnabledMod>& type) {
    type.Base<CustomVoxelMod>();
}

// `returnValue` isn't listed: `Initialize` and `GetUVValues` work it out from the divisions and
// overrides.
void MaterialMod::Describe(engine::TypeBuilder<MaterialMod>& type) {
    type.Base<CustomVoxelMod>();
    type.Field("material", &MaterialMod::material);
    type.Field("materialIndex", &MaterialMod::materialIndex);
    type.Field("MaterialActive", &MaterialMod::MaterialActive);
    type.Field("IsTransparent", &MaterialMod::IsTransparent);
    type.Field("SimpleUVs", &MaterialMod::SimpleUVs);
    type.Field("OverrideDivision", &MaterialMod::OverrideDivision);
    type.Field("divisionOverrideX", &MaterialMod::divisionOverrideX);
    type.Field("divisionOverrideY", &MaterialMod::divisionOverrideY);
    type.Field("UVRange", &MaterialMod::UVRange);
    type.Field("divisionsX", &MaterialMod::divisionsX);
    type.Field("divisionsY", &MaterialMod::divisionsY);
}

void CollapsableMod::Describe(engine::TypeBuilder<CollapsableMod>& type) {
    type.Base<MaterialMod>();
}

void DecorationMod::Describe(engine::TypeBuilder<DecorationMod>& type) {
    type.Base<MaterialMod>();
    type.Field("config", &DecorationMod::config);
}

void DurabilityMod::Describe(engine::TypeBuilder<DurabilityMod>& type) {
    type.Base<MaterialMod>();
    type.Field("minDamage", &DurabilityMod::minDamage);
    type.Field("maxDamage", &DurabilityMod::maxDamage);
}

void IndestructibleMod::Describe(engine::TypeBuilder<IndestructibleMod>& type) {
    type.Base<MaterialMod>();
}

void TransparencyMod::Describe(engine::TypeBuilder<TransparencyMod>& type) {
    type.Base<MaterialMod>();
}

// The base is the transparent kind, not `IndestructibleMod`, so a search by that class passes it
// over.
void IndestructibleTransparentMod::Describe(engine::TypeBuilder<IndestructibleTransparentMod>& type) {
    type.Base<TransparencyMod>();
}

void SideAnchorData::Describe(engine::TypeBuilder<SideAnchorData>& type) {
    type.Field("type", &SideAnchorData::type);
    type.Field("margin", &SideAnchorData::margin);
}

void CollapseData::Describe(engine::TypeBuilder<CollapseData>& type) {
    type.Field("allCollapse", &CollapseData::allCollapse);
    type.Field("warnAll", &CollapseData::warnAll);
    type.Field("disableRecycle", &CollapseData::disableRecycle);
    type.Field("stabilityAnchors", &CollapseData::stabilityAnchors);
    type.Field("warningAnchors", &CollapseData::warningAnchors);
}

} // namespace holdvane
