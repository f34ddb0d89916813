#include "ads/mediation/level_play_adapter_version_info.h"
#include "ads/mediation/level_play_config_node.h"
#include "ads/mediation/level_play_providers.h"
#include "ads/mediation/level_play_utils.h"
#include "ads/policy/interstitial_behaviour.h"
#include "ads/policy/video_behaviour.h"
#include "ads/selectors/jvsdk_selector_config_node.h"
#include "ads/service/advertisements_service.h"
#include "app/states/init_state.h"
#include "devtools/testergui/element_factory.h"
#include "devtools/testergui/elements.h"
#include "devtools/testergui/level_play_foldouts.h"
#include "engine/input/input.h"
#include "engine/io/crypto.h"
#include "engine/io/files.h"
#include "engine/resources/json_value.h"
#include "foundation/modules/delayed_core_module.h"
#include "framework/config/config.h"
#include "framework/config/config_tools.h"
#include "framework/core/core.h"
#include "game_types.h"
#include "platform/ad_mediation.h"
#include "platform/consent_platform.h"
#include "progression/live/features.h"
#include "services/analytics/firebase_service.h"
#include "services/attribution/attribution_service.h"
#include "services/consent/consent_service.h"
#include "services/remoteconfig/firebase_remote_config.h"
#include "services/remoteconfig/remote_parameters.h"
#include "support/engine_test.h"

#include <fmt/format.h>
#include <gmock/gmock.h>

#include <fstream>

namespace Velmoran::Advertisements {
namespace {

using holdvane::platform::DesktopAdMediation;
using holdvane::platform::MediationAdInfo;

class MediationTest : public engine::EngineTest {
protected:
    // Does the work of a set-up, with settings chosen by each test, because the configuration has
    // to exist before the engine and the core start. `standIn` is the complete value of the
    // mediationStandIn node. `extra` is pasted behind it inside the outer object, so it must be
    // empty or begin with a comma. A test that starts a second time has to call TearDown first.
    void Start(std::string_view standIn = "{}", std::string_view extra = "") {
        holdvane::RegisterGameTypes();
        // A doubled brace is fmt's escape for a single one; the two plain pairs at the end take
        // `standIn` and `extra`.
        const std::string config = fmt::format(
            R"({{"servicesFacade": {{"initializeCoreAutomatically": false}},
                "LevelPlayConfigNode": {{"appKey": "key", "enableTestSuite": false,
                                         "interstitialDynamicSegmentation": true}},
                "mediationStandIn": {} {}}})",
            standIn, extra);
        WriteContent("Core/config.json", config);
        WriteContent("Core/ConfigHash.txt", engine::Md5Hex(config));
        EngineTest::SetUp();
        Core::Setup();
        LevelPlayUtils::Reset();
    }
    // The framework calls this before the test body and nothing is started here, so a test must
    // call Start before it uses Sdk().
    void SetUp() override {}
    // Tests that run several cases call this after each one, and the framework calls it again at
    // the end. It therefore has to stay harmless when it runs twice in a row.
    void TearDown() override {
        LevelPlayUtils::Reset();
        Core::Reset();
        Config::ConfigTools::ResetConfigCache();
        EngineTest::TearDown();
    }
    DesktopAdMediation& Sdk() { return engine::Engine::System<DesktopAdMediation>(); }

    /// Every state the provider reports, from now on.
    std::vector<AdState>& Watch(IAdState& provider) {
        provider.StateChanged().Add(&owner, [this](AdState state) { states.push_back(state); });
        return states;
    }

    // Watch appends to this list and does not clear it; the first entry is the first state
    // reported after the subscription.
    std::vector<AdState> states;
    // Passed as the listener of the subscriptions. As a member of the fixture it outlives the
    // providers, which are locals of a test.
    engine::Tracked owner;
};

