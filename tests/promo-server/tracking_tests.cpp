/*
 * Checks that tracking links reach the server the right number of times, through failures, lost
 * connections, redirects and repeated clicks. Most tests send through a network handler or a click
 * target and then compare the server's hit counts, since those show what was really delivered. The
 * last fixture runs the waterfall source over TLS, once with a trusted certificate and once with
 * one that must be refused.
 */
#include "ads/crosspromo/ad_data.h"
#include "ads/crosspromo/click_targets.h"
#include "ads/crosspromo/network_handler.h"
#include "ads/crosspromo/waterfall_source.h"
#include "engine/core/time.h"
#include "promo_fixture.h"

#include <cstdlib>

namespace Velmoran::CrossPromo {
namespace {

/// A click target that stops at the test server's store pages, as a store's own target does.
class StoreStop : public ClickTarget {
public:
    // Matches anywhere in the address: /store/promoted-game stops the chain, /redirect/chain/3
    // does not.
    bool MatchStoreUrl(const std::string& url) const override { return url.find("/store/") != std::string::npos; }
};

class TrackingTest : public PromoTest {
protected:
    template <class T>
    T Await(engine::Task<T> task, float seconds = 20) {
        // An expectation and not an assertion, because a gtest assertion returns without a value
        // and cannot stand in a function that returns one.
        EXPECT_TRUE(RunUntilReally([&] { return task.IsDone(); }, seconds));
        return task.Result();
    }

    /// Runs frames for that much real time.
    void RunFor(float seconds) {
        // The condition is never met, so running out of time is the expected outcome.
        EXPECT_FALSE(RunUntilReally([] { return false; }, seconds));
    }

