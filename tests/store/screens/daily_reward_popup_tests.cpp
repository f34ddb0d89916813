/*
 * Runs the launched game to its menu and checks the two daily reward rows: one paid by logging in,
 * one by watching videos. The module holds the streaks and the cache of granted rewards; the
 * popups turn these into panel states when UpdateList runs. Tests reach a given day either by
 * writing the stored streak or by shifting the wall clock and refreshing the server time.
 */
#include "app/launch.h"
#include "app/launched_game_test.h"
#include "data/service/data_service_interface.h"
#include "engine/core/time.h"
#include "engine/math/date_time.h"
#include "framework/core/core.h"
#include "framework/services/server_date_time_service.h"
#include "framework/util/smart_property.h"
#include "garage/widgets/store_item_displays.h"
#include "progression/live/daily_reward_module.h"
#include "progression/live/daily_reward_popup.h"
#include "progression/live/features.h"
#include "ui/controls/label.h"
#include "ui/service/ui_service.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <vector>

namespace holdvane {
namespace {

using State = DailyRewardPanelState;

class DailyRewardPopupTest : public LaunchedGameTest {
protected:
    // Has to run before a test uses module, login or videos, which are null until then. Both rows
    // are windows of the same class, told apart by name.
    void ReachMenu() {
        LaunchGame();
        ASSERT_TRUE(RunUntil([&] { return ActiveKey() == "menu"; }, 20)) << "still in " << ActiveKey();
        module = DailyRewardModule::Instance();
        ASSERT_NE(module, nullptr);
        login = Velmoran::UI::UIService::Current()->GetWindow<DailyRewardPopup>("DailyRewardPopup");
        videos = Velmoran::UI::UIService::Current()->GetWindow<DailyRewardPopup>("DailyAdRewardPopup");
        ASSERT_NE(login, nullptr);
        ASSERT_NE(videos, nullptr);
    }
    static std::vector<State> States(const DailyRewardPopup& popup) {
        std::vector<State> states;
        for (const auto& panel : popup.Panels())
            states.push_back(panel->State());
        return states;
    }
    // Writes the stored value directly, so a test can land on a day without living through the
    // ones before. The key and container have to match those the module reads. The row follows at
    // the next UpdateList.
    void SetStreak(std::int32_t value) {
        Velmoran::Core::Data
            ->GetProperty<std::int32_t>("DailyRewardStreak", -1, Velmoran::Core::Data->CloudOrDefaultContainer())
            ->SetValue(value);
    }

