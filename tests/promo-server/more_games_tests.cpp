#include "ads/crosspromo/android_bridges.h"
#include "ads/crosspromo/crosspromo_service.h"
#include "ads/crosspromo/more_games.h"
#include "ads/crosspromo/more_games_source.h"
#include "ads/units/more_games_unit.h"
#include "devtools/testergui/advertisements_foldout.h"
#include "devtools/testergui/crosspromo_foldout.h"
#include "devtools/testergui/element_factory.h"
#include "devtools/testergui/elements.h"
#include "engine/net/browser.h"
#include "platform/crosspromo_web_view.h"
#include "platform/social_sharing.h"
#include "platform/store_pages.h"
#include "promo_fixture.h"

#include <fmt/format.h>

#include <cstdlib>

namespace Velmoran::CrossPromo {
namespace {

using holdvane::platform::DesktopCrossPromoWebView;
using holdvane::platform::DesktopStorePages;
using holdvane::platform::WebViewKind;

// These ids must match the games in the server's answers; the page is expected to list them in
// this order.
constexpr const char* Racer = "com.holdvane.promoted.racer";
constexpr const char* Builder = "com.holdvane.promoted.builder";
constexpr const char* Digger = "com.holdvane.promoted.digger";

/// The cross-promotion service of a game with the more-games page switched on, against the test server over TLS
/// (the page is always fetched over https); the builder counts as installed, and the browser opener is intercepted.
class MoreGamesTest : public PromoTest {
protected:
    void SetUp() override {
        // The server's certificate and key and the authority file are looked for in this folder,
        // so the command has to succeed before the base fixture opens the server. The quotes keep
        // a path with spaces in one argument.
        const std::string command = fmt::format("bash '{}' '{}'", HOLDVANE_TEST_AUTHORITY, authorities.Path().string());
        ASSERT_EQ(std::system(command.c_str()), 0);
        serverOptions.certificate = (authorities.Path() / "server.pem").string();
        serverOptions.key = (authorities.Path() / "server-key.pem").string();
        // Added to the settings that PromoTest wraps in braces, hence the leading comma.
        nodeSettings += fmt::format(R"(, "queryForMoreGames": true, "trustedAuthorityFile": "{}")",
                                    (authorities.Path() / "authority.pem").string());
        // Doubled braces are fmt's way to write one brace, so the text becomes an object whose
        // installedPackages holds the builder's id. PromoTest puts the comma before this member
        // itself.
        extraConfig = fmt::format(
            R"("crossPromoStandIns": {{"installedPackages": ["{}"], "storePages": {{"delay": 0}}}})", Builder);
        // Everything above is read in this call, so a setting changed after it would have no
        // effect on the server or the written configuration. The engine's systems are asked for
        // only afterwards.
        PromoTest::SetUp();
        engine::Engine::System<holdvane::platform::DesktopSocialSharing>().SimulateReachability(true);
        view().SetDelays(0, 0);
        // The handler captures the fixture, which is why TearDown takes it out before anything
        // else.
        engine::InterceptBrowser([this](std::string_view url) { opened.emplace_back(url); });
        service = std::make_shared<CrossPromoService>();
        service->Initialize();
    }
    void TearDown() override {
        engine::InterceptBrowser({});
        service->Deinitialize();
        service.reset();
        // The cached response is reached through the class and not through the service, so it
        // outlasts the service. Left in place, it could hand this test's queue to the next test.
        WaterfallSource::MoreGamesWaterfallSource::CachedWaterfallsResponse().reset();
        PromoTest::TearDown();
    }

