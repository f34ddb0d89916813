/*
 * Tests reading and writing of VOX files: the colour tables, the byte layout, files from other
 * tools, damaged files, export paths, and a full trip from a volume to disk and back. VoxBytes
 * assembles input by hand, so a test can state lengths and counts that don't match the content.
 * The fixture's Read hands such bytes to the importer and Block supplies empty states to export.
 * Failures come back as an empty optional, with the reason in a string or in the log depending on
 * the call. Tests that expect a logged error take it from the log right away, so the next count
 * starts from nothing.
 */
#include "engine/engine.h"
#include "engine/scene/scene_object.h"
#include "game_types.h"
#include "support/engine_test.h"
#include "voxel/io/vox_format_importer.h"
#include "voxel/objects/general/general.h"
#include "voxel/objects/palette/color_palette.h"
#include "voxel/scheduling/voxel_collector.h"
#include "voxel/storage/chunk.h"
#include "voxel/storage/volume.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace holdvane {
namespace {

namespace fs = std::filesystem;

/// Builds VOX bytes chunk by chunk, for files as other tools write them and for files that lie.
struct VoxBytes {
    std::vector<std::uint8_t> bytes;

    // Copies exactly four characters and no terminator, so id must hold at least four.
    VoxBytes& Id(const char* id) {
        bytes.insert(bytes.end(), id, id + 4);
        return *this;
    }
    // Writes the lowest byte first. The cast to unsigned keeps the shift well defined for negative
    // values: -4 becomes FC FF FF FF.
    VoxBytes& Int(std::int32_t v) {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<std::uint8_t>(static_cast<std::uint32_t>(v) >> (8 * i)));
        return *this;
    }
    VoxBytes& Bytes(std::initializer_list<std::uint8_t> list) {
        bytes.insert(bytes.end(), list);
        return *this;
    }
    VoxBytes& Header() { return Id("VOX ").Int(150); }
    // The two numbers after the id are the length of the content, three ints, and of the children.
    // The sizes go in the file's axis order, where the third axis is up, while VoxelState has y
    // up.
    VoxBytes& Size(int x, int y, int z) { return Id("SIZE").Int(12).Int(0).Int(x).Int(y).Int(z); }
    // Takes four bytes per voxel: x, y, z and colour. One voxel gives a content length of 8, the
    // count of 1 and its four bytes. A list that isn't a multiple of four would make the count
    // disagree with the length.
    VoxBytes& Voxels(std::initializer_list<std::uint8_t> xyzc) {
        Id("XYZI")
            .Int(static_cast<std::int32_t>(xyzc.size() + 4))
            .Int(0)
            .Int(static_cast<std::int32_t>(xyzc.size() / 4));
        return Bytes(xyzc);
    }
};

class VoxFormatTest : public engine::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        RegisterGameTypes();
        // The export path is static, so a value set elsewhere would otherwise carry over into
        // these tests.
        VoxFormatImporter::defaultExportPath.clear();
    }

    // Passes a string for the reason even when the caller doesn't want it. Damaged input gives an
    // empty optional.
    static std::optional<VoxelState> Read(const std::vector<std::uint8_t>& bytes, std::string* error = nullptr) {
        std::string ignored;
        return VoxFormatImporter::TranslateToState(bytes, "test.vox", error ? error : &ignored);
    }

    // Makes a state with every cell empty and of colour 0, and marks both arrays as present. Tests
    // fill in the cells they need through Index.
    static VoxelState Block(int x, int y, int z) {
        VoxelState state;
        state.xSize = x, state.ySize = y, state.zSize = z;
        state.copiedStates.assign(static_cast<std::size_t>(x * y * z), 0);
        state.copiedColors.assign(state.copiedStates.size(), 0);
        state.containsStates = state.containsColors = true;
        return state;
    }
};

