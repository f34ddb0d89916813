/*
 * Checks the Worker queue with tasks that show or hide a named window and note it in a journal. A
 * registered task starts at once when nothing runs and no lock is held; otherwise it waits, and
 * opposite or equal tasks in the queue are dropped by way of WouldCancel and IsTheSameAs. A task
 * that is not instant stays current until the test calls Success, which keeps others waiting.
 * SetUp starts Core, and TearDown drops the worker before Core is reset.
 */
#include "engine/io/crypto.h"
#include "framework/config/config_tools.h"
#include "framework/core/core.h"
#include "framework/core/worker.h"
#include "framework/framework_types.h"
#include "framework/offline_config.h"
#include "support/engine_test.h"

namespace Velmoran::Worker {
namespace {

/// Shows or hides a window; it finishes when the test says so, unless it finishes at once.
struct WindowTask : Task {
    WindowTask(std::vector<std::string>& journal, std::string window, bool show, bool instant = true)
        : journal(journal), window(std::move(window)), show(show), instant(instant) {}

    // An instant task succeeds within Execute, so it is finished when Execute returns; its journal
    // entry is written before that.
    void Execute() override {
        Task::Execute();
        journal.push_back((show ? "show " : "hide ") + window);
        if (instant)
            Success();
    }
    bool IsValidTask() const override { return valid; }
    bool WouldCancel(const Task& task) const override {
        // A task of another type gives null here and so never cancels. Opposite actions on one
        // window do, whichever came first: show shop and hide shop, or the reverse.
        const auto* other = dynamic_cast<const WindowTask*>(&task);
        return other && other->window == window && other->show != show;
    }
    bool IsTheSameAs(const Task& task) const override {
        const auto* other = dynamic_cast<const WindowTask*>(&task);
        return other && other->window == window && other->show == show;
    }

    // Refers to the fixture's journal, which has to outlive the tasks; the fixture declares it
    // before the worker, so it is destroyed after it.
    std::vector<std::string>& journal;
    std::string window;
    bool show;
    bool instant;
    bool valid = true;
};

class WorkerTest : public engine::EngineTest {
protected:
    void SetUp() override {
        RegisterFrameworkTypes();
        const std::string_view config = R"({"servicesFacade":{"initializeCoreAutomatically":false}})";
        WriteContent("Core/config.json", WithoutOutsideTimeServers(config));
        WriteContent("Core/ConfigHash.txt", engine::Md5Hex(config));
        EngineTest::SetUp();
        Core::Setup();
        std::optional<bool> started;
        Core::Initialize([&](bool success) { started = success; });
        ASSERT_TRUE(RunUntil([&] { return started.has_value(); }, 2));
    }
    void TearDown() override {
        worker.reset();
        Core::Reset();
        Config::ConfigTools::ResetConfigCache();
        EngineTest::TearDown();
    }
    std::shared_ptr<WindowTask> Make(std::string window, bool show, bool instant = true) {
        return std::make_shared<WindowTask>(journal, std::move(window), show, instant);
    }

    std::vector<std::string> journal;
    std::unique_ptr<Worker<WindowTask>> worker = std::make_unique<Worker<WindowTask>>();
};

TEST_F(WorkerTest, RunsOneAfterAnotherAndDropsWhatCancelsOut) {
    auto slow = Make("menu", true, false);
    EXPECT_TRUE(worker->RegisterTask(slow));
    EXPECT_EQ(journal, std::vector<std::string>{"show menu"});
    EXPECT_FALSE(worker->RegisterTask(Make("menu", true))) << "the same as the running one, with nothing waiting";

    // While the menu shows: shop shown then hidden cancel out; A, B, A leaves the last A.
    worker->RegisterTask(Make("shop", true));
    worker->RegisterTask(Make("shop", false));
    worker->RegisterTask(Make("map", true));
    worker->RegisterTask(Make("bag", true));
    worker->RegisterTask(Make("map", true));
    const auto waiting = worker->Tasks().back();
    // Registering the very object that waits is an error. An equal but separate task, like the
    // second map above, is not: it replaces the earlier one.
    EXPECT_FALSE(worker->RegisterTask(waiting));
    EXPECT_THAT(log.Take(engine::LogLevel::Error), ::testing::ElementsAre("Task already registered!"));

    RunFrames(3);
    EXPECT_EQ(journal.size(), 1u) << "the next waits for the running one";
    slow->Success();
    // The waiting map is instant, so it starts and finishes within these frames and no task is
    // current afterwards.
    RunFrames(3);
    EXPECT_EQ(journal, (std::vector<std::string>{"show menu", "show map"}));
    EXPECT_FALSE(worker->CurrentTask());
}

TEST_F(WorkerTest, LocksHoldBackTheNextStart) {
    worker->Lock();
    // Locks are counted: two of them need two unlocks, so after the first unlock the journal is
    // still empty.
    worker->Lock();
    worker->RegisterTask(Make("menu", true));
    auto invalid = Make("shop", true);
    // An invalid task ends as Aborted without its Execute being run, so the journal stays at the
    // one entry for menu.
    invalid->valid = false;
    worker->RegisterTask(invalid);
    worker->Unlock();
    RunFrames(2);
    EXPECT_TRUE(journal.empty());
    worker->Unlock();
    EXPECT_EQ(journal, std::vector<std::string>{"show menu"}) << "started within the last unlock";
    RunFrames(2);
    EXPECT_EQ(invalid->CurrentState, Task::State::Aborted);
    EXPECT_EQ(journal.size(), 1u);
    worker->Unlock(); // not locked: nothing
    EXPECT_EQ(worker->LockDepth(), 0);
}

TEST_F(WorkerTest, RemovesOnlyWaitingTasks) {
    // Not instant, so it keeps running and the next two have to wait.
    worker->RegisterTask(Make("menu", true, false));
    worker->RegisterTask(Make("shop", true));
    worker->RegisterTask(Make("map", true));
    worker->RemoveTask([](const WindowTask& task) { return task.window == "shop"; });
    ASSERT_EQ(worker->Tasks().size(), 1u);
    // Clearing empties the queue, here of map, but leaves the running task alone: menu stays
    // current.
    worker->ClearTasks();
    EXPECT_TRUE(worker->Tasks().empty());
    EXPECT_EQ(worker->CurrentTask()->window, "menu");
}

} // namespace
} // namespace Velmoran::Worker
