#pragma once

#include "framework/config/config_node.h"
#include "framework/core/core_service.h"
#include "framework/core/service_interfaces.h"
#include "framework/logging/logger.h"

#include <optional>

namespace Velmoran {
void Describe(engine::TypeBuilder<Severity>& type);
void Describe(engine::TypeBuilder<CategoryConfig>& type);
} // namespace Velmoran

/// The main output configuration of the logger, read from the configuration tree: one filter for each kind of build
/// and the category rules. Its node disables the built-in output, so on a device it alone decides what is written.
namespace Velmoran::FilteredLoggerConfigurator {

/// The filter of one kind of build.
struct BuildFilterSettings {
    BuildFilterSettings();
    BuildFilterSettings(Severity customFilter, bool autogenerateCategories);

    /// The registered output class named by `outputType`, former names included; null when it names none.
    const TypeInfo* OutputProviderType() const;
    void SetOutputProviderType(const TypeInfo& type);

    std::string outputType; ///< Full name of the output class; the engine console output by default.
    Severity typeFilter = AnySeverity;
    bool autogenerateCategories = true;

    static void Describe(engine::TypeBuilder<BuildFilterSettings>& type);
};

/// A named group of category rules, for editing tools.
struct CategoryGroup {
    CategoryGroup() = default;
    explicit CategoryGroup(std::string name) : name(std::move(name)), disableNameChanges(true) {}
    CategoryGroup(std::string name, bool disableCategoriesChanges)
        : name(std::move(name)), disableNameChanges(true), disableCategoriesChanges(disableCategoriesChanges) {}

    std::string name = "New Group";
    bool disableNameChanges = false;
    bool disableCategoriesChanges = false;
    std::vector<CategoryConfig> categories;

    static void Describe(engine::TypeBuilder<CategoryGroup>& type);
};

/// Which of the three filters applies to this process.
enum class BuildKind {
    Release,     ///< The game as shipped.
    Development, ///< A verbose run, and tests.
    Editor,      ///< Tools that write their own log: no configuration is loaded.
};

/// The fields shared by the node and its older settings-asset form.
struct LoggerSettings {
    LoggerSettings();

    /// Development until the program says otherwise; the game declares itself a release unless run verbose.
    static BuildKind CurrentBuildKind() { return buildKind; }
    static void SetBuildKind(BuildKind kind) { buildKind = kind; }

    /// The filter of the process's kind of build.
    const BuildFilterSettings& CurrentBuildFilterSettings() const;
    /// The predefined group's rules, then the custom rules, then each group's rules in list order; built on first
    /// read.
    const std::vector<CategoryConfig>& AllCategories();

    BuildFilterSettings releaseBuildFilterSettings;
    BuildFilterSettings devBuildFilterSettings;
    BuildFilterSettings editorFilterSettings;
    CategoryGroup predefinedCategories{"Predefined Categories", true};
    std::vector<CategoryConfig> customCategories;
    std::vector<CategoryGroup> groupedCategories;

protected:
    /// Forgets the cache, after the fields changed.
    void ForgetCategories() { allCategories.reset(); }

private:
    static inline BuildKind buildKind = BuildKind::Development;
    std::optional<std::vector<CategoryConfig>> allCategories;
};

/// The configuration node of the logger's main output.
class LoggerConfiguratorConfigNode : public Config::JsonConfigNode, public ILoggerOutputConfig, public LoggerSettings {
public:
    static constexpr std::string_view DefaultNodeFileName = "Logger Config Node";
    /// Where the tree keeps it: the class's full name and its module's name.
    static constexpr std::string_view ConfigKey =
        "Velmoran.FilteredLoggerConfigurator.LoggerConfiguratorConfigNode, LoggerConfigurator";

    const std::vector<CategoryConfig>* Categories() override { return &AllCategories(); }
    Severity TypeFilter() const override { return CurrentBuildFilterSettings().typeFilter; }
    const TypeInfo* OutputProviderType() const override { return CurrentBuildFilterSettings().OutputProviderType(); }
    bool DisableBuiltInOutput() const override { return true; }

    static void Describe(engine::TypeBuilder<LoggerConfiguratorConfigNode>& type);

protected:
    void OnContentExternallyUpdated() override { ForgetCategories(); }
};

/// The same node under its other name; nothing makes it while the game runs.
class LoggerOutputConfig : public LoggerConfiguratorConfigNode {};

/// The older settings-asset form of the same settings, which the loader does not read.
struct LoggerConfiguratorLegacyConfigNode : LoggerSettings {
    bool imported = false;
    bool useThisConfig = true;

    static void Describe(engine::TypeBuilder<LoggerConfiguratorLegacyConfigNode>& type);
};

/// Loads the node for the logger, and tells the logger to read it again when a patch changed it.
class LoggerConfiguratorOutputLoader : public ILoggerOutputConfigLoader {
public:
    LoggerConfiguratorOutputLoader();
    ~LoggerConfiguratorOutputLoader() override;
    LoggerConfiguratorOutputLoader(const LoggerConfiguratorOutputLoader&) = delete;
    LoggerConfiguratorOutputLoader& operator=(const LoggerConfiguratorOutputLoader&) = delete;

    /// False while no node is loaded.
    bool AutogenerateCategories() override;
    /// The node of the loaded configuration. Null in an editor build, when no engine runs, or while no configuration
    /// is loaded: the configuration's own load often makes the logger, so this never starts one.
    std::shared_ptr<ILoggerOutputConfig> Load() override;
    /// Loads again, and tells the logger when that gave another node.
    void Reload();
    /// The loaders alive, which the service reloads once the configuration is in. Main thread only.
    static std::vector<LoggerConfiguratorOutputLoader*>& Instances();

    /// The node of the last load by any loader.
    static std::shared_ptr<LoggerConfiguratorConfigNode> LoggerOutputConfig() { return configNode; }

    static void Describe(engine::TypeBuilder<LoggerConfiguratorOutputLoader>& type);

private:
    static inline std::shared_ptr<LoggerConfiguratorConfigNode> configNode;
    std::shared_ptr<LoggerConfiguratorConfigNode> subscribed;
    engine::Tracked life;
};

/// Hands out the loaded node. It starts on the loaded configuration, and has the logger's loaders read their node
/// from it.
class LoggerConfiguratorService : public AsyncCoreService, public ILoggerConfiguratorService {
public:
    std::shared_ptr<LoggerConfiguratorConfigNode> LoggerOutputConfig() const override {
        return LoggerConfiguratorOutputLoader::LoggerOutputConfig();
    }

    static void Describe(engine::TypeBuilder<LoggerConfiguratorService>& type);

protected:
    void OnInitialize(std::function<void(bool)> done) override;
    void OnDeinitialize(std::function<void()> done) override { done(); }
};

/// Describes the configurator's types.
void RegisterLoggerConfiguratorTypes();

} // namespace Velmoran::FilteredLoggerConfigurator