TEST_F(VoxFormatTest, DefaultPaletteIsTheColourCubeAndRamps) {
    const auto& palette = VoxFormatImporter::mv_default_palette();
    EXPECT_EQ("0x00000000", palette[0]);
    EXPECT_EQ("0xffffffff", palette[1]);
    EXPECT_EQ("0xffccffff", palette[2]);
    // The digits run alpha, blue, green, red, so the last pair is the red one.
    EXPECT_EQ("0xff0000ff", palette[36]);
    EXPECT_EQ("0xff111111", palette[255]);
    // This table starts one entry earlier than the palette: red is palette entry 36 and sits at 35
    // here. It holds red in the lowest five bits.
    EXPECT_EQ(0x001f, VoxFormatImporter::voxColors()[35]); // red, reduced to five bits
    EXPECT_EQ(1, VoxFormatImporter::voxColors()[255]);
    const engine::Color red = VoxFormatImporter::hexToColor("#ff0000ff");
    EXPECT_EQ(engine::Color(1, 0, 0, 1), red);
    EXPECT_EQ(36, VoxFormatImporter::TranslateColorToDefaultVoxColor(red));
    // ShortToColor takes red from bits 10 to 14 instead. Five bits are scaled by 8, so the full
    // value 31 becomes 248 and not 255.
    EXPECT_EQ(engine::Color(248 / 255.f, 0, 0, 1), VoxFormatImporter::ShortToColor(31 << 10));
}

TEST_F(VoxFormatTest, WritesTheLayoutAndReadsItBack) {
    VoxelState state = Block(3, 4, 5);
    state.copiedStates[static_cast<std::size_t>(state.Index(1, 2, 3))] = 1;
    // The file has no place for a state value, only for the presence of a voxel, so this 5 comes
    // back as 1.
    state.copiedStates[static_cast<std::size_t>(state.Index(2, 3, 4))] = 5;
    state.copiedColors[static_cast<std::size_t>(state.Index(1, 2, 3))] = 7;
    const auto bytes = VoxFormatImporter::StateToVoxBytes(state, false);
    ASSERT_TRUE(bytes);
    // The sizes 3, 4, 5 are written as 3, 5, 4 because y and z trade places. The writer also fills
    // in the children length of SIZE, which VoxBytes::Size leaves at 0.
    const VoxBytes expected = VoxBytes().Header().Id("SIZE").Int(12).Int(4 * 2 + 1076).Int(3).Int(5).Int(4);
    // The header takes 8 bytes, SIZE 24, and the XYZI header with its count 16, which makes 48.
    // Two voxels add 4 bytes each.
    ASSERT_EQ(48u + 8u, bytes->size());
    EXPECT_TRUE(std::equal(expected.bytes.begin(), expected.bytes.end(), bytes->begin()));
    EXPECT_EQ(8u + 4u, (*bytes)[36]); // XYZI content of two voxels
    // The cell at (1, 2, 3) is stored as 1, 3, 2, with the same exchange of axes as the size.
    EXPECT_EQ((std::vector<std::uint8_t>{1, 3, 2}),
              std::vector<std::uint8_t>(bytes->begin() + 48, bytes->begin() + 51));

    const auto back = Read(*bytes);
    ASSERT_TRUE(back);
    EXPECT_EQ(3, back->xSize);
    EXPECT_EQ(4, back->ySize);
    EXPECT_EQ(5, back->zSize);
    std::vector<std::uint8_t> solid(state.copiedStates.size());
    for (std::size_t i = 0; i < solid.size(); ++i)
        solid[i] = state.copiedStates[i] != 0 ? 1 : 0;
    EXPECT_EQ(solid, back->copiedStates);
    // Without local colours a game colour goes through the default palette and comes back as its nearest.
    const auto palette = ColorPalette::Default();
    ASSERT_TRUE(palette);
    const int written = VoxFormatImporter::TranslateColorToDefaultVoxColor(palette->At(7));
    // Byte 51 is the colour of the first voxel, right behind its three coordinates.
    EXPECT_EQ(written, (*bytes)[51]);
}

