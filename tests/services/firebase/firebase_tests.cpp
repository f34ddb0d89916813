#include "ads/selectors/jvsdk_selector.h"
#include "ads/selectors/jvsdk_selector_config_node.h"
#include "app/states/init_state.h"
#include "devtools/testplugins/social_plugins.h"
#include "devtools/testplugins/test_plugins_service.h"
#include "foundation/modules/delayed_core_module.h"
#include "framework/config/config.h"
#include "framework/config/config_tools.h"
#include "framework/core/core.h"
#include "game_types.h"
#include "platform/advertising_id.h"
#include "platform/analytics_platform.h"
#include "platform/consent_platform.h"
#include "platform/remote_config_platform.h"
#include "services/analytics/firebase_service.h"
#include "services/consent/consent_service.h"
#include "services/remoteconfig/firebase_remote_config.h"
#include "services/remoteconfig/remote_parameters.h"
#include "support/engine_test.h"

#include <gtest/gtest.h>

#include <fstream>

namespace holdvane {
namespace {

using Velmoran::Core;
using Velmoran::Privacy::ConsentStatus;

/// The game as shipped, started on a data folder of its own, its consent platform answering unseen.
class GameServicesTest : public engine::EngineTest {
protected:
    void SetUp() override {
        RegisterGameTypes();
        EngineTest::SetUp();
    }
    void TearDown() override {
        // Comes first because shutting Core down needs frames from an engine that still runs.
        Stop();
        // Launch values are set on the class, not on an engine, so they would carry over into the
        // next test.
        platform::DesktopRemoteConfig::SetLaunchValues({});
        EngineTest::TearDown();
    }
    // Returns once Core is initialized, which can be before the consent platform has answered. A
    // failed assertion leaves only this helper, not the test that called it.
    void Start() {
        Core::Setup();
        ASSERT_TRUE(RunUntil([&] { return Core::IsInitialized(); }, 30));
        consent = Core::GetService<Velmoran::Privacy::IConsentService>();
        analytics = Core::GetService<IFirebaseService>();
        ASSERT_TRUE(consent && analytics);
    }
    void Stop() {
        // True from the beginning when Core is not running, so Stop also works after a start that
        // failed: it skips the shutdown and does only the resets.
        bool stopped = !Core::IsInitialized();
        if (!stopped)
            Core::Deinitialize([&] { stopped = true; });
        EXPECT_TRUE(RunUntil([&] { return stopped; }, 5));
        RunFrames(2);
        // The fixture's own references go before the reset, or they would keep services of the old
        // run alive.
        consent.reset();
        analytics.reset();
        Core::Reset();
        // These resets clear static state that would survive in the process. After them a new
        // Start behaves like the first one.
        FirebaseWrapper::Reset();
        FirebaseRemoteConfigWrapper::Reset();
        Velmoran::Config::ConfigTools::ResetConfigCache();
        InitState::ResetForRestart();
        Velmoran::DelayedCoreModule::ResetForRestart();
    }
    platform::DesktopAnalytics& Analytics() { return engine::Engine::System<platform::DesktopAnalytics>(); }
    platform::DesktopConsentPlatform& Platform() { return engine::Engine::System<platform::DesktopConsentPlatform>(); }

