/*
 * Converts between VOX bytes and VoxelState blocks, and writes such blocks to files in the export
 * folder. Reading walks the chunks, checks every voxel, and only then builds a state, so a bad
 * file gives an error and no partial block. Both directions swap the second and third axes, and
 * the two swaps must stay matched. Colours travel in one of two ways: local colours are game
 * palette indices copied unchanged and marked by an LCLC chunk, while others are matched between
 * the game palette and a VOX palette. The default palette tables are built once, on first use.
 */
#include "voxel/io/vox_format_importer.h"

#include "engine/core/log.h"
#include "engine/engine.h"
#include "engine/reflect/type_builder.h"
#include "voxel/objects/general/general.h"
#include "voxel/objects/palette/color_palette.h"

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <stdexcept>

namespace holdvane {

namespace {

namespace fs = std::filesystem;

/// The default palette as (red, green, blue): the colour cube without black, blue changing fastest, then ramps of
/// red, green, blue and grey without the cube's steps.
std::array<std::array<std::uint8_t, 3>, 256> DefaultRgb() {
    std::array<std::array<std::uint8_t, 3>, 256> rgb{};
    static constexpr std::uint8_t cube[6] = {0xff, 0xcc, 0x99, 0x66, 0x33, 0x00};
    static constexpr std::uint8_t ramp[10] = {0xee, 0xdd, 0xbb, 0xaa, 0x88, 0x77, 0x55, 0x44, 0x22, 0x11};
    // The cube has 6 * 6 * 6 = 216 colours and the loop stops before the last, black. So k = 0
    // puts white in entry 1, and k = 214 puts (0, 0, 0x33) in entry 215. Entry 0 stays zero.
    for (std::size_t k = 0; k < 215; ++k)
        rgb[k + 1] = {cube[k / 36], cube[(k / 6) % 6], cube[k % 6]};
    for (std::size_t i = 0; i < 10; ++i) {
        rgb[216 + i] = {ramp[i], 0, 0};
        rgb[226 + i] = {0, ramp[i], 0};
        rgb[236 + i] = {0, 0, ramp[i]};
        rgb[246 + i] = {ramp[i], ramp[i], ramp[i]};
    }
    return rgb;
}

// The arguments become red, green and blue in that order, so the caller decides which bit field is
// red. The full value 31 gives 248 / 255, slightly below 1.
engine::Color FromFifteenBits(unsigned high, unsigned middle, unsigned low) {
    const auto channel = [](unsigned v) { return static_cast<float>(v * 8) / 255.f; };
    return {channel(high), channel(middle), channel(low), 1};
}

/// Reads little-endian values from a byte span; running past the end throws.
struct ByteCursor {
    std::span<const std::uint8_t> bytes;
    std::size_t at = 0;

