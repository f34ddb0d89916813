/*
 * Runs the ad selectors on simulated time against fake providers and checks which provider is
 * picked, how long it takes and how many preparations it costs. `Start` writes a config and boots
 * the core; a test then calls `SelectProvider`, and `Finish` runs the clock until the returned
 * task is done. The fakes answer `Prepare` after a delay, so time limits and retries show up as
 * elapsed seconds. The waterfall selector also carries counters from one show to the next, which
 * the tests feed with hand-made results through `OnFinished`.
 */
#include "ads/selectors/first_ready_selector.h"
#include "ads/selectors/jvsdk_selector.h"
#include "ads/selectors/jvsdk_selector_config_node.h"
#include "ads/selectors/selector_types.h"
#include "engine/core/time.h"
#include "engine/io/crypto.h"
#include "framework/config/config.h"
#include "framework/config/config_tools.h"
#include "framework/core/core.h"
#include "game_types.h"
#include "support/engine_test.h"

#include <fmt/format.h>
#include <gmock/gmock.h>

namespace Velmoran::Advertisements::Selectors {
namespace {

using Provider = std::shared_ptr<IAdUnitProvider<IInterstitialAdResult>>;
using Pick = engine::Task<Provider>;

/// A provider that fills after a set time of the unscaled clock, fails, or never answers.
class TimedProvider : public StateEventBase, public IAdUnitProvider<IInterstitialAdResult>, public IPlacementCap {
public:
    // `Never` leaves the provider in `Preparing` for good, which is how a test makes a selector
    // run into its time limit; `Fail` reports `PrepareFailed` after the delay.
    enum class Answer { Fill, Fail, Never };

    TimedProvider(std::string name, Answer answer, float seconds = 0.1f)
        : name(std::move(name)), answer(answer), seconds(seconds) {}

    int prepares = 0;
    bool ready = false;
    bool capped = false;
    double revenue = 0;

