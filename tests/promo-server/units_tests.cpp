#include "ads/crosspromo/banner.h"
#include "ads/crosspromo/crosspromo_service.h"
#include "ads/crosspromo/icons/interactive_icons.h"
#include "ads/crosspromo/providers.h"
#include "ads/crosspromo/square/embedded_square.h"
#include "ads/crosspromo/web_view_ads.h"
#include "framework/core/core.h"
#include "framework/core/exceptions.h"
#include "platform/crosspromo_web_view.h"
#include "platform/social_sharing.h"
#include "promo_fixture.h"

#include <filesystem>
#include <set>

namespace Velmoran::CrossPromo {
namespace {

using holdvane::platform::DesktopCrossPromoWebView;
using holdvane::platform::WebViewKind;
using Button = DesktopCrossPromoWebView::Button;

// Sets just the remote address. LocalUri stays empty, which is how an asset that has not been
// fetched looks; a finished download or the test itself fills it.
std::shared_ptr<Asset> Remote(std::string url) {
    auto asset = std::make_shared<Asset>();
    asset->RemoteUri = std::move(url);
    return asset;
}

// Every entry gets the same internalId, so tests tell ads apart by placement, asset address,
// impression link or a name set afterwards.
WaterfallEntry EntryOf(std::vector<Content> contents, std::string placement = "default") {
    WaterfallEntry entry;
    entry.internalId = "com.holdvane.promoted.test";
    entry.targetPlacement = std::move(placement);
    entry.contents = std::move(contents);
    return entry;
}

/// The cross-promotion service of a game, filled from the test server; the web view's opener only records.
class UnitsTest : public PromoTest {
protected:
    // The base set-up comes before the engine's systems are looked up. Reachability, opener and
    // delays are then set before the service initializes, so its first work already runs under
    // them.
    void SetUp() override {
        PromoTest::SetUp();
        // With reachability off the service hands out ads of the offline queue, so each test
        // begins from a known online state.
        engine::Engine::System<holdvane::platform::DesktopSocialSharing>().SimulateReachability(true);
        view().InterceptOpener(true);
        view().SetDelays(0, 0);
        service = std::make_shared<CrossPromoService>();
        service->Initialize();
    }
    // Runs in the reverse order of SetUp: the service is stopped and let go before the base
    // fixture is taken down.
    void TearDown() override {
        service->Deinitialize();
        service.reset();
        PromoTest::TearDown();
    }

    static DesktopCrossPromoWebView& view() { return engine::Engine::System<DesktopCrossPromoWebView>(); }

    /// An entry of the server's interstitial page and video, given to a unit by hand.
    WaterfallEntry ServerEntry(const std::string& impression) {
        // Page and video both lie on the test server, so the unit can really fetch them before the
        // ad is offered.
        WaterfallEntry entry = EntryOf({Content(Remote(Base() + "/assets/interstitial-racer.html"),
                                                Remote(Base() + "/assets/racer-trailer.mp4"))});
        // The path is appended to the base address and must begin with a slash. Each caller passes
        // a path of its own, so its hits can be told from those of ads the server hands out
        // itself.
        entry.impressionUrls = std::vector<std::string>{Base() + impression};
        entry.webUrl = Base() + "/store/racer-web";
        return entry;
    }

    // Waits up to 20 seconds and returns false when the time runs out. Both checks are needed:
    // there may be no page of this kind yet, and a page that exists may not be on screen yet.
    bool Shows(WebViewKind kind) {
        return RunUntilReally(
            [&] {
                const auto* page = view().Shown(kind);
                return page && page->onScreen;
            },
            20);
    }

