/*
 * Checks when the remote configuration fetches, how callers share a fetch, how updates change the
 * stored values, and how a stop or quit ends a running fetch. The fixture writes a values file and
 * hands a fake consent consumer to a client it does not start, so each test picks its settings
 * first. Answers arrive while frames run, so tests ask, run frames and then look. Later tests put
 * the service and the start's handler on the same desktop platform.
 */
#include "framework/config/config.h"
#include "framework/config/config_tools.h"
#include "framework/core/core.h"
#include "framework/core/services_facade_config_node.h"
#include "framework/util/engine_host_service.h"
#include "platform/remote_config_platform.h"
#include "services/consent/consent_types.h"
#include "services/remoteconfig/firebase_remote_config.h"
#include "services/services_types.h"
#include "support/engine_test.h"

#include <gtest/gtest.h>

#include <fstream>

namespace holdvane {
namespace {

using Velmoran::Core;

class FakeConsumer : public Velmoran::Privacy::IConsentConsumer, public engine::Tracked {
public:
    bool HasConsent() const override { return consent; }
    // The flag is set before the event, so a listener that asks HasConsent while handling it sees
    // the new state. The event is raised even when nothing changed.
    void Set(bool has) {
        consent = has;
        HasConsentChanged.Raise(has);
    }
    bool consent = false;
};

/// The device's remote configuration over the desktop's stand-in, its values in the data folder.
class RemoteConfigTest : public engine::EngineTest {
protected:
    void SetUp() override {
        RegisterServicesTypes();
        EngineTest::SetUp();
        Core::Config = Velmoran::Config::ConfigTools::LoadConfig();
        Values(R"({"A": "1", "B": "2"})");
        // Handed over before any Initialize, so a start that delays its fetch has a consumer to
        // wait for.
        remote.UseConsentConsumer(consumer);
    }
    void TearDown() override {
        // Runs after tests that have already stopped the client, or never started it, so
        // Deinitialize has to bear both.
        remote.Deinitialize();
        FirebaseRemoteConfigWrapper::Reset();
        Core::Config.reset();
        Velmoran::Config::ConfigTools::ResetConfigCache();
        EngineTest::TearDown();
    }
    // The temporary stream closes at the end of the statement, so the next fetch finds a complete
    // file. Values already fetched do not change.
    void Values(std::string_view json) { std::ofstream(options.dataFolder / "RemoteValues.json") << json; }
    // Changes the flag in the loaded configuration before Initialize, and returns once the client
    // is ready. That does not mean values have been fetched.
    void Start(bool delayUntilConsent = false) {
        Core::Config->GetConfigNode<FirebaseRemoteConfigConfigNode>(FirebaseRemoteConfigConfigNode::ConfigKey)
            ->delayFetchUntilConsent = delayUntilConsent;
        remote.Initialize();
        ASSERT_TRUE(RunUntil([&] { return remote.IsInitialized(); }, 2));
    }
    // Counts the fetches that reach the platform, not the callers who asked for one.
    int NativeFetches() { return engine::Engine::System<platform::DesktopRemoteConfig>().CountOf("Fetch"); }

