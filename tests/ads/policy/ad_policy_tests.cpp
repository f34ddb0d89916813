/*
 * These cases drive the static ad policy for videos, interstitials and banners through scripted ad
 * units and check what each caller is told. A case starts the services with a chosen set of
 * feature flags, hands over a unit, requests an ad and then finishes it by hand. The behaviours
 * share two things: the display lock, held while a fullscreen ad is open, and the time of the next
 * interstitial, which finished videos and interstitials move. As that state is static, the
 * teardown has to put it back or one case would colour the next.
 */
#include "ads/core/ad_unit_contracts.h"
#include "ads/policy/ad_behaviour.h"
#include "ads/policy/banner_behaviour.h"
#include "ads/policy/interstitial_behaviour.h"
#include "ads/policy/scripted_units.h"
#include "ads/policy/video_behaviour.h"
#include "engine/core/time.h"
#include "engine/io/crypto.h"
#include "framework/config/config_tools.h"
#include "framework/core/core.h"
#include "game_types.h"
#include "progression/live/features.h"
#include "services/remoteconfig/remote_parameters.h"
#include "support/engine_test.h"

#include <gmock/gmock.h>

#include <map>

namespace holdvane {
namespace {

using namespace Velmoran::Advertisements;
using Result = VideoBehaviour::Result;

// Cases must call Start themselves, since the flags have to be known before the engine and the
// services come up.
class AdPolicyTest : public engine::EngineTest {
protected:
    // Left empty on purpose: Start writes the configuration first and then runs EngineTest::SetUp
    // itself.
    void SetUp() override {}
    void TearDown() override {
        // The policy writes its trace at error severity; anything else there is a fault.
        for (const std::string& line : log.Take(engine::LogLevel::Error))
            if (!IsTrace(line))
                ADD_FAILURE() << line;
        // This runs after the log check, so lines written by the resets are not judged by it. The
        // lock is set to zero outright, because a case may end with an ad still open.
        Features::Reset();
        VideoBehaviour::Reset();
        InterstitialBehaviour::Reset();
        BannerBehaviour::Reset();
        AdBehaviour::DisplayRestrictions().SetValue(0);
        RemoteParametersUtility::Reset();
        Velmoran::Core::Reset();
        Velmoran::Config::ConfigTools::ResetConfigCache();
        EngineTest::TearDown();
    }
    // A line counts as trace when one of these texts occurs anywhere in it, not just at its
    // beginning. A policy message with new wording has to be added here, or every case that logs
    // it fails in TearDown.
    static bool IsTrace(std::string_view line) {
        for (std::string_view trace : {"IT.", "INT COOLDOWN", "ShowInt X", "FakeInterstitial", "PRE GAME",
                                       "##### COOLDOWN", "Ads DisplayRestrictions", "SHOW BANNER FAILED", "Play VIDEO"})
            if (line.find(trace) != std::string_view::npos)
                return true;
        return false;
    }
    // The interstitial flag is on for all cases; the other three can be chosen. By default a video
    // can be requested and the free reward is off.
    void Start(bool video = true, bool free = false, bool banner = true) {
        RegisterGameTypes();
        // Every named flag exists, off unless the case turns it on.
        const std::map<std::string_view, bool> on = {{Features::ADS_VideoID, video},
                                                     {Features::ADS_VideoRewardForFreeID, free},
                                                     {Features::ADS_InterstitialID, true},
                                                     {Features::ADS_BannerID, banner}};
        // Builds the flag list as JSON objects with a comma before each but the first. For two
        // flags A and B with only A on, it gives {"ID": "A", "DefaultValue": true},{"ID": "B",
        // "DefaultValue": false}. The contains test comes first because at throws for a flag that
        // the map does not list.
        std::string predefined;
        for (std::string_view id : Features::NamedIDs())
            predefined += fmt::format(R"({}{{"ID": "{}", "DefaultValue": {}}})", predefined.empty() ? "" : ",", id,
                                      on.contains(id) && on.at(id));
        const std::string config = fmt::format(R"({{"servicesFacade": {{"initializeCoreAutomatically": false}},
            "battleGame_FeatureSet": {{"Predefined": [{}]}}}})",
                                               predefined);
        WriteContent("Core/config.json", config);
        // The hash is taken from the very string written above, so a change to the configuration
        // has to be made before both writes.
        WriteContent("Core/ConfigHash.txt", engine::Md5Hex(config));
        // Both files must exist by now, and the core is set up last, on top of a running engine.
        EngineTest::SetUp();
        Velmoran::Core::Setup();
    }
    // Answers pile up in order of arrival. Cases compare the whole list, so an answer given twice
    // fails as surely as one never given.
    std::vector<std::pair<std::string, Result>> heard;
    // The callback holds a pointer to the fixture, so it must not be called after the fixture is
    // gone.
    VideoBehaviour::Callback Listen() {
        return [this](const std::string& key, Result result) { heard.emplace_back(key, result); };
    }
};

