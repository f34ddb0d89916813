/*
 * Drives PrepareAsync with a provider whose answers the tests control, and checks when the
 * returned task finishes and whether it holds the provider or null. The fixture writes a
 * configuration with a 500 ms limit, starts the engine and then Core, and undoes this after each
 * test. A test calls Prepare, lets the provider report a state, or lets time pass, and then runs
 * frames so that the waiting task can go on. Log lines tell apart the outcomes that all give null.
 */
#include "ads/core/advertisements_config_node.h"
#include "ads/core/advertisements_extensions.h"
#include "engine/io/crypto.h"
#include "framework/config/config.h"
#include "framework/config/config_tools.h"
#include "framework/core/core.h"
#include "game_types.h"
#include "support/engine_test.h"

#include <gmock/gmock.h>

#include <stdexcept>

namespace Velmoran::Advertisements {
namespace {

/// A provider whose loading the test finishes by hand.
class HandProvider : public StateEventBase, public IAdUnitProvider<IRewardedAdResult> {
public:
    int prepares = 0;
    // Kept apart from the state so that a test can make the provider ready without announcing it.
    bool ready = false;
    // When set, Prepare reports this state before it returns, so the answer is there before any
    // frame runs.
    std::optional<AdState> answerAtOnce;
    bool throwOnPrepare = false;

    // The flag is updated before SetState notifies, so a subscriber that asks IsReady during the
    // notification gets the answer that fits the new state.
    void Report(AdState state) {
        ready = state == AdState::Ready;
        SetState(state);
    }

    // Both base classes have State and StateChanged; forwarding to StateEventBase gives a caller
    // through the ad interface the same state and event that SetState works on.
    AdState State() const override { return StateEventBase::State(); }
    engine::Event<AdState>& StateChanged() override { return StateEventBase::StateChanged(); }
    std::shared_ptr<IRewardedAdResult> CurrentResult() const override { return nullptr; }
    void Initialize() override {}
    void Deinitialize() override {}
    // The call is counted before a possible throw. Preparing is announced first and an immediate
    // answer second, so subscribers hear the two states in their usual order.
    void Prepare(const std::string&) override {
        ++prepares;
        if (throwOnPrepare)
            throw std::runtime_error("no network");
        SetState(AdState::Preparing);
        if (answerAtOnce)
            Report(*answerAtOnce);
    }
    void Show(const std::string&) override {}
    bool IsReady() const override { return ready; }
    double ExpectedRevenue() const override { return 0; }
    std::string TypeName() const override { return "HandProvider"; }

protected:
    std::string LogName() const override { return "HandProvider"; }
};

using Task = engine::Task<std::shared_ptr<IAdUnitProvider<IRewardedAdResult>>>;

class PrepareAsyncTest : public engine::EngineTest {
protected:
    // The configuration has to be in place before Core::Setup, since the tests expect its 500 ms
    // limit.
    void SetUp() override {
        holdvane::RegisterGameTypes();
        const std::string config = R"({"servicesFacade": {"initializeCoreAutomatically": false},
            "AdvertisementsConfigNode": {"timeoutPrepareAfterMs": 500}})";
        WriteContent("Core/config.json", config);
        // The hash is taken over the same string that was written, so an edit to the JSON above
        // keeps the two files matched.
        WriteContent("Core/ConfigHash.txt", engine::Md5Hex(config));
        EngineTest::SetUp();
        Core::Setup();
    }
    void TearDown() override {
        Core::Reset();
        // The cache outlives a Core reset unless it is dropped here, and the next test would then
        // start from this one's configuration.
        Config::ConfigTools::ResetConfigCache();
        EngineTest::TearDown();
    }
    Task Prepare(engine::Cancellation cancellation = {}) {
        return AdvertisementsExtensions::PrepareAsync<IRewardedAdResult>(provider, "videoForCoins", cancellation);
    }
    // IsDone is tested first, so Result is read from a finished task only.
    bool GaveProvider(const Task& task) const { return task.IsDone() && task.Result() == provider; }
    bool GaveNothing(const Task& task) const { return task.IsDone() && task.Result() == nullptr; }

    std::shared_ptr<HandProvider> provider = std::make_shared<HandProvider>();
};

TEST_F(PrepareAsyncTest, AReadyProviderIsNotAskedAgain) {
    provider->ready = true;
    EXPECT_TRUE(GaveProvider(Prepare()));
    EXPECT_EQ(provider->prepares, 0);
    // A null provider gives a finished task with null, without an exception.
    EXPECT_TRUE(GaveNothing(AdvertisementsExtensions::PrepareAsync<IRewardedAdResult>(nullptr, "x")));
}

