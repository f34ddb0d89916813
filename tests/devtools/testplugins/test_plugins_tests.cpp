#include "devtools/devtools_types.h"
#include "devtools/testplugins/ads_plugins.h"
#include "devtools/testplugins/core_ui_interactive_icon.h"
#include "devtools/testplugins/social_plugins.h"
#include "devtools/testplugins/store_native.h"
#include "engine/core/time.h"
#include "engine/io/crypto.h"
#include "engine/scene/scene_object.h"
#include "framework/config/config.h"
#include "framework/config/config_tools.h"
#include "framework/core/core.h"
#include "framework/framework_types.h"
#include "framework/offline_config.h"
#include "framework/util/engine_host_service.h"
#include "support/engine_test.h"
#include "ui/core/window.h"

#include <cctype>
#include <stdexcept>

namespace Velmoran::TestPlugins {
namespace {

// Brings up the plugin service with its host and configuration but without the rest of the
// framework. Nothing is started until a test calls Start, so the members stay null in a test that
// does not.
class TestPluginsTest : public engine::EngineTest {
protected:
    void SetUp() override {
        RegisterFrameworkTypes();
        RegisterDevtoolsTypes();
        EngineTest::SetUp();
    }
    // Takes things down in the reverse of their start: the service, then its host, then the
    // pointers and the cache in Core and ConfigTools, which outlive the test. Left in place, they
    // would hand this test's configuration to the next one. The service is asked first whether it
    // runs, because some tests stop it themselves.
    void TearDown() override {
        if (service && service->IsInitialized())
            service->Deinitialize();
        service.reset();
        if (host)
            host->Deinitialize();
        Core::EngineHost.reset();
        Core::Config.reset();
        Velmoran::Config::ConfigTools::ResetConfigCache();
        EngineTest::TearDown();
    }
    void Start(std::string_view config = "{}") {
        // The hash below must be taken from this adjusted text and not from the argument, since it
        // has to match the file as written.
        const std::string text = WithoutOutsideTimeServers(config);
        WriteContent("Core/config.json", text);
        WriteContent("Core/ConfigHash.txt", engine::Md5Hex(text));
        Core::Config = Velmoran::Config::ConfigTools::LoadConfig(true);
        host = std::make_shared<Ombrel::EngineHostService>();
        Core::EngineHost = host;
        // The host is put into Core and initialized before the service, which hears of pauses and
        // resumes through it.
        host->Initialize();
        service = std::make_shared<TestPluginsService>();
        service->Initialize();
    }

