/*
 * Checks smoothed motion, seeded random numbers and Perlin noise. Smoothing keeps its state in a
 * velocity that the caller owns and passes back each frame. The random generator keeps its state
 * inside, and that state can be saved and restored. Noise depends only on its seed and position.
 * The random and noise checks sample many values and test ranges and spread, as well as exact
 * repeats.
 */
#include "engine/math/noise.h"
#include "engine/math/random.h"
#include "engine/math/smooth_damp.h"

#include <gtest/gtest.h>

#include <set>

namespace engine {
namespace {

TEST(SmoothDamp, ArrivesWithoutOvershooting) {
    float value = 0, velocity = 0;
    float highest = 0;
    for (int frame = 0; frame < 300; ++frame) {
        // The velocity is read and updated by each call, so the same variable must be carried from
        // frame to frame.
        value = SmoothDamp(value, 10, velocity, 0.5f, 1.f / 60);
        highest = std::max(highest, value);
    }
    EXPECT_NEAR(value, 10, 1e-3f);
    EXPECT_LE(highest, 10);

    // A long frame lands on the target instead of passing it.
    value = 0;
    velocity = 100;
    EXPECT_EQ(SmoothDamp(value, 1, velocity, 0.1f, 1), 1);
    EXPECT_EQ(velocity, 0);
}

TEST(SmoothDamp, MaxSpeedCapsTheMove) {
    float velocity = 0;
    // At a top speed of 5 for 0.1 seconds the move can be at most 0.5, however far away the target
    // is.
    const float moved = SmoothDamp(0.f, 1000.f, velocity, 0.1f, 0.1f, 5);
    EXPECT_LE(moved, 0.5f + 1e-4f);
    EXPECT_GT(moved, 0);
    // A frame of zero length leaves the value where it was, with no division by the elapsed time
    // showing up in the result.
    EXPECT_EQ(SmoothDamp(3.f, 5.f, velocity, 0.1f, 0), 3);
}

TEST(SmoothDamp, AnglesTakeTheShortWay) {
    float velocity = 0, angle = 350;
    for (int frame = 0; frame < 200; ++frame)
        angle = SmoothDampAngle(angle, 10, velocity, 0.2f, 1.f / 60);
    EXPECT_NEAR(DeltaAngle(angle, 10), 0, 1e-2f);
    // From 350 to 10 the short way is up by 20 degrees, so the angle ends near 370 and isn't
    // wrapped back to 10.
    EXPECT_GT(angle, 359);
}

TEST(SmoothDamp, VectorsMoveStraight) {
    Vector3 velocity(0), position(0);
    for (int frame = 0; frame < 20; ++frame) {
        position = SmoothDamp(position, Vector3(3, 4, 0), velocity, 0.3f, 1.f / 60);
        // On the straight line to {3, 4} x and y keep the ratio 3 to 4, so 4x equals 3y at each
        // step.
        EXPECT_NEAR(position.x * 4, position.y * 3, 1e-4f);
    }
    Vector2 flatVelocity(0);
    EXPECT_EQ(SmoothDamp(Vector2(1, 1), Vector2(1, 1), flatVelocity, 0.3f, 1), Vector2(1, 1));
}

TEST(Random, SameSeedSameSequence) {
    Random a(42), b(42), c(43);
    bool differs = false;
    for (int i = 0; i < 100; ++i) {
        const std::uint32_t bits = a.NextBits();
        EXPECT_EQ(bits, b.NextBits());
        differs |= bits != c.NextBits();
    }
    EXPECT_TRUE(differs);

    // Restoring the state continues the sequence from that point, while setting the seed starts it
    // again from the beginning.
    const Random::State saved = a.GetState();
    const float next = a.Value();
    b.SetState(saved);
    EXPECT_EQ(b.Value(), next);
    b.SetSeed(42);
    EXPECT_EQ(b.Seed(), 42u);
    EXPECT_EQ(b.NextBits(), Random(42).NextBits());
}

TEST(Random, RangesStayInside) {
    Random random(7);
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i) {
        // The upper end is left out for integers, so the possible values are -2 to 2, the five
        // counted below.
        const int small = random.Range(-2, 3);
        ASSERT_GE(small, -2);
        ASSERT_LT(small, 3);
        seen.insert(small);
        // The width of this range doesn't fit in an int, so it has to be computed in a wider or
        // unsigned type.
        const int wide = random.Range(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
        ASSERT_LT(wide, std::numeric_limits<int>::max());
        // Real ranges accept their ends in either order; an integer range that is empty or
        // reversed gives its first argument.
        const float real = random.Range(2.f, -1.f);
        ASSERT_GE(real, -1);
        ASSERT_LE(real, 2);
    }
    EXPECT_EQ(seen.size(), 5u);
    EXPECT_EQ(random.Range(5, 5), 5);
    EXPECT_EQ(random.Range(5, 1), 5);
}

TEST(Random, ShapesAndRotations) {
    Random random(3);
    Vector3 sum(0);
    for (int i = 0; i < 2000; ++i) {
        ASSERT_LE(Length(random.InsideUnitSphere()), 1 + 1e-6f);
        ASSERT_LE(Length(random.InsideUnitCircle()), 1 + 1e-6f);
        const Vector3 onSphere = random.OnUnitSphere();
        ASSERT_NEAR(Length(onSphere), 1, 1e-5f);
        sum += onSphere;
        ASSERT_NEAR(glm::length(random.Rotation()), 1, 1e-5f);
    }
    // Spread evenly, the directions nearly cancel out.
    EXPECT_LT(Length(sum / 2000.f), 0.1f);
}

TEST(PerlinNoise, SmoothBoundedAndSeeded) {
    // Gradient noise is zero at whole-number positions, which maps to the middle of the 0 to 1
    // range.
    EXPECT_EQ(PerlinNoise2D(3, 7), 0.5f);
    float lowest = 1, highest = 0;
    for (float x = -20; x < 20; x += 0.37f)
        for (float y = -5; y < 5; y += 0.29f) {
            const float value = PerlinNoise2D(x, y);
            lowest = std::min(lowest, value);
            highest = std::max(highest, value);
            // A tiny step may change the value only slightly, which would fail if neighbouring
            // cells didn't meet at their borders.
            ASSERT_LT(std::abs(PerlinNoise2D(x + 1e-3f, y) - value), 0.01f);
        }
    EXPECT_GE(lowest, 0);
    EXPECT_LE(highest, 1);
    EXPECT_LT(lowest, 0.3f);
    EXPECT_GT(highest, 0.7f);

    EXPECT_EQ(PerlinNoise(5)(1.3f, 2.7f, 0.4f), PerlinNoise(5)(1.3f, 2.7f, 0.4f));
    EXPECT_NE(PerlinNoise(5)(1.3f, 2.7f, 0.4f), PerlinNoise(6)(1.3f, 2.7f, 0.4f));
    // The pattern repeats every 256 units. These fractions are exact in binary, so adding whole
    // periods loses nothing and the results can be compared exactly.
    EXPECT_EQ(PerlinNoise2D(1.25f, 2.75f), PerlinNoise2D(1.25f + 256, 2.75f - 512));
    EXPECT_EQ(PerlinNoise1D(std::nanf("")), 0.5f);
    EXPECT_GE(PerlinNoise3D(1e30f, -1e30f, 3.5f), 0);
    const float fractal = PerlinNoise().Fractal(0.3f, 0.8f, 4);
    EXPECT_GE(fractal, 0);
    EXPECT_LE(fractal, 1);
}

} // namespace
} // namespace engine
