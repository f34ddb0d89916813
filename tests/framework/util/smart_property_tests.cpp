/*
 * Covers a property that holds a value and tells its listeners about changes through three events,
 * two typed and one untyped. Watch subscribes to all three and records what arrives, so a test can
 * tell a real change, which leaves three entries, from a set that changed nothing.
 */
#include "framework/util/smart_property.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace Velmoran {
namespace {

/// Counts every event of a property, in the order they come.
template <class T>
struct Watch : engine::Tracked {
    // The handlers capture this, so a Watch has to stay where it was built; a copy or move would
    // leave them writing to the old one.
    explicit Watch(SmartProperty<T>& property) {
        property.ValueChanged.Add(this, [this](const T&) { seen.push_back("changed"); });
        property.ValueChangedFrom.Add(this, [this](const T& now, const T& before) {
            seen.push_back("from");
            pairs.emplace_back(now, before);
        });
        property.SmartPropertyValueChanged.Add(this, [this](ISmartProperty&) { seen.push_back("untyped"); });
    }
    std::vector<std::string> seen;
    std::vector<std::pair<T, T>> pairs;
};

TEST(SmartProperty, RaisesItsEventsInOrderOnlyOnARealChange) {
    SmartProperty<int> property(1);
    Watch<int> watch(property);
    property.SetValue(1);
    property.SetUntypedValue(std::any(1));
    EXPECT_TRUE(watch.seen.empty());
    property.SetValue(2);
    EXPECT_THAT(watch.seen, ::testing::ElementsAre("changed", "from", "untyped"));
    EXPECT_THAT(watch.pairs, ::testing::ElementsAre(std::pair(2, 1)));
}

TEST(SmartProperty, NotANumberEqualsItselfAndSharedArraysCompareByIdentity) {
    SmartProperty<float> number(std::numeric_limits<float>::quiet_NaN());
    Watch<float> numberWatch(number);
    // By plain comparison NaN differs from itself, so each repeated set would raise the events.
    number.SetValue(std::numeric_limits<float>::quiet_NaN());
    EXPECT_TRUE(numberWatch.seen.empty());

    using Array = std::shared_ptr<std::vector<int>>;
    SmartProperty<Array> array(std::make_shared<std::vector<int>>(std::vector{1, 2}));
    Watch<Array> arrayWatch(array);
    // Equal contents in a new vector still count as a change, since the pointers are compared.
    array.SetValue(std::make_shared<std::vector<int>>(std::vector{1, 2}));
    EXPECT_EQ(arrayWatch.seen.size(), 3u);
}

TEST(SmartProperty, UpdateStoresSilentlyUntilTheEventsAreSent) {
    SmartProperty<std::string> property("a");
    Watch<std::string> watch(property);
    EXPECT_FALSE(property.Update("a"));
    EXPECT_TRUE(property.Update("b"));
    EXPECT_EQ(property.Value(), "b");
    EXPECT_TRUE(watch.seen.empty());
    // The property holds only the new value by now, so the caller passes the old one; the pair
    // becomes (b, a).
    property.SendUpdateEvent("a");
    EXPECT_EQ(watch.seen.size(), 3u);
    EXPECT_THAT(watch.pairs, ::testing::ElementsAre(std::pair<std::string, std::string>("b", "a")));
}

TEST(SmartProperty, UntypedValuesOfAnotherTypeAreRefused) {
    SmartProperty<int> property(3);
    // No number is converted here: a 64-bit 4 is refused by an int property although it would fit,
    // and the 3 stays.
    EXPECT_THROW(property.SetUntypedValue(std::any(std::int64_t{4})), std::bad_any_cast);
    EXPECT_EQ(property.Value(), 3);
    EXPECT_EQ(std::any_cast<int>(property.UntypedValue()), 3);
}

TEST(SmartProperty, TextsAndNullProperties) {
    EXPECT_EQ(SmartProperty<bool>(true).ToString(), "True");
    EXPECT_EQ(SmartProperty<std::optional<bool>>().ToString(), "null");
    EXPECT_EQ(SmartProperty<std::shared_ptr<std::string>>().ToString(), "null");
    EXPECT_EQ(SmartProperty<int>(12).ToString(), "12");
    EXPECT_EQ(SmartProperty<int>::ValueOf(nullptr), 0);
}

TEST(SmartProperty, AHandlerThatSetsTheValueAgainRunsANestedChangeFirst) {
    SmartProperty<int> property(0);
    engine::Tracked owner;
    std::vector<std::pair<int, int>> seen;
    property.ValueChangedFrom.Add(&owner, [&](int now, int before) {
        seen.emplace_back(now, before);
        // Ends the recursion, since the nested call arrives with 2. That call reports 1 as the old
        // value, so 1 was already stored when the handler first ran.
        if (now == 1)
            property.SetValue(2);
    });
    property.SetValue(1);
    EXPECT_THAT(seen, ::testing::ElementsAre(std::pair(1, 0), std::pair(2, 1)));
}

} // namespace
} // namespace Velmoran
