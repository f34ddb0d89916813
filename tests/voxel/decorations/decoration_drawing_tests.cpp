/*
 * Checks which decoration instances a chunk draws and what data they carry, and how the processor
 * that owns the controllers starts and stops. The drawer tests build one chunk by hand through
 * Face, without a scene, and read its first drawer. The processor tests need the engine, because
 * the processor is a component that acts over frames. They share static state, namely the quality
 * settings, the colour table and the processor's registry, so the order of set-up and the reset
 * afterwards matter.
 */
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "game_types.h"
#include "presentation/performance/device_performance_settings.h"
#include "support/engine_test.h"
#include "voxel/objects/decorations/decoration_chunk.h"
#include "voxel/objects/decorations/voxel_decoration_processor.h"
#include "voxel/scheduling/voxel_collector.h"

namespace holdvane {
namespace {

using engine::Vector3;

// The limits of -2 and 2 are wide enough to let through all 100 samples of Face, so the tests can
// count on exact numbers.
VoxelDecorationSettings Everywhere() {
    VoxelDecorationSettings kind;
    kind.minThreshold = -2;
    kind.maxThreshold = 2;
    return kind;
}

/// One chunk of one kind over a face of 10 x 10 samples facing +y. The noise is read off the lattice, where it would
/// give many samples the same score (and so one place).
DecorationChunk Face(const VoxelDecorationSettings& kind) {
    DecorationChunk chunk;
    chunk.config = std::make_shared<VoxelDecorationConfig>();
    chunk.config->densitySettings.xNoiseScale = 0.37f;
    chunk.config->densitySettings.zNoiseScale = 0.53f;
    chunk.config->decorations = {kind};
    // Init follows the list of kinds because the drawers match that list; drawers[0] belongs to
    // the one kind given here.
    chunk.Init();
    // Position, extent and normal are followed by the colour index 1, which the colour test fills
    // with red. The extent of 10 x 10 gives the 100 samples.
    chunk.planes.push_back({{0, 4, 0}, {10, 0, 10}, {0, 1, 0}, 1});
    chunk.Rebuild(Vector3(0), engine::Quaternion(1, 0, 0, 0));
    return chunk;
}

TEST(DecorationDrawer, TheVisibilityCurveThinsTheInstancesDrawn) {
    VoxelDecorationSettings kind = Everywhere();
    const DecorationChunk chunk = Face(kind);
    const DecorationDrawer& drawer = chunk.drawers[0];
    ASSERT_EQ(100, drawer.InstancesCount());
    // The count is the instance total times the curve's value: 100 x 0.5 = 50.
    EXPECT_EQ(50, drawer.DrawCount(0.5f));
    EXPECT_EQ(100, drawer.DrawCount(1));
    EXPECT_EQ(0, drawer.DrawCount(0));

    kind.visibilityMod = engine::Curve::Linear(0, 0.5f, 1, 0.5f); // half of them, near or far
    // The curve's value replaces the 0.9 and is not multiplied with it: 0.5 x 100 = 50, where a
    // product would give 45.
    EXPECT_EQ(50, Face(kind).drawers[0].DrawCount(0.9f));
}

TEST(DecorationDrawer, InstancesCarryTheFaceColourAndTheirRemappedNoise) {
    // Set before Face is called, as the rebuild in there turns the face's colour index into the
    // colour stored with the instances. Index 1 is red.
    VoxelCollector::SetColors({engine::Color::white, engine::Color(1, 0, 0)});
    VoxelDecorationSettings kind = Everywhere();
    kind.shaderSettings.VoxelColor = true;
    kind.shaderSettings.Noise = true;
    kind.shaderSettings.RemapNoise = true;
    kind.shaderSettings.minRemapNoise = 0.2f;
    kind.shaderSettings.maxRemapNoise = 0.4f;
    const DecorationChunk chunk = Face(kind);
    const DecorationDrawer& drawer = chunk.drawers[0];
    ASSERT_EQ(100, drawer.InstancesCount());
    for (int i = 0; i < drawer.InstancesCount(); ++i) {
        EXPECT_EQ(engine::Vector4(1, 0, 0, 1), drawer.Colors()[i]) << i;
        EXPECT_GE(drawer.Noises()[i], 0.2f);
        EXPECT_LE(drawer.Noises()[i], 0.4f);
    }
    // Instances are in ascending noise, so the remapped noise rises with them.
    EXPECT_LT(drawer.Noises()[0], drawer.Noises()[99]);

    kind.shaderSettings.RemapNoise = false;
    // With the remap off, the function returns its input, although the limits 0.2 and 0.4 are
    // still set.
    EXPECT_EQ(0.7f, kind.shaderSettings.GetNoiseRemap()(0.7f));
}

TEST(DecorationDrawer, AffectorsTintAsTheyBendAndTheTintFadesAsTheyRegrow) {
    VoxelDecorationSettings kind = Everywhere();
    kind.shaderSettings.Affector = true;
    kind.shaderSettings.AffectorColor = true;
    kind.shaderSettings.AffectorRegenSpeed = 0.25f;
    DecorationChunk chunk = Face(kind);
    // The affector sits on a corner of the face, so part of the instances are in its reach and the
    // rest are not. Its red of 1 makes the tint easy to read.
    const AffectorInRange car{{0, 4, 0}, {1, 1, 0, 1}, 2};
    chunk.Update(std::span(&car, 1));
    DecorationDrawer& drawer = chunk.drawers[0];
    int tinted = 0;
    for (int i = 0; i < drawer.InstancesCount(); ++i)
        if (drawer.AffectorValues()[i] > 0) {
            // One update moves the tint a tenth of the way from none to the affector's colour: 0.1
            // x 1.
            EXPECT_NEAR(0.1f, drawer.AffectorColors()[i].x, 1e-5f);
            ++tinted;
        } else {
            EXPECT_EQ(engine::Vector4(0), drawer.AffectorColors()[i]);
        }
    // Both bounds matter: without them the loop above would also pass if no instance or every
    // instance had been reached.
    ASSERT_GT(tinted, 0);
    ASSERT_LT(tinted, 100);

    // Rebuilding keeps each instance's value and tint under its own key.
    const std::vector<float> before(drawer.AffectorValues().begin(), drawer.AffectorValues().end());
    chunk.Rebuild(Vector3(0), engine::Quaternion(1, 0, 0, 0));
    // The old values were copied out beforehand, because the rebuild fills the drawer's arrays
    // again. The drawer is also looked up afresh here.
    EXPECT_EQ(before,
              std::vector<float>(chunk.drawers[0].AffectorValues().begin(), chunk.drawers[0].AffectorValues().end()));

    // An empty span means that no affector is near, so the tint fades by a tenth of what it has:
    // 0.1 x 0.9 = 0.09.
    chunk.Update({});
    for (int i = 0; i < chunk.drawers[0].InstancesCount(); ++i) {
        if (chunk.drawers[0].AffectorValues()[i] > 0) {
            EXPECT_NEAR(0.09f, chunk.drawers[0].AffectorColors()[i].x, 1e-5f) << "10 % back towards none";
        }
    }
}

TEST(DecorationProcessor, ThePassesKeepToTheTargetFrameRate) {
    // The results match the whole milliseconds of a frame less one, never below zero: 1000 / 60
    // gives 16 and so 15, 1000 / 30 gives 33 and so 32, and 5000 frames per second leave nothing
    // to sleep.
    EXPECT_EQ(15, VoxelDecorationProcessor::PassSleep(60));
    EXPECT_EQ(32, VoxelDecorationProcessor::PassSleep(30));
    EXPECT_EQ(0, VoxelDecorationProcessor::PassSleep(5000));
}

class DecorationProcessorTest : public engine::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        RegisterGameTypes();
    }
    void TearDown() override {
        // The quality settings are static, so a distance set by one test would otherwise carry
        // over into the next.
        DevicePerformanceSettings::activeQualitySettings = {};
        EngineTest::TearDown();
    }
};

