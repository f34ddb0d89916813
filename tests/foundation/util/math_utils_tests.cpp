/*
 * Pins down the numeric helpers and small value records: interpolation, rounding, comparison
 * operators, Euler turns, random amounts, colour difference, vector records and curve data. The
 * tests are independent: they share no fixture and need no engine start, and where randomness is
 * involved the generator gets a fixed seed. Most expectations sit on edges such as parameters
 * outside 0 to 1, equal ends, ties, unknown enum values and null records, because callers may rely
 * on the exact answer there. A change to a helper that shifts one of these numbers is a change of
 * behaviour, not of precision.
 */
#include "engine/math/random.h"
#include "foundation/util/animation_curve_data.h"
#include "foundation/util/cielab.h"
#include "foundation/util/compare_operators.h"
#include "foundation/util/math_utils.h"
#include "foundation/util/unclamped_eulers.h"
#include "foundation/util/value_randomizer.h"
#include "foundation/util/vector_records.h"

#include <gtest/gtest.h>

#include <cmath>

namespace Velmoran {
namespace {

TEST(MathUtils, InterpolationEdges) {
    struct Case {
        float got, expected;
    };
    // Clamped and unclamped forms are paired on the same input. SuperLerp maps 25 from the range
    // 10 to 20 as (25 - 10) / 10 = 1.5, so the clamped form stops at 100 and the unclamped one
    // gives 150. Ranges may run downwards: for 10 to 0, the value 12 lies before the start and
    // gives 0. SmoothStepUnclamped at 2 follows the cubic 3t² - 2t³ = 12 - 16 = -4, so it runs
    // backwards past the end.
    const Case cases[]{
        {MathUtils::Lerp(0, 10, 1.5f), 10},
        {MathUtils::Lerp(0, 10, -1), 0},
        {MathUtils::LerpUnclamped(0, 10, 1.5f), 15},
        {MathUtils::InverseLerp(10, 0, 12), 0},
        {MathUtils::InverseLerp(10, 0, -1), 1},
        {MathUtils::InverseLerp(0, 10, 2.5f), 0.25f},
        {MathUtils::InverseLerp(5, 5, 6), 0},
        {MathUtils::SuperLerp(0, 100, 10, 20, 25), 100},
        {MathUtils::SuperLerp(0, 100, 20, 10, 25), 0},
        {MathUtils::SuperLerpUnclamped(0, 100, 10, 20, 25), 150},
        {MathUtils::SmoothStep(0, 10, 0.5f), 5},
        {MathUtils::SmoothStep(0, 10, 2), 10},
        {MathUtils::SmoothStepUnclamped(0, 1, 2), -4},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_FLOAT_EQ(cases[i].got, cases[i].expected) << "case " << i;
    // With equal ends the answer depends on the value: 6 gives 0 in the table above, but 5 itself
    // gives NaN. NaN equals nothing, not even itself, so it can't be a row of the table.
    EXPECT_TRUE(std::isnan(MathUtils::InverseLerp(5, 5, 5)));
    EXPECT_EQ(MathUtils::Vector3Lerp({0, 0, 0}, {2, 4, 6}, 2), Vector3(2, 4, 6));
    EXPECT_EQ(MathUtils::ColorLerpUnclamped({0, 0, 0, 0}, {1, 1, 1, 1}, 2), Color(2, 2, 2, 2));
}

TEST(MathUtils, PowersOfTwoAndRounding) {
    // The next power includes the input itself, so 8 stays 8, while the previous one lies strictly
    // below it, so 8 gives 4. Both stop at 1 and return no fractions. WhichPowerOfTwo rounds the
    // exponent up: 9 needs 16, which is 2 to the 4th.
    EXPECT_EQ(MathUtils::GetNextPowerOfTwo(0.3f), 1);
    EXPECT_EQ(MathUtils::GetNextPowerOfTwo(5), 8);
    EXPECT_EQ(MathUtils::GetNextPowerOfTwo(8), 8);
    EXPECT_EQ(MathUtils::GetPreviousPowerOfTwo(8), 4);
    EXPECT_EQ(MathUtils::GetPreviousPowerOfTwo(5), 4);
    EXPECT_EQ(MathUtils::GetPreviousPowerOfTwo(1), 1);
    EXPECT_EQ(MathUtils::WhichPowerOfTwo(1), 0);
    EXPECT_EQ(MathUtils::WhichPowerOfTwo(9), 4);

    // The rounding step depends on the size of the input: 37 goes to the multiple of 5 at 35, yet
    // 15 is not kept and becomes 16.
    const std::pair<float, float> rounded[]{{123456, 124000}, {37, 35},     {7.5f, 8}, {6.5f, 6},
                                            {250000, 250000}, {5250, 5000}, {15, 16}};
    for (const auto& [from, expected] : rounded)
        EXPECT_EQ(MathUtils::SmartRoundToValue(from), expected) << from;
    // 25 lies exactly between 20 and 30 and goes to 20; rounding halves away from zero would give
    // 30.
    EXPECT_EQ(MathUtils::RoundToValue(25, 10), 20);
}

TEST(MathUtils, TriangleParametersEndAtTheFarCorner) {
    // The pairs are parameters along the two sides, not positions, and they run to 1 even if a
    // side is shorter than the step. Here one row, (0, 0) and (0, 1), is followed by the closing
    // (1, 1).
    const auto small = MathUtils::IterateOverTriangle({0, 0, 0}, {0.5f, 0, 0}, {0, 0, 0.5f}, 1);
    EXPECT_EQ(small, (std::vector<std::pair<float, float>>{{0, 0}, {0, 1}, {1, 1}}));

    const auto larger = MathUtils::IterateOverTriangle({0, 0, 0}, {1.5f, 0, 0}, {0, 0, 1.5f}, 1);
    // Halves on both sides: i and j in 0, 0.5, each row closed by j = 1.
    EXPECT_EQ(larger.size(), 7u);
    // Two rows of three pairs and the final corner make the seven.
    EXPECT_EQ(larger.back(), std::make_pair(1.f, 1.f));

    // A last argument of 0 still ends, with a single pair.
    EXPECT_EQ(MathUtils::IterateOverTriangle({0, 0, 0}, {1, 0, 0}, {0, 0, 1}, 0).size(), 1u);
}

TEST(CompareOperators, PicksTheNamedComparison) {
    // One pair below, one equal and one above, so the three answers for an operator form its whole
    // truth table. None and the unknown value 42 still yield something callable, which answers
    // false.
    const std::pair<float, float> pairs[]{{1, 2}, {2, 2}, {3, 2}};
    const struct {
        CompareOperatorType type;
        std::array<bool, 3> expected;
    } cases[]{
        {CompareOperatorType::None, {false, false, false}},
        {CompareOperatorType::Equal, {false, true, false}},
        {CompareOperatorType::NotEqual, {true, false, true}},
        {CompareOperatorType::Greater, {false, false, true}},
        {CompareOperatorType::GreaterEqual, {false, true, true}},
        {CompareOperatorType::Less, {true, false, false}},
        {CompareOperatorType::LessEqual, {true, true, false}},
        {static_cast<CompareOperatorType>(42), {false, false, false}},
    };
    for (const auto& each : cases)
        for (std::size_t i = 0; i < 3; ++i)
            EXPECT_EQ(CompareOperators::FromType(each.type)(pairs[i].first, pairs[i].second), each.expected[i])
                << static_cast<int>(each.type) << " pair " << i;
}

TEST(UnclampedEulers, TurnsBeyondOneTurn) {
    const Quaternion start = engine::FromEuler(0, 0, 0);
    // 720 degrees is two full turns, which a quaternion can't tell from no turn at all. Halfway is
    // 360 degrees and leaves the x axis in place, but so would an end that had collapsed to no
    // turn. The eighth tells them apart: 720 / 8 = 90 degrees moves x onto the z axis.
    const UnclampedEulers end{{0, 720, 0}};
    const Vector3 halfway = UnclampedEulers::Lerp(start, end, 0.5f) * Vector3(1, 0, 0);
    EXPECT_NEAR(halfway.x, 1, 1e-5);
    const Vector3 eighth = UnclampedEulers::Lerp(start, end, 0.125f) * Vector3(1, 0, 0);
    EXPECT_NEAR(std::abs(eighth.z), 1, 1e-5); // a quarter turn about up
}

TEST(ValueRandomizer, TruncatesTheAmountForIntegers) {
    ValueRandomizer randomizer;
    randomizer.min = 2;
    randomizer.max = 4;
    randomizer.type = AmountRandomizerType::Multiplicative;
    // The random factor lies between 2 and 4 and loses its fraction before multiplying, so 3
    // becomes 3 * 2 or 3 * 3. Multiplying first would let through values such as 7, from 3 * 2.5 =
    // 7.5.
    engine::Random random(7);
    for (int i = 0; i < 50; ++i) {
        const int result = randomizer.RandomizeValue(3, &random);
        EXPECT_TRUE(result == 6 || result == 9) << result;
    }
}

TEST(ValueRandomizer, FollowsItsDistribution) {
    ValueRandomizer randomizer;
    randomizer.min = 10;
    randomizer.max = 20;
    // A constant curve makes the draw irrelevant: 0.5 between 10 and 20 is 15, and the type left
    // at its default adds it to 1, giving 16.
    randomizer.distribution = std::make_shared<AnimationCurveData>(engine::Curve::Constant(0, 1, 0.5f));
    engine::Random random(3);
    EXPECT_FLOAT_EQ(randomizer.RandomizeValue(1.f, &random), 16);
}

TEST(CCielab, WhiteAndSameColour) {
    const CCielab white(Color(1, 1, 1));
    EXPECT_NEAR(white.L, 100, 0.01);
    EXPECT_NEAR(white.a, 0, 0.05);
    EXPECT_NEAR(white.b, 0, 0.05);
    const CCielab red(Color(1, 0, 0));
    EXPECT_FLOAT_EQ(red.deltaE(red), 0);
    EXPECT_GT(red.deltaE(CCielab(Color(0, 0, 1))), 50);
    // Two colours 0.01 apart in red, to test a difference close to zero. NaN is asked for directly
    // because it would make a caller's threshold comparison false in either direction.
    EXPECT_FALSE(std::isnan(CCielab(Color(0.2f, 0.3f, 0.4f)).deltaE(CCielab(Color(0.21f, 0.3f, 0.4f)))));
}

TEST(VectorRecords, ConvertAsStored) {
    // Colour components are cut to whole bytes without scaling to 255, so 0.5 becomes 0 and 1
    // stays 1.
    const Byte4 fromColor(Color(1, 0.5f, 0, 1));
    EXPECT_EQ(fromColor.ToColor(), Color(1, 0, 0, 1));
    // Fractions are dropped and the rest wraps modulo 256 instead of clamping: 255.9 gives 255, -1
    // gives 255, 256 gives 0 and 300 gives 300 - 256 = 44.
    const Byte4 fromVector(Vector4(255.9f, -1, 256, 300));
    const std::array<int, 4> bytes{fromVector.r, fromVector.g, fromVector.b, fromVector.a};
    EXPECT_EQ(bytes, (std::array<int, 4>{255, 255, 0, 44}));

    // Three floats have no room for alpha, so the 0.4 is lost and the colour comes back opaque.
    // ToQuaternion reads the same three floats as Euler angles in degrees.
    EXPECT_EQ(Float3(Color(0.1f, 0.2f, 0.3f, 0.4f)).ToColor().a, 1);
    const Vector3 turned = Float3(0, 90, 0).ToQuaternion() * Vector3(0, 0, 1);
    EXPECT_NEAR(turned.x, 1, 1e-5);

    const engine::Keyframe key{1, 2, 3, 4};
    EXPECT_EQ(Float4(key).ToKeyframe(), key);
    // The four components pass through as they are; a caller needing a unit rotation has to
    // normalise it.
    const Quaternion unnormalised = Float4(2, 0, 0, 2).ToQuaternion();
    EXPECT_EQ(unnormalised.x, 2);
    EXPECT_EQ(unnormalised.w, 2);
}

TEST(VectorRecords, WholeArrays) {
    EXPECT_TRUE(Float3::Float3Array(std::span<const Vector3>()).empty());
    const std::vector<Vector3> vectors{{1, 2, 3}, {4, 5, 6}};
    auto records = Float3::Float3Array(vectors);
    EXPECT_EQ(Float3::Float3toVector3Array(records), vectors);
    // Records are held by pointer, so a list can contain null. Converting such a list throws
    // rather than skipping the entry, which would shift the ones after it.
    records.push_back(nullptr);
    EXPECT_THROW(Float3::Float3toColorArray(records), std::invalid_argument);
}

TEST(AnimationCurveData, KeepsKeysAndWraps) {
    // Default curve data gives a usable curve rather than an empty one. The wrap mode is set below
    // because comparing keys alone would not notice its loss.
    EXPECT_FLOAT_EQ(AnimationCurveData().GetAnimationCurve().Evaluate(0.5f), 0.5f);
    engine::Curve curve = engine::Curve::Linear(0, 0, 2, 4);
    curve.after = engine::CurveWrap::Loop;
    const engine::Curve back = AnimationCurveData(curve).GetAnimationCurve();
    EXPECT_EQ(back, curve);
}

} // namespace
} // namespace Velmoran
