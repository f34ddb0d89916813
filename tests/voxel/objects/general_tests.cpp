/*
 * Checks the voxel helpers against fixed results: index and rotation arithmetic, hashing, paths,
 * colours, noise, palettes, cached states and the modification zone. Pure functions run under
 * plain TEST, while code that needs the engine, its log or written content runs in fixtures built
 * on EngineTest. Several of those fixtures also register the game types after the base set-up.
 * Palettes, the editor helper, the zone, line batches and the blend scratch colours are reached
 * through static calls or fields, so the order of steps within a test often matters. Zone tests
 * set the transform first and then ask for the derived values, which do not follow by themselves.
 */
#include "engine/render/debug_draw.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "foundation/util/iterator.h"
#include "game_types.h"
#include "support/engine_test.h"
#include "voxel/editing/voxel_editor_helper_manager.h"
#include "voxel/objects/general/general.h"
#include "voxel/objects/general/graphic.h"
#include "voxel/objects/materials/material_manager.h"
#include "voxel/objects/palette/asset_util.h"
#include "voxel/objects/palette/color_palette.h"
#include "voxel/objects/palette/color_utils.h"
#include "voxel/objects/palette/open_simplex_noise.h"
#include "voxel/objects/palette/tool_settings.h"
#include "voxel/objects/states/state_cache.h"
#include "voxel/objects/zone/modification_zone_manager.h"
#include "voxel/scheduling/voxel_collector.h"
#include "voxel/storage/volume.h"

#include <stdexcept>
#include <vector>