    std::shared_ptr<Ombrel::EngineHostService> host;
    std::shared_ptr<TestPluginsService> service;
    engine::Tracked owner;
};

TEST_F(TestPluginsTest, ParametersComeFromTheRawTreeAndOnlyLeavesAnswer) {
    Start(R"({"testPlugins": {"config": {"isInReview": true, "parameters": {"A": "1", "B": {"x": "2"}}}}})");
    auto& config = service->Config();
    // "A" is a leaf and answers its text. "B" is an object, so the default comes back, and "a"
    // differs from "A" in case, which makes it an unknown key.
    EXPECT_EQ(config.GetParameter("A", "d"), "1");
    EXPECT_EQ(config.GetParameter("B", "d"), "d");
    EXPECT_EQ(config.GetParameter("a", "d"), "d");
    EXPECT_TRUE(service->TestConfig().IsInReview());
    EXPECT_TRUE(service->TestConfig().IsConfigDownloaded());
}

TEST_F(TestPluginsTest, ParametersWriteAsAFlatObjectAndAreNeverReadIntoTheNode) {
    ParametersDictionary written;
    written.parameterList = {{"A", "1"}, {"", "lost"}, {"B", "two"}};
    // The entry with the empty key is left out, and the others keep their order.
    EXPECT_EQ(Json::SerializeToString(written), R"({"A":"1","B":"two"})");

    Start(R"({"testPlugins": {"config": {"parameters": {"A": "1"}}}})");
    // The node's own list stays empty although the section has a parameter; GetParameter finds it
    // in the raw tree instead. Code that needs a parameter must therefore ask Config and not the
    // node.
    EXPECT_TRUE(service->Node()->config.parameters.parameterList.empty());
    EXPECT_EQ(service->Config().GetParameter("A", "d"), "1");
}

TEST_F(TestPluginsTest, WithoutASectionEverythingAnswersItsDefaults) {
    Start();
    EXPECT_EQ(service->Config().GetParameter("A", "d"), "d");
    EXPECT_FALSE(service->TestConfig().IsInReview());
    EXPECT_EQ(service->CurrentGameState(), GameState::MainMenu);
    service->SetGameState(GameState::Gameplay);
    // Setting a state does not change what the service answers here: it still reports the main
    // menu.
    EXPECT_EQ(service->CurrentGameState(), GameState::MainMenu);
    EXPECT_EQ(service->SystemPlugin().GetDeviceLanguage(), "en");
    const std::string id = service->GameServices().GetPlayerUniqueId();
    // The id has the usual UUID form: 36 characters, with dashes at 8, 13, 18 and 23 and
    // lower-case hex digits elsewhere. Asking for the game player's id must give the same one and
    // not a fresh id.
    ASSERT_EQ(id.size(), 36u);
    for (std::size_t i = 0; i < id.size(); ++i)
        EXPECT_TRUE((i == 8 || i == 13 || i == 18 || i == 23) ? id[i] == '-'
                                                              : std::isxdigit(id[i]) && !std::isupper(id[i]))
            << id;
    EXPECT_EQ(service->GameServices().GetGamePlayerId(), id);
    EXPECT_EQ(SharedNode(), service->Node());
    // Privacy is not offered by this service, and asking for it throws instead of returning an
    // empty object.
    EXPECT_THROW(service->Privacy(), std::logic_error);
}

TEST_F(TestPluginsTest, InitializedIsRaisedBeforeTheServiceCountsAsStarted) {
    Start();
    // Start has already initialized the service, and with that the event has passed. The service
    // is stopped so that the handler can be in place before it is raised again.
    service->Deinitialize();
    std::optional<bool> startedWhenRaised;
    service->Initialized.Add(&owner, [&] { startedWhenRaised = service->IsInitialized(); });
    service->Initialize();
    // An empty optional is not equal to false, so this fails both when the event never came and
    // when the service already counted as started.
    EXPECT_EQ(startedWhenRaised, false);
    EXPECT_TRUE(service->IsInitialized());
}

// The delay is drawn between 0.2 and 0.5 seconds, so the checks lie outside that span: nothing may
// have run after 0.15, and the action must have run after 0.65.
TEST_F(TestPluginsTest, ADelayedActionRunsOnceInRealTimeEvenWhilePaused) {
    Start();
    // At scale 0 game time stands still, so a delay counted in game time would never end. The
    // scale is global and is put back at the end.
    engine::Time::SetScale(0);
    int runs = 0;
    Utils::InvokeAfterRealtimeRandom([&] { ++runs; }, 0.2f, 0.5f);
    RunSeconds(0.15f);
    EXPECT_EQ(runs, 0);
    RunSeconds(0.5f);
    EXPECT_EQ(runs, 1);
    RunSeconds(1);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(Utils::PendingCount(), 0u);
    engine::Time::SetScale(1);
}

TEST_F(TestPluginsTest, StoppingTheServiceCancelsPendingActions) {
    Start();
    int runs = 0;
    Utils::InvokeAfterRealtimeRandom([&] { ++runs; }, 0.2f, 0.5f);
    service->Deinitialize();
    // Stopping with an action still waiting is reported as one error, so that a dropped callback
    // does not vanish silently.
    EXPECT_EQ(log.Take(engine::LogLevel::Error).size(), 1u);
    // One second is well past the longest possible delay of 0.5, so an action that was still
    // pending would have run by now.
    RunSeconds(1);
    EXPECT_EQ(runs, 0);
}

TEST(TestEventTest, EachResultRunsItsOwnCallbackAndAMissingOneIsWarned) {
    engine::LogRecorder log;
    std::string ran;
    // The callbacks stand in the order success, fail, cancel, and the last one is left empty on
    // purpose. Both result types are accepted, and asking for the empty one logs a warning instead
    // of calling an empty function, which would throw.
    TestEvent event{[&] { ran += "s"; }, [&] { ran += "f"; }, {}};
    event.PerformAction(ActionResult::Success);
    event.PerformAction(ActionResultExtended::Fail);
    EXPECT_EQ(ran, "sf");
    event.PerformAction(ActionResultExtended::Cancel);
    const auto warnings = log.Take(engine::LogLevel::Warning);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("Undefined cancel action"), std::string::npos);
}

TEST_F(TestPluginsTest, AFailedSocialLoginLeavesThePlayerLoggedOut) {
    Start();
    auto& facebook = service->Social().facebook;
    int failures = 0;
    int successes = 0;
    facebook.LoginFail.Add(&owner, [&] { ++failures; });
    facebook.LoginSuccess.Add(&owner, [&](const FacebookLoginResult&) { ++successes; });
    facebook.Login();
    // The answer must not come from within Login or right after it: callers have to cope with a
    // wait, as with a real network.
    RunSeconds(0.1f);
    EXPECT_EQ(failures, 0);
    RunSeconds(0.6f);
    EXPECT_EQ(failures, 1);
    EXPECT_FALSE(facebook.IsLoggedIn());

    // Failure is what an unconfigured login gives. The outcome is read from the node and not
    // copied at start, so changing it here affects the next Login.
    service->Node()->social.facebook.loginResult = ActionResult::Success;
    facebook.Login();
    RunSeconds(0.6f);
    EXPECT_EQ(successes, 1);
    EXPECT_TRUE(facebook.IsLoggedIn());
    facebook.Logout();
    EXPECT_FALSE(facebook.IsLoggedIn());
}

TEST_F(TestPluginsTest, LaterSocialAnswersArriveWithTheirConfiguredOutcome) {
    Start(R"({"testPlugins": {"social": {"rating": {"ratingResult": "Fail"}, "facebook": {"isLoggedIn": true}},
              "pushNotification": {"notifications": [{"text": "t", "when": "w"}]}}})");
    EXPECT_TRUE(service->Social().facebook.IsLoggedIn());
    ASSERT_EQ(service->GetPushNotification().Notifications().size(), 1u);
    EXPECT_EQ(service->GetPushNotification().Notifications()[0].when, "w");
    auto& social = service->Social();
    bool invited = false;
    std::string name;
    std::optional<bool> rated;
    int opened = 0;
    social.facebook.InviteFail.Add(&owner, [&] { invited = true; });
    social.facebook.FacebookUserNameDownloaded.Add(&owner, [&](const std::string& n) { name = n; });
    social.rating.RatingPageOpened.Add(&owner, [&] { ++opened; });
    social.facebook.Invite("s", "m", "l");
    social.facebook.GetUserName();
    // Adds one for an answer that has an error and no body, so the final count of 1 checks both
    // the content and that it came once.
    int graphAnswers = 0;
    // Without a game server to stand for the network, the graph answers with an error and no body.
    social.facebook.GraphRequest("me", [&](const auto& error, const auto& body) { graphAnswers += error && !body; });
    social.rating.OpenRatePage([&](bool r) { rated = r; });
    // Opening the page is reported at once, while the rating's result comes later. The optional is
    // still empty at this point.
    EXPECT_EQ(opened, 1);
    EXPECT_FALSE(rated);
    RunSeconds(0.6f);
    EXPECT_TRUE(invited);
    EXPECT_EQ(name, "FacebookUser");
    EXPECT_EQ(graphAnswers, 1);
    // Compared with false and not merely tested, because an empty optional would also pass as "not
    // true". The callback must have arrived, and with the configured failure.
    EXPECT_EQ(rated, false);
    EXPECT_FALSE(social.sms.ShowComposer("hi"));
}

