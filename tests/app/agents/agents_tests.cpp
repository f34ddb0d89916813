/*
 * Launches the whole game for each test, drives it to the menu and checks what runs around play:
 * reminders, the daily reward, sharing and rating, start counts, cross promotion, the back key and
 * initialisation. The tests change stored dates, remote parameters or injected input, let frames
 * run where the effect needs them, and read the result from singletons, the log or the desktop
 * platform systems. ReachMenu comes first, since those objects are taken from the running game.
 */
#include "app/agents/application_initialization.h"
#include "app/agents/custom_plugin_agent.h"
#include "app/agents/social_agent.h"
#include "app/launch.h"
#include "app/launched_game_test.h"
#include "app/widgets/build_version.h"
#include "data/service/data_service_interface.h"
#include "engine/core/time.h"
#include "engine/engine.h"
#include "engine/input/injected_input.h"
#include "engine/scene/scene.h"
#include "framework/config/config.h"
#include "framework/core/core.h"
#include "framework/util/smart_property.h"
#include "platform/local_notifications.h"
#include "platform/social_sharing.h"
#include "progression/live/daily_reward_module.h"
#include "progression/live/daily_reward_popup.h"
#include "services/remoteconfig/remote_parameters.h"
#include "store/store_service_interface.h"
#include "ui/pools/predefined_windows.h"
#include "ui/service/ui_service.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <cmath>