    // Set by Start and empty again after Stop, so a test must not use them between the two.
    std::shared_ptr<Velmoran::Privacy::IConsentService> consent;
    std::shared_ptr<IFirebaseService> analytics;
};

TEST_F(GameServicesTest, EventsReachTheAnalyticsOnlyAfterConsentAndAWithdrawalStopsThemAtOnce) {
    Start();
    // Before the consent platform has answered nothing is collected, also of what the tracking plug-in hears.
    analytics->LogEvent("MAIN_MENU_OPTIONS");
    // The tracking plug-in is a second way to the same analytics, and consent has to hold it back
    // as well.
    std::dynamic_pointer_cast<Velmoran::TestPlugins::TestPluginsService>(Core::Plugins)
        ->GetTracking()
        .LogEvent("MAIN_MENU_SHARE");
    EXPECT_EQ(Analytics().DeliveredCount("MAIN_MENU_OPTIONS"), 0);
    EXPECT_EQ(Analytics().CountOf("LogEvent"), 0) << "the bridge holds back what it may not send";
    ASSERT_TRUE(RunUntil([&] { return analytics->HasConsent(); }, 5)) << "the unseen banner accepts, as configured";
    EXPECT_EQ(consent->GetConsentStatus(std::string(AndroidFirebase::UsercentricsID)), ConsentStatus::Granted);
    EXPECT_TRUE(consent->DidAskForConsent(Velmoran::Privacy::ConsentType::All));
    analytics->LogEvent("MAIN_MENU_OPTIONS", {{"page", std::string("settings")}, {"count", 2}});
    // One and not two: the event logged before consent was dropped, not kept for later delivery.
    ASSERT_EQ(Analytics().DeliveredCount("MAIN_MENU_OPTIONS"), 1);
    // The bundle notes each parameter's type in front of its value, so a number sent as text would
    // show. The map sorts by key, hence count before page.
    EXPECT_EQ(Analytics().Delivered().back().bundle,
              (std::map<std::string, std::string>{{"count", "int:2"}, {"page", "string:settings"}}));
    EXPECT_EQ(Analytics().UserProperties().at("allow_personalized_ads"), "true");
    std::dynamic_pointer_cast<Velmoran::TestPlugins::TestPluginsService>(Core::Plugins)
        ->GetTracking()
        .LogEvent("MAIN_MENU_SHARE");
    EXPECT_EQ(Analytics().DeliveredCount("MAIN_MENU_SHARE"), 1);

    // The player withdraws in the privacy settings: the next event is not sent.
    bool changed = false;
    // Becomes true only when the service reports that consent is gone. An event that says consent
    // is present sets it back to false.
    analytics->HasConsentChanged.Add(analytics.get(), [&](bool has) { changed = !has; });
    engine::Task<Velmoran::Privacy::ConsentViewResult> manage = consent->OpenConsentManagementAsync();
    RunFrames(1);
    Platform().Choose("denyAll");
    ASSERT_TRUE(RunUntil([&] { return manage.IsDone(); }, 5));
    EXPECT_TRUE(changed);
    EXPECT_FALSE(analytics->HasConsent());
    EXPECT_FALSE(Analytics().CollectionAllowed());
    analytics->LogEvent("MAIN_MENU_OPTIONS");
    // Still the one event from before the withdrawal, although LogEvent has been called again.
    EXPECT_EQ(Analytics().DeliveredCount("MAIN_MENU_OPTIONS"), 1);
    EXPECT_TRUE(log.Contains("Firebase Consent Status is 'Denied'. Won't log Firebase events."));

    // The decision outlives a restart: the next start asks nobody and sends nothing.
    Stop();
    // The order matters: Core is stopped on the old engine, then the engine restarts, then Core
    // starts on it.
    StartEngine();
    Start();
    // Start does not wait for the consent answer, so the test does. Ruling out Unknown makes sure
    // the check below reads a decision.
    ASSERT_TRUE(RunUntil(
        [&] {
            return consent->DidAskForConsent(Velmoran::Privacy::ConsentType::Legal) &&
                   consent->GetConsentStatus(std::string(AndroidFirebase::UsercentricsID)) != ConsentStatus::Unknown;
        },
        5));
    EXPECT_EQ(consent->GetConsentStatus(std::string(AndroidFirebase::UsercentricsID)), ConsentStatus::Denied);
    EXPECT_EQ(Platform().CountOf("Choose"), 0);
}

TEST_F(GameServicesTest, TheDeviceIdentifierIsNeverWrittenToTheLog) {
    Start();
    const auto ids = Core::GetService<Velmoran::Privacy::IAdvertisingIdService>();
    ASSERT_TRUE(ids);
    // Both requests are made before any frame runs, so the second arrives while the first is still
    // open and has to share its answer.
    engine::Task<Velmoran::Privacy::AdvertisingIdInfo> first = ids->GetAdvertisingIdInfoAsync();
    engine::Task<Velmoran::Privacy::AdvertisingIdInfo> second = ids->GetAdvertisingIdInfoAsync();
    ASSERT_TRUE(RunUntil([&] { return first.IsDone() && second.IsDone(); }, 5));
    const std::string id = first.Result().Id;
    // An empty id would make the search in the log below meaningless.
    ASSERT_FALSE(id.empty());
    EXPECT_EQ(second.Result().Id, id);
    EXPECT_EQ(engine::Engine::System<platform::DesktopAdvertisingId>().CountOf("FetchAdvertisingIdInfo"), 1)
        << "the device is asked once a run";
    EXPECT_FALSE(log.Contains(id));
    EXPECT_FALSE(log.Contains(analytics->AppInstanceId()));
}

TEST_F(GameServicesTest, RemoteValuesComeFromTheDataFolderAndTheLaunchOptionLiesOverThem) {
    {
        // The inner block closes the stream, so the file is complete before the start reads it.
        std::ofstream(options.dataFolder / "RemoteValues.json")
            << R"({"GAME_MATCH_DURATION": 45, "BANNERS_IN_GAMEPLAY": false, "GAME_MATCHMAKING_ENABLED": "TRUE"})";
    }
    // Has to precede Start. The file says TRUE for this key and the launch value FALSE, so the
    // false result further down shows which of them wins.
    platform::DesktopRemoteConfig::SetLaunchValues({{"GAME_MATCHMAKING_ENABLED", "FALSE"}});
    Start();
    ASSERT_TRUE(RunUntil([&] { return RemoteParametersUtility::GetParameter("GAME_MATCH_DURATION").has_value(); }, 5));
    // 100 is the value to fall back on, so 45 can only have come from the file.
    EXPECT_EQ(RemoteParametersUtility::GameMatchDuration(100), 45);
    EXPECT_FALSE(RemoteParametersUtility::BannersInGameplay());
    EXPECT_FALSE(RemoteParametersUtility::MathmakingEnabled());
    const auto remote = Core::GetService<IFirebaseRemoteConfigService>();
    ASSERT_TRUE(remote);
    // Values are kept as text whatever their JSON type: the number 45 is stored as "45".
    EXPECT_EQ(remote->RemoteConfig().at("GAME_MATCH_DURATION"), "45");

    // A damaged file is no answer: the fetch fails, names the file, and the values already received stay.
    { std::ofstream(options.dataFolder / "RemoteValues.json") << "{ nope"; }
    engine::Task<std::optional<RemoteValues>> again = remote->FetchRemoteConfigAsync();
    ASSERT_TRUE(RunUntil([&] { return again.IsDone(); }, 5));
    EXPECT_FALSE(again.Result().has_value());
    EXPECT_TRUE(log.Contains("RemoteValues.json"));
    EXPECT_EQ(remote->RemoteConfig().at("GAME_MATCH_DURATION"), "45");
}

TEST_F(GameServicesTest, TheAdsImportOfRemoteValuesFetchesThroughTheGamesRemoteConfiguration) {
    using namespace Velmoran::Advertisements;
    { std::ofstream(options.dataFolder / "RemoteValues.json") << R"({"VoskInterstitialInterval": "7"})"; }
    Start();
    const auto node =
        Core::Config->GetConfigNode<Selectors::JvsdkSelectorConfigNode>(Selectors::JvsdkSelectorConfigNode::ConfigKey);
    ASSERT_TRUE(node && node->interstitialConfiguration);
    // Gives the field a known value other than the 7 in the file, so the change can only come from
    // the import.
    node->interstitialConfiguration->cpAdInterval = 0;
    Selectors::JvsdkFirebaseConfigurationImporter<IInterstitialAdResult> importer;
    importer.ImportConfig(node);
    // ImportConfig returns before the values are there and fills the node later, so nobody may
    // read the result until IsWaiting is false.
    EXPECT_TRUE(importer.IsWaiting());
    ASSERT_TRUE(RunUntil([&] { return !importer.IsWaiting(); }, 5));
    EXPECT_EQ(node->interstitialConfiguration->cpAdInterval, 7);

    // A failed fetch ends the wait and leaves the record as it is.
    { std::ofstream(options.dataFolder / "RemoteValues.json") << "{ nope"; }
    // 3 differs from both 0 and the 7 imported before, so a reset or a second use of the old
    // values would be noticed.
    node->interstitialConfiguration->cpAdInterval = 3;
    importer.ImportConfig(node);
    ASSERT_TRUE(RunUntil([&] { return !importer.IsWaiting(); }, 5));
    EXPECT_EQ(node->interstitialConfiguration->cpAdInterval, 3);
}

} // namespace
} // namespace holdvane

