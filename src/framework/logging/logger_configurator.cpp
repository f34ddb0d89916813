/*
 * Picks the logger's filter and category rules for the current kind of build and keeps the logger
 * in step with the configuration node that holds them. A loader's Load finds the node, subscribes
 * to its external updates and publishes it in a static pointer shared between loaders, which the
 * service hands out. When the service initialises, it makes the living loaders reload, and a
 * loader raises its change event if that gives another node. The Describe functions list the
 * stored fields for reflection.
 */
#include "framework/logging/logger_configurator.h"

#include "engine/engine.h"
#include "engine/reflect/type_builder.h"
#include "framework/config/config.h"
#include "framework/config/config_tools.h"
#include "framework/logging/outputs.h"
#include "framework/util/reflection_utility.h"

namespace Velmoran {

void Describe(engine::TypeBuilder<Severity>& type) {
    type.Value("None", Severity::None)
        .Value("Info", Severity::Info)
        .Value("Warning", Severity::Warning)
        .Value("Error", Severity::Error)
        .Value("All", Severity::All);
}

void Describe(engine::TypeBuilder<CategoryConfig>& type) {
    type.Field("category", &CategoryConfig::category);
    type.Field("logTypeFilter", &CategoryConfig::logTypeFilter);
    type.Field("minimumPriority", &CategoryConfig::minimumPriority);
    type.Field("readOnlyCategory", &CategoryConfig::readOnlyCategory);
}

} // namespace Velmoran

