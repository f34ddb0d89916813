#include "bridges_test.h"

#include "data/service/data_service_interface.h"
#include "engine/io/preferences.h"
#include "services/statistics/cohort_controller.h"
#include "services/statistics/stats_tracking_controller.h"
#include "services/statistics/variants_data.h"

namespace holdvane {
namespace {

using Cohort::CohortController;
using Statistics::ActivityEvent;

TEST(ActivityStatisticsTest, AFailedRunIsPlacedInTheQuarterOfTheTrackWhereItStopped) {
    struct Case {
        int active, count;
        ActivityEvent event;
    };
    for (const Case& c : {Case{0, 4, ActivityEvent::FAILED_IN_FIRST_QUARTER_LEVEL},
                          Case{1, 4, ActivityEvent::FAILED_IN_FIRST_QUARTER_LEVEL},
                          Case{2, 4, ActivityEvent::FAILED_IN_SECOND_QUARTER_LEVEL},
                          Case{3, 4, ActivityEvent::FAILED_IN_THIRD_QUARTER_LEVEL},
                          Case{4, 4, ActivityEvent::FAILED_IN_FOURTH_QUARTER_LEVEL}})
        EXPECT_EQ(Statistics::FailProgressEvent(c.active, c.count), c.event) << c.active << "/" << c.count;
    EXPECT_EQ(Statistics::NameOf(ActivityEvent::MAIN_MENU_RATE_ME), "MAIN_MENU_RATE_ME");
    EXPECT_EQ(Statistics::NameOf(ActivityEvent::FAILED_IN_FOURTH_QUARTER_LEVEL), "FAILED_IN_FOURTH_QUARTER_LEVEL");
}

TEST(ActivityStatisticsTest, ALevelsGlobalNumberCountsTheLevelsOfTheGroupsBeforeIt) {
    const std::vector<std::pair<std::string, int>> order = {{"Race", 20}, {"Derby", 15}, {"Arena", 10}};
    EXPECT_EQ(Statistics::GlobalLevelNumber(order, "Arena", "level7"), "42");
    EXPECT_EQ(Statistics::GlobalLevelNumber(order, "Race", "level3"), "3");
    EXPECT_EQ(Statistics::GlobalLevelNumber(order, "Arena", "bonus"), "bonus");
}

class CohortTest : public BridgesTest {};

TEST(CohortRuleTest, TheCohortFollowsTheMoneySpentAndNeverFalls) {
    using enum CohortController::CohortType;
    struct Case {
        float money;
        CohortController::CohortType cohort;
    };
    for (const Case& c : {Case{0, Fish}, Case{0.01f, Dolphin}, Case{5.0f, Dolphin}, Case{5.01f, Whale}})
        EXPECT_EQ(CohortController::CohortOf(c.money), c.cohort) << c.money;

    struct Step {
        const char* what;
        float money;
        int stored;
        CohortController::CohortType before, after;
        std::optional<int> store;
    };
    for (const Step& s : {Step{"a fresh player", 0, -1, Fish, Fish, 0},
                          Step{"one purchase of 4.99", 4.99f, 0, Fish, Dolphin, 1},
                          Step{"a second one, 9.98 in all", 9.98f, 1, Dolphin, Whale, 2},
                          Step{"the next run", 9.98f, 2, Fish, Whale, std::nullopt},
                          Step{"less on record than stored", 1, 2, Fish, Fish, 0}}) {
        const auto decision = CohortController::Decide(s.money, s.stored, s.before);
        EXPECT_EQ(decision.current, s.after) << s.what;
        EXPECT_EQ(decision.store, s.store) << s.what;
    }
}

TEST_F(CohortTest, AVariantIsKeptUnderItsExperimentsKeyAndReportedAsText) {
    Statistics::Variants::VariantsData variant;
    variant.SetVariantData(1, "blue", "E");
    variant.SaveVariant();
    variant.SaveVariant(Statistics::Variants::SceneType::game);
    EXPECT_EQ(engine::Preferences::Shared().GetInt("E1", -1), 1);
    EXPECT_EQ(engine::Preferences::Shared().GetInt("Egame1", -1), 1);
    variant.RandomVariant();
    EXPECT_EQ(variant.Variant, 0);
    for (int i = 0; i < 20; ++i) {
        variant.RandomVariant(0, 2);
        EXPECT_TRUE(variant.Variant == 0 || variant.Variant == 1);
    }
    variant.SetVariant(3);
    variant.LoadVariant();
    EXPECT_EQ(variant.Variant, 0) << "no value under E3";
}

} // namespace
} // namespace holdvane