    AdState State() const override { return StateEventBase::State(); }
    engine::Event<AdState>& StateChanged() override { return StateEventBase::StateChanged(); }
    std::shared_ptr<IInterstitialAdResult> CurrentResult() const override { return nullptr; }
    void Initialize() override {}
    void Deinitialize() override {}
    void Prepare(const std::string&) override {
        // Leaves `ready` as it was. A provider that filled once stays ready until the test clears
        // the flag, which is why several tests do so between selections.
        ++prepares;
        SetState(AdState::Preparing);
        if (answer == Answer::Never)
            return;
        // The delayed answer may come after the provider is gone, for instance when a selection
        // ended without it. The lambda holds its own share of `life`, so it can read the flag
        // without touching the dead object.
        engine::Delay(seconds).Then([this, alive = life] {
            if (!*alive)
                return;
            // Set before the state is announced, so that a listener to the change already finds
            // `IsReady` right.
            ready = answer == Answer::Fill;
            SetState(ready ? AdState::Ready : AdState::PrepareFailed);
        });
    }
    void Show(const std::string&) override {}
    bool IsReady() const override { return ready; }
    double ExpectedRevenue() const override { return revenue; }
    std::string TypeName() const override { return name; }
    bool IsCapped(const std::string&) const override { return capped; }
    ~TimedProvider() override { *life = false; }

protected:
    std::string LogName() const override { return name; }

private:
    std::string name;
    Answer answer;
    float seconds;
    std::shared_ptr<bool> life = std::make_shared<bool>(true);
};

/// A cross-promotion provider, which remembers why it was chosen.
class PromoProvider : public TimedProvider, public ICrossPromoProvider {
public:
    using TimedProvider::TimedProvider;
    std::string tracking;
    // Keeps the latest reason; a second selection overwrites the first, so a test reads `tracking`
    // after each pick.
    void AddTrackingParameter(const std::string& key, const std::string& value) override {
        EXPECT_EQ(key, "af_sub3");
        tracking = value;
    }
};

using Answer = TimedProvider::Answer;

class SelectorTest : public engine::EngineTest {
protected:
    // Boots the core with the given waterfall settings. Each test calls it itself, because the
    // config has to be written before the engine and the core start.
    void Start(std::string_view waterfall = R"({"importFirebaseConfig": false})") {
        holdvane::RegisterGameTypes();
        // Doubled braces are literal ones for the formatter; the single `{}` takes `waterfall`,
        // which must therefore be a complete JSON object.
        const std::string config = fmt::format(
            R"({{"servicesFacade": {{"initializeCoreAutomatically": false}},
                "AdvertisementsConfigNode": {{"timeoutPrepareAfterMs": 10000}},
                "JvsdkSelectorConfigNode": {}}})",
            waterfall);
        WriteContent("Core/config.json", config);
        // The hash must be taken from exactly the text written above, so both use the same string.
        WriteContent("Core/ConfigHash.txt", engine::Md5Hex(config));
        EngineTest::SetUp();
        Core::Setup();
    }
    // Left empty so that the base set-up waits for `Start`, once the config is in place.
    void SetUp() override {}
    void TearDown() override {
        Core::Reset();
        // Every test writes its own config, so one that stayed cached would carry settings over
        // into the next test.
        Config::ConfigTools::ResetConfigCache();
        EngineTest::TearDown();
    }

    /// Runs until the selection is over; its result, and the simulated seconds it took.
    std::pair<Provider, double> Finish(const Pick& pick, float limit = 200) {
        // The unscaled clock is the one the fakes' delays follow, so the measured seconds can be
        // compared with their settings.
        const double start = engine::Time::PreciseUnscaledNow();
        EXPECT_TRUE(RunUntil([&] { return pick.IsDone(); }, limit));
        return {pick.IsDone() ? pick.Result() : nullptr, engine::Time::PreciseUnscaledNow() - start};
    }
    template <class... P>
    static std::vector<Provider> List(const std::shared_ptr<P>&... providers) {
        return {providers...};
    }
    // `OnFinished` receives nothing but this result, so the provider's name has to travel inside
    // it.
    static std::shared_ptr<InterstitialAdResult> Shown(const Provider& by, bool success = true) {
        auto result = std::make_shared<InterstitialAdResult>("default");
        result->SetWasSuccess(success);
        result->SetProviderType(by->TypeName());
        return result;
    }
};

TEST_F(SelectorTest, FirstReadyTakesTheFirstReadyElseTheFirstToGetReady) {
    Start();
    FirstReadySelector<IInterstitialAdResult> selector;
    const auto slow = std::make_shared<TimedProvider>("slow", Answer::Fill, 2.f);
    const auto quick = std::make_shared<TimedProvider>("quick", Answer::Fill, 0.5f);
    // `quick` fills at 0.5 s and `slow` at 2 s, so the second in the list wins although the first
    // was asked too.
    EXPECT_EQ(Finish(selector.SelectProvider(List(slow, quick), "p", false, {})).first, quick);
    EXPECT_EQ(slow->prepares, 1) << "every provider was asked at once";

    // Both ready now: the list's order decides, and nothing is prepared.
    RunSeconds(2.f);
    EXPECT_EQ(Finish(selector.SelectProvider(List(slow, quick), "p", false, {})).first, slow);
    // One preparation each from the first selection; the second added none.
    EXPECT_EQ(slow->prepares + quick->prepares, 2);

    const auto failing = std::make_shared<TimedProvider>("failing", Answer::Fail, 0.1f);
    const auto later = std::make_shared<TimedProvider>("later", Answer::Fill, 1.f);
    // The failure at 0.1 s must not end the selection while `later`, due at 1 s, is still loading.
    EXPECT_EQ(Finish(selector.SelectProvider(List(failing, later), "p", false, {})).first, later);
    const auto alsoFailing = std::make_shared<TimedProvider>("alsoFailing", Answer::Fail, 0.2f);
    // With failures at 0.1 s and 0.2 s nobody is left to wait for, so the answer is null. An empty
    // list gives null as well.
    EXPECT_EQ(Finish(selector.SelectProvider(List(alsoFailing, std::make_shared<TimedProvider>("f", Answer::Fail)), "p",
                                             false, {}))
                  .first,
              nullptr);
    EXPECT_EQ(Finish(selector.SelectProvider({}, "p", false, {})).first, nullptr);
}

