#pragma once

#include "engine/core/ref.h"

#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <string_view>

namespace engine {

namespace detail {
struct RoutineState;
class RoutinePromise;

/// The object that a coroutine is a method of, if it is tracked.
template <class First, class... Rest>
LifeToken CoroutineOwner(First& first, Rest&...) {
    if constexpr (std::is_convertible_v<First*, const Tracked*>)
        return static_cast<const Tracked&>(first).Life();
    else
        return {};
}
inline LifeToken CoroutineOwner() {
    return {};
}
} // namespace detail

/// What a routine waits for. Made by `NextFrame`, `Seconds` and the other functions below.
struct Wait {
    enum class Kind { Frame, EndOfFrame, PhysicsStep, GameTime, RealTime };

    Kind kind = Kind::Frame;
    double until = 0;
};

/// A procedure that runs over several frames, and the shared handle by which it is started, stopped and awaited.
///
/// Nothing runs until it is started (`Component::StartRoutine`), awaited or stepped by hand. Inside one:
///  - `co_await` a wait (`NextFrame()`, `Seconds(2)`, `Until(...)`), a `Task`, or another routine. One that is running
///    elsewhere is waited for; any other runs nested, as a part of this one.
///  - `co_yield` a number, for schedulers that step routines by hand. To the engine that is one frame.
///
/// A method of a tracked object ends when that object dies, wherever it runs. Take parameters by value, and never
/// make a capturing lambda a routine. Keep each `co_await` a statement of its own, and name any operand that has a
/// destructor (a string, a lambda holding a `shared_ptr`) in a variable first: GCC 12 destroys such temporaries twice.
class Routine {
public:
    using promise_type = detail::RoutinePromise;

    Routine() = default;

    /// Runs to the next wait, whatever it was waiting for; false once finished. Throws what the body throws.
    bool Step() const;
    /// The number last given to `co_yield`; 0 before that and after any other wait.
    float Yielded() const;

    /// Takes it off its host. Starting it again resumes it where it was.
    void Stop() const;
    /// For a scheduler other than the engine's that steps the routine itself: from now on it counts as running on
    /// `host`, so that `IsRunning` holds until `Stop` is called on any handle of it, or the host goes, and the host
    /// can see that. Taking a routine that already runs on that host again changes nothing.
    void RunOn(const Tracked& host) const;
    bool IsRunning() const;
    bool IsFinished() const;

    /// The unqualified name of its function.
    std::string_view Name() const;

    explicit operator bool() const { return state != nullptr; }
    bool operator==(const Routine&) const = default;
    std::size_t Hash() const { return std::hash<const void*>{}(state.get()); }

private:
    friend class detail::RoutinePromise;
    friend class RoutineScheduler;
    friend struct detail::RoutineState;

    explicit Routine(std::shared_ptr<detail::RoutineState> state) : state(std::move(state)) {}

    std::shared_ptr<detail::RoutineState> state;
};

inline Wait NextFrame() {
    return {Wait::Kind::Frame};
}
/// After this frame has been drawn.
inline Wait EndOfFrame() {
    return {Wait::Kind::EndOfFrame};
}
/// After the next physics step has been simulated.
inline Wait NextPhysicsStep() {
    return {Wait::Kind::PhysicsStep};
}
/// Game time, counted from this call. At least one frame passes.
Wait Seconds(float duration);
/// The same, ignoring the time scale.
Wait RealSeconds(float duration);

/// Waits until `condition` holds, asking once a frame; not at all when it holds already.
Routine Until(std::function<bool()> condition);
Routine While(std::function<bool()> condition);

template <class T>
class Task;

namespace detail {

class RoutinePromise {
public:
    template <class... Parameters>
    explicit RoutinePromise(Parameters&... parameters) : owner(CoroutineOwner(parameters...)) {}

    Routine get_return_object(const char* function = __builtin_FUNCTION());
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { error = std::current_exception(); }

    /// Hands a nested routine's exception on to the one that awaited it.
    struct NestedAwaiter : std::suspend_always {
        RoutinePromise* promise;
        void await_resume() const { promise->RethrowError(); }
    };

    std::suspend_always yield_value(float value);
    std::suspend_always await_transform(Wait wait);
    NestedAwaiter await_transform(const Routine& other);
    /// Only waits; the outcome is read from the task afterwards.
    template <class T>
    NestedAwaiter await_transform(const Task<T>& task) {
        return await_transform(Until([task] { return task.IsDone(); }));
    }

private:
    friend struct RoutineState;

    void RethrowError();

    LifeToken owner;
    RoutineState* state = nullptr;
    std::exception_ptr error;
};

} // namespace detail
} // namespace engine

template <>
struct std::hash<engine::Routine> {
    std::size_t operator()(const engine::Routine& routine) const noexcept { return routine.Hash(); }
};