TEST_F(VoxFormatTest, LocalColoursComeBackUnchanged) {
    VoxelState state = Block(4, 2, 3);
    for (std::size_t i = 0; i < state.copiedStates.size(); ++i) {
        state.copiedStates[i] = i % 3 == 0 ? 0 : 1;
        // Cell 7 is solid and gets 77 % 7 = 0, so a solid voxel with colour 0 is part of the trip.
        // Empty cells must stay at 0, because the file doesn't store them and their colour can't
        // come back.
        state.copiedColors[i] = state.copiedStates[i] ? static_cast<std::uint8_t>(i * 11 % 7) : 0;
    }
    const auto bytes = VoxFormatImporter::StateToVoxBytes(state, true);
    ASSERT_TRUE(bytes);
    const auto back = Read(*bytes);
    ASSERT_TRUE(back);
    EXPECT_EQ(state.copiedStates, back->copiedStates);
    EXPECT_EQ(state.copiedColors, back->copiedColors) << "palette index 0 included";
}

TEST_F(VoxFormatTest, ForeignFilesTakeTheirPaletteOrTheDefault) {
    const auto palette = ColorPalette::Default();
    ASSERT_TRUE(palette);
    // As an editor writes it: MAIN with children, XYZI before SIZE, and an RGBA chunk whose entry 0 is colour 1.
    VoxBytes withRgba;
    // The reader has to wait for SIZE before it can check or place a voxel. MAIN claims no
    // children here, yet the chunks behind it are still read.
    withRgba.Header().Id("MAIN").Int(0).Int(0).Voxels({0, 1, 0, 1}).Size(1, 2, 1).Id("PACK").Int(4).Int(0).Int(1);
    withRgba.Id("RGBA").Int(1024).Int(0);
    // Only entry 0 is green, so a reader that looked up entry 1 for colour 1 would find black.
    for (int i = 0; i < 256; ++i)
        withRgba.Bytes({0, static_cast<std::uint8_t>(i == 0 ? 255 : 0), 0, 255});
    auto state = Read(withRgba.bytes);
    ASSERT_TRUE(state);
    EXPECT_EQ(2, state->zSize);
    // The voxel's second coordinate in the file is 1, which becomes z in the state.
    const std::size_t cell = static_cast<std::size_t>(state->Index(0, 0, 1));
    EXPECT_EQ(1, state->copiedStates[cell]);
    EXPECT_EQ(General::TranslateColorToIndex({0, 1, 0, 1}, palette.get()), state->copiedColors[cell]);

    // Without an RGBA chunk, colour 36 is the default red, at the five-bit strength of 248 / 255.
    const auto plain = Read(VoxBytes().Header().Size(1, 1, 1).Voxels({0, 0, 0, 36}).bytes);
    ASSERT_TRUE(plain);
    EXPECT_EQ(General::TranslateColorToIndex({248 / 255.f, 0, 0, 1}, palette.get()), plain->copiedColors[0]);

    const auto empty = Read(VoxBytes().Header().Size(4, 4, 4).bytes);
    ASSERT_TRUE(empty);
    // A file with a size but no voxels is not an error: a state comes back, with no cells and no
    // state data.
    EXPECT_EQ(0, empty->xSize);
    EXPECT_FALSE(empty->containsStates);
}