TEST_F(SelectorTest, TheCrossPromotionSelectorsTryTheirKindFirstThenFallBack) {
    Start();
    const auto mediation = std::make_shared<TimedProvider>("mediation", Answer::Fill, 1.f);
    const auto promo = std::make_shared<PromoProvider>("promo", Answer::Fill, 0.1f);
    // Ready from the start, so it is taken without waiting and the mediation provider, though
    // first in the list, is left alone.
    promo->ready = true;
    CrossPromoFirstSelector<IInterstitialAdResult> first;
    EXPECT_EQ(Finish(first.SelectProvider(List(mediation, promo), "p", false, {})).first, promo);
    EXPECT_EQ(mediation->prepares, 0);

    // A promotion that fails is logged once, and the first-ready walk over the whole list follows.
    const auto failingPromo = std::make_shared<PromoProvider>("promo", Answer::Fail, 0.1f);
    EXPECT_EQ(Finish(first.SelectProvider(List(mediation, failingPromo), "p", false, {})).first, mediation);
    // Asked once as the preferred kind and once more by the walk over the whole list.
    EXPECT_EQ(failingPromo->prepares, 2);
    EXPECT_TRUE(log.Contains("[Advertisements:CrossPromoFirstSelector] CrossPromo provider was not ready, falling "
                             "back to default provider."));

    // With nothing of its own kind, the last-ready selector goes straight to the first-ready walk.
    CrossPromoLastSelector<IInterstitialAdResult> last;
    const auto onlyPromo = std::make_shared<PromoProvider>("promo", Answer::Fill, 0.1f);
    EXPECT_EQ(Finish(last.SelectProvider(List(onlyPromo), "p", false, {})).first, onlyPromo);
    // The search includes the selector's name because the other selector has already logged the
    // same sentence in this test.
    EXPECT_FALSE(log.Contains("CrossPromoLastSelector] CrossPromo provider was not ready"));
}

TEST_F(SelectorTest, TheMediationOnlySelectorGivesTheMediationProviderUnprepared) {
    Start();
    LevelPlayOnlySelector<IInterstitialAdResult> selector;
    const auto promo = std::make_shared<PromoProvider>("promo", Answer::Fill);
    const auto mediation = std::make_shared<TimedProvider>("mediation", Answer::Fill);
    // The promotion stands first to show that the choice goes by kind and not by position.
    const Pick pick = selector.SelectProvider(List(promo, mediation), "p", false, {});
    // The result is read straight from the task below, without running the clock, so the task has
    // to be done already.
    ASSERT_TRUE(pick.IsDone()) << "it answers at once";
    EXPECT_EQ(pick.Result(), mediation);
    EXPECT_EQ(mediation->prepares, 0);
    EXPECT_EQ(selector.SelectProvider(List(promo), "p", false, {}).Result(), nullptr);
    EXPECT_EQ(selector.SelectProvider({}, "p", false, {}).Result(), nullptr);
    EXPECT_THAT(log.Take(engine::LogLevel::Error), testing::Contains(testing::HasSubstr("No providers found")));
}