namespace holdvane {
namespace {

using engine::DateTime;

class AgentsTest : public LaunchedGameTest {
protected:
    // The limit of 20 ends a launch that hangs, and the message then names the screen it stopped
    // at. An ASSERT ends only the function it stands in, so the calling test goes on after a
    // failure here.
    void ReachMenu() {
        LaunchGame();
        ASSERT_TRUE(RunUntil([&] { return ActiveKey() == "menu"; }, 20)) << "still in " << ActiveKey();
    }
};

TEST_F(AgentsTest, GoingToTheBackgroundSchedulesTheRemindersAndComingBackCancelsThem) {
    ReachMenu();
    auto& notifications = engine::Engine::System<platform::DesktopNotifications>();
    engine::Engine::SetPaused(true);
    RunFrames(1);
    // Rounded, not cut off: the clock has moved on since the reminders were set, so one due in 14
    // days may now be 13.99 days away and still has to count as 14.
    std::vector<long> days;
    for (const auto& entry : notifications.Pending())
        days.push_back(std::lround((entry.notification.fireTime - DateTime::Now()).TotalDays()));
    // The daily reward's reminder (or the one-day come-back reminder in its place), then 14, 4, 2 and 7 days.
    EXPECT_THAT(days, ::testing::ElementsAre(1, 14, 4, 2, 7));
    ASSERT_EQ(notifications.Channels().size(), 1u);
    EXPECT_EQ(notifications.Channels()[0].id, "tumbrix");

    engine::Engine::SetPaused(false);
    RunFrames(1);
    EXPECT_TRUE(notifications.Pending().empty());
    // A second trip to the background must give the same five reminders and reuse the channel, not
    // add to either.
    engine::Engine::SetPaused(true);
    RunFrames(1);
    EXPECT_EQ(notifications.Pending().size(), 5u);
    EXPECT_EQ(notifications.Channels().size(), 1u);
    engine::Engine::SetPaused(false);
    RunFrames(1);
}

TEST_F(AgentsTest, TheStartedGameKeepsItsBuildRecordOnAKeeperOfItsOwn) {
    ReachMenu();
    const auto keeper = engine::Scenes::FindComponent<BuildVersion>();
    ASSERT_TRUE(keeper) << "no scene places one: the game-side start-up makes it";
    EXPECT_EQ(&BuildVersion::Instance(), keeper.Get());
    ASSERT_TRUE(keeper->BuildInfo());
    EXPECT_EQ(keeper->BuildInfo()->BuildType, BuildInfoType::DEVELOPMENT);
}

TEST_F(AgentsTest, TheLoginStreakFollowsCalendarDays) {
    ReachMenu();
    DailyRewardModule* daily = DailyRewardModule::Instance();
    ASSERT_NE(daily, nullptr);
    const auto streak = Velmoran::Core::Data->GetProperty<std::int32_t>("DailyRewardStreak");
    ASSERT_TRUE(streak);
    // Two hours before midnight, so that a few hours decide the date: one hour later is 23:00 on
    // the same day, three hours later is 01:00 on 1 January. Only three hours have passed then,
    // yet it is the next day and takes the streak from 3 to 4.
    const DateTime lastOfYear = *DateTime::Parse("2025-12-31T22:00:00");
    struct Case {
        const char* what;
        DateTime last, now;
        std::int32_t before, after;
        bool claims;
    };
    // The nine-month case goes from 31 March to 1 January, from the last day of a month to the
    // first of another, which a comparison of day numbers alone could take for the next day. A
    // clock moved back neither claims nor breaks the streak.
    const Case cases[] = {
        {"first claim ever", DateTime{}, lastOfYear, -1, 0, true},
        {"same day", lastOfYear, lastOfYear.AddHours(1), 3, 3, false},
        {"the next day across the new year", lastOfYear, lastOfYear.AddHours(3), 3, 4, true},
        {"months away across a new year", lastOfYear.AddMonths(-9), lastOfYear.AddHours(3), 3, 0, true},
        {"two days on", lastOfYear, lastOfYear.AddDays(2), 3, 0, true},
        {"the clock moved back", lastOfYear, lastOfYear.AddDays(-1), 3, 3, false},
    };
    for (const Case& c : cases) {
        streak->SetValue(c.before);
        // Every case starts with a marker in the cache, so an empty cache afterwards means that
        // this call cleared it. The first claim ever also ends at 0 but starts from -1, and there
        // the marker must stay.
        daily->GetGrantedRewardsCache()[0] = "kept";
        EXPECT_EQ(daily->CheckDatesForDailyInterval(c.last, c.now), c.claims) << c.what;
        EXPECT_EQ(streak->Value(), c.after) << c.what;
        // A missed day starts the run again without the rewards granted in it.
        EXPECT_EQ(daily->GetGrantedRewardsCache().empty(), c.claims && c.after == 0 && c.before >= 0) << c.what;
    }
}

TEST_F(AgentsTest, ADailyRewardThatComesWhileAMessageIsUpWaitsUntilItIsAnswered) {
    ReachMenu();
    auto* ui = Velmoran::UI::UIService::Current();
    auto* popup = ui->GetWindow<DailyRewardPopup>("DailyRewardPopup");
    ASSERT_NE(popup, nullptr);
    // The first start shows the popup by itself. It is waited for and closed here, so that its
    // next appearance comes from the new reward.
    ASSERT_TRUE(RunUntil([&] { return popup->IsVisible(); }, 5));
    popup->Hide();
    ASSERT_TRUE(RunUntil([&] { return popup->IsHidden(); }, 5));

    // A message first, as a notice of a damaged file gives while the menu loads; then the next day's reward.
    Velmoran::UI::PredefinedWindowsFinder().MessageDialogWindow()->Show("Notice", "Read me first.", {"OK"});
    const auto claimed = Velmoran::Core::Data->GetProperty<DateTime>("LastWelcomeRewardDateClaimed");
    ASSERT_TRUE(claimed);
    // Puts the last claim one calendar day back, which makes the forced check see the next day.
    claimed->SetValue(claimed->Value().AddDays(-1));
    DailyRewardModule::Instance()->ForceCheck();
    // Two seconds give the popup the chance to appear too early; it must be neither visible nor on
    // its way in, with the reward still waiting as an announcement.
    RunSeconds(2);
    EXPECT_TRUE(DailyRewardModule::Instance()->HasAnnouncement());
    EXPECT_FALSE(popup->IsVisible() || popup->IsShowing());
    auto dialogs = ui->GetWindows<Velmoran::UI::MessageDialog>();
    const auto shown = std::ranges::find_if(dialogs, [](auto* dialog) { return dialog->IsVisible(); });
    ASSERT_NE(shown, dialogs.end());
    EXPECT_EQ(ui->GetCurrentFocusedWindow(), *shown);

    (*shown)->Press(0);
    // Button 0 is the dialog's only one, OK. Answering it lets the popup through, which uses up
    // the announcement.
    EXPECT_TRUE(RunUntil([&] { return popup->IsVisible(); }, 5));
    EXPECT_FALSE(DailyRewardModule::Instance()->HasAnnouncement());
}

} // namespace
} // namespace holdvane

