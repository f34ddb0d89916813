#pragma once

#include "voxel/objects/manager/voxel_manager_config.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace holdvane {

/// A chunk's additional per-voxel byte layers, kept apart from any component so that queued work may still read them
/// after the chunk's object has gone. Layer k holds one byte per voxel, by the chunk's flat index. A chunk's voxels
/// are written by one thread at a time, under the chunk's lock.
struct VoxelLayers {
    std::vector<std::vector<std::uint8_t>> layers;

    /// The layer's array, or null when there is none of that index or it is too short for `voxels`.
    std::uint8_t* Layer(int index, std::size_t voxels);

    static void Describe(engine::TypeBuilder<VoxelLayers>& type);
};

/// The per-voxel questions of one chunk, worked out once from its voxel manager's configuration so that the meshing
/// and destruction loops never decode mod bits or test mod classes per voxel. Immutable once built, except for the
/// draws of the durability test, so workers share it freely; it holds no component.
///
/// Every question takes the chunk's current brick array and a flat voxel index. An index outside the brick array
/// answers as an empty voxel would: not indestructible, not durable, slot 0.
class VoxelProperties {
public:
    /// The answers of a chunk without a manager: bit 0 is the solid bit and nothing else means anything.
    static const std::shared_ptr<const VoxelProperties>& Defaults();

    /// The brick byte with the solid bit set to `solid`.
    std::uint8_t SetEnabled(std::uint8_t brick, bool solid) const { return enabled.Write(brick, solid ? 1 : 0); }
    bool Indestructible(std::span<const std::uint8_t> bricks, int index) const;
    /// Offers the voxel a hit. True: it absorbs it and stays, its lowered durability already written into its byte
    /// (so the chunk must own its arrays before asking). False: the hit may destroy it.
    bool IsDurable(std::span<std::uint8_t> bricks, int index) const;
    bool IsCollapsable(std::span<const std::uint8_t> bricks, int index) const;
    /// The voxel's material slot; 0 is the shared material.
    std::uint8_t MaterialIndex(std::span<const std::uint8_t> bricks, int index) const;
    /// The voxel's slot when its material is transparent, else 0.
    std::uint8_t MaterialTransparentIndex(std::span<const std::uint8_t> bricks, int index) const;
    std::uint8_t MaterialUVIndex(std::span<const std::uint8_t> bricks, int index) const;
    bool IsTransparent(std::span<const std::uint8_t> bricks, int index) const;
    bool IsSimpleUVs(std::span<const std::uint8_t> bricks, int index) const;
    /// (x offset, y offset, x scale, y scale) of the voxel's atlas tile; (0, 0, 1, 1) without one.
    engine::Vector4 UVSettings(std::span<const std::uint8_t> bricks, int index) const;

    /// Whether anything but the defaults is answered, for callers that skip work on plain chunks.
    bool HasMaterials() const { return !materials.empty(); }

    static constexpr engine::Vector4 DefaultUV{0, 0, 1, 1};

    // What the questions are made of, filled by `VoxelManager::BuildProperties`.

    enum class Collapse : std::uint8_t { Never, Always, Field };

    /// One material mod that applies to this chunk.
    struct MaterialGetter {
        VoxelField field;
        std::uint8_t slot = 0;
        bool transparent = false;
        /// UV settings by field value, for fields wider than one bit; entry 0 is unused.
        std::vector<engine::Vector4> tiles;
    };
    /// What the mod that owns a slot says of its faces; entry 0 is the shared material.
    struct SlotInfo {
        bool transparent = false;
        bool simpleUVs = false;
    };

    VoxelField enabled{-1, 0, 1};
    std::optional<VoxelField> indestructible;
    std::optional<VoxelField> durable;
    int minDamage = 1;
    int maxDamage = 1;
    Collapse collapse = Collapse::Never;
    VoxelField collapsable;
    std::vector<MaterialGetter> materials;
    std::vector<SlotInfo> slots{SlotInfo{}};
    std::shared_ptr<VoxelLayers> layers;
    /// The random draws of durability hits, in 0..1; empty: 0.
    std::shared_ptr<const std::vector<float>> draws;

private:
    const std::uint8_t* Byte(std::span<const std::uint8_t> bricks, std::int8_t layer, int index) const;
    float NextDraw() const;

    mutable std::atomic<std::uint32_t> nextDraw{0};
};

} // namespace holdvane