namespace holdvane {
namespace {

TEST(UserProperty, AValueLongerThanTheAnalyticsTakeIsCutAndNoneClearsTheProperty) {
    // Exactly at the limit, where nothing may be cut. One more character, as in the next check, is
    // the first that goes.
    const std::string exact(FirebaseService::UserPropertyValueMaxLength, 'x');
    EXPECT_EQ(FirebaseService::TruncateIfNecessary("p", exact), exact);
    EXPECT_EQ(FirebaseService::TruncateIfNecessary("p", exact + "y"), exact);
    // No value stays no value and does not turn into an empty text.
    EXPECT_EQ(FirebaseService::TruncateIfNecessary("p", std::nullopt), std::nullopt);
}

TEST(UserProperty, ALongValueIsCutAfterItsThirtySixthCharacterNotInsideOne) {
    std::string letters;
    for (int i = 0; i < 36; ++i)
        letters += "\u00e9"; // two bytes each
    // 36 letters of two bytes make 72 bytes, yet nothing is cut: the limit counts characters, not
    // bytes.
    EXPECT_EQ(FirebaseService::TruncateIfNecessary("p", letters), letters);
    EXPECT_EQ(FirebaseService::TruncateIfNecessary("p", letters + "\u20ac"), letters);
    // 37 characters, so the last one goes: "a" and 35 two-byte letters remain, which is why 70
    // bytes of letters are expected.
    EXPECT_EQ(FirebaseService::TruncateIfNecessary("p", "a" + letters), "a" + letters.substr(0, 70));
}

} // namespace
} // namespace holdvane
