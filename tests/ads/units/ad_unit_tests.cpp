/*
 * Runs the ad service with its real controllers over hand-driven providers and a trivial selector,
 * and checks what callers, listeners and the providers see during a show. `Start` registers the
 * test types, writes a config that names the selector for four kinds of ad, then boots the core
 * and the service. The service creates the providers itself, so tests reach them through the
 * static `made` list. From there a test reports states or ends shows by hand and runs frames to
 * let the controllers react. `TearDown` undoes this in reverse, and some tests go through both
 * several times.
 */
#include "ads/core/advertisements_config_node.h"
#include "ads/core/advertisements_extensions.h"
#include "ads/selectors/selector_types.h"
#include "ads/service/ad_type_catalogue.h"
#include "ads/service/advertisements_service.h"
#include "ads/units/banner_controller.h"
#include "ads/units/fullscreen_controllers.h"
#include "ads/units/more_games_unit.h"
#include "engine/io/crypto.h"
#include "engine/reflect/type_builder.h"
#include "framework/config/config.h"
#include "framework/config/config_tools.h"
#include "framework/core/core.h"
#include "game_types.h"
#include "support/engine_test.h"

#include <gmock/gmock.h>

#include <stdexcept>

namespace Velmoran::Advertisements {
namespace {

/// A provider whose loading and showing the test drives; it loads by itself when `fills`.
template <class T, class Record>
class UnitProvider : public StateEventBase, public IAdUnitProvider<T>, public IHideableAdProvider {
public:
    // Holds the living providers of this type in order of creation; the destructor takes each out
    // again, so no entry outlives its object. Each template instance has a list of its own.
    static inline std::vector<UnitProvider*> made;
    int prepares = 0;
    int shows = 0;
    int hides = 0;
    bool fills = true;
    bool ready = false;
    bool throwOnShow = false;
    std::shared_ptr<T> result;

    UnitProvider() { made.push_back(this); }
    ~UnitProvider() override {
        *life = false;
        std::erase(made, this);
    }
    // Shared with the delayed answers of `Prepare`, which may fire after the provider is destroyed
    // and must then do nothing.
    std::shared_ptr<bool> life = std::make_shared<bool>(true);

    // Updates `ready` before the state goes out, so a listener that asks `IsReady` gets the new
    // answer. States other than `Ready` and `WillShow` leave the flag alone.
    void Report(AdState state) {
        if (state == AdState::Ready)
            ready = true;
        if (state == AdState::WillShow)
            ready = false;
        SetState(state);
    }
    // Needs an earlier `Show` that did not throw, since that creates `result`. The success is
    // stored first because listeners to `Finished` may read it.
    void FinishShow(bool success) {
        result->SetWasSuccess(success);
        Report(AdState::Finished);
    }

    AdState State() const override { return StateEventBase::State(); }
    engine::Event<AdState>& StateChanged() override { return StateEventBase::StateChanged(); }
    std::shared_ptr<T> CurrentResult() const override { return result; }
    void Initialize() override {}
    void Deinitialize() override {}
    void Prepare(const std::string&) override {
        ++prepares;
        SetState(AdState::Preparing);
        // As an SDK does, on a later frame.
        const AdState answer = fills ? AdState::Ready : AdState::PrepareFailed;
        // The answer was fixed when `Prepare` was called, so changing `fills` afterwards affects
        // the next preparation and not this one.
        engine::Delay(0).Then([this, answer, alive = life] {
            if (*alive)
                Report(answer);
        });
    }
    void Show(const std::string& placement) override {
        // Counted before the throw, so a refused show still counts as tried, but it leaves the
        // previous `result` in place.
        ++shows;
        if (throwOnShow)
            throw std::runtime_error("the player's device refused the ad");
        // A new record for each show, so results that callers kept from earlier shows do not
        // change.
        result = std::make_shared<Record>(placement);
        Report(AdState::Showing);
    }
    void Hide() override { ++hides; }
    bool IsReady() const override { return ready; }
    double ExpectedRevenue() const override { return 0; }
    // The name `FirstSelector` looks for; both must agree, or no provider is found.
    std::string TypeName() const override { return "HandProvider"; }