TEST_F(TestPluginsTest, GameServicesLogInAutomaticallyUnlessStoppedFirst) {
    Start(R"({"testPlugins": {"gameServices": {"autoLoginOnInitialization": true,
              "achievementStates": [{"achievementId": "a", "achievementProgress": 1.0},
                                    {"achievementId": "b", "achievementProgress": 0.99}]}}})");
    auto& games = service->GameServices();
    // An achievement counts as completed at a progress of 1. At 0.99 it does not, and an id
    // missing from the list counts as not completed.
    EXPECT_TRUE(games.IsAchivementCompleted("a"));
    EXPECT_FALSE(games.IsAchivementCompleted("b"));
    EXPECT_FALSE(games.IsAchivementCompleted("c"));
    std::optional<std::string> error;
    // Without a login the answer comes before the call returns, with an error and no key, which is
    // why it can be checked in the next statement.
    games.FetchGameCenterVerificationSignature(
        [&](const auto& key, const auto&, const auto&, const auto&, const auto& e) {
            EXPECT_FALSE(key);
            error = e;
        });
    EXPECT_EQ(error, "User not logged in");
    RunSeconds(1.2f);
    EXPECT_TRUE(games.IsLoggedIn());

    // The login is recorded in the node, which survives stopping and starting the service, so it
    // is undone by hand. Otherwise the last check would see the earlier login.
    service->Node()->gameServices.isLoggedIn = false;
    service->Deinitialize();
    service->Initialize();
    // Stopping right after the start must cancel the automatic login. The wait that follows is the
    // same 1.2 seconds that were enough for it above.
    service->Deinitialize();
    RunSeconds(1.2f);
    EXPECT_FALSE(service->GameServices().IsLoggedIn());
}