TEST_F(AdPolicyTest, WithoutAnAdServiceEveryVideoRequestIsAnswered) {
    struct Case {
        bool video, free;
        bool available;
        Result result;
    };
    // The second row is the odd one: with videos off and the free reward on, IsAvailable says no,
    // yet a request is still paid with Finished. Only with both flags on does the policy also
    // report a video as available.
    for (const Case& c : {Case{true, false, false, Result::Failed}, Case{false, true, false, Result::Finished},
                          Case{false, false, false, Result::Failed}, Case{true, true, true, Result::Finished}}) {
        SCOPED_TRACE(fmt::format("video {} free {}", c.video, c.free));
        Start(c.video, c.free);
        heard.clear();
        EXPECT_EQ(VideoBehaviour::IsAvailable(), c.available);
        VideoBehaviour::Show("coins", Listen());
        EXPECT_EQ(heard, (decltype(heard){{"coins", c.result}}));
        EXPECT_FALSE(AdBehaviour::DisplayRestrictions().IsLocked());
        // Each pass needs a fresh start, so the teardown is called by hand. The test framework
        // calls it once more after the last pass, so TearDown has to bear running twice in a row.
        TearDown();
    }
}

TEST_F(AdPolicyTest, AVideoHoldsTheDisplayLockAndPushesTheNextInterstitialBack) {
    Start();
    // The remote value of 45 differs from the 300 passed to the video below, so the time of the
    // next interstitial tells which of the two was used.
    RemoteParametersUtility::ReceivedParameters({{"RV_INTERSTITIAL_COOLDOWN", "45"}});
    auto unit = std::make_shared<RewardedUnit>();
    VideoBehaviour::UseController(unit);
    std::vector<bool> availability;
    engine::Tracked listener;
    auto* owner = &listener;
    VideoBehaviour::AvailabilityChanged.Add(owner, [&](const std::string& key, bool available) {
        EXPECT_EQ(key, "");
        availability.push_back(available);
    });

    // The key "skipTime" comes back in the answer, while the unit is asked for the placement
    // "videoForCoins"; the two names are kept apart.
    VideoBehaviour::ShowWithFailInfo("skipTime", Listen(), 300.f);
    EXPECT_EQ(unit->shownPlacements, (std::vector<std::string>{"videoForCoins"}));
    EXPECT_TRUE(AdBehaviour::DisplayRestrictions().IsLocked());
    // While the first video is open, a second video request is dropped without an answer, whereas
    // the interstitial request is answered with false at once. That is why the list below holds
    // one entry and not two.
    VideoBehaviour::Show("second tap", Listen());
    InterstitialBehaviour::ShowPlayInterstitial(
        [&](bool shown) { heard.emplace_back("interstitial", shown ? Result::Finished : Result::Failed); });
    EXPECT_EQ(heard, (decltype(heard){{"interstitial", Result::Failed}})) << "a second fullscreen ad waits for none";
    EXPECT_EQ(unit->shownPlacements.size(), 1u);

    heard.clear();
    // Set before the video finishes, so that the policy finds no further video, asks the unit to
    // prepare one and announces that none is available.
    unit->ready = false;
    const double before = engine::Time::Realtime();
    unit->Finish(true);
    // A second Finished event with a null result comes after the video was answered. The list
    // compared next still has a single entry, so it pays nothing twice.
    unit->Finished.Raise(nullptr);
    EXPECT_EQ(heard, (decltype(heard){{"skipTime", Result::Finished}}));
    EXPECT_FALSE(AdBehaviour::DisplayRestrictions().IsLocked());
    // The half second allows for the time between the two clock readings. The caller's 300 would
    // put the value 255 seconds later, far outside it.
    EXPECT_NEAR(InterstitialBehaviour::NextInterstitial(), before + 45, 0.5) << "the remote cooldown, not the caller's";
    EXPECT_EQ(unit->prepares, 1) << "the next video is asked for at once";
    EXPECT_EQ(availability, std::vector<bool>{false});

    heard.clear();
    unit->ready = true;
    // The 600 passed here would show up in the next interstitial time if a failed video counted,
    // but it stays at the old 45 seconds.
    VideoBehaviour::Show("again", Listen(), 600.f);
    unit->Finish(false);
    EXPECT_EQ(heard, (decltype(heard){{"again", Result::Failed}}));
    EXPECT_NEAR(InterstitialBehaviour::NextInterstitial(), before + 45, 0.5) << "a failed video adds nothing";
}