    std::shared_ptr<CrossPromoService> service;
    /// Owns the test's handlers of ad events.
    struct Listener : engine::Tracked {};
    Listener listener;
};

TEST_F(UnitsTest, AnInterstitialFromTheServerShowsCountsOneImpressionAndItsClickOpensTheWebAddress) {
    // No entry is set by hand here, so the ad must come from the queue the service fetched after
    // Initialize.
    ASSERT_TRUE(RunUntilReally([&] { return service->IsAdAvailable(AdUnit::Interstitial); }, 20));
    const std::shared_ptr<IAd> ad = service->GetAd(AdUnit::Interstitial);
    ASSERT_TRUE(ad);
    int shown = 0, clicked = 0, hidden = 0;
    ad->Shown.Add(&listener, [&] { ++shown; });
    ad->Clicked.Add(&listener, [&] { ++clicked; });
    ad->Hidden.Add(&listener, [&] { ++hidden; });
    ad->Show();
    ASSERT_TRUE(Shows(WebViewKind::Interstitial));
    // Shows has just seen a page of this kind, so the pointer is used without a null check.
    const auto* page = view().Shown(WebViewKind::Interstitial);
    EXPECT_TRUE(std::filesystem::exists(page->contentFile)) << page->contentFile;
    EXPECT_TRUE(std::filesystem::exists(page->hostPath)) << page->hostPath;

    ASSERT_TRUE(RunUntilReally([&] { return server->HitsUnder("/track/impression/") > 0; }, 20));
    // A condition that is always false makes this a plain half second of frames. It gives a second
    // event or impression time to turn up; without it the counts of exactly 1 below could pass too
    // early.
    EXPECT_FALSE(RunUntilReally([] { return false; }, 0.5f));
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(server->HitsUnder("/track/impression/"), 1);
    // The value has to stay percent-encoded: a bare ampersand would end the cr parameter after
    // "Spring" and turn the rest into another parameter.
    EXPECT_NE(server->CountsJson().find("cr=Spring%20%26%20Summer"), std::string::npos) << server->CountsJson();
    EXPECT_TRUE(service->IsFullscreenAdCurrentlyDisplayed());

    ASSERT_TRUE(view().Press(WebViewKind::Interstitial, Button::Click));
    ASSERT_TRUE(RunUntilReally([&] { return !view().OpenedPages().empty(); }, 20));
    // The opener must be given the store address itself, although the click also passes through
    // the server's redirect, as the next check shows.
    EXPECT_EQ(view().OpenedPages().front(), Base() + "/store/racer-web");
    EXPECT_GT(server->HitsUnder("/redirect/"), 0);
    EXPECT_EQ(clicked, 1);

    ASSERT_TRUE(view().Press(WebViewKind::Interstitial, Button::Close));
    // The fullscreen state is read after Hidden has fired, because the close takes effect over
    // later frames.
    ASSERT_TRUE(RunUntilReally([&] { return hidden == 1; }, 5));
    EXPECT_FALSE(service->IsFullscreenAdCurrentlyDisplayed());
}

// One way for the player to leave a rewarded page, and whether it earns the reward.
struct RewardCase {
    Button button;
    bool rewarded;
};

// Adds a parameter to the service fixture, so the same test body runs once for each button.
class RewardTest : public UnitsTest, public ::testing::WithParamInterface<RewardCase> {};

// Follows the provider through Ready, Showing and Finished, waiting for each state before the next
// action. Closing early is still a success, since the page was shown; the two cases differ in the
// reward alone: WatchedToTheEnd gives true and Close gives false.
TEST_P(RewardTest, TheRewardedProviderRewardsOnlyAPageWatchedToTheEnd) {
    service->GetAdUnitController(AdUnit::Rewarded)->SetWaterfallsData({ServerEntry("/track/impression/rewarded")});
    ASSERT_TRUE(RunUntilReally([&] { return service->IsAdAvailable(AdUnit::Rewarded); }, 20));
    AdvertisementsProvider::CrossPromoRewardedProvider provider;
    provider.Prepare("default");
    ASSERT_TRUE(RunUntilReally([&] { return provider.State() == Advertisements::AdState::Ready; }, 20));
    provider.Show("default");
    ASSERT_TRUE(Shows(WebViewKind::Rewarded));
    ASSERT_TRUE(RunUntilReally([&] { return provider.State() == Advertisements::AdState::Showing; }, 5));
    ASSERT_TRUE(view().Press(WebViewKind::Rewarded, GetParam().button));
    ASSERT_TRUE(RunUntilReally([&] { return provider.State() == Advertisements::AdState::Finished; }, 5));
    EXPECT_EQ(provider.CurrentResult()->WasRewarded(), GetParam().rewarded);
    EXPECT_TRUE(provider.CurrentResult()->WasSuccess());
    // The impression is due in both cases, also when the page is closed before its end.
    ASSERT_TRUE(RunUntilReally([&] { return server->HitsUnder("/track/impression/rewarded") == 1; }, 20));
}

INSTANTIATE_TEST_SUITE_P(Buttons, RewardTest,
                         ::testing::Values(RewardCase{Button::WatchedToTheEnd, true},
                                           RewardCase{Button::Close, false}));

TEST_F(UnitsTest, APageThatFailsToShowLeavesBannersFreeAndReportsNoImpression) {
    service->GetAdUnitController(AdUnit::Interstitial)->SetWaterfallsData({ServerEntry("/track/impression/failed")});
    ASSERT_TRUE(RunUntilReally([&] { return service->IsAdAvailable(AdUnit::Interstitial); }, 20));
    // Set after the ad has become available, so that preparing it goes through and it is the Show
    // call that fails.
    view().SetOutcome("Show", holdvane::platform::StandInOutcome::Failure);
    const std::shared_ptr<IAd> ad = service->GetAd(AdUnit::Interstitial);
    ASSERT_TRUE(ad);
    int failed = 0;
    ad->ShowFailed.Add(&listener, [&] { ++failed; });
    ad->Show();
    ASSERT_TRUE(RunUntilReally([&] { return failed == 1; }, 5));
    // A fullscreen state left on by the failed show would make the service report an ad that is
    // not there.
    EXPECT_FALSE(service->IsFullscreenAdCurrentlyDisplayed());
    // Runs 0.3 seconds of frames so that an impression sent by mistake could reach the server
    // before zero hits are checked.
    EXPECT_FALSE(RunUntilReally([] { return false; }, 0.3f));
    EXPECT_EQ(server->HitsUnder("/track/impression/failed"), 0);
}

TEST_F(UnitsTest, ACrossPromotionBannerFromTheServerShowsAndOneWithoutAnAdFails) {
    AdvertisementsProvider::CrossPromoBannerProvider empty;
    // Nothing was prepared for this placement. The failure has to be known when Show returns, as
    // no frames run before the checks, and a result must exist to be asked about.
    empty.Show("nowhere-yet");
    EXPECT_EQ(empty.State(), Advertisements::AdState::ShowFailed);
    EXPECT_FALSE(empty.CurrentResult()->WasSuccess());

    ASSERT_TRUE(RunUntilReally([&] { return service->IsAdAvailable(AdUnit::Banner); }, 20));
    AdvertisementsProvider::CrossPromoBannerProvider provider;
    provider.Prepare("default");
    ASSERT_TRUE(RunUntilReally([&] { return provider.State() == Advertisements::AdState::Ready; }, 20));
    provider.Show("default");
    ASSERT_TRUE(Shows(WebViewKind::Banner));
    EXPECT_EQ(provider.State(), Advertisements::AdState::Showing);
    EXPECT_TRUE(provider.CurrentResult()->WasSuccess());
    // This path comes from the server's own banner queue, which shows that the provider used the
    // fetched ad.
    ASSERT_TRUE(RunUntilReally([&] { return server->HitsUnder("/track/impression/banner-racer") == 1; }, 20));
}

TEST_F(UnitsTest, WithoutTheInternetAdsComeFromTheOfflineQueue) {
    auto& unit = *service->GetAdUnitController(AdUnit::Interstitial);
    // This list goes to the placement "default" and the next one to "offline". The second call
    // must not push the first list out, because the unit is asked for online ads again at the end.
    unit.SetWaterfallsData({ServerEntry("/track/impression/online")});
    WaterfallEntry offline = ServerEntry("/track/impression/offline");
    offline.targetPlacement = "offline";
    unit.SetWaterfallsData({offline});
    ASSERT_TRUE(RunUntilReally([&] { return service->IsAdAvailable(AdUnit::Interstitial, "offline"); }, 20));
    // An empty placement finds no ad, even while other placements have one.
    EXPECT_FALSE(service->IsAdAvailable(AdUnit::Interstitial, ""));

    engine::Engine::System<holdvane::platform::DesktopSocialSharing>().SimulateReachability(false);
    const std::shared_ptr<IAd> ad = service->GetAd(AdUnit::Interstitial, "gameStart");
    ASSERT_TRUE(ad);
    // The ad was asked for as "gameStart", but while there is no connection it reports the queue
    // it was really taken from.
    EXPECT_EQ(ad->DisplayedAdInfo()->PlacementIdentifier(), "offline");
    engine::Engine::System<holdvane::platform::DesktopSocialSharing>().SimulateReachability(true);
    // Neither list set above is named "gameStart". Online an ad is found all the same, and it
    // carries the placement that was asked for instead of the name of a list.
    EXPECT_EQ(service->GetAd(AdUnit::Interstitial, "gameStart")->DisplayedAdInfo()->PlacementIdentifier(), "gameStart");
}

TEST_F(UnitsTest, ThePrewarmFetchesTheFilesOfDifferentAds) {
    std::vector<std::string> started;
    // Records the address and fetches nothing, so no download finishes and the list shows just
    // what the prewarm asked for, in order.
    service->Downloads().startDownload = [&](const std::string& url) { started.push_back(url); };
    // The embedded square fetches two ads ahead.
    service->GetAdUnitController(AdUnit::EmbeddedSquare)
        ->SetWaterfallsData({EntryOf({Content(nullptr, Remote("https://cdn.test/a.mp4"))}),
                             EntryOf({Content(nullptr, Remote("https://cdn.test/b.mp4"))}),
                             EntryOf({Content(nullptr, Remote("https://cdn.test/c.mp4"))})});
    // Three ads are waiting and two are fetched, so c.mp4 must be missing. A prewarm that looked
    // at the head of the queue twice would not reach b.mp4.
    EXPECT_EQ(started, (std::vector<std::string>{"https://cdn.test/a.mp4", "https://cdn.test/b.mp4"}));
}

TEST_F(UnitsTest, AFinishedDownloadGoesIntoTheContentItWasFetchedFor) {
    AssetsDownloveRivevod downloads;
    // Starts nothing; the test reports the finished download itself, at the moment it chooses.
    downloads.startDownload = [](const std::string&) {};
    auto ad = AdData::FromWaterfallEntry(EntryOf({Content(nullptr, Remote("https://cdn.test/first.mp4")),
                                                  Content(nullptr, Remote("https://cdn.test/second.mp4"))}));
    downloads.QueueAssetDownload("https://cdn.test/first.mp4", true, ad, 2);
    // Makes the second content the current one while the first one's file is still on its way. The
    // file must then go into the content whose address matches, not into the one that happens to
    // be current.
    ad->RotateContent();
    downloads.OnDownloaded("https://cdn.test/first.mp4", "/data/first.mp4");
    EXPECT_EQ(ad->contents[0].VideoAsset()->LocalUri, "/data/first.mp4");
    EXPECT_EQ(ad->contents[1].VideoAsset()->LocalUri, "");
    // The ad is judged by its current content, the second, which has no file yet, although
    // contents[0] now has one.
    EXPECT_FALSE(ad->ContentAssetReady());

    // One file for two ads, fetched once; a second ask while it waits moves it forward.
    auto other = AdData::FromWaterfallEntry(EntryOf({Content(nullptr, Remote("https://cdn.test/first.mp4"))}));
    // The file is already there, so the second ad gets its path during this call, without an
    // OnDownloaded of its own.
    downloads.QueueAssetDownload("https://cdn.test/first.mp4", true, other, 2);
    EXPECT_EQ(other->localContentAssetUrl(), "/data/first.mp4");
}

TEST_F(UnitsTest, APlayedGameShowsThePageInAWindowUntilThePlayerClosesIt) {
    // This setting is static and not part of the fixture, so the last line of the test turns it
    // off again for the tests that follow.
    holdvane::platform::StandIn::SetWindowsShown(true);
    service->GetAdUnitController(AdUnit::Interstitial)->SetWaterfallsData({ServerEntry("/track/impression/window")});
    ASSERT_TRUE(RunUntilReally([&] { return service->IsAdAvailable(AdUnit::Interstitial); }, 20));
    const std::shared_ptr<IAd> ad = service->GetAd(AdUnit::Interstitial);
    ASSERT_TRUE(ad);
    ad->Show();
    ASSERT_TRUE(Shows(WebViewKind::Interstitial));
    EXPECT_TRUE(view().WindowOpen(WebViewKind::Interstitial));
    ASSERT_TRUE(view().Press(WebViewKind::Interstitial, Button::Close));
    // Two frames are enough for the press to be handled and the window to close.
    RunFrames(2);
    EXPECT_FALSE(view().WindowOpen(WebViewKind::Interstitial));
    holdvane::platform::StandIn::SetWindowsShown(false);
}

TEST_F(UnitsTest, DownloadsRunThreeAtATimeAndAFailedOneIsNotFetchedAgain) {
    AssetsDownloveRivevod downloads;
    std::vector<std::string> started;
    downloads.startDownload = [&](const std::string& url) { started.push_back(url); };
    // Keeps the ads alive for the whole test and lets the later calls ask again for the very same
    // ad.
    std::vector<std::shared_ptr<AdData>> ads;
    // Five asks meet three slots: a, b and c start at once, while d and e wait.
    for (const char* name : {"a", "b", "c", "d", "e"}) {
        const std::string url = std::string("https://cdn.test/") + name + ".mp4";
        ads.push_back(AdData::FromWaterfallEntry(EntryOf({Content(nullptr, Remote(url))})));
        downloads.QueueAssetDownload(url, true, ads.back(), 2);
    }
    // Asked again while it waits, "e" moves ahead of "d".
    downloads.QueueAssetDownload("https://cdn.test/e.mp4", true, ads[4], 2);
    EXPECT_EQ(started.size(), 3u);
    // A failure frees its slot just as a finished download would, so the next one waiting starts
    // during this call. The list becomes a, b, c, e.
    downloads.OnDownloadFailed("https://cdn.test/a.mp4", "refused", 404);
    EXPECT_EQ(started.back(), "https://cdn.test/e.mp4");
    downloads.QueueAssetDownload("https://cdn.test/a.mp4", true, ads[0], 2);
    EXPECT_EQ(std::count(started.begin(), started.end(), "https://cdn.test/a.mp4"), 1);
    // With its file refused, the ad must not count as ready.
    EXPECT_FALSE(ads[0]->ContentAssetReady());
}

TEST_F(UnitsTest, SplitPagesReportEachGameOfTheirClicksAndImpressions) {
    service->GetAdUnitController(AdUnit::Interstitial)->SetWaterfallsData({ServerEntry("/track/impression/plain")});
    ASSERT_TRUE(RunUntilReally([&] { return service->IsAdAvailable(AdUnit::Interstitial); }, 20));
    // The cast gives null for an ad of another class, which the next line catches.
    const auto ad = std::dynamic_pointer_cast<Interstitial>(service->GetAd(AdUnit::Interstitial));
    ASSERT_TRUE(ad);
    ad->Show();
    ASSERT_TRUE(Shows(WebViewKind::Interstitial));
    const std::string id = ad->Identifier();
    // Feeds the event in by the ad's identifier, with its data as JSON text. One impression names
    // two games with a link each, so it must cause two hits under split-.
    InterstitialController::HandleAdEvent(id, "impression",
                                          R"({"data": [{"platformId": "one", "links": [")" + Base() +
                                              R"(/track/impression/split-one"]},
                     {"platformId": "two", "links": [")" +
                                              Base() + R"(/track/impression/split-two"]}]})");
    // The click has no links to call, but game "two" must still be remembered as clicked.
    InterstitialController::HandleAdEvent(id, "click", R"({"platformId": "two", "links": []})");
    // Data that cannot be parsed must neither throw nor change the counts checked below.
    InterstitialController::HandleAdEvent(id, "impression", "not json");
    ASSERT_TRUE(RunUntilReally([&] { return ad->Snapshot()->alreadyClickedSplit.count("two") == 1; }, 20));
    ASSERT_TRUE(RunUntilReally([&] { return server->HitsUnder("/track/impression/split-") == 2; }, 20));
    // The ad's own impression link is hit once for the show; the split impressions do not add to
    // it.
    EXPECT_EQ(server->HitsUnder("/track/impression/plain"), 1);
}