TEST_F(TestPluginsTest, OnlyAResumeCountsAsAReturnFromTheBackground) {
    Start();
    int returns = 0;
    service->SystemPlugin().BackFromBackground.Add(&owner, [&] { ++returns; });
    // Going to the background raises the same event with true, so the handler must look at the
    // flag and not count each raise.
    host->ApplicationPause.Raise(true);
    EXPECT_EQ(returns, 0);
    host->ApplicationPause.Raise(false);
    EXPECT_EQ(returns, 1);
}

} // namespace
} // namespace Velmoran::TestPlugins

namespace Velmoran::TestPlugins {
namespace {

TEST(TrackingTest, EventsAreOnlyLoggedAndParameterListsKeepTheirOrder) {
    engine::LogRecorder log;
    Tracking tracking;
    tracking.LogGAEvent({"level", "3", "win"}, 2);
    // The parts of an event are joined with colons into one name.
    EXPECT_TRUE(log.Contains("Log Game Analytics Event 'level:3:win' With value '2'"));
    EXPECT_EQ(tracking.GetExponeaInappBaseCost("any"), "0.99");
    EXPECT_EQ(tracking.GetExponeaSessionNumber(), 0);
    // The pairs are given with b before a on purpose: a sorted container would turn them round. A
    // parameter without a value is still written, with nothing after its colon.
    tracking.UpdateExponeaParameters({{"b", "1"}, {"a", std::nullopt}});
    EXPECT_TRUE(log.Contains("Plugins Tracking Update Exponea Parameters:\nb:1\na:\n"));
    // The statuses and flows count from 1, and are logged by name.
    tracking.LogGAProgressionEvent(static_cast<GameAnalyticsProgressionStatus>(3), "world", "1", "2", std::nullopt);
    EXPECT_TRUE(log.Contains("Log Game Analytics Progression Event, status: Fail, progression1: world, "
                             "progression2: 1, progression3: 2"));
    tracking.LogGAResourcessEvent(static_cast<GameAnalyticsResourceFlowType>(2), "coins", 5, "car", "tank");
    EXPECT_TRUE(log.Contains("flowType: Sink, currency: coins"));
}

TEST(LocalNotificationTest, OnlyTheFormWithParametersCountsThem) {
    engine::LogRecorder log;
    LocalNotification notifications;
    notifications.ScheduleNotification("Come back", "01/05/2027 10:00:00");
    EXPECT_TRUE(log.Contains("Schedule local notification 'Come back' at date 01/05/2027 10:00:00"));
    // Checked before the second call, since the recorder still holds the earlier messages and that
    // call does write the word.
    EXPECT_FALSE(log.Contains("parameters"));
    // A count of 0 is written out too, which shows that the form called decides and not the
    // number.
    notifications.ScheduleNotification("Come back", "01/05/2027 10:00:00", 0);
    EXPECT_TRUE(log.Contains("Schedule local notification 'Come back' at date 01/05/2027 10:00:00 with 0 parameters"));
}

} // namespace
} // namespace Velmoran::TestPlugins