    static void Describe(engine::TypeBuilder<UnitProvider>& type) {
        // The result's name keeps the four registered provider types apart in the type registry.
        type.Name(fmt::format("Tests.UnitProvider[{}]", T::ResultName));
        type.template Base<IAdUnitProvider<T>>();
    }

protected:
    std::string LogName() const override { return "HandProvider"; }
};

using Interstitials = UnitProvider<IInterstitialAdResult, InterstitialAdResult>;
using Banners = UnitProvider<IBannerAdResult, BannerAdResult>;
using Videos = UnitProvider<IRewardedAdResult, RewardedAdResult>;
using Pages = UnitProvider<IMoreGamesAdResult, MoreGamesResult>;

// The config written by `Start` names the selector by this string, and `Describe` builds its
// registered names from it, so both use the one constant.
constexpr std::string_view TestSelector = "Tests.FirstSelector`1";

/// Takes the test's own provider, beside the game's, and hears each result.
template <class T>
class FirstSelector : public ISelector<T> {
public:
    static inline int finished = 0;
    std::string TypeName() const override { return "FirstSelector"; }
    engine::Task<typename ISelector<T>::Provider>
    SelectProvider(std::span<const typename ISelector<T>::Provider> providers, std::string, bool,
                   engine::Cancellation) override {
        // The task is completed before it is returned, so a selection takes no frames. Without a
        // matching provider it succeeds with null, which is the case of no provider at all.
        const engine::TaskSource<typename ISelector<T>::Provider> source;
        typename ISelector<T>::Provider chosen;
        for (const auto& provider : providers)
            if (!chosen && provider->TypeName() == "HandProvider")
                chosen = provider;
        source.Succeed(chosen);
        return source.GetTask();
    }
    void OnFinished(const std::shared_ptr<T>&) override { ++finished; }
    static void Describe(engine::TypeBuilder<FirstSelector>& type) {
        type.Name(SelectorTypes::ClosedName(TestSelector, T::ResultName));
        type.template Base<ISelector<T>>();
    }
};

class AdUnitTest : public engine::EngineTest {
protected:
    // `settings` is pasted in behind the unit list, so it must be empty or begin with a comma.
    // `autoPrepare` goes to all four units.
    void Start(std::string_view settings = "", bool autoPrepare = false) {
        holdvane::RegisterGameTypes();
        // Has to come before the service starts, which finds providers and selectors through the
        // registry.
        engine::TypeRegistry::Add<Interstitials, Banners, Videos, Pages, FirstSelector<IInterstitialAdResult>,
                                  FirstSelector<IBannerAdResult>, FirstSelector<IRewardedAdResult>,
                                  FirstSelector<IMoreGamesAdResult>>();
        std::string units;
        // One entry for each kind, joined by commas: the separator is empty just while `units` is.
        for (const char* kind : {"IBannerAdResult", "IInterstitialAdResult", "IRewardedAdResult", "IMoreGamesAdResult"})
            units += fmt::format(R"({}{{"adUnitResultType": "{}", "selectorType": "{}", "autoPrepare": {}}})",
                                 units.empty() ? "" : ",", kind, TestSelector, autoPrepare);
        const std::string config = fmt::format(
            R"({{"servicesFacade": {{"initializeCoreAutomatically": false}},
                "AdvertisementsConfigNode": {{"desktopStandIn": true, "timeoutPrepareAfterMs": 1000,
                                              "adUnitConfigs": [{}] {}}}}})",
            units, settings);
        WriteContent("Core/config.json", config);
        WriteContent("Core/ConfigHash.txt", engine::Md5Hex(config));
        EngineTest::SetUp();
        Core::Setup();
        service = std::make_shared<AdvertisementsService>();
        // Set before `Initialize`, so no report is lost; tests read the order of true and false
        // from `fullscreen`.
        service->FullscreenAdShown = [this](bool shown) { fullscreen.push_back(shown); };
        service->Initialize();
        interstitial =
            std::dynamic_pointer_cast<InterstitialController>(service->GetAdUnitController("IInterstitialAdResult"));
        banner = std::dynamic_pointer_cast<BannerController>(service->GetAdUnitController("IBannerAdResult"));
        // On failure this leaves `Start` but not the test that called it.
        ASSERT_TRUE(interstitial && banner);
    }
    void SetUp() override {}
    void TearDown() override {
        // Controllers and service go first, while the registry and the core they were built on
        // still exist.
        interstitial.reset();
        banner.reset();
        service.reset();
        engine::TypeRegistry::Remove<Interstitials, Banners, Videos, Pages, FirstSelector<IInterstitialAdResult>,
                                     FirstSelector<IBannerAdResult>, FirstSelector<IRewardedAdResult>,
                                     FirstSelector<IMoreGamesAdResult>>();
        Core::Reset();
        Config::ConfigTools::ResetConfigCache();
        EngineTest::TearDown();
    }
    // The oldest living provider of its kind. Needs `Start` to have run, since `front()` has no
    // element to give on an empty list.
    Interstitials& InterstitialProvider() { return *Interstitials::made.front(); }
    Banners& BannerProvider() { return *Banners::made.front(); }

    std::shared_ptr<AdvertisementsService> service;
    std::shared_ptr<InterstitialController> interstitial;
    std::shared_ptr<BannerController> banner;
    std::vector<bool> fullscreen;
    engine::Tracked owner;
};