    DailyRewardModule* module = nullptr;
    DailyRewardPopup* login = nullptr;
    DailyRewardPopup* videos = nullptr;
};

TEST_F(DailyRewardPopupTest, TheLoginRowCyclesThroughTheWeekAndGrantsToday) {
    ReachMenu();
    ASSERT_EQ(DailyRewardModule::Config()->dailyRewards.size(), 7u);
    // The first start of a new player claims day 1 and shows it.
    ASSERT_TRUE(RunUntil([&] { return login->IsVisible(); }, 5));
    struct Case {
        std::int32_t streak;
        std::vector<State> states;
        int today;
    };
    // The streak wraps over seven days: 9 % 7 = 2, so panels 0 and 1 are completed and panel 2 is
    // active. With 6 the last panel is today's, and Active takes the place of Premium.
    const Case cases[] = {
        // Day 3 of the second week; the seventh day stands out while it is not today.
        {9,
         {State::Completed, State::Completed, State::Active, State::Inactive, State::Inactive, State::Inactive,
          State::Premium},
         2},
        {6,
         {State::Completed, State::Completed, State::Completed, State::Completed, State::Completed, State::Completed,
          State::Active},
         6},
    };
    for (const Case& c : cases) {
        // The launch and the previous case leave entries in the cache, so it is emptied first. The
        // made-up text for day 0 then shows whether a completed panel reads the cache or works its
        // text out anew.
        module->ClearRewardsCache();
        module->GetGrantedRewardsCache()[0] = "kept text";
        SetStreak(c.streak);
        login->UpdateList();
        RunFrames(1);
        EXPECT_EQ(States(*login), c.states) << c.streak;
        EXPECT_EQ(login->CurrentIndex(), c.today);
        // Today's reward is given and remembered beside what the earlier days gave.
        EXPECT_EQ(module->GetGrantedRewardsCache().size(), 2u) << c.streak;
        EXPECT_TRUE(module->GetGrantedRewardsCache().contains(c.today));
        ASSERT_EQ(login->Panels().size(), 7u);
        EXPECT_EQ(login->Panels()[0]->rewardValue->Shown(), "kept text");
        EXPECT_TRUE(login->Panels()[c.today]->shine->ActiveSelf());
    }
}

TEST_F(DailyRewardPopupTest, ANewDayOnTheClockGivesItsRewardOnceAndAMissedDayStartsTheWeekAgain) {
    // Mid-June, so that no turn of the year, which counts as the next day whatever the gap, falls in the test.
    const engine::DateTime now = engine::DateTime::UtcNow();
    // Set before the launch, so that the first claim is already dated 15 June. The steps below
    // move four days and six times ten minutes in all, from noon on the 15th to about 13:00 on the
    // 19th, so the extra minutes never cross midnight.
    engine::Time::ShiftWallClock(std::chrono::seconds(
        static_cast<std::int64_t>((engine::DateTime(now.Year(), 6, 15, 12) - now).TotalSeconds())));
    ReachMenu();
    const auto clock = Velmoran::Core::GetModule<Velmoran::ServerTime::ServerDateTimeService>();
    ASSERT_TRUE(clock);
    ASSERT_TRUE(RunUntil([&] { return login->IsVisible(); }, 5));
    EXPECT_EQ(module->GetStreakValue(), 0);
    // The device's clock moves on and the game asks the time again, as it does when it comes back to the front.
    const auto later = [&](int days) {
        // The popup is hidden first, so that seeing it afterwards means it was shown anew. The
        // lambda returns whether that happened before the limit; a step that expects nothing waits
        // the limit out.
        Velmoran::Core::UI->HideWindow(DailyRewardModule::PopupWindow);
        EXPECT_TRUE(RunUntil([&] { return !login->IsVisible(); }, 3));
        engine::Time::ShiftWallClock(std::chrono::hours(24 * days) + std::chrono::minutes(10));
        clock->RefreshDateTimeFromServer();
        return RunUntil([&] { return login->IsVisible(); }, 3);
    };
    struct Step {
        int days;
        bool shown;
        std::int32_t streak;
        std::vector<std::int32_t> granted;
    };
    // Steps build on each other, so their order matters. After streak 2 a move of two days sets
    // the streak to 0 and drops days 1 and 2 from the cache, leaving just the new day 0.
    const Step steps[] = {
        {0, false, 0, {0}},                         // later the same day: nothing more
        {1, true, 1, {0, 1}},                       // the next day: its reward
        {0, false, 1, {0, 1}},                      // and only once
        {1, true, 2, {0, 1, 2}}, {2, true, 0, {0}}, // a day missed: the week starts again from its first day
        {0, false, 0, {0}},
    };
    for (const Step& step : steps) {
        EXPECT_EQ(later(step.days), step.shown) << step.days << " days on, streak " << step.streak;
        EXPECT_EQ(module->GetStreakValue(), step.streak);
        std::vector<std::int32_t> granted;
        for (const auto& [day, text] : module->GetGrantedRewardsCache())
            granted.push_back(day);
        EXPECT_EQ(granted, step.granted) << "streak " << step.streak;
        if (step.shown) {
            EXPECT_EQ(login->CurrentIndex(), step.streak);
            EXPECT_EQ(States(*login)[step.streak], State::Active);
        }
    }
}

TEST_F(DailyRewardPopupTest, WithNoRewardAvailableTheRowIsEmptyAndNothingIsGranted) {
    ReachMenu();
    // A crate item without an item is never available, nor is its fallback.
    auto missing = std::make_shared<DailyRewardCrateItemData>();
    missing->fallbackReward = std::make_shared<DailyRewardCrateItemData>();
    DailyRewardModule::Config()->dailyRewards = {missing};
    // The first start has already claimed a day, so its entry must go before an empty cache can
    // prove anything.
    module->ClearRewardsCache();
    SetStreak(4);
    login->UpdateList();
    EXPECT_TRUE(login->Panels().empty());
    EXPECT_TRUE(module->GetGrantedRewardsCache().empty());
}

TEST_F(DailyRewardPopupTest, EachWatchedVideoGivesTheCurrentStepUntilTheRowIsDone) {
    ReachMenu();
    // With free rewards forced on, a click pays without any ad unit being set up here. The next
    // test forces the same feature off and gets nothing.
    Features::ADS_Video()->SetForceOn(true);
    Features::ADS_VideoRewardForFree()->SetForceOn(true);
    const int steps = static_cast<int>(DailyRewardModule::Config()->dailyAdRewards.size());
    ASSERT_EQ(steps, 3);
    const int before = module->GetAdStreakValue();
    ASSERT_EQ(before, 0);
    videos->UpdateList();
    EXPECT_FALSE(videos->ReturnTomorrow->ActiveSelf());
    EXPECT_TRUE(videos->Panels()[0]->videoAdButton->ActiveSelf());
    EXPECT_FALSE(videos->Panels()[1]->videoAdButton->ActiveSelf());
    // The streak is waited for after each click, so one reward is settled before the next is asked
    // for. CurrentIndex ends at 3, one past the last panel, so a finished row has no current step.
    for (int watched = 1; watched <= steps; ++watched) {
        videos->VideoClicked();
        ASSERT_TRUE(RunUntil([&] { return module->GetAdStreakValue() == watched; }, 2)) << watched;
        EXPECT_EQ(videos->CurrentIndex(), watched);
    }
    for (const auto& panel : videos->Panels()) {
        EXPECT_EQ(panel->State(), State::Completed);
        EXPECT_FALSE(panel->videoAdButton->ActiveSelf());
        EXPECT_FALSE(panel->shine->ActiveSelf());
    }
    EXPECT_TRUE(videos->ReturnTomorrow->ActiveSelf());
    EXPECT_EQ(module->AdRewardsLeft(), 0);
    // The menu's free-video button goes once no video pays any more today.
    RunFrames(1);
    const auto* menu = Velmoran::UI::UIService::Current()->GetWindow("MainMenu");
    ASSERT_NE(menu, nullptr);
    const auto panel = menu->Object().GetComponentInChildren<DailyAdRewardsPanel>(engine::Inactive::Include);
    ASSERT_TRUE(panel);
    EXPECT_FALSE(panel->Button->ActiveSelf());
    EXPECT_EQ(panel->Count->Shown(), "0");
}

TEST_F(DailyRewardPopupTest, AVideoThatDoesNotFinishGivesNothing) {
    ReachMenu();
    Features::ADS_Video()->SetForceOn(true);
    Features::ADS_VideoRewardForFree()->SetForceOff(true);
    videos->UpdateList();
    videos->VideoClicked();
    // There is no change to wait for, so a fixed number of frames gives a late reward the chance
    // to show up.
    RunFrames(10);
    EXPECT_EQ(module->GetAdStreakValue(), 0);
    EXPECT_EQ(videos->CurrentIndex(), 0);
}

} // namespace
} // namespace holdvane
