#pragma once

#include <cassert>
#include <functional>

namespace engine {

/// The thread that runs the frame, and the queue through which other threads reach it.
class MainThread {
public:
    static bool IsCurrent();

    /// Stops a debug build when called from a worker.
    static void Assert() {
#ifdef HOLDVANE_DEBUG
        assert(IsCurrent() && "scene objects belong to the main thread");
#endif
    }

    /// Runs `action` at the start of the next frame, in the order of posting. Callable from any thread.
    static void Post(std::function<void()> action);

    /// Runs what has been posted so far. What those actions post waits for the next call.
    static void RunPosted();
    static void DiscardPosted();
};

} // namespace engine
