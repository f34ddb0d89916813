/*
 * Checks the route from a JSON shape program to a working volume in a scene. Evaluate turns a
 * program into a model, optionally reading the programs it extends through a supplied reader;
 * Encode and Decode turn the model into bytes and back; a placed component loads such bytes and
 * builds the volume. The first tests examine the model's arrays alone and need no engine. Those on
 * the fixture run frames so that volumes, chunks and attached lights come up, and errors are
 * matched by the field path their message begins with.
 */
#include "engine/render/light.h"
#include "engine/resources/resources.h"
#include "engine/scene/scene_object.h"
#include "game_types.h"
#include "support/engine_test.h"
#include "voxel/objects/manager/voxel_manager.h"
#include "voxel/objects/palette/color_palette.h"
#include "voxel/objects/shapes/shape_model.h"
#include "voxel/scheduling/voxel_collector.h"
#include "voxel/storage/chunk.h"
#include "voxel/storage/volume.h"
#include "voxel/storage/voxel_properties.h"

#include <map>
#include <stdexcept>
#include <string>

namespace holdvane {
namespace {

using engine::Vector3;

// Reads through the model's own index function, so the tests don't depend on how the three axes
// are laid out in the flat array. Coordinates must lie inside the model.
int Brick(const ShapeModel& model, int x, int y, int z) {
    return model.state.copiedStates[static_cast<std::size_t>(model.state.Index(x, y, z))];
}
int Color(const ShapeModel& model, int x, int y, int z) {
    return model.state.copiedColors[static_cast<std::size_t>(model.state.Index(x, y, z))];
}

TEST(ShapeProgram, DrawsItsShapesInOrder) {
    // Later shapes act on what earlier ones left: the carving box and the repainted layer only
    // show because the floor was drawn before them. A shape without a brick gets brick 1, as the
    // repeated boxes show.
    const ShapeModel model = ShapeProgram::Evaluate(R"({
        "size": [20, 8, 10], "isMap": true,
        "bricks": {"hard": 3}, "colors": {"sand": 50, "sky": 160},
        "shapes": [
            {"box": {"from": [0, 0, 0], "to": [20, 2, 10]}, "brick": "hard", "color": "sand"},
            {"mirror": "x", "shapes": [{"box": {"from": [0, 2, 0], "to": [1, 3, 1]}, "color": 7}]},
            {"repeat": {"count": 3, "step": [4, 0, 0]}, "shapes": [{"box": {"from": [5, 2, 5], "to": [6, 3, 6]}}]},
            {"wedge": {"from": [10, 2, 0], "to": [14, 6, 1], "up": "+x"}, "color": "sky"},
            {"cylinder": {"center": [5, 5], "radius": 1, "from": 4, "to": 6}},
            {"box": {"from": [0, 1, 0], "to": [1, 2, 1]}, "carve": true},
            {"layers": [{"below": 1, "color": 9}]}
        ]})");
    // The settings hold the padded size, here 20 raised to 32, while the shapes are still placed
    // by the program's own 20.
    EXPECT_EQ(model.settings.xSize, 32) << "rounded up to whole chunks";
    EXPECT_TRUE(model.settings.isMap);
    EXPECT_EQ(Brick(model, 3, 1, 3), 3);
    EXPECT_EQ(Color(model, 3, 1, 3), 50);
    EXPECT_EQ(Color(model, 3, 0, 3), 9) << "the bottom band repainted";
    EXPECT_EQ(Brick(model, 0, 1, 0), 0) << "carved";
    // The box fills x = 0 and the model is 20 wide, so its image lands at 20 - 1 - 0 = 19. A
    // mirror about the padded width of 32 would put it at 31.
    EXPECT_EQ(Color(model, 19, 2, 0), 7) << "the mirror image";
    // Three copies, 4 apart, starting at x = 5 give 5, 9 and 13. A fourth would be at 17, which is
    // checked to be empty below.
    for (const int x : {5, 9, 13})
        EXPECT_EQ(Brick(model, x, 2, 5), 1) << x;
    EXPECT_EQ(Brick(model, 17, 2, 5), 0);
    // The ramp rises one voxel a step along x, from the foot to full height.
    EXPECT_EQ(Brick(model, 10, 2, 0), 1);
    // The wedge spans x 10 to 13 and y 2 to 5. Its first column is one voxel high, so y = 3 is
    // empty there, and its last, x = 13, is four high and reaches y = 5.
    EXPECT_EQ(Brick(model, 10, 3, 0), 0);
    EXPECT_EQ(Brick(model, 13, 5, 0), 1);
    EXPECT_EQ(Brick(model, 5, 4, 5), 1);
    // With its centre at z = 5 and a radius of 1, the cylinder doesn't reach z = 7.
    EXPECT_EQ(Brick(model, 5, 4, 7), 0);
}

// Each program carries one fault, so the reported path has a single right answer. Indices in the
// path count from zero, and an attachment at x = 4 in a model 4 wide is already outside, as 3 is
// the last voxel.
TEST(ShapeProgram, RefusesBadProgramsNamingTheField) {
    struct Case {
        const char* program;
        const char* field;
    };
    for (const Case& c :
         {Case{R"({"size": [0, 4, 4]})", "size"},
          Case{R"({"size": [4, 4, 4], "shapes": [{"box": {"from": [0, 0], "to": [1, 1, 1]}}]})", "shapes[0].box.from"},
          Case{R"({"size": [4, 4, 4], "shapes": [{"box": {"from": [0, 0, 0], "to": [1, 1, 1]},
                                   "color": "nothing"}]})",
               "shapes[0].color"},
          Case{R"({"size": [4, 4, 4], "shapes": [{"spiral": {}}]})", "shapes[0]"},
          Case{R"({"size": [4, 4, 4], "shapes": [{"mirror": "w", "shapes": []}]})", "shapes[0].mirror"},
          Case{R"({"size": [4, 4, 4], "attachments": [{"at": [4, 0, 0], "objects": [{"reference": "A"}]}]})",
               "attachments[0].at"},
          Case{R"({"size": [4, 4, 4], "attachments": [{"at": [0, 0, 0], "objects": [{"position": [0, 0, 0]}]}]})",
               "attachments[0].objects[0].reference"},
          Case{R"({"size": [4, 4, 4], "attachments": [{"at": [0, 0, 0], "area": {"activeThreshold": 1},
                                                        "objects": [{"reference": "A"}]}]})",
               "attachments[0].area.activeThreshold"}}) {
        try {
            ShapeProgram::Evaluate(c.program);
            // Reached only when Evaluate returns normally. An exception of a type other than
            // runtime_error isn't caught here and fails the test as well.
            ADD_FAILURE() << "accepted " << c.program;
        } catch (const std::runtime_error& error) {
            // The colon closes the path: an error for shapes[0].color can't pass as one for
            // shapes[0].
            EXPECT_THAT(error.what(), testing::StartsWith(std::string(c.field) + ":")) << error.what();
        }
    }
}