TEST_F(AdUnitTest, TheUnitsAreFoundByTheirOwnContracts) {
    Start();
    // Access by template argument must give the same object as the lookup by name in `Start`, not
    // a second controller.
    EXPECT_EQ(service->GetAdUnitController<IInterstitialAdResult>(), interstitial);
    EXPECT_EQ(service->GetController<IBannerAdResult>(), banner);
    EXPECT_NE(service->GetController<IRewardedAdResult>(), nullptr);
    EXPECT_EQ(AdvertisementsServiceExtensions::GetBannerController(service.get()), banner);
}

TEST_F(AdUnitTest, AShowSelectsPreparesShowsAndAnswersOnce) {
    Start();
    std::vector<std::string> events;
    interstitial->WillShow.Add(&owner, [&] { events.push_back("WillShow"); });
    interstitial->Ready.Add(&owner, [&] { events.push_back("Ready"); });
    interstitial->Showing.Add(&owner, [&] { events.push_back("Showing"); });
    interstitial->Finished.Add(&owner, [&](const auto&) { events.push_back("Finished"); });
    std::vector<std::shared_ptr<IInterstitialAdResult>> results;
    interstitial->Show([&](auto result) { results.push_back(result); }, "backToMainMenu");
    interstitial->Show([&](auto result) { results.push_back(result); }, "backToMainMenu"); // joins the first
    // The provider answers a preparation on a later frame, so the show needs a few frames to get
    // on screen.
    RunFrames(3);
    Interstitials& provider = InterstitialProvider();
    EXPECT_EQ(provider.prepares, 1);
    EXPECT_EQ(provider.shows, 1);
    EXPECT_TRUE(interstitial->IsShowing());
    EXPECT_EQ(fullscreen, std::vector<bool>{true});

    provider.FinishShow(true);
    ASSERT_EQ(results.size(), 2u);
    // Equal pointers: both callers share the one result of the one show.
    EXPECT_EQ(results[0], results[1]);
    EXPECT_TRUE(results[0]->WasSuccess());
    EXPECT_EQ(results[0]->ProviderType(), "HandProvider");
    EXPECT_EQ(results[0]->Placement(), "backToMainMenu");
    // A show's own selection is immediate: no Ready before it.
    // The provider's own Ready reaches the unit; the unit adds none of its own for a show.
    EXPECT_THAT(events, testing::ElementsAre("Ready", "WillShow", "Showing", "Finished"));
    EXPECT_EQ(fullscreen, (std::vector<bool>{true, false}));
    EXPECT_EQ(interstitial->State(), AdState::Default);
    EXPECT_FALSE(interstitial->IsShowing());
}

TEST_F(AdUnitTest, AThrowingListenerOrProviderEndsTheShowAsFailed) {
    for (const bool listenerThrows : {true, false}) {
        SCOPED_TRACE(listenerThrows ? "a WillShow listener throws" : "the provider's Show throws");
        Start();
        int showFailed = 0;
        interstitial->ShowFailed.Add(&owner, [&] { ++showFailed; });
        if (listenerThrows)
            interstitial->WillShow.Add(&owner, [] { throw std::runtime_error("a broken listener"); });
        // Exactly one of the two throws in each pass, so each path is tested alone.
        InterstitialProvider().throwOnShow = !listenerThrows;
        std::shared_ptr<IInterstitialAdResult> result;
        interstitial->Show([&](auto answer) { result = answer; }, "default");
        RunFrames(3);
        ASSERT_TRUE(result) << "the caller, and the ad lock it holds, would wait for good";
        EXPECT_FALSE(result->WasSuccess());
        EXPECT_THAT(result->ErrorDescription(), testing::HasSubstr("Exception while showing"));
        EXPECT_EQ(showFailed, 1);
        EXPECT_FALSE(interstitial->IsShowing());
        EXPECT_EQ(fullscreen, (std::vector<bool>{true, false})) << "the banner comes back";
        log.Take(engine::LogLevel::Error);
        // Each pass starts a fresh service, so it also tears the old one down. The framework calls
        // `TearDown` once more at the end, which therefore has to cope with a second run.
        TearDown();
        // A member of the fixture that neither `Start` nor `TearDown` empties; without this the
        // second pass would compare four entries with two.
        fullscreen.clear();
    }
}