TEST_F(SelectorTest, EveryStoredNameMakesItsSelectorForEachKindOfAd) {
    Start();
    const std::pair<std::string_view, std::string_view> names[] = {
        {SelectorTypes::FirstReady, "FirstReadySelector"},
        {SelectorTypes::CrossPromoFirst, "CrossPromoFirstSelector"},
        {SelectorTypes::CrossPromoLast, "CrossPromoLastSelector"},
        {SelectorTypes::LevelPlayOnly, "LevelPlayOnlySelector"},
        {SelectorTypes::Jvsdk, "JvsdkSelector"},
    };
    for (const auto& [stored, made] : names) {
        EXPECT_TRUE(SelectorTypes::Knows(stored)) << stored;
        ASSERT_TRUE(SelectorTypes::Create<IBannerAdResult>(stored)) << stored;
        // The created selector reports a short type name, while the lookup goes by the stored one.
        EXPECT_EQ(SelectorTypes::Create<IRewardedAdResult>(stored)->TypeName(), made);
    }
    // Similar spellings do not count: creating from this one gives null, and the next is unknown.
    EXPECT_EQ(SelectorTypes::Create<IInterstitialAdResult>("Velmoran.Advertisements.FirstReadySelector"), nullptr);
    EXPECT_FALSE(SelectorTypes::Knows("Velmoran.Advertisements.Selectors.JvsdkSelector"));
}

// The waterfall

TEST_F(SelectorTest, AMediationProviderThatNeverFillsCostsTheBoundedWaitAndNoMore) {
    // Alone, it has one preparation within the advertisements' time limit.
    Start();
    JvsdkSelector<IInterstitialAdResult> alone;
    const auto never = std::make_shared<TimedProvider>("never", Answer::Never);
    const auto [nothing, took] = Finish(alone.SelectProvider(List(never), "p", false, {}));
    EXPECT_EQ(nothing, nullptr);
    // The limit is `timeoutPrepareAfterMs` from `Start`, 10000 ms. With no other provider there is
    // nothing to fall back on and no second try.
    EXPECT_NEAR(took, 10.0, 0.1);
    EXPECT_EQ(never->prepares, 1);
}

TEST_F(SelectorTest, WithCrossPromotionSwitchedOffTheMediationProviderIsTriedTwiceItsRetries) {
    // An interval of -1 switches cross-promotion off, so the ready-to-fill promotion below must
    // stay untouched.
    Start(R"({"importFirebaseConfig": false, "interstitialConfiguration":
             {"mediationTimeout": 1000, "retryCount": 3, "cpAdInterval": -1}})");
    JvsdkSelector<IInterstitialAdResult> selector;
    const auto never = std::make_shared<TimedProvider>("never", Answer::Never);
    const auto promo = std::make_shared<PromoProvider>("promo", Answer::Fill);
    const auto [chosen, took] = Finish(selector.SelectProvider(List(never, promo), "p", false, {}));
    EXPECT_EQ(chosen, never) << "given back unready, for its unit to prepare";
    // 2 series x 3 attempts x 1000 ms give 6 s, and the log must hold one timeout line for each of
    // the six.
    EXPECT_NEAR(took, 6.0, 0.2) << "two series of three attempts of a second each";
    const auto lines = log.Take(engine::LogLevel::Info);
    EXPECT_EQ(
        std::count_if(lines.begin(), lines.end(),
                      [](const std::string& line) { return line.find("Timeout occured after 1000") != line.npos; }),
        6);
    EXPECT_EQ(promo->prepares, 0);
}

TEST_F(SelectorTest, CrossPromotionFillsForAFailingMediationProviderAndSaysWhy) {
    Start(R"({"importFirebaseConfig": false, "waitBeforeRetry": 100, "interstitialConfiguration":
             {"mediationTimeout": 1000, "retryCount": 2}})");
    JvsdkSelector<IInterstitialAdResult> selector;
    const auto failing = std::make_shared<TimedProvider>("mediation", Answer::Fail);
    const auto promo = std::make_shared<PromoProvider>("promo", Answer::Fill);
    EXPECT_EQ(Finish(selector.SelectProvider(List(failing, promo), "p", false, {})).first, promo);
    EXPECT_EQ(promo->tracking, "internal-fill") << "no mediation impression yet";

    // After a mediation impression the same fallback is a "no-fill"; a failed show counts for nothing.
    selector.OnFinished(Shown(failing, false));
    EXPECT_EQ(selector.NonCrossPromoAdCounter(), 0);
    selector.OnFinished(Shown(failing));
    // Still true from the first pick; cleared so that the promotion has to load again.
    promo->ready = false;
    EXPECT_EQ(Finish(selector.SelectProvider(List(failing, promo), "p", false, {})).first, promo);
    EXPECT_EQ(promo->tracking, "no-fill");

    // Neither fills: the retries run out, and nothing is given.
    const auto never = std::make_shared<PromoProvider>("promo", Answer::Never);
    // The mediation provider fails after 0.1 s, the promotion uses up its 1 s limit and
    // `waitBeforeRetry` adds 0.1 s. Two retries make 2 x 1.2 = 2.4 s.
    const auto [nothing, took] = Finish(selector.SelectProvider(List(failing, never), "p", false, {}));
    EXPECT_EQ(nothing, nullptr);
    EXPECT_NEAR(took, 2 * (0.1 + 1.0 + 0.1), 0.2) << "each cycle: a failed load, the fallback's time limit, a pause";
}