TEST_F(DecorationProcessorTest, WithoutADecorationDistanceTheProcessorRemovesItself) {
    DevicePerformanceSettings::activeQualitySettings.DecorationMaxDistance = 0;
    engine::SceneObject::Create("Decorations").AddComponent<VoxelDecorationProcessor>();
    RunFrames(2);
    // The whole object has gone, not just the component.
    EXPECT_FALSE(engine::Scenes::FindObject("Decorations"));
}

TEST_F(DecorationProcessorTest, ARunningProcessorKeepsItsControllersAndStopsCleanly) {
    DevicePerformanceSettings::activeQualitySettings.DecorationMaxDistance = 80;
    auto& object = engine::SceneObject::Create("Decorations");
    object.AddComponent<VoxelDecorationProcessor>();
    VoxelDecorationProcessor::EnableAffectors();
    RunFrames(5);
    ASSERT_TRUE(VoxelDecorationProcessor::Exists());
    EXPECT_EQ(80, VoxelDecorationProcessor::Instance()->DecorMaxDistance());
    const auto config = std::make_shared<VoxelDecorationConfig>();
    VoxelDecorationController& controller = VoxelDecorationProcessor::GetConfigController(config);
    // The addresses are compared: asking again with the same config must give the same controller,
    // not an equal copy.
    EXPECT_EQ(&controller, &VoxelDecorationProcessor::GetConfigController(config));
    // A controller without chunks does not count as decoration; the registration below is what
    // changes the answer.
    EXPECT_FALSE(VoxelDecorationProcessor::IsDecorated());
    auto chunk = std::make_shared<DecorationChunk>();
    controller.RegisterChunk(chunk, {});
    EXPECT_TRUE(VoxelDecorationProcessor::IsDecorated());
    // Registering also links the chunk back to its controller.
    EXPECT_EQ(&controller, chunk->controller);
    RunFrames(3);

    object.SetActive(false);
    // Deactivating is enough to release the affectors; the processor itself lasts until its object
    // is destroyed.
    EXPECT_FALSE(VoxelDecorationProcessor::AffectorsExist());
    // The controller reference is not used beyond this point, because the registry it came from is
    // emptied along with the processor.
    engine::DestroyImmediately(engine::Ref<engine::SceneObject>(object));
    RunFrames(1);
    EXPECT_FALSE(VoxelDecorationProcessor::Exists());
    EXPECT_FALSE(VoxelDecorationProcessor::IsDecorated()) << "the registry goes with the processor";
}

} // namespace
} // namespace holdvane