    static DesktopCrossPromoWebView& view() { return engine::Engine::System<DesktopCrossPromoWebView>(); }
    static DesktopStorePages& pages() { return engine::Engine::System<DesktopStorePages>(); }
    // The cast is unchecked: it holds as long as the service keeps a MoreGamesController for this
    // unit. Use it only between Initialize and the end of the test, while the service exists.
    MoreGamesController& controller() {
        return static_cast<MoreGamesController&>(*service->GetAdUnitController(AdUnit::MoreGames));
    }
    // Waits up to 20 seconds for the queue to arrive and the page to become available. The result
    // has to be asserted, since the tests go on to use the ad at once.
    bool Ready() {
        return RunUntilReally([&] { return service->IsAdAvailable(AdUnit::MoreGames); }, 20);
    }
    // Shown may give null, and a page that it does give need not be on screen yet, so both are
    // checked on each pass.
    bool PageUp() {
        return RunUntilReally(
            [&] {
                const auto* page = view().Shown(WebViewKind::MoreGames);
                return page && page->onScreen;
            },
            20);
    }
    // A click follows its links over the network, so hit counts and opened addresses are settled
    // only when no click is pending.
    bool ClicksDone() {
        return RunUntilReally([&] { return controller().Pending() == 0; }, 20);
    }

