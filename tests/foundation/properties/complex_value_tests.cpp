#include "foundation/properties/complex_value.h"
#include "support/engine_test.h"

#include <cmath>
#include <limits>

namespace Velmoran {
namespace {

using engine::LogLevel;
using engine::Vector3;

struct Listener : engine::Tracked {
    std::vector<std::pair<int, int>> changes;
    std::vector<int> values;
};

constexpr float nan = std::numeric_limits<float>::quiet_NaN();

TEST(ComplexValueTest, AppliesModifiersInAscendingPriority) {
    ComplexInt value;
    const auto add = IntModifier::AdditiveModifier(5, "base");
    const auto twice = IntModifier::MultiplicativeModifier(2, "boost");
    value.Add(ComplexValueTiers::Tier1Multiplicative, twice);
    value.Add(ComplexValueTiers::Tier0Additive, add);
    EXPECT_EQ(value.Value(), 10);

    ComplexInt swapped;
    swapped.Add(20000, IntModifier::AdditiveModifier(5, ""));
    swapped.Add(0, IntModifier::MultiplicativeModifier(2, ""));
    EXPECT_EQ(swapped.Value(), 5);
    swapped.Add(ComplexValueTiers::Output, IntModifier::CustomModifier([](int) { return 1; }, "fixed"));
    EXPECT_EQ(swapped.Value(), 1);

    const auto total = IntModifier::CumulativeModifier(3, "pickups");
    value.Add(0, total);
    EXPECT_EQ(value.Value(), 16);
    std::static_pointer_cast<CumulativeIntModifier>(total)->Set(4);
    EXPECT_EQ(value.Value(), 16); // a value follows its modifiers only when refreshed
    EXPECT_EQ(value.GetValue(true), 18);
}

TEST(ComplexValueTest, OnlyAForcedRefreshTakesUpAChange) {
    ComplexInt value(7);
    value.Add(0, IntModifier::AdditiveModifier(1, "late"), false);
    EXPECT_EQ(value.Value(), 7);
    EXPECT_EQ(value.GetValue(false), 7);
    EXPECT_EQ(static_cast<int>(value), 7);
    EXPECT_EQ(value.GetValue(true), 8);
}

TEST(ComplexValueTest, TakesBackEveryEntryOfAModifierOrID) {
    ComplexInt value;
    const auto bonus = IntModifier::AdditiveModifier(2, "bonus");
    value.Add(0, bonus);
    value.Add(0, bonus);
    value.Add(0, IntModifier::AdditiveModifier(10, "bonus"));
    value.Add(0, IntModifier::AdditiveModifier(100, "base"));
    EXPECT_EQ(value.Value(), 114);
    value.Remove(bonus);
    EXPECT_EQ(value.Value(), 110);
    EXPECT_TRUE(value.Has("bonus"));
    value.Remove("bonus");
    EXPECT_FALSE(value.Has("bonus"));
    EXPECT_EQ(value.Value(), 100);
    value.Remove("missing");
    EXPECT_EQ(value.Value(), 100);
}

TEST(ComplexValueTest, ClearAndResetAnnounceTheReturnToTheDefault) {
    ComplexInt value;
    Listener listener;
    value.ValueChanged.Add(&listener, [&](int before, int after) { listener.changes.emplace_back(before, after); });
    value.Changed.Add(&listener, [&](int after) { listener.values.push_back(after); });
    value.Clear();
    EXPECT_TRUE(listener.values.empty());

    value.Add(0, IntModifier::AdditiveModifier(7, ""));
    value.Clear();
    EXPECT_THAT(listener.changes, testing::ElementsAre(std::pair(0, 7), std::pair(7, 0)));
    EXPECT_THAT(listener.values, testing::ElementsAre(7, 0));

    value.Add(0, IntModifier::AdditiveModifier(3, ""));
    value.Reset();
    value.Add(0, IntModifier::AdditiveModifier(4, ""));
    EXPECT_EQ(listener.changes.size(), 4u); // the reset still told of its own clearing, then dropped them
    EXPECT_THAT(listener.values, testing::ElementsAre(7, 0, 3, 0, 4));
}

TEST(ComplexValueTest, NaNIsOneChangeForANumberButEveryTimeForAVector) {
    ComplexFloat number;
    Listener listener;
    number.Changed.Add(&listener, [&](float) { listener.values.push_back(0); });
    number.Add(0, FloatModifier::CustomModifier([](float) { return nan; }, ""));
    number.RefreshValue(true);
    EXPECT_EQ(listener.values.size(), 1u);

    ComplexFloat3 vector;
    vector.Changed.Add(&listener, [&](Vector3) { listener.values.push_back(1); });
    vector.Add(0, Float3Modifier::DivisiveModifier(Vector3(1, 0, 1), ""));
    vector.RefreshValue(true);
    EXPECT_TRUE(std::isnan(vector.GetVector3Value().y)); // 0 / 0
    EXPECT_EQ(listener.values.size(), 3u);
}

TEST(ComplexValueTest, RoundsHalvesToTheEvenNeighbour) {
    for (const auto& [value, rounded] : {std::pair(2.5f, 2), std::pair(3.5f, 4), std::pair(-2.5f, -2)}) {
        ComplexFloat complex(value);
        EXPECT_EQ(complex.GetValueRounded(), rounded) << value;
        EXPECT_EQ(complex.GetCachedValueRounded(), rounded) << value;
    }
}

TEST(ComplexValueTest, PooledValuesComeBackEmptyButKeepTheirChangeListeners) {
    EXPECT_TRUE(ComplexInt::GetComplexInt(0)->Entries().empty());
    auto value = ComplexInt::GetComplexInt(3);
    EXPECT_EQ(value->Value(), 3);
    Listener listener;
    value->Changed.Add(&listener, [&](int after) { listener.values.push_back(after); });
    ComplexInt::Recycle(value);
    EXPECT_EQ(ComplexInt::Count(), 1);

    const auto again = ComplexInt::GetComplexInt(5);
    EXPECT_EQ(again, value);
    EXPECT_EQ(ComplexInt::Count(), 0);
    EXPECT_EQ(again->Entries().size(), 1u);
    EXPECT_THAT(listener.values, testing::ElementsAre(0, 5));
}

TEST(ComplexValueTest, AFloatMadeFromARunningTotalFollowsIt) {
    const auto total = FloatModifier::CumulativeModifier(1.5f, "");
    auto made = ComplexFloat::GetComplexFloat(total);
    total->Add(1);
    EXPECT_EQ(made->Value(), 2.5f);

    ComplexFloat::Recycle(made);
    const auto pooled = ComplexFloat::GetComplexFloat(total);
    EXPECT_EQ(pooled, made);
    total->Add(1);
    EXPECT_EQ(pooled->Value(), 3.5f);
}

enum class Surface { Asphalt, Gravel, Ice };

TEST(ComplexValueTest, AnEnumValueFollowsADynamicModifier) {
    const auto surface = std::make_shared<DynamicEnumModifier<Surface>>(Surface::Gravel);
    ComplexEnum<Surface> value(surface);
    EXPECT_EQ(value.Value(), Surface::Gravel);
    Listener listener;
    surface->Changed.Add(&listener, [&](Surface) { listener.values.push_back(0); });
    surface->Set(Surface::Gravel);
    surface->Set(Surface::Ice);
    EXPECT_EQ(listener.values.size(), 1u);
    EXPECT_EQ(value.GetValue(true), Surface::Ice);

    EXPECT_EQ(ComplexEnum<Surface>::GetComplexEnum(Surface::Asphalt)->Entries().size(), 1u);
}

TEST(ValueModifierTest, IntegerStepsTruncateAndWrap) {
    struct Case {
        std::shared_ptr<IntModifier> modifier;
        int input, output;
    };
    const Case cases[] = {
        {IntModifier::DivisiveModifier(2, ""), -7, -3},
        {IntModifier::DivisiveModifier(0, ""), 9, 0},
        {IntModifier::DivisiveModifier(-1, ""), std::numeric_limits<int>::min(), std::numeric_limits<int>::min()},
        {IntModifier::AdditiveModifier(1, ""), std::numeric_limits<int>::max(), std::numeric_limits<int>::min()},
        {IntModifier::MultiplicativeModifier(3, ""), -4, -12},
    };
    for (const Case& each : cases)
        EXPECT_EQ(each.modifier->Modify(each.input), each.output) << each.input;
}

TEST(ValueModifierTest, ARecycledModifierKeepsItsFunctionButLosesItsID) {
    auto modifier = FloatModifier::MultiplicativeModifier(3, "armour");
    FloatModifier::Recycle(modifier);
    const auto again = FloatModifier::GetModifier();
    EXPECT_EQ(again, modifier);
    EXPECT_EQ(again->ID(), "");
    EXPECT_EQ(again->Modify(2), 6);
    again->SetMod({});
    EXPECT_EQ(again->Modify(2), 2);
}

TEST(ValueModifierTest, ARunningTotalAnnouncesOnlyRealChanges) {
    auto total = std::static_pointer_cast<CumulativeIntModifier>(IntModifier::CumulativeModifier(3, "coins"));
    std::vector<std::pair<int, int>> changes;
    Listener listener;
    total->ValueChanged.Add(&listener, [&](int before, int after) { changes.emplace_back(before, after); });
    total->Add(0);
    total->Add(2);
    EXPECT_THAT(changes, testing::ElementsAre(std::pair(3, 5)));

    const auto precise = FloatModifier::CumulativeModifier(1e8f, "");
    int heard = 0;
    precise->Changed.Add(&listener, [&](float) { ++heard; });
    precise->Add(1); // too small to change a total of this size
    precise->Set(nan);
    precise->Set(nan);
    EXPECT_EQ(heard, 2);
}

TEST(ValueModifierTest, ARunningTotalConvertsToAndFromItsNumber) {
    const auto coins = std::static_pointer_cast<CumulativeIntModifier>(IntModifier::CumulativeModifier(3, ""));
    coins->Add(4);
    EXPECT_EQ(static_cast<std::int32_t>(*coins), 7);

    CumulativeFloatModifier boost(2.5f);
    EXPECT_EQ(static_cast<float>(boost), 2.5f);
    EXPECT_EQ(boost.Modify(1), 3.5f);
    boost.Add(0.5f);
    EXPECT_EQ(boost.Modify(1), 4.f);
}

TEST(ComplexValueTest, PrintsTheRunningValueAfterEachModifier) {
    engine::LogRecorder log;
    ComplexInt value;
    value.Add(20000, IntModifier::MultiplicativeModifier(3, "boost"));
    value.Add(0, IntModifier::AdditiveModifier(2, "base"));
    value.PrintStack();
    EXPECT_THAT(log.Take(LogLevel::Error), testing::ElementsAre("0. 2 (base)\n1. 6 (boost)\n"));
}

} // namespace
} // namespace Velmoran