TEST(ShapeProgram, AnExtendingProgramDrawsOverTheOneItExtends) {
    const std::map<std::string, std::string> programs{
        {"Base", R"({"size": [8, 4, 8], "isMap": true, "bricks": {"floor": 1, "wall": 3}, "colors": {"grass": 100},
                     "shapes": [{"box": {"from": [0, 0, 0], "to": [8, 2, 8]}, "brick": "floor", "color": "grass"},
                                {"box": {"from": [0, 2, 0], "to": [1, 4, 8]}, "brick": "wall"}]})"},
        {"Middle", R"({"extends": "Base", "bricks": {"paving": 9}, "colors": {"road": 12},
                       "shapes": [{"box": {"from": [2, 1, 0], "to": [4, 2, 8]}, "brick": "paving", "color": "road"}]})"},
        {"Loop", R"({"extends": "Loop"})"},
        {"Resized", R"({"extends": "Base", "size": [4, 4, 4]})"}};
    // Stands in for reading programs from content. It throws for an unknown path, and the case
    // with the Missing program expects that message to come through Evaluate with its beginning
    // intact.
    const ShapeProgram::Reader read = [&](const std::string& path) {
        const auto found = programs.find(path);
        if (found == programs.end())
            throw std::runtime_error(path + ": there is no such program");
        return found->second;
    };
    // The base's size and flags, its names and shapes first and the extension's over them, and a program that
    // extends an extension.
    const ShapeModel model = ShapeProgram::Evaluate(
        R"({"extends": "Middle", "shapes": [{"box": {"from": [7, 2, 7], "to": [8, 3, 8]}, "brick": "wall"}]})", read);
    // The state keeps the drawn size of 8, which is inherited through Middle from Base, since
    // neither extension gives one.
    EXPECT_EQ(model.state.xSize, 8);
    EXPECT_TRUE(model.settings.isMap);
    struct Voxel {
        int x, y, z, brick, color;
    };
    // In order: the base floor untouched, the paving Middle lays over that floor, the base wall,
    // and the voxel of the outermost program. That last one uses the name wall, defined two
    // programs down. The walls have no colour and so read 0.
    for (const Voxel& v : {Voxel{6, 1, 4, 1, 100}, Voxel{3, 1, 4, 9, 12}, Voxel{0, 3, 4, 3, 0}, Voxel{7, 2, 7, 3, 0}}) {
        EXPECT_EQ(Brick(model, v.x, v.y, v.z), v.brick) << v.x << ", " << v.y << ", " << v.z;
        EXPECT_EQ(Color(model, v.x, v.y, v.z), v.color) << v.x << ", " << v.y << ", " << v.z;
    }

    struct Case {
        const char* program;
        const char* field;
        bool reader;
    };
    // The first case passes an empty reader, so extending is refused at the extends field. The
    // others have a reader and fail on their content: a path that isn't a string, a program
    // extending itself, an extension that sets a size, shapes that aren't a list, a brick name the
    // base already defines, and a program that can't be found.
    for (const Case& c :
         {Case{R"({"extends": "Base"})", "extends", false}, Case{R"({"extends": 3})", "extends", true},
          Case{R"({"extends": "Loop"})", "extends", true}, Case{R"({"extends": "Resized"})", "size", true},
          Case{R"({"extends": "Base", "shapes": {}})", "shapes", true},
          Case{R"({"extends": "Base", "bricks": {"wall": 1}})", "bricks.wall", true},
          Case{R"({"extends": "Missing"})", "Missing", true}}) {
        try {
            ShapeProgram::Evaluate(c.program, c.reader ? read : ShapeProgram::Reader{});
            ADD_FAILURE() << "accepted " << c.program;
        } catch (const std::runtime_error& error) {
            EXPECT_THAT(error.what(), testing::StartsWith(std::string(c.field) + ":")) << error.what();
        }
    }
}

