/*
 * Packs the mods of each byte layer into consecutive bit fields and tells which field carries a
 * voxel's enabled state. `VoxelManagerConfig::UpdateOffsets` drives the packing, once after an
 * asset is read and again from `RecoverData`. It has to run before a mod's offset or layer is
 * used, because content supplies ranges but neither offsets nor layer numbers. The enabled queries
 * then walk the default layer followed by the additional ones, so later layers take precedence.
 */
#include "voxel/objects/manager/voxel_manager_config.h"

#include "engine/reflect/type_builder.h"
#include "engine/render/material.h"
#include "engine/resources/resources.h"

namespace holdvane {

// Clamps the mod's numbers so that the mask stays inside one byte. The offset comes first because
// the room left for the range depends on it: offset 6 with range 4 becomes range 2, mask 0xC0. An
// offset of 9 becomes 7 and leaves one bit at most.
VoxelField VoxelField::Of(const CustomVoxelMod& mod) {
    const int offset = std::clamp(mod.Offset, 0, 7);
    const int range = std::clamp(mod.Range, 0, 8 - offset);
    return {static_cast<std::int8_t>(std::clamp(mod.DataIndex, -1, 127)), static_cast<std::uint8_t>(offset),
            static_cast<std::uint8_t>(range)};
}

void VoxelManagerData::InitMods() {
    for (const auto& mod : mods)
        if (mod)
            mod->Initialize();
}

// Null entries keep their place in the list but take no bits. The sum isn't limited to 8 here:
// ranges 1, 4 and 4 hand out offsets 0, 1 and 5, and the last mod's `Mask` then covers only three
// bits.
void VoxelManagerData::UpdateOffsets() {
    for (std::size_t i = 0; i < mods.size(); ++i)
        if (mods[i]) {
            mods[i]->DataIndex = DataIndex;
            mods[i]->SetOffset(GetModOffset(static_cast<int>(i)));
        }
}

// Turns negative when the ranges ask for more than a byte: 1 + 4 + 4 gives -1.
int VoxelManagerData::FreeSpaceLeft() const {
    int used = 0;
    for (const auto& mod : mods)
        if (mod)
            used += mod->Range;
    return 8 - used;
}

// An `i` at or past the end gives the sum of all ranges, which is where an appended mod would
// start; a negative one gives 0.
int VoxelManagerData::GetModOffset(int i) const {
    int offset = 0;
    for (int k = 0; k < i && k < static_cast<int>(mods.size()); ++k)
        if (mods[static_cast<std::size_t>(k)])
            offset += mods[static_cast<std::size_t>(k)]->Range;
    return offset;
}

// The byte is passed from mod to mod, so each one starts from the bits left by those before it.
std::uint8_t VoxelManagerData::SetValue(std::uint8_t byte, bool force) const {
    for (const auto& mod : mods)
        if (mod && (force || mod->Active))
            byte = mod->SetValue(byte);
    return byte;
}

// Ignores `Active`, unlike `SetValue` without `force`. A null entry also leaves the byte as it
// was.
std::uint8_t VoxelManagerData::SetValueAt(int modIndex, std::uint8_t byte) const {
    if (modIndex < 0 || modIndex >= static_cast<int>(mods.size()) || !mods[static_cast<std::size_t>(modIndex)])
        return byte;
    return mods[static_cast<std::size_t>(modIndex)]->SetValue(byte);
}

// Changes what the mods will stamp later, not any voxel byte. Null entries drop out because a
// `dynamic_cast` of null is null.
void VoxelManagerData::SetEnabled(bool enabled) {
    for (const auto& mod : mods)
        if (auto* enabledMod = dynamic_cast<VoxelEnabledMod*>(mod.get()))
            enabledMod->Value = enabled ? 1 : 0;
}

MaterialMod* VoxelManagerData::FirstTransparent() const {
    for (const auto& mod : mods)
        if (auto* material = dynamic_cast<MaterialMod*>(mod.get()); material && material->IsTransparent)
            return material;
    return nullptr;
}

std::shared_ptr<VoxelManagerConfig> VoxelManagerConfig::Instance() {
    instance = engine::Resources::Load<VoxelManagerConfig>("VoxelManagerData/DefaultSettings");
    return instance;
}

// The flag is set even when the material could not be loaded, so the lookup is not repeated while
// `recovered` stays true. A material assigned beforehand skips the whole loading block.
void VoxelManagerConfig::RecoverData() {
    if (recovered)
        return;
    if (!sharedMaterial && !sharedMaterialRef.empty()) {
        sharedMaterial = engine::Resources::Load<engine::Material>(sharedMaterialRef);
        // Debris of slot 0 is drawn many at a time, from the instanced form of that same material.
        if (sharedMaterial && !sharedInstancingMaterial) {
            sharedInstancingMaterial = sharedMaterial;
            if (!sharedMaterial->enableInstancing) {
                // The flag goes on a clone so that the loaded material, which other users of the
                // same resource may hold, keeps its own setting. A material that already has
                // instancing enabled serves both roles.
                sharedInstancingMaterial = sharedMaterial->Clone();
                sharedInstancingMaterial->enableInstancing = true;
            }
        }
    }
    UpdateOffsets();
    recovered = true;
}

// `DataIndex` must be set before a layer's own `UpdateOffsets`, which copies it into the mods.
void VoxelManagerConfig::UpdateOffsets() {
    defaultData.InitMods();
    defaultData.DataIndex = -1;
    defaultData.UpdateOffsets();
    for (std::size_t k = 0; k < additionalData.size(); ++k) {
        // An empty layer still occupies its index. With mods in layers 0 and 2 only, the last one
        // gets `DataIndex` 2, not 1, so it keeps matching its position in `additionalData`.
        if (additionalData[k].mods.empty())
            continue;
        additionalData[k].InitMods();
        additionalData[k].DataIndex = static_cast<int>(k);
        additionalData[k].UpdateOffsets();
    }
}

// Each additional layer replaces or clears the result, so when there are any, the last one alone
// decides. Only the offset is taken from the mod: an enabled mod at offset 3 of that layer yields
// bit 3 of the brick byte, whatever its range.
std::optional<VoxelField> VoxelManagerConfig::GetSetEnabled() const {
    std::optional<VoxelField> field;
    if (auto* mod = defaultData.First<VoxelEnabledMod>())
        field = VoxelField::Of(*mod);
    // Each additional layer decides in turn, with bit 0 where it has no enabled mod.
    for (const VoxelManagerData& layer : additionalData) {
        if (auto* mod = layer.First<VoxelEnabledMod>())
            field = VoxelField{-1, static_cast<std::uint8_t>(std::clamp(mod->Offset, 0, 7)), 1};
        else
            field.reset();
    }
    if (field)
        field = VoxelField{-1, field->offset, 1};
    return field;
}

// Unlike in `GetSetEnabled`, a layer without an enabled mod leaves the earlier answer standing,
// and the field keeps its own layer and range.
std::optional<VoxelField> VoxelManagerConfig::GetIsEnabled() const {
    std::optional<VoxelField> field;
    if (auto* mod = defaultData.First<VoxelEnabledMod>())
        field = VoxelField::Of(*mod);
    for (const VoxelManagerData& layer : additionalData)
        if (auto* mod = layer.First<VoxelEnabledMod>())
            field = VoxelField::Of(*mod);
    return field;
}

// Follows the same precedence as `GetIsEnabled`, so the value belongs to the mod whose field is
// reported there; 0 without such a mod.
std::uint8_t VoxelManagerConfig::GetEnabledModValue() const {
    std::uint8_t value = 0;
    if (auto* mod = defaultData.First<VoxelEnabledMod>())
        value = mod->Value;
    for (const VoxelManagerData& layer : additionalData)
        if (auto* mod = layer.First<VoxelEnabledMod>())
            value = mod->Value;
    return value;
}

// Same precedence again; false when no layer has an enabled mod.
bool VoxelManagerConfig::GetEnabledModActive() const {
    bool active = false;
    if (auto* mod = defaultData.First<VoxelEnabledMod>())
        active = mod->Active;
    for (const VoxelManagerData& layer : additionalData)
        if (auto* mod = layer.First<VoxelEnabledMod>())
            active = mod->Active;
    return active;
}

void VoxelManagerConfig::SetEnabled(bool enabled) {
    defaultData.SetEnabled(enabled);
    for (VoxelManagerData& layer : additionalData)
        layer.SetEnabled(enabled);
}

// The pointers don't own the mods: they hold only while the layers' lists keep them.
std::vector<CustomVoxelMod*> VoxelManagerConfig::AllMods() const {
    std::vector<CustomVoxelMod*> all;
    for (const auto& mod : defaultData.mods)
        if (mod)
            all.push_back(mod.get());
    for (const VoxelManagerData& layer : additionalData)
        for (const auto& mod : layer.mods)
            if (mod)
                all.push_back(mod.get());
    return all;
}

void VoxelManagerData::Describe(engine::TypeBuilder<VoxelManagerData>& type) {
    type.Field("mods", &VoxelManagerData::mods);
}

void VoxelManagerConfig::Describe(engine::TypeBuilder<VoxelManagerConfig>& type) {
    type.Base<engine::Asset>();
    type.Field("defaultData", &VoxelManagerConfig::defaultData);
    type.Field("additionalData", &VoxelManagerConfig::additionalData);
    type.Field("sharedMaterialRef", &VoxelManagerConfig::sharedMaterialRef).With(engine::ResourcePath());
    // Offsets aren't among the fields read, so they are derived here and are ready even before
    // `RecoverData` runs.
    type.AfterRead([](VoxelManagerConfig& config) { config.UpdateOffsets(); });
}

} // namespace holdvane
