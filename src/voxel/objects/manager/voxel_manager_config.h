#pragma once

#include "engine/resources/asset.h"
#include "voxel/objects/manager/voxel_mods.h"

#include <functional>
#include <memory>
#include <vector>

namespace engine {
class Material;
}

namespace holdvane {

/// One bit field of a voxel's bytes, as the per-voxel questions read it: `range` bits at `offset` of the brick byte
/// (`layer` -1) or of additional layer `layer`. A field of range 0 reads 0.
struct VoxelField {
    std::int8_t layer = -1;
    std::uint8_t offset = 0;
    std::uint8_t range = 1;

    static VoxelField Of(const CustomVoxelMod& mod);

    std::uint8_t Mask() const { return static_cast<std::uint8_t>(((1u << range) - 1u) << offset); }
    std::uint8_t Read(std::uint8_t byte) const { return static_cast<std::uint8_t>((byte & Mask()) >> offset); }
    bool Bit(std::uint8_t byte) const { return ((byte >> offset) & 1u) != 0; }
    /// A one-bit field tests its bit; a wider one is set when its value is not 0.
    bool Active(std::uint8_t byte) const { return range == 1 ? Bit(byte) : Read(byte) != 0; }
    std::uint8_t Write(std::uint8_t byte, std::uint8_t value) const {
        return static_cast<std::uint8_t>((byte & ~Mask()) | ((value << offset) & Mask()));
    }
};

/// The layout of one byte per voxel: its mods, packed from bit 0 up in list order.
class VoxelManagerData {
public:
    /// `Initialize` of every mod.
    void InitMods();
    /// Gives every mod this layer's `DataIndex` and its bit offset.
    void UpdateOffsets();

    /// Bits not yet given to a mod.
    int FreeSpaceLeft() const;
    /// The bit offset of the mod at `i`: the sum of the ranges before it.
    int GetModOffset(int i) const;

    /// `byte` stamped by every mod that is `Active` (every mod with `force`), in list order.
    std::uint8_t SetValue(std::uint8_t byte, bool force) const;
    /// The same, by mods of kind T only.
    template <class T>
    std::uint8_t SetValueOfKind(std::uint8_t byte, bool force) const {
        for (const auto& mod : mods)
            if (mod && dynamic_cast<const T*>(mod.get()) && (force || mod->Active))
                byte = mod->SetValue(byte);
        return byte;
    }
    /// `byte` stamped by the mod at `modIndex`; unchanged for an index outside the list.
    std::uint8_t SetValueAt(int modIndex, std::uint8_t byte) const;
    /// Every enabled mod's `Value` := 1 or 0.
    void SetEnabled(bool enabled);

    /// The first mod of kind T (its class or one derived from it), or null.
    template <class T>
    T* First() const {
        for (const auto& mod : mods)
            if (auto* found = dynamic_cast<T*>(mod.get()))
                return found;
        return nullptr;
    }
    /// The first indestructible mod, not counting the transparent kind that is no `IndestructibleMod`.
    IndestructibleMod* FirstIndestructible() const { return First<IndestructibleMod>(); }
    /// The first material mod marked transparent.
    MaterialMod* FirstTransparent() const;

    std::vector<std::shared_ptr<CustomVoxelMod>> mods;
    int DataIndex = -1; ///< -1: the brick byte; k: additional layer k

    static void Describe(engine::TypeBuilder<VoxelManagerData>& type);
};

/// What the bits of a voxel's brick byte and of any additional byte layers mean: shared by every chunk that names it.
/// Bit 0 of the brick byte is always the solid bit, so a default layer with an enabled mod puts it first, of range 1.
///
/// In content, an asset of "$type" "VoxelManagerConfig" under "VoxelManagerData/", with `defaultData`,
/// `additionalData` and `sharedMaterialRef` (a material's path).
class VoxelManagerConfig : public engine::Asset {
public:
    static constexpr const char* defaultPath = "Assets/VoxelEngine/Resources/VoxelManagerData/";
    static constexpr const char* defaultName = "DefaultSettings";

    /// The default configuration, "VoxelManagerData/DefaultSettings", looked up again at every call; null when the
    /// content lacks it.
    static std::shared_ptr<VoxelManagerConfig> Instance();
    static inline std::shared_ptr<VoxelManagerConfig> instance;

    /// Once per asset: loads the shared material and packs the mods.
    void RecoverData();
    /// Packs and initialises the mods of every layer.
    void UpdateOffsets();

    /// The enabled field that decides solidity writes: the default layer's, overridden by every additional layer,
    /// the last one winning. None: bit 0.
    std::optional<VoxelField> GetSetEnabled() const;
    /// The enabled field read by `GetIsEnabled`: the default layer's first, then each additional layer that has one.
    std::optional<VoxelField> GetIsEnabled() const;
    std::uint8_t GetEnabledModValue() const;
    bool GetEnabledModActive() const;
    /// Every enabled mod's `Value` := 1 or 0, in every layer.
    void SetEnabled(bool enabled);

    /// The mods of the default layer, then of each additional layer, in order.
    std::vector<CustomVoxelMod*> AllMods() const;
    template <class T>
    std::vector<T*> AllModsOfKind() const {
        std::vector<T*> found;
        for (CustomVoxelMod* mod : AllMods())
            if (auto* typed = dynamic_cast<T*>(mod))
                found.push_back(typed);
        return found;
    }

    VoxelManagerData defaultData;
    std::vector<VoxelManagerData> additionalData;
    std::string sharedMaterialRef; ///< resource path of slot 0's material; empty: the shared voxel material
    std::shared_ptr<engine::Material> sharedMaterial;
    std::shared_ptr<engine::Material> sharedInstancingMaterial;
    bool recovered = false;

    static void Describe(engine::TypeBuilder<VoxelManagerConfig>& type);
};

} // namespace holdvane
