/*
 * Starts the whole framework with a configured consent answer and checks when the cross-promotion
 * source sends its queue request and which advertising id that request carries. StartServices
 * writes the configuration, runs the base set-up and initializes Core; only then can a source be
 * created and initialized. The test does this twice, first with tracking allowed and then with it
 * limited, and tears the first start down by hand in between.
 */
#include "ads/crosspromo/crosspromo_service.h"
#include "ads/crosspromo/waterfall_source.h"
#include "framework/core/core.h"
#include "promo_fixture.h"
#include "services/consent/consent_service.h"

#include <fmt/format.h>

namespace Velmoran::CrossPromo::WaterfallSource {
namespace {

/// The whole framework started, with the advertising-identifier consent answered by the device's stand-in.
class PromoConsentTest : public PromoTest {
protected:
    // The doubled braces are format escapes for single ones; the lone pair takes limitAdTracking
    // as true or false.
    void StartServices(bool limitAdTracking) {
        extraConfig = fmt::format(
            R"("consent": {{"consentTypeViewConfigurations": [{{"consentType": "AdvertisingIdentifier",
                 "consentViewTypeName": "Velmoran.Privacy.AdvertisingIdentifierConsentView",
                 "askForConsentAutomatically": true}}]}},
               "desktopStandIns": {{"advertisingId": {{"outcome": "success", "delay": 0.2}}, "limitAdTracking": {}}})",
            limitAdTracking);
        PromoTest::SetUp();
        // Empty until Core answers, which keeps "no answer yet" apart from "answered with
        // failure".
        std::optional<bool> started;
        Core::Initialize([&](bool success) { started = success; });
        ASSERT_TRUE(RunUntil([&] { return started.has_value(); }, 10));
        ASSERT_EQ(started, true);
    }
    // PromoTest::SetUp is left to StartServices, because the configuration differs from pass to
    // pass. The responses are kept statically, so any left by an earlier test are cleared here.
    void SetUp() override { CrossPromoWaterfallSource::CachedWaterfallsResponses().clear(); }

    // Asks the id service directly, giving the test a value to compare with what the source sent.
    std::string DeviceId() {
        auto answer = Core::GetService<Privacy::IAdvertisingIdService>()->GetAdvertisingIdInfoAsync();
        EXPECT_TRUE(RunUntil([&] { return answer.IsDone(); }, 5));
        return answer.Result().Id;
    }
};

TEST_F(PromoConsentTest, TheDefaultQueueWaitsForTheAdvertisingConsentAndCarriesTheIdOnlyWhenGranted) {
    for (const bool limited : {false, true}) {
        SCOPED_TRACE(limited ? "limited ad tracking" : "tracking allowed");
        StartServices(limited);
        CrossPromoService* service = CrossPromoService::Current();
        ASSERT_TRUE(service);
        CrossPromoWaterfallSource source;
        source.Initialize(Controllers());
        RunFrames(2);
        EXPECT_EQ(source.PendingRequests(), 0) << "nothing is asked before the consent is known";

        // PendingRequests was already 0 before the consent, so it proves nothing alone;
        // IsInitialized shows that the source got past the wait.
        ASSERT_TRUE(RunUntilReally([&] { return source.IsInitialized() && source.PendingRequests() == 0; }, 20));
        const std::string expected = limited ? std::string(CrossPromoWaterfallSource::ZeroIdfa) : DeviceId();
        EXPECT_EQ(source.Idfa(), expected);
        const std::string query = server->LastQueueRequest();
        EXPECT_NE(query.find(fmt::format(R"("idfa":"{}")", expected)), std::string::npos) << query;
        if (!limited) {
            EXPECT_FALSE(log.Contains(expected)) << "the device's identifier stays out of the log";
        }

        // The id the service hands out follows the device's answer: a limited device keeps the zero id.
        auto id = service->GetAdvertisingId();
        ASSERT_TRUE(RunUntil([&] { return id.IsDone(); }, 5));
        EXPECT_EQ(id.Result(), expected);

        // The source is shut down while the services it was started with are still running.
        source.Deinitialize();
        // GoogleTest calls TearDown once, after the test body, and that covers the second pass.
        // The first needs its own call, or the next StartServices would start on top of a running
        // framework.
        if (!limited)
            TearDown();
    }
}

} // namespace
} // namespace Velmoran::CrossPromo::WaterfallSource