    std::shared_ptr<FakeConsumer> consumer = std::make_shared<FakeConsumer>();
    AndroidFirebaseRemoteConfig remote;
};

TEST_F(RemoteConfigTest, CallersWhileAFetchRunsJoinItAndConsentHoldsItBack) {
    Start(true);
    int successes = 0;
    remote.FetchRemoteConfig([&](const RemoteValues&) { ++successes; }, [] { ADD_FAILURE() << "no failure"; });
    remote.FetchRemoteConfig([&](const RemoteValues&) { ++successes; }, [] { ADD_FAILURE() << "no failure"; });
    // A third caller, waiting by task instead of callbacks, has to join the same wait.
    engine::Task<std::optional<RemoteValues>> waiting = remote.FetchRemoteConfigAsync();
    RunSeconds(1);
    EXPECT_EQ(NativeFetches(), 0) << "nothing is fetched before the analytics have consent";
    // Consent was already missing. The event alone, without consent, must not set the fetch off.
    consumer->Set(false);
    RunSeconds(0.5f);
    EXPECT_EQ(NativeFetches(), 0) << "a change that brings no consent keeps the wait";
    consumer->Set(true);
    ASSERT_TRUE(RunUntil([&] { return waiting.IsDone(); }, 2));
    EXPECT_EQ(NativeFetches(), 1) << "one fetch for every waiting caller";
    EXPECT_EQ(successes, 2);
    ASSERT_TRUE(waiting.Result());
    EXPECT_EQ(waiting.Result()->at("B"), "2");
}

TEST_F(RemoteConfigTest, AnUpdateMergesAndRemovesAndANothingNewResultKeepsTheValues) {
    Start();
    engine::Task<std::optional<RemoteValues>> first = remote.FetchRemoteConfigAsync();
    ASSERT_TRUE(RunUntil([&] { return first.IsDone(); }, 2));
    ASSERT_TRUE(first.Result());

    std::vector<std::string> changed;
    remote.RemoteConfigUpdated.Add(&remote,
                                   [&](const RemoteValues&, const std::vector<std::string>& keys) { changed = keys; });
    // With A=1 and B=2 loaded, the update sets C=3 and A=9 and removes B and C. Removal comes
    // last, so C does not survive and only A=9 remains. C is still named among the changed keys,
    // but not a second time for its removal.
    engine::Engine::System<platform::DesktopRemoteConfig>().PushUpdate({true, {{"C", "3"}, {"A", "9"}}, {"B", "C"}});
    ASSERT_TRUE(RunUntil([&] { return !changed.empty(); }, 2));
    EXPECT_EQ(changed, (std::vector<std::string>{"C", "A", "B"})) << "changed first, each key once";
    EXPECT_EQ(remote.RemoteConfig(), (RemoteValues{{"A", "9"}}));

    // A result that reports nothing fetched keeps what is there; with nothing there and no entries, it fails.
    remote.OnFetchSucceeded({false, {}, {}});
    EXPECT_EQ(remote.RemoteConfig(), (RemoteValues{{"A", "9"}}));
    // A second client starts without values, so here an empty answer has nothing to fall back on.
    AndroidFirebaseRemoteConfig empty;
    empty.UseConsentConsumer(consumer);
    empty.Initialize();
    Values("{}");
    engine::Task<std::optional<RemoteValues>> none = empty.FetchRemoteConfigAsync();
    ASSERT_TRUE(RunUntil([&] { return none.IsDone(); }, 2));
    EXPECT_FALSE(none.Result()) << "a fetch that delivers nothing fails";
    // The finished operation stays readable, which lets a caller look up how the fetch ended.
    EXPECT_EQ(empty.CurrentOperation()->Status(), FetchStatus::Fail);
    // This client is local to the test, so TearDown does not stop it.
    empty.Deinitialize();
}

TEST_F(RemoteConfigTest, StoppingDuringAFetchCancelsItAndItsWaitersHearNothingFound) {
    Start();
    bool failed = false;
    remote.FetchRemoteConfig({}, [&] { failed = true; });
    engine::Task<std::optional<RemoteValues>> waiting = remote.FetchRemoteConfigAsync();
    // One frame gets the fetch under way but does not finish it, as the next check confirms.
    // Otherwise there would be nothing to cancel.
    RunFrames(1);
    ASSERT_TRUE(remote.IsFetching());
    remote.Deinitialize();
    // Deinitialize completes the waiting task itself, without another frame. The empty result
    // looks like that of a failure, and only the operation's status tells the two apart.
    ASSERT_TRUE(waiting.IsDone());
    EXPECT_FALSE(waiting.Result());
    EXPECT_FALSE(failed) << "a cancelled fetch is no failure";
    EXPECT_EQ(remote.CurrentOperation()->Status(), FetchStatus::Canceled);
    // Gives the platform time to deliver the answer it still owes, so that dropping it is really
    // put to the test.
    RunSeconds(1);
    EXPECT_FALSE(remote.IsRemoteConfigLoaded()) << "the late answer of a cancelled fetch is dropped";
}

TEST_F(RemoteConfigTest, QuittingOnceTheServicesRunCancelsTheRunningFetch) {
    const auto host = std::make_shared<Velmoran::Ombrel::EngineHostService>();
    // Set before Start, since the client gets the quit event from this host.
    Core::EngineHost = host;
    host->Initialize();
    Start();
    remote.Initialize(); // a second start changes nothing, nor subscribes twice
    // Core is not set up in this fixture, so the event is raised by hand. Only after it does the
    // client follow the host's quit.
    Core::InitializationSucceeded.Raise();
    bool canceled = false;
    engine::Task<std::optional<RemoteValues>> waiting = remote.FetchRemoteConfigAsync();
    remote.CurrentOperation()->Canceled.Add(&remote, [&] { canceled = true; });
    RunFrames(1);
    ASSERT_TRUE(remote.IsFetching());
    host->ApplicationQuit.Raise();
    EXPECT_TRUE(canceled);
    ASSERT_TRUE(waiting.IsDone());
    EXPECT_FALSE(waiting.Result());

    // Stopped and started again before the services run, it does not follow the host's quit yet.
    remote.Deinitialize();
    Start();
    engine::Task<std::optional<RemoteValues>> next = remote.FetchRemoteConfigAsync();
    host->ApplicationQuit.Raise();
    // A cancelled fetch would be done at once, as above. This one is still open after the quit and
    // ends normally in the frames that follow.
    EXPECT_FALSE(next.IsDone());
    ASSERT_TRUE(RunUntil([&] { return next.IsDone(); }, 2));
    host->Deinitialize();
    // The host pointer is static and TearDown does not clear it, so the test does.
    Core::EngineHost.reset();
}

} // namespace
} // namespace holdvane