namespace Velmoran::TestPlugins::Adverts {
namespace {

using AdsTest = TestPluginsTest;

TEST_F(AdsTest, ABannerShowsAfterItsDelayOrFailsAsConfigured) {
    Start(R"({"testPlugins": {"ads": {"video": {"showVideoResult": "Cancel"}}}})");
    auto& banner = service->Ads().Banner;
    std::vector<std::string> shown;
    banner.BannerShowSuccess.Add(&owner, [&](const std::string& v) { shown.push_back(v); });
    banner.Show("main", BannerPlacement::BottomCenter);
    EXPECT_TRUE(log.Contains("Banner Show main @ BottomCenter"));
    // Show returns before the banner is up. The request is logged at once, and the state and the
    // event follow after the delay.
    EXPECT_FALSE(banner.IsShown());
    RunSeconds(0.6f);
    EXPECT_EQ(shown, std::vector<std::string>{"main"});
    EXPECT_EQ(banner.ShownVariant(), "main");

    service->Node()->ads.banner.showBannerResult = ActionResult::Fail;
    banner.Show("second", BannerPlacement::TopLeft);
    RunSeconds(0.6f);
    // The failed request also ends the state of the banner shown before it: "main" was up and is
    // no longer reported. The list stays at one entry because a failure raises no success event.
    EXPECT_FALSE(banner.IsShown());
    EXPECT_EQ(shown.size(), 1u);

    auto& video = service->Ads().Video;
    // The video answers that it is not available, yet Show below still plays through its events.
    // The two are independent here.
    EXPECT_FALSE(video.IsAvailable("any"));
    std::string events;
    video.ShowingStart.Add(&owner, [&](const std::string&) { events += "start "; });
    video.ShowingCancel.Add(&owner, [&](const std::string&) { events += "cancel"; });
    video.Show("v");
    EXPECT_TRUE(video.IsShowing());
    RunSeconds(0.6f);
    // The start comes before the configured cancellation, and each is raised once.
    EXPECT_EQ(events, "start cancel");
    ASSERT_TRUE(video.LastShown());
    EXPECT_FALSE(video.LastShown()->ProviderId);
}

TEST_F(AdsTest, AnInterstitialIsShownUntilItsEndIsReported) {
    Start();
    auto& interstitial = service->Ads().Interstitial;
    std::optional<bool> shownAtWillShow;
    std::string hidden;
    interstitial.InterstitialWillShow.Add(&owner,
                                          [&](const std::string&) { shownAtWillShow = interstitial.IsShown(); });
    interstitial.InterstitialHide.Add(&owner, [&](const std::string& v) { hidden = v; });
    interstitial.Show("v");
    // InterstitialWillShow is raised from inside Show while IsShown is still false. A handler can
    // use that moment to prepare for the advert; the state turns true before Show returns.
    EXPECT_EQ(shownAtWillShow, false);
    EXPECT_TRUE(interstitial.IsShown());
    RunSeconds(0.6f);
    EXPECT_EQ(hidden, "v");
    EXPECT_FALSE(interstitial.IsShown());
    EXPECT_EQ(interstitial.LastShown()->ProviderId, "TestInterstitial");
}

TEST_F(AdsTest, EachIconHideTakesAwayOneShow) {
    Start();
    auto& icons = service->Ads().InteractiveIcons;
    int hidden = 0;
    icons.IconsHidden.Add(&owner, [&](const std::string&) { ++hidden; });
    // A hide without a show still raises its event, but must not be carried over as a debt:
    // counted as -1, it would make the first of the two later hides end the showing.
    icons.Hide("never");
    icons.Show("a");
    icons.Show("a");
    icons.Hide("a");
    EXPECT_TRUE(icons.IsShown());
    icons.Hide("a");
    EXPECT_FALSE(icons.IsShown());
    // Three hides give three events, also for the one that had nothing to hide and the one after
    // which an icon was still shown.
    EXPECT_EQ(hidden, 3);
}

TEST_F(AdsTest, TheIconFollowsItsWindowAndOutsideOneAnswersOnlyClicks) {
    Start();
    auto& icons = service->Ads().InteractiveIcons;
    engine::SceneObject& windowObject = engine::SceneObject::Create("Icon Window");
    auto& window = windowObject.AddComponent<UI::HudWindow>();
    engine::SceneObject& iconObject = engine::SceneObject::Create("Icon");
    // The parent is set before the icon is initialized, since the icon looks for the window it
    // sits in and subscribes to it.
    iconObject.GetTransform().SetParent(windowObject.GetTransform());
    icons.InitializeCoreUIInteractiveIcon(iconObject);
    const engine::Ref<CoreUIInteractiveIcon> icon = iconObject.GetComponent<CoreUIInteractiveIcon>();
    ASSERT_TRUE(icon);
    std::string events;
    icon->Shown.Add(&owner, [&] { events += "shown "; });
    icon->Hidden.Add(&owner, [&] { events += "hidden "; });
    icon->Clicked.Add(&owner, [&] { events += "clicked "; });
    window.WillShow.Raise();
    window.WillHide.Raise();
    engine::PointerEventData click;
    icon->OnPointerClick(click);
    EXPECT_EQ(events, "shown hidden clicked ");
    EXPECT_TRUE(log.Contains("Advert icon will show."));

    engine::DestroyImmediately(engine::Ref<engine::SceneObject>(iconObject));
    // The window outlives the icon, so its event is raised once more. A subscription left behind
    // would run into a destroyed object or add to the text.
    window.WillShow.Raise();
    EXPECT_EQ(events, "shown hidden clicked ") << "a destroyed icon has left the window";

    engine::SceneObject& loose = engine::SceneObject::Create("Loose Icon");
    auto& alone = loose.AddComponent<CoreUIInteractiveIcon>();
    // Outside a window the icon says so with one error as soon as it is added. It has no window
    // events to follow then, but its clicks still work.
    EXPECT_EQ(log.Take(engine::LogLevel::Error),
              std::vector<std::string>{"Core UI Interactive Icon has to be placed in a window to work"});
    bool clicked = false;
    alone.Clicked.Add(&owner, [&] { clicked = true; });
    alone.Click();
    EXPECT_TRUE(clicked);
}

} // namespace
} // namespace Velmoran::TestPlugins::Adverts

