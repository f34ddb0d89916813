/*
 * Checks how the current special event is chosen: by a remote id, by date windows from the
 * configuration, or by the automatic Christmas feature. Decide sets the remote values, attaches
 * the listener and then starts the modules, in that order, because the choice is made at the
 * start. A restart within a test shows what is carried over from the stored event. Remote values,
 * server time and features are static, so the teardown resets them.
 */
#include "foundation/modules/delayed_core_module.h"
#include "progression/live/features.h"
#include "progression/live/server_time_handler.h"
#include "progression/live/special_event_module.h"
#include "services/remoteconfig/remote_parameters.h"
#include "store/store_test.h"

#include <gtest/gtest.h>

namespace holdvane {
namespace {

using engine::DateTime;

/// Two windows: all of December, and its second half.
class SpecialEventTest : public StoreTest {
protected:
    // Month and day are compared separately, so the third window can never match: a day would have
    // to be at least 20 and at most 10.
    SpecialEventTest() {
        nodes = FeatureSet() + R"("store": {"currencies": [{"id": "Coins"}]},
            "holdvane_SpecialEventConfig": {"events": [
                {"id": "Xmas", "minMonth": 12, "minDay": 1, "maxMonth": 12, "maxDay": 31, "crateID": "XmasCrate"},
                {"id": "Late", "minMonth": 12, "minDay": 15, "maxMonth": 12, "maxDay": 31},
                {"id": "Never", "minMonth": 11, "minDay": 20, "maxMonth": 12, "maxDay": 10}]})";
    }
    void TearDown() override {
        RemoteParametersUtility::Reset();
        ServerTimeHandler::SetLastResult({});
        Features::Reset();
        StoreTest::TearDown();
    }
    /// Starts the modules with these remote values and records every change of the event. The first start of a
    /// process holds the modules back until they are released; later ones start them with the services.
    SpecialEventModule& Decide(const std::map<std::string, std::string>& parameters, bool restart = false) {
        RemoteParametersUtility::Reset();
        RemoteParametersUtility::ReceivedParameters(parameters);
        SpecialEventModule::EventChanged.RemoveAll(&listener);
        // Attached before the modules start, so that a change raised during the start is recorded
        // too.
        SpecialEventModule::EventChanged.Add(&listener, [this](const std::string& id) { changes.push_back(id); });
        if (restart)
            Restart();
        Velmoran::DelayedCoreModule::InitializeNow();
        EXPECT_TRUE(SpecialEventModule::Instance());
        return *SpecialEventModule::Instance();
    }
    std::vector<std::string> changes;
};

TEST_F(SpecialEventTest, TheRemoteIdWinsAndAnEmptyOneEndsTheStoredEvent) {
    SpecialEventModule& events = Decide({{"SPECIAL_EVENT_ID", "Xmas"}});
    EXPECT_TRUE(SpecialEventModule::Xmas());
    ASSERT_TRUE(events.GetEventData());
    EXPECT_EQ(events.GetEventData()->crateID, "XmasCrate");
    EXPECT_EQ(changes, (std::vector<std::string>{"Xmas"}));

    engine::LogRecorder log; // the change is logged at error severity, by design
    changes.clear();
    Decide({{"SPECIAL_EVENT_ID", "Xmas"}}, true);
    EXPECT_TRUE(SpecialEventModule::Xmas());
    EXPECT_TRUE(changes.empty()) << "the same decision on the next start raises nothing";
    // No id is given and the windows are switched off, so the stored Xmas ends and listeners get
    // an empty id. Use the module returned here, not the reference from before the restart.
    SpecialEventModule& ended = Decide({{"SPECIAL_EVENT_USE_CONFIG", "FALSE"}}, true);
    EXPECT_FALSE(ended.IsOfferActive());
    EXPECT_EQ(changes, (std::vector<std::string>{""}));
    log.Take(engine::LogLevel::Error);
}

TEST_F(SpecialEventTest, WindowsTestMonthAndDayApartAndTheFirstMatchWins) {
    SpecialEventModule& events = Decide({{"SPECIAL_EVENT_USE_CONFIG", "TRUE"}});
    engine::LogRecorder log;
    struct Case {
        int month, day;
        const char* event;
    };
    // December 20 fits both Xmas and Late, and Xmas is listed first. November 25 lies inside the
    // third window by the calendar, yet its day is above 10, so it gives no event.
    for (const Case& c : {Case{12, 20, "Xmas"}, Case{11, 25, ""}, Case{12, 5, "Xmas"}, Case{6, 1, ""}}) {
        events.CheckDate(DateTime(2026, c.month, c.day));
        EXPECT_EQ(events.GetEventID(), c.event) << c.month << "/" << c.day;
    }
    log.Take(engine::LogLevel::Error);
}

TEST_F(SpecialEventTest, AutomaticChristmasNeedsADecemberServerTime) {
    Features::Get(Features::AutoXmasID)->SetForceOn(true);
    // The feature alone is not enough: the id comes from the month of the last server time, here
    // December.
    ServerTimeHandler::SetLastResult(DateTime(2026, 12, 3));
    EXPECT_EQ(RemoteParametersUtility::GetSpecialEventID(), "Xmas");
    ServerTimeHandler::SetLastResult({});
    RemoteParametersUtility::ReceivedParameters({{"SPECIAL_EVENT_ID", "Spring"}});
    EXPECT_EQ(RemoteParametersUtility::GetSpecialEventID(), "Spring") << "the zero date is a January";
}

} // namespace
} // namespace holdvane