TEST_F(AdUnitTest, AShowWithoutAProviderFailsAtOnce) {
    Start();
    // Initializing again after the type is removed makes the unit gather its providers anew, now
    // without the test's own, so the selector finds nothing.
    engine::TypeRegistry::Remove<Interstitials>();
    interstitial->Deinitialize();
    interstitial->Initialize();
    std::shared_ptr<IInterstitialAdResult> result;
    interstitial->Show([&](auto answer) { result = answer; });
    RunFrames(2);
    ASSERT_TRUE(result);
    EXPECT_FALSE(result->WasSuccess());
    EXPECT_EQ(result->ErrorDescription(), "No provider available");
    // The show named no placement, so the result carries the default one.
    EXPECT_EQ(result->Placement(), "default");
    EXPECT_TRUE(log.Contains("Selector FirstSelector returned null."));
    EXPECT_EQ(fullscreen, std::vector<bool>{false}) << "no shown event without WillShow";
}

TEST_F(AdUnitTest, FailedPreparationsRetryWithADoublingDelayThatAReadyResets) {
    Start("", true);
    Interstitials& provider = InterstitialProvider();
    // Set before any frame runs, because the first preparation comes one frame after the start and
    // fixes its answer there.
    provider.fills = false;
    std::vector<int> attempts;
    int last = 0;
    // 960 frames are 16 s at 60 a second. With waits of 0.5, 1, 2, 4 and 8 s the attempts fall
    // near frames 0, 30, 90, 210, 450 and 930, so all of them fit.
    for (int frame = 0; frame < 60 * 16; ++frame) {
        RunFrames(1);
        if (provider.prepares != last) {
            last = provider.prepares;
            attempts.push_back(frame);
        }
    }
    // The first one frame after the start, then 0.5, 1, 2, 4 and 8 s apart.
    ASSERT_GE(attempts.size(), 5u);
    for (std::size_t i = 1; i < 5; ++i)
        EXPECT_NEAR(attempts[i] - attempts[i - 1], 30 << (i - 1), 3) << "attempt " << i;
    EXPECT_EQ(interstitial->RetryDelay(), 16000);
    provider.fills = true;
    // The next attempt may be a full 16 s away, so the limit of 40 s leaves room for it.
    ASSERT_TRUE(RunUntil([&] { return interstitial->IsReady(); }, 40));
    EXPECT_EQ(interstitial->RetryDelay(), 500);
}

TEST_F(AdUnitTest, AReadyDuringAShowComesAfterItsResult) {
    Start();
    std::vector<std::string> order;
    interstitial->Ready.Add(&owner, [&] { order.push_back("Ready"); });
    interstitial->Show([&](auto) { order.push_back("result"); });
    RunFrames(3);
    order.clear();
    // Plays an SDK that loads its next ad while the current one is still up.
    InterstitialProvider().Report(AdState::Ready);
    EXPECT_TRUE(order.empty());
    InterstitialProvider().FinishShow(true);
    // Right after the show just the result has arrived; the held `Ready` follows on a later frame,
    // so a caller learns how its show ended before it hears of the next ad.
    EXPECT_THAT(order, testing::ElementsAre("result"));
    RunFrames(2);
    EXPECT_THAT(order, testing::ElementsAre("result", "Ready"));
}