TEST_F(AdPolicyTest, OnlyAnEarnedRewardPaysAVideo) {
    struct Case {
        std::string_view what;
        bool shown, rewarded;
        Result result;
    };
    // A video that was shown without a reward is Canceled, which is distinct from Failed, where
    // nothing appeared at all. Both leave the player unpaid.
    for (const Case& c : {Case{"watched to the end", true, true, Result::Finished},
                          Case{"closed before its countdown ended", true, false, Result::Canceled},
                          Case{"failed to show", false, false, Result::Failed}}) {
        SCOPED_TRACE(c.what);
        Start();
        heard.clear();
        auto unit = std::make_shared<RewardedUnit>();
        VideoBehaviour::UseController(unit);
        const double before = engine::Time::Realtime();
        VideoBehaviour::Show("doubleReward", Listen(), 100.f);
        unit->Finish(c.shown, c.rewarded);
        EXPECT_EQ(heard, (decltype(heard){{"doubleReward", c.result}}));
        EXPECT_FALSE(AdBehaviour::DisplayRestrictions().IsLocked());
        // The bound of 50 lies well under the 100 passed to Show, so the check asks only whether a
        // real cooldown was added. The canceled video adds one too, because being shown decides
        // it, not the reward.
        EXPECT_EQ(InterstitialBehaviour::NextInterstitial() > before + 50, c.shown) << "a shown video was on screen";
        TearDown();
    }
}

