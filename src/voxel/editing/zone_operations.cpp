/*
 * Edits a box of voxels, one operation per kind of edit, each run through Perform. The voxel edits
 * share one shape: return without a target, hold a ChunkProcessingPause until the end, and write
 * cell by cell through ZoneBox::ForEachCell. Apart from the inside fill, they finish by recounting
 * the zone's colours into the shared ZoneColors, whose mutex guards both the counts and the blend
 * table. Blending depends on its order: recount, build the table from the counted colours,
 * recolour through it, recount. The height build writes no cells itself; it requeues itself on the
 * main thread and then calls the scanner.
 */
#include "voxel/editing/zone_operations.h"

#include "engine/math/scalar.h"
#include "voxel/editing/voxel_mods.h"
#include "voxel/objects/palette/color_palette.h"
#include "voxel/objects/zone/model_capturer.h"
#include "voxel/objects/zone/modification_zone_manager.h"
#include "voxel/scheduling/voxel_collector.h"
#include "voxel/storage/volume_config.h"
#include "voxel/storage/volume_data.h"

#include <algorithm>
#include <cmath>

namespace holdvane {

namespace {

// Null `mods` skips the recount, so callers pass their pointer on unchecked.
void Refresh(const std::shared_ptr<ZoneColors>& mods, const VolumeData& volume, const ZoneBox& zone) {
    if (mods)
        mods->Rebuild(volume, zone);
}

// The weights add up to 1, so a grey of 0.5 gives 0.5 and the result compares directly with
// minGrayscale and maxGrayscale.
float Luminance(const engine::Color& c) {
    return 0.299f * c.r + 0.587f * c.g + 0.114f * c.b;
}

} // namespace

ZoneBox ZoneBox::Rotated() {
    const ModificationZoneManager& zone = ModificationZoneManager::Instance();
    return {zone.zoneStartRotated, zone.zoneSizeRotated};
}

ZoneBox ZoneBox::Unrotated() {
    const ModificationZoneManager& zone = ModificationZoneManager::Instance();
    return {zone.zoneStart, zone.zoneSizeRotated};
}

bool ZoneBox::Contains(float x, float y, float z) const {
    const float position[3]{x, y, z};
    // Half-open on each axis: with start 4 and size 6, the positions 4 and 9.9 are inside and 10
    // is not.
    for (int axis = 0; axis < 3; ++axis)
        if (position[axis] < static_cast<float>(start[axis]) ||
            position[axis] >= static_cast<float>(start[axis] + size[axis]))
            return false;
    return true;
}

void ZoneColors::Rebuild(const VolumeData& volume, const ZoneBox& zone) {
    const std::lock_guard lock(mutex);
    // These three lists are parallel, one entry per distinct colour, so they are cleared and grown
    // together. The blend table is left alone.
    cachedColorIndexes.clear();
    cachedColorIndexesCount.clear();
    cachedColors.clear();
    const auto palette = volume.Palette();
    zone.ForEachCell([&](int x, int y, int z) {
        if (onlyVisible && volume.GetValue(x, y, z) == 0)
            return;
        const int index = volume.GetColor(x, y, z);
        const auto at = std::find(cachedColorIndexes.begin(), cachedColorIndexes.end(), index);
        if (at != cachedColorIndexes.end()) {
            ++cachedColorIndexesCount[static_cast<std::size_t>(at - cachedColorIndexes.begin())];
            return;
        }
        cachedColorIndexes.push_back(index);
        cachedColorIndexesCount.push_back(1);
        // An index beyond the palette, or a missing palette, is listed as white, which keeps the
        // three lists equally long.
        cachedColors.push_back(palette && static_cast<std::size_t>(index) < palette->size()
                                   ? (*palette)[static_cast<std::size_t>(index)]
                                   : engine::Color::white);
    });
}

void ZoneColors::PrepareLerpedIndexes(const engine::Color& color, const ColorPalette* palette) {
    // BlendColorsOperation::Perform already holds this mutex when it calls here, which is why it
    // has to be recursive.
    const std::lock_guard lock(mutex);
    const std::size_t paletteSize = palette ? palette->colors.size() : 0;
    // The table starts as the identity, so colours that were never blended map to themselves. It
    // covers at least the 256 values of a byte, even with a shorter palette or none.
    if (cachedLerpedIndexes.empty()) {
        cachedLerpedIndexes.resize(std::max<std::size_t>(paletteSize, 256));
        for (std::size_t i = 0; i < cachedLerpedIndexes.size(); ++i)
            cachedLerpedIndexes[i] = static_cast<std::uint8_t>(i);
    }
    for (const int index : cachedColorIndexes) {
        if (index < 0 || static_cast<std::size_t>(index) >= cachedLerpedIndexes.size())
            continue;
        // Each blend starts from the palette colour, not from the previous table entry, so
        // repeated calls do not add up.
        const engine::Color q = palette ? palette->At(static_cast<std::uint8_t>(index)) : engine::Color::white;
        engine::Color blended = q;
        if (blendType == BlendType::Defined) {
            blended = q + (color - q) * std::clamp(blendRatio, 0.f, 1.f);
        } else {
            const float l = Luminance(q);
            if (blendType == BlendType::SetGrayscale) {
                blended = {l, l, l, 1};
            } else if (l >= minGrayscale && l <= maxGrayscale) {
                // Brightness sets the share of the way to `color`: at luminance 0.25, Grayscale
                // goes a quarter of the way and GrayscaleReversed three quarters. Colours outside
                // the range keep `q`.
                const float f = std::clamp(blendType == BlendType::Grayscale ? l : 1 - l, 0.f, 1.f);
                blended = q + (color - q) * f;
            }
        }
        cachedLerpedIndexes[static_cast<std::size_t>(index)] =
            static_cast<std::uint8_t>(General::TranslateColorToIndex(blended, palette));
    }
}

int ZoneColors::Total() const {
    const std::lock_guard lock(mutex);
    int total = 0;
    for (const int count : cachedColorIndexesCount)
        total += count;
    return total;
}

void BlendColorsOperation::Perform() {
    if (!target || !mods)
        return;
    const ChunkProcessingPause pause;
    // This recount has to come first, because PrepareLerpedIndexes blends only the colours listed
    // by it.
    Refresh(mods, *target, zone);
    const std::shared_ptr<ColorPalette> palette = VolumeConfig::GetPalette();
    // Held from building the table to the last cell, so the main thread cannot change the table
    // halfway through the recolouring.
    const std::lock_guard lock(mods->mutex);
    mods->PrepareLerpedIndexes(color, palette.get());
    zone.ForEachCell([&](int x, int y, int z) {
        const std::uint8_t current = target->GetColor(x, y, z);
        if (current < mods->cachedLerpedIndexes.size())
            target->SetColor(x, y, z, mods->cachedLerpedIndexes[current]);
    });
    Refresh(mods, *target, zone);
}

void SetColorZoneOperation::Perform() {
    if (!target)
        return;
    const ChunkProcessingPause pause;
    zone.ForEachCell([&](int x, int y, int z) { target->SetColor(x, y, z, value); });
    Refresh(mods, *target, zone);
}

void SetValueZoneOperation::Perform() {
    if (!target)
        return;
    const ChunkProcessingPause pause;
    zone.ForEachCell([&](int x, int y, int z) {
        // With a filter of {26} only cells of colour 26 are written. The search uses the
        // operation's own copy, not the live filteredColorIndexes.
        if (!filter.empty() &&
            std::find(filter.begin(), filter.end(), static_cast<int>(target->GetColor(x, y, z))) == filter.end())
            return;
        target->SetValue(x, y, z, value);
    });
    Refresh(mods, *target, zone);
}

void SwapValueZoneOperation::Perform() {
    if (!target)
        return;
    const ChunkProcessingPause pause;
    // Any non-zero value counts as solid, so two swaps do not bring every value back: 15 becomes 0
    // and then 1.
    zone.ForEachCell([&](int x, int y, int z) { target->SetValue(x, y, z, target->GetValue(x, y, z) == 0 ? 1 : 0); });
    Refresh(mods, *target, zone);
}

void FixLegacyIndestructibility::Perform() {
    if (!target)
        return;
    const ChunkProcessingPause pause;
    zone.ForEachCell([&](int x, int y, int z) {
        if (target->GetValue(x, y, z) == 15)
            target->SetValue(x, y, z, 1);
    });
    Refresh(mods, *target, zone);
}

void FillInsidesOperation::Perform() {
    if (!target)
        return;
    const ChunkProcessingPause pause;
    const std::shared_ptr<ColorPalette> palette = VolumeConfig::GetPalette();
    std::vector<engine::Color> colors;
    zone.ForEachCell([&](int x, int y, int z) {
        if (target->GetValue(x, y, z) != 0)
            return;
        // A cell that fails a later direction may leave colours behind, so the list is emptied for
        // each cell.
        colors.clear();
        const engine::Vector3 start(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z));
        // Forward, back, left, right and up: a hollow open only below still holds what is poured into it.
        for (int index = 0; index < 5; ++index)
            if (!General::CheckDirectionForVoxel(*target, start, General::GetLookAroundDirections(index), colors,
                                                 zone.start, zone.size))
                return;
        const engine::Color color = colors.empty() ? engine::Color::white : General::AverageColor(colors);
        // The write happens during the walk, so cells visited later are checked against a volume
        // that already holds this fill.
        target->SetValueAndColor(x, y, z, 1,
                                 static_cast<std::uint8_t>(General::TranslateColorToIndex(color, palette.get())));
    });
}

void BuildVolumeHeightOperation::Perform() {
    Operation::Perform();
    // `cnt` runs 0, 1, 2: the first two calls put this object back in the queue and the third
    // builds. shared_from_this needs the operation to be owned by a shared_ptr.
    if (cnt < 2) {
        ++cnt;
        VoxelCollector::AddMainThreadOperation(shared_from_this(), 0);
        return;
    }
    ModificationZoneManager& zone = ModificationZoneManager::Instance();
    // ModelCapturer::Instance is preferred to the zone's own capturer; with neither, or without a
    // scanScript, nothing is built.
    ModelCapturer* scanner = ModelCapturer::Instance ? ModelCapturer::Instance.Get() : zone.modelCapturer();
    if (scanner && scanner->scanScript)
        scanner->scanScript->BuildWithColorHeight(zone.useAlpha);
}

} // namespace holdvane