TEST_F(UnitsTest, ABannerThatFailsOrIsReplacedIsUnloadedAndRefusesToShowAgain) {
    ASSERT_TRUE(RunUntilReally([&] { return service->IsAdAvailable(AdUnit::Banner); }, 20));
    // Two calls must give two separate banners. Each way of ending is tried on its own one, and
    // the end of the first must leave the second usable for the next part.
    const auto failing = std::dynamic_pointer_cast<Banner>(service->GetAd(AdUnit::Banner));
    const auto replaced = std::dynamic_pointer_cast<Banner>(service->GetAd(AdUnit::Banner));
    ASSERT_TRUE(failing && replaced);
    int failed = 0;
    failing->ShowFailed.Add(&listener, [&] { ++failed; });
    // A "shown" event that carries "false" reports a failed show. ShowFailed fires and the banner
    // is destroyed inside this call, since no frames run before the checks.
    BannerController::HandleAdEvent(failing->Identifier(), "shown", "false");
    EXPECT_EQ(failed, 1);
    EXPECT_TRUE(failing->IsDestroyed());
    EXPECT_EQ(view().CountOf("UnloadBanner"), 1);

    // An "override" event ends the banner as well, without a failure being reported to the test.
    BannerController::HandleAdEvent(replaced->Identifier(), "override", "");
    EXPECT_TRUE(replaced->IsDestroyed());
    // Whether misuse throws depends on a global switch, so both ways are allowed for. In either
    // case the view must get no Show call, which the count below confirms for the whole test.
    if (Exceptions::ThrowsExceptions())
        EXPECT_ANY_THROW(replaced->Show());
    else
        replaced->Show();
    EXPECT_EQ(view().CountOf("Show"), 0);
}