TEST_F(MediationTest, ProvidersWaitForTheStartOfTheSdkAndLoadEachWithItsPlacement) {
    // The start takes longer than a load, and no frame runs before the first checks, so they see
    // the providers while the SDK is still down.
    Start(R"({"delay": 0.1, "initSeconds": 0.5})");
    LevelPlayInterstitialProvider interstitial;
    LevelPlayRewardedProvider rewarded;
    interstitial.Initialize();
    rewarded.Initialize();
    Watch(interstitial);
    interstitial.Prepare("levelEnd");
    rewarded.Prepare("doubleReward");
    EXPECT_EQ(interstitial.State(), AdState::Preparing) << "at once";
    EXPECT_EQ(Sdk().CountOf("Init"), 1) << "the second provider joins the first start";
    // The placement is already known, but the load is held back until the SDK has started; the
    // count becomes 1 further down.
    EXPECT_EQ(Sdk().CountOf("LoadInterstitial"), 0);
    EXPECT_EQ(Sdk().Consent(), false) << "without a consent service nothing was granted";
    EXPECT_EQ(Sdk().MetaData().at("do_not_sell"), "true");
    EXPECT_EQ(Sdk().MetaData().at("Moloco_COPPA"), "false");
    EXPECT_FALSE(Sdk().MetaData().contains("is_test_suite"));
    EXPECT_EQ(Sdk().CountOf("Audience.SetDataProcessingOptions"), 0);

    ASSERT_TRUE(RunUntil([&] { return interstitial.IsReady() && rewarded.IsReady(); }, 5));
    EXPECT_TRUE(LevelPlayUtils::IsInitialized());
    EXPECT_EQ(Sdk().CountOf("LoadInterstitial"), 1);
    EXPECT_EQ(Sdk().CountOf("LoadRewardedVideo"), 1) << "loaded by the SDK itself, as automatic loading does";
    // Only the interstitial is watched, so the rewarded provider's states do not appear here.
    EXPECT_THAT(states, testing::ElementsAre(AdState::Preparing, AdState::Ready));
    EXPECT_EQ(rewarded.State(), AdState::Ready);
    // Revenue is per ad and eCPM per thousand: 0.004 * 1000 = 4, the figure behind the segment
    // checked next.
    EXPECT_DOUBLE_EQ(interstitial.ExpectedRevenue(), 0.004);
    EXPECT_EQ(Sdk().Segment(), "LowerValuable") << "an eCPM of 4 is under the bound of 20";

    // Loaded already: a second preparation changes nothing; after the start a new caller is answered at once.
    interstitial.Prepare("levelEnd");
    EXPECT_EQ(Sdk().CountOf("LoadInterstitial"), 1);
    bool called = false;
    // No frame runs between this call and the check, so the callback has to be invoked inside the
    // call itself.
    LevelPlayUtils::EnsureIronSourceIsInitialized([&] { called = true; });
    EXPECT_TRUE(called);
}

