/*
 * Checks the cross-promotion records and helpers without a server: which contents are valid, how
 * an ad rotates through them, how tracking addresses are filled, how payloads read and write as
 * JSON, how the request cache is bounded and how redirect addresses are resolved. Apart from the
 * payload tests, which need the game's types registered, these tests run without the engine
 * fixture.
 */
#include "ads/crosspromo/ad_data.h"
#include "ads/crosspromo/click_targets.h"
#include "ads/crosspromo/content.h"
#include "ads/crosspromo/network_handler.h"
#include "ads/crosspromo/waterfall_protocol.h"
#include "framework/serialization/json.h"
#include "game_types.h"
#include "support/engine_test.h"

#include <gtest/gtest.h>

namespace Velmoran::CrossPromo {
namespace {

// Without info the asset's Info stays null and split has no effect. The id "a1" and the name
// "v.mp4" come back in the tracking addresses expected further down.
std::shared_ptr<Asset> MakeAsset(std::string remote, bool withInfo = true, bool split = false) {
    auto asset = std::make_shared<Asset>();
    asset->RemoteUri = std::move(remote);
    if (withInfo) {
        asset->Info = std::make_shared<AssetInfo>();
        asset->Info->isSplitScreen = split;
        asset->Info->assetId = "a1";
        asset->Info->originalName = "v.mp4";
    }
    return asset;
}

TEST(ContentTest, IsValidNeedsAnAddressedVideoOrAnAddressedSplitPage) {
    struct Case {
        const char* name;
        std::shared_ptr<Asset> html, video;
        bool valid;
    };
    // A video with an address is enough if the page, when there is one, has an address too. A page
    // alone needs both an address and info that marks it as a split screen. A good video does not
    // make up for a page without an address.
    const Case cases[] = {
        {"video only", nullptr, MakeAsset("https://x/v.mp4"), true},
        {"video without address", nullptr, MakeAsset(""), false},
        {"page without address and video", MakeAsset(""), MakeAsset("https://x/v.mp4"), false},
        {"split page alone", MakeAsset("https://x/p.html", true, true), nullptr, true},
        {"split page without info", MakeAsset("https://x/p.html", false), nullptr, false},
        {"banner container and banner", MakeAsset("https://x/c.html", false), MakeAsset("https://x/b.png"), true},
        {"nothing", nullptr, nullptr, false},
    };
    for (const auto& test : cases)
        EXPECT_EQ(Content(test.html, test.video).IsValid(), test.valid) << test.name;
}

TEST(AdDataTest, RotatesItsContentsAndReadsTheCurrentOne) {
    WaterfallEntry entry;
    entry.contents = {Content(nullptr, MakeAsset("https://x/1.mp4")), Content(nullptr, MakeAsset("https://x/2.mp4"))};
    const auto ad = AdData::FromWaterfallEntry(entry);
    EXPECT_EQ(ad->vendorBundleId, "com.android.vending");
    EXPECT_EQ(ad->remoteContentAssetUrl(), "https://x/1.mp4");
    EXPECT_FALSE(ad->ContentAssetReady());
    // With two contents the index goes from 0 to 1 and then wraps back to 0.
    ad->RotateContent();
    EXPECT_EQ(ad->remoteContentAssetUrl(), "https://x/2.mp4");
    ad->RotateContent();
    EXPECT_EQ(ad->ContentIndex, 0);

    // An ad without contents has nothing to wait for, so both assets count as ready and the
    // address is empty, not an error.
    const auto empty = AdData::FromWaterfallEntry(WaterfallEntry{});
    EXPECT_EQ(empty->CurrentContent(), nullptr);
    EXPECT_TRUE(empty->HostAssetReady());
    EXPECT_TRUE(empty->ContentAssetReady());
    EXPECT_EQ(empty->remoteHostAssetUrl(), "");
}

TEST(TrackingEventsTest, FillsMacrosPercentEncodedAndAppendsTheAssetParameters) {
    WaterfallEntry entry;
    entry.campaignId = "7";
    entry.creativeName = "Spring & Summer";
    entry.contents = {Content(nullptr, MakeAsset("https://x/v.mp4"))};
    const auto ad = AdData::FromWaterfallEntry(entry);
    const TrackingEvents events(ad);
    // Three shapes of address: one with a query, one without, and one that ends in a bare question
    // mark. The appended af_ad_id and af_ad come from the asset's info, not from the entry.
    const auto urls = events.ProcessUrls({"https://t/c?cid={CAMPAIGN_ID}&n={CREATIVE_NAME}&id={CREATIVE_ID}",
                                          "https://t/plain/{CAMPAIGN_ID}", "https://t/bare?"});
    // An empty value removes its macro; a name with "&" cannot add a parameter of its own.
    EXPECT_EQ(urls[0], "https://t/c?cid=7&n=Spring%20%26%20Summer&id=&af_ad_id=a1&af_ad=v.mp4");
    // Without a query the macros stay as they are, and the query that is begun has no empty first parameter.
    EXPECT_EQ(urls[1], "https://t/plain/{CAMPAIGN_ID}?af_ad_id=a1&af_ad=v.mp4");
    EXPECT_EQ(urls[2], "https://t/bare?af_ad_id=a1&af_ad=v.mp4");
    // The ad's own lists, used when an ad has no tracking events, join the parameters the same way.
    ad->clickUrlsRaw = {"https://t/click", "https://t/click?x=1"};
    EXPECT_EQ(ad->ClickUrls(), (std::vector<std::string>{"https://t/click?af_ad_id=a1&af_ad=v.mp4",
                                                         "https://t/click?x=1&af_ad_id=a1&af_ad=v.mp4"}));
}

class PayloadTest : public engine::EngineTest {
protected:
    void SetUp() override {
        // The types are registered before the engine starts, the same order that PromoTest keeps.
        holdvane::RegisterGameTypes();
        EngineTest::SetUp();
    }
};

TEST_F(PayloadTest, AnEventPayloadCarriesTheSendersIdsAndThePromotionUnderTheirNames) {
    WaterfallSource::EventPayload event;
    event.idfa = "0000-ad";
    event.idfv = "vendor-7";
    event.appId = "com.holdvane.game";
    event.eventType = "click";
    event.adUnitType = "interstitial";
    event.promotedAppName = "Racer";
    event.promotedAppId = "com.a.racer";
    event.promotedAppType = "game";
    event.clickTrackingUrl = "https://127.0.0.1/click?id=1";
    event.assetUrl = "https://127.0.0.1/v.mp4";
    const std::string json = Json::SerializeToString(event);
    // Looks for the members as plain text, because a round trip alone would also pass if writing
    // and reading shared a wrong name.
    for (const char* member : {R"("idfa":"0000-ad")", R"("appId":"com.holdvane.game")", R"("eventType":"click")",
                               R"("promotedAppId":"com.a.racer")", R"("assetUrl":"https://127.0.0.1/v.mp4")"})
        EXPECT_NE(json.find(member), std::string::npos) << member << " in " << json;
    const auto back = Json::DeserializeFromString<WaterfallSource::EventPayload>(json);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->idfv, "vendor-7");
    EXPECT_EQ(back->adUnitType, "interstitial");
    EXPECT_EQ(back->clickTrackingUrl, event.clickTrackingUrl);
}

// What ToString gives must be readable JSON. The request's version is not set here, so "2.1" is
// the record's own default.
TEST_F(PayloadTest, TheSignatureRecordsReadAsTheirJson) {
    WaterfallSource::SignRequest request;
    request.promotedAppId = "com.a.racer";
    request.fidelityType = 1;
    const auto sent = Json::DeserializeFromString<WaterfallSource::SignRequest>(request.ToString());
    ASSERT_TRUE(sent);
    EXPECT_EQ(sent->promotedAppId, "com.a.racer");
    EXPECT_EQ(sent->apiVersion, "2.1");
    EXPECT_EQ(sent->fidelityType, 1);

    WaterfallSource::SignResponse answer;
    answer.nonce = "n-1";
    // Too large for 32 bits, so a narrower field would not bring the same number back.
    answer.timestamp = 1767225600123;
    answer.sourceAppId = "com.holdvane.game";
    const auto back = Json::DeserializeFromString<WaterfallSource::SignResponse>(answer.ToString());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->Nonce(), "n-1");
    EXPECT_EQ(back->Timestamp(), 1767225600123);
    EXPECT_EQ(back->PromotingAppId(), "com.holdvane.game");
}

// The second "a" is ignored. Then "a" and u0 to u13 fill the fifteen places, and u14 to u19 are
// turned away, not swapped for older ones. ConsumeRequest takes from the newest end and so gives
// u13, while the front of the list holds the oldest.
TEST(CachedRequestsTest, HoldsEachAddressOnceUpToFifteenNewestFirst) {
    CachedRequests cache;
    cache.AddRequest("a");
    cache.AddRequest("a");
    EXPECT_EQ(cache.Requests().size(), 1u);
    for (int i = 0; i < 20; ++i)
        cache.AddRequest("u" + std::to_string(i));
    EXPECT_EQ(cache.Requests().size(), CachedRequests::Size);
    EXPECT_EQ(cache.ConsumeRequest(), "u13");
    cache.Remove("a");
    EXPECT_EQ(cache.Requests().front(), "u0");
    // Ends because each call removes one address and an empty cache gives no value; asking again
    // after that is allowed.
    while (cache.ConsumeRequest()) {
    }
    EXPECT_EQ(cache.ConsumeRequest(), std::nullopt);
}

TEST(ResolveLocationTest, ResolvesAbsoluteHostAndFolderRelativeAddresses) {
    // The port, the folders and the query are there to show what each form keeps. Two slashes keep
    // just the scheme, one slash keeps host and port, and a bare name replaces "start" together
    // with its query.
    const std::string base = "https://t.example:8443/redirect/relative/start?x=1";
    EXPECT_EQ(ResolveLocation(base, "https://store.example/p"), "https://store.example/p");
    EXPECT_EQ(ResolveLocation(base, "//cdn.example/a"), "https://cdn.example/a");
    EXPECT_EQ(ResolveLocation(base, "/root"), "https://t.example:8443/root");
    EXPECT_EQ(ResolveLocation(base, "end?from=start"), "https://t.example:8443/redirect/relative/end?from=start");
    // A base without a path gets the slash between host and name.
    EXPECT_EQ(ResolveLocation("https://t.example", "next"), "https://t.example/next");
    // Only the scheme, host and port of the base survive; its path and query give way to the
    // route.
    EXPECT_EQ(NetworkHandler::RouteAddress("https://s.example:1/base/path?q", "/api/runtime/queue"),
              "https://s.example:1/api/runtime/queue");
}

} // namespace
} // namespace Velmoran::CrossPromo
