#pragma once

#include "engine/math/color.h"
#include "voxel/objects/general/general.h"
#include "voxel/scheduling/operation.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace holdvane {

class ColorPalette;
class VolumeData;

/// A box of voxel cells walked as the zone tools walk it: from `start` over `size` cells per axis, z fastest, then y,
/// then x, backwards on an axis whose size is negative. A queued zone operation holds a copy taken when it is
/// queued: the zone belongs to the main thread, and a voxel worker reading it while the editor moves it would read a
/// box half old and half new.
struct ZoneBox {
    Int3 start{};
    Int3 size{};

    /// The modification zone's turned start and size, as the tools read them; main thread.
    static ZoneBox Rotated();
    /// The zone's unturned start with its turned size, the box that the enclosed-space fill walks; main thread.
    static ZoneBox Unrotated();

    int CellCount() const { return std::abs(size[0] * size[1] * size[2]); }
    /// On every axis at least `start` and below `start` + `size`; never for a size of 0 or less.
    bool Contains(float x, float y, float z) const;

    template <typename Visit>
    void ForEachOffset(Visit&& visit) const {
        const int sx = size[0] < 0 ? -1 : 1, sy = size[1] < 0 ? -1 : 1, sz = size[2] < 0 ? -1 : 1;
        for (int i = 0; i != size[0]; i += sx)
            for (int j = 0; j != size[1]; j += sy)
                for (int k = 0; k != size[2]; k += sz)
                    visit(i, j, k);
    }
    template <typename Visit>
    void ForEachCell(Visit&& visit) const {
        ForEachOffset([&](int i, int j, int k) { visit(start[0] + i, start[1] + j, start[2] + k); });
    }
};

/// How `ZoneColors::PrepareLerpedIndexes` moves each colour toward the target.
enum class BlendType : std::int32_t { Grayscale = 0, Defined = 1, GrayscaleReversed = 2, SetGrayscale = 3 };

/// The colours used inside the zone, with their counts, and the blend table built from them: what the zone colour
/// tool shows and what the queued zone operations read and refresh on a voxel worker. Every member is guarded by
/// `mutex`; the tool's main-thread calls and the workers take it alike.
struct ZoneColors {
    mutable std::recursive_mutex mutex;
    std::vector<int> cachedColorIndexes;           ///< palette indices in order of first appearance
    std::vector<int> cachedColorIndexesCount;      ///< voxels per entry
    std::vector<engine::Color> cachedColors;       ///< palette colour per entry
    std::vector<std::uint8_t> cachedLerpedIndexes; ///< palette index -> blended palette index
    /// When not empty, a brick write of the zone touches only voxels of these colours.
    std::vector<int> filteredColorIndexes;
    bool onlyVisible = false; ///< count only voxels whose brick byte is not 0

    BlendType blendType = BlendType::Grayscale;
    float blendRatio = 0;
    float minGrayscale = 0, maxGrayscale = 1;

    /// Recounts the colours of the box in `volume`.
    void Rebuild(const VolumeData& volume, const ZoneBox& zone);
    /// The blend table toward `color` over the cached colours, as `blendType` says; entries of colours not in the
    /// zone stay as they were.
    void PrepareLerpedIndexes(const engine::Color& color, const ColorPalette* palette);
    int Total() const;
};

/// Recolours every zone voxel through the blend table built toward `color`.
class BlendColorsOperation : public VolumeOperation {
public:
    void Perform() override;
    const char* TypeName() const override { return "BlendColorsOperation"; }

    std::shared_ptr<ZoneColors> mods;
    engine::Color color;
    ZoneBox zone;
};

/// Fills the empty voxels of the zone that are closed in on five sides (all but below), with the average colour of
/// the walls next to them.
class FillInsidesOperation : public VolumeOperation {
public:
    void Perform() override;
    const char* TypeName() const override { return "FillInsidesOperation"; }

    ZoneBox zone;
};

/// Paints every zone voxel one palette index.
class SetColorZoneOperation : public VolumeOperation {
public:
    void Perform() override;
    const char* TypeName() const override { return "SetColorZoneOperation"; }

    std::shared_ptr<ZoneColors> mods; ///< refreshed afterwards; may be none
    std::uint8_t value = 0;
    ZoneBox zone;
};

/// Writes one brick value into every zone voxel, or only into those of the filtered colours.
class SetValueZoneOperation : public VolumeOperation {
public:
    void Perform() override;
    const char* TypeName() const override { return "SetValueZoneOperation"; }

    std::shared_ptr<ZoneColors> mods; ///< refreshed afterwards; may be none
    int value = 0;
    ZoneBox zone;
    /// The colour filter in force when queued; empty writes every voxel.
    std::vector<int> filter;
};

/// Makes every empty zone voxel solid and every solid one empty.
class SwapValueZoneOperation : public VolumeOperation {
public:
    void Perform() override;
    const char* TypeName() const override { return "SwapValueZoneOperation"; }

    std::shared_ptr<ZoneColors> mods;
    ZoneBox zone;
};

/// Builds the scanner's painted slice into columns by colour height on the main thread. It waits two passes of the
/// main-thread queue first, so that the paint queued just before it is in the volume when the columns are read.
class BuildVolumeHeightOperation : public Operation {
public:
    void Perform() override;
    const char* TypeName() const override { return "BuildVolumeHeightOperation"; }

    int cnt = 0; ///< passes waited so far
};

/// Turns the old indestructible marker, brick value 15, into a plain solid voxel; indestructibility now lives in the
/// voxel manager's layers.
class FixLegacyIndestructibility : public VolumeOperation {
public:
    void Perform() override;
    const char* TypeName() const override { return "FixLegacyIndestructibility"; }

    std::shared_ptr<ZoneColors> mods;
    ZoneBox zone;
};

} // namespace holdvane
