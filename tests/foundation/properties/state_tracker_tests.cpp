#include "foundation/properties/complex_value.h"
#include "foundation/properties/property_state_tracker.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace Velmoran {
namespace {

using Compare = PropertyStateTracker::CompareType;

struct Listener : engine::Tracked {
    std::vector<bool> heard;
    void Hear(PropertyStateTracker& tracker) {
        tracker.StateChanged.Add(this, [this](bool state) { heard.push_back(state); });
    }
};

TEST(PropertyStateTrackerTest, FlipsOnlyWhenTheComparisonDoes) {
    const auto total = std::static_pointer_cast<CumulativeIntModifier>(IntModifier::CumulativeModifier(0, ""));
    PropertyStateTracker tracker(*total, 0, Compare::Greater);
    EXPECT_FALSE(tracker);
    Listener listener;
    listener.Hear(tracker);

    for (const int value : {1, 2, 0})
        total->Set(value);
    EXPECT_THAT(listener.heard, testing::ElementsAre(true, false));

    tracker.SetThreshold(0, Compare::GreaterEqual);
    tracker.SetThreshold(-1, Compare::Greater);
    EXPECT_THAT(listener.heard, testing::ElementsAre(true, false, true));
}

TEST(PropertyStateTrackerTest, ComparesFloatsExactlyAndAnUnknownComparisonIsFalse) {
    struct Case {
        Compare compare;
        bool below, at, above;
    };
    const Case cases[] = {
        {Compare::Greater, false, false, true},         {Compare::GreaterEqual, false, true, true},
        {Compare::Lesser, true, false, false},          {Compare::LesserEqual, true, true, false},
        {Compare::Equal, false, true, false},           {Compare::NonEqual, true, false, true},
        {static_cast<Compare>(6), false, false, false},
    };
    for (const Case& each : cases) {
        const auto comparer = PropertyStateTracker::GetComparer(0.5f, each.compare);
        EXPECT_EQ(comparer(0.4999f), each.below) << static_cast<int>(each.compare);
        EXPECT_EQ(comparer(0.5f), each.at) << static_cast<int>(each.compare);
        EXPECT_EQ(comparer(0.5001f), each.above) << static_cast<int>(each.compare);
    }
}

TEST(PropertyStateTrackerTest, FollowsAComplexValueAtItsForcedRefreshes) {
    ComplexFloat speed;
    PropertyStateTracker fast(speed, 10, Compare::GreaterEqual);
    speed.Add(0, FloatModifier::AdditiveModifier(12, ""), false);
    EXPECT_FALSE(fast);
    speed.RefreshValue(true);
    EXPECT_TRUE(fast);
}

TEST(CombinedStateTrackerTest, JoinsTrackersWithTheirExpectedStates) {
    const auto a = std::make_shared<PropertyStateTracker>();
    const auto b = std::make_shared<PropertyStateTracker>();
    CombinedStateTracker combined(a, true, true);
    combined.AddDependancyTracker(b, false);
    Listener listener;
    listener.Hear(combined);
    EXPECT_FALSE(combined);

    a->SetState(true);
    a->BroadcastStateChanged();
    b->SetState(true);
    b->BroadcastStateChanged();
    a->SetState(false);
    a->BroadcastStateChanged();
    EXPECT_THAT(listener.heard, testing::ElementsAre(true, false));

    // Adding or starting anew takes the new state silently.
    const auto c = std::make_shared<PropertyStateTracker>();
    combined.AddDependancyTracker(c, false, false);
    EXPECT_TRUE(combined);
    combined.ResetDependancyTracker(a, true);
    EXPECT_FALSE(combined);
    EXPECT_EQ(listener.heard.size(), 2u);
}

TEST(ValueChangeTrackerTest, AnswersTheValueInForceAtATime) {
    ValueChangeTracker<int> changes;
    EXPECT_EQ(changes.GetValue(5), 0);
    EXPECT_EQ(changes.ToString(), "[IntStateChanges, Count = 0]:\n");

    changes.AddChange(1, 10);
    changes.AddChange(2, 20);
    changes.AddChange(2, 25);
    changes.AddChange(3.5f, 30);
    EXPECT_EQ(changes.GetValue(0.5f), 0);
    EXPECT_EQ(changes.GetValue(1), 10);
    EXPECT_EQ(changes.GetValue(2), 25);

    changes.RemoveToTime(2);
    EXPECT_EQ(changes.GetValue(9), 25);
    EXPECT_EQ(
        changes.ToString(),
        "[IntStateChanges, Count = 3]:\n0. atTime 1 toValue 10\n1. atTime 2 toValue 20\n2. atTime 2 toValue 25\n");

    ValueChangeTracker<bool> flags(true);
    EXPECT_EQ(flags.ToString(), "[IntStateChanges, Count = 1]:\n0. atTime 0 toValue True\n");
}

} // namespace
} // namespace Velmoran