    // `at` must not pass the end, or this unsigned difference would wrap to a huge count. Need
    // checks each read before `at` moves.
    std::size_t Left() const { return bytes.size() - at; }
    void Need(std::size_t count, const char* what) const {
        if (count > Left())
            throw std::runtime_error(fmt::format("the file ends inside {} at byte {}", what, at));
    }
    std::int32_t Int(const char* what) {
        Need(4, what);
        std::uint32_t v = 0;
        // Goes from the highest byte down, so the bytes 96 00 00 00 give 150 whatever the byte
        // order of the machine.
        for (int i = 3; i >= 0; --i)
            v = (v << 8) | bytes[at + static_cast<std::size_t>(i)];
        at += 4;
        return static_cast<std::int32_t>(v);
    }
    std::string Id() {
        Need(4, "a chunk identifier");
        std::string id(reinterpret_cast<const char*>(bytes.data() + at), 4);
        at += 4;
        return id;
    }
};

void PutInt(std::vector<std::uint8_t>& out, std::int32_t value) {
    // The unsigned copy makes the shifts take plain bits for negative values too. 150 is written
    // as 96 00 00 00.
    const auto v = static_cast<std::uint32_t>(value);
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
void PutId(std::vector<std::uint8_t>& out, const char* id) {
    // Copies exactly four characters and no terminator, so `id` must have at least four.
    out.insert(out.end(), id, id + 4);
}

/// A name or category may not climb out of the export folder nor reach into another.
bool StaysInFolder(const std::string& part) {
    // Names are refused, not repaired, and ".." counts anywhere, so "a..b" is turned down as well.
    return part.find('/') == std::string::npos && part.find('\\') == std::string::npos &&
           part.find("..") == std::string::npos && part.find('\0') == std::string::npos;
}

} // namespace

// While this is empty, ExportPath derives the folder from the engine's data folder.
std::string VoxFormatImporter::defaultExportPath;

const std::array<std::string, 256>& VoxFormatImporter::mv_default_palette() {
    static const std::array<std::string, 256> palette = [] {
        std::array<std::string, 256> texts;
        const auto rgb = DefaultRgb();
        texts[0] = "0x00000000";
        // The text runs alpha, blue, green, red, the order hexToColor takes apart: entry 216,
        // (0xee, 0, 0), becomes "0xff0000ee".
        for (std::size_t i = 1; i < 256; ++i)
            texts[i] = fmt::format("0xff{:02x}{:02x}{:02x}", rgb[i][2], rgb[i][1], rgb[i][0]);
        return texts;
    }();
    return palette;
}

const std::array<std::uint16_t, 256>& VoxFormatImporter::voxColors() {
    static const std::array<std::uint16_t, 256> colors = [] {
        std::array<std::uint16_t, 256> packed{};
        const auto rgb = DefaultRgb();
        // Scales 0..255 to 0..31, rounding down: 0xcc is 204, and 204 * 31 / 255 gives 24.
        const auto reduce = [](std::uint8_t c) { return static_cast<unsigned>(c) * 31u / 255u; };
        for (std::size_t k = 0; k < 255; ++k) {
            const auto& c = rgb[k + 1];
            // Slot k holds palette entry k + 1, because voxel colours count from 1. Blue lands in
            // the high five bits and red in the low five, so entry 216 is stored in slot 215 as
            // 28.
            packed[k] = static_cast<std::uint16_t>(reduce(c[2]) << 10 | reduce(c[1]) << 5 | reduce(c[0]));
        }
        // The loop ends at slot 254, since there is no palette entry 256 to fill this one from.
        packed[255] = 1;
        return packed;
    }();
    return colors;
}

std::string VoxFormatImporter::ExportPath() {
    if (!defaultExportPath.empty())
        return defaultExportPath;
    // Without a running engine the path starts at the current directory.
    const fs::path data = engine::Engine::Exists() ? engine::Engine::Options().dataFolder : fs::path(".");
    return data.generic_string() + "/ResourcesUnused/vox/";
}

VoxFormatImporter::MagicaVoxelData::MagicaVoxelData(std::istream& stream, bool subsample) {
    char raw[4] = {};
    if (!stream.read(raw, 4))
        throw std::runtime_error("the file ends inside a voxel");
    const int shift = subsample ? 1 : 0;
    // The cast to unsigned comes before the shift: where char is signed, a coordinate of 200 would
    // be negative and halve to 228 instead of 100. Subsampling halves the coordinates and leaves
    // the colour alone.
    x = static_cast<std::uint8_t>(static_cast<std::uint8_t>(raw[0]) >> shift);
    y = static_cast<std::uint8_t>(static_cast<std::uint8_t>(raw[1]) >> shift);
    z = static_cast<std::uint8_t>(static_cast<std::uint8_t>(raw[2]) >> shift);
    color = static_cast<std::uint8_t>(raw[3]);
}

std::optional<VoxelState> VoxFormatImporter::TranslateToState(std::istream& stream, std::string_view path) {
    // Takes everything from the stream's current position to its end, so the caller opens it in
    // binary mode and places it at the start of the VOX data.
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
    std::string error;
    auto state = TranslateToState(bytes, path, &error);
    if (!state)
        engine::LogError("{}", error);
    return state;
}

// No value means failure, with the reason in `error` if one was passed; an empty VoxelState means
// a readable file without voxels. Nothing is logged for a bad file here; the stream overload does
// that.
std::optional<VoxelState> VoxFormatImporter::TranslateToState(std::span<const std::uint8_t> bytes,
                                                              std::string_view path, std::string* error) {
    ByteCursor in{bytes};
    const auto fail = [&](std::string message) {
        if (error)
            *error = std::move(message);
        return std::optional<VoxelState>();
    };
    // The length test runs first, so the comparison has its four bytes and the jump to byte 8
    // stays within the data.
    if (bytes.size() < 8 || std::memcmp(bytes.data(), "VOX ", 4) != 0) {
        const std::size_t shown = std::min<std::size_t>(bytes.size(), 304);
        return fail(fmt::format("NOT A VOX FILE at {} \n {} /END", path,
                                std::string(reinterpret_cast<const char*>(bytes.data()), shown)));
    }
    in.at = 8; // any version is read

    try {
        int sizeX = 0, sizeY = 0, sizeZ = 0;
        bool sized = false, localColors = false, withPalette = false;
        std::span<const std::uint8_t> voxels;
        std::array<engine::Color, 256> palette{};
        while (in.Left() > 0) {
            const std::string id = in.Id();
            const std::int32_t content = in.Int("a chunk header");
            in.Int("a chunk header"); // the children's size: our own files overstate it, and nothing needs it
            // Once this passes, `end` lies within the data, and so do the raw palette reads
            // further down.
            if (content < 0 || static_cast<std::size_t>(content) > in.Left())
                throw std::runtime_error(
                    fmt::format("chunk \"{}\" claims {} bytes where {} are left", id, content, in.Left()));
            const std::size_t end = in.at + static_cast<std::size_t>(content);
            if (id == "SIZE") {
                if (content < 12)
                    throw std::runtime_error(fmt::format("a SIZE chunk of {} bytes", content));
                sizeX = in.Int("SIZE"), sizeY = in.Int("SIZE"), sizeZ = in.Int("SIZE");
                for (const int edge : {sizeX, sizeY, sizeZ})
                    if (edge < 0 || edge > maxEdge)
                        throw std::runtime_error(fmt::format("a SIZE of {} x {} x {}", sizeX, sizeY, sizeZ));
                sized = true;
            } else if (id == "XYZI") {
                // A chunk too short for its own count always fails the next test, because content
                // - 4 is then negative. Three voxels need at least 16 bytes of content. The
                // product is 64-bit so that a huge count cannot overflow.
                const std::int32_t count = in.Int("XYZI");
                if (count < 0 || static_cast<std::int64_t>(count) * 4 > content - 4)
                    throw std::runtime_error(fmt::format("{} voxels in an XYZI chunk of {} bytes", count, content));
                // A view into `bytes`, not a copy. If a file has several XYZI chunks, the last one
                // counts, and likewise for SIZE and RGBA.
                voxels = bytes.subspan(in.at, static_cast<std::size_t>(count) * 4);
            } else if (id == "RGBA") {
                if (content < 1024)
                    throw std::runtime_error(fmt::format("an RGBA chunk of {} bytes", content));
                for (std::size_t i = 0; i < 256; ++i) {
                    const std::uint8_t* c = bytes.data() + in.at + 4 * i;
                    // Entry i is the colour of voxel byte i + 1, the same offset as in
                    // voxColors().
                    palette[i] = {c[0] / 255.f, c[1] / 255.f, c[2] / 255.f, c[3] / 255.f};
                }
                withPalette = true;
            } else if (id == "LCLC") {
                // The chunk's presence is the whole message: voxel bytes are then game palette
                // indices, and a palette in the file is ignored.
                localColors = true;
            }
            // Moves on by the content alone, so child chunks are read next, like top-level ones.
            // This also skips unknown chunks and any surplus bytes in known ones.
            in.at = end;
        }

        // Tested before the SIZE check, so a file with no voxels succeeds even without a size.
        if (voxels.empty())
            return VoxelState{};
        if (!sized)
            throw std::runtime_error("voxels without a SIZE chunk");
        // The voxels wait until the walk is over because SIZE may come later and exported files
        // put LCLC behind XYZI. Without local colours, 0 has to be refused: the lookup below
        // subtracts 1 and would run off the table.
        for (std::size_t i = 0; i < voxels.size(); i += 4) {
            if (voxels[i] >= sizeX || voxels[i + 1] >= sizeY || voxels[i + 2] >= sizeZ)
                throw std::runtime_error(fmt::format("voxel ({}, {}, {}) outside the size {} x {} x {}", voxels[i],
                                                     voxels[i + 1], voxels[i + 2], sizeX, sizeY, sizeZ));
            if (voxels[i + 3] == 0 && !localColors)
                throw std::runtime_error(
                    fmt::format("voxel ({}, {}, {}) of colour 0", voxels[i], voxels[i + 1], voxels[i + 2]));
        }

        VoxelState state;
        // The file's third axis becomes y here: a SIZE of 4 x 5 x 6 gives a block of xSize 4,
        // ySize 6, zSize 5.
        state.xSize = sizeX, state.ySize = sizeZ, state.zSize = sizeY;
        state.containsStates = state.containsColors = true;
        state.copiedStates.assign(static_cast<std::size_t>(state.VoxelCount()), 0);
        state.copiedColors.assign(state.copiedStates.size(), 0);

        std::array<std::uint8_t, 256> table{};
        if (!localColors) {
            // Without a running engine (a tool reading files) there is no game palette, and every colour is 0.
            const auto gamePalette = engine::Engine::Exists() ? ColorPalette::Default() : nullptr;
            // Each of the 256 file colours is matched once here, so the voxel loop needs only a
            // table lookup.
            for (std::size_t k = 0; gamePalette && k < 256; ++k) {
                const std::uint16_t c = voxColors()[k];
                const engine::Color colour =
                    withPalette ? palette[k] : FromFifteenBits(c & 31u, (c >> 5) & 31u, (c >> 10) & 31u);
                table[k] = static_cast<std::uint8_t>(General::TranslateColorToIndex(colour, gamePalette.get()));
            }
        }
        for (std::size_t i = 0; i < voxels.size(); i += 4) {
            // The coordinates are swapped just as the sizes were. If the file lists a cell twice,
            // the later voxel wins.
            const std::size_t cell = static_cast<std::size_t>(state.Index(voxels[i], voxels[i + 2], voxels[i + 1]));
            state.copiedStates[cell] = 1;
            state.copiedColors[cell] = localColors ? voxels[i + 3] : table[voxels[i + 3] - 1u];
        }
        return state;
    } catch (const std::exception& e) {
        // Every exception thrown while reading ends here as a message, including a failed
        // allocation.
        return fail(fmt::format("Could not read the VOX file {}: {}", path, e.what()));
    }
}

// Returns no value when the block cannot be decompressed, has an edge outside 0..maxEdge, or has
// state or colour arrays shorter than its cell count.
std::optional<std::vector<std::uint8_t>> VoxFormatImporter::StateToVoxBytes(const VoxelState& given, bool localColors) {
    VoxelState unpacked;
    const VoxelState* state = &given;
    if (given.isCompressed) {
        // The caller's block is const and stays compressed; only a clone is unpacked. An
        // uncompressed block is used in place, without a copy.
        unpacked = given.Clone();
        if (!unpacked.Decompress())
            return std::nullopt;
        state = &unpacked;
    }
    const int sx = state->xSize, sy = state->ySize, sz = state->zSize;
    // Coordinates are written as single bytes, so maxEdge must not exceed 256, or the casts below
    // would wrap.
    for (const int edge : {sx, sy, sz})
        if (edge < 0 || edge > maxEdge)
            return std::nullopt;
    const std::size_t cells = static_cast<std::size_t>(sx) * sy * sz;
    if (state->copiedStates.size() < cells || (state->copiedColors.size() < cells && cells > 0))
        return std::nullopt;

    // The voxel count stands ahead of the voxels in the file, so it needs a pass of its own. It
    // must agree with the number of voxels the writing loop emits.
    std::int32_t n = 0;
    for (std::size_t i = 0; i < cells; ++i)
        n += state->copiedStates[i] != 0 ? 1 : 0;

    std::vector<std::uint8_t> out;
    // 48 bytes are the 8-byte header, 24 for SIZE and 16 for the start of XYZI; the last 12 are
    // for LCLC. Three voxels with local colours make 72 bytes.
    out.reserve(48 + 4 * static_cast<std::size_t>(n) + 12);
    PutId(out, "VOX ");
    PutInt(out, 150);
    PutId(out, "SIZE");
    PutInt(out, 12);
    PutInt(out, 4 * n + 1076);
    // Height goes third, the reverse of the swap made when reading.
    PutInt(out, sx);
    PutInt(out, sz);
    PutInt(out, sy);
    PutId(out, "XYZI");
    // The content is the 4-byte count plus 4 bytes per voxel, which the reader checks against the
    // count.
    PutInt(out, 4 * n + 4);
    PutInt(out, 0);
    PutInt(out, n);

    // Remembers the match for each game colour, since finding one compares 255 entries. Matches
    // are 1 or more, so -1 can mean not looked up yet.
    std::array<int, 256> nearest;
    nearest.fill(-1);
    // With no palette, every non-local colour is matched as white.
    const auto gamePalette = localColors || !engine::Engine::Exists() ? nullptr : ColorPalette::Default();
    for (int x = 0; x < sx; ++x)
        for (int y = 0; y < sy; ++y)
            for (int z = 0; z < sz; ++z) {
                const std::size_t cell = static_cast<std::size_t>(state->Index(x, y, z));
                if (state->copiedStates[cell] == 0)
                    continue;
                std::uint8_t color = state->copiedColors[cell];
                if (!localColors) {
                    int& match = nearest[color];
                    if (match < 0)
                        match = TranslateColorToDefaultVoxColor(gamePalette ? gamePalette->At(color)
                                                                            : engine::Color::white);
                    color = static_cast<std::uint8_t>(match);
                }
                // The order x, z, y has to follow the order in which the sizes were written, or
                // the reader would find voxels outside the box.
                out.push_back(static_cast<std::uint8_t>(x));
                out.push_back(static_cast<std::uint8_t>(z));
                out.push_back(static_cast<std::uint8_t>(y));
                out.push_back(color);
            }
    if (localColors) {
        // The marker has no content and its two sizes are 0. Without it the reader would take the
        // game indices for VOX colours.
        PutId(out, "LCLC");
        PutInt(out, 0);
        PutInt(out, 0);
    }
    return out;
}

// Returns the path written, or no value after logging the reason. An existing file of the same
// name is replaced.
std::optional<fs::path> VoxFormatImporter::StateToVoxFile(const VoxelState& state, const std::string& name,
                                                          const std::string& category, bool localColors) {
    const std::string folderName = category.empty() ? "Default" : category;
    const std::string fileName = name.empty() ? "DefaultName" : name;
    // Checked after the defaults are filled in, so these are the exact parts that go into the
    // path.
    if (!StaysInFolder(folderName) || !StaysInFolder(fileName)) {
        engine::LogError("A VOX export named \"{}\" in \"{}\" would leave the export folder", fileName, folderName);
        return std::nullopt;
    }
    const auto bytes = StateToVoxBytes(state, localColors);
    if (!bytes) {
        engine::LogError("A block of {} x {} x {} cannot be written as VOX: at most {} per edge", state.xSize,
                         state.ySize, state.zSize, maxEdge);
        return std::nullopt;
    }
    const fs::path folder = fs::path(ExportPath()) / folderName;
    std::error_code failure;
    // The error code is not looked at: if the folder cannot be made, opening the file fails and
    // the test after closing reports it.
    fs::create_directories(folder, failure);
    // The extension is appended as text, so a dot in the name survives: "a.b" becomes "a.b.bytes".
    const fs::path file = folder / (fileName + ".bytes");
    fs::remove(file, failure);
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes->data()), static_cast<std::streamsize>(bytes->size()));
    // Closing flushes the buffer, so a write that fails only at that point still shows in the
    // stream state tested next.
    out.close();
    if (!out) {
        engine::LogError("Could not write the VOX file {}", file.generic_string());
        return std::nullopt;
    }
    return file;
}

