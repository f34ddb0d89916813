/*
 * Sends get requests and more-games queries to a local test server and checks the outcome, the
 * answer read from it and the text logged. A test starts a request and then pumps it with
 * RunUntilReally until its condition holds or the limit runs out. The fixture registers Counts
 * before each test body, so its JSON answers can be read. It also drops the more-games answer
 * after each test, because that answer is kept statically and outlives the source that fetched it.
 */
#include "ads/crosspromo/ad_data.h"
#include "ads/crosspromo/api_connector.h"
#include "ads/crosspromo/more_games_source.h"
#include "engine/reflect/type_builder.h"
#include "promo_fixture.h"

#include <fmt/format.h>

namespace Velmoran::CrossPromo {
namespace {

using namespace WaterfallSource::ApiConnector::Networking;
using WaterfallSource::MoreGamesWaterfallSource;

/// The test server's counts, as a JSON answer to read.
struct Counts {
    // The zero defaults matter: a failed get leaves them in place, and the tests compare against
    // them.
    int impressions = 0;
    int clicks = 0;
    static void Describe(engine::TypeBuilder<Counts>& type) {
        type.Field("impressions", &Counts::impressions);
        type.Field("clicks", &Counts::clicks);
    }
};

class ConnectorTest : public PromoTest {
protected:
    void SetUp() override {
        PromoTest::SetUp();
        engine::TypeRegistry::Add<Counts>();
    }
    // Without the reset, a later test's source could take the kept answer and never ask its own
    // server.
    void TearDown() override {
        MoreGamesWaterfallSource::CachedWaterfallsResponse().reset();
        PromoTest::TearDown();
    }
    // Taking the request by its base type picks the SendAsync that yields a plain Task, not the
    // Task<Counts> of the JSON request. The ASSERT leaves only this helper when the limit runs
    // out, so the calling test goes on and its own checks must show the failure.
    void Send(ApiGetRequest& request) {
        engine::Task<> sent = request.SendAsync();
        ASSERT_TRUE(RunUntilReally([&] { return sent.IsDone(); }, 20));
    }
};

TEST(RouteTest, PlaceholdersAreReplacedByTheirValuesKeyedWithTheirBraces) {
    Route route("api/Whitelists/{productId}/of/{region}", {{"{productId}", "com.a.racer"}, {"{region}", "ES"}});
    EXPECT_EQ(route.Build(), "api/Whitelists/com.a.racer/of/ES");
    EXPECT_EQ(Route("api/plain").ToString(), "api/plain");
    // The key lacks its braces, so it matches nothing, {productId} stays unfilled and Build
    // throws.
    EXPECT_THROW(Route("api/Whitelists/{productId}", {{"productId", "x"}}).Build(), ArgumentError);
    // An unfilled placeholder is refused as early as the request's construction, before anything
    // is sent.
    EXPECT_THROW(ApiGetRequest("https://a", Route("api/{missing}")), ArgumentError);
    EXPECT_EQ(ApiGetRequest("https://a", route).Url(), "https://a/api/Whitelists/com.a.racer/of/ES");
    ApiGetRequest request("https://a", route);
    EXPECT_THROW(request.SetTimeout(-1), std::out_of_range);
}

TEST_F(ConnectorTest, AGetIsJudgedByItsOutcomeAndReadsItsJsonAnswer) {
    server->ResetCounts();
    const auto counts = std::make_shared<JsonApiGetRequest<Counts>>(Base(), Route("admin/counts"));
    EXPECT_EQ(counts->RequestHeaders.at("accept"), "application/json");
    Send(*counts);
    EXPECT_TRUE(counts->HasSucceeded);
    EXPECT_EQ(counts->ResponseCode(), 200);
    EXPECT_TRUE(log.Contains("[ApiConnector] Api get request succeeded with code 200"));

    // A request sends once; a second send only warns.
    Send(*counts);
    EXPECT_TRUE(log.Contains("Request has already been sent"));

    // The server answers here, but with an error, so the request fails on its status. The refused
    // request further down gets no answer at all and logs a different line.
    const auto missing =
        std::make_shared<JsonApiGetRequest<Counts>>(Base(), Route("assets/{name}", {{"{name}", "none.json"}}));
    Send(*missing);
    EXPECT_FALSE(missing->HasSucceeded);
    EXPECT_EQ(missing->Data().impressions, 0);
    EXPECT_TRUE(log.Contains("received an error defined by connection protocol"));

    // Nothing listens on the port of a stopped server.
    const std::string base = Base();
    // The address was copied before the stop, so the request still aims at the port that was in
    // use.
    server->Stop();
    const auto refused = std::make_shared<ApiGetRequest>(base, Route("admin/counts"));
    Send(*refused);
    EXPECT_FALSE(refused->HasSucceeded);
    EXPECT_TRUE(log.Contains("A connection error occured during a network call"));
}

TEST_F(ConnectorTest, TheCallbackFormAnswersOnceAndAtOnceForAFinishedRequest) {
    const auto request = std::make_shared<JsonApiGetRequest<Counts>>(
        Base(), Route("admin/counts"), std::map<std::string, std::string>{{"x-test", "1"}});
    // One header is the x-test given here, the other the accept header a JSON get adds by itself.
    EXPECT_EQ(request->Headers().size(), 2u);
    // The empty callback is refused before the request counts as sent, so the real Send below
    // still goes out.
    EXPECT_THROW(request->Send(std::function<void(Counts)>()), ArgumentError);
    int answers = 0;
    request->Send([&](Counts) { ++answers; });
    ASSERT_TRUE(RunUntilReally([&] { return answers == 1; }, 20));
    EXPECT_TRUE(request->HasSucceeded);
    // The qualified call picks the base form, whose callback takes the request itself. The request
    // is already finished, so the callback runs before Send returns: 1 from the first answer plus
    // 10 gives 11. An unfinished request would give 101, and a callback left waiting would leave
    // 1.
    request->ApiGetRequest::Send([&](const ApiGetRequest& finished) { answers += finished.IsDone() ? 10 : 100; });
    EXPECT_EQ(answers, 11);
}

TEST_F(ConnectorTest, AJsonGetYieldsItsAnswerFromItsOwnSend) {
    server->ResetCounts();
    // One tracked impression after the reset is what makes the counts read below 1 and 0.
    Send(*std::make_shared<ApiGetRequest>(Base(), Route("track/impression/{id}", {{"{id}", "7"}})));
    const auto counts = std::make_shared<JsonApiGetRequest<Counts>>(Base(), Route("admin/counts"));
    engine::Task<Counts> read = counts->SendAsync();
    ASSERT_TRUE(RunUntilReally([&] { return read.IsDone(); }, 20));
    EXPECT_EQ(read.Result().impressions, 1);
    EXPECT_EQ(read.Result().clicks, 0);

    // A failed get yields the record's defaults.
    const auto missing = std::make_shared<JsonApiGetRequest<Counts>>(Base(), Route("admin/none"));
    engine::Task<Counts> none = missing->SendAsync();
    ASSERT_TRUE(RunUntilReally([&] { return none.IsDone(); }, 20));
    EXPECT_FALSE(missing->HasSucceeded);
    EXPECT_EQ(none.Result().impressions, 0);
}

/// A more-games controller that keeps what it was handed.
struct RecordingMoreGames : IMoreGamesController {
    // Each handover replaces the whole map, and calls tells a repeated handover from none.
    void SetMoreGamesData(std::string url, std::map<std::string, std::shared_ptr<IAdInfo>> infos) override {
        ++calls;
        contentUrl = std::move(url);
        adInfos = std::move(infos);
    }
    int calls = 0;
    std::string contentUrl;
    std::map<std::string, std::shared_ptr<IAdInfo>> adInfos;
};

TEST_F(ConnectorTest, TheMoreGamesAnswerIsAskedForOncePerProcessAndAGameIsListedOnce) {
    MoreGamesWaterfallSource source;
    source.QueryForMoreGames("com.holdvane.game", "idfa", "idfv");
    // PendingRequests can be 0 without a usable answer, so ContentFetched is waited for as well.
    ASSERT_TRUE(RunUntilReally([&] { return source.PendingRequests() == 0 && source.ContentFetched(); }, 20));
    EXPECT_EQ(source.LastQuery()->adUnits, (std::vector<std::string>{"moreGames"}));
    EXPECT_EQ(source.AdInfos().size(), 3u) << "the game without a store target is skipped";
    const IAdInfo& racer = *source.AdInfos().at("com.holdvane.promoted.racer");
    EXPECT_EQ(racer.VendorBundleId(), "com.android.vending");
    EXPECT_EQ(racer.UtmSource(), "holdvane");
    EXPECT_EQ(racer.Clicks().size(), 2u);

    // A controller attached after the answer gets it at once.
    const auto controller = std::make_shared<RecordingMoreGames>();
    source.AttachController(controller);
    EXPECT_EQ(controller->calls, 1);
    EXPECT_EQ(controller->contentUrl, Base() + "/assets/more-games.html");

    // Asked again in the same process, the kept answer is taken again without a request; its games are already
    // listed, so it is refused and the controller keeps what it had.
    source.QueryForMoreGames("com.holdvane.game", "idfa", "idfv");
    ASSERT_TRUE(RunUntilReally([&] { return source.PendingRequests() == 0; }, 5));
    // Still one hit after two queries, which shows that the second was served from the kept
    // answer.
    EXPECT_EQ(server->Hits("/api/runtime/MoreGamesQueue"), 1);
    EXPECT_TRUE(log.Contains("Exception occured while querying for ads (More Games)"));
    EXPECT_EQ(controller->calls, 1);
}

TEST_F(ConnectorTest, AMoreGamesAnswerThatCannotBeUsedIsLoggedAndChangesNothing) {
    MoreGamesWaterfallSource source;
    const auto controller = std::make_shared<RecordingMoreGames>();
    source.AttachController(controller);
    // The content is handed over directly, without a request. The first text is not JSON; the
    // second is valid JSON but holds no object. Both must leave ContentFetched false, so that a
    // good answer can still be taken afterwards.
    source.OnContentFetched("<html>portal</html>");
    source.OnContentFetched("null");
    EXPECT_FALSE(source.ContentFetched());
    EXPECT_EQ(controller->calls, 0);
    EXPECT_TRUE(log.Contains("[MoreGames Waterfall Source]  Error"));

    source.OnContentFetched(R"({"htmlUrl": "https://a/page.html", "clickTargets": {
        "com.a.quiet": {"googlePlay": {"url": "https://s/quiet", "bundleId": "com.a.quiet", "useDefaultPage": true}}}})");
    // An ASSERT, because the at() below needs the map that this call delivers.
    ASSERT_EQ(controller->calls, 1);
    // The map holds IAdInfo pointers, while the fields checked here belong to DisplayedAdInfo. The
    // tracking addresses are absent from the JSON and must come out as empty lists.
    const auto& quiet = static_cast<const DisplayedAdInfo&>(*controller->adInfos.at("com.a.quiet"));
    EXPECT_TRUE(quiet.clickTrackingUrls.empty());
    EXPECT_TRUE(quiet.impressionTrackingUrls.empty());
    EXPECT_TRUE(quiet.useDefaultPage);
    EXPECT_EQ(quiet.storeUrl, "https://s/quiet");
}

} // namespace
} // namespace Velmoran::CrossPromo