namespace Velmoran::FilteredLoggerConfigurator {

BuildFilterSettings::BuildFilterSettings() : outputType(engine::TypeOf<EngineConsoleOutput>().name) {}

// Delegates to the default constructor first, so the output starts as the engine console and only
// the filter and the category flag differ.
BuildFilterSettings::BuildFilterSettings(Severity customFilter, bool autogenerateCategories) : BuildFilterSettings() {
    typeFilter = customFilter;
    this->autogenerateCategories = autogenerateCategories;
}

// The name is looked up at each call instead of being kept as a pointer, so a patched `outputType`
// takes effect on the next read.
const TypeInfo* BuildFilterSettings::OutputProviderType() const {
    return ReflectionUtility::GetTypeIncludingFormerNames(outputType);
}

void BuildFilterSettings::SetOutputProviderType(const TypeInfo& type) {
    outputType = type.name;
}

void BuildFilterSettings::Describe(engine::TypeBuilder<BuildFilterSettings>& type) {
    type.Field("outputType", &BuildFilterSettings::outputType);
    type.Field("typeFilter", &BuildFilterSettings::typeFilter);
    type.Field("autogenerateCategories", &BuildFilterSettings::autogenerateCategories);
}

void CategoryGroup::Describe(engine::TypeBuilder<CategoryGroup>& type) {
    type.Field("disableNameChanges", &CategoryGroup::disableNameChanges);
    type.Field("disableCategoriesChanges", &CategoryGroup::disableCategoriesChanges);
    type.Field("name", &CategoryGroup::name);
    type.Field("categories", &CategoryGroup::categories);
}

// Release builds start with warnings and errors, the two severities being joined as bits through
// int, and with category autogeneration off. The development and editor filters keep the member
// defaults: any severity, autogeneration on.
LoggerSettings::LoggerSettings()
    : releaseBuildFilterSettings(
          static_cast<Severity>(static_cast<int>(Severity::Warning) | static_cast<int>(Severity::Error)), false) {}

const BuildFilterSettings& LoggerSettings::CurrentBuildFilterSettings() const {
    switch (buildKind) {
    case BuildKind::Release: return releaseBuildFilterSettings;
    case BuildKind::Development: return devBuildFilterSettings;
    case BuildKind::Editor: break;
    }
    return editorFilterSettings;
}

// Joins the three sources once and keeps the result. Two predefined rules, one custom rule and
// groups of three and none give six, with duplicates kept. An empty result is kept too, because
// the optional then holds an empty list. The reference is good until ForgetCategories drops the
// list, so do not hold it across a patch.
const std::vector<CategoryConfig>& LoggerSettings::AllCategories() {
    if (!allCategories) {
        std::vector<CategoryConfig> all = predefinedCategories.categories;
        all.insert(all.end(), customCategories.begin(), customCategories.end());
        for (const CategoryGroup& group : groupedCategories)
            all.insert(all.end(), group.categories.begin(), group.categories.end());
        allCategories = std::move(all);
    }
    return *allCategories;
}

namespace {

// LoggerSettings is not named as a reflected base, so the node and the legacy form each describe
// its fields through this one list, which keeps their stored names the same.
template <class T>
void DescribeSettings(engine::TypeBuilder<T>& type) {
    type.Field("releaseBuildFilterSettings", &T::releaseBuildFilterSettings);
    type.Field("devBuildFilterSettings", &T::devBuildFilterSettings);
    type.Field("editorFilterSettings", &T::editorFilterSettings);
    type.Field("predefinedCategories", &T::predefinedCategories);
    type.Field("customCategories", &T::customCategories);
    type.Field("groupedCategories", &T::groupedCategories);
}

} // namespace

void LoggerConfiguratorConfigNode::Describe(engine::TypeBuilder<LoggerConfiguratorConfigNode>& type) {
    type.Base<Config::JsonConfigNode, ILoggerOutputConfig>();
    DescribeSettings(type);
}

void LoggerConfiguratorLegacyConfigNode::Describe(engine::TypeBuilder<LoggerConfiguratorLegacyConfigNode>& type) {
    type.Field("imported", &LoggerConfiguratorLegacyConfigNode::imported);
    type.Field("useThisConfig", &LoggerConfiguratorLegacyConfigNode::useThisConfig);
    DescribeSettings(type);
}

void LoggerConfiguratorOutputLoader::Describe(engine::TypeBuilder<LoggerConfiguratorOutputLoader>& type) {
    type.Base<ILoggerOutputConfigLoader>();
}

// The node is shared and may outlive this loader, while its handler captures `this`, so the
// handler has to go first. Leaving the list keeps the service from reloading a dead loader.
LoggerConfiguratorOutputLoader::~LoggerConfiguratorOutputLoader() {
    std::erase(Instances(), this);
    if (subscribed)
        subscribed->UpdatedExternallyEvent.RemoveAll(&life);
}

// The answer comes from the shared static node, thus from the last load by any loader and not
// necessarily by this one.
bool LoggerConfiguratorOutputLoader::AutogenerateCategories() {
    return configNode && configNode->CurrentBuildFilterSettings().autogenerateCategories;
}

LoggerConfiguratorOutputLoader::LoggerConfiguratorOutputLoader() {
    Instances().push_back(this);
}

std::vector<LoggerConfiguratorOutputLoader*>& LoggerConfiguratorOutputLoader::Instances() {
    // Never destroyed: the logger, which owns loaders, may be destroyed after this list at exit.
    static auto* instances = new std::vector<LoggerConfiguratorOutputLoader*>;
    return *instances;
}

std::shared_ptr<ILoggerOutputConfig> LoggerConfiguratorOutputLoader::Load() {
    // A load that finds no node leaves none behind: the node of a configuration that is gone is no one's.
    configNode.reset();
    if (LoggerSettings::CurrentBuildKind() == BuildKind::Editor || !engine::Engine::Exists())
        return nullptr;
    // The earlier handler goes first, so that loading the same node twice does not raise the event
    // twice for one patch.
    if (subscribed) {
        subscribed->UpdatedExternallyEvent.RemoveAll(&life);
        subscribed.reset();
    }
    // Only a configuration that is already loaded: the logger is often made while the configuration is loading, and
    // loading it again from here would leave the logger with a tree that patches never reach.
    const auto config = Config::ConfigTools::LoadedConfig();
    if (!config)
        return nullptr;
    auto node = config->GetConfigNode<LoggerConfiguratorConfigNode>(LoggerConfiguratorConfigNode::ConfigKey);
    if (!node)
        return nullptr;
    configNode = node;
    subscribed = node;
    node->UpdatedExternallyEvent.Add(&life, [this] {
        // The node was patched in place, so it is both the new and the old configuration.
        const std::shared_ptr<ILoggerOutputConfig> changed = subscribed;
        LoggerOutputConfigChangedFrom.Raise(changed, changed);
    });
    return node;
}

// The old node is taken before Load, which replaces `subscribed`. Only a different pointer raises
// the event here; a node patched in place is reported by the handler that Load added.
void LoggerConfiguratorOutputLoader::Reload() {
    const std::shared_ptr<ILoggerOutputConfig> old = subscribed;
    const std::shared_ptr<ILoggerOutputConfig> now = Load();
    if (now != old)
        LoggerOutputConfigChangedFrom.Raise(now, old);
}

void LoggerConfiguratorService::OnInitialize(std::function<void(bool)> done) {
    // The services start on a loaded configuration, so from here on the logger follows its node.
    for (LoggerConfiguratorOutputLoader* loader : LoggerConfiguratorOutputLoader::Instances())
        loader->Reload();
    // Success is reported even when no loader found a node, so a missing logger node does not fail
    // the start.
    done(true);
}

void LoggerConfiguratorService::Describe(engine::TypeBuilder<LoggerConfiguratorService>& type) {
    type.Base<AsyncCoreService, ILoggerConfiguratorService>();
    // It owns nothing and needs nothing, so it may start first; the engine host waits for it.
    type.Attribute(InitializeAfterServices{});
}

void RegisterLoggerConfiguratorTypes() {
    engine::TypeRegistry::Add<Severity, CategoryConfig, BuildFilterSettings, CategoryGroup,
                              LoggerConfiguratorConfigNode, LoggerOutputConfig, LoggerConfiguratorLegacyConfigNode,
                              LoggerConfiguratorOutputLoader, LoggerConfiguratorService>();
}

} // namespace Velmoran::FilteredLoggerConfigurator