    engine::TemporaryFolder authorities;
    std::shared_ptr<CrossPromoService> service;
    std::vector<std::string> opened;
    // The owner under which the tests add their event handlers; it adds nothing to the tracked
    // base.
    struct Listener : engine::Tracked {};
    Listener listener;
};

// Follows one ad object through its life: available, shown, closed and replaced by a new one.
TEST_F(MoreGamesTest, ThePageShowsTheServersGamesWithTheInstalledOneGreyedAndCountsEachImpressionOnce) {
    ASSERT_TRUE(Ready());
    // Ready asks many times whether an ad is available, yet the queue is requested once.
    EXPECT_EQ(server->Hits("/api/runtime/MoreGamesQueue"), 1);
    // The game without a store of this device is left out.
    EXPECT_EQ(controller().AdInfos().size(), 3u);
    EXPECT_EQ(controller().CheckLocalFilter(), Builder);

    const std::shared_ptr<IAd> ad = service->GetAd(AdUnit::MoreGames);
    ASSERT_TRUE(ad);
    EXPECT_EQ(service->GetAd(AdUnit::MoreGames), ad) << "one ad object until it is hidden";
    int shown = 0, hidden = 0, clicked = 0;
    ad->Shown.Add(&listener, [&] { ++shown; });
    ad->Hidden.Add(&listener, [&] { ++hidden; });
    ad->Clicked.Add(&listener, [&] { ++clicked; });
    ad->Show();
    ASSERT_TRUE(PageUp());
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(service->IsFullscreenAdCurrentlyDisplayed());
    const auto* page = view().Shown(WebViewKind::MoreGames);
    EXPECT_EQ(page->platformIds, (std::vector<std::string>{Racer, Builder, Digger}));
    EXPECT_EQ(page->installedIds, (std::vector<std::string>{Builder}));

    // A second show while it is up changes nothing; a second impression of the same games sends nothing.
    ad->Show();
    EXPECT_TRUE(log.Contains("The More Games ad is already being displayed"));
    // Plays a message from the page that names two games already counted when it came up.
    controller().HandleAdEvent(page->adId, "impression",
                               fmt::format(R"({{"type":"impression","platformIds":["{}","{}"]}})", Racer, Builder));
    // Waiting for at least three hits, then for some more frames, gives a surplus impression time
    // to arrive. The check for each game then names the one that was counted twice.
    ASSERT_TRUE(RunUntilReally([&] { return server->HitsUnder("/track/impression/") >= 3; }, 20));
    RunFrames(20);
    for (const char* game : {"racer", "builder", "digger"})
        EXPECT_EQ(server->Hits(fmt::format("/track/impression/more-games-{}", game)), 1) << game;

    // The installed game is greyed: the page does not let the player press it.
    EXPECT_FALSE(view().PressGame(Builder));
    EXPECT_TRUE(view().Press(WebViewKind::MoreGames, DesktopCrossPromoWebView::Button::Close));
    EXPECT_EQ(hidden, 1);
    EXPECT_FALSE(service->IsFullscreenAdCurrentlyDisplayed());
    // Closing the page retires the ad: the service hands out a new object, and the old one throws
    // when shown.
    const std::shared_ptr<IAd> next = service->GetAd(AdUnit::MoreGames);
    ASSERT_TRUE(next);
    EXPECT_NE(next, ad);
    EXPECT_THROW(ad->Show(), std::logic_error);
    EXPECT_EQ(clicked, 0);
}

// A failed show must clear the displaying state, or the second Show would be turned down as
// already displayed. The same ad object is used for both attempts, so a failure does not retire
// it.
TEST_F(MoreGamesTest, APageThatFailsToShowMayBeShownAgain) {
    ASSERT_TRUE(Ready());
    const std::shared_ptr<IAd> ad = service->GetAd(AdUnit::MoreGames);
    int failed = 0, shown = 0;
    ad->ShowFailed.Add(&listener, [&] { ++failed; });
    ad->Shown.Add(&listener, [&] { ++shown; });
    view().SetOutcome("Show", holdvane::platform::StandInOutcome::Failure);
    ad->Show();
    ASSERT_TRUE(RunUntilReally([&] { return failed == 1; }, 5));
    EXPECT_FALSE(controller().IsDisplaying());
    EXPECT_FALSE(service->IsFullscreenAdCurrentlyDisplayed());
    view().SetOutcome("Show", holdvane::platform::StandInOutcome::Success);
    ad->Show();
    ASSERT_TRUE(PageUp());
    EXPECT_EQ(shown, 1);
}

// Hands the event text straight to the controller, without a page. " TRUE " counts as true despite
// its spaces and capitals, "maybe" raises neither event and is logged, and "False" raises
// ShowFailed and ends the displayed state.
TEST_F(MoreGamesTest, AShownEventReadsItsTruthValueInAnyCaseAndDropsAnythingElse) {
    ASSERT_TRUE(Ready());
    const std::shared_ptr<IAd> ad = service->GetAd(AdUnit::MoreGames);
    int failed = 0, shown = 0;
    ad->ShowFailed.Add(&listener, [&] { ++failed; });
    ad->Shown.Add(&listener, [&] { ++shown; });
    controller().HandleAdEvent("page", "shown", " TRUE ");
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(service->IsFullscreenAdCurrentlyDisplayed());
    controller().HandleAdEvent("page", "shown", "maybe");
    // The sum is still the one Shown from before, so the unreadable value raised nothing.
    EXPECT_EQ(shown + failed, 1);
    EXPECT_TRUE(log.Contains("Shown error parsing parameter maybe."));
    controller().HandleAdEvent("page", "shown", "False");
    EXPECT_EQ(failed, 1);
    EXPECT_FALSE(service->IsFullscreenAdCurrentlyDisplayed());
}

// Drives the page through the provider's states: Ready, Showing, then Finished. Closing the page
// is the ordinary end and gives a successful result.
TEST_F(MoreGamesTest, AsAnAdOfTheAdvertisementsThePageShowsAndFinishesWhenThePlayerClosesIt) {
    ASSERT_TRUE(Ready());
    AdvertisementsProvider::CrossPromoMoreGamesProvider provider;
    provider.Prepare("default");
    ASSERT_TRUE(RunUntilReally([&] { return provider.State() == Advertisements::AdState::Ready; }, 20));
    provider.Show("default");
    ASSERT_TRUE(PageUp());
    EXPECT_EQ(provider.State(), Advertisements::AdState::Showing);
    ASSERT_TRUE(view().Press(WebViewKind::MoreGames, DesktopCrossPromoWebView::Button::Close));
    ASSERT_TRUE(RunUntilReally([&] { return provider.State() == Advertisements::AdState::Finished; }, 5));
    EXPECT_TRUE(provider.CurrentResult()->WasSuccess());
    EXPECT_NE(provider.CurrentResult()->ToString().find("Type: MoreGamesResult"), std::string::npos);
}

TEST_F(MoreGamesTest, AClickFollowsTheRedirectsToTheStorePageAndOpensItInTheBrowserOnlyOnce) {
    ASSERT_TRUE(Ready());
    const std::shared_ptr<IAd> ad = service->GetAd(AdUnit::MoreGames);
    int clicked = 0;
    ad->Clicked.Add(&listener, [&] { ++clicked; });
    ad->Show();
    ASSERT_TRUE(PageUp());
    ASSERT_TRUE(view().PressGame(Racer));
    ASSERT_TRUE(ClicksDone());
    EXPECT_EQ(clicked, 1);
    // Three redirects end at the store's own page, which is opened, not fetched; the second link still counts.
    EXPECT_EQ(opened,
              (std::vector<std::string>{"https://play.google.com/store/apps/details?id=com.holdvane.promoted.racer"}));
    // The number in the address counts down from 3, so the first and the last address of the chain
    // are checked here.
    EXPECT_EQ(server->Hits("/redirect/store/3/com.holdvane.promoted.racer"), 1);
    EXPECT_EQ(server->Hits("/redirect/store/1/com.holdvane.promoted.racer"), 1);
    EXPECT_EQ(server->Hits("/track/click/more-games-racer"), 1);
    // The redirects begin with /redirect/, so they do not count under this prefix; a hit would
    // mean that a store page was fetched from the test server.
    EXPECT_EQ(server->HitsUnder("/store/"), 0);
    EXPECT_TRUE(controller().AdInfos().at(Racer)->AlreadyClicked());

    // Clicked once, the game's links are not requested again: without a store address of its own, the store's page
    // opens through the store bridge, built from the game's package and source.
    ASSERT_TRUE(view().PressGame(Racer));
    ASSERT_TRUE(ClicksDone());
    EXPECT_EQ(server->Hits("/track/click/more-games-racer"), 1);
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[1],
              "https://play.google.com/store/apps/details?id=com.holdvane.promoted.racer&utm_source=holdvane");
    // The first click went to the browser without the store bridge, so the bridge has counted just
    // the second one.
    EXPECT_EQ(pages().CountOf("Open"), 1);
}

// Calls HandleClick directly, so no page has to be shown.
TEST_F(MoreGamesTest, AForeignHostAndARedirectLoopStopWithoutAStorePage) {
    ASSERT_TRUE(Ready());
    // A redirect to an address that names the store only in its path goes on to that address on this server, and
    // the game's own store address opens.
    engine::Task<> digger = controller().HandleClick(Digger);
    ASSERT_TRUE(RunUntilReally([&] { return digger.IsDone(); }, 20));
    EXPECT_EQ(server->Hits("/redirect/foreign"), 1);
    // The store's host name stands in the path here. A match on the whole address would have
    // stopped before this request.
    EXPECT_EQ(server->HitsUnder("/store/play.google.com/"), 1);
    EXPECT_EQ(opened, (std::vector<std::string>{Base() + "/store/digger"}));

    // A loop is given up after ten redirects; the installed game without a store address is launched.
    engine::Task<> builder = controller().HandleClick(Builder);
    ASSERT_TRUE(RunUntilReally([&] { return builder.IsDone(); }, 20));
    EXPECT_EQ(server->Hits("/redirect/loop"), ClickTarget::MaxRedirects);
    EXPECT_EQ(pages().CountOf("OpenAppDirectly"), 1);
    // Still the digger's address alone: launching the installed builder opens nothing in the
    // browser.
    EXPECT_EQ(opened.size(), 1u);
    EXPECT_TRUE(log.Contains("gave up after 10 redirects"));
}

TEST_F(MoreGamesTest, TheOverlaysPanelShowsTheMoreGamesPageAndReportsItsEvents) {
    ASSERT_TRUE(Ready());
    CrossPromoTesterGUIFoldout panel;
    auto factory = std::make_shared<TesterGUI::ElementFactory>();
    panel.FillContent(*factory);
    std::vector<std::shared_ptr<TesterGUI::Button>> buttons;
    // Gathers the buttons depth first, a parent before its children. A lambda has no name to call
    // itself by, so it is passed to itself as the first argument, and the written return type
    // allows the recursive call.
    const auto collect = [&](const auto& self, const std::shared_ptr<TesterGUI::Element>& element) -> void {
        if (const auto button = std::dynamic_pointer_cast<TesterGUI::Button>(element))
            buttons.push_back(button);
        for (const auto& child : element->Children())
            self(self, child);
    };
    collect(collect, factory->Content());
    // Clicks the first button with this text and returns how many carry it. With two "Show Banner"
    // buttons the first is clicked and the result is 2; with no match nothing is clicked and the
    // result is 0.
    const auto press = [&](std::string_view text) {
        int found = 0;
        for (const auto& button : buttons)
            if (button->text == text && found++ == 0)
                button->Click();
        return found;
    };
    EXPECT_EQ(press("Show Banner"), 2) << "the unit's button and the banner object's share their title";
    EXPECT_EQ(press("HideBanner"), 1);
    ASSERT_EQ(press("Show MoreGames"), 1);
    ASSERT_TRUE(PageUp());
    EXPECT_TRUE(log.Contains("[CrossPromoTesterGUI] MoreGames Shown"));
    EXPECT_EQ(press("Is Available MoreGames"), 1);
    EXPECT_TRUE(log.Contains("[CrossPromo] MoreGames available? True"));
    // The page has to be closed first, or PageUp below would be satisfied by the page that is
    // still up.
    ASSERT_TRUE(view().Press(WebViewKind::MoreGames, DesktopCrossPromoWebView::Button::Close));

    // The advertisements tester's more-games section opens the same page.
    Advertisements::AdvertisementsFoldout tester;
    auto testerFactory = std::make_shared<TesterGUI::ElementFactory>();
    tester.FillContent(*testerFactory);
    // Emptied so that press, which refers to this same list, finds only the second panel's
    // buttons.
    buttons.clear();
    collect(collect, testerFactory->Content());
    ASSERT_EQ(press("ShowMoreGames()"), 1);
    ASSERT_TRUE(PageUp());
}

/// The same game against the test server of plain HTTP, whose queues it reads and whose page it fetches over TLS all
/// the same: the failure says so, once.
class MoreGamesOverPlainHttpTest : public PromoTest {
protected:
    // No certificate is set, so the server speaks plain HTTP while the page is still asked for.
    void SetUp() override {
        nodeSettings += R"(, "queryForMoreGames": true)";
        PromoTest::SetUp();
        service = std::make_shared<CrossPromoService>();
        service->Initialize();
    }
    void TearDown() override {
        service->Deinitialize();
        service.reset();
        WaterfallSource::MoreGamesWaterfallSource::CachedWaterfallsResponse().reset();
        PromoTest::TearDown();
    }
    std::shared_ptr<CrossPromoService> service;
};

TEST_F(MoreGamesOverPlainHttpTest, ThePageOfAPlainServerIsNotFetchedInTheClearAndTheLogSaysWhy) {
    // The address in the log begins with https although the server's own does not, which shows
    // that the page's address was changed before the request.
    ASSERT_TRUE(RunUntilReally([&] { return log.Contains("Could not download asset https://"); }, 20));
    const std::vector<std::string> warnings = log.Take(engine::LogLevel::Warning);
    EXPECT_EQ(
        std::count_if(warnings.begin(), warnings.end(),
                      [](const std::string& line) { return line.find("fetched over TLS only") != std::string::npos; }),
        1);
    EXPECT_EQ(server->HitsUnder("/assets/more-games"), 0) << "nothing was asked in the clear";
    log.Take(engine::LogLevel::Error);
}

} // namespace
} // namespace Velmoran::CrossPromo
