#pragma once

#include "engine/core/task.h"
#include "engine/reflect/boxed.h"
#include "engine/reflect/type_info.h"
#include "framework/namespaces.h"

#include <optional>
#include <vector>

namespace Game::Utility {

/// Awaitable waits and the renewal of cancellations, for code written as tasks.
class TaskUtility {
public:
    /// Done after that many seconds of real time, rounded to milliseconds; at once for 0 or less.
    static engine::Task<> Delay(float seconds);
    /// Done in the first frame whose game time has reached now + seconds; at once for 0 or less. It checks once
    /// a frame, so it never finishes while time stands still.
    static engine::Task<> DelayGameTime(float seconds);
    /// Cancels the pending operation of `source`, if any, and gives a fresh cancellation for the next one.
    static engine::Cancellation RefreshToken(std::optional<engine::Cancellation>& source);
};

/// Calls described methods that return a task.
class TaskExtensions {
public:
    /// Calls `method` on `object` with `parameters`, waits for the `Task<Boxed>` that it returns and gives its
    /// result. The returned task fails with what the call or the awaited task throws, and with
    /// `std::invalid_argument` when the method returns no such task.
    static engine::Task<engine::Boxed> InvokeAsync(engine::CommandInfo method, void* object,
                                                   std::vector<engine::Boxed> parameters);
};

} // namespace Game::Utility
