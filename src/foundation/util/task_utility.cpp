/*
 * Gives tasks that finish after a wait, renews cancellations and awaits methods called through
 * their description. The real-time wait is handed to the engine's delay, while the game-time wait
 * posts a check to the main thread that posts itself again until the clock reaches the target.
 */
#include "foundation/util/task_utility.h"

#include "engine/core/main_thread.h"
#include "engine/core/time.h"
#include "engine/reflect/type_builder.h"

#include <cmath>
#include <memory>
#include <stdexcept>

namespace Game::Utility {

engine::Task<> TaskUtility::Delay(float seconds) {
    // The negated test also catches NaN, which compares false with everything, so a NaN wait
    // finishes at once.
    if (!(seconds > 0)) {
        const engine::TaskSource<> done;
        done.Succeed();
        return done.GetTask();
    }
    // 0.2504 s becomes 250.4, then 250, and so waits 0.25 s.
    const double milliseconds = std::nearbyint(static_cast<double>(seconds) * 1000);
    return engine::Delay(static_cast<float>(milliseconds / 1000));
}

namespace {

/// Looks at the clock once a frame until the target time, through the main thread's queue.
void CheckGameTime(engine::TaskSource<> source, double target) {
    if (engine::Time::PreciseNow() >= target) {
        source.Succeed();
        return;
    }
    // Posting again instead of looping lets the frame go on between two looks at the clock.
    engine::MainThread::Post([source, target] { CheckGameTime(source, target); });
}

} // namespace

engine::Task<> TaskUtility::DelayGameTime(float seconds) {
    const engine::TaskSource<> source;
    if (!(seconds > 0)) {
        source.Succeed();
        return source.GetTask();
    }
    const double target = engine::Time::PreciseNow() + seconds;
    engine::MainThread::Post([source, target] { CheckGameTime(source, target); });
    return source.GetTask();
}

engine::Cancellation TaskUtility::RefreshToken(std::optional<engine::Cancellation>& source) {
    if (source)
        source->Cancel();
    source.emplace();
    return *source;
}

// The description and parameters are held by value across the wait, but `object` is only a
// pointer.
engine::Task<engine::Boxed> TaskExtensions::InvokeAsync(engine::CommandInfo method, void* object,
                                                        std::vector<engine::Boxed> parameters) {
    const engine::Boxed returned = method.call(object, parameters);
    const auto* awaitable = returned.As<engine::Task<engine::Boxed>>();
    if (!awaitable)
        throw std::invalid_argument(method.name + " does not return a task with a value");
    const engine::Task<engine::Boxed> task = *awaitable;
    engine::Boxed result = co_await task;
    co_return result;
}

} // namespace Game::Utility
