#pragma once

#include "engine/core/log.h"
#include "engine/core/routine.h"
#include "framework/core/core.h"
#include "framework/util/semaphore.h"

#include <algorithm>
#include <functional>
#include <list>
#include <memory>

namespace Velmoran::Worker {

/// One step of work that a `Worker` runs after the one before has finished, such as showing or hiding a window.
class Task {
public:
    enum class State : std::int32_t { Idle = 0, Running = 1, Succeded = 2, Failed = 3, Aborted = 4 };

    virtual ~Task() = default;

    /// Starts the work; a derived task calls `Success` or `Fail` when it is done, now or in a later frame.
    virtual void Execute() { CurrentState = State::Running; }
    virtual void Abort() { CurrentState = State::Aborted; }
    /// False once the task has become pointless; it is then aborted in place of running.
    virtual bool IsValidTask() const { return true; }
    /// Whether this task, queued right after `task`, undoes it, so that neither need run.
    virtual bool WouldCancel(const Task& task) const = 0;
    virtual bool IsTheSameAs(const Task& task) const = 0;

    void Success() { CurrentState = State::Succeded; }
    void Fail() { CurrentState = State::Failed; }
    bool IsFinished() const { return CurrentState > State::Running; }

    State CurrentState = State::Idle;
};

/// Runs its tasks one at a time, in order, on the engine host's routines. Before each start it drops a task together
/// with the one that undoes it, and the first two of A, B, A. While locked it starts nothing new; the running task
/// goes on. Main thread only; the worker must outlive nothing that it runs, as it stops its routine when it goes.
template <class T = Task>
class Worker {
public:
    using TaskPointer = std::shared_ptr<T>;

    Worker() = default;
    Worker(const Worker&) = delete;
    Worker& operator=(const Worker&) = delete;
    ~Worker() { routine.Stop(); }

    /// Refuses, without a word, a task that repeats the running one while nothing waits, and with an error one that
    /// is already waiting.
    bool RegisterTask(TaskPointer newTask) {
        if (currentTask && tasks.empty() && currentTask->IsTheSameAs(*newTask))
            return false;
        if (std::find(tasks.begin(), tasks.end(), newTask) != tasks.end()) {
            engine::LogError("Task already registered!");
            return false;
        }
        tasks.push_back(std::move(newTask));
        TryRun();
        return true;
    }
    /// Only waiting tasks; the running one goes on.
    void RemoveTask(const std::function<bool(const T&)>& predicate) {
        tasks.remove_if([&](const TaskPointer& task) { return predicate(*task); });
    }
    void ClearTasks() { tasks.clear(); }

    void Lock() { semaphore.Raise(); }
    /// Releasing the last lock starts the next task within the call.
    void Unlock() {
        if (!IsLocked())
            return;
        semaphore.Release();
        if (!IsLocked())
            TryRun();
    }

    const std::list<TaskPointer>& Tasks() const { return tasks; }
    std::int32_t LockDepth() const { return semaphore.Value(); }
    bool IsLocked() const { return semaphore.Value() > 0; }
    const TaskPointer& CurrentTask() const { return currentTask; }

private:
    void TryRun() {
        // The routine's first step runs inside the start, where a task may register another.
        if (IsLocked() || starting || routine.IsRunning() || !Core::EngineHost)
            return;
        starting = true;
        routine = Core::EngineHost->StartRoutine(Process(this));
        starting = false;
    }

    static engine::Routine Process(Worker* self) {
        while (!self->tasks.empty()) {
            while (self->IsLocked())
                co_await engine::NextFrame();
            if (!self->TakeNext())
                break;
            TaskPointer task = self->currentTask;
            if (task->IsValidTask()) {
                task->Execute();
                while (!task->IsFinished())
                    co_await engine::NextFrame();
            } else {
                task->Abort();
            }
            self->currentTask = nullptr;
        }
    }

    bool TakeNext() {
        currentTask = nullptr;
        RemoveCancellingPairs();
        RemoveRepeats();
        if (tasks.empty())
            return false;
        currentTask = std::move(tasks.front());
        tasks.pop_front();
        return true;
    }

    void RemoveCancellingPairs() {
        for (auto first = tasks.begin(); first != tasks.end() && std::next(first) != tasks.end();) {
            const auto second = std::next(first);
            if ((*second)->WouldCancel(**first)) {
                tasks.erase(first, std::next(second));
                first = tasks.begin();
            } else {
                first = second;
            }
        }
    }

    void RemoveRepeats() {
        for (auto first = tasks.begin(); first != tasks.end();) {
            const auto second = std::next(first);
            const auto third = second == tasks.end() ? tasks.end() : std::next(second);
            if (third == tasks.end())
                return;
            if ((*third)->IsTheSameAs(**first)) {
                tasks.erase(first, third);
                first = tasks.begin();
            } else {
                ++first;
            }
        }
    }

    Semaphore semaphore;
    std::list<TaskPointer> tasks;
    engine::Routine routine;
    bool starting = false;
    TaskPointer currentTask;
};

} // namespace Velmoran::Worker