namespace Velmoran::TestPlugins::Store {
namespace {

using StoreTest = TestPluginsTest;

TEST_F(StoreTest, PricesComeFromTheTableAndTheDefaults) {
    Start(R"({"testPlugins": {"store": {"inappPrices": [{"key": "a", "price": "4.99"}],
              "activeSubscriptionItems": ["sub"]}}})");
    auto& store = service->Store();
    EXPECT_EQ(store.GetItemFormattedPrice("a"), "$4.99");
    // "b" is missing from the table and gets the default price of 0.99.
    EXPECT_EQ(store.GetItemFormattedPrice("b"), "$0.99");
    EXPECT_EQ(store.GetItemFormattedPriceWithName("a"), "4.99 USD");
    // GetItemPrice does not look at the table: "a" costs 4.99 there, and the answer is still 0.99.
    EXPECT_EQ(store.GetItemPrice("a"), "0.99");
    EXPECT_TRUE(store.IsSubscriptionsActive("sub"));
    // A subscription id has to match as a whole; "su" is merely the beginning of "sub".
    EXPECT_FALSE(store.IsSubscriptionsActive("su"));
    EXPECT_EQ(store.GetSubscriptionState("sub"), SubscriptionState::Inactive);
}

TEST_F(StoreTest, ItemsAreInitializedAtOnceAndTheOutcomeFollows) {
    Start();
    auto& store = service->Store();
    int initialized = 0;
    store.InitItemsSuccess.Add(&owner, [&] { ++initialized; });
    // The repeated "a" does no harm. The items can be used as soon as the call returns, while the
    // event comes once for the whole list, between 0.4 and 0.9 seconds later.
    store.InitItems({"a", "b", "a"});
    EXPECT_TRUE(store.IsItemInitialized("a"));
    EXPECT_TRUE(store.IsItemInitialized("b"));
    RunSeconds(0.4f);
    EXPECT_EQ(initialized, 0);
    RunSeconds(0.5f);
    EXPECT_EQ(initialized, 1);
}

