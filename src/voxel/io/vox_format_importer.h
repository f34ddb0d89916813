#pragma once

#include "engine/math/color.h"
#include "engine/resources/asset.h"
#include "engine/scene/component.h"
#include "voxel/objects/states/state_cache.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace holdvane {

/// Reads VOX files (version 150, z up) into voxel states and writes states back as VOX files in the authoring
/// export folder. A VOX voxel (x, y, z) is the state's cell (x, z, y). Colours either refer to the format's default
/// palette and are matched to the game's palette, or, in files marked with our own "LCLC" chunk, are game palette
/// indices as they stand.
class VoxFormatImporter : public engine::Component {
public:
    /// The file attached in the authoring inspector.
    std::shared_ptr<engine::TextAsset> attachedFile;

    /// One voxel of an XYZI chunk, in VOX axes.
    struct MagicaVoxelData {
        std::uint8_t x = 0, y = 0, z = 0, color = 0;
        MagicaVoxelData() = default;
        /// Reads four bytes from `stream`; with `subsample` each coordinate is halved.
        MagicaVoxelData(std::istream& stream, bool subsample);
    };

    /// The format's default palette: "0x" and eight hex digits ordered alpha, blue, green, red; entry 0 is empty.
    static const std::array<std::string, 256>& mv_default_palette();
    /// The default palette reduced to 15 bits (blue 10-14, green 5-9, red 0-4): entry k is palette entry k + 1.
    static const std::array<std::uint16_t, 256>& voxColors();
    /// The engine's data folder and "/ResourcesUnused/vox/", unless set otherwise.
    static std::string defaultExportPath;
    static std::string ExportPath();

    /// The largest edge the format holds.
    static constexpr int maxEdge = 256;

    /// A new state from a VOX stream; no state, with an error logged naming `path`, for a file that is not VOX, is
    /// cut short or lies about its sizes. A file without voxels gives an empty state.
    static std::optional<VoxelState> TranslateToState(std::istream& stream, std::string_view path);
    /// The same over bytes in memory; the reason for no state goes to `error` instead of the log.
    static std::optional<VoxelState> TranslateToState(std::span<const std::uint8_t> bytes, std::string_view path,
                                                      std::string* error);

    /// Writes `state` to the export folder as category/name.bytes ("Default" and "DefaultName" when empty),
    /// replacing a file of that name. The written path, or none with an error logged: a name or category that would
    /// leave the folder, an edge beyond the format's, or a file that cannot be written.
    static std::optional<std::filesystem::path> StateToVoxFile(const VoxelState& state, const std::string& name,
                                                               const std::string& category, bool localColors);
    /// The file bytes of `state`; none for an edge beyond the format's.
    static std::optional<std::vector<std::uint8_t>> StateToVoxBytes(const VoxelState& state, bool localColors);

    /// The default-palette entry (1 ... 255) nearest to `color`.
    static int TranslateColorToDefaultVoxColor(const engine::Color& color);
    /// An eight-digit hex text ordered alpha, blue, green, red, with or without "0x" or "#".
    static engine::Color hexToColor(std::string_view hex);
    /// A 15-bit colour with red in bits 10-14, green 5-9 and blue 0-4, alpha 1.
    static engine::Color ShortToColor(std::uint16_t col);
    static engine::Color IntToColor(std::uint32_t col);
    /// Reads nothing and gives no state.
    static std::optional<VoxelState> ParseFile(const std::string& path);

    static void Describe(engine::TypeBuilder<VoxFormatImporter>& type);
};

} // namespace holdvane