TEST_F(SelectorTest, TheIntervalAndTheCapAlternateTheTwoKinds) {
    Start(R"({"importFirebaseConfig": false, "interstitialConfiguration":
             {"cpAdInterval": 3, "crossPromoMaxNumber": 2, "crossPromoPossibleFirst": false}})");
    JvsdkSelector<IInterstitialAdResult> selector;
    const auto mediation = std::make_shared<TimedProvider>("mediation", Answer::Fill);
    const auto promo = std::make_shared<PromoProvider>("promo", Answer::Fill);
    std::string order;
    for (int show = 0; show < 12; ++show) {
        // Both start each round unready, so a leftover fill from the round before cannot decide
        // the choice.
        mediation->ready = promo->ready = false;
        const Provider chosen = Finish(selector.SelectProvider(List(mediation, promo), "p", false, {})).first;
        ASSERT_TRUE(chosen);
        order += chosen == promo ? 'C' : 'M';
        selector.OnFinished(Shown(chosen));
    }
    // After three mediation ads comes one promotion, in fourth and eighth place. The twelfth would
    // be next, but the cap of 2 is used up, so mediation takes it.
    EXPECT_EQ(order, "MMMCMMMCMMMM");
    EXPECT_EQ(selector.CrossPromoAdCounter(), 2);
}

TEST_F(SelectorTest, ACheapCappedOrUnreadyMediationAdGivesWayToTheFallback) {
    Start(R"({"importFirebaseConfig": false, "interstitialConfiguration": {"revenueThreshold": 5}})");
    JvsdkSelector<IInterstitialAdResult> selector;
    const auto mediation = std::make_shared<TimedProvider>("mediation", Answer::Fill);
    const auto promo = std::make_shared<PromoProvider>("promo", Answer::Fill);
    // Revenue is per impression and the threshold per thousand: 0.004 x 1000 = 4, below the
    // configured 5.
    mediation->revenue = 0.004; // an eCPM of 4
    EXPECT_EQ(Finish(selector.SelectProvider(List(mediation, promo), "p", false, {})).first, promo);
    EXPECT_EQ(promo->tracking, "ecpm-fill");

    // Now 0.01 x 1000 = 10 clears the threshold, which leaves the cap as the one reason to turn
    // away from mediation.
    mediation->revenue = 0.01;
    mediation->capped = true;
    promo->ready = false;
    EXPECT_EQ(Finish(selector.SelectProvider(List(mediation, promo), "p", false, {})).first, promo)
        << "a capped placement takes the fallback when it fills";
    // A fallback that does not answer shows that a cap lowers the provider's rank but does not
    // rule it out.
    const auto noPromo = std::make_shared<PromoProvider>("promo", Answer::Never);
    mediation->ready = false;
    EXPECT_EQ(Finish(selector.SelectProvider(List(mediation, noPromo), "p", false, {})).first, mediation)
        << "and the capped one when it does not";

    // A show asks at once: an unready preferred provider yields to a ready fallback.
    mediation->capped = false;
    mediation->ready = false;
    mediation->revenue = 1;
    promo->ready = true;
    const auto slowMediation = std::make_shared<TimedProvider>("mediation", Answer::Fill, 5.f);
    // The `true` asks for an immediate choice. The slow provider would need 5 s, so a pick within
    // 0.1 s proves that nothing was waited for.
    const auto [chosen, took] = Finish(selector.SelectProvider(List(slowMediation, promo), "p", true, {}));
    EXPECT_EQ(chosen, promo);
    EXPECT_LT(took, 0.1);
}

