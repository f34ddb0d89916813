#pragma once

#include "engine/core/routine.h"

#include <optional>
#include <variant>
#include <vector>

namespace engine {

/// Thrown where a cancelled task is awaited or read. A task that lets it escape is cancelled in turn, silently.
class TaskCancelled : public std::runtime_error {
public:
    TaskCancelled() : runtime_error("the task was cancelled") {}
};

/// A shared flag by which work is called off. Copies stand for the same flag, and workers may read it.
class Cancellation {
public:
    void Cancel() const { flag->store(true); }
    bool IsCancelled() const { return flag->load(); }
    void ThrowIfCancelled() const {
        if (IsCancelled())
            throw TaskCancelled();
    }

private:
    std::shared_ptr<std::atomic<bool>> flag = std::make_shared<std::atomic<bool>>(false);
};

namespace detail {

struct TaskCore {
    bool done = false;
    bool errorSeen = false;
    std::exception_ptr error;
    std::vector<std::function<void()>> continuations;

    /// Logs a failure that nobody looked at.
    ~TaskCore();
    void Complete();
    void Then(std::function<void()> continuation);
    void RethrowError();
};

template <class T>
struct TaskState : TaskCore {
    std::optional<std::conditional_t<std::is_void_v<T>, std::monostate, T>> value;
};

/// Resumes `frame` when `awaited` is done. The frame is destroyed instead when its owner has died by then.
void ResumeAfter(TaskCore& awaited, std::coroutine_handle<> frame, LifeToken owner);

template <class T>
class TaskPromise;

} // namespace detail

/// The outcome of work that finishes later on the main thread, and a coroutine type that can await other tasks.
///
/// Unlike a routine it starts when called, needs no host, and gives a result. A method of a tracked object is
/// cancelled at its next resumption once that object has died. The rules for a routine's parameters apply here too.
template <class T = void>
class Task {
public:
    using promise_type = detail::TaskPromise<T>;

    explicit Task(std::shared_ptr<detail::TaskState<T>> state) : state(std::move(state)) {}

    bool IsDone() const { return state->done; }
    bool Succeeded() const { return state->done && !state->error; }

    /// Of a task that is done. Throws what it failed with.
    T Result() const {
        state->RethrowError();
        if constexpr (!std::is_void_v<T>)
            return state->value.value();
    }

    /// Calls back once it is done, however it ended; at once if it is.
    void Then(std::function<void()> continuation) const { state->Then(std::move(continuation)); }

private:
    template <class>
    friend class detail::TaskPromise;

    std::shared_ptr<detail::TaskState<T>> state;
};

/// The producing end of a task, for turning a callback into one. Only its first completion counts.
template <class T = void>
class TaskSource {
public:
    Task<T> GetTask() const { return Task<T>(state); }

    template <class... Value>
    void Succeed(Value&&... value) const {
        if (state->done)
            return;
        state->value.emplace(std::forward<Value>(value)...);
        GetTaskState()->Complete();
    }
    void Fail(std::exception_ptr error) const {
        if (state->done)
            return;
        state->error = std::move(error);
        GetTaskState()->Complete();
    }
    void Cancel() const { Fail(std::make_exception_ptr(TaskCancelled())); }

private:
    /// A copy, since a continuation may destroy this source.
    std::shared_ptr<detail::TaskState<T>> GetTaskState() const { return state; }

    std::shared_ptr<detail::TaskState<T>> state = std::make_shared<detail::TaskState<T>>();
};

/// Succeeds after that much real time, in a later frame; is cancelled in the frame after `cancellation` is.
Task<> Delay(float seconds, Cancellation cancellation = {});

/// Gives the index of the first of the tasks to be done.
template <class... Results>
Task<int> WhenAny(const Task<Results>&... tasks) {
    const TaskSource<int> first;
    int index = 0;
    (tasks.Then([first, own = index++] { first.Succeed(own); }), ...);
    return first.GetTask();
}

namespace detail {

template <class T>
struct TaskReturn {
    TaskSource<T> source;
    void return_value(T value) { source.Succeed(std::move(value)); }
};

template <>
struct TaskReturn<void> {
    TaskSource<> source;
    void return_void() { source.Succeed(); }
};

template <class T>
class TaskPromise : public TaskReturn<T> {
public:
    template <class... Parameters>
    explicit TaskPromise(Parameters&... parameters) : owner(CoroutineOwner(parameters...)) {}
    ~TaskPromise() { this->source.Cancel(); }

    Task<T> get_return_object() { return this->source.GetTask(); }
    std::suspend_never initial_suspend() noexcept { return {}; }
    std::suspend_never final_suspend() noexcept { return {}; }
    void unhandled_exception() { this->source.Fail(std::current_exception()); }

    template <class Result>
    struct Awaiter {
        const Task<Result>& task;
        LifeToken owner;

        bool await_ready() const { return task.IsDone(); }
        void await_suspend(std::coroutine_handle<> frame) const { ResumeAfter(*task.state, frame, owner); }
        Result await_resume() const { return task.Result(); }
    };

    template <class Result>
    Awaiter<Result> await_transform(const Task<Result>& task) {
        return {task, owner};
    }

private:
    LifeToken owner;
};

/// Cancels the tasks that still wait, when the engine stops.
void CancelWaitingTasks();
/// Cancels the waiting tasks whose owner has died, so that their locals go while what they point to still exists.
void EndOrphanedTasks();

} // namespace detail
} // namespace engine
