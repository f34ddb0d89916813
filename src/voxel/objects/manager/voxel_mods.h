#pragma once

#include "engine/math/vector.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {
template <class T>
class TypeBuilder;
class Material;
} // namespace engine

namespace holdvane {

class VoxelDecorationConfig;

/// The kinds of voxel mod, as stored with a voxel manager configuration.
enum class VoxelModTypes : std::int32_t {
    Enabled = 0,
    Destructible = 1,
    Material = 2,
    Durability = 3,
    Collapsable = 4,
    Decoration = 5
};

/// A few consecutive bits of one per-voxel byte that mean one thing: on/off, indestructible, a material tile, a
/// durability level. Bit `Offset + k` of the byte holds bit k of the field. The voxel manager configuration packs the
/// mods of a byte from bit 0 up and sets `Offset` and `DataIndex`.
class CustomVoxelMod {
public:
    virtual ~CustomVoxelMod() = default;

    /// Called once by the configuration after it has packed the mods and before anything reads them.
    virtual void Initialize() {}

    /// The field value of a byte; 0 for a mod without bits.
    std::uint8_t GetByte(std::uint8_t x) const;
    bool GetBool(std::uint8_t x) const { return ((x >> Offset) & 1) != 0; }
    /// The field value scaled to 0..1.
    float GetFloat(std::uint8_t x) const;
    bool GetActive(std::uint8_t x) const { return GetByte(x) != 0; }

    /// `x` with the field replaced by the low bits of `Value`.
    std::uint8_t SetValue(std::uint8_t x) const { return SetValue(x, Value); }
    /// `x` with the field replaced by the low bits of `value`; other bits unchanged.
    std::uint8_t SetValue(std::uint8_t x, std::uint8_t value) const;
    /// `x` with bit `Offset` set or cleared.
    std::uint8_t SetActive(std::uint8_t x, bool on) const;
    void SetOffset(int offset) { Offset = offset; }

    /// The mask of the field's bits in place.
    std::uint8_t Mask() const;

    std::string id;         ///< the mod's key among the configuration's elements
    int Range = 1;          ///< bits owned
    std::uint8_t Value = 0; ///< what `SetValue` stamps; the enabled mod's on/off value
    bool Active = false;    ///< stamped by `VoxelManager::SetValues`
    int Offset = 0;         ///< lowest bit; set when packed
    int DataIndex = -1;     ///< -1: the brick byte; k: additional layer k; set when packed

    static void Describe(engine::TypeBuilder<CustomVoxelMod>& type);
};

/// Voxels with the field set are switched on.
class VoxelEnabledMod : public CustomVoxelMod {
public:
    static void Describe(engine::TypeBuilder<VoxelEnabledMod>& type);
};

/// Gives the voxels whose field is set a material of their own, and picks the atlas tile from the field value.
class MaterialMod : public CustomVoxelMod {
public:
    /// Works out the tile scale.
    void Initialize() override;

    /// The UV offset and scale of tile `value` (1 is the atlas's first cell, row by row). A tile past the atlas logs
    /// an error and answers the offsets of the last good request.
    engine::Vector4 GetUVValues(int value);

    float TileSplitX() const { return 1.f / static_cast<float>(divisionsX); }
    float TileSplitY() const { return 1.f / static_cast<float>(divisionsY); }

    std::string material;        ///< resource path of the material; empty: none
    int materialIndex = 0;       ///< authoring value
    std::uint8_t matIndex = 0;   ///< slot given by the voxel manager: 1-based; 0 is the shared material
    bool MaterialActive = false; ///< the mod supplies a material
    bool IsTransparent = false;
    bool SimpleUVs = false;
    bool OverrideDivision = false; ///< use the overrides as the tile scale
    int divisionOverrideX = 1;
    int divisionOverrideY = 1;
    int UVRange = 1;    ///< authoring value
    int divisionsX = 1; ///< atlas tiles across
    int divisionsY = 1; ///< atlas tiles down
    /// x, y: offsets of the last tile computed; z, w: tile scale.
    engine::Vector4 returnValue{0, 0, 1, 1};