TEST_F(MediationTest, AnInterstitialShowsClosesAndReportsItsImpression) {
    Start(R"({"delay": 0.1, "initSeconds": 0.1, "adSeconds": 2, "clickAds": true})");
    LevelPlayInterstitialProvider provider;
    provider.Initialize();
    provider.Prepare("levelEnd");
    ASSERT_TRUE(RunUntil([&] { return provider.IsReady(); }, 5));
    std::vector<holdvane::platform::MediationImpression> impressions;
    // Subscribed before the show, so the impression cannot slip past.
    Sdk().ImpressionDataReady.Add(&owner, [&](const auto& impression) { impressions.push_back(impression); });
    // Watching begins once the ad is ready, which keeps the states of the preparation out of the
    // list compared below.
    Watch(provider);
    provider.Show("");
    // Show sets this state before it returns; the later ones arrive while frames run.
    EXPECT_EQ(provider.State(), AdState::WillShow);
    ASSERT_TRUE(RunUntil([&] { return provider.State() == AdState::Finished; }, 5));
    EXPECT_THAT(states, testing::ElementsAre(AdState::WillShow, AdState::Showing, AdState::Clicked, AdState::Finished));
    const auto result = provider.ResultAsLevelPlay();
    EXPECT_TRUE(result->WasSuccess());
    EXPECT_TRUE(result->WasClicked());
    EXPECT_EQ(result->Placement(), "levelEnd") << "an empty placement is the prepared one";
    ASSERT_TRUE(result->adInfo);
    EXPECT_EQ(result->adInfo->adNetwork, "standin");
    // One show gives exactly one impression, and it names the prepared placement although Show was
    // given an empty one.
    ASSERT_EQ(impressions.size(), 1u);
    EXPECT_EQ(impressions[0].placement, "levelEnd");
    EXPECT_FALSE(provider.IsReady()) << "the shown ad is gone";

    // Without a loaded ad the show is still passed on, and fails.
    provider.Show("levelEnd");
    ASSERT_TRUE(RunUntil([&] { return provider.State() == AdState::ShowFailed; }, 5));
    EXPECT_FALSE(provider.CurrentResult()->WasSuccess());
    // The provider hands on the reason through its result, while its own warning about the missing
    // ad goes to the log.
    EXPECT_EQ(provider.CurrentResult()->ErrorDescription(), "No ads to show");
    EXPECT_TRUE(log.Contains("IronSource interstitial is not ready while calling show!"));
}

TEST_F(MediationTest, ARewardedVideoPaysWhenTheRewardComesBeforeOrAfterItsCloseAndNotWhenSkipped) {
    const struct {
        std::string_view reward;
        bool rewarded;
    } cases[] = {{"afterClose", true}, {"beforeClose", true}, {"skip", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reward);
        // A cap of 0 is used up from the start, so "capped" is refused without a single show. A
        // placement that is not listed has no cap.
        Start(fmt::format(R"({{"delay": 0.1, "initSeconds": 0.1, "adSeconds": 1, "reward": "{}",
                               "placementCaps": {{"capped": 0}}}})",
                          c.reward));
        LevelPlayRewardedProvider provider;
        provider.Initialize();
        provider.Prepare("doubleReward");
        ASSERT_TRUE(RunUntil([&] { return provider.IsReady(); }, 5));
        EXPECT_TRUE(provider.IsCapped("capped"));
        EXPECT_FALSE(provider.IsCapped("doubleReward"));
        // Finished tells the game whether to pay, so the reward must be known by then, even one after the close.
        std::optional<bool> rewardedWhenFinished;
        engine::Tracked listener;
        // The reward is read inside the callback, at the moment of Finished. Read after the wait,
        // it could also be true for a reward that came too late. The optional stays empty until
        // then, so a video that never finishes is told apart from one that finished without a
        // reward.
        provider.StateChanged().Add(&listener, [&](AdState state) {
            if (state == AdState::Finished)
                rewardedWhenFinished = provider.CurrentResult()->WasRewarded();
        });
        provider.Show("doubleReward");
        ASSERT_TRUE(RunUntil([&] { return rewardedWhenFinished.has_value(); }, 5));
        EXPECT_EQ(*rewardedWhenFinished, c.rewarded);
        // A skipped video is still a successful show; only the reward is missing.
        EXPECT_TRUE(provider.CurrentResult()->WasSuccess());
        // The SDK loads the next by itself, and its availability makes the provider ready again.
        ASSERT_TRUE(RunUntil([&] { return provider.State() == AdState::Ready; }, 5));
        // The reward mode is part of the configuration, so the engine and the core go down here
        // and the next case starts them anew.
        TearDown();
    }
}