namespace holdvane {
namespace {

TEST_F(RemoteConfigTest, TheServiceTellsOfTheStartAndAnswersAFetchOnceByItsCallbacks) {
    // Set directly because this test starts a service of its own. The fixture's client stays
    // unstarted.
    Core::Config->GetConfigNode<FirebaseRemoteConfigConfigNode>(FirebaseRemoteConfigConfigNode::ConfigKey)
        ->delayFetchUntilConsent = false;
    FirebaseRemoteConfigService service;
    IFirebaseRemoteConfigService& remoteConfig = service;
    engine::Tracked owner;
    int started = 0;
    // Added before Initialize, so the start's event cannot be missed.
    remoteConfig.FirebaseRemoteConfigInitializedSuccessful().Add(&owner, [&] { ++started; });
    int loadingEvents = 0;
    remoteConfig.Implementation().RemoteConfigLoadingSucceeded.Add(&owner,
                                                                   [&](const RemoteValues&) { ++loadingEvents; });
    // Success and failure feed one counter, so a single check for 0 covers both events.
    remoteConfig.Implementation().RemoteConfigLoadingFailed.Add(&owner, [&] { ++loadingEvents; });
    service.Initialize();
    ASSERT_TRUE(RunUntil([&] { return remoteConfig.IsRemoteConfigInitialized(); }, 2));
    EXPECT_EQ(started, 1);

    std::vector<std::optional<RemoteValues>> answers; // none for a failure
    const auto fetch = [&] {
        remoteConfig.FetchRemoteConfig([&](const RemoteValues& values) { answers.emplace_back(values); },
                                       [&] { answers.emplace_back(); });
    };
    fetch();
    ASSERT_TRUE(RunUntil([&] { return !answers.empty(); }, 2));
    ASSERT_TRUE(answers[0]);
    EXPECT_EQ(answers[0]->at("A"), "1");
    Values("{ nope");
    fetch();
    ASSERT_TRUE(RunUntil([&] { return answers.size() == 2; }, 2));
    EXPECT_FALSE(answers[1]) << "a damaged answer is a failure";
    // A second answer to the same fetch would show up in these extra frames.
    RunFrames(2);
    EXPECT_EQ(answers.size(), 2u) << "each fetch is answered once";
    EXPECT_EQ(loadingEvents, 0) << "a fetch with callbacks leaves the loading events quiet";
    service.Deinitialize();
}

TEST_F(RemoteConfigTest, TheStartsHandlerAppliesTheRemotePatchAndGoesOnWhenTheFetchFails) {
    // The patch is JSON kept as text inside the values' JSON, hence the escaped quotes. Its
    // nesting becomes the path usercentrics/ruleSetId in the loaded configuration.
    Values(R"({"CORE_CONFIG_DIFF": "{\"usercentrics\": {\"ruleSetId\": \"remote\"}}"})");
    // Turned on in the loaded configuration before the handler starts, so that the start waits for
    // the fetch.
    Core::Config->GetConfigNode<Velmoran::ServicesFacadeConfigNode>(Velmoran::ServicesFacadeConfigNode::ConfigKey)
        ->waitForRemoteConfig = true;
    int continued = 0;
    {
        // The block ends the first handler before the second one is made, so only one is at work
        // at a time.
        FirebaseRemoteConfigHandler handler;
        handler.Initialize([&] { ++continued; });
        ASSERT_TRUE(RunUntil([&] { return continued > 0; }, 2));
        EXPECT_EQ(Core::Config->GetProperty("usercentrics/ruleSetId")->Value(), "remote");
        handler.Deinitialize({});
    }
    // A failing fetch still lets the start go on, with the configuration as it was.
    engine::Engine::System<platform::DesktopRemoteConfig>().SetOutcome("Fetch", platform::StandInOutcome::Failure);
    FirebaseRemoteConfigHandler handler;
    handler.Initialize([&] { ++continued; });
    // The counter runs on from the first handler, which left it at 1, so only a further call ends
    // the wait.
    ASSERT_TRUE(RunUntil([&] { return continued > 1; }, 2));
    EXPECT_TRUE(log.Contains("Downloading Firebase Remote Config failed."));
    // The patch of the first half is still in place: a failed fetch neither changes the
    // configuration nor takes an earlier patch back.
    EXPECT_EQ(Core::Config->GetProperty("usercentrics/ruleSetId")->Value(), "remote");
    handler.Deinitialize({});
}

TEST_F(RemoteConfigTest, BeforeTheFrameworksHostRunsAnAnswerWaitsForTheNextFrameInOrder) {
    std::vector<int> ran;
    // No host has been set up in this test, so the calls are kept for the next frame instead of
    // running here. One frame runs both, in the order they were handed over.
    RemoteConfigEngineHostHandler::InvokeOnMainThread([&] { ran.push_back(1); });
    RemoteConfigEngineHostHandler::InvokeOnMainThread([&] { ran.push_back(2); });
    EXPECT_TRUE(ran.empty()) << "nothing runs inside the hand-over";
    RunFrames(1);
    EXPECT_EQ(ran, (std::vector<int>{1, 2}));
}

} // namespace
} // namespace holdvane