namespace holdvane {
namespace {

TEST_F(AgentsTest, TheShippedDailyRewardsKeepTheirKinds) {
    ReachMenu();
    const auto node = Velmoran::Core::Config->GetConfigNode<DailyRewardConfigNode>(DailyRewardConfigNode::ConfigKey);
    ASSERT_TRUE(node);
    ASSERT_GE(node->dailyRewards.size(), 2u);
    // The cast gives null if the configured entry is of another kind. Index 0 is day one.
    const auto* crate = dynamic_cast<const DailyRewardCrateData*>(node->dailyRewards[0].get());
    ASSERT_NE(crate, nullptr) << "the first day gives a crate";
    EXPECT_EQ(crate->crateID, "NormalCrate");
    const auto* boost = dynamic_cast<const DailyRewardBoostData*>(node->dailyRewards[1].get());
    ASSERT_NE(boost, nullptr) << "the second day gives booster time";
    EXPECT_EQ(boost->Duration, 30);
    EXPECT_TRUE(boost->Income);
}

TEST_F(AgentsTest, TheFirstStartShowsDayOneAndTheStreakSurvivesARestart) {
    ReachMenu();
    // The first start after the tutorial claims day 1 and shows it at once, which gives the day's reward.
    ASSERT_NE(DailyRewardModule::Instance(), nullptr);
    auto* popup = Velmoran::UI::UIService::Current()->GetWindow<DailyRewardPopup>("DailyRewardPopup");
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(RunUntil([&] { return popup->IsVisible(); }, 5));
    // The streak counts from 0, so day one is 0 and not 1.
    EXPECT_EQ(DailyRewardModule::Instance()->GetStreakValue(), 0);
    EXPECT_FALSE(DailyRewardModule::Instance()->HasAnnouncement());
    EXPECT_EQ(DailyRewardModule::Instance()->GetGrantedRewardsCache().size(), 1u);
    Velmoran::Core::Data->SaveAllImmediately();
    RunFrames(5);

    // Stands for closing the game and starting it again, after the save above. The test runner
    // calls TearDown once more at the end, so these two have to stay a pair in this order;
    // pointers from the first run, such as popup, must not be used after them.
    LaunchedGameTest::TearDown();
    LaunchedGameTest::SetUp();
    ReachMenu();
    ASSERT_NE(DailyRewardModule::Instance(), nullptr);
    EXPECT_EQ(DailyRewardModule::Instance()->GetStreakValue(), 0);
}

} // namespace
} // namespace holdvane