TEST_F(MediationTest, ABannerLoadsHiddenShowsWhenAskedAndAFailedLoadDoesNotSwallowTheNextShow) {
    Start(R"({"delay": 0.1, "initSeconds": 0.1, "calls": {"LoadBanner": "failure"}})");
    // An empty callback is accepted: the call serves only to start the SDK.
    LevelPlayUtils::EnsureIronSourceIsInitialized({});
    ASSERT_TRUE(RunUntil([] { return LevelPlayUtils::IsInitialized(); }, 5));
    LevelPlayBannerProvider provider;
    provider.Initialize();
    Watch(provider);
    provider.Show("menu"); // before any load: queued, and a load asked for
    ASSERT_TRUE(RunUntil([&] { return provider.State() == AdState::ShowFailed; }, 5));
    EXPECT_FALSE(provider.ShowAfterLoad()) << "the queued show went with the failed load";
    EXPECT_FALSE(Sdk().BannerVisible());
    EXPECT_FALSE(provider.IsReady()) << "with no banner to show, a selector takes another provider's";

    Sdk().SetOutcome("LoadBanner", holdvane::platform::StandInOutcome::Success);
    // The next check compares with this count and not with a fixed number, so it does not depend
    // on how many loads the failed part made.
    const int loads = Sdk().CountOf("LoadBanner");
    provider.Show("menu");
    EXPECT_GT(Sdk().CountOf("LoadBanner"), loads) << "the next show asks for a banner again";
    ASSERT_TRUE(RunUntil([&] { return Sdk().BannerVisible(); }, 5));
    EXPECT_EQ(provider.State(), AdState::Showing);
    EXPECT_TRUE(provider.CurrentResult()->WasSuccess());

    provider.Hide();
    EXPECT_FALSE(Sdk().BannerVisible());
    EXPECT_EQ(provider.State(), AdState::Hidden);
    // Hide kept the loaded banner, so this show needs neither a load nor a frame before the banner
    // is visible.
    provider.Show("menu");
    EXPECT_TRUE(Sdk().BannerVisible()) << "a loaded banner shows at once";
    provider.Destroy();
    EXPECT_FALSE(Sdk().BannerVisible());
    // Hide and Destroy both end in the state Hidden; only BannerLoaded tells whether a banner is
    // still there.
    EXPECT_FALSE(provider.BannerLoaded());
    EXPECT_EQ(provider.State(), AdState::Hidden);

    // A hide before the banner arrives wins over the queued show.
    provider.Show("menu");
    provider.Hide();
    // Hide does not cancel the load: the banner still arrives and is kept, but it stays invisible.
    ASSERT_TRUE(RunUntil([&] { return provider.BannerLoaded(); }, 5));
    EXPECT_FALSE(Sdk().BannerVisible());
    EXPECT_EQ(provider.State(), AdState::Hidden);
}

TEST_F(MediationTest, TheLoadedAdsEcpmChoosesTheTightestSegmentAboveIt) {
    Start();
    LevelPlayInterstitialProvider provider;
    provider.Initialize();
    const struct {
        double ecpm;
        std::string_view segment;
    } cases[] = {{0, "LowestValuable"},   {19.5, "LowerValuable"},  {20, "LowerValuable"},
                 {100, "HigherValuable"}, {300, "HighestValuable"}, {301, ""}};
    // A bound belongs to its own segment: 19.5 and 20 both give LowerValuable. An eCPM of 301 lies
    // above the highest bound of 300, so no segment fits.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ecpm);
        // Cleared for each case, so a result cannot be left over from the one before; for 301 the
        // empty value has to survive.
        Sdk().SetSegment("");
        MediationAdInfo info;
        // Turns eCPM back into revenue per ad: 20 becomes 0.02.
        info.revenue = c.ecpm / 1000;
        provider.SetDynamicSegment(info, true);
        EXPECT_EQ(Sdk().Segment(), c.segment);
    }
    Sdk().SetSegment("kept");
    // An info without revenue is not the same as a revenue of 0: the first case above picked
    // LowestValuable for 0, while here nothing is set.
    provider.SetDynamicSegment(MediationAdInfo{}, true);
    // A revenue of 0.1 is an eCPM of 100 and would pick HigherValuable; the second argument alone
    // prevents it.
    provider.SetDynamicSegment(MediationAdInfo{.revenue = 0.1}, false);
    EXPECT_EQ(Sdk().Segment(), "kept") << "no revenue, or a kind without segments, changes nothing";

    // The segments are sorted highest first however the configuration lists them.
    LevelPlayConfigNode node;
    node.dynamicSegments = {{"low", 10, 10}, {"high", 90, 90}};
    // The sorting happens in Validate, so segments assigned by hand are in no dependable order
    // before this call.
    node.Validate();
    EXPECT_EQ(node.dynamicSegments.front().segmentName, "high");
}

