#include "engine/scene/scene_object.h"
#include "game_types.h"
#include "presentation/effects/state_animator.h"
#include "support/engine_test.h"
#include "voxel/objects/palette/color_palette.h"
#include "voxel/objects/states/state_cache.h"
#include "voxel/scheduling/voxel_collector.h"
#include "voxel/storage/chunk.h"
#include "voxel/storage/volume.h"

#include <array>
#include <string>
#include <vector>

namespace holdvane {
namespace {

/// An 8-voxel volume with a state animator, and a scene state cache whose states A, B and C are one voxel each, of
/// colour 1, 2 and 3.
class StateAnimatorTest : public engine::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        RegisterGameTypes();
        engine::SceneObject::Create("VoxelCollector").AddComponent<VoxelCollector>([](VoxelCollector& collector) {
            collector.colorsConfig = ColorPalette::Default();
        });
        VoxelCollector::Recollect();
        cache = &engine::SceneObject::Create("StateCache").AddComponent<StateCache>();
        for (std::uint8_t colour = 1; colour <= 3; ++colour)
            cache->AddToStateCache({1}, {colour}, true, true, {1, 1, 1}, {0, 0, 0}, "State", "Default");
        VolumeConfig settings;
        settings.xSize = settings.ySize = settings.zSize = 8;
        volume = &Volume::Setup(settings, {}, {}, false, false);
        for (const auto& chunk : volume->Chunks())
            chunk->Initiate();
    }
    StateAnimator& Animator(std::vector<AnimSequence> sequences) {
        return volume->Object().AddComponent<StateAnimator>(
            [&](StateAnimator& a) { a.sequences = std::move(sequences); });
    }
    static AnimSequence Sequence(bool loop, bool pingPong) {
        AnimSequence sequence;
        sequence.isActive = true;
        sequence.loop = loop;
        sequence.pingPong = pingPong;
        sequence.startX = 2;
        sequence.cacheStateIndexes = {0, 1, 2};
        sequence.statesDurations = {1, 1, 1};
        return sequence;
    }
    /// The state written at each write of the first sequence, one letter a write, over `seconds` of play.
    std::string Played(float seconds) {
        const StateAnimator& animator = *volume->Object().GetComponent<StateAnimator>();
        std::string played;
        float lastUpdate = 0;
        for (float t = 0; t < seconds; t += 1.f / 60) {
            RunFrames(1);
            const float update = animator.sequences->front().lastUpdate;
            if (update != lastUpdate)
                played += static_cast<char>('A' + volume->GetColor(2, 0, 0) - 1);
            lastUpdate = update;
        }
        return played;
    }

    StateCache* cache = nullptr;
    Volume* volume = nullptr;
};

TEST_F(StateAnimatorTest, ASequenceWritesItsStatesASecondApartThenStopsAndStartsItsFollower) {
    AnimSequence follower = Sequence(false, false);
    follower.isActive = false;
    follower.startX = 5;
    AnimSequence first = Sequence(false, false);
    first.triggerWhenDone = true;
    first.triggerIndex = 1;
    StateAnimator& animator = Animator({first, follower});
    RunFrames(1);
    // A sequence that never ran writes its first state as soon as a second of game time has gone.
    RunSeconds(1.1f);
    EXPECT_EQ(volume->GetColor(2, 0, 0), 1);
    EXPECT_EQ(volume->GetValue(2, 0, 0), 1);
    RunSeconds(1);
    EXPECT_EQ(volume->GetColor(2, 0, 0), 2);
    RunSeconds(1);
    EXPECT_EQ(volume->GetColor(2, 0, 0), 3);
    const AnimSequence& done = animator.sequences->front();
    EXPECT_FALSE(done.isActive);
    EXPECT_EQ(done.currentIndex, 0);
    // The follower never ran either: its first state goes in at once.
    EXPECT_TRUE((*animator.sequences)[1].isActive);
    EXPECT_EQ(volume->GetColor(5, 0, 0), 1);
    RunSeconds(1);
    EXPECT_EQ(volume->GetColor(5, 0, 0), 2);
}

TEST_F(StateAnimatorTest, ALoopingPingPongPlaysItsEndStateAgainAfterEachTurn) {
    Animator({Sequence(true, true)});
    EXPECT_EQ(Played(9.5f), "ABCCBAABC");
}

TEST_F(StateAnimatorTest, TheSequencesSurviveInTextAndBrokenOnesStopWithAnError) {
    {
        AnimSequence broken = Sequence(false, false);
        broken.cacheStateIndexes = {7};
        broken.statesDurations = {0};
        StateAnimator& animator = Animator({broken, AnimSequence{}});
        RunFrames(2);
        EXPECT_FALSE(animator.sequences->front().isActive);
        EXPECT_TRUE(log.Contains("finds no state 7"));
        // Kept as text when the animator goes, as a scene stores it; the memory lasts to the frame's end.
        engine::DestroyImmediately(animator);
        const std::string text = animator.binarySequences;
        EXPECT_FALSE(text.empty());
        auto& again = engine::SceneObject::Create("Again").AddComponent<StateAnimator>(
            [&](StateAnimator& a) { a.binarySequences = text; });
        RunFrames(1);
        ASSERT_TRUE(again.sequences);
        ASSERT_EQ(again.sequences->size(), 2u);
        EXPECT_EQ(again.sequences->front().cacheStateIndexes, std::vector<int>{7});
        EXPECT_EQ((*again.sequences)[1].name, "New Sequence");
    }
    auto& garbled = engine::SceneObject::Create("Garbled").AddComponent<StateAnimator>(
        [](StateAnimator& a) { a.binarySequences = "not base64 at all!"; });
    RunFrames(1);
    EXPECT_FALSE(garbled.sequences);
    EXPECT_TRUE(log.Contains("cannot be read"));
    log.Take(engine::LogLevel::Error);
}

TEST_F(StateAnimatorTest, AStateWhoseSizesMultiplyPastAnIntIsRefusedAndNothingIsWritten) {
    // 65536 x 65536 x 1 wraps round to no voxels at all in an int, 2^21 x 2^21 x 2^22 in 64 bits, and the state's one
    // byte would then pass for the block.
    for (const std::array<int, 3> size : {std::array{65536, 65536, 1}, std::array{1 << 21, 1 << 21, 1 << 22}}) {
        SCOPED_TRACE(size[2]);
        VoxelState damaged = cache->GetState(0)->Clone();
        damaged.xSize = size[0], damaged.ySize = size[1], damaged.zSize = size[2];
        cache->OverwriteState(std::move(damaged), 0);
        AnimSequence sequence = Sequence(false, false);
        sequence.cacheStateIndexes = {0};
        sequence.statesDurations = {1};
        StateAnimator& animator = Animator({sequence});
        RunFrames(1);
        RunSeconds(1.1f);
        EXPECT_TRUE(log.Contains("holds fewer voxels than its size"));
        EXPECT_EQ(volume->GetColor(2, 0, 0), 0);
        log.Take(engine::LogLevel::Error);
        engine::DestroyImmediately(animator);
    }
}

} // namespace
} // namespace holdvane