namespace holdvane {
namespace {

TEST_F(AgentsTest, AFollowIsRewardedOnceWhenThePlayerCameBackAfterMoreThanFiveSeconds) {
    ReachMenu();
    RemoteParametersUtility::ReceivedParameters({{"REWARD_TWITTER", "75"}});
    engine::Engine::System<platform::DesktopSocialSharing>().SimulateReachability(true);
    SocialAgent& agent = SocialAgent::Instance();
    int rewarded = 0;
    // The event is static and outlives the test, while the lambda refers to a local counter; the
    // removal at the end is therefore needed.
    SocialAgent::TwitterFollowed.Add(&agent, [&] { ++rewarded; });
    const std::int64_t coins = Velmoran::Core::Store->GetCurrencyCount();

    // Acts out one trip to the follow page without real waiting: marks the follow as awaited, sets
    // its start the given seconds into the past, then reports leaving and coming back. With 4.5
    // seconds nothing is given; with 6 the coins rise by the remote value of 75.
    const auto awayFor = [&](double seconds) {
        agent.waitForFollow = true;
        agent.waitForLikeFollowTime = engine::Time::Realtime() - seconds;
        agent.checkFBAndTwitter(true);
        agent.checkFBAndTwitter(false);
    };
    awayFor(4.5);
    EXPECT_EQ(rewarded, 0);
    EXPECT_FALSE(agent.waitForFollow) << "an unrewarded return starts over";
    awayFor(6);
    EXPECT_EQ(rewarded, 1);
    EXPECT_TRUE(SocialAgent::IsTwitterFollowed());
    EXPECT_EQ(Velmoran::Core::Store->GetCurrencyCount(), coins + 75);
    // Long enough again, but the follow is already recorded, so no second reward comes.
    awayFor(6);
    EXPECT_EQ(rewarded, 1);
    SocialAgent::TwitterFollowed.RemoveAll(&agent);
}

TEST_F(AgentsTest, TheSharePanelCarriesTheStoreLinkOnlyWithAnAppId) {
    ReachMenu();
    auto& sharing = engine::Engine::System<platform::DesktopSocialSharing>();
    SocialAgent::OpenSharePanel({0, 0, 0});
    // Only the count is checked here; once the id arrives, the next message has to be the store
    // address followed by that id.
    EXPECT_EQ(sharing.SharedMessages().size(), 1u);
    RemoteParametersUtility::ReceivedParameters({{"appId", "com.holdvane.game"}});
    SocialAgent::OpenSharePanel({0, 0, 0});
    ASSERT_EQ(sharing.SharedMessages().size(), 2u);
    EXPECT_EQ(sharing.SharedMessages()[1], std::string(SocialAgent::appstoreURL) + "com.holdvane.game");
    log.Take(engine::LogLevel::Warning);
}

TEST_F(AgentsTest, RateThisAppOpensTheStoresRatingPageAndLeavesTheGameUnrated) {
    ReachMenu();
    int opened = 0;
    engine::Tracked listener;
    SocialAgent::OpeningRateThisApp.Add(&listener, [&] { ++opened; });
    SocialAgent::RateThisApp();
    RunFrames(2);
    EXPECT_EQ(opened, 1);
    // The two log checks tell the routes to a rating apart: the page must open and the review flow
    // must not start.
    EXPECT_TRUE(log.Contains("Rate page opened"));
    EXPECT_FALSE(log.Contains("Launching review flow"));
    EXPECT_FALSE(SocialAgent::Rated()) << "opening the page is no rating yet";
}

} // namespace
} // namespace holdvane