TEST(ShapeModel, RefusesAFileWhoseSizeDoesNotMatchItsVoxels) {
    const ShapeModel good = ShapeProgram::Evaluate(R"({"size": [4, 2, 4], "shapes": []})");
    // The intact model of 4 x 2 x 4 = 32 voxels decodes, so the refusals below are due to the
    // altered sizes.
    EXPECT_NO_THROW(ShapeModel::Decode(good.Encode()));
    struct Case {
        int x, y, z;
        std::size_t voxels;
    };
    // Sizes whose product passes the range of an int must not wrap round to the count of the voxels that are there.
    for (const Case& bad :
         {Case{4, 2, 5, 32}, Case{-4, -2, 4, 32}, Case{65536, 65536, 1, 0}, Case{1 << 16, 1 << 16, 32, 0},
          Case{1 << 15, 1 << 15, 4, 0}, Case{1 << 30, 1 << 30, 1 << 30, 0}}) {
        ShapeModel model = good;
        // State and settings are changed together, so the two sizes agree and the mismatch is
        // between size and voxels.
        model.state.xSize = model.settings.xSize = bad.x;
        model.state.ySize = model.settings.ySize = bad.y;
        model.state.zSize = model.settings.zSize = bad.z;
        model.state.copiedStates.resize(bad.voxels);
        model.state.copiedColors.resize(bad.voxels);
        EXPECT_THROW(ShapeModel::Decode(model.Encode()), std::runtime_error)
            << bad.x << " x " << bad.y << " x " << bad.z;
    }
}

class ShapeModelTest : public engine::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        RegisterGameTypes();
        // Volumes in these tests are built with this collector in the scene, and it gets its
        // palette through the callback that AddComponent runs on it.
        engine::SceneObject::Create("VoxelCollector").AddComponent<VoxelCollector>([](VoxelCollector& collector) {
            collector.colorsConfig = ColorPalette::Default();
        });
        VoxelCollector::Recollect();
    }
};

