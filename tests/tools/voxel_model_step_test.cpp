/*
 * Tests the two bake steps that turn voxel sources into .voxmodel files, one from JSON shape
 * programs and one from .vox files. Both tests follow the same path: write a good and a bad
 * source, bake with that single step, expect exactly one error that names the bad file, then
 * decode the good file's output and look at its cells.
 */
#include "bake/bake_step.h"
#include "bake/baker.h"
#include "bake/file_state.h"
#include "game_types.h"
#include "support/engine_test.h"
#include "voxel/io/vox_format_importer.h"
#include "voxel/objects/shapes/shape_model.h"

namespace bake {

// Declared here by hand, so a change to the signature of either function has to be repeated here.
BakeStep VoxelModelStep();
BakeStep VoxFileModelStep();

namespace {

TEST(VoxelModelStep, BakesShapeProgramsAndNamesTheFieldOfABadOne) {
    holdvane::RegisterGameTypes();
    engine::TemporaryFolder content, build;
    // The box reaches from y 0 to 2 in a model 4 high, so of the cells checked below (1, 1, 1)
    // lies inside it and (1, 3, 1) above it.
    content.Write("voxels/Props/Block.json",
                  R"({"size": [4, 4, 4], "shapes": [{"box": {"from": [0, 0, 0], "to": [4, 2, 4]}, "color": 9}]})");
    content.Write("voxels/Props/Broken.json", R"({"size": [4, 4, 4], "shapes": [{"cylinder": {"center": [1, 1],
        "radius": -3, "from": 0, "to": 2}}]})");
    const BakeResult result = Baker(content.Path(), build.Path() / "content", {VoxelModelStep()}).Run();
    // The bad file does not stop the bake: Block is still written and is decoded below.
    ASSERT_EQ(result.errors.size(), 1u);
    EXPECT_THAT(result.errors[0], testing::HasSubstr("voxels/Props/Broken.json"));
    EXPECT_THAT(result.errors[0], testing::HasSubstr("shapes[0].cylinder.radius"));

    const auto file = ReadWholeFile(build.Path() / "content/Voxels/Props/Block.voxmodel");
    ASSERT_TRUE(file);
    const auto model =
        holdvane::ShapeModel::Decode(std::span(reinterpret_cast<const std::uint8_t*>(file->data()), file->size()));
    EXPECT_EQ(model->state.xSize, 4);
    EXPECT_EQ(model->state.copiedColors[static_cast<std::size_t>(model->state.Index(1, 1, 1))], 9);
    EXPECT_EQ(model->state.copiedStates[static_cast<std::size_t>(model->state.Index(1, 3, 1))], 0);
}

TEST(VoxFileModelStep, BakesVoxFilesThroughTheReaderAndRefusesALyingOne) {
    holdvane::RegisterGameTypes();
    engine::TemporaryFolder content, build;
    holdvane::VoxelState state;
    state.xSize = 2, state.ySize = 3, state.zSize = 2;
    // One entry per cell: 2 * 3 * 2 = 12.
    state.copiedStates.assign(12, 0);
    state.copiedColors.assign(12, 0);
    // State and colour are separate arrays under one index, so both are set for the same cell.
    state.copiedStates[static_cast<std::size_t>(state.Index(1, 2, 0))] = 1;
    state.copiedColors[static_cast<std::size_t>(state.Index(1, 2, 0))] = 14;
    const auto bytes = holdvane::VoxFormatImporter::StateToVoxBytes(state, true);
    ASSERT_TRUE(bytes);
    // Passed with its size, because binary data may hold zero bytes, which would end a plain C
    // string.
    content.Write("voxels/Props/Post.vox",
                  std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
    // A copy of the good file with one byte changed, so the refusal can come from nothing but that
    // byte.
    std::vector<std::uint8_t> lying = *bytes;
    lying[44] = 0x7f; // a voxel count far beyond the chunk
    content.Write("voxels/Props/Lying.vox",
                  std::string_view(reinterpret_cast<const char*>(lying.data()), lying.size()));
    const BakeResult result = Baker(content.Path(), build.Path() / "content", {VoxFileModelStep()}).Run();
    ASSERT_EQ(result.errors.size(), 1u);
    EXPECT_THAT(result.errors[0], testing::HasSubstr("Lying.vox"));
    EXPECT_THAT(result.errors[0], testing::HasSubstr("voxels in an XYZI chunk"));

    const auto file = ReadWholeFile(build.Path() / "content/Voxels/Props/Post.voxmodel");
    ASSERT_TRUE(file);
    const auto model =
        holdvane::ShapeModel::Decode(std::span(reinterpret_cast<const std::uint8_t*>(file->data()), file->size()));
    EXPECT_EQ(model->state.ySize, 3);
    EXPECT_GE(model->settings.ySize, 3);
    EXPECT_EQ(model->state.copiedColors[static_cast<std::size_t>(model->state.Index(1, 2, 0))], 14);
    EXPECT_EQ(model->state.copiedStates[static_cast<std::size_t>(model->state.Index(0, 0, 0))], 0);
}

} // namespace
} // namespace bake