TEST_F(AdPolicyTest, InterstitialsKeepTheirCooldown) {
    Start();
    std::vector<bool> answers;
    const auto listen = [&](bool shown) { answers.push_back(shown); };

    // Without a unit the request must end completely: the caller hears false, the display lock is
    // free and no cooldown begins.
    InterstitialBehaviour::ShowPlayInterstitial(listen);
    EXPECT_EQ(answers, std::vector<bool>{false}) << "no interstitial unit: answered at once";
    EXPECT_FALSE(AdBehaviour::DisplayRestrictions().IsLocked());
    EXPECT_EQ(InterstitialBehaviour::NextInterstitial(), 0);

    auto unit = std::make_shared<InterstitialUnit>();
    InterstitialBehaviour::UseController(unit);
    answers.clear();
    InterstitialBehaviour::ShowPlayInterstitial(listen);
    ASSERT_EQ(unit->shownPlacements, (std::vector<std::string>{"defaultPlacement"}));
    EXPECT_TRUE(AdBehaviour::DisplayRestrictions().IsLocked());
    unit->Finish(false);
    EXPECT_EQ(InterstitialBehaviour::NextInterstitial(), 0) << "a failed one starts no cooldown";

    // This goes straight through to the unit, as the failed attempt before it left the next
    // interstitial time at 0.
    InterstitialBehaviour::ShowPlayInterstitial(listen);
    const double shownAt = engine::Time::Realtime();
    unit->Finish(true);
    EXPECT_NEAR(InterstitialBehaviour::NextInterstitial(), shownAt + 60, 0.5);
    // Asked for within the 60 seconds just started, so it is refused without waiting for the unit.
    // The three answers are thus the failed one, the shown one and this refusal.
    InterstitialBehaviour::ShowPlayInterstitial(listen);
    EXPECT_EQ(answers, (std::vector<bool>{false, true, false}));
    EXPECT_TRUE(log.Contains("INT COOLDOWN "));

    // About 60 seconds are still running. Adding 90 moves the end to 90 from now, not to 150, and
    // adding 10 afterwards changes nothing because that end would come sooner.
    InterstitialBehaviour::AddInterstitialCooldown(90);
    EXPECT_NEAR(InterstitialBehaviour::NextInterstitial(), engine::Time::Realtime() + 90, 0.5) << "the later end wins";
    InterstitialBehaviour::AddInterstitialCooldown(10);
    EXPECT_NEAR(InterstitialBehaviour::NextInterstitial(), engine::Time::Realtime() + 90, 0.5);
}

TEST_F(AdPolicyTest, AnInterstitialMayBeAVideoInstead) {
    Start();
    // With a chance of 1 the replacement is certain, so the case does not depend on luck. Both
    // units are present, which makes the choice visible in their placements.
    RemoteParametersUtility::ReceivedParameters({{"RV_INTERSTITIAL_CHANCE", "1"}});
    auto rewarded = std::make_shared<RewardedUnit>();
    auto interstitial = std::make_shared<InterstitialUnit>();
    VideoBehaviour::UseController(rewarded);
    InterstitialBehaviour::UseController(interstitial);
    std::vector<bool> answers;
    InterstitialBehaviour::ShowPlayInterstitial([&](bool shown) { answers.push_back(shown); });
    EXPECT_TRUE(interstitial->shownPlacements.empty());
    ASSERT_EQ(rewarded->shownPlacements.size(), 1u);
    const double now = engine::Time::Realtime();
    rewarded->Finish(true);
    // The interstitial's caller gets the video's outcome as a plain bool, and the same 60 second
    // cooldown follows as after an interstitial.
    EXPECT_EQ(answers, std::vector<bool>{true});
    EXPECT_NEAR(InterstitialBehaviour::NextInterstitial(), now + 60, 0.5);
}

TEST_F(AdPolicyTest, TheBannerWaitsForItsLock) {
    // The last argument turns the banner feature off, and the policy holds the banner lock for as
    // long as that lasts.
    Start(true, false, false);
    EXPECT_FALSE(Features::State(Features::ADS_BannerID));
    EXPECT_TRUE(BannerBehaviour::DisplayRestrictions().IsLocked()) << "the banner feature is off";
    // A request under the lock shows nothing but is remembered, so ShouldShow turns true while the
    // log reports the refusal with a lock count of 1.
    BannerBehaviour::Show();
    EXPECT_TRUE(BannerBehaviour::ShouldShow());
    EXPECT_THAT(log.Take(engine::LogLevel::Error), ::testing::Contains("SHOW BANNER FAILED, locked 1"));
    // Turning the feature on while running releases the lock without a restart. Hide then
    // withdraws the remembered request.
    Features::ADS_Banner()->SetForceOn(true);
    EXPECT_FALSE(BannerBehaviour::DisplayRestrictions().IsLocked());
    BannerBehaviour::Hide();
    EXPECT_FALSE(BannerBehaviour::ShouldShow());
}

} // namespace
} // namespace holdvane
