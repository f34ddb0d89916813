#pragma once

#include "framework/logging/logger.h"

#include <concepts>

namespace Velmoran {

/// A message as a caller gives it, with the place of the call. Texts are taken as they are, a function returning a
/// text is called only when some output takes the message, and anything else is written in its text form.
class LogText {
public:
    template <class T>
    LogText(const T& message, std::source_location where = std::source_location::current()) : where(where) {
        if constexpr (std::is_convertible_v<const T&, std::string_view>) {
            value.text = message;
        } else if constexpr (std::is_invocable_r_v<std::string, const T&>) {
            builder.emplace(message);
            value.builder = &*builder;
        } else {
            value.owned = fmt::format("{}", message);
            value.text = value.owned;
        }
    }
    LogText(const LogText& other) = delete;
    LogText& operator=(const LogText&) = delete;

    const LogMessage& Message() const { return value; }
    const std::source_location& Where() const { return where; }

private:
    LogMessage value;
    std::optional<engine::FunctionRef<std::string()>> builder;
    std::source_location where;
};

/// A format text with the place of the call.
struct LogFormat {
    template <class T, class = std::enable_if_t<std::is_convertible_v<const T&, std::string_view>>>
    LogFormat(const T& format, std::source_location where = std::source_location::current())
        : format(format), where(where) {}

    std::string_view format;
    std::source_location where;
};

/// The one way the game writes its log. Each line is the message's text and nothing more: subsystems that want a tag
/// write it into the message. Categories, when generated, come from the calling function's namespace, class and name.
class Log {
public:
    /// The logger, made on first use from the loaders registered by then. Null while it is being made, so that what
    /// it logs while loading goes nowhere.
    static Logger* Instance();
    /// Makes the logger anew from the loaders registered now.
    static void Setup();
    static bool IsCreated();

    static bool AutogenerateCategories();
    static void SetAutogenerateCategories(bool value);
    static void AddConfig(std::shared_ptr<ILoggerOutputConfig> config);
    static void RemoveConfig(const std::shared_ptr<ILoggerOutputConfig>& config);

    /// Whether a message would be written, so that a caller can skip building an expensive one.
    static bool CanDisplayLog(Severity severity, std::uint32_t priority = 0);
    static bool CanDisplayLog(const ILoggerOutputConfig& config, Severity severity, std::uint32_t priority = 0);

    static void Info(const LogText& message, std::uint32_t priority = 0, const SceneObject* context = nullptr) {
        Write(message, priority, Severity::Info, context);
    }
    static void Info(const LogText& message, const SceneObject* context) { Write(message, 0, Severity::Info, context); }
    static void Warning(const LogText& message, std::uint32_t priority = 0, const SceneObject* context = nullptr) {
        Write(message, priority, Severity::Warning, context);
    }
    static void Warning(const LogText& message, const SceneObject* context) {
        Write(message, 0, Severity::Warning, context);
    }
    static void Error(const LogText& message, std::uint32_t priority = 0, const SceneObject* context = nullptr) {
        Write(message, priority, Severity::Error, context);
    }
    static void Error(const LogText& message, const SceneObject* context) {
        Write(message, 0, Severity::Error, context);
    }

    /// Placeholders "{0}" to "{n}"; formatted only for an output that takes the message.
    template <class... Args>
    static void InfoFormat(LogFormat format, const Args&... arguments) {
        WriteFormat(Severity::Info, 0, nullptr, format, arguments...);
    }
    template <class... Args>
    static void InfoFormat(std::uint32_t priority, LogFormat format, const Args&... arguments) {
        WriteFormat(Severity::Info, priority, nullptr, format, arguments...);
    }
    template <class... Args>
    static void InfoFormat(const SceneObject* context, LogFormat format, const Args&... arguments) {
        WriteFormat(Severity::Info, 0, context, format, arguments...);
    }
    template <class... Args>
    static void InfoFormat(std::uint32_t priority, const SceneObject* context, LogFormat format,
                           const Args&... arguments) {
        WriteFormat(Severity::Info, priority, context, format, arguments...);
    }
    template <class... Args>
    static void WarningFormat(LogFormat format, const Args&... arguments) {
        WriteFormat(Severity::Warning, 0, nullptr, format, arguments...);
    }
    template <class... Args>
    static void WarningFormat(std::uint32_t priority, LogFormat format, const Args&... arguments) {
        WriteFormat(Severity::Warning, priority, nullptr, format, arguments...);
    }
    template <class... Args>
    static void WarningFormat(const SceneObject* context, LogFormat format, const Args&... arguments) {
        WriteFormat(Severity::Warning, 0, context, format, arguments...);
    }
    template <class... Args>
    static void WarningFormat(std::uint32_t priority, const SceneObject* context, LogFormat format,
                              const Args&... arguments) {
        WriteFormat(Severity::Warning, priority, context, format, arguments...);
    }
    template <class... Args>
    static void ErrorFormat(LogFormat format, const Args&... arguments) {
        WriteFormat(Severity::Error, 0, nullptr, format, arguments...);
    }
    template <class... Args>
    static void ErrorFormat(std::uint32_t priority, LogFormat format, const Args&... arguments) {
        WriteFormat(Severity::Error, priority, nullptr, format, arguments...);
    }
    template <class... Args>
    static void ErrorFormat(const SceneObject* context, LogFormat format, const Args&... arguments) {
        WriteFormat(Severity::Error, 0, context, format, arguments...);
    }
    template <class... Args>
    static void ErrorFormat(std::uint32_t priority, const SceneObject* context, LogFormat format,
                            const Args&... arguments) {
        WriteFormat(Severity::Error, priority, context, format, arguments...);
    }

private:
    static void Write(const LogText& message, std::uint32_t priority, Severity severity, const SceneObject* context);
    static void Write(const LogMessage& message, std::uint32_t priority, Severity severity, const SceneObject* context,
                      const std::source_location& where);

    template <class... Args>
    static void WriteFormat(Severity severity, std::uint32_t priority, const SceneObject* context,
                            const LogFormat& format, const Args&... arguments) {
        const auto store = fmt::make_format_args(arguments...);
        const MessageArgs message =
            sizeof...(Args) == 0 ? MessageArgs(format.format) : MessageArgs(format.format, store);
        LogMessage packed;
        packed.format = &message;
        Write(packed, priority, severity, context, format.where);
    }
};

} // namespace Velmoran