// A file that is cut short or lies about a size or a voxel gives a reason and no state.
TEST_F(VoxFormatTest, TruncatedAndLyingFilesGiveNoState) {
    // These 52 bytes are the base for the cut files. Without the last byte, XYZI claims 8 bytes of
    // content and has 7; after 14 bytes, the file ends within the length field of SIZE.
    const std::vector<std::uint8_t> good = VoxBytes().Header().Size(2, 2, 2).Voxels({1, 1, 1, 5}).bytes;
    ASSERT_TRUE(Read(good));
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        const char* reason;
    };
    // Each reason is only a part of the expected message. For "count beyond content", the chunk
    // has room for one voxel and claims 1000. In "outside the last SIZE", x 3 fits the first size
    // of 4 but not the later 2, so the last SIZE decides.
    std::vector<Case> cases = {
        {"not VOX", VoxBytes().Id("VOXX").Int(150).bytes, "NOT A VOX FILE at test.vox"},
        {"cut in a voxel", std::vector<std::uint8_t>(good.begin(), good.end() - 1), "claims"},
        {"cut in a header", std::vector<std::uint8_t>(good.begin(), good.begin() + 14), "ends inside"},
        {"negative content", VoxBytes().Header().Id("nTRN").Int(-4).Int(0).bytes, "claims -4"},
        {"content past the end", VoxBytes().Header().Id("nTRN").Int(1 << 30).Int(0).bytes, "claims"},
        {"negative count", VoxBytes().Header().Size(2, 2, 2).Id("XYZI").Int(8).Int(0).Int(-1).Int(0).bytes,
         "-1 voxels"},
        {"count beyond content",
         VoxBytes().Header().Size(2, 2, 2).Id("XYZI").Int(8).Int(0).Int(1000).Int(0x01010101).bytes, "1000 voxels"},
        {"negative size", VoxBytes().Header().Size(2, -2, 2).Voxels({0, 0, 0, 1}).bytes, "SIZE of 2 x -2"},
        {"huge size", VoxBytes().Header().Size(2, 2, 100000).Voxels({0, 0, 0, 1}).bytes, "SIZE of"},
        {"short SIZE", VoxBytes().Header().Id("SIZE").Int(8).Int(0).Int(2).Int(2).bytes, "SIZE chunk of 8"},
        {"voxel outside", VoxBytes().Header().Size(2, 2, 2).Voxels({0, 2, 0, 1}).bytes, "outside the size"},
        {"outside the last SIZE", VoxBytes().Header().Size(4, 4, 4).Voxels({3, 0, 0, 1}).Size(2, 2, 2).bytes,
         "outside"},
        {"voxels without SIZE", VoxBytes().Header().Voxels({0, 0, 0, 1}).bytes, "without a SIZE"},
        {"colour 0", VoxBytes().Header().Size(2, 2, 2).Voxels({0, 0, 0, 0}).bytes, "colour 0"},
        {"short RGBA", VoxBytes().Header().Id("RGBA").Int(4).Int(0).Int(0).bytes, "RGBA chunk of 4"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(Read(c.bytes, &error)) << c.name;
        EXPECT_NE(std::string::npos, error.find(c.reason)) << c.name << ": " << error;
    }
    // Colour 0 is a palette index like any other once the file says its colours are local.
    EXPECT_TRUE(Read(VoxBytes().Header().Size(2, 2, 2).Voxels({0, 0, 0, 0}).Id("LCLC").Int(0).Int(0).bytes));

    std::istringstream stream(std::string(good.begin(), good.end() - 2));
    EXPECT_FALSE(VoxFormatImporter::TranslateToState(stream, "cut.vox"));
    // The stream overload has no string for the reason and writes it to the log, as exactly one
    // error.
    EXPECT_EQ(1u, log.Take(engine::LogLevel::Error).size());
}