namespace holdvane {

/// A reward that is never available itself, counting what it is asked to give.
class UnavailableReward : public DailyRewardData {};

// Replaces the actual granting with a counter, so a test can count grants without a boost being
// applied.
class CountedBoost : public DailyRewardBoostData {
public:
    int granted = 0;

protected:
    void GrantRewardInternal() override { ++granted; }
};

namespace {

TEST_F(AgentsTest, AnUnavailableRewardGivesItsFallbackOnceAndShowsItsText) {
    ReachMenu(); // a booster's text comes from the game's texts
    auto fallback = std::make_shared<CountedBoost>();
    fallback->Duration = 30;
    fallback->Income = true;
    auto reward = std::make_shared<UnavailableReward>();
    reward->fallbackReward = fallback;
    // Available only through its fallback: the same type without one answers false further down.
    EXPECT_TRUE(reward->IsAvailable());
    EXPECT_EQ(reward->SelectReward(), fallback);
    EXPECT_EQ(reward->GetDisplayText(), "30m Income Boost");
    reward->GrantReward();
    reward->GrantReward();
    EXPECT_EQ(fallback->granted, 1);

    const auto lonely = std::make_shared<UnavailableReward>();
    EXPECT_FALSE(lonely->IsAvailable());
    EXPECT_EQ(lonely->GetDisplayText(), "Default");
}

TEST_F(AgentsTest, StartsAreCountedOnReturnsAtLeastEightHoursApart) {
    ReachMenu();
    CustomPluginAgent& agent = CustomPluginAgent::Instance();
    const auto last = Velmoran::Core::Data->GetProperty<DateTime>("lastActiveDate");
    ASSERT_TRUE(last);
    const std::int32_t before = CustomPluginAgent::StartsCount();
    // This is 479 minutes, one short of eight hours; the spare minute keeps the time the test
    // itself takes from reaching the limit.
    last->SetValue(DateTime::Now() - engine::TimeSpan::FromMinutes(8 * 60 - 1));
    agent.CheckStartsCount();
    EXPECT_EQ(CustomPluginAgent::StartsCount(), before);
    // Exactly eight hours when set, so the check sees eight hours or slightly more. A counted
    // return also moves the stored date to now.
    last->SetValue(DateTime::Now() - engine::TimeSpan::FromHours(8));
    agent.CheckStartsCount();
    EXPECT_EQ(CustomPluginAgent::StartsCount(), before + 1);
    EXPECT_LT((DateTime::Now() - last->Value()).TotalMinutes(), 1);
}

TEST_F(AgentsTest, TheCrossPromotionRunsOncePerListedLevelOfAGroup) {
    ReachMenu();
    // The list is split at semicolons, blanks are dropped and x is ignored, which leaves levels 3
    // and 5. The indexes passed below start at 0, so index 2 is level 3, index 3 is the unlisted
    // level 4 and index 4 is level 5.
    RemoteParametersUtility::ReceivedParameters({{"SUCCESS_LEVELS_CROSS_PROMO", " 3; x ;5 "}});
    CustomPluginAgent& agent = CustomPluginAgent::Instance();
    int shown = 0;
    const auto finish = [&](const std::string& group, int levelIndex) {
        agent.ExecuteActionOnLevels("SUCCESS_LEVELS_CROSS_PROMO", "WasCrossPromoDisplayed", group, levelIndex,
                                    [&] { ++shown; });
    };
    finish("G", 2);
    finish("G", 2);
    EXPECT_EQ(shown, 1);
    finish("G", 3);
    EXPECT_EQ(shown, 1);
    finish("G", 4);
    // Group H keeps its own record, so level 3 counts again there: G gave two calls and H one.
    finish("H", 2);
    EXPECT_EQ(shown, 3);
}

TEST_F(AgentsTest, TheDirectLaunchIsTriedOncePerInstallation) {
    ReachMenu();
    // The parameter turns the skip off, so the attempt leaves the game in the menu, but it is
    // still recorded as made.
    RemoteParametersUtility::ReceivedParameters({{"FIRST_START_MENUS_SKIP", "false"}});
    EXPECT_FALSE(CustomPluginAgent::WasDirectLaunchExecuted());
    CustomPluginAgent::TryImmediateLaunch();
    EXPECT_TRUE(CustomPluginAgent::WasDirectLaunchExecuted());
    RunFrames(2);
    EXPECT_EQ(ActiveKey(), "menu");
}

TEST_F(AgentsTest, TheMenuKeyAndEscapeReachTheBackHandlerOncePerFrameThatPressesThem) {
    ReachMenu();
    log.Take(engine::LogLevel::Error);
    // Taking the lines also removes them, so each call counts only the handler calls since the
    // previous one. The logged line is the sign that the handler ran.
    const auto backCalls = [&] {
        const auto lines = log.Take(engine::LogLevel::Error);
        return std::count(lines.begin(), lines.end(), "Reimplement Back button handler");
    };
    engine::InjectedInput::Key(engine::Key::Menu, true);
    RunFrames(1);
    EXPECT_EQ(backCalls(), 1);
    // Held down, it is no new press.
    RunFrames(1);
    EXPECT_EQ(backCalls(), 0);
    // The key stays down until it is released here, so that the press below is a new one.
    engine::InjectedInput::Key(engine::Key::Menu, false);
    RunFrames(1);
    // Both keys in one frame still make one call.
    engine::InjectedInput::Key(engine::Key::Escape, true);
    engine::InjectedInput::Key(engine::Key::Menu, true);
    RunFrames(1);
    EXPECT_EQ(backCalls(), 1);
    engine::InjectedInput::Key(engine::Key::Escape, false);
    engine::InjectedInput::Key(engine::Key::Menu, false);
    RunFrames(1);
}

TEST_F(AgentsTest, ThePluginsReadyHandlerStartsTheAgentsAndAnnouncesTheInitialisationAgain) {
    ReachMenu();
    ASSERT_TRUE(ApplicationInitialization::IsInitialized());
    int announced = 0;
    engine::Tracked listener;
    ApplicationInitialization::InitializedEvent.Add(&listener, [&] { ++announced; });
    // Called directly although the game is already initialised: the event has to be raised once
    // more, and the state has to stay initialised.
    ApplicationInitialization::Instance()->HandlePluginManagerIsReadyEvent();
    EXPECT_EQ(announced, 1);
    EXPECT_TRUE(ApplicationInitialization::IsInitialized());
    // The agents started a second time leave the menu working.
    RunFrames(5);
    EXPECT_EQ(ActiveKey(), "menu");
    ApplicationInitialization::InitializedEvent.RemoveAll(&listener);
}

} // namespace
} // namespace holdvane
