#pragma once

#include "voxel/objects/manager/voxel_manager_config.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace holdvane {

/// The bytes of one voxel store as the questions below read them: the brick array and additional layers by flat
/// index, each answering 0 where it has no byte. `VoxelManager` reads a chunk's data this way, the tests plain arrays.
template <class Source>
concept VoxelByteSource = requires(const Source& source, Source& writable, int layer, int index, std::uint8_t byte) {
    { source.Has(layer, index) } -> std::convertible_to<bool>;
    { source.Read(layer, index) } -> std::convertible_to<std::uint8_t>;
    writable.Write(layer, index, byte);
};

/// The per-voxel questions of one chunk, worked out once from its voxel manager's configuration so that the meshing
/// and destruction loops never decode mod bits or test mod classes per voxel: each question is a few shifts and masks
/// over the bit fields below. Immutable once built but for the position in the durability draws, so workers share it
/// freely; it holds no component.
///
/// Layer -1 is the brick byte; layer k the manager's additional layer k. A voxel without the byte a question reads
/// answers as an empty one would: not indestructible, not durable, slot 0.
class VoxelMeaning {
public:
    /// The answers of a chunk without a configuration: bit 0 is the solid bit and nothing else means anything.
    static const std::shared_ptr<const VoxelMeaning>& Defaults();

    /// The brick byte with the solid bit set to `solid`.
    std::uint8_t SetEnabled(std::uint8_t brick, bool solid) const { return enabled.Write(brick, solid ? 1 : 0); }

    template <VoxelByteSource Source>
    bool Indestructible(const Source& voxels, int index) const {
        return indestructible && indestructible->Active(voxels.Read(indestructible->layer, index));
    }

    /// Offers the voxel a hit. True: it absorbs it and stays, its lowered durability already written back. False:
    /// the hit may destroy it. A level of 0 (no durability) or a damage below 1 never absorbs, and the level never
    /// drops below 1, so a voxel at level 1 goes with the next hit.
    template <VoxelByteSource Source>
    bool IsDurable(Source& voxels, int index) const {
        if (!durable || !voxels.Has(durable->layer, index))
            return false;
        const std::uint8_t byte = voxels.Read(durable->layer, index);
        const int level = durable->Read(byte);
        if (level == 0)
            return false;
        const int damage = HitDamage();
        if (damage < 1)
            return false;
        const int lowered = std::max(level - damage, 1);
        voxels.Write(durable->layer, index, durable->Write(byte, static_cast<std::uint8_t>(lowered)));
        return lowered > 1;
    }

    template <VoxelByteSource Source>
    bool IsCollapsable(const Source& voxels, int index) const {
        switch (collapse) {
        case Collapse::Never: return false;
        case Collapse::Always: return true;
        case Collapse::Field: break;
        }
        return collapsable.Bit(voxels.Read(collapsable.layer, index));
    }

    /// The voxel's material slot: the last material mod whose field is set wins; 0 is the shared material.
    template <VoxelByteSource Source>
    std::uint8_t MaterialIndex(const Source& voxels, int index) const {
        std::uint8_t slot = 0;
        for (const MaterialGetter& getter : materials)
            if (getter.field.Active(voxels.Read(getter.field.layer, index)))
                slot = getter.slot;
        return slot;
    }

    /// The voxel's slot when a transparent material claims it, else 0.
    template <VoxelByteSource Source>
    std::uint8_t MaterialTransparentIndex(const Source& voxels, int index) const {
        std::uint8_t slot = 0;
        for (const MaterialGetter& getter : materials)
            if (getter.transparent && getter.field.Active(voxels.Read(getter.field.layer, index)))
                slot = getter.slot;
        return slot;
    }

    /// The atlas tile number of the last material field that is set.
    template <VoxelByteSource Source>
    std::uint8_t MaterialUVIndex(const Source& voxels, int index) const {
        std::uint8_t value = 0;
        for (const MaterialGetter& getter : materials) {
            const std::uint8_t byte = voxels.Read(getter.field.layer, index);
            const std::uint8_t read =
                getter.field.range == 1 ? static_cast<std::uint8_t>(getter.field.Bit(byte)) : getter.field.Read(byte);
            if (read != 0)
                value = read;
        }
        return value;
    }

    template <VoxelByteSource Source>
    bool IsTransparent(const Source& voxels, int index) const {
        return Slot(MaterialTransparentIndex(voxels, index)).transparent;
    }

    template <VoxelByteSource Source>
    bool IsSimpleUVs(const Source& voxels, int index) const {
        return Slot(MaterialIndex(voxels, index)).simpleUVs;
    }

    /// (x offset, y offset, x scale, y scale) of the voxel's atlas tile; (0, 0, 1, 1) without one.
    template <VoxelByteSource Source>
    engine::Vector4 UVSettings(const Source& voxels, int index) const {
        engine::Vector4 settings = DefaultUV;
        for (const MaterialGetter& getter : materials) {
            const engine::Vector4 uv = getter.UV(voxels.Read(getter.field.layer, index));
            if (uv.x * uv.x + uv.y * uv.y + uv.z * uv.z + uv.w * uv.w >= 1e-10f)
                settings = uv;
        }
        return settings;
    }

    bool HasMaterials() const { return !materials.empty(); }

    static constexpr engine::Vector4 DefaultUV{0, 0, 1, 1};

    // What the questions are made of; `VoxelManager::BuildMeaning` fills them.

    enum class Collapse : std::uint8_t { Never, Always, Field };

    /// One material mod that applies to the chunk.
    struct MaterialGetter {
        VoxelField field;
        std::uint8_t slot = 0;
        bool transparent = false;
        /// UV settings by field value, for fields wider than one bit; entry 0 is unused.
        std::vector<engine::Vector4> tiles;

        /// A one-bit field gives the whole texture when set; a wider one its tile; zero when not set.
        engine::Vector4 UV(std::uint8_t byte) const;
    };
    /// How the faces of a slot look, as the mod that brought its material says; entry 0 is the shared material.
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
    /// The random draws of durability hits, in 0..1, used round; empty: 0.
    std::shared_ptr<const std::vector<float>> draws;

private:
    const SlotInfo& Slot(std::uint8_t slot) const { return slot < slots.size() ? slots[slot] : slots.front(); }
    int HitDamage() const;

    mutable std::atomic<std::uint32_t> nextDraw{0};
};

/// Plain arrays as a voxel byte source: the brick array and the additional layers.
struct VoxelArrays {
    std::span<std::uint8_t> bricks;
    std::span<std::vector<std::uint8_t>> layers;

    bool Has(int layer, int index) const;
    std::uint8_t Read(int layer, int index) const { return Has(layer, index) ? *Address(layer, index) : 0; }
    void Write(int layer, int index, std::uint8_t byte) {
        if (Has(layer, index))
            *Address(layer, index) = byte;
    }

private:
    std::uint8_t* Address(int layer, int index) const;
};

} // namespace holdvane
