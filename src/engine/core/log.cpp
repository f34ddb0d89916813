/*
 * Sends each log line to stderr and to the registered listeners under one process-wide lock. The
 * formatting overload and the exception logger both end in the plain WriteLog, while listeners add
 * and remove a pointer to their own handler in the same locked state.
 */
#include "engine/core/log.h"

#include <array>
#include <cstdio>
#include <mutex>
#include <vector>

namespace engine {
namespace {

struct LogState {
    // Recursive, because handlers run with the lock held: one that calls WriteLog on the same
    // thread locks it again instead of deadlocking.
    std::recursive_mutex mutex;
    std::vector<const LogListener::Handler*> listeners;
    LogLevel terminalLevel = LogLevel::Warning;
};

LogState& State() {
    // Never destroyed: destructors of other statics may still log.
    static auto* state = new LogState;
    return *state;
}

} // namespace

void WriteLog(LogLevel level, std::string_view message) {
    static constexpr std::array prefixes{"", "warning: ", "error: ", "FAULT: "};
    LogState& state = State();
    std::scoped_lock lock(state.mutex);
    if (level >= state.terminalLevel)
        std::fputs(fmt::format("{}{}\n", prefixes[static_cast<size_t>(level)], message).c_str(), stderr);
    // Walks by index, since a handler that adds a listener may make the vector reallocate, which
    // would invalidate an iterator.
    for (size_t i = 0; i < state.listeners.size(); ++i)
        (*state.listeners[i])(level, message);
}

void WriteLog(LogLevel level, fmt::string_view format, fmt::format_args arguments) {
    WriteLog(level, fmt::vformat(format, arguments));
}

void SetTerminalLogLevel(LogLevel level) {
    std::scoped_lock lock(State().mutex);
    State().terminalLevel = level;
}

void LogCurrentException(std::string_view context) {
    try {
        // Rethrows the exception in flight to sort it by type, so call this only while one is
        // being handled: a bare throw without one ends the program.
        throw;
    } catch (const std::exception& error) {
        WriteLog(LogLevel::Fault, fmt::format("{}: {}", context, error.what()));
    } catch (...) {
        WriteLog(LogLevel::Fault, fmt::format("{}: unknown exception", context));
    }
}

LogListener::LogListener(Handler handler) : handler(std::move(handler)) {
    std::scoped_lock lock(State().mutex);
    State().listeners.push_back(&this->handler);
}

LogListener::~LogListener() {
    std::scoped_lock lock(State().mutex);
    std::erase(State().listeners, &handler);
}

} // namespace engine
