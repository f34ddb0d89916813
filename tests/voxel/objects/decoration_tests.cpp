/*
 * Builds decoration chunks from a single hand-made face and counts what gets placed on it, then
 * checks which affectors a voxel manager finds in its reach. The chunk tests need no scene: a
 * helper initialises a chunk, gives it the face and rebuilds it, and each kind of decoration gets
 * the drawer with its own index. The manager test runs in a scene, because affectors are
 * components that can be switched off.
 */
#include "engine/scene/scene_object.h"
#include "game_types.h"
#include "support/engine_test.h"
#include "voxel/objects/decorations/decoration_affector.h"
#include "voxel/objects/decorations/decoration_chunk.h"
#include "voxel/objects/manager/voxel_manager.h"

#include <gtest/gtest.h>

namespace holdvane {
namespace {

using engine::Vector3;

/// A kind that takes every sample.
VoxelDecorationSettings Everywhere() {
    // With every sample accepted, the counts in the tests follow from the grid, the limits and the
    // blocking alone.
    VoxelDecorationSettings kind;
    kind.minThreshold = -2;
    kind.maxThreshold = 2;
    return kind;
}

/// One chunk with the given kinds and density, and one face facing +z with diagonal (4, 3, 0).
DecorationChunk Face(std::vector<VoxelDecorationSettings> kinds, VoxelDecorationDensitySettings density = {}) {
    DecorationChunk chunk;
    chunk.config = std::make_shared<VoxelDecorationConfig>();
    chunk.config->densitySettings = density;
    chunk.config->decorations = std::move(kinds);
    chunk.Init();
    // The face goes in after Init and before Rebuild, which is the step that samples the faces. It
    // is 4 long in x and 3 in y, so the full grid has 12 samples.
    chunk.planes.push_back({{10, 2, 6}, {4, 3, 0}, {0, 0, 1}, 5});
    chunk.Rebuild(Vector3(0), engine::Quaternion(1, 0, 0, 0));
    return chunk;
}

TEST(DecorationChunk, SamplesItsFacesOnTheGridOfItsDensity) {
    EXPECT_EQ(Face({Everywhere()}).drawers[0].InstancesCount(), 4 * 3);
    VoxelDecorationDensitySettings everyOther;
    // Of any four neighbouring columns two are even, so 2 * 3 = 6 samples remain wherever the face
    // begins.
    everyOther.xInterval = 2;
    EXPECT_EQ(Face({Everywhere()}, everyOther).drawers[0].InstancesCount(), 2 * 3) << "even x only";

    VoxelDecorationSettings few = Everywhere();
    few.maxLimit = 5;
    EXPECT_EQ(Face({few}).drawers[0].InstancesCount(), 5);

    VoxelDecorationSettings wide = Everywhere();
    // An instance two wide uses up two columns, which leaves 4 / 2 = 2 places in each of the 3
    // rows.
    wide.xSize = 2;
    EXPECT_EQ(Face({wide}).drawers[0].InstancesCount(), 2 * 3) << "room for two more samples along x";
}

// Kinds are placed in the order of the list. The first one takes all 12 samples and blocks them,
// so the second finds none; without the flag both kinds stand on the same 12.
TEST(DecorationChunk, ABlockingKindKeepsItsSamplesFromTheKindsAfterIt) {
    VoxelDecorationSettings blocking = Everywhere();
    blocking.blockPosition = true;
    const DecorationChunk blocked = Face({blocking, Everywhere()});
    EXPECT_EQ(blocked.drawers[0].InstancesCount(), 12);
    EXPECT_EQ(blocked.drawers[1].InstancesCount(), 0);
    const DecorationChunk shared = Face({Everywhere(), Everywhere()});
    EXPECT_EQ(shared.drawers[1].InstancesCount(), 12);
}

TEST(DecorationChunk, InstancesRiseNearAnAffectorAndFallBackOnceItLeaves) {
    VoxelDecorationSettings bending = Everywhere();
    bending.shaderSettings.Affector = true;
    bending.shaderSettings.AffectorSpeed = 0.5f;
    bending.shaderSettings.AffectorRegenSpeed = 0.25f;
    DecorationChunk chunk = Face({bending});
    // A reach of 100 covers the whole face, so all 12 instances rise together. Each Update is one
    // step: 0.5 and then 1 on the way up, then 0.75, 0.5, 0.25 and 0 once the list of affectors is
    // empty.
    const AffectorInRange near{{11, 3, 6}, engine::Vector4(0), 100};
    chunk.Update(std::span(&near, 1));
    chunk.Update(std::span(&near, 1));
    for (const float value : chunk.drawers[0].AffectorValues().first(12))
        EXPECT_FLOAT_EQ(value, 1);
    for (int pass = 0; pass < 4; ++pass)
        chunk.Update({});
    for (const float value : chunk.drawers[0].AffectorValues().first(12))
        EXPECT_FLOAT_EQ(value, 0);
}

class DecorationHookTest : public engine::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        RegisterGameTypes();
    }
};

TEST_F(DecorationHookTest, ManagersAreNotDecoratedAndFindOnlyTheAffectorsWhoseReachMeetsTheirBox) {
    VoxelManager& manager = engine::SceneObject::Create("Chunk").AddComponent<VoxelManager>();
    EXPECT_FALSE(manager.Decorated());
    manager.AddDecorationSurface(0xFF, 1, Vector3(0), {1, 0, 0}, {0, 1, 0});
    EXPECT_TRUE(manager.Decorations()->chunks.empty()) << "nothing collects faces";

    {
        // The bounding box is guarded by the decorations' mutex. The inner block ends the lock
        // before the manager is called again, as a std::mutex must not be locked twice by one
        // thread.
        const std::lock_guard lock(manager.Decorations()->mutex);
        manager.Decorations()->minBoundingBox = Vector3(0);
        manager.Decorations()->maxBoundingBox = Vector3(16);
    }
    auto& near = engine::SceneObject::Create("Near");
    near.GetTransform().SetPosition({30, 8, 8});
    near.AddComponent<DecorationAffector>(); // reach 18 meets the box at x 12
    auto& far = engine::SceneObject::Create("Far");
    // Its reach ends at 40 - 18 = 22, short of the box's side at x 16. Both affectors lie within
    // the box in y and z, so x alone decides.
    far.GetTransform().SetPosition({40, 8, 8});
    far.AddComponent<DecorationAffector>();
    RunFrames(1);
    manager.UpdateAffectorsInRange();
    ASSERT_EQ(manager.Affectors().size(), 1u);
    EXPECT_EQ(manager.Affectors()[0].position.x, 30);

    near.SetActive(false);
    manager.UpdateAffectorsInRange();
    EXPECT_TRUE(manager.Affectors().empty()) << "a disabled affector leaves the list";
}

} // namespace
} // namespace holdvane
