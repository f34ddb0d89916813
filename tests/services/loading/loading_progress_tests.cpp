/*
 * Checks how a scene becomes active through a marker object, which scenes are bundled, how the
 * loading value moves and how the spinner's fragments are shaded. The loading value is followed
 * through its change event and, for the rebuild phase, through the length of VoxelCollector's
 * queue. That test therefore needs a collector in the scene and fills the queue by hand before
 * each countdown. The spinner is looked at right after Init, without running a frame.
 */
#include "engine/canvas/image.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "game_types.h"
#include "services/loading/loading_bar.h"
#include "services/loading/loading_utility.h"
#include "services/loading/scenes_in_bundles.h"
#include "support/engine_test.h"
#include "voxel/scheduling/voxel_collector.h"
#include "voxel/storage/chunk_data.h"

#include <gmock/gmock.h>

namespace holdvane {
namespace {

class LoadingTest : public engine::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        RegisterGameTypes();
        // The value is static, and since it otherwise only rises, a height reached in one test
        // would hide lower values in the next.
        LoadingUtility::Reset();
    }
};

TEST_F(LoadingTest, AnObjectMarkedSoMakesItsSceneTheActiveOneWhenItStarts) {
    engine::Scene& menu = engine::Scenes::Create("menu_first");
    engine::Scene& arena = engine::Scenes::Create("arena_beside");
    engine::Scenes::SetActive(menu);
    engine::SceneObject& marker = engine::SceneObject::Create("Marker");
    // The component activates the scene that its object is in, so the marker has to be in the
    // arena before it starts. The assertion below shows that adding the component is not yet
    // enough.
    engine::Scenes::Move(marker, arena);
    marker.AddComponent<SetSceneAsActive>();
    ASSERT_NE(&engine::Scenes::Active(), &arena);
    RunFrames(2);
    EXPECT_EQ(&engine::Scenes::Active(), &arena);
}

TEST(ScenesInBundlesTest, TheBundledSceneriesAreTheFiveGameScenesInTheirOrder) {
    // ElementsAre compares both order and number, so a swapped, missing or additional scene fails
    // here.
    EXPECT_THAT(ScenesInBundles::names, testing::ElementsAre("game_LasVegas", "game_NewYorkTimesSquare",
                                                             "game_WinterHills", "game_Trellwick", "game_LakeSide"));
}

TEST_F(LoadingTest, TheValueOnlyRisesAndRaisesOnChange) {
    std::vector<int> seen;
    // A local struct cannot use the test's local variables, so it is given a pointer to the list.
    struct Listener : engine::Tracked {
        std::vector<int>* seen;
        void On(std::int32_t value) { seen->push_back(value); }
    } listener;
    listener.seen = &seen;
    LoadingUtility::LoadingValueChanged.Add(&listener, &Listener::On);
    // 50 is a rise and is raised; 30 is lower and ignored; the second 50 changes nothing. Reset is
    // the way back down and raises 0, which leaves {50, 0}.
    LoadingUtility::SetLoadingValue(50);
    LoadingUtility::SetLoadingValue(30);
    LoadingUtility::SetLoadingValue(50);
    LoadingUtility::Reset();
    EXPECT_EQ(seen, (std::vector<int>{50, 0}));
}

TEST_F(LoadingTest, TheRebuildPhaseMovesFromFiftyTowardsAHundred) {
    engine::SceneObject::Create("VoxelCollector").AddComponent<VoxelCollector>([](VoxelCollector& collector) {
        collector.rebuildType = RebuildType::Coroutine;
    });
    std::vector<std::shared_ptr<ChunkData>> chunks;
    // Counts the vector, not the collector's queue, so the two have to be emptied together, as the
    // loop below does.
    const auto queue = [&](int count) {
        while (static_cast<int>(chunks.size()) < count) {
            chunks.push_back(std::make_shared<ChunkData>());
            VoxelCollector::AddMeToRebuildQueue(chunks.back());
        }
    };
    LoadingUtility::StartRebuildCountdown(0);
    EXPECT_EQ(LoadingUtility::LoadingValue(), 50) << "a start of 0 counts as 1";

    struct Case {
        int queued, expected;
    };
    // The results fit 50 + 50 * (1 - (queued + 1) / start), cut to a whole number. With a start of
    // 100, 99 queued gives 50, 49 gives 75 and an empty queue gives 99.5, so 99; the phase does
    // not reach 100 here. The start of 1 above with nothing queued gives 50 in the same way.
    for (const Case c : {Case{99, 50}, Case{49, 75}, Case{0, 99}}) {
        LoadingUtility::Reset();
        VoxelCollector::Recollect(); // empties the queues
        chunks.clear();
        queue(c.queued);
        ASSERT_EQ(VoxelCollector::GetQueuedActionsCount(), c.queued);
        LoadingUtility::StartRebuildCountdown(100);
        EXPECT_EQ(LoadingUtility::LoadingValue(), c.expected) << c.queued;
    }
}

TEST_F(LoadingTest, TheSpinnersTrailFadesTowardsItsEnd) {
    engine::SceneObject& root = engine::SceneObject::Create("Spinner");
    std::vector<engine::Ref<LoadingFragment>> fragments;
    for (int i = 0; i < 8; ++i) {
        engine::SceneObject& child = engine::SceneObject::Create("Fragment", root.GetTransform());
        child.AddComponent<engine::Image>();
        fragments.push_back(child.AddComponent<LoadingFragment>());
    }
    LoadingHandler& handler = root.AddComponent<LoadingHandler>([&](LoadingHandler& h) {
        h.fragments = fragments;
        h.rotationSpeed = 0; // keeps the head still at 0 for the look
    });
    handler.Init();
    // Head at 0, trail half a turn behind it (0.875 down to 0.5): alpha grows from just behind the head towards
    // the trail's end; the other half turn is dark.
    std::vector<float> alphas;
    // Fragment i sits at i / 8 of the turn, and its alpha is twice its distance behind the head: 7
    // gives 2 * 0.125 = 0.25 and 5 gives 0.75. Fragment 4, exactly half a turn away, is already
    // dark.
    for (const auto& fragment : fragments)
        alphas.push_back(fragment->Alpha());
    for (int i = 0; i <= 4; ++i)
        EXPECT_FLOAT_EQ(alphas[i], 0.f) << i;
    EXPECT_FLOAT_EQ(alphas[7], 0.25f);
    EXPECT_FLOAT_EQ(alphas[6], 0.5f);
    EXPECT_FLOAT_EQ(alphas[5], 0.75f);
}

} // namespace
} // namespace holdvane