TEST_F(VoxFormatTest, ExportsStayInTheirFolder) {
    const fs::path root = engine::Engine::Options().dataFolder / "ResourcesUnused" / "vox";
    VoxelState state = Block(1, 1, 1);
    state.copiedStates[0] = 1;
    const auto written = VoxFormatImporter::StateToVoxFile(state, "", "", true);
    ASSERT_TRUE(written);
    EXPECT_EQ(root / "Default" / "DefaultName.bytes", *written);
    std::ifstream file(*written, std::ios::binary);
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(file), {}};
    EXPECT_EQ(VoxFormatImporter::StateToVoxBytes(state, true), bytes);

    // A second export of the name replaces the first.
    state.copiedStates[0] = 0;
    ASSERT_TRUE(VoxFormatImporter::StateToVoxFile(state, "", "", true));
    // With no voxels left, the 48 fixed bytes and 12 for the local colours remain. The first
    // export had 64, so the old content is cut off and not merely overwritten from the start.
    EXPECT_EQ(60u, fs::file_size(*written));

    fs::create_directories(root / "Default");
    // From the Default folder, the name "../keep" would lead to this very file. Its text is read
    // again after the refused exports to show that none of them replaced it.
    std::ofstream(root / "keep.bytes") << "keep";
    // Each pair is a name and a category. Separators and parent steps are refused in either of
    // them, backslashes included, and each refusal logs one error.
    for (const auto& [name, category] : std::vector<std::pair<std::string, std::string>>{
             {"../keep", "Default"}, {"keep", ".."}, {"a/b", "Cars"}, {"x", "Cars\\..\\.."}, {"..", ""}}) {
        EXPECT_FALSE(VoxFormatImporter::StateToVoxFile(state, name, category, true)) << name << " in " << category;
        EXPECT_EQ(1u, log.Take(engine::LogLevel::Error).size());
    }
    std::ifstream kept(root / "keep.bytes");
    EXPECT_EQ("keep", std::string(std::istreambuf_iterator<char>(kept), {}));

    // A voxel's coordinate is a single byte, so x 256 could not be written. The block is refused
    // for its size alone, though all its cells are empty.
    EXPECT_FALSE(VoxFormatImporter::StateToVoxFile(Block(257, 1, 1), "wide", "", true));
    EXPECT_EQ(1u, log.Take(engine::LogLevel::Error).size());
}

TEST_F(VoxFormatTest, CopiedBlockSurvivesAVoxFileAndPastesBackTheSame) {
    engine::SceneObject::Create("VoxelCollector").AddComponent<VoxelCollector>([](VoxelCollector& collector) {
        collector.colorsConfig = ColorPalette::Default();
    });
    VoxelCollector::Recollect();
    VolumeConfig config;
    config.xSize = config.ySize = config.zSize = 32;
    Volume& volume = Volume::Setup(config, {}, {}, false, false);
    for (const engine::Ref<Chunk>& chunk : volume.Chunks())
        chunk->Initiate();
    RunFrames(1);
    // The test leaves gaps, so empty cells make the trip as well. x * 12 + y * 4 + z numbers the
    // cells one by one, and % 9 spreads colours 0 to 8 over them; the cell at (0, 2, 1) is solid
    // with colour 0.
    for (int x = 0; x < 5; ++x)
        for (int y = 0; y < 3; ++y)
            for (int z = 0; z < 4; ++z)
                if ((x + 2 * y + z) % 4 != 0)
                    volume.SetValueAndColor(x, y, z, 1, static_cast<std::uint8_t>((x * 12 + y * 4 + z) % 9));
    const auto copied = General::CopyZone(volume, true, true, {0, 0, 0}, {5, 3, 4}, {0, 0, 0});
    ASSERT_TRUE(copied);
    log.Take(engine::LogLevel::Info);
    // Local colours keep the palette indices as they are. Going through the default palette could
    // return a neighbouring colour and fail the comparison below.
    const auto file = VoxFormatImporter::StateToVoxFile(*copied, "block", "Tests", true);
    ASSERT_TRUE(file);
    std::ifstream in(*file, std::ios::binary);
    auto read = VoxFormatImporter::TranslateToState(in, file->generic_string());
    ASSERT_TRUE(read);
    // The target spans x 10 to 14, y 8 to 10 and z 12 to 15, clear of the source, so both can be
    // compared within one volume.
    General::PasteZone(volume, &*read, {10, 8, 12}, {0, 0, 0}, {5, 3, 4}, false, false, false, false);
    for (int x = 0; x < 5; ++x)
        for (int y = 0; y < 3; ++y)
            for (int z = 0; z < 4; ++z) {
                ASSERT_EQ(volume.GetValue(x, y, z), volume.GetValue(10 + x, 8 + y, 12 + z)) << x << y << z;
                // The file holds nothing about empty cells, so their colour isn't compared.
                if (volume.GetValue(x, y, z) != 0) {
                    ASSERT_EQ(volume.GetColor(x, y, z), volume.GetColor(10 + x, 8 + y, 12 + z)) << x << y << z;
                }
            }
}

} // namespace
} // namespace holdvane
