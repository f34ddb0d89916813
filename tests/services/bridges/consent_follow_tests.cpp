/*
 * Checks how crash reports, in-app messaging and the attribution SDK follow the player's consents.
 * The choice is written into the configuration before the framework starts, so the desktop consent
 * platform answers during the start, and later answers go through the management screen. The
 * effect is read from the desktop platform systems, not from the consent service itself. Those
 * systems belong to the engine and outlive a reset of the framework, so what they recorded has to
 * be cleared by hand when one test starts the framework twice.
 */
#include "bridges_test.h"

#include "platform/attribution_sdk.h"
#include "platform/consent_platform.h"
#include "platform/messaging_bridges.h"
#include "services/attribution/attribution_service.h"
#include "services/consent/consent_service.h"
#include "services/push/push_services.h"

namespace holdvane {
namespace {

// Members for the configuration's object, without outer braces, because Start puts them into its
// own. The "{}" near the end is the place of the player's choice; it has to stay the first "{}" in
// the text, since StartWithChoice replaces the first one it finds.
constexpr std::string_view Consent = R"("consent": {"consentTypeViewConfigurations": [
    {"consentType": "Legal", "consentViewTypeName": "Velmoran.Privacy.Usercentrics.UsercentricsConsentView",
     "askForConsentAutomatically": true},
    {"consentType": "AdvertisingIdentifier", "consentViewTypeName": "Velmoran.Privacy.AdvertisingIdentifierConsentView",
     "askForConsentAutomatically": true}]},
    "desktopStandIns": {"consentTemplateIds": ["42vRvlulK96R-F", "Hw4pLs8-cV1e"], "consentChoice": "{}"})";

/// The framework with the consent service over the desktop consent platform.
class ConsentFollowTest : public BridgesTest {
protected:
    void SetUp() override {
        // Cleared before the engine starts and again once the framework is down, so that a test
        // neither inherits nor leaves behind the attribution service's process-wide state.
        AppsFlyerService::ResetProcessState();
        BridgesTest::SetUp();
    }
    void TearDown() override {
        BridgesTest::TearDown();
        AppsFlyerService::ResetProcessState();
    }
    void StartWithChoice(std::string_view choice, std::string_view more = {}) {
        std::string nodes(Consent);
        nodes.replace(nodes.find("{}"), 2, choice);
        // The extra members need their own comma here; Start adds just the one in front of the
        // whole text.
        if (!more.empty())
            nodes += std::string(",") + std::string(more);
        Start(nodes);
    }
    std::shared_ptr<Velmoran::Privacy::IConsentService> ConsentService() {
        return Velmoran::Core::GetService<Velmoran::Privacy::IConsentService>();
    }
    /// The player opens the detailed screen and chooses.
    void Manage(const char* choice) {
        // The task is opened first and a frame runs before the choice is made. A failed wait
        // leaves this helper only, and the calling test goes on to its own checks.
        auto task = ConsentService()->OpenConsentManagementAsync();
        RunFrames(1);
        engine::Engine::System<platform::DesktopConsentPlatform>().Choose(choice);
        ASSERT_TRUE(RunUntil([&] { return task.IsDone(); }, 2));
    }
    platform::DesktopCrashReports& Crash() { return engine::Engine::System<platform::DesktopCrashReports>(); }
    platform::DesktopInAppMessaging& Messages() { return engine::Engine::System<platform::DesktopInAppMessaging>(); }
    platform::DesktopAttributionSdk& Sdk() { return engine::Engine::System<platform::DesktopAttributionSdk>(); }
};

TEST_F(ConsentFollowTest, AWithdrawalAfterAConsentGivenAtStartStopsCrashReportsAndInAppDataAtOnce) {
    StartWithChoice("acceptAll");
    // The setting has no value until somebody sets it. Waiting for a value first keeps "not told
    // yet" apart from "told false".
    ASSERT_TRUE(RunUntil([&] { return Crash().CollectionEnabled().has_value(); }, 3));
    EXPECT_EQ(Crash().CollectionEnabled(), true);
    ASSERT_TRUE(RunUntil([&] { return Messages().DataCollectionEnabled().has_value(); }, 3));
    EXPECT_EQ(Messages().DataCollectionEnabled(), true);

    Manage("denyAll");
    // Read without running more frames: by the time the management task is done, both services
    // must have passed the withdrawal on.
    EXPECT_EQ(Crash().CollectionEnabled(), false);
    EXPECT_EQ(Messages().DataCollectionEnabled(), false);
    Manage("acceptAll");
    EXPECT_EQ(Crash().CollectionEnabled(), true);
}

