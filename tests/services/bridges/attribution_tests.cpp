/*
 * Runs the attribution service against a desktop SDK that records the calls it gets, and checks
 * what is passed on, refused or held back. Most tests start the program with a small
 * configuration, clear the record and compare the calls that one action adds. The last two look at
 * the users of the service: the ad journey, which takes its user id from there, and the tester
 * panel that shows it.
 */
#include "ads/service/user_journey_service.h"
#include "bridges_test.h"
#include "devtools/testergui/element_factory.h"
#include "devtools/testergui/elements.h"
#include "devtools/testergui/level_play_foldouts.h"
#include "platform/attribution_sdk.h"
#include "services/attribution/attribution_service.h"

#include <gmock/gmock.h>

namespace holdvane {
namespace {

using platform::DesktopAttributionSdk;

// The service keeps state for the whole process, which a normal teardown leaves behind. It is
// therefore reset on both sides: before the base fixture starts, and after it has stopped, when
// nothing can write to it any more.
class AttributionTest : public BridgesTest {
protected:
    void SetUp() override {
        AppsFlyerService::ResetProcessState();
        BridgesTest::SetUp();
    }
    void TearDown() override {
        BridgesTest::TearDown();
        AppsFlyerService::ResetProcessState();
    }
    DesktopAttributionSdk& Sdk() { return engine::Engine::System<DesktopAttributionSdk>(); }
    std::shared_ptr<AppsFlyerService> Service() { return Velmoran::Core::GetService<AppsFlyerService>(); }
    // Matches the beginning of the recorded text, which is the event name followed by its
    // parameters. A longer event name with the same beginning would be counted too.
    int Events(std::string_view prefix) const {
        const auto& calls = engine::Engine::System<DesktopAttributionSdk>().Calls();
        return static_cast<int>(std::count_if(calls.begin(), calls.end(), [&](const platform::StandInCall& call) {
            return call.call == "SendEvent" && call.detail.starts_with(prefix);
        }));
    }
};

TEST_F(AttributionTest, AOneLinkIdMustHaveFourCharactersWhenInviteAttributionIsOn) {
    struct Case {
        bool invite;
        const char* id;
        bool valid;
    };
    // The length counts only while the switch is on: an empty id passes with it off and fails with
    // it on, "abcde" fails with five characters, and "ab1c" passes with four.
    for (const Case& c :
         {Case{false, "", true}, Case{true, "", false}, Case{true, "abcde", false}, Case{true, "ab1c", true}}) {
        AppsFlyerConfigNode node;
        node.userInviteAttribution = c.invite;
        node.oneLinkId = c.id;
        EXPECT_EQ(node.IsValid(), c.valid) << c.invite << " '" << c.id << "'";
    }
}

TEST_F(AttributionTest, PurchasesAreReportedByHandOnlyForStoresTheConnectorDoesNotWatch) {
    struct Case {
        const char* store;
        bool connector;
        int sent;
    };
    // Nothing is sent by hand in just one of these combinations, google_play with the connector
    // on. Either another store or a disabled connector brings the manual report back.
    for (const Case& c : {Case{"google_play", true, 0}, Case{"huawei", true, 1}, Case{"amazon", true, 1},
                          Case{"google_play", false, 1}}) {
        SCOPED_TRACE(fmt::format("{} {}", c.store, c.connector));
        Restart(
            fmt::format(R"("appsFlyer": {{"storeVariant": "{}", "usePurchaseConnector": {}}})", c.store, c.connector));
        // Starting up makes SDK calls as well, so they are dropped before the purchase is counted.
        Sdk().ClearCalls();
        Service()->TrackPurchase(0.99, "EUR", "gems_small");
        EXPECT_EQ(Events("af_purchase"), c.sent);
    }
    // Holds the calls of the last case, which is one that sends, so there is an entry to compare.
    // The quantity of 1 is added by the service, as the call above does not give one.
    const auto& calls = Sdk().Calls();
    ASSERT_FALSE(calls.empty());
    // The revenue is written the same on every device: a point, no grouping.
    EXPECT_EQ(calls.back().detail,
              "af_purchase af_content_id=gems_small af_currency=EUR af_quantity=1 af_revenue=0.99");
}

TEST_F(AttributionTest, AdRevenueOfAnOtherMediationAndEmptyAdditionalDataAreRefusedWithAWarning) {
    Start();
    Sdk().ClearCalls();
    // Both calls must stop inside the service: the record stays empty and the log tells why.
    Service()->LogAdRevenue("network", AdRevenueMediation::Other, 0.5, "USD", {});
    Service()->SetAdditionalData({});
    EXPECT_TRUE(Sdk().Calls().empty());
    EXPECT_TRUE(log.Contains("AppsFlyer will not log ad revenue for mediation type other."));
    EXPECT_TRUE(log.Contains("Additional data is empty."));
    // The same values with a supported mediation do get through. Extra parameters are recorded as
    // a count, not by content.
    Service()->LogAdRevenue("network", AdRevenueMediation::AppLovinMax, 0.5, "USD", {{"placement", "end"}});
    EXPECT_EQ(Sdk().CountOf("LogAdRevenue"), 1);
    EXPECT_EQ(Sdk().Calls().back().detail, "network 3 0.5 USD (1 parameters)");
}

TEST_F(AttributionTest, UnreadableConversionDataFallsBackToTheLastGoodOneOrFails) {
    Start();
    auto service = Service();
    std::vector<AttributionMap> received;
    std::vector<std::string> failed;
    service->ConversionDataReceived.Add(&owner, [&](const AttributionMap& data) { received.push_back(data); });
    service->ConversionDataFailed.Add(&owner, [&](const std::string& error) { failed.push_back(error); });

    // No good data has arrived yet, so there is nothing to fall back to and the failure is passed
    // on.
    service->OnConversionDataSuccess("{ broken");
    EXPECT_EQ(service->ConversionDataStatus(), ConversionStatus::Failed);
    EXPECT_EQ(failed.size(), 1u);

    service->OnConversionDataSuccess(R"({"af_status": "Non-organic", "campaign": "spring"})");
    // Listeners get the earlier map a second time, which makes two deliveries from one readable
    // message. The status stays Received and no failure is raised.
    service->OnConversionDataSuccess("{ broken again");
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[1].at("campaign"), "spring");
    EXPECT_EQ(service->ConversionDataStatus(), ConversionStatus::Received);

