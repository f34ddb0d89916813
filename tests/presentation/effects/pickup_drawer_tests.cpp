/*
 * Tests how pickups and cloud puffs are sized, placed and culled, mostly as plain arithmetic
 * without a scene. Frame carries one slot's state from step to step, and the tests read size,
 * height or emptiness from the matrix each step returns. The scene fixture covers what needs a
 * live drawer: handing out slots, releasing them and starting over.
 */
#include "engine/math/quaternion.h"
#include "engine/scene/scene_object.h"
#include "game_types.h"
#include "presentation/effects/power_up_processor.h"
#include "support/engine_test.h"

#include <cmath>

namespace holdvane {
namespace {

using engine::Matrix4;
using engine::Vector3;
using Slot = PowerUpProcessor::SlotState;

/// The drawn size of a matrix: the length of its first column.
float Size(const Matrix4& m) {
    return engine::Length(Vector3(m[0]));
}
// Matrices are indexed by column, so m[3] is the translation and its second entry the height.
float Height(const Matrix4& m) {
    return m[3][1];
}
// The comparison is exact on purpose: a pickup at the minimum size of 0.0001 still counts as
// drawn.
bool Zero(const Matrix4& m) {
    return m == Matrix4(0.f);
}

/// A camera at the origin looking along z, and a pickup straight ahead.
struct Frame {
    Slot state = PowerUpProcessor::Growing;
    float progress = 0;
    float elapsed = 0;
    Vector3 position{0, 0, 20};
    float phase = 0;

    /// One frame of 1/60 s, as the drawer steps it.
    Matrix4 Step() {
        constexpr float delta = 1.f / 60;
        elapsed += delta;
        // Steps of 4 * delta add up to 1 in 15 frames, a quarter of a second.
        return PowerUpProcessor::AnimateSlot(state, progress, position, {}, phase, 4 * delta, 2 * elapsed, {},
                                             Vector3{0}, engine::Axis::forward);
    }
};

TEST(PickupDrawer, APickupWaitsAtTheMinimumSizeThenGrowsToFourInHalfASecond) {
    Frame frame;
    Matrix4 m;
    while (frame.elapsed < 0.3f)
        m = frame.Step();
    EXPECT_FLOAT_EQ(Size(m), 0.0001f);
    while (frame.elapsed < 0.55f)
        m = frame.Step();
    EXPECT_EQ(frame.state, PowerUpProcessor::Shown);
    EXPECT_FLOAT_EQ(Size(m), PowerUpProcessor::drawnSize);
}

TEST(PickupDrawer, AReleasedPickupSwellsALittleAndIsGoneAQuarterSecondLater) {
    Frame frame{PowerUpProcessor::Shrinking, 1};
    float largest = 0;
    Matrix4 m;
    // 14 frames make 0.233 s, so the loop takes a fifteenth step, to 0.25 s, and the pickup must
    // still be drawn there.
    while (frame.elapsed < 0.24f) {
        m = frame.Step();
        largest = std::max(largest, Size(m));
    }
    EXPECT_NEAR(largest, 1.1f * PowerUpProcessor::drawnSize, 0.05f);
    EXPECT_FALSE(Zero(m));
    while (frame.elapsed < 0.3f)
        m = frame.Step();
    EXPECT_TRUE(Zero(m));
    EXPECT_EQ(frame.state, PowerUpProcessor::Free);
}

TEST(PickupDrawer, DistanceFadesThenCullsAndSoDoesTheViewCone) {
    struct Case {
        Vector3 position;
        float size; ///< -1 for a zero matrix
    };
    // The size at 310 fits a fade from 300 to 350 m: (350 - 310) / 50 = 0.8, put through BackIn.
    // At 320 the pickup rests at the minimum size, and only past the fade does the matrix become
    // zero. The points at z = -20 and at x = 20, z = 1 are near enough but outside the view cone.
    for (const Case& c : {Case{{0, 0, 310}, 4 * PowerUpProcessor::BackIn(0.8f)}, Case{{0, 0, 320}, 0.0001f},
                          Case{{0, 0, 351}, -1}, Case{{0, 0, -20}, -1}, Case{{20, 0, 1}, -1}, Case{{0, 0, 200}, 4}}) {
        Frame frame{PowerUpProcessor::Shown, 1};
        frame.position = c.position;
        const Matrix4 m = frame.Step();
        if (c.size < 0)
            EXPECT_TRUE(Zero(m)) << c.position.x << "," << c.position.z;
        else
            EXPECT_NEAR(Size(m), c.size, 1e-3f) << c.position.z;
    }
}

TEST(PickupDrawer, PickupsBobAroundThreeAndAHalfUnitsEachInItsOwnPhase) {
    Frame a{PowerUpProcessor::Shown, 1};
    Frame b{PowerUpProcessor::Shown, 1};
    b.phase = 1.5f;
    float low = 100, high = -100;
    bool apart = false;
    // In 240 frames, 4 s, the time passed as 2 * elapsed reaches 8, more than the 6.28 of a full
    // sine period, so both extremes are met.
    for (int i = 0; i < 240; ++i) {
        const float ha = Height(a.Step());
        const float hb = Height(b.Step());
        low = std::min(low, ha);
        high = std::max(high, ha);
        apart = apart || std::abs(ha - hb) > 0.5f;
    }
    EXPECT_NEAR(low, 2.5f, 0.01f);
    EXPECT_NEAR(high, 4.5f, 0.01f);
    EXPECT_TRUE(apart);
}

class PickupDrawerScene : public engine::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        RegisterGameTypes();
        drawer = engine::SceneObject::Create("Pickups").AddComponent<PowerUpProcessor>();
    }
    engine::Ref<PowerUpProcessor> drawer;
};