TEST_F(ConsentFollowTest, AConsentKnownWhenTheCrashReportsStartIsAppliedAtOnceAndAWithdrawalStillStopsThem) {
    StartWithChoice("acceptAll");
    ASSERT_TRUE(RunUntil([&] { return Crash().CollectionEnabled().has_value(); }, 3));
    // Started again once the answer is in, as a service that starts after the consent platform has answered.
    const auto crash = Velmoran::Core::GetService<IFirebaseCrashlyticsService>();
    crash->Deinitialize();
    // Switched off while the service is stopped, so the true expected below can come only from the
    // Initialize call. No frame runs in between, which rules out a later consent event as its
    // source.
    Crash().SetCollectionEnabled(false);
    crash->Initialize();
    EXPECT_EQ(Crash().CollectionEnabled(), true) << "applied within the start";
    Manage("denyAll");
    EXPECT_EQ(Crash().CollectionEnabled(), false);
}

TEST_F(ConsentFollowTest, TrackingStartsOnceBothConsentsAreAskedWhateverTheAdvertisingAnswer) {
    for (const char* choice : {"acceptAll", "denyAll"}) {
        SCOPED_TRACE(choice);
        // Each pass needs a clean slate: the process state, the Platform folder of the data folder
        // and the SDK's recorded calls. Without ClearCalls the second pass would count two "Start"
        // calls, its own and the first pass's.
        AppsFlyerService::ResetProcessState();
        std::filesystem::remove_all(engine::Engine::Options().dataFolder / "Platform");
        Sdk().ClearCalls();
        StartWithChoice(choice);
        const auto service = Velmoran::Core::GetService<AppsFlyerService>();
        int started = 0;
        service->AttributionProviderStarted.Add(&owner, [&] { ++started; });
        // Asking twice before the consents are in still starts the SDK once.
        service->StartAttributionProvider();
        ASSERT_TRUE(RunUntil([&] { return service->IsAttributionProviderStarted(); }, 3));
        // The extra second gives a second start time to show up before the counts are checked.
        RunSeconds(1);
        EXPECT_EQ(started, 1);
        EXPECT_EQ(Sdk().CountOf("Start"), 1);
        EXPECT_EQ(service->ConversionDataStatus(), ConversionStatus::Received);
        EXPECT_EQ(service->ConversionData()->at("af_status"), "Organic");
        // The push token, once it comes, is the SDK's uninstall token, and is not recorded.
        ASSERT_TRUE(RunUntil([&] { return Sdk().HasUninstallToken(); }, 2));
        // The framework is taken down inside the loop because the next pass sets it up again on
        // the same running engine.
        Velmoran::Core::Reset();
        FirebaseRemoteConfigWrapper::Reset();
    }
}

TEST_F(ConsentFollowTest, ATrackingStartThatNeedsTheCustomUserIdWaitsForIt) {
    StartWithChoice("acceptAll", R"("appsFlyer": {"startRequiresCustomUserId": true})");
    const auto service = Velmoran::Core::GetService<AppsFlyerService>();
    // Both consents are accepted, so after two seconds the missing id is what still holds the
    // start back.
    RunSeconds(2);
    EXPECT_FALSE(service->IsAttributionProviderStarted());
    service->SetCustomUserId("player-7");
    // No frame runs after the id is set, so the start has to happen within SetCustomUserId.
    EXPECT_TRUE(service->IsAttributionProviderStarted());
    EXPECT_EQ(Sdk().CustomerUserId(), "player-7") << "the analytics id does not replace the game's own";
}

} // namespace
} // namespace holdvane