TEST_F(MediationTest, TheMediationStartRunsAtTheGamesStartOnlyWhenAdsAreOn) {
    // The fragment passed as `extra` begins with a comma because it follows another node. fmt
    // writes a bool as true or false, which is valid JSON as it stands.
    for (const bool on : {false, true}) {
        SCOPED_TRACE(on);
        Start(R"({"delay": 0.1, "initSeconds": 0.1})",
              fmt::format(R"(, "AdvertisementsConfigNode": {{"desktopStandIn": {}}})", on));
        const auto service = std::make_shared<AdvertisementsService>();
        service->Initialize();
        // A fixed time is run because the case with ads off has no event to wait for. One second
        // leaves ample room for a start that takes 0.1.
        RunSeconds(1);
        EXPECT_EQ(LevelPlayUtils::InitStarted(), on);
        EXPECT_EQ(Sdk().CountOf("Init"), on ? 1 : 0);
        EXPECT_EQ(Sdk().IsInitialized(), on);
        service->Deinitialize();
        TearDown();
    }
}

TEST_F(MediationTest, TheAdapterListComesFromItsResourceAndIsWrittenSorted) {
    Start();
    // An empty resource gives an empty list and no exception.
    WriteContent("Core/LevelPlayAdapterVersions.json", "");
    EXPECT_THAT(LevelPlayAdapterVersionInfo::AdapterList(), testing::IsEmpty()) << "the panel then says so";
    // A fresh engine and core, so the second list does not depend on what was read in the first
    // half.
    TearDown();
    Start();
    WriteContent("Core/LevelPlayAdapterVersions.json",
                 R"([{"name": "b", "version": "2"}, {"name": "a", "version": "1"}])");
    const auto list = LevelPlayAdapterVersionInfo::AdapterList();
    ASSERT_EQ(list.size(), 2u);
    // Reading keeps the order of the file, "b" before "a". The sorting belongs to the writing,
    // which is why the written text is checked for "a" before "b".
    EXPECT_EQ(list[0].name, "b");
    ASSERT_TRUE(LevelPlayAdapterVersionInfo::SetAdapterList(list));
    EXPECT_THAT(engine::ReadFile(LevelPlayAdapterVersionInfo::FullFilePath()).value_or(""),
                testing::MatchesRegex(R"(.*"a".*"b".*)"));
}

TEST_F(MediationTest, StandInSettingsThatCannotBeUsedAreRefusedByName) {
    Start(R"({"reward": "sometimes"})");
    // The unusable word passes through start and reading unnoticed; it is refused only when the
    // node is applied. The message has to carry the setting's path, so that it can be found in the
    // configuration.
    const auto node = Core::Config->GetConfigNode<MediationStandInConfigNode>(MediationStandInConfigNode::ConfigKey);
    EXPECT_THAT([&] { node->ApplyToStandIn(); },
                testing::ThrowsMessage<engine::ContentError>(testing::HasSubstr("mediationStandIn.reward")));
}

