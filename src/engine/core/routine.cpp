#include "engine/core/routine.h"

#include "engine/core/log.h"
#include "engine/core/main_thread.h"
#include "engine/core/routine_scheduler.h"
#include "engine/core/time.h"

#include <utility>

namespace engine {
namespace detail {

struct RoutineState {
    std::coroutine_handle<RoutinePromise> frame; ///< Null once finished.
    std::string_view name;
    Wait wait;
    float yielded = 0;
    Routine nested;

    LifeToken host;        ///< Unset while it runs on no scheduler.
    std::uint32_t run = 0; ///< Counts its starts and stops.
    int waitingSinceFrame = 0;
    bool stepping = false;

    ~RoutineState() { Finish(); }

    bool IsOrphaned() const { return frame.promise().owner.IsSet() && !frame.promise().owner.IsAlive(); }
    const RoutineState& Innermost() const { return nested ? nested.state->Innermost() : *this; }

    void Finish() {
        nested = {};
        if (frame)
            std::exchange(frame, nullptr).destroy();
    }

    /// `root` is the outermost routine: once that is stopped, none of those nested in it may go on.
    bool Step(const RoutineState& root) {
        if (stepping || !frame)
            return stepping;
        const std::uint32_t rootRun = root.run;
        while (!IsOrphaned()) {
            stepping = true;
            const bool resumes = (!nested || !StepNested(root)) && root.run == rootRun && !IsOrphaned();
            if (resumes)
                frame.resume();
            stepping = false;

            if (frame.done())
                break;
            if (!resumes || !nested)
                return true;
        }
        const std::exception_ptr error = std::exchange(frame.promise().error, nullptr);
        Finish();
        if (error)
            std::rethrow_exception(error);
        return false;
    }

    bool StepNested(const RoutineState& root) {
        try {
            if (nested.state->Step(root))
                return true;
        } catch (...) {
            frame.promise().error = std::current_exception();
        }
        nested = {};
        return false;
    }
};

Routine RoutinePromise::get_return_object(const char* function) {
    auto shared = std::make_shared<RoutineState>();
    shared->frame = std::coroutine_handle<RoutinePromise>::from_promise(*this);
    shared->name = function;
    state = shared.get();
    return Routine(std::move(shared));
}

std::suspend_always RoutinePromise::yield_value(float value) {
    state->wait = NextFrame();
    state->yielded = value;
    return {};
}

std::suspend_always RoutinePromise::await_transform(Wait wait) {
    state->wait = wait;
    state->yielded = 0;
    return {};
}

RoutinePromise::NestedAwaiter RoutinePromise::await_transform(const Routine& other) {
    await_transform(NextFrame());
    state->nested = other && !other.IsRunning() ? other : While([other] { return other.IsRunning(); });
    return {{}, this};
}

void RoutinePromise::RethrowError() {
    if (error)
        std::rethrow_exception(std::exchange(error, nullptr));
}

} // namespace detail

bool Routine::Step() const {
    // The body may drop the last other handle, this one included.
    const auto kept = state;
    return kept && kept->Step(*kept);
}

float Routine::Yielded() const {
    return state ? state->Innermost().yielded : 0;
}

void Routine::Stop() const {
    if (!state)
        return;
    state->host = {};
    ++state->run;
}

void Routine::RunOn(const Tracked& host) const {
    if (!state || state->host == host.Life())
        return;
    state->host = host.Life();
    ++state->run;
}

bool Routine::IsRunning() const {
    return !IsFinished() && state->host.IsAlive();
}

bool Routine::IsFinished() const {
    return !state || !state->frame || state->IsOrphaned();
}

std::string_view Routine::Name() const {
    return state ? state->name : std::string_view();
}

Wait Seconds(float duration) {
    return {Wait::Kind::GameTime, Time::PreciseNow() + duration};
}

Wait RealSeconds(float duration) {
    return {Wait::Kind::RealTime, Time::PreciseUnscaledNow() + duration};
}

Routine Until(std::function<bool()> condition) {
    while (!condition())
        co_await NextFrame();
}

Routine While(std::function<bool()> condition) {
    while (condition())
        co_await NextFrame();
}

namespace {

bool IsDue(const detail::RoutineState& routine, RoutineScheduler::Pass pass) {
    using Pass = RoutineScheduler::Pass;
    // Durations are floats and the clocks are sums of frames: without this a whole number of frames could miss.
    constexpr double tolerance = 1e-6;

    const Wait& wait = routine.Innermost().wait;
    const bool inLaterFrame = pass == Pass::Frame && Time::FrameCount() != routine.waitingSinceFrame;
    switch (wait.kind) {
    case Wait::Kind::Frame: return inLaterFrame;
    case Wait::Kind::EndOfFrame: return pass == Pass::EndOfFrame;
    case Wait::Kind::PhysicsStep: return pass == Pass::PhysicsStep;
    case Wait::Kind::GameTime: return inLaterFrame && !(Time::PreciseNow() + tolerance < wait.until);
    case Wait::Kind::RealTime: return inLaterFrame && !(Time::PreciseUnscaledNow() + tolerance < wait.until);
    }
    return false;
}

void Resume(std::shared_ptr<detail::RoutineState> routine) {
    routine->waitingSinceFrame = Time::FrameCount();
    RunGuarded(routine->name, [&] { routine->Step(*routine); });
}

} // namespace

bool RoutineScheduler::Entry::IsCurrent() const {
    return run == routine.state->run && routine.IsRunning();
}

void RoutineScheduler::Start(const Tracked& host, const Routine& routine) {
    MainThread::Assert();
    if (routine.IsFinished() || !host.Life().IsAlive())
        return;
    routine.state->host = host.Life();
    entries.push_back({routine, ++routine.state->run});
    Resume(routine.state);
}

void RoutineScheduler::Stop(const Tracked& host, std::string_view name) {
    for (const Entry& entry : entries)
        if (entry.routine.state->host == host.Life() && (name.empty() || entry.routine.Name() == name))
            entry.routine.Stop();
}

void RoutineScheduler::Run(Pass pass) {
    // A routine started on the way is added to the list and waits for the next pass; indices outlast the list's growth.
    const std::size_t count = entries.size();
    for (std::size_t i = 0; i < count; ++i)
        if (entries[i].IsCurrent() && IsDue(*entries[i].routine.state, pass))
            Resume(entries[i].routine.state);
    Prune();
}

void RoutineScheduler::Prune() {
    // Dropping a routine runs the destructors of its locals, which may start others: let go outside the list.
    std::vector<Routine> ended;
    std::erase_if(entries, [&](const Entry& entry) {
        if (entry.IsCurrent())
            return false;
        ended.push_back(entry.routine);
        return true;
    });
    // One whose owner has died can never go on, so its locals go now rather than with the last handle.
    for (const Routine& routine : ended)
        if (routine.state->frame && routine.state->IsOrphaned())
            RunGuarded(routine.Name(), [&] { routine.state->Finish(); });
}

void RoutineScheduler::Clear() {
    for (const Entry& entry : std::exchange(entries, {}))
        entry.routine.Stop();
}

} // namespace engine