namespace holdvane {
namespace {

TEST(General, FlattensAndTurnsOffsetsByTheOneRule) {
    // The last two arguments are the y and z sizes, and z runs fastest: 1 * (4 * 5) + 2 * 5 + 3 =
    // 33. The x size is not needed in either direction. Going back, 33 / 20 gives 1, the remaining
    // 13 / 5 gives 2, and 3 is left for z.
    EXPECT_EQ(General::Flatten3DIndex(1, 2, 3, 4, 5), 33);
    EXPECT_EQ(General::Deflatten3DIndex(33, 4, 5), (Int3{1, 2, 3}));

    // Turns are whole quarter turns per axis, not degrees. The rows with 1, 1, 1 pin down only the
    // signs; the row with 2, 3, 4 also shows which axes trade places, since a turn about x makes
    // (x, y, z) into (x, -z, y).
    struct Turn {
        Int3 in, turns, out;
    };
    for (const Turn& t : {Turn{{1, 1, 1}, {0, 1, 0}, {1, 1, -1}}, Turn{{1, 1, 1}, {0, 0, 1}, {1, -1, 1}},
                          Turn{{1, 1, 1}, {0, 2, 0}, {-1, 1, -1}}, Turn{{2, 3, 4}, {1, 0, 0}, {2, -4, 3}},
                          Turn{{2, 3, 4}, {0, 0, 0}, {2, 3, 4}}})
        EXPECT_EQ(General::RotateStates(t.in, t.turns, false), t.out) << t.turns[0] << t.turns[1] << t.turns[2];
    // With the last argument true only the magnitudes move: x and z trade 2 and 4, while the minus
    // stays in the x slot, giving -4, 3, 2. This suits sizes, where the sign belongs to the axis
    // and not to the number.
    EXPECT_EQ(General::RotateStates({-2, 3, 4}, {0, 1, 0}, true), (Int3{-4, 3, 2})) << "the inputs' signs kept";

    EXPECT_EQ(General::TranslateRotation(engine::FromEuler(0, 270, 0)), (Int3{0, 3, 0}));
    // The angle is rounded to a whole degree and the quarter turns are then counted downwards, not
    // rounded to the nearest one. So 89.4 becomes 89 and gives 0 turns, while 89.6 becomes 90 and
    // gives 1.
    EXPECT_EQ(General::TranslateRotation(engine::FromEuler(0, 89.4f, 0)), (Int3{0, 0, 0}));
    EXPECT_EQ(General::TranslateRotation(engine::FromEuler(0, 89.6f, 0)), (Int3{0, 1, 0}));

    const std::vector<std::uint8_t> square{1, 2, 3, 4};
    // Read as rows, 1 2 over 3 4 becomes 3 1 over 4 2, a clockwise turn when the first row is at
    // the top.
    EXPECT_EQ(General::Rotate2DArray(square, 2), (std::vector<std::uint8_t>{3, 1, 4, 2}));
    // The colour form turns the other way, so the two undo each other.
    std::vector<engine::Color32> picture;
    // Each pixel carries its own index in red, so the order after both turns shows where each one
    // went. A side of 3 also has a centre pixel, which must stay in place.
    for (std::uint8_t i = 0; i < 9; ++i)
        picture.emplace_back(i, 0, 0);
    const auto there = General::RotateMatrix(picture, 3);
    std::vector<std::uint8_t> reds;
    for (const engine::Color32& pixel : there)
        reds.push_back(pixel.r);
    EXPECT_EQ(General::Rotate2DArray(reds, 3), (std::vector<std::uint8_t>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
}

using GeneralArrayTest = engine::EngineTest;

TEST_F(GeneralArrayTest, ArraysGrowAndShrinkAsCopies) {
    const std::vector<int> three{1, 2, 3};
    EXPECT_EQ(General::AddToArray<int>(three, 4), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_TRUE(log.Contains("added to array 4"));
    EXPECT_EQ(General::RemoveFromArray<int>(three, 1), (std::vector<int>{1, 3}));
    EXPECT_EQ(three.size(), 3u) << "the source stays as it was";
    // Removing the only element is valid and yields an empty vector, not an error.
    EXPECT_TRUE(General::RemoveFromArray<int>(std::vector<int>{7}, 0).empty());
    // Index 3 equals the size, so it is the first index past the end.
    EXPECT_THROW(General::RemoveFromArray<int>(three, 3), std::out_of_range);
}

TEST_F(GeneralArrayTest, LinesGoInBatchesAndASingleLineInABatchOfItsOwn) {
    // The line counter is compared as a difference, so lines counted before this test do not
    // affect the result.
    const int before = engine::DebugDraw::LineCount();
    Graphic::StartLine(MaterialManager::GetLineMaterial());
    Graphic::DrawLine({0, 0, 0}, {1, 0, 0}, engine::Color::white);
    Graphic::DrawLine({1, 0, 0}, {1, 1, 0}, engine::Color::white);
    EXPECT_TRUE(Graphic::BatchOpen());
    EXPECT_EQ(Graphic::BatchCount(), 2);
    Graphic::EndLine();
    EXPECT_FALSE(Graphic::BatchOpen());
    // This line is drawn after EndLine and brings its own material, so it does not rely on an open
    // batch. It brings the total to 3: two batched lines and this one.
    Graphic::DrawLine({0, 0, 0}, {0, 0, 1}, engine::Color::white, MaterialManager::GetLineMaterial(), 4);
    EXPECT_FALSE(Graphic::BatchOpen()) << "a single line closes its own batch";
    EXPECT_EQ(engine::DebugDraw::LineCount() - before, 3);
    EXPECT_TRUE(General::GetVolumesFromSelection().empty());
}

TEST(General, HashesBytesTheSameEverywhere) {
    const std::vector<std::uint8_t> none, some{1, 2, 3};
    EXPECT_EQ(General::ComputeHash(none), General::ComputeHash(none));
    EXPECT_NE(General::ComputeHash(none), General::ComputeHash(some));
    // FNV-1a of nothing, then the mixing steps, worked out by hand on 32-bit words.
    std::uint32_t h = 2166136261u;
    // The left shifts and additions stay unsigned so that overflow wraps modulo 2^32; on signed
    // values it would be undefined.
    h += h << 13;
    // The right shift is done on the signed value, so it copies the sign bit downwards. An
    // unsigned shift would bring in zeros and give another hash whenever the top bit is set.
    h ^= static_cast<std::uint32_t>(static_cast<std::int32_t>(h) >> 7);
    h += h << 3;
    h ^= static_cast<std::uint32_t>(static_cast<std::int32_t>(h) >> 17);
    h += h << 5;
    EXPECT_EQ(General::ComputeHash(none), static_cast<std::int32_t>(h));
}

TEST(AssetUtil, CutsPathsAtTheResourcesFolder) {
    engine::LogRecorder log;
    EXPECT_EQ(AssetUtil::GetResourceRelativePath(std::string(ColorPalette::defaultPath) + "Default.asset", true, true),
              "ColorPalettes/Default");
    // An empty path and a path outside the resources folder both come back unchanged. These two
    // calls account for the two errors expected below, while the successful cut above logs none.
    EXPECT_EQ(AssetUtil::GetResourceRelativePath("", true, true), "");
    EXPECT_EQ(AssetUtil::GetResourceRelativePath("Elsewhere/File.txt", false, true), "Elsewhere/File.txt");
    EXPECT_EQ(log.Take(engine::LogLevel::Error).size(), 2u);
    // Here the named folder stays at the front of the result, whereas the resources cut drops
    // everything up to and including its folder. The extension is removed as well.
    EXPECT_EQ(AssetUtil::GetAssetsRelativePath("/home/a/Assets/B/C.png", true, false), "Assets/B/C");
}

TEST(ColorUtils, ConvertsAndComparesColours) {
    // The hue is the angle of the point (a, b) in degrees, brought into the range from 0 to 360.
    // The quadrant counts: (1, -1) lies at -45 and is reported as 315.
    EXPECT_DOUBLE_EQ(ColorUtils::CieLab2Hue(1, 1), 45);
    EXPECT_DOUBLE_EQ(ColorUtils::CieLab2Hue(-1, -1), 225);
    EXPECT_DOUBLE_EQ(ColorUtils::CieLab2Hue(1, -1), 315);
    const engine::Vector3 white = ColorUtils::XYZtoCIE(ColorUtils::RGBtoXYZ(engine::Color(1, 1, 1)));
    // White should have lightness 100 and no colour component. The tolerances leave room for
    // rounding in the conversion constants.
    EXPECT_NEAR(white.x, 100, 0.01);
    EXPECT_NEAR(white.y, 0, 0.05);
    const engine::Vector3 red = ColorUtils::XYZtoCIE(ColorUtils::RGBtoXYZ(engine::Color(1, 0, 0)));
    EXPECT_DOUBLE_EQ(ColorUtils::CompareTwoColors(red, red), 0);
    EXPECT_GT(ColorUtils::CompareTwoColors(red, white), 10);

    // The slots are filled with 9 beforehand so that an untouched slot can be told from a written
    // one. Of 5, 5, 7, 5 only the first 5 and the 7 are new, so slots 0 and 2 are written, slots 1
    // and 3 keep their 9, and the count is 2.
    ColorUtils::colors = {9, 9, 9, 9};
    EXPECT_EQ(ColorUtils::BlendColors(5, 5, 7, 5), 5);
    EXPECT_EQ(ColorUtils::colors, (std::array<std::uint8_t, 4>{5, 9, 7, 9})) << "repeated ones leave their slot";
    EXPECT_EQ(ColorUtils::colCnt, 2);
}

/// Two-dimensional noise as the plain sum over every lattice vertex near the point, against which the region
/// choices of the real evaluation are checked.
double SumOfVertices(const OpenSimplexNoise& noise, double x, double y) {
    static constexpr double gradients[16] = {5, 2, 2, 5, -5, 2, -2, 5, 5, -2, 2, -5, -5, -2, -2, -5};
    // Stretching maps the point onto a square grid where flooring finds its cell; the squish below
    // maps each grid vertex back to the plane, where distances are measured.
    const double stretch = (x + y) * OpenSimplexNoise::STRETCH_2D;
    const int xsb = OpenSimplexNoise::FastFloor(x + stretch), ysb = OpenSimplexNoise::FastFloor(y + stretch);
    double value = 0;
    // Offsets from -1 to 2 cover the four corners of the cell and one ring of vertices around
    // them.
    for (int i = -1; i <= 2; ++i)
        for (int j = -1; j <= 2; ++j) {
            const int vx = xsb + i, vy = ysb + j;
            const double squish = (vx + vy) * OpenSimplexNoise::SQUISH_2D;
            const double dx = x - (vx + squish), dy = y - (vy + squish);
            // A vertex contributes only within a distance of the square root of 2. Without the
            // skip below, the fourth power would turn a negative value positive and let distant
            // vertices add to the sum.
            const double attenuation = 2 - dx * dx - dy * dy;
            if (attenuation <= 0)
                continue;
            // The masks wrap coordinates to 0..255, negative ones included, so -1 becomes 255. The
            // table yields the start of an x, y pair in the gradients, which is why index + 1 is
            // read too.
            const auto index =
                noise.perm2D[static_cast<std::size_t>((noise.perm[static_cast<std::size_t>(vx & 0xFF)] + vy) & 0xFF)];
            value += attenuation * attenuation * attenuation * attenuation *
                     (gradients[index] * dx + gradients[index + 1] * dy);
        }
    return value * OpenSimplexNoise::NORM_2D;
}

TEST(OpenSimplexNoise, IsSmoothBoundedAndRepeatsPerSeed) {
    const OpenSimplexNoise a(1234), b(1234), c(99);
    double largest = 0;
    bool differs = false;
    for (int i = 0; i < 400; ++i) {
        // The path runs from about (-20, 3) to (49, 39), so it crosses negative and positive x and
        // enters cells at varying positions.
        const double x = i * 0.173 - 20, y = i * 0.091 + 3;
        const double value = a.Evaluate(x, y);
        // Equality is exact because both generators have the same seed and do the same arithmetic;
        // a tolerance would hide a difference in their tables.
        ASSERT_EQ(value, b.Evaluate(x, y));
        differs |= value != c.Evaluate(x, y);
        largest = std::max(largest, std::abs(value));
        EXPECT_LT(std::abs(a.Evaluate(x + 0.001, y) - value), 0.01) << "smooth";
        EXPECT_NEAR(value, SumOfVertices(a, x, y), 1e-12) << x << ", " << y;
    }
    EXPECT_TRUE(differs);
    EXPECT_LE(largest, 1.0);
    // The lower limit keeps the test from passing on noise that is flat or nearly zero, which
    // would satisfy the smoothness and upper bounds.
    EXPECT_GT(largest, 0.2);
    EXPECT_EQ(a.Evaluate(1, 2, 3, 4), 0);

    // The three-dimensional form has no reference sum here, so it is held to repeatability, range
    // and smoothness only.
    double largest3D = 0;
    for (int i = 0; i < 400; ++i) {
        const double x = i * 0.131 - 9, y = i * 0.057, z = 4 - i * 0.073;
        const double value = a.Evaluate(x, y, z);
        ASSERT_EQ(value, b.Evaluate(x, y, z));
        largest3D = std::max(largest3D, std::abs(value));
        EXPECT_LT(std::abs(a.Evaluate(x, y + 0.001, z) - value), 0.01) << "smooth";
    }
    EXPECT_LE(largest3D, 1.0);
    EXPECT_GT(largest3D, 0.2);
    // Plain conversion to an integer would truncate -1.5 to -1, which would put negative
    // coordinates in the wrong cell.
    EXPECT_EQ(OpenSimplexNoise::FastFloor(-1.5), -2);
    EXPECT_EQ(OpenSimplexNoise::FastFloor(2.0), 2);
    // Converting NaN to an integer is undefined in C++, so the function has to settle on a result
    // itself, and that result is 0.
    EXPECT_EQ(OpenSimplexNoise::FastFloor(NAN), 0);
}

class PaletteTest : public engine::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        RegisterGameTypes();
    }
};

TEST_F(PaletteTest, MatchesColoursToTheNearestEntry) {
    // The palette must be written before the first call to Default, because the result of that
    // first lookup is kept.
    WriteContent("ColorPalettes/Default.asset",
                 R"({"$type": "ColorPalette", "colors": ["#ff0000", "#00ff00", "#ff0000", "#0000ff"]})");
    const auto palette = ColorPalette::Default();
    ASSERT_TRUE(palette);
    EXPECT_EQ(General::TranslateColorToIndex(engine::Color(1, 0, 0)), 0) << "the first of equal colours";
    EXPECT_EQ(General::TranslateColorToIndex(engine::Color(0.1f, 0.2f, 0.9f)), 3);
    // An empty palette also gives 0, so an index of 0 alone does not prove that a colour matched,
    // or even that entry 0 exists.
    ColorPalette empty;
    EXPECT_EQ(General::TranslateColorToIndex(engine::Color(0, 1, 0), &empty), 0);
}

TEST_F(PaletteTest, TheDefaultPaletteIsTheShippedOneAndIsLookedForOnce) {
    const auto shipped = ColorPalette::Default();
    ASSERT_TRUE(shipped);
    EXPECT_EQ(shipped->colors.size(), 256u);
    // Written only after the first lookup, this file must have no effect: the same palette object
    // is returned, not merely an equal one.
    WriteContent("ColorPalettes/Default.asset", R"({"$type": "ColorPalette", "colors": ["#ffffff"]})");
    EXPECT_EQ(ColorPalette::Default(), shipped);
}

TEST_F(PaletteTest, TheNextRunOfTheEngineLooksForTheDefaultPaletteAgain) {
    WriteContent("ColorPalettes/Default.asset", R"({"$type": "ColorPalette", "colors": ["#ffffff"]})");
    ASSERT_TRUE(ColorPalette::Default());
    EXPECT_EQ(ColorPalette::Default()->colors.size(), 1u);
    WriteContent("ColorPalettes/Default.asset", R"({"$type": "ColorPalette", "colors": ["#ffffff", "#000000"]})");
    // Restarting the engine drops the remembered palette, so the second file, with two colours, is
    // now read.
    StartEngine();
    ASSERT_TRUE(ColorPalette::Default());
    EXPECT_EQ(ColorPalette::Default()->colors.size(), 2u);
}

TEST_F(PaletteTest, TheMeshSizeDisplayFollowsItsRenderersBoundsEveryFrame) {
    engine::SceneObject& object = engine::SceneObject::Create("Crate");
    object.AddComponent<engine::MeshRenderer>().SetMesh(engine::Mesh::Cube());
    object.GetTransform().SetPosition({4, 0, 0});
    const MeshSizeDisplay& display = object.AddComponent<MeshSizeDisplay>();
    RunFrames(1);
    // The bounds are in world space, so the centre follows the object's position. Extents are half
    // sizes: 0.5 for the unit cube, and 1 once the scale is 2.
    EXPECT_EQ(display.rendererBounds.center, engine::Vector3(4, 0, 0));
    EXPECT_EQ(display.rendererBounds.extents, engine::Vector3(0.5f));
    object.GetTransform().SetLocalScale(engine::Vector3(2));
    RunFrames(1);
    EXPECT_EQ(display.rendererBounds.extents, engine::Vector3(1));
}

class StateCacheTest : public engine::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        RegisterGameTypes();
    }
    // Each call creates another scene object with its own component, so a test calls this once and
    // keeps the reference.
    StateCache& Cache() { return engine::SceneObject::Create("StateCache").AddComponent<StateCache>(); }
};

TEST_F(StateCacheTest, AStateHandedToTheEditorsHelperIsWhatItsStateShapeStamps) {
    StateCache& cache = Cache();
    cache.AddToStateCache({1, 1}, {3, 4}, true, true, {2, 1, 1}, {0, 0, 0}, "Arch", "Props");
    // The invalid index goes first, while nothing is attached yet; after a successful call an
    // empty helper could no longer show that the index was ignored.
    cache.SetStateToEditorHelper(5);
    EXPECT_FALSE(VoxelEditorHelperManager::Instance().attachedState) << "no such state";
    cache.SetStateToEditorHelper(0);
    const auto& held = VoxelEditorHelperManager::Instance().attachedState;
    ASSERT_TRUE(held);
    EXPECT_EQ(held->name, "Arch");
    EXPECT_EQ(held->copiedColors, (std::vector<std::uint8_t>{3, 4}));
}

TEST_F(StateCacheTest, AddsRemovesAndNamesStates) {
    StateCache& cache = Cache();
    cache.AddToStateCache({1, 0}, {5, 6}, true, true, {2.9f, 1, 1}, {0, 1, 0}, "", "");
    ASSERT_TRUE(cache.states);
    ASSERT_EQ(cache.states->size(), 1u);
    // This reference points into the list and ends with RemoveState below, so it must not be read
    // after that call.
    const StateCache::State& state = cache.states->front();
    EXPECT_EQ(state.name, "NoName");
    EXPECT_EQ(state.listingCategory, "Default");
    EXPECT_EQ(state.xSize, 2) << "sizes are truncated";
    EXPECT_EQ(state.yRotation, 1);
    EXPECT_TRUE(log.Contains("State Name missing, saving as NoName"));
    EXPECT_TRUE(log.Contains("State Category missing, saving as Default"));

    cache.RemoveState(0);
    // Removing the last state leaves a null list, not an empty one, so callers must test the list
    // itself before asking for its size. AddState creates it again.
    EXPECT_FALSE(cache.states) << "the last state's removal leaves no list";
    cache.AddState();
    ASSERT_TRUE(cache.states);
    EXPECT_EQ(cache.states->front().name, "New State");
    EXPECT_EQ(cache.states->front().listingCategory, "Default");
}

TEST_F(StateCacheTest, ClonesCompressesAndStoresStates) {
    // The name is left at the default, which is why New State is expected after the round trip at
    // the end.
    StateCache::State state = StateCache::DefaultState();
    state.copiedStates = {1, 1, 0, 1};
    state.copiedColors = {3, 4, 5, 6};
    state.containsStates = state.containsColors = true;
    state.xSize = 4, state.ySize = state.zSize = 1;
    state.additionalData = {{9, 9, 9, 9}};
    const StateCache::State clone = state.Clone();
    EXPECT_EQ(clone.copiedColors, state.copiedColors);
    EXPECT_TRUE(clone.additionalData.empty()) << "layers are not cloned";

    // Work is done on a copy, so the clone stays uncompressed for the cache below.
    StateCache::State packed = clone;
    packed.Compress();
    EXPECT_TRUE(packed.isCompressed);
    const auto once = packed.copiedStates;
    packed.Compress();
    EXPECT_EQ(packed.copiedStates, once) << "a second compression changes nothing";
    ASSERT_TRUE(packed.Decompress());
    EXPECT_EQ(packed.copiedStates, state.copiedStates);

    StateCache& cache = Cache();
    cache.DeserializeStates();
    ASSERT_TRUE(cache.states);
    EXPECT_TRUE(cache.states->empty()) << "no text: an empty list";
    cache.AddState(&clone);
    cache.SerializeStates();
    // Dropping the list ensures that whatever is found afterwards was rebuilt from the serialized
    // text.
    cache.states.reset();
    cache.DeserializeStates();
    ASSERT_TRUE(cache.states);
    ASSERT_EQ(cache.states->size(), 1u);
    EXPECT_EQ(cache.states->front().copiedColors, state.copiedColors);
    EXPECT_EQ(cache.states->front().xSize, 4);
    EXPECT_EQ(cache.states->front().name, "New State");
}

class ZoneTest : public engine::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        RegisterGameTypes();
    }
};

TEST_F(ZoneTest, DerivesItsBoxFromItsTransform) {
    ModificationZoneManager& zone = ModificationZoneManager::Instance();
    EXPECT_TRUE(log.Contains("Spawning ModZone"));
    zone.SetZoneStart(5.7f, 2.f, 3.f);
    zone.SetSize(4, 2, 3);
    zone.SetRotation(0, 180, 0);
    // The setters alone do not refresh the derived fields, so this call must come before they are
    // read. It also writes the truncated start back to the transform, turning 5.7 into 5.
    zone.UpdateValuesFromTransform();
    EXPECT_EQ(zone.zoneStart, (Int3{5, 2, 3}));
    EXPECT_EQ(zone.zoneRotations, (Int3{0, 2, 0}));
    EXPECT_EQ(zone.axisFlip, (Int3{-1, 1, -1}));
    EXPECT_EQ(zone.zoneSizeRotated, (Int3{-4, 2, -3}));
    // A reversed axis starts one cell lower, as its cells lie below the corner: x goes from 5 to
    // 4. The end is the unshifted start plus the rotated size, 5 - 4 = 1, so the four cells are 4,
    // 3, 2 and 1 and the end itself belongs to them.
    EXPECT_EQ(zone.zoneStartRotated, (Int3{4, 2, 2}));
    EXPECT_EQ(zone.zoneEnd, (Int3{1, 4, 0}));
    EXPECT_FALSE(zone.CheckIfInsideZone(4, 2, 2)) << "a reversed axis holds no point";
    EXPECT_EQ(zone.GetTransform().LocalPosition(), engine::Vector3(5, 2, 3));

    zone.SetRotation(0, 0, 0);
    zone.UpdateValuesFromTransform();
    EXPECT_TRUE(zone.CheckIfInsideZone(5, 2, 3));
    // Without rotation the box is half open: x covers 5 up to but not including 5 + 4 = 9, so 8.9
    // is inside and 9 is not.
    EXPECT_TRUE(zone.CheckIfInsideZone(8.9f, 3, 5));
    EXPECT_FALSE(zone.CheckIfInsideZone(9, 3, 5));

    Velmoran::Iterator cells;
    // Setup is given no box and takes it from the zone, so the zone must be up to date by now.
    cells.Setup();
    std::array<int, 3> cell;
    int count = 0;
    while (cells.Iterate(cell))
        ++count;
    EXPECT_EQ(count, 4 * 2 * 3) << "the box iterator walks the zone";
}

TEST_F(ZoneTest, SnapsAndLoadsStates) {
    // Snapping cuts towards zero to a multiple of the step, for negative values too: 7 and -7
    // become 4 and -4, and anything smaller than the step becomes 0. A step of 0 cannot be divided
    // by, so it gives 1 and a log message.
    EXPECT_EQ(ModificationZoneManager::SnapValue(7, 4), 4);
    EXPECT_EQ(ModificationZoneManager::SnapValue(-7, 4), -4);
    EXPECT_EQ(ModificationZoneManager::SnapValue(3, 4), 0);
    EXPECT_EQ(ModificationZoneManager::SnapValue(3, 0), 1);
    EXPECT_TRUE(log.Contains("Can't snap to 0, returning 1"));

    ModificationZoneManager& zone = ModificationZoneManager::Instance();
    zone.snapScale = true;
    zone.snapScaleType = SnapType::Fixed;
    zone.snapScaleFixedValue = 4;
    zone.SetSize(3, 8, 9);
    zone.UpdateValuesFromTransform();
    // With a step of 4, the sizes 3, 8, 9 snap to 0, 8, 8. The stored size keeps the 0, and only
    // the transform's scale is raised to 4.
    EXPECT_EQ(zone.zoneSize, (Int3{0, 8, 8}));
    EXPECT_EQ(zone.GetTransform().LocalScale(), engine::Vector3(4, 8, 8)) << "a zero shows as one step";
    // Snapping has to be off before the state is loaded, or its size 2, 3, 4 would be cut to 0, 0,
    // 4.
    zone.snapScale = false;

    zone.LoadState(nullptr);
    EXPECT_THAT(log.Take(engine::LogLevel::Error), testing::ElementsAre(testing::HasSubstr("Loading State failed.")));
    auto state = std::make_shared<StateCache::State>(StateCache::DefaultState());
    state->xSize = 2, state->ySize = 3, state->zSize = 4;
    state->xRotation = 1;
    zone.LoadState(state);
    // The zone shares the given state instead of copying it, so later changes through either
    // pointer are seen by both. Its size and quarter turns also replace those of the zone.
    EXPECT_EQ(zone.copiedState, state);
    EXPECT_EQ(zone.zoneRotations, (Int3{1, 0, 0}));
    EXPECT_EQ(zone.zoneSize, (Int3{2, 3, 4}));
    EXPECT_TRUE(zone.PreviewEnabled());
}

} // namespace
} // namespace holdvane