TEST(AdQueueOrder, ALateAdTakesTheCurrentTurnOnceAndNoAdIsSkipped) {
    // Three ads; the first one's video is still on its way when the queue is first asked.
    AdQueue queue("default");
    std::vector<std::shared_ptr<AdData>> ads;
    for (const char* name : {"a", "b", "c"}) {
        ads.push_back(AdData::FromWaterfallEntry(
            EntryOf({Content(nullptr, Remote(std::string("https://cdn.test/") + name + ".mp4"))})));
        ads.back()->name = name;
        // Each ad has its file before it joins the queue, so all three start out ready.
        ads.back()->contents[0].VideoAsset()->LocalUri = std::string("/cache/") + name + ".mp4";
        queue.Add(ads.back());
    }
    // Takes the file away again: "a" keeps its place at the head but is not ready, so the next ask
    // must pass over it to "b".
    ads[0]->contents[0].VideoAsset()->LocalUri.clear();
    // An availability check walks past the first ad and remembers it.
    ASSERT_EQ(queue.GetNextReadyQueueElement(false, true), ads[1]);
    // The late file arrives while the queue still remembers "b" from the check. This is the moment
    // at which an ad could be offered twice or left out.
    ads[0]->contents[0].VideoAsset()->LocalUri = "/cache/a.mp4";

    // Each turn the unit asks first whether an ad is there, then takes it; the queue moves on once it was seen.
    std::vector<std::string> shown;
    // Six turns make two full rounds of three ads. Asking twice without Advance must give the same
    // ad, because Advance alone ends a turn.
    for (int i = 0; i < 6; ++i) {
        const std::shared_ptr<AdData> offered = queue.GetNextReadyQueueElement(false, true);
        const std::shared_ptr<AdData> ad = queue.GetNextReadyQueueElement(false, true);
        ASSERT_TRUE(ad);
        EXPECT_EQ(ad, offered) << "the ad offered is the ad taken";
        shown.push_back(ad->name);
        queue.Advance();
    }
    // Every ad once before any comes round again.
    ASSERT_EQ(shown.size(), 6U);
    // Sets are compared because the order within a round is left open. A start of b, a, c would
    // pass; b, c, b would not, as it repeats one ad before "a" had its turn.
    EXPECT_EQ(std::set<std::string>(shown.begin(), shown.begin() + 3), (std::set<std::string>{"a", "b", "c"}));
    EXPECT_EQ(std::set<std::string>(shown.begin() + 3, shown.end()), (std::set<std::string>{"a", "b", "c"}));
}