TEST_F(PickupDrawerScene, SlotsGoRoundARingAStaleReleaseIsIgnoredAndAResetStartsAtSlotZero) {
    auto& pickup = engine::SceneObject::Create("Pickup").GetTransform();
    const auto first = drawer->GetVisualHandler(pickup, {1, 0, 0, 1}, {});
    EXPECT_EQ(first->index, 0);
    // With the first call this takes every slot once, so the next request has to wrap round to
    // slot 0.
    for (int i = 1; i < PowerUpProcessor::objectCount; ++i)
        drawer->GetVisualHandler(pickup, {1, 0, 0, 1}, {});
    const auto taker = drawer->GetVisualHandler(pickup, {0, 1, 0, 1}, {});
    EXPECT_EQ(taker->index, 0);
    // The first pickup's handle is stale: its release leaves the new owner growing.
    drawer->ReleaseHandler(first);
    EXPECT_EQ(drawer->State(0), PowerUpProcessor::Growing);
    drawer->ReleaseHandler(taker);
    EXPECT_EQ(drawer->State(0), PowerUpProcessor::Shrinking);

    // The last request took slot 0, so without the reset the ring would go on to slot 1.
    drawer->Reset();
    EXPECT_EQ(drawer->HighestActive(), 0);
    EXPECT_EQ(drawer->GetVisualHandler(pickup, {1, 1, 1, 1}, {})->index, 0);
}

TEST(CloudField, NoiseBelowTheThresholdLeavesACellEmptyAndFullNoiseGivesAFlattenedPuff) {
    CloudProcessor clouds;
    const Vector3 ahead{0, 0, 100};
    EXPECT_TRUE(Zero(clouds.CellMatrix(ahead, 0.29f, {}, engine::Axis::forward)));
    // The threshold itself already passes: the size starts from 0 at 0.3 and reaches the full
    // scale at 1.
    EXPECT_FLOAT_EQ(Size(clouds.CellMatrix(ahead, 0.3f, {}, engine::Axis::forward)), 0);
    const Matrix4 full = clouds.CellMatrix(ahead, 1, {}, engine::Axis::forward);
    EXPECT_NEAR(Size(full), clouds.scale, 1e-3f);
    EXPECT_NEAR(engine::Length(Vector3(full[1])), 0.6f * clouds.scale, 1e-3f);
    EXPECT_TRUE(Zero(clouds.CellMatrix({0, 0, 660}, 1, {}, engine::Axis::forward)));
    EXPECT_NEAR(Size(clouds.CellMatrix({0, 0, 625}, 1, {}, engine::Axis::forward)), clouds.scale * 0.5f, 1e-2f);
}

} // namespace
} // namespace holdvane