    // A failure reported by the SDK itself is not covered by the fallback: the status changes
    // although good data is known.
    service->OnConversionDataFail("timeout");
    EXPECT_EQ(service->ConversionDataStatus(), ConversionStatus::Failed);
    EXPECT_EQ(failed.back(), "timeout");
}

TEST_F(AttributionTest, WithoutTheConsentsTrackingWaitsAndTheKeyIsNeverRecorded) {
    Start(R"("appsFlyer": {"devKey": "secret-key-123"})");
    // Gives a late start the time to happen, so the checks below do not pass merely because they
    // came early.
    RunSeconds(1);
    EXPECT_FALSE(Service()->IsAttributionProviderStarted());
    EXPECT_FALSE(Sdk().Started());
    // Initialising does not wait for the consents, while starting does.
    EXPECT_EQ(Sdk().CountOf("Initialize"), 1);
    EXPECT_FALSE(log.Contains("secret-key-123"));
    // The recorded calls are searched as well as the log, since Initialize is among them.
    for (const auto& call : Sdk().Calls())
        EXPECT_EQ(call.detail.find("secret-key-123"), std::string::npos);
    // The device id is the SDK's own and stays the same.
    EXPECT_EQ(Service()->UniqueDeviceId(), Service()->UniqueDeviceId());
}

TEST_F(AttributionTest, TheAdJourneyTakesTheDeviceIdUnlessAnIdWasGivenAndTheToolPanelShowsIt) {
    Start();
    const std::string device = Sdk().DeviceId();
    ASSERT_FALSE(device.empty());
    {
        Velmoran::Advertisements::LevelPlayUserJourneyService journey;
        journey.StartUserJourney("key");
        EXPECT_EQ(journey.UserId(), device);
    }
    {
        Velmoran::Advertisements::LevelPlayUserJourneyService journey;
        // Has to come before the start, where the device id would otherwise be taken.
        journey.ChangeUserId("player-7");
        journey.StartUserJourney("key");
        EXPECT_EQ(journey.UserId(), "player-7") << "an id given before the start stays";
    }

    // Without the ad journey's service the tester panel shows the attribution id instead.
    ASSERT_FALSE(Velmoran::Core::GetService<Velmoran::Advertisements::IUserJourneyService>());
    Velmoran::TesterGUI::ElementFactory factory;
    Velmoran::Advertisements::UserJourneyFoldout().FillContent(factory);
    std::vector<std::string> texts;
    // A lambda cannot name itself, so it is passed in as its own first argument. The return type
    // must be written out, because the recursive call uses it before it could be deduced.
    const auto collect = [&](const auto& self, const std::shared_ptr<Velmoran::TesterGUI::Element>& element) -> void {
        if (const auto label = std::dynamic_pointer_cast<Velmoran::TesterGUI::Label>(element))
            texts.push_back(label->text);
        for (const auto& child : element->Children())
            self(self, child);
    };
    collect(collect, factory.Content());
    // A superset match, since the panel may hold other labels besides these two.
    EXPECT_THAT(texts, testing::IsSupersetOf(std::vector<std::string>{"User Id (Attribution Service)", device}));
}

TEST_F(AttributionTest, WithoutAnAttributionServiceTheAdJourneyStartsWithAnEmptyId) {
    // Nothing was started in this test, so there is no service to ask. The journey goes ahead with
    // an empty id instead of failing or waiting.
    Velmoran::Advertisements::LevelPlayUserJourneyService journey;
    journey.StartUserJourney("key");
    EXPECT_TRUE(journey.Started());
    EXPECT_EQ(journey.UserId(), "");
}

} // namespace
} // namespace holdvane