TEST_F(ShapeModelTest, ABakedModelBecomesAVolumeWithItsMeaning) {
    // A floor one voxel thick with a small pillar standing on it: x and z 2 to 3, y 1 to 3. The
    // two boxes use different bricks so that the shipped configuration can give them different
    // meanings.
    const ShapeModel model = ShapeProgram::Evaluate(R"({
        "size": [8, 4, 8], "config": "VoxelManagerData/DefaultSettings",
        "collapse": {"stabilityAnchors": [{"type": "LowerThanY", "margin": 2}]},
        "shapes": [{"box": {"from": [0, 0, 0], "to": [8, 1, 8]}, "brick": 3, "color": 5},
                   {"box": {"from": [2, 1, 2], "to": [4, 4, 4]}, "brick": 17}]})");
    const std::vector<std::uint8_t> bytes = model.Encode();
    // The view is given an explicit length because encoded bytes may contain zeros, at which a
    // plain C string would end.
    WriteContent("Voxels/Test.voxmodel", std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));

    // The component names the model without the file extension under which it was written.
    ShapeModelVolume& placed = engine::SceneObject::Create("Test").AddComponent<ShapeModelVolume>(
        [](ShapeModelVolume& component) { component.model = "Voxels/Test"; });
    RunFrames(2);
    ASSERT_TRUE(placed.GetVolume());
    Volume& volume = *placed.GetVolume();
    EXPECT_EQ(volume.GetValue(0, 0, 0), 3);
    EXPECT_EQ(volume.GetColor(7, 0, 7), 5);
    EXPECT_TRUE(volume.IsEnabled(3, 3, 3));
    EXPECT_FALSE(volume.IsEnabled(5, 3, 3));

    const Chunk& chunk = *volume.Chunks().front();
    ASSERT_TRUE(chunk.GetVoxelManager());
    EXPECT_TRUE(chunk.GetVoxelManager()->GetCollapseData());
    const ChunkData& data = *chunk.Data();
    // The lock is held while the voxel meaning is read from the chunk's data, and lasts until the
    // end of the test.
    const auto lock = data.Lock();
    // Brick 3 of the floor must count as indestructible and brick 17 of the pillar as collapsable.
    // This shows that the configuration named in the program reached the chunk.
    EXPECT_TRUE(data.Properties()->Indestructible(data, data.Flatten3DIndex(0, 0, 0)));
    EXPECT_TRUE(data.Properties()->IsCollapsable(data, data.Flatten3DIndex(3, 2, 3)));

    WriteContent("Voxels/Broken.voxmodel", "not a model");
    EXPECT_EQ(engine::Resources::Load<ShapeModel>("Voxels/Broken"), nullptr);
    // A failed load gives null and also logs. Taking the error here both checks for it and removes
    // it from the log.
    EXPECT_FALSE(log.Take(engine::LogLevel::Error).empty()) << "a broken file is refused with an error";
}

TEST_F(ShapeModelTest, TheShippedLampsLightGoesOutWithItsVoxelAndComesBackWhenItHeals) {
    const engine::Ref<engine::SceneObject> lampTemplate = engine::Resources::LoadTemplate("Props/Lamp");
    ASSERT_TRUE(lampTemplate);
    engine::SceneObject& hit = engine::Instantiate(*lampTemplate);
    // The second lamp is a control: it is never hit, so a change to the first that leaked through
    // the shared template would show up on it.
    engine::SceneObject& other = engine::Instantiate(*lampTemplate, {.position = Vector3(20, 0, 0)});
    RunFrames(3);
    // Inactive objects have to be included, because the light being looked for may be the one that
    // was switched off.
    const auto lightOf = [](engine::SceneObject& lamp) {
        return lamp.GetComponentInChildren<engine::Light>(engine::Inactive::Include);
    };
    const engine::Ref<engine::Light> light = lightOf(hit);
    ASSERT_TRUE(light) << "the lamp carries its light";
    ASSERT_TRUE(lightOf(other));
    EXPECT_NE(light.Get(), lightOf(other).Get()) << "each lamp has a light of its own";
    EXPECT_TRUE(light->Object().ActiveInHierarchy());
    EXPECT_GT(light->GetTransform().Position().y, 14) << "in the head";

    Volume& volume = *hit.GetComponent<ShapeModelVolume>()->GetVolume();
    volume.SetValue(3, 15, 3, 0);
    // Writing the voxel only changes the volume. The light follows in a later frame, so a check
    // without running frames still finds it lit.
    EXPECT_TRUE(light->Object().ActiveInHierarchy()) << "not at once";
    RunFrames(2);
    EXPECT_FALSE(light->Object().ActiveInHierarchy());
    EXPECT_TRUE(lightOf(other)->Object().ActiveInHierarchy()) << "the other lamp is whole";

    // The voxel returns with a brick value of its own choosing, 41, and the light comes back with
    // it within two frames.
    volume.SetValue(3, 15, 3, 41);
    RunFrames(2);
    EXPECT_TRUE(light->Object().ActiveInHierarchy());
}

} // namespace
} // namespace holdvane
