/*
 * Checks keyframed curves and colour gradients, both of which are built from keys and then sampled
 * by time. The curve cases cover the shape between keys, what happens before the first and after
 * the last, and how editing keeps the keys in order. The gradient cases cover blending and stepped
 * colours. One case samples a shared constant curve from several threads.
 */
#include "engine/math/curve.h"
#include "engine/math/gradient.h"

#include <gtest/gtest.h>

#include <thread>

namespace engine {
namespace {

TEST(Curve, FollowsItsKeys) {
    const Curve linear = Curve::Linear(0, 0, 2, 4);
    EXPECT_FLOAT_EQ(linear.Evaluate(0.5f), 1);
    EXPECT_FLOAT_EQ(linear.Evaluate(2), 4);

    const Curve eased = Curve::EaseInOut(0, 0, 1, 1);
    EXPECT_FLOAT_EQ(eased.Evaluate(0.5f), 0.5f);
    // Flat tangents at both ends make the start slow, so the curve lies below the straight line
    // early on and meets it at the middle.
    EXPECT_LT(eased.Evaluate(0.1f), 0.1f);

    // Tangents shape the piece: a slope of 3 leaving 0 rises above the straight line.
    const Curve steep({{0, 0, 0, 3}, {1, 1, 0, 0}});
    EXPECT_GT(steep.Evaluate(0.25f), 0.25f);
    EXPECT_NEAR((steep.Evaluate(1e-3f) - steep.Evaluate(0)) / 1e-3f, 3, 0.01f);
}

TEST(Curve, InfiniteTangentHoldsTheValue) {
    // A key lists time, value, incoming tangent and outgoing tangent. An infinite tangent on a
    // piece holds the left value until the next key's time, where the new value applies at once.
    const Curve steps({{0, 1, 0, infinity}, {1, 5, infinity, 0}, {2, 7, 0, 0}});
    EXPECT_EQ(steps.Evaluate(0.99f), 1);
    EXPECT_EQ(steps.Evaluate(1), 5);
}

TEST(Curve, WrapModes) {
    // Between its keys this curve is time - 1 over a length of 2. Looping takes 3.5 back to 1.5,
    // giving 0.5. Ping-pong reflects 3.5 to 2.5, giving 1.5, and repeats after 4, so 5.5 acts like
    // 1.5.
    Curve curve = Curve::Linear(1, 0, 3, 2);
    struct Case {
        CurveWrap wrap;
        float time, value;
    };
    const Case cases[] = {
        {CurveWrap::Clamp, 10, 2},         {CurveWrap::Clamp, -10, 0},        {CurveWrap::Loop, 3.5f, 0.5f},
        {CurveWrap::Loop, 0.5f, 1.5f},     {CurveWrap::PingPong, 3.5f, 1.5f}, {CurveWrap::PingPong, 5.5f, 0.5f},
        {CurveWrap::PingPong, 0.5f, 0.5f},
    };
    for (const Case& c : cases) {
        curve.before = curve.after = c.wrap;
        EXPECT_NEAR(curve.Evaluate(c.time), c.value, 1e-5f) << static_cast<int>(c.wrap) << " at " << c.time;
    }
}

TEST(Curve, FewKeysAndOddTimes) {
    EXPECT_EQ(Curve().Evaluate(3), 0);
    EXPECT_EQ(Curve({{5, 7, 0, 0}}).Evaluate(-100), 7);
    Curve looped = Curve::Linear(0, 0, 1, 1);
    looped.after = CurveWrap::Loop;
    // A time that is not a number gives 0 here, and a huge time must still wrap into the curve's
    // range.
    EXPECT_EQ(looped.Evaluate(std::nanf("")), 0);
    EXPECT_GE(looped.Evaluate(1e9f), 0);
}

TEST(Curve, KeysStayInTimeOrder) {
    Curve curve({{2, 20, 0, 0}, {0, 0, 0, 0}});
    EXPECT_EQ(curve.Keys().front().time, 0);
    EXPECT_EQ(curve.AddKey({1, 10, 0, 0}), 1);
    // A key at a time already in use replaces the old one and returns the same index, so the count
    // stays at three.
    EXPECT_EQ(curve.AddKey({1, 11, 0, 0}), 1);
    ASSERT_EQ(curve.Keys().size(), 3u);
    EXPECT_EQ(curve.Keys()[1].value, 11);
    curve.RemoveKey(0);
    // An index past the end is ignored. The keys at 1 and 2 remain, hence the duration of 1.
    curve.RemoveKey(7);
    EXPECT_EQ(curve.Keys().size(), 2u);
    EXPECT_EQ(curve.Duration(), 1);
}

TEST(Curve, WorkersShareOneCurve) {
    const Curve curve({{0, 0, 1, 1}, {1, 1, 1, 1}, {2, 0, -1, -1}});
    std::vector<std::thread> workers;
    std::atomic<int> mismatches = 0;
    for (int worker = 0; worker < 4; ++worker)
        workers.emplace_back([&] {
            for (int i = 0; i < 1000; ++i)
                mismatches += curve.Evaluate(0.5f) != curve.Evaluate(0.5f);
        });
    for (auto& worker : workers)
        worker.join();
    EXPECT_EQ(mismatches, 0);
}

TEST(Gradient, BlendsColourAndAlphaApart) {
    // The colour keys are given out of order and get sorted. Alpha has its own times: at 0.25 it
    // is halfway to its key at 0.5, while the colour is a quarter of the way to blue.
    const Gradient gradient({{Color::blue, 1}, {Color::red, 0}}, {{0, 0}, {1, 0.5f}});
    EXPECT_EQ(gradient.Evaluate(-1), Color(1, 0, 0, 0));
    EXPECT_EQ(gradient.Evaluate(0.25f), Color(0.75f, 0, 0.25f, 0.5f));
    EXPECT_EQ(gradient.Evaluate(0.75f), Color(0.25f, 0, 0.75f, 1));
    EXPECT_EQ(gradient.Evaluate(2), Color(0, 0, 1, 1));
}

TEST(Gradient, FixedModeHoldsEachKeyUpToItsTime) {
    const Gradient gradient({{Color::red, 0.3f}, {Color::green, 0.6f}, {Color::blue, 1}}, {}, Gradient::Mode::Fixed);
    EXPECT_EQ(gradient.Evaluate(0.1f), Color::red);
    // In fixed mode a key's own time still belongs to that key; the next colour starts just after
    // it.
    EXPECT_EQ(gradient.Evaluate(0.3f), Color::red);
    EXPECT_EQ(gradient.Evaluate(0.31f), Color::green);
    EXPECT_EQ(gradient.Evaluate(0.9f), Color::blue);
    EXPECT_EQ(Gradient().Evaluate(0.5f), Color::white);
}

} // namespace
} // namespace engine