    static void Describe(engine::TypeBuilder<MaterialMod>& type);
};

class CollapsableMod : public MaterialMod {
public:
    static void Describe(engine::TypeBuilder<CollapsableMod>& type);
};

class DecorationMod : public MaterialMod {
public:
    std::string config; ///< resource path of the decoration configuration

    static void Describe(engine::TypeBuilder<DecorationMod>& type);
};

/// The field is a durability level: a hit lowers it by a damage drawn between the two bounds, and the voxel absorbs
/// hits while the level stays above 1.
class DurabilityMod : public MaterialMod {
public:
    /// The damage of one hit for a draw `r` in 0..1.
    int Damage(float r) const;
    /// Lowers the level in `layerByte` by the damage of draw `r`; true when the voxel absorbs the hit. A level of 0
    /// (no durability) or a damage below 1 never absorbs. The lowered level never goes below 1.
    bool CheckDurability(std::uint8_t& layerByte, float r) const;

    int minDamage = 1;
    int maxDamage = 1;

    static void Describe(engine::TypeBuilder<DurabilityMod>& type);
};

class IndestructibleMod : public MaterialMod {
public:
    static void Describe(engine::TypeBuilder<IndestructibleMod>& type);
};

class TransparencyMod : public MaterialMod {
public:
    static void Describe(engine::TypeBuilder<TransparencyMod>& type);
};

/// Transparent and indestructible, yet a transparency mod: it does not count as an indestructible mod.
class IndestructibleTransparentMod : public TransparencyMod {
public:
    static void Describe(engine::TypeBuilder<IndestructibleTransparentMod>& type);
};

/// The class and default name of each mod kind.
class VoxelModsData {
public:
    /// A new mod of the kind, named after it; null for an unknown kind.
    static std::shared_ptr<CustomVoxelMod> GetInstance(VoxelModTypes kind);
    /// The kind of a mod, by its class; none for a class that is no kind of its own.
    static std::optional<VoxelModTypes> KindOf(const CustomVoxelMod& mod);
    static const char* DefaultName(VoxelModTypes kind);
};

enum class SideAnchorTypes : std::int32_t {
    LowerThanX = 0,
    HigherThanX = 1,
    LowerThanY = 2,
    HigherThanY = 3,
    LowerThanZ = 4,
    HigherThanZ = 5
};

enum ChunkSide : int;

/// Where a chunk lies in its volume, in voxels: what the anchor tests are fixed to.
struct ChunkPlacement {
    engine::Vector3Int offset{0}; ///< the chunk's first voxel in the volume
    engine::Vector3Int size{16};  ///< the chunk's extent
};

/// One side of a chunk or volume near which voxels count as held, or whose neighbour chunk is warned.
struct SideAnchorData {
    SideAnchorTypes type = SideAnchorTypes::LowerThanX;
    int margin = 1;

    /// Whether chunk-local (x, y, z) is held by this side: the voxel's volume coordinate is below `margin` (the lower
    /// sides) or at least the chunk's extent less `margin` (the higher sides).
    bool Anchored(const ChunkPlacement& chunk, int x, int y, int z) const;
    /// The neighbour to warn when chunk-local (x, y, z) lies within `margin` of this side of the chunk.
    std::optional<ChunkSide> Warned(const ChunkPlacement& chunk, int x, int y, int z) const;

    static void Describe(engine::TypeBuilder<SideAnchorData>& type);
};

/// A voxel manager's collapse settings.
struct CollapseData {
    bool allCollapse = false;    ///< every voxel collapsable; the volume recycles its fallen pieces
    bool warnAll = false;        ///< collapse checks warn all six neighbours
    bool disableRecycle = false; ///< with `allCollapse`, fallen pieces are not recycled
    std::vector<SideAnchorData> stabilityAnchors;
    std::vector<SideAnchorData> warningAnchors;

    /// Whether there is anything worth storing.
    bool IsSet() const { return allCollapse || warnAll || !stabilityAnchors.empty() || !warningAnchors.empty(); }

    static void Describe(engine::TypeBuilder<CollapseData>& type);
};

} // namespace holdvane
