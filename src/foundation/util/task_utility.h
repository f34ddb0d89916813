#pragma once

#include "engine/core/task.h"
#include "framework/namespaces.h"

#include <optional>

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

} // namespace Game::Utility