TEST_F(PrepareAsyncTest, OnlyAReadyStateGivesTheProvider) {
    struct Case {
        AdState answer;
        bool gives;
        std::string_view line;
    };
    for (const Case& c : {Case{AdState::Ready, true, "Prepare SUCCESS for IRewardedAdResult, provider: HandProvider"},
                          Case{AdState::PrepareFailed, false, "Prepare FAILED for HandProvider, state:PrepareFailed"},
                          Case{AdState::Showing, false, "didn't result with provider HandProvider  being ready"}}) {
        SCOPED_TRACE(AdStateName(c.answer));
        provider = std::make_shared<HandProvider>();
        const Task task = Prepare();
        // Prepare has already announced Preparing, and that state must not end the wait.
        EXPECT_FALSE(task.IsDone());
        // Showing ends the wait as PrepareFailed does, because Report leaves the ready flag false
        // for both; only the log line differs.
        provider->Report(c.answer);
        RunFrames(2);
        EXPECT_EQ(GaveProvider(task), c.gives);
        EXPECT_EQ(GaveNothing(task), !c.gives);
        EXPECT_TRUE(log.Contains(c.line));
    }
    EXPECT_EQ(AdvertisementsExtensions::TimeoutDelay(), 500) << "taken from the configuration";
}

TEST_F(PrepareAsyncTest, TheTimeLimitEndsTheWait) {
    const Task late = Prepare();
    // 0.3 s is short of the 500 ms limit; with the 0.4 s below the wait totals 0.7 s and passes
    // it.
    RunSeconds(0.3f);
    EXPECT_FALSE(late.IsDone());
    // No event fires here, so the provider can be found ready only by asking IsReady when the time
    // is up.
    provider->ready = true; // ready without a state change yet
    RunSeconds(0.4f);
    EXPECT_TRUE(GaveProvider(late));

    provider = std::make_shared<HandProvider>();
    const Task never = Prepare();
    RunSeconds(0.7f);
    EXPECT_TRUE(GaveNothing(never));
    EXPECT_TRUE(log.Contains("Prepare TIMEOUT after 500 for IRewardedAdResult, provider: HandProvider"));
    provider->Report(AdState::Ready); // a late answer fills nobody's wait
}

TEST_F(PrepareAsyncTest, ACancelledOrBrokenPreparationGivesNothing) {
    // Const is no obstacle to Cancel, and the task sees the request through the argument it was
    // given.
    const engine::Cancellation cancellation;
    const Task called = Prepare(cancellation);
    cancellation.Cancel();
    RunFrames(3);
    EXPECT_TRUE(GaveNothing(called));
    EXPECT_TRUE(log.Contains("Cancellation requested  IRewardedAdResult, provider: HandProvider"));
    // The state change after the cancellation still reaches the handler, which logs the request
    // instead of filling the finished task.
    provider->Report(AdState::Ready);
    EXPECT_TRUE(log.Contains("[Advertisements:OnProviderStateChanged] Cancellation requested IRewardedAdResult"));

    provider = std::make_shared<HandProvider>();
    provider->throwOnPrepare = true;
    // The exception does not escape to the caller: it becomes an error line and a null result.
    EXPECT_TRUE(GaveNothing(Prepare()));
    EXPECT_THAT(log.Take(engine::LogLevel::Error),
                ::testing::Contains(::testing::HasSubstr("Exception in PrepareAsync: no network")));
}

TEST_F(PrepareAsyncTest, NoTimeMeansOnlyAnAnswerDuringPrepareCounts) {
    // The limit is changed in the live configuration node, after Core has loaded it.
    Core::Config->GetConfigNode<AdvertisementsConfigNode>(AdvertisementsConfigNode::ConfigKey)->timeoutPrepareAfterMs =
        0;
    provider->answerAtOnce = AdState::Ready;
    EXPECT_TRUE(GaveProvider(Prepare()));
    provider = std::make_shared<HandProvider>();
    // No frames are run before the check: with a limit of 0 and no answer during Prepare, the task
    // is already finished with null.
    EXPECT_TRUE(GaveNothing(Prepare()));
}

TEST_F(PrepareAsyncTest, ARestartOfTheGameTakesTheTimeFromTheNewConfiguration) {
    const Task first = Prepare();
    // Reading the limit here makes sure the first value was in use, so one kept across the restart
    // would show up as 500 below.
    EXPECT_EQ(AdvertisementsExtensions::TimeoutDelay(), 500);
    provider->Report(AdState::Ready);
    RunFrames(2);
    EXPECT_TRUE(GaveProvider(first));
    // The restart follows the fixture's order: Core is reset and the cache dropped before the new
    // files are written, and the engine starts before Core does.
    Core::Reset();
    Config::ConfigTools::ResetConfigCache();
    const std::string config = R"({"servicesFacade": {"initializeCoreAutomatically": false},
        "AdvertisementsConfigNode": {"timeoutPrepareAfterMs": 700}})";
    WriteContent("Core/config.json", config);
    WriteContent("Core/ConfigHash.txt", engine::Md5Hex(config));
    StartEngine();
    Core::Setup();
    provider = std::make_shared<HandProvider>();
    const Task second = Prepare();
    EXPECT_EQ(AdvertisementsExtensions::TimeoutDelay(), 700);
    provider->Report(AdState::Ready);
    RunFrames(2);
    EXPECT_TRUE(GaveProvider(second));
}

} // namespace
} // namespace Velmoran::Advertisements