// A purchase raises two events, the plain one with the id and then the one with the full record. A
// restore first reports itself and then raises the same pair for each item, in the configured
// order.
TEST_F(StoreTest, PurchasesAndRestoresReportTheirRecordsInOrder) {
    Start(R"({"testPlugins": {"store": {"restoredItemsIds": ["x", "y"]}}})");
    auto& store = service->Store();
    std::vector<std::string> seen;
    store.PurchaseSuccess.Add(&owner, [&](const std::string& id, bool restored) {
        seen.push_back(id + (restored ? " restored" : " bought"));
    });
    store.PurchaseSucceeded.Add(&owner, [&](const std::string& id, const TestPurchaseArgs& purchase) {
        EXPECT_TRUE(purchase.Sandboxed);
        // A fresh purchase arrives not yet acknowledged, a restored one already acknowledged, so
        // the two flags agree in both cases.
        EXPECT_EQ(purchase.Acknowledged, purchase.Restored);
        EXPECT_EQ(purchase.BaseCost, "0.99");
        EXPECT_EQ(purchase.PurchaseToken, "");
        EXPECT_EQ(purchase.ProductInfo->ProductId, id);
        seen.push_back(id + " record");
    });
    store.RestoreSuccess.Add(&owner, [&] { seen.push_back("restore"); });
    store.PurchaseFail.Add(&owner, [&](const std::string& id) { seen.push_back(id + " failed"); });
    store.PurchaseItem("p", true);
    RunSeconds(0.5f);
    store.RestoreItems();
    RunSeconds(0.8f);
    // The outcome is changed between purchases on the running service, and "q" must then fail
    // without raising either success event.
    service->Node()->store.purchaseItemResult = ActionResult::Fail;
    store.PurchaseItem("q", false);
    RunSeconds(0.5f);
    EXPECT_EQ(seen, (std::vector<std::string>{"p bought", "p record", "restore", "x restored", "x record", "y restored",
                                              "y record", "q failed"}));
}

} // namespace
} // namespace Velmoran::TestPlugins::Store

namespace Velmoran::TestPlugins {
namespace {

// Starts the whole framework through Core instead of single services, so a single Core::Reset
// takes it down again. The configuration cache is cleared separately, because the next test brings
// its own files.
class CoreStartTest : public engine::EngineTest {
protected:
    void SetUp() override {
        RegisterFrameworkTypes();
        RegisterDevtoolsTypes();
        EngineTest::SetUp();
    }
    void TearDown() override {
        Core::Reset();
        Velmoran::Config::ConfigTools::ResetConfigCache();
        EngineTest::TearDown();
    }
};

TEST_F(CoreStartTest, TheFrameworkStartsThePluginsAndReadsTheirParameters) {
    // The parameter holds JSON as a text inside the JSON, hence the escaped quotes. Once started,
    // the framework applies it over the configuration, so game/x changes from "1" to "2".
    const std::string config = WithoutOutsideTimeServers(
        R"({"servicesFacade": {"initializeCoreAutomatically": false},
            "testPlugins": {"config": {"parameters": {"CORE_CONFIG_DIFF": "{\"game\": {\"x\": \"2\"}}"}}},
            "game": {"x": "1"}})");
    WriteContent("Core/config.json", config);
    WriteContent("Core/ConfigHash.txt", engine::Md5Hex(config));
    // Must come before Setup, so that the files just written are read and not a configuration
    // cached earlier.
    Velmoran::Config::ConfigTools::ResetConfigCache();
    Core::Setup();
    std::optional<bool> started;
    Core::Initialize([&](bool success) { started = success; });
    // Starting takes several frames and ends with the callback. The wait gives up after 5 seconds,
    // and the optional tells a start that never ended from one that failed.
    ASSERT_TRUE(RunUntil([&] { return started.has_value(); }, 5));
    ASSERT_EQ(started, true);
    ASSERT_TRUE(std::dynamic_pointer_cast<TestPluginsService>(Core::Plugins));
    EXPECT_TRUE(Core::Plugins->IsInitialized());
    RunFrames(2);
    EXPECT_EQ(Core::Config->GetProperty("game/x")->Value(), "2");
}

} // namespace
} // namespace Velmoran::TestPlugins

namespace Velmoran::TestPlugins {
namespace {

// Writes no configuration of its own, so Setup reads the one that comes with the content. It must
// have the plugins' section, start in the main menu and cause no warnings.
TEST_F(CoreStartTest, TheShippedConfigurationReadsCleanly) {
    Core::Setup();
    ASSERT_TRUE(Core::Config);
    EXPECT_TRUE(Core::Config->ContainsPropertyTreeKey("testPlugins"));
    const auto node = SharedNode();
    ASSERT_TRUE(node);
    EXPECT_EQ(node->gameState, GameState::MainMenu);
    TestPlugins::Config config;
    config.Initialize();
    // The shipped parameters must not carry a difference to apply, since the test above shows that
    // it would alter the game's settings.
    EXPECT_EQ(config.GetParameter("CORE_CONFIG_DIFF", "none"), "none");
    EXPECT_TRUE(log.Take(engine::LogLevel::Warning).empty());
}

} // namespace
} // namespace Velmoran::TestPlugins
