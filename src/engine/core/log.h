#pragma once

#include <fmt/format.h>

#include <functional>
#include <string_view>

namespace engine {

enum class LogLevel {
    Info,
    Warning,
    Error,
    Fault, ///< An exception that reached the edge of a callback: always a bug, and a test fails on it.
};

/// Writes one line to the engine's log. Callable from any thread.
void WriteLog(LogLevel level, std::string_view message);
void WriteLog(LogLevel level, fmt::string_view format, fmt::format_args arguments);

/// Lines below this level reach the listeners but not the terminal. Warning at first.
void SetTerminalLogLevel(LogLevel level);

template <class... Args>
void LogInfo(fmt::format_string<Args...> format, Args&&... arguments) {
    WriteLog(LogLevel::Info, format, fmt::make_format_args(arguments...));
}

template <class... Args>
void LogWarning(fmt::format_string<Args...> format, Args&&... arguments) {
    WriteLog(LogLevel::Warning, format, fmt::make_format_args(arguments...));
}

template <class... Args>
void LogError(fmt::format_string<Args...> format, Args&&... arguments) {
    WriteLog(LogLevel::Error, format, fmt::make_format_args(arguments...));
}

/// Logs the exception being handled as a fault.
void LogCurrentException(std::string_view context);

/// Runs `action`, and logs whatever it throws so that the game goes on.
template <class Action>
void RunGuarded(std::string_view context, Action&& action) {
    try {
        action();
    } catch (...) {
        LogCurrentException(context);
    }
}

/// Hears every log line for as long as it lives, one line at a time, on the thread that wrote it.
class LogListener {
public:
    using Handler = std::function<void(LogLevel, std::string_view)>;

    explicit LogListener(Handler handler);
    ~LogListener();
    LogListener(const LogListener&) = delete;
    LogListener& operator=(const LogListener&) = delete;

private:
    Handler handler;
};

} // namespace engine
