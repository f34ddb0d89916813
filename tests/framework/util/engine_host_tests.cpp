/*
 * Starts Core for every test and checks what its engine host service promises: update handlers,
 * delayed calls, routines and the break at a restart, plus a search for components down an object
 * tree. The fixture keeps the started service in host, and a test moves time on by running frames,
 * so the expected counts follow from the number of frames run. Warnings collect in log until
 * taken; the fixture takes those of the start, so that later checks see just their own.
 */
#include "engine/core/time.h"
#include "engine/io/crypto.h"
#include "framework/config/config_tools.h"
#include "framework/core/core.h"
#include "framework/framework_types.h"
#include "framework/offline_config.h"
#include "framework/util/component_search.h"
#include "framework/util/engine_host_service.h"
#include "framework/util/thread_utility.h"
#include "support/engine_test.h"

namespace Velmoran {
namespace {

class EngineHostTest : public engine::EngineTest {
protected:
    void SetUp() override {
        RegisterFrameworkTypes();
        const std::string_view config = R"({"servicesFacade":{"initializeCoreAutomatically":false}})";
        WriteContent("Core/config.json", WithoutOutsideTimeServers(config));
        WriteContent("Core/ConfigHash.txt", engine::Md5Hex(config));
        EngineTest::SetUp();
        Core::Setup();
        // Stays empty if the callback never comes, which the check tells apart from a reported
        // failure. No frame runs in between, so initialization has to finish inside the call.
        std::optional<bool> started;
        Core::Initialize([&](bool success) { started = success; });
        ASSERT_EQ(started, true);
        host = Core::EngineHost;
        ASSERT_TRUE(host);
        log.Take(engine::LogLevel::Warning); // the state machine has no states configured here and rests idle
    }
    void TearDown() override {
        host.reset();
        Core::Reset();
        Config::ConfigTools::ResetConfigCache();
        EngineTest::TearDown();
    }
    static engine::Routine Counting(int* steps) {
        while (true) {
            ++*steps;
            co_await engine::NextFrame();
        }
    }
    static engine::Routine Frames(int count) {
        for (int i = 0; i < count; ++i)
            co_await engine::NextFrame();
    }
    std::shared_ptr<IEngineHostService> host;
};

TEST_F(EngineHostTest, WorkQueuedDuringTheUpdateRunsInTheSameFrame) {
    engine::Tracked owner;
    std::vector<std::string> order;
    bool posted = false;
    host->Update.Add(&owner, [&] {
        order.push_back("update");
        // Posts from a second thread, and only in the first update. The join makes sure the work
        // is queued before the handler returns, so a missing "queued" would mean that it was put
        // off to a later frame.
        if (!std::exchange(posted, true))
            std::thread([&] { ThreadUtility::ExecuteOnMainThread([&] { order.push_back("queued"); }); }).join();
    });
    RunFrames(1);
    EXPECT_EQ(order, (std::vector<std::string>{"update", "queued"}));
}

TEST_F(EngineHostTest, DelayedCallsFollowTheirClock) {
    int game = 0;
    int real = 0;
    const auto gameCall = std::make_shared<std::function<void()>>([&] { ++game; });
    const auto realCall = std::make_shared<std::function<void()>>([&] { ++real; });
    // At scale 0 the game clock stands still, so 90 frames fire just the realtime call. Once the
    // scale is 1 again, the waiting game call fires within 70 frames.
    engine::Time::SetScale(0);
    host->InvokeAfter(gameCall, 1);
    host->InvokeAfterRealtime(realCall, 1);
    RunFrames(90);
    EXPECT_EQ(game, 0);
    EXPECT_EQ(real, 1);
    engine::Time::SetScale(1);
    RunFrames(70);
    EXPECT_EQ(game, 1);

    // Both timers share one pointer, and the cancel reaches the second. The first still fires,
    // taking game from 1 to 2, after which the next cancel finds nothing and warns.
    host->InvokeAfter(gameCall, 0.5f);
    host->InvokeAfter(gameCall, 0.5f);
    host->CancelInvokeAfter(gameCall);
    RunFrames(40);
    EXPECT_EQ(game, 2); // the first timer was replaced, not cancelled
    host->CancelInvokeAfter(gameCall);
    EXPECT_THAT(log.Take(engine::LogLevel::Warning),
                ::testing::ElementsAre("Could not find delegate. Impossible to cancel invokation."));
}

TEST_F(EngineHostTest, AStoppedRoutineNeverCallsBack) {
    int steps = 0;
    int finished = 0;
    const engine::Routine endless = Counting(&steps);
    host->StartRoutine(endless, [&](engine::Routine) { ++finished; });
    RunFrames(3);
    EXPECT_GT(steps, 0);
    host->StopRoutine(endless);
    RunFrames(3);
    EXPECT_EQ(finished, 0);

    const engine::Routine shortOne = Frames(2);
    host->StartRoutine(shortOne, [&](engine::Routine) { ++finished; });
    RunFrames(4);
    EXPECT_EQ(finished, 1);
}

TEST_F(EngineHostTest, HandlersDoNotSurviveARestart) {
    engine::Tracked owner;
    int updates = 0;
    host->Update.Add(&owner, [&] { ++updates; });
    RunFrames(1);
    EXPECT_EQ(updates, 1);
    bool restarted = false;
    Core::Deinitialize([&] {
        Core::Initialize();
        restarted = true;
    });
    ASSERT_TRUE(RunUntil([&] { return restarted; })); // the state machine's shutdown takes frames
    // Read after the restart, because the old service may still have raised updates during the
    // shutdown frames. From here on the count must stand still.
    const int beforeRestart = updates;
    RunFrames(2);
    EXPECT_EQ(updates, beforeRestart);
    EXPECT_TRUE(Core::EngineHost);
    EXPECT_NE(Core::EngineHost, host);
    EXPECT_FALSE(host->StartRoutine(Frames(1)));
}

TEST_F(EngineHostTest, FirstComponentsAreTheNearestDownEachBranch) {
    engine::SceneObject& root = engine::SceneObject::Create("root");
    auto& own = root.AddComponent<ComponentWatcher>();
    engine::SceneObject& near = engine::SceneObject::Create("near", root.GetTransform());
    const auto& nearWatcher = near.AddComponent<ComponentWatcher>();
    // Hidden behind near, whose own watcher ends the search in that branch. The object called
    // empty has none, so the search goes on through it to below; the watcher on root, where the
    // search starts, is left out.
    engine::SceneObject::Create("deeper", near.GetTransform()).AddComponent<ComponentWatcher>();
    engine::SceneObject& empty = engine::SceneObject::Create("empty", root.GetTransform());
    const auto& below = engine::SceneObject::Create("below", empty.GetTransform()).AddComponent<ComponentWatcher>();
    const auto found = GetFirstComponents<ComponentWatcher>(own);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].Get(), &nearWatcher);
    EXPECT_EQ(found[1].Get(), &below);
}

} // namespace
} // namespace Velmoran
