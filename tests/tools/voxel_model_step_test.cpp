#include "bake/bake_step.h"
#include "bake/baker.h"
#include "bake/file_state.h"
#include "game_types.h"
#include "support/engine_test.h"
#include "voxel/objects/shapes/shape_model.h"

namespace bake {

BakeStep VoxelModelStep();

namespace {

TEST(VoxelModelStep, BakesShapeProgramsAndNamesTheFieldOfABadOne) {
    holdvane::RegisterGameTypes();
    engine::TemporaryFolder content, build;
    content.Write("voxels/Props/Block.json",
                  R"({"size": [4, 4, 4], "shapes": [{"box": {"from": [0, 0, 0], "to": [4, 2, 4]}, "color": 9}]})");
    content.Write("voxels/Props/Broken.json", R"({"size": [4, 4, 4], "shapes": [{"cylinder": {"center": [1, 1],
        "radius": -3, "from": 0, "to": 2}}]})");
    const BakeResult result = Baker(content.Path(), build.Path() / "content", {VoxelModelStep()}).Run();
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

} // namespace
} // namespace bake
