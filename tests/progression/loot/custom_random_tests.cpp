/*
 * Checks the random helpers by replaying seeded draws, sampling many results against expected
 * ranges and frequencies, and walking a baked table through one full cycle. The generators are
 * reached through static calls and keep their position between them, so the order of draws
 * matters. Each of the first two tests therefore seeds before it draws, while the last reads the
 * baked table from wherever it stands.
 */
#include "progression/loot/custom_random.h"
#include "support/engine_test.h"

namespace holdvane {
namespace {

// Every call moves the gameplay stream on by count values, so two results match only if the stream
// is reseeded between them.
std::vector<float> Draws(int count) {
    std::vector<float> draws;
    for (int i = 0; i < count; ++i)
        draws.push_back(CustomRandom::GameplayFloat());
    return draws;
}

TEST(CustomRandom, TheSameSeedGivesTheSameGameplayAndNamedDraws) {
    CustomRandom::GameplaySeed(1234);
    const std::vector<float> first = Draws(5);
    const int named = CustomRandom::GetRandom("lever_7", true).Range(0, 1000000);
    const float plain = CustomRandom::Float("crate");
    CustomRandom::Float(); // the default stream is apart

    CustomRandom::GameplaySeed(1234);
    EXPECT_EQ(Draws(5), first);
    EXPECT_EQ(CustomRandom::GetRandom("lever_7", true).Range(0, 1000000), named) << "the stream restarts";
    EXPECT_EQ(CustomRandom::Float("crate"), plain);
    EXPECT_EQ(&CustomRandom::GetRandom("lever_7", false), &CustomRandom::GetRandom("lever_7", true))
        << "only the first call for a name decides its seed";
    EXPECT_EQ(CustomRandom::NameHash("lever_7"), CustomRandom::NameHash(std::string("lever_7")));
    EXPECT_NE(CustomRandom::NameHash("lever_7"), CustomRandom::NameHash("lever_8"));

    for (int i = 0; i < 1000; ++i) {
        const float value = CustomRandom::GameplayFloat();
        ASSERT_GE(value, 0.f);
        ASSERT_LE(value, 1.f);
        // The upper bound is exclusive, so -3 to 4 yields at most 3; the empty range 5 to 5 below
        // still returns 5.
        const int ranged = CustomRandom::Int(-3, 4);
        ASSERT_GE(ranged, -3);
        ASSERT_LT(ranged, 4);
    }
    EXPECT_EQ(CustomRandom::Int(5, 5), 5);
}

TEST(CustomRandom, ChancesCountsAndWeights) {
    CustomRandom::Seed(99);
    EXPECT_TRUE(CustomRandom::Chance(1));
    EXPECT_FALSE(CustomRandom::Chance(-0.1f));
    EXPECT_EQ(CustomRandom::CountWithDiminishingChance(1, 0), 0);

    int counts[4]{};
    int picks[3]{};
    const float weights[]{1, 0, 1};
    const float zeros[]{0, 0, 0};
    for (int i = 0; i < 4000; ++i) {
        // The second argument caps the result at 3, which keeps the index inside the four
        // counters.
        ++counts[CustomRandom::CountWithDiminishingChance(0.5f, 3)];
        ++picks[CustomRandom::IndexWithWeights(weights)];
        // With no positive weight to choose from, the pick falls back to index 0.
        ASSERT_EQ(CustomRandom::IndexWithWeights(zeros), 0);
    }
    // One half none, then 1 - 1/4 of the rest stop at one, and a sixteenth of those go on to three.
    EXPECT_NEAR(counts[0], 2000, 150);
    EXPECT_NEAR(counts[1], 1500, 150);
    EXPECT_NEAR(counts[2] + counts[3], 500, 100);
    EXPECT_EQ(picks[1], 0);
    EXPECT_NEAR(picks[0], 2000, 150);

    const float always[]{1, 1, 0};
    // Two certain chances succeed and the zero stops the count at 2.
    EXPECT_EQ(CustomRandom::CountWithDiminishingChancesSpecified(always), 2);
    EXPECT_EQ(CustomRandom::CountWithDiminishingChancesSpecified({}), 0);
}

TEST(CustomRandom, TheBakedTableRepeatsAfterItsLastValue) {
    CustomRandom::BakedRandom& baked = CustomRandom::Baked();
    ASSERT_EQ(baked.Count, 200);
    const float first = CustomRandom::FloatBaked();
    // The first draw is expected at index 1, not 0.
    EXPECT_EQ(first, baked.floats[1]);
    // These 199 draws plus the first use up all 200 entries.
    for (int i = 1; i < 200; ++i)
        CustomRandom::FloatBaked();
    EXPECT_EQ(CustomRandom::FloatBaked(), first) << "the 201st value equals the first";
}

} // namespace
} // namespace holdvane