TEST_F(MediationTest, RemoteValuesMakeEveryLoadOrShowOfTheStandInEndAsTheyName) {
    Start(R"({"calls": {"LoadBanner": "late"}})");
    using holdvane::platform::StandInOutcome;
    // A word that is no outcome leaves the configured ones, with an error that names the remote value.
    holdvane::RemoteParametersUtility::ReceivedParameters(
        {{"DESKTOP_ADS_LOADS", "Failure"}, {"DESKTOP_ADS_SHOWS", "often"}});
    // Applies the configured settings and the remote values together. One remote value covers all
    // three kinds of load, and its spelling may differ in case: "Failure" works here and "failure"
    // further down.
    LevelPlayUtils::PrepareStandIn();
    for (const char* call : {"LoadInterstitial", "LoadRewardedVideo", "LoadBanner"})
        EXPECT_EQ(Sdk().OutcomeOf(call), StandInOutcome::Failure) << call;
    EXPECT_EQ(Sdk().OutcomeOf("ShowRewardedVideo"), StandInOutcome::Success);
    // The matcher demands exactly one error, so the usable value beside the wrong one must not
    // have caused another.
    EXPECT_THAT(log.Take(engine::LogLevel::Error), testing::ElementsAre(testing::HasSubstr("DESKTOP_ADS_SHOWS")));

    // A load that fails fills nothing; the banner's configured "late" was overruled as well.
    Sdk().Init("key");
    // Gives the SDK time to finish its start before the loads are asked for.
    RunSeconds(1);
    Sdk().LoadInterstitial();
    Sdk().LoadBanner("menu");
    int failures = 0;
    // Adding the listeners after the loads is early enough, because a failure is reported while
    // later frames run and not inside the load call.
    Sdk().Interstitial.LoadFailed.Add(&owner, [&](const holdvane::platform::MediationError&) { ++failures; });
    Sdk().Banner.LoadFailed.Add(&owner, [&](const holdvane::platform::MediationError&) { ++failures; });
    RunSeconds(1);
    EXPECT_EQ(failures, 2);
    EXPECT_FALSE(Sdk().IsInterstitialReady());
    EXPECT_FALSE(Sdk().BannerLoaded());

    // As with the loads, a single value covers the shows of both kinds.
    holdvane::RemoteParametersUtility::ReceivedParameters({{"DESKTOP_ADS_SHOWS", "failure"}});
    LevelPlayUtils::PrepareStandIn();
    EXPECT_EQ(Sdk().OutcomeOf("ShowInterstitial"), StandInOutcome::Failure);
    EXPECT_EQ(Sdk().OutcomeOf("ShowRewardedVideo"), StandInOutcome::Failure);
    // Remote values are static and this fixture's TearDown does not clear them, so the test does
    // it before it ends.
    holdvane::RemoteParametersUtility::Reset();
}

/// The texts of a panel's labels and buttons, depth first, and its buttons by their text.
void Collect(const std::shared_ptr<TesterGUI::Element>& element, std::vector<std::string>& texts,
             std::map<std::string, std::shared_ptr<TesterGUI::Button>>& buttons) {
    if (const auto label = std::dynamic_pointer_cast<TesterGUI::Label>(element))
        texts.push_back(label->text);
    if (const auto button = std::dynamic_pointer_cast<TesterGUI::Button>(element)) {
        texts.push_back(button->text);
        // The text is the key: of two buttons with the same text the one visited later stays.
        buttons[button->text] = button;
    }
    // The results go into the caller's containers, so a parent's text stands before those of its
    // children.
    for (const auto& child : element->Children())
        Collect(child, texts, buttons);
}