int VoxFormatImporter::TranslateColorToDefaultVoxColor(const engine::Color& color) {
    // The texts are decoded once and kept for later calls.
    static const std::array<engine::Color, 256> entries = [] {
        std::array<engine::Color, 256> decoded{};
        for (std::size_t i = 0; i < 256; ++i)
            decoded[i] = hexToColor(mv_default_palette()[i]);
        return decoded;
    }();
    int best = 1;
    float bestDistance = std::numeric_limits<float>::max();
    // Entry 0 is left out because the reader refuses colour 0. The strict comparison keeps the
    // lowest index among equally near entries.
    for (int i = 1; i < 256; ++i) {
        const float distance = std::abs(General::CompareTwoColors(color, entries[static_cast<std::size_t>(i)]));
        if (distance < bestDistance)
            best = i, bestDistance = distance;
    }
    return best;
}

// Expects alpha, blue, green, red after an optional "#" or "0x": "0xff0000ee" gives red 238 / 255,
// no green or blue, and alpha 1.
engine::Color VoxFormatImporter::hexToColor(std::string_view hex) {
    std::string digits;
    for (std::size_t i = 0; i < hex.size(); ++i) {
        if (hex[i] == '#')
            continue;
        if (hex[i] == '0' && i + 1 < hex.size() && (hex[i + 1] == 'x' || hex[i + 1] == 'X')) {
            ++i;
            continue;
        }
        digits += hex[i];
    }
    // Brings any input to eight digits, so the four channel reads stay in range: longer text is
    // cut and shorter text gets zeros on the right. "ee" therefore sets only alpha.
    digits.resize(8, '0');
    const auto channel = [&](std::size_t at) {
        return static_cast<float>(std::strtoul(digits.substr(at, 2).c_str(), nullptr, 16)) / 255.f;
    };
    return {channel(6), channel(4), channel(2), channel(0)};
}

engine::Color VoxFormatImporter::ShortToColor(std::uint16_t col) {
    return IntToColor(col);
}

// Red comes from bits 10 to 14, the opposite of the packing in voxColors(), which TranslateToState
// unpacks for itself. Bits above 14 are ignored.
engine::Color VoxFormatImporter::IntToColor(std::uint32_t col) {
    return FromFifteenBits((col >> 10) & 31u, (col >> 5) & 31u, col & 31u);
}

std::optional<VoxelState> VoxFormatImporter::ParseFile(const std::string&) {
    return std::nullopt;
}

// `attachedFile` is the one field described here; the static defaultExportPath is not part of the
// description.
void VoxFormatImporter::Describe(engine::TypeBuilder<VoxFormatImporter>& type) {
    type.Base<engine::Component>();
    type.Field("attachedFile", &VoxFormatImporter::attachedFile);
}

} // namespace holdvane