// The end of the address decides: "v.mp4/pic.png" has .mp4 in a folder name and does not count.
// The match is case-sensitive, so "clip.MP4" is not taken for a video either.
TEST(BannerFilter, DropsOnlyLowerCaseMp4Videos) {
    struct Case {
        const char* url;
        bool mp4;
    };
    for (const Case& c : {Case{"https://cdn.test/clip.mp4", true}, Case{"https://cdn.test/clip.MP4", false},
                          Case{"https://cdn.test/anim.gif", false}, Case{"https://cdn.test/v.mp4/pic.png", false},
                          Case{"https://cdn.test/noext", false}})
        EXPECT_EQ(HasMp4Extension(c.url), c.mp4) << c.url;
}

// Case and surrounding blanks are ignored. Everything else tried here, including empty data, reads
// as false instead of raising an error.
TEST(WebViewEvents, ReadsOnlyTrueAsTrue) {
    for (const auto& [data, value] : std::vector<std::pair<std::string, bool>>{
             {"true", true}, {"True", true}, {"  TRUE ", true}, {"false", false}, {"maybe", false}, {"", false}})
        EXPECT_EQ(ReadEventBool(data), value) << '"' << data << '"';
}

TEST(CrossPromoUnits, EachAdClassNamesItsUnitAndAnyOtherIsRefused) {
    EXPECT_EQ(CrossPromoService::ConvertTypeToAdUnit(typeid(Banner)), AdUnit::Banner);
    EXPECT_EQ(CrossPromoService::ConvertTypeToAdUnit(typeid(EmbeddedSquare)), AdUnit::EmbeddedSquare);
    EXPECT_EQ(CrossPromoService::ConvertTypeToAdUnit(typeid(Interstitial)), AdUnit::Interstitial);
    // The rewarded page is an interstitial underneath, but an ad unit of its own.
    EXPECT_EQ(CrossPromoService::ConvertTypeToAdUnit(typeid(Rewarded)), AdUnit::Rewarded);
    EXPECT_EQ(CrossPromoService::ConvertTypeToAdUnit(typeid(MoreGames)), AdUnit::MoreGames);
    EXPECT_EQ(CrossPromoService::ConvertTypeToAdUnit(typeid(InteractiveIcons::InteractiveIcon)),
              AdUnit::InteractiveIcon);
    // A try block is used because the text of the error is checked too. It holds the fully
    // qualified class name, so renaming the class or its namespace changes the expected message.
    // If nothing is thrown, ADD_FAILURE marks the test as failed.
    try {
        CrossPromoService::ConvertTypeToAdUnit(typeid(WebViewAd));
        ADD_FAILURE() << "a class of no unit was given a unit";
    } catch (const ArgumentError& error) {
        EXPECT_EQ(std::string(error.what()), "Unsupported ad type: Velmoran::CrossPromo::WebViewAd");
    }
}