TEST_F(MediationTest, TheTesterPanelShowsTheKeysStartsTheTestSuiteOnceTheSdkIsUpAndCopiesTheAdapters) {
    // The start has to take noticeable time, so that the test suite button can be pressed while
    // the SDK is still down.
    Start(R"({"delay": 0.1, "initSeconds": 0.5})");
    WriteContent("Core/LevelPlayAdapterVersions.json", R"([{"name": "alpha", "version": "4.1"}])");
    TesterGUI::ElementFactory factory;
    LevelPlayFoldout panel;
    EXPECT_EQ(panel.Name(), "LevelPlay");
    // The panel builds its elements into the factory, whose content is then walked to find the
    // texts and buttons.
    panel.FillContent(factory);
    std::vector<std::string> texts;
    std::map<std::string, std::shared_ptr<TesterGUI::Button>> buttons;
    Collect(factory.Content(), texts, buttons);
    // Only the presence of these texts is required; their order and further texts are left open.
    EXPECT_THAT(texts, testing::IsSupersetOf({"App Key", "key", "Service ID", "w4rkTq28x", "alpha 4.1"}));

    // Two presses before the SDK is up: neither launches anything yet and neither is lost, so the
    // count goes from 0 to 2 once the start is done.
    buttons.at("Test Suite")->Click();
    buttons.at("Test Suite")->Click();
    EXPECT_EQ(Sdk().TestSuiteLaunches(), 0) << "the SDK is not up yet";
    ASSERT_TRUE(RunUntil([] { return LevelPlayUtils::IsInitialized(); }, 5));
    EXPECT_EQ(Sdk().TestSuiteLaunches(), 2);

    buttons.at("Copy adapter versions:")->Click();
    // The copied text has a heading and one "name: version" line per adapter, each ended by a line
    // break; the panel's label has a blank in place of the colon.
    EXPECT_EQ(engine::Input::ClipboardText(), "Android adapters:\nalpha: 4.1\n");
}

} // namespace
} // namespace Velmoran::Advertisements

