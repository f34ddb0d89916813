#include "app/agents/remote_prefs_agent.h"
#include "app/widgets/animator_behaviour.h"
#include "app/widgets/debug_utility.h"
#include "app/widgets/device_fit.h"
#include "app/widgets/interval_action.h"
#include "app/widgets/util.h"
#include "app/widgets/util_components.h"
#include "engine/core/time.h"
#include "engine/engine.h"
#include "engine/reflect/type_builder.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/skinned_mesh_renderer.h"
#include "engine/render/window.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "game_types.h"
#include "services/remoteconfig/remote_parameters.h"
#include "support/engine_test.h"

#include <gmock/gmock.h>

namespace holdvane {

/// Counts what a state machine's behaviours tell it.
class CountingStateAnimator : public engine::Component, public IStateAnimator {
public:
    AnimatorBehaviour* CurrentAnimatorBehaviour() const override { return current; }
    void SetAnimatorBehaviour(AnimatorBehaviour* behaviour) override { current = behaviour; }
    void StateAnimatorInitialized() override { ++initialized; }

    AnimatorBehaviour* current = nullptr;
    int initialized = 0;

    static void Describe(engine::TypeBuilder<CountingStateAnimator>& type) { type.Base<engine::Component>(); }
};

namespace {

class UtilityTest : public engine::EngineTest {
protected:
    void SetUp() override {
        RegisterGameTypes();
        engine::TypeRegistry::Add<CountingStateAnimator>();
        EngineTest::SetUp();
    }
};

TEST_F(UtilityTest, ScreenClassesFollowBothSides) {
    struct Case {
        engine::Vector2 size;
        bool hd, big;
    };
    for (const Case& c : {Case{{1280, 720}, false, true}, Case{{1920, 1080}, true, true},
                          Case{{1024, 600}, false, false}, Case{{720, 1280}, false, true}}) {
        EXPECT_EQ(Util::IsScreenHD(c.size), c.hd) << c.size.x << "x" << c.size.y;
        EXPECT_EQ(Util::IsScreenBig(c.size), c.big) << c.size.x << "x" << c.size.y;
    }
    EXPECT_FALSE(Util::IsLoMemory(2048, 0)) << "a device that reports no memory is not low on it";
    EXPECT_TRUE(Util::IsLoMemory(2048, 2048));
    EXPECT_FALSE(Util::IsLoMemory(2048, 3072));
}

TEST_F(UtilityTest, DeviceAdaptersChangeTheirObjectOnlyForTheirScreenClass) {
    struct Case {
        engine::Vector2Int size;
        bool active;                 ///< of an object kept for screens that are not HD
        engine::Vector3 scale, move; ///< of an object at scale (2, 2, 3) and at the origin
    };
    for (const Case& c : {Case{{1024, 600}, true, {3.2f, 3.2f, 1}, {0, 5, 0}}, Case{{1280, 720}, true, {2, 2, 3}, {}},
                          Case{{1920, 1080}, false, {2, 2, 3}, {}}}) {
        engine::Engine::System<engine::Window>().SetSize(c.size);
        engine::SceneObject& object = engine::SceneObject::Create("Fitted");
        object.GetTransform().SetLocalScale({2, 2, 3});
        // Authored as a template would be: the settings are in place before the object comes alive.
        object.SetActive(false);
        object.AddComponent<ScaleObjectToDevice>();
        object.AddComponent<MoveObjectOnDevice>().positionChangeVector = {0, 5, 0};
        object.SetActive(true);
        engine::SceneObject& kept = engine::SceneObject::Create("Kept");
        kept.AddComponent<EnableObjectForDevice>();
        RunFrames(1);
        EXPECT_EQ(kept.ActiveSelf(), c.active) << c.size.x;
        EXPECT_EQ(object.GetTransform().LocalScale(), c.scale) << c.size.x;
        EXPECT_EQ(object.GetTransform().Position(), c.move) << c.size.x;
        engine::Destroy(object);
        engine::Destroy(kept);
        RunFrames(1);
    }
}

TEST_F(UtilityTest, AnIntervalActionHappensEveryNthTimeAndNeverBelowOne) {
    IntervalAction action("EndGameBuyNextVehiclePopupSkippedCount",
                          RemoteParamName::END_GAME_BUY_NEXT_VEHICLE_POPUP_INTERVAL, 1);
    RemoteParametersUtility::ReceivedParameters({{"END_GAME_BUY_NEXT_VEHICLE_POPUP_INTERVAL", "3"}});
    std::vector<bool> answers;
    for (int i = 0; i < 6; ++i)
        answers.push_back(action.CanDoAction());
    EXPECT_THAT(answers, ::testing::ElementsAre(false, false, true, false, false, true));
    EXPECT_EQ(RemotePrefsAgent::GetInt(action.IntervalPrefName), 0);

    RemoteParametersUtility::ReceivedParameters({{"END_GAME_BUY_NEXT_VEHICLE_POPUP_INTERVAL", "0"}});
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE(action.CanDoAction());
    // Unreadable remote text: the default of every time.
    RemoteParametersUtility::ReceivedParameters({{"END_GAME_BUY_NEXT_VEHICLE_POPUP_INTERVAL", "often"}});
    EXPECT_TRUE(action.CanDoAction());
}

TEST_F(UtilityTest, WaitingForFramesResumesThatManyFramesLater) {
    engine::SceneObject& holder = engine::SceneObject::Create("Holder");
    auto& host = holder.AddComponent<CountingStateAnimator>();
    int resumed = -1;
    const int start = engine::Time::FrameCount();
    auto wait = [](int frames, int* at) -> engine::Routine {
        engine::Routine waiting = Util::WaitForFrames(frames);
        co_await waiting;
        *at = engine::Time::FrameCount();
    };
    host.StartRoutine(wait(2, &resumed));
    RunFrames(4);
    EXPECT_EQ(resumed - start, 2);
}

TEST_F(UtilityTest, ABehaviourBindsToTheStateAnimatorAboveItsAnimatorOnce) {
    engine::SceneObject& root = engine::SceneObject::Create("Tutorial");
    auto& above = root.AddComponent<CountingStateAnimator>();
    engine::SceneObject& middle = engine::SceneObject::Create("Rig", root.GetTransform());
    engine::SceneObject& below = engine::SceneObject::Create("Child", middle.GetTransform());
    auto& under = below.AddComponent<CountingStateAnimator>();
    auto& animator = middle.AddComponent<engine::Animator>();
    RunFrames(1);

    AnimatorBehaviour behaviour;
    int entered = 0;
    behaviour.StateEnter.Add(&behaviour, [&](const engine::AnimatorStateInfo&) { ++entered; });
    for (int i = 0; i < 3; ++i)
        behaviour.OnStateEnter(animator, {}, 0);
    EXPECT_EQ(entered, 3);
    EXPECT_EQ(above.initialized, 1);
    EXPECT_EQ(under.initialized, 0) << "the parent's is bound before a child's";
    EXPECT_EQ(above.current, &behaviour);

    // A second behaviour without subscribers raises nothing but still becomes the current one.
    AnimatorBehaviour silent;
    silent.OnStateEnter(animator, {}, 0);
    EXPECT_EQ(above.current, &silent);
}

TEST_F(UtilityTest, SkinnedBoundsMergeOnlyTheSkinnedRenderersFromTheFirstThatIsNotEmpty) {
    // A box from (0, -1, -1) to (2, 1, 1): centre (1, 0, 0), half size 1.
    auto box = std::make_shared<engine::Mesh>();
    const engine::Vector3 corners[]{{0, -1, -1}, {2, 1, 1}, {0, 1, 1}};
    const int triangle[]{0, 1, 2};
    box->SetVertices(corners);
    box->SetTriangles(triangle);
    engine::SceneObject& root = engine::SceneObject::Create("Root");
    root.AddComponent<engine::MeshRenderer>().SetMesh(box);
    root.GetTransform().SetPosition({0, 10, 0});
    // Without a mesh and at the world's origin its box is empty, so it cannot start the merge.
    engine::SceneObject& first = engine::SceneObject::Create("Empty", &root.GetTransform());
    first.AddComponent<engine::SkinnedMeshRenderer>();
    first.GetTransform().SetPosition({0, 0, 0});
    engine::SceneObject& second = engine::SceneObject::Create("Skinned", &root.GetTransform());
    second.AddComponent<engine::SkinnedMeshRenderer>().SetSharedMesh(box);
    second.GetTransform().SetPosition({0, 0, 0});

    const engine::Bounds skinned = Util::CalculateObjectBoundsSR(root);
    EXPECT_NEAR(glm::distance(skinned.center, engine::Vector3(1, 0, 0)), 0, 1e-4f);
    EXPECT_NEAR(glm::distance(skinned.extents, engine::Vector3(1, 1, 1)), 0, 1e-4f);
    // The plain form sees the root's mesh renderer alone.
    EXPECT_NEAR(Util::CalculateObjectBounds(root).center.y, 10, 1e-4f);
    const engine::Bounds none = Util::CalculateObjectBoundsSR(first);
    EXPECT_EQ(none.center, engine::Vector3(0, 0, 0));
    EXPECT_EQ(none.extents, engine::Vector3(0, 0, 0));
}

TEST_F(UtilityTest, DebugLinesOutlineTheBoxAtItsCentresDepthAndTheRectangleTopFirst) {
    using engine::Vector3;
    const auto box = DebugUtility::BoundsLines(engine::Bounds(Vector3(1, 2, 3), Vector3(2, 4, 6)));
    const std::array<DebugUtility::Segment, 5> expected{{{{2, 4, 3}, {0, 4, 3}},
                                                         {{2, 4, 3}, {2, 0, 3}},
                                                         {{0, 4, 3}, {0, 0, 3}},
                                                         {{0, 0, 3}, {2, 0, 3}},
                                                         {{0, 0, 0}, {2, 4, 6}}}};
    EXPECT_EQ(box, expected);
    const auto rect = DebugUtility::RectLines(engine::Rect{1, 2, 3, 4}, 5);
    const std::array<DebugUtility::Segment, 4> edges{
        {{{1, 6, 5}, {4, 6, 5}}, {{4, 6, 5}, {4, 2, 5}}, {{1, 6, 5}, {1, 2, 5}}, {{1, 2, 5}, {4, 2, 5}}}};
    EXPECT_EQ(rect, edges);
}

TEST_F(UtilityTest, TheRefresherTurnsItsOwnTransformOnceStartedAndComplainsWhenItMustSearch) {
    EditorRefresher::UpdateTransform();
    EXPECT_EQ(log.Take(engine::LogLevel::Error), std::vector<std::string>{"FOOOOOT"}) << "nothing to turn yet";
    engine::SceneObject& object = engine::SceneObject::Create("Refresher");
    object.AddComponent<EditorRefresher>();
    RunFrames(1);
    EditorRefresher::UpdateTransform();
    EditorRefresher::UpdateTransform();
    const engine::Quaternion expected =
        engine::FromEuler(engine::Vector3(1, 1, 1)) * engine::FromEuler(engine::Vector3(1, 1, 1));
    EXPECT_NEAR(std::abs(glm::dot(object.GetTransform().LocalRotation(), expected)), 1, 1e-5f);
    EXPECT_TRUE(log.Take(engine::LogLevel::Error).empty()) << "its own transform is kept from its start";
}

} // namespace
} // namespace holdvane