TEST_F(UnitsTest, TheTypedCallsAskTheUnitOfTheirAdClass) {
    service->GetAdUnitController(AdUnit::Interstitial)->SetWaterfallsData({ServerEntry("/track/impression/typed")});
    ASSERT_TRUE(RunUntilReally([&] { return service->IsAdAvailable<Interstitial>(); }, 20));
    EXPECT_FALSE(service->IsAdAvailable<Rewarded>());
    // An empty placement is not the same as none given: the call without an argument found an ad,
    // this one must not.
    EXPECT_FALSE(service->IsAdAvailable<Interstitial>(""));
    EXPECT_NE(service->GetAd<Interstitial>("gameStart"), nullptr);
    EXPECT_EQ(service->GetAd<Rewarded>(), nullptr);
    const auto two = service->GetAdsInBulk<Interstitial>(2);
    // The list has as many places as were asked for. Just the first is required to hold an ad; the
    // second is left open.
    ASSERT_EQ(two.size(), 2u);
    EXPECT_NE(two[0], nullptr);
}

TEST(CrossPromoStart, WithoutAConfigurationTheServiceStopsAndSaysWhy) {
    engine::LogRecorder log;
    // This test does without the fixture so that no configuration is loaded. Had another test left
    // one behind, the checks below would prove nothing, so it stops here.
    ASSERT_EQ(Core::Config, nullptr);
    CrossPromoService service;
    service.Initialize();
    EXPECT_TRUE(log.Contains("Config CrossPromoConfigNode was null. This breaks CrossPromoService initialization."));
    EXPECT_EQ(service.WaterfallsSource(), nullptr);
    EXPECT_EQ(service.ConfigNode(), nullptr);
    EXPECT_FALSE(service.IsAdAvailable(AdUnit::Banner));
    // Stopping must also work after a start that gave up early.
    service.Deinitialize();
}

TEST(WebViewStandIn, ReadsOnlyPlainPlatformIdsWithinItsLimit) {
    // Four candidates: the double-quoted and the single-quoted id are taken. The third holds a
    // semicolon and a blank, the fourth has no quotes, and both are dropped.
    std::string page = R"(<div data-platform-id="com.a.game"></div><a data-platform-id='b_2'>)"
                       R"(<i data-platform-id="x;rm -rf"></i><i data-platform-id=bare>)";
    EXPECT_EQ(DesktopCrossPromoWebView::ScanPlatformIds(page), (std::vector<std::string>{"com.a.game", "b_2"}));
    // The blanks fill the limit exactly, so the attribute begins at the first character that is no
    // longer read.
    std::string late(DesktopCrossPromoWebView::ScanLimit, ' ');
    late += R"(data-platform-id="too.late")";
    EXPECT_TRUE(DesktopCrossPromoWebView::ScanPlatformIds(late).empty());
}

} // namespace
} // namespace Velmoran::CrossPromo