TEST_F(AdUnitTest, ABannerRefreshesAndGivesWayToAFullscreenAd) {
    Start(R"(, "bannerRefreshTimeMs": 2000)");
    banner->Show();
    RunFrames(3);
    Banners& strip = BannerProvider();
    EXPECT_EQ(strip.shows, 1);
    RunSeconds(2.1f);
    EXPECT_EQ(strip.shows, 2) << "refreshed after bannerRefreshTimeMs";

    interstitial->Show();
    RunFrames(3);
    EXPECT_TRUE(banner->IsFullscreenAdShown());
    EXPECT_GE(strip.hides, 1);
    EXPECT_FALSE(banner->IsShowing());
    // Longer than the 2 s refresh period, so a timer still running under the ad would have shown
    // the banner again.
    RunSeconds(2.5f);
    EXPECT_EQ(strip.shows, 2) << "no refresh under a fullscreen ad";
    InterstitialProvider().FinishShow(true);
    RunFrames(3);
    EXPECT_EQ(strip.shows, 3) << "back once the fullscreen ad is over";

    // Hidden by the game and not by an ad: the controller must keep the two apart, or the next
    // fullscreen ad would bring the banner back.
    banner->Hide();
    interstitial->Show();
    RunFrames(3);
    InterstitialProvider().FinishShow(true);
    // Outlasts the refresh period as well, so neither the ad's end nor the timer may show the
    // banner.
    RunSeconds(2.5f);
    EXPECT_EQ(strip.shows, 3) << "a banner the game hid stays hidden after a fullscreen ad";
}

TEST_F(AdUnitTest, TheMoreGamesPageGivesWayToAFullscreenAdAndComesBackAfterIt) {
    Start();
    const auto moreGames =
        CrossPromo::AdvertisementsProvider::MoreGames::GetCrossPromoMoreGamesController(service.get());
    ASSERT_TRUE(moreGames);
    moreGames->Show("menu");
    RunFrames(3);
    Pages& page = *Pages::made.front();
    ASSERT_EQ(page.shows, 1);

    interstitial->Show();
    RunFrames(3);
    EXPECT_EQ(page.hides, 1) << "the page gives way";
    // The page's show ends while the ad is still up, which counts as giving way and not as the
    // player closing it.
    page.FinishShow(true);
    InterstitialProvider().FinishShow(true);
    RunFrames(3);
    EXPECT_EQ(page.shows, 2) << "back once the fullscreen ad is over";
    // The page returns under the placement it was first shown with, without the game asking again.
    EXPECT_EQ(page.CurrentResult()->Placement(), "menu");

    // With no fullscreen ad up, the same report now means that the player closed the page.
    page.FinishShow(true);
    RunFrames(3);
    interstitial->Show();
    RunFrames(3);
    InterstitialProvider().FinishShow(true);
    RunFrames(3);
    // The second ad found no open page, so the count of hides stays where the first ad left it.
    EXPECT_EQ(page.hides, 1);
    EXPECT_EQ(page.shows, 2) << "a page the player had closed stays closed";
}

TEST_F(AdUnitTest, OnlyABannerThatWasUpComesBackWithTheFocus) {
    struct Case {
        bool hiddenByTheGame;
        int showsAfterFocus;
    };
    // Both cases count the first show. The banner that was up gets a second one when the focus
    // returns, the hidden one does not.
    for (const Case c : {Case{false, 2}, Case{true, 1}}) {
        SCOPED_TRACE(c.hiddenByTheGame ? "hidden by the game, as in a match" : "up in the menu");
        // A refresh after 60 s stays out of reach of the few frames run here, so a further show
        // can come just from the focus.
        Start(R"(, "destroyBannersOnFocusLost": true, "bannerRefreshTimeMs": 60000)");
        banner->Show();
        RunFrames(3);
        // Valid for this pass alone: the provider is destroyed with its service, and the next pass
        // makes a new one.
        Banners& strip = BannerProvider();
        strip.Report(AdState::Showing);
        if (c.hiddenByTheGame) {
            banner->Hide();
            // Plays the SDK's confirmation, so the controller knows the banner is down before the
            // focus is lost.
            strip.Report(AdState::Hidden);
        }
        banner->OnApplicationFocus(false);
        banner->OnApplicationFocus(true);
        // No frame runs in between, so the banner has to come back within the focus call itself.
        EXPECT_EQ(strip.shows, c.showsAfterFocus);
        EXPECT_EQ(banner->WasBannerShown(), !c.hiddenByTheGame);
        TearDown();
    }
}

} // namespace
} // namespace Velmoran::Advertisements