    /// The ad info of the server's interstitial, as the unit that shows it makes it.
    std::shared_ptr<DisplayedAdInfo> ShownInterstitial() {
        // The source lives only in this method; the entries remain in the recording controller,
        // from which the ad is built.
        WaterfallSource::CrossPromoWaterfallSource source;
        source.Initialize(Controllers());
        EXPECT_TRUE(RunUntilReally([&] { return source.PendingRequests() == 0; }, 20));
        const auto& entries = Controller(AdUnit::Interstitial).last;
        EXPECT_EQ(entries.size(), 1u);
        return DisplayedAdInfo::FromAdData(AdData::FromWaterfallEntry(entries.at(0)), "default");
    }
};

TEST_F(TrackingTest, AnImpressionIsCountedOnceWithItsMacrosFilled) {
    const auto info = ShownInterstitial();
    DefaultImpressionTarget target;
    EXPECT_TRUE(Await(target.ExecuteImpression(AdUnit::Interstitial, info)));
    // The prefix count would show a second impression even if its query differed; the exact
    // address below checks the macros.
    EXPECT_EQ(server->HitsUnder("/track/impression/"), 1);
    EXPECT_EQ(server->Hits("/track/impression/interstitial-racer?cid=w-101&cr=Spring%20%26%20Summer"
                           "&af_ad_id=v1&af_ad=racer%20trailer.mp4"),
              1)
        << server->CountsJson();
}

TEST_F(TrackingTest, TrackingAnswersDecideDeliveryAndAFailingServerIsGivenTime) {
    struct Case {
        int status;
        bool delivered;
    };
    // 204 and 500 both settle the link as delivered and 404 as not delivered. Each is sent once,
    // so 500 itself is not tried again.
    for (const Case test : {Case{204, true}, Case{404, false}, Case{500, true}}) {
        const std::string url = fmt::format("{}/track/status/{}", Base(), test.status);
        EXPECT_EQ(Await(std::make_shared<NetworkHandler>()->SendGetAsync(url, "[CP]")), test.delivered) << test.status;
        EXPECT_EQ(server->Hits(fmt::format("/track/status/{}", test.status)), 1) << test.status;
    }
    // Above 500 the link is sent again after 0.5, 1, 2, 4 … s, not once a frame.
    const auto handler = std::make_shared<NetworkHandler>();
    const auto failing = handler->SendGetAsync(Base() + "/track/status/502", "[CP]");
    RunFor(0.2f);
    const double start = engine::Time::PreciseUnscaledNow();
    ASSERT_TRUE(RunUntilReally([&] { return engine::Time::PreciseUnscaledNow() - start > 10; }, 30));
    // With these waits the sends fall at about 0, 0.5, 1.5, 3.5 and 7.5 s, so about five fit into
    // the time watched. The bounds leave room for slow answers but not for a send in each frame.
    EXPECT_GE(server->Hits("/track/status/502"), 2);
    EXPECT_LE(server->Hits("/track/status/502"), 6);
    // The server goes on answering 502, so the task is ended by cancelling it.
    handler->CancelRequests();
    EXPECT_TRUE(RunUntilReally([&] { return failing.IsDone(); }, 30));
}

TEST_F(TrackingTest, AnAddressThatCannotBeUsedFailsAtOnceAndIsNotHeld) {
    // One address has a scheme that is not HTTP, the other a space in its query. Neither may be
    // taken for a lost connection, which would put it in the cache and set the offline state.
    for (const std::string url : {"ftp://127.0.0.1/track", "http://127.0.0.1:1/track?x=a b"}) {
        const auto handler = std::make_shared<NetworkHandler>();
        EXPECT_FALSE(Await(handler->SendGetAsync(url, "[CP]"), 5)) << url;
        EXPECT_TRUE(handler->Cache().Requests().empty()) << url;
        EXPECT_FALSE(NetworkHandler::Offline()) << url;
    }
}

TEST_F(TrackingTest, AnUnreachableLinkIsHeldOnceAndReplayedOnceTheServerAnswers) {
    const std::string unreachable = "http://127.0.0.1:1/track/impression/lost";
    const auto handler = std::make_shared<NetworkHandler>();
    const auto lost = handler->SendGetAsync(unreachable, "[CP]");
    ASSERT_TRUE(RunUntilReally([&] { return log.Contains("No connection to the server."); }, 10));
    // Leaves time for further attempts, after which the address must still be held just once.
    RunFor(0.5f);
    EXPECT_TRUE(NetworkHandler::Offline());
    EXPECT_EQ(handler->Cache().Requests(), std::vector<std::string>{unreachable});
    handler->CancelRequests();
    ASSERT_TRUE(RunUntilReally([&] { return lost.IsDone(); }, 30));

    // A held address that is then delivered leaves the cache, so it is counted once.
    const std::string link = Base() + "/track/impression/held";
    const auto again = std::make_shared<NetworkHandler>();
    // Puts the link in the cache by hand, as if an earlier attempt had failed.
    again->Cache().AddRequest(link);
    EXPECT_TRUE(Await(again->SendGetAsync(link, "[CP]")));
    // Gives a replay from the cache time to show up as a second hit.
    RunFor(1);
    EXPECT_EQ(server->Hits("/track/impression/held"), 1);
    EXPECT_TRUE(again->Cache().Requests().empty());
}

TEST_F(TrackingTest, RedirectsEndAtTheStorePageAreBoundedAndResolveRelativeAddresses) {
    StoreStop store;
    // The chain counts down through 3, 2 and 1; the store address that follows is returned without
    // being fetched.
    EXPECT_EQ(Await(store.HandleRedirectClickEvent(Base() + "/redirect/chain/3")), Base() + "/store/promoted-game");
    EXPECT_EQ(server->HitsUnder("/redirect/chain/"), 3);
    EXPECT_EQ(server->HitsUnder("/store/"), 0);

    EXPECT_EQ(Await(store.HandleRedirectClickEvent(Base() + "/redirect/loop")), std::nullopt);
    EXPECT_EQ(server->Hits("/redirect/loop"), ClickTarget::MaxRedirects);
    EXPECT_TRUE(log.Contains("gave up after 10 redirects"));

    // The relative address leads to an ordinary page, so tracking succeeds but there is no store
    // address to return.
    EXPECT_EQ(Await(store.HandleRedirectClickEvent(Base() + "/redirect/relative/start")), std::nullopt);
    EXPECT_EQ(server->Hits("/redirect/relative/end?from=start"), 1);
    EXPECT_TRUE(log.Contains("Click tracking succeeded with response code 200"));
}

TEST_F(TrackingTest, AWebClickFollowsTheTrackingLinksOnceAndRaisesTheClick) {
    auto info = ShownInterstitial();
    info->webUrl.clear();
    int clicks = 0;
    engine::Tracked owner;
    // The event is shared by the click targets, so the handler is added under an owner local to
    // this test.
    ClickTarget::Click().Add(&owner, [&clicks](std::shared_ptr<IAdInfo>) { ++clicks; });
    ClickTargetWeb web;
    EXPECT_TRUE(Await(web.ExecuteClick(AdUnit::Interstitial, info)));
    // The web target stops nowhere, so the chain's store page is fetched as its end.
    EXPECT_EQ(server->HitsUnder("/redirect/chain/"), 3);
    EXPECT_EQ(server->Hits("/store/promoted-game"), 1);
    // Set by hand: the second click must still raise the event, but send none of the links again.
    info->alreadyClicked = true;
    EXPECT_TRUE(Await(web.ExecuteClick(AdUnit::Interstitial, info)));
    EXPECT_EQ(server->HitsUnder("/redirect/chain/"), 3);
    EXPECT_EQ(clicks, 2);
}

/// The server speaks TLS with a certificate of a test authority made for this test.
class SecureTest : public TrackingTest {
protected:
    void SetUp() override {
        const std::string command =
            fmt::format("bash '{}' '{}' --other", HOLDVANE_TEST_AUTHORITY, authorities.Path().string());
        ASSERT_EQ(std::system(command.c_str()), 0);
        // The name of the running test picks the certificate: a name containing "Other" gets the
        // one from the other authority. Renaming a test can therefore change what it checks.
        const bool other = std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()).find("Other") !=
                           std::string::npos;
        serverOptions.certificate = (authorities.Path() / (other ? "other-server.pem" : "server.pem")).string();
        serverOptions.key = (authorities.Path() / (other ? "other-server-key.pem" : "server-key.pem")).string();
        // Both tests trust the same authority file; only the server's certificate differs.
        nodeSettings +=
            fmt::format(R"(, "trustedAuthorityFile": "{}")", (authorities.Path() / "authority.pem").string());
        TrackingTest::SetUp();
    }
    engine::TemporaryFolder authorities;
};

TEST_F(SecureTest, TheSourceReachesTheServerOverTlsWithTheTestAuthority) {
    // Makes sure that the server really speaks TLS, or the rest would pass without testing it.
    ASSERT_TRUE(Base().starts_with("https://"));
    WaterfallSource::CrossPromoWaterfallSource source;
    source.Initialize(Controllers());
    ASSERT_TRUE(RunUntilReally([&] { return source.PendingRequests() == 0; }, 20));
    EXPECT_EQ(Controller(AdUnit::Interstitial).last.size(), 1u);
    EXPECT_EQ(server->Hits("/api/runtime/queue"), 1);
}

TEST_F(SecureTest, ACertificateOfAnOtherAuthorityIsRefused) {
    WaterfallSource::CrossPromoWaterfallSource source;
    source.Initialize(Controllers());
    ASSERT_TRUE(RunUntilReally([&] { return source.PendingRequests() == 0; }, 20));
    // A refused connection ends the request, but the controller is handed nothing, not even an
    // empty list.
    EXPECT_EQ(Controller(AdUnit::Interstitial).calls, 0);
    // The connection fails during the TLS handshake, before a request is sent, so the server has
    // nothing to count.
    EXPECT_EQ(server->Hits("/api/runtime/queue"), 0);
    // The log says which server was refused and why, and which authorities were asked.
    EXPECT_TRUE(log.Contains("was refused: its certificate is not signed by an authority that this game trusts"));
    EXPECT_TRUE(log.Contains((authorities.Path() / "authority.pem").string()));
    // Without the extra authority the test server is not trusted either.
    NetworkHandler::SetTrustedAuthority("");
    // Sent without retries, so the task ends by itself after the refusal.
    const auto answer =
        std::make_shared<NetworkHandler>()->SendJsonPostAsyncNoRetries(Base(), "/api/runtime/queue", "{}", "[CP]");
    EXPECT_TRUE(RunUntilReally([&] { return answer.IsDone(); }, 20));
    EXPECT_EQ(answer.Result(), std::nullopt);
    EXPECT_EQ(server->Hits("/api/runtime/queue"), 0);
    log.Take(engine::LogLevel::Error);
}

} // namespace
} // namespace Velmoran::CrossPromo
