/*
 * Checks how ActionFocus turns queued targets and enabled ActionFocusEntry components into members
 * of a camera target group. Both tests build a VoxelCollector and a rig holding the group and the
 * focus, then add targets, run frames and look the transforms up in the group. A negative index
 * from FindMember means that the transform is not a member.
 */
#include "engine/animation/virtual_camera.h"
#include "engine/scene/scene_object.h"
#include "game_types.h"
#include "presentation/cameras/cabin_elements.h"
#include "support/engine_test.h"
#include "vehicle/aids/action_focus_entry.h"
#include "voxel/scheduling/voxel_collector.h"

namespace holdvane {
namespace {

class ActionFocusTest : public engine::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        RegisterGameTypes();
    }
};

TEST_F(ActionFocusTest, ActiveEntriesJoinTheGroupWeightedAndTheOldestExpiresOneAFrame) {
    engine::SceneObject::Create("VoxelCollector").AddComponent<VoxelCollector>();
    auto& rig = engine::SceneObject::Create("Rig");
    auto& group = rig.AddComponent<engine::CameraTargetGroup>();
    auto& focus = rig.AddComponent<ActionFocus>([&](ActionFocus& f) { f.TargetGroup = group; });
    auto& a = engine::SceneObject::Create("A").GetTransform();
    auto& b = engine::SceneObject::Create("B").GetTransform();
    auto& c = engine::SceneObject::Create("C").GetTransform();
    // The callback's 3 multiplies the base weight of 2, which gives the 6 expected below.
    focus.AddFocusTarget(a, 2, 5, 0.5f, [](float) { return 3.f; });
    focus.AddFocusTarget(b, 1, 5, 0.5f);
    // This target is queued like the others but switched off, so it must stay out of the group.
    focus.AddFocusTarget(c, 1, 5, 0.5f)->Active = false;
    RunFrames(1);
    ASSERT_GE(group.FindMember(a), 0);
    EXPECT_FLOAT_EQ(group.targets[static_cast<std::size_t>(group.FindMember(a))].weight, 6);
    EXPECT_GE(group.FindMember(b), 0);
    EXPECT_LT(group.FindMember(c), 0);
    const float start = VoxelCollector::Time();
    // Waiting past half a second on the collector's clock outlives the targets added above. They
    // still leave one per frame, so the queue is compared with its length just before rather than
    // with a fixed number.
    ASSERT_TRUE(RunUntil([&] { return VoxelCollector::Time() > start + 0.5f; }, 2));
    const int before = focus.QueueSize();
    RunFrames(1);
    EXPECT_EQ(focus.QueueSize(), before - 1);
    RunFrames(1);
    EXPECT_EQ(focus.QueueSize(), before - 2);
}

TEST_F(ActionFocusTest, AnEntryIsAFocusTargetWhileEnabled) {
    engine::SceneObject::Create("VoxelCollector").AddComponent<VoxelCollector>();
    auto& rig = engine::SceneObject::Create("Rig");
    auto& group = rig.AddComponent<engine::CameraTargetGroup>();
    rig.AddComponent<ActionFocus>([&](ActionFocus& f) { f.TargetGroup = group; });
    auto& car = engine::SceneObject::Create("Car");
    auto& entry = car.AddComponent<ActionFocusEntry>([](ActionFocusEntry& e) { e.Weight = 2; });
    RunFrames(1);
    ASSERT_GE(group.FindMember(car.GetTransform()), 0);
    EXPECT_FLOAT_EQ(group.targets[static_cast<std::size_t>(group.FindMember(car.GetTransform()))].weight, 2);
    EXPECT_FLOAT_EQ(group.targets[static_cast<std::size_t>(group.FindMember(car.GetTransform()))].radius, 5);
    // The component stays on the car, so switching it off has to be enough to take the car out of
    // the group.
    entry.SetEnabled(false);
    RunFrames(1);
    EXPECT_LT(group.FindMember(car.GetTransform()), 0);
}

} // namespace
} // namespace holdvane