TEST_F(SelectorTest, RemoteValuesOverrideTheRecordByTheirKeys) {
    Start(R"({"importFirebaseConfig": false, "interstitialConfiguration": {"cpAdInterval": 2,
             "crossPromoMaxNumber": 4}, "bannerConfiguration": {"crossPromoPossibleFirst": true}})");
    const auto node = Core::Config->GetConfigNode<JvsdkSelectorConfigNode>(JvsdkSelectorConfigNode::ConfigKey);
    JvsdkFirebaseConfigurationImporter<IInterstitialAdResult> interstitials;
    interstitials.ImportConfig(node);
    EXPECT_FALSE(interstitials.IsWaiting()) << "no remote-configuration service, no wait";
    // Hands the values over directly, in place of a remote service. Where two keys name the same
    // setting, the first one present decides, even if its value is of no use.
    interstitials.GetConfiguration({{"CPInterstitialInterval", ""},
                                    {"VoskInterstitialInterval", "7"},
                                    {"CPInterstitialMaxNumber", "many"},
                                    {"VoskInterstitialMaxNumber", "9"},
                                    {"CpInterstitialPossibleFirst", "tRuE"},
                                    {"MediationInterstitialRevenueThreshold", "2.5"}});
    // A reference to the node's own record, so later imports show through it and its address can
    // be compared with the selector's.
    const JvsdkSelectorAdUnitConfig& record = *node->interstitialConfiguration;
    EXPECT_EQ(record.cpAdInterval, 2) << "an empty first key blocks the second";
    EXPECT_EQ(record.crossPromoMaxNumber, 4) << "a first key that is no number changes nothing";
    EXPECT_TRUE(record.crossPromoPossibleFirst);
    EXPECT_DOUBLE_EQ(record.revenueThreshold, 2.5);
    // The first interval key is absent this time, so the second is used and -1 is accepted as a
    // value. "1" parses as false for the flag.
    interstitials.GetConfiguration({{"VoskInterstitialInterval", "-1"}, {"CpInterstitialPossibleFirst", "1"}});
    EXPECT_EQ(record.cpAdInterval, -1);
    EXPECT_FALSE(record.crossPromoPossibleFirst) << "only the word true counts";

    JvsdkFirebaseConfigurationImporter<IBannerAdResult> banners;
    banners.ImportConfig(node);
    banners.GetConfiguration({{"CpBannerPossibleFirst", "false"}, {"CPBannerInterval", "3"}});
    EXPECT_TRUE(node->bannerConfiguration->crossPromoPossibleFirst) << "banners have no such key";
    EXPECT_EQ(node->bannerConfiguration->cpAdInterval, 3);

    // The selector shares the node's record; a kind without one gets the defaults, out of the remote values' reach.
    const JvsdkSelector<IInterstitialAdResult> selector;
    // Compares addresses, not values: the selector must read the very record that the importer
    // writes, or remote changes would not reach it.
    EXPECT_EQ(&selector.AdUnitConfig(), &record);
    const JvsdkSelector<IRewardedAdResult> videos;
    // The config in this test has no rewarded section, so these are the built-in values, and the
    // log names the kind that lacked one.
    EXPECT_EQ(videos.AdUnitConfig().mediationTimeout, 15000);
    EXPECT_TRUE(log.Contains("[JvsdkSelector] No configuration found for IRewardedAdResult, creating default"));
}

} // namespace
} // namespace Velmoran::Advertisements::Selectors