namespace holdvane {
namespace {

using Velmoran::Core;
using Velmoran::Advertisements::LevelPlayUtils;

/// The game's services as shipped, on a data folder of their own.
class ShippedMediationTest : public engine::EngineTest {
protected:
    // The core is not started here, so a test can still change the configuration before it calls
    // Core::Setup.
    void SetUp() override {
        RegisterGameTypes();
        EngineTest::SetUp();
        LevelPlayUtils::Reset();
    }
    void TearDown() override {
        // Stopping comes first because it runs frames, which need the engine that the base class
        // takes down at the end.
        Stop();
        // The ad policies hold the shipped game's units; the tests after this one start without them.
        VideoBehaviour::Reset();
        InterstitialBehaviour::Reset();
        Features::Reset();
        RemoteParametersUtility::Reset();
        EngineTest::TearDown();
    }
    // Ends the running game so that another can start in the same process; the test calls it
    // between its rounds as well as the teardown. Deinitialisation reports through a callback, so
    // frames are run until it does. A core that is not initialised counts as stopped at once.
    void Stop() {
        bool stopped = !Core::IsInitialized();
        if (!stopped)
            Core::Deinitialize([&] { stopped = true; });
        EXPECT_TRUE(RunUntil([&] { return stopped; }, 5));
        RunFrames(2);
        Core::Reset();
        // From here on, static state of the separate services is cleared; it would otherwise carry
        // over into the next start. This waits until the core has stopped, so that no running
        // service sets it again.
        LevelPlayUtils::Reset();
        AppsFlyerService::ResetProcessState();
        FirebaseWrapper::Reset();
        FirebaseRemoteConfigWrapper::Reset();
        Velmoran::Config::ConfigTools::ResetConfigCache();
        InitState::ResetForRestart();
        Velmoran::DelayedCoreModule::ResetForRestart();
    }
};

TEST_F(ShippedMediationTest, TheMediationSdkStartsWithTheGameOnlyWhenAdsAreSwitchedOnAndTakesTheRemoteValues) {
    // The first round uses the shipped configuration as it is; the second stops the game, turns
    // the switch and starts again.
    for (const bool on : {false, true}) {
        SCOPED_TRACE(on);
        if (on) {
            // The shipped configuration with its documented switch turned on.
            Stop();
            std::string config = engine::ReadFile(engine::DefaultContentFolder() / "Core/config.json").value();
            const std::string off = R"("desktopStandIn":false)";
            // The setting is searched for as exact text, spacing included. If the shipped file is
            // laid out differently, the test stops here and does not run the second round with ads
            // still off.
            ASSERT_NE(config.find(off), config.npos);
            config.replace(config.find(off), off.size(), R"("desktopStandIn":true)");
            WriteContent("Core/config.json", config);
            // The altered text needs its own hash, as the shipped one belongs to the unaltered
            // text.
            WriteContent("Core/ConfigHash.txt", engine::Md5Hex(config));
            StartEngine();
            // The stream is a temporary and closes at the end of this statement, so the file is
            // complete before the core starts.
            std::ofstream(options.dataFolder / "RemoteValues.json") << R"({"CPInterstitialInterval": "4"})";
        }
        Core::Setup();
        ASSERT_TRUE(RunUntil([&] { return Core::IsInitialized(); }, 30));
        // A fixed time, because the round with ads off has nothing to wait for; it has to show
        // that no start happens.
        RunSeconds(3);
        // Fetched in each round and not before the loop, because the second round starts the
        // engine anew.
        auto& sdk = engine::Engine::System<platform::DesktopAdMediation>();
        EXPECT_EQ(LevelPlayUtils::InitStarted(), on);
        EXPECT_EQ(sdk.IsInitialized(), on);
        EXPECT_EQ(sdk.CountOf("Init"), on ? 1 : 0);
        if (!on)
            continue;
        EXPECT_TRUE(sdk.Consent().has_value()) << "the consent was known before the start";
        EXPECT_TRUE(sdk.HasUserId());
        const auto attribution = Core::GetService<IAttributionService>();
        ASSERT_TRUE(attribution);
        const std::string id = attribution->UniqueDeviceId();
        // An empty id would be found in any text, so it has to be ruled out before the log is
        // searched.
        ASSERT_FALSE(id.empty());
        EXPECT_FALSE(log.Contains(id)) << "the device's id is never logged";
        EXPECT_EQ(sdk.Consent(), true) << "the unseen consent banner accepts, as configured";
        EXPECT_EQ(sdk.MetaData().at("do_not_sell"), "false");
        EXPECT_EQ(sdk.CountOf("Audience.SetDataProcessingOptions"), 1);

        // The player withdraws in the privacy settings: the SDK hears it at once, and is not started again.
        const auto consent = Core::GetService<Velmoran::Privacy::IConsentService>();
        engine::Task<Velmoran::Privacy::ConsentViewResult> manage = consent->OpenConsentManagementAsync();
        // The task stays open until the player chooses; this frame lets the view come up before
        // the choice is made.
        RunFrames(1);
        engine::Engine::System<platform::DesktopConsentPlatform>().Choose("denyAll");
        ASSERT_TRUE(RunUntil([&] { return manage.IsDone(); }, 5));
        RunFrames(2);
        EXPECT_EQ(sdk.Consent(), false);
        // The flag runs opposite to the consent: "false" while it was granted, "true" once it is
        // withdrawn. The COPPA value does not follow the consent and stays as it was.
        EXPECT_EQ(sdk.MetaData().at("do_not_sell"), "true");
        EXPECT_EQ(sdk.MetaData().at("Moloco_COPPA"), "false");
        EXPECT_EQ(sdk.CountOf("Init"), 1);
        EXPECT_EQ(sdk.CountOf("AdQuality.Initialize"), 1) << "the user journey starts with the SDK";
        const auto node = Core::Config->GetConfigNode<Velmoran::Advertisements::Selectors::JvsdkSelectorConfigNode>(
            Velmoran::Advertisements::Selectors::JvsdkSelectorConfigNode::ConfigKey);
        ASSERT_TRUE(node->interstitialConfiguration);
        // The remote file holds the text "4", which arrives in the selector's configuration as a
        // number.
        EXPECT_EQ(node->interstitialConfiguration->cpAdInterval, 4) << "from the remote values";
    }
}

} // namespace
} // namespace holdvane
