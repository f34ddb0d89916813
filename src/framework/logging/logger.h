#pragma once

#include "engine/core/event.h"
#include "engine/core/function_ref.h"

#include <fmt/format.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <source_location>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class SceneObject;
struct TypeInfo;
} // namespace engine

namespace Velmoran {

using engine::SceneObject;
using engine::TypeInfo;

/// The severities of a message, as flags. A message carries exactly one of Info, Warning and Error; a filter is a mask.
enum class Severity : std::int32_t {
    None = 0,
    Info = 1,
    Warning = 2,
    Error = 4,
    All = 7,
};
/// The default mask of filters in data: every low bit set, so any severity passes.
inline constexpr Severity AnySeverity = static_cast<Severity>(0x7fffffff);

constexpr bool Passes(Severity mask, Severity severity) {
    return (static_cast<std::int32_t>(mask) & static_cast<std::int32_t>(severity)) != 0;
}

/// One category rule: the messages of a dotted category (a namespace, a class or a method path) that get through.
struct CategoryConfig {
    std::string category;
    Severity logTypeFilter = AnySeverity;
    std::uint32_t minimumPriority = 0;
    bool readOnlyCategory = false; ///< Only for editing tools; the logger ignores it.

    /// 1 for info, 2 for warning, 4 for error, combined.
    static Severity EvaluateSeverityFilter(bool logInfo, bool logWarning, bool logError);
    static Severity EvaluateSeverityFilter(const std::array<bool, 3>& flags) {
        return EvaluateSeverityFilter(flags[0], flags[1], flags[2]);
    }
};

/// Where one output's lines go.
class ILoggerOutput {
public:
    virtual ~ILoggerOutput() = default;
    /// `context` is the scene object that the line is about, or null.
    virtual void Log(std::string_view message, std::uint32_t priority, Severity severity,
                     const SceneObject* context) = 0;
    void Log(std::string_view message, std::uint32_t priority, Severity severity) {
        Log(message, priority, severity, nullptr);
    }
};

/// Which messages one output writes, and through which output class.
class ILoggerOutputConfig {
public:
    virtual ~ILoggerOutputConfig() = default;
    /// Null when the configuration has no category rules.
    virtual const std::vector<CategoryConfig>* Categories() = 0;
    virtual Severity TypeFilter() const = 0;
    /// A registered class that implements `ILoggerOutput`; null when none is known.
    virtual const TypeInfo* OutputProviderType() const = 0;
    /// While a configuration that says so is in the logger, the built-in configuration is out of it.
    virtual bool DisableBuiltInOutput() const = 0;
};

/// A source of one output configuration. The logger finds every registered class that implements this and can be
/// made without arguments, and loads them in the order of registration.
class ILoggerOutputConfigLoader {
public:
    virtual ~ILoggerOutputConfigLoader() = default;
    /// Raised with (new configuration, old configuration) when the loader's configuration is replaced; either may
    /// be null.
    engine::Event<std::shared_ptr<ILoggerOutputConfig>, std::shared_ptr<ILoggerOutputConfig>>
        LoggerOutputConfigChangedFrom;
    /// Whether this loader's configuration wants categories built from the caller.
    virtual bool AutogenerateCategories() = 0;
    virtual std::shared_ptr<ILoggerOutputConfig> Load() = 0;
};

/// A message that is formatted only when an output takes it. Placeholders are "{0}", "{1}" and so on.
class MessageArgs {
public:
    /// Kept as it is, braces included.
    explicit MessageArgs(std::string_view format) : format(format) {}
    template <class... Args>
    MessageArgs(std::string_view format, const fmt::format_arg_store<fmt::format_context, Args...>& arguments)
        : format(format), arguments(arguments), argsCount(sizeof...(Args)) {}

    /// A format that does not fit its arguments gives the format unchanged.
    std::string GetMessage() const;

private:
    std::string_view format;
    fmt::format_args arguments;
    int argsCount = 0;
};

/// What a caller logs: a text, a function that builds it, or a format with its arguments.
struct LogMessage {
    std::string_view text;
    const engine::FunctionRef<std::string()>* builder = nullptr;
    std::string owned; ///< For a message given as an object.
    const MessageArgs* format = nullptr;

    std::string Text() const;
};

/// The one filtering logger behind `Log`. It offers each message to its output configurations in order, and each
/// whose filter accepts it writes it. Any thread may write; configurations change on the main thread.
class Logger {
public:
    static constexpr std::uint32_t DefaultPriority = 0;

    struct OutputConfiguration {
        std::shared_ptr<ILoggerOutputConfig> config;
        std::shared_ptr<ILoggerOutput> output; ///< Shared by all configurations of one output class; may be null.
        /// Most specific (most dotted parts) first, duplicates removed.
        std::vector<CategoryConfig> sortedCategories;
    };

    /// Loads the configurations of every registered loader.
    Logger();
    ~Logger();
    Logger(const Logger&) = delete;
    Logger& operator=(const Logger&) = delete;

    const OutputConfiguration* DefaultOutputConfiguration() const;
    bool AutogenerateCategories() const { return autogenerateCategories; }
    void SetAutogenerateCategories(bool value) { autogenerateCategories = value; }

    /// A configuration that is already in gets a warning and changes nothing.
    void AddConfig(std::shared_ptr<ILoggerOutputConfig> config);
    /// One that is not in changes nothing.
    void RemoveConfig(const std::shared_ptr<ILoggerOutputConfig>& config);

    /// Whether the default configuration, or the one holding `config`, would write such a message. Empty categories
    /// are none. False for a configuration that the logger does not hold.
    bool CanDisplayLog(std::uint32_t priority, Severity severity, std::span<const std::string> categories = {}) const;
    bool CanDisplayLog(const ILoggerOutputConfig& config, std::uint32_t priority, Severity severity,
                       std::span<const std::string> categories = {}) const;

    /// `caller` is where categories come from when they are generated.
    void Write(const LogMessage& message, std::uint32_t priority, Severity severity, const SceneObject* context,
               const std::source_location& caller);

    /// The configurations in the order that messages are offered to them.
    std::vector<std::shared_ptr<ILoggerOutputConfig>> Configurations() const;

    /// The categories of a call from `functionName` (as `std::source_location` gives it): the leading dotted parts of
    /// "Namespace.Class.Method", or only the class for one without namespace.
    static std::vector<std::string> CategoriesOf(std::string_view functionName);

private:
    std::optional<OutputConfiguration> ProcessConfig(const std::shared_ptr<ILoggerOutputConfig>& config);
    void UpdateDefault();
    bool AnyDisablesBuiltIn() const;
    const OutputConfiguration* Holding(const ILoggerOutputConfig& config) const;
    bool Accepts(const OutputConfiguration& configuration, std::uint32_t priority, Severity severity,
                 std::span<const std::string> categories) const;
    void OnLoaderChanged(std::shared_ptr<ILoggerOutputConfig> newConfig,
                         std::shared_ptr<ILoggerOutputConfig> oldConfig);

    mutable std::recursive_mutex mutex;
    std::vector<OutputConfiguration> outputConfigurations;
    std::optional<OutputConfiguration> builtInOutputConfiguration;
    std::optional<std::size_t> defaultIndex; ///< Into the list; none when the built-in one is out of it.
    bool autogenerateCategories = false;
    std::vector<std::unique_ptr<ILoggerOutputConfigLoader>> loaders;
    std::unique_ptr<engine::Tracked> life = std::make_unique<engine::Tracked>();
};

} // namespace Velmoran
