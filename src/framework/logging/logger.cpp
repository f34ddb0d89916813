/*
 * Decides which outputs get a message and builds its text only for those. The constructor collects
 * loaders, and each configuration they give passes through `ProcessConfig`, which finds or makes
 * its output and sorts its category rules. `Write` then walks the resulting list in order, derives
 * categories from the caller's function name where rules need them, and asks `Accepts`. The
 * built-in configuration is remembered apart from the list, so that it can leave while another one
 * replaces it and return later. The mutex is recursive because these methods call each other, and
 * write warnings, while holding it.
 */
#include "framework/logging/logger.h"

#include "engine/core/log.h"
#include "engine/reflect/type_builder.h"
#include "framework/logging/outputs.h"

#include <cxxabi.h>

#include <algorithm>

namespace Velmoran {

// Info and error without warning give 1 | 4 = 5, and `Passes` tests that mask bit by bit. With no
// flag set the mask is 0 and lets nothing through.
Severity CategoryConfig::EvaluateSeverityFilter(bool logInfo, bool logWarning, bool logError) {
    return static_cast<Severity>((logInfo ? 1 : 0) | (logWarning ? 2 : 0) | (logError ? 4 : 0));
}

std::string MessageArgs::GetMessage() const {
    // Without arguments the formatter is skipped, so "{{x}}" keeps both pairs of braces; with an
    // argument it would come out as "{x}".
    if (argsCount == 0)
        return std::string(format);
    try {
        // `arguments` is only a view of the caller's argument store, so the text has to be built
        // while the logging call is still running.
        return fmt::vformat(format, arguments);
    } catch (const fmt::format_error&) {
        return std::string(format);
    }
}

// A builder wins over a format, and a format over the plain text. Nothing is cached: a builder
// runs once for each output that takes the message.
std::string LogMessage::Text() const {
    if (builder)
        return (*builder)();
    if (format)
        return format->GetMessage();
    return std::string(text);
}

namespace {

std::size_t PartCount(std::string_view name) {
    // "Ui.Menu.Open" has two dots and so three parts; an empty name counts as one.
    return static_cast<std::size_t>(std::count(name.begin(), name.end(), '.')) + 1;
}

/// Drops every "<...>" from a qualified name.
std::string WithoutTemplateArguments(std::string_view name) {
    std::string result;
    int depth = 0;
    for (const char c : name) {
        if (c == '<')
            ++depth;
        else if (c == '>')
            depth = std::max(0, depth - 1);
        else if (depth == 0)
            result += c;
    }
    return result;
}

/// As data names the class: its registered name, or else its C++ name with dots.
std::string FullTypeName(const ILoggerOutputConfig& config) {
    // Through a reference to a polymorphic class, `typeid` gives the class of the actual object,
    // not the interface.
    const std::type_info& native = typeid(config);
    for (const TypeInfo* type : engine::TypeRegistry::All())
        if (type->native && *type->native == native)
            return type->name;
    int status = 0;
    // The demangler allocates its result with `malloc`, hence `std::free` as the deleter. When it
    // fails, the mangled name is used.
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(native.name(), nullptr, nullptr, &status),
                                                     std::free);
    std::string name = status == 0 && demangled ? demangled.get() : native.name();
    for (std::size_t at = name.find("::"); at != std::string::npos; at = name.find("::", at))
        name.replace(at, 2, ".");
    return name;
}

} // namespace

std::vector<std::string> Logger::CategoriesOf(std::string_view functionName) {
    // GCC writes "Result Namespace::Class::Method(Parameters) [with T = ...]"; the qualified name is the last word
    // before the parameter list's opening parenthesis.
    functionName = functionName.substr(0, functionName.find(" [with"));
    // Finds the parenthesis that opens the parameter list. Those inside template arguments are
    // passed over by depth, and in "Ui::Menu::operator()(int)" the first one belongs to the name,
    // so the second is taken.
    int depth = 0;
    std::size_t open = std::string_view::npos;
    for (std::size_t i = 0; i < functionName.size(); ++i) {
        const char c = functionName[i];
        if (c == '<')
            ++depth;
        else if (c == '>')
            --depth;
        else if (c == '(' && depth == 0 && !functionName.substr(0, i).ends_with("operator")) {
            open = i;
            break;
        }
    }
    std::string_view qualified = functionName.substr(0, open);
    // Walks backwards to cut off the result type, so '>' now opens a level and '<' closes it. The
    // space in "Map<int, Item>::Get" is therefore no cut, while the one in "void Ui::Menu::Open"
    // is.
    depth = 0;
    for (std::size_t i = qualified.size(); i-- > 0;) {
        const char c = qualified[i];
        if (c == '>')
            ++depth;
        else if (c == '<')
            --depth;
        else if ((c == ' ' || c == '*' || c == '&') && depth == 0) {
            qualified = qualified.substr(i + 1);
            break;
        }
    }
    std::vector<std::string> parts;
    const std::string plain = WithoutTemplateArguments(qualified);
    // The last part ends at the size of the text, which moves `start` past it and ends the loop.
    // An empty name still yields one empty part, which is caught below.
    for (std::size_t start = 0; start <= plain.size();) {
        const std::size_t end = std::min(plain.find("::", start), plain.size());
        parts.push_back(plain.substr(start, end - start));
        start = end + 2;
    }
    // The game's own root namespace is not part of its names in data, so it is not part of a category either.
    if (parts.size() > 1 && (parts.front() == "holdvane" || parts.front() == "engine"))
        parts.erase(parts.begin());
    if (parts.empty() || parts.back().empty())
        return {};
    // "engine::Scene::Load" has lost its root by now and gives only "Scene".
    if (parts.size() <= 2)
        return {parts.front()}; // a class, or a free function, without namespace
    // "Ui::Menu::Open" gives "Ui", "Ui.Menu" and "Ui.Menu.Open", so a rule can match at the level
    // of namespace, class or method.
    std::vector<std::string> categories;
    std::string path;
    for (const std::string& part : parts) {
        path += path.empty() ? part : "." + part;
        categories.push_back(path);
    }
    return categories;
}

Logger::Logger() {
    bool autogenerate = false;
    // The built-in loader is always first, so that a logger made before the types are registered still writes.
    loaders.push_back(std::make_unique<BuiltInOutputConfigLoader>());
    for (const TypeInfo* type : engine::TypeRegistry::All()) {
        if (!type->CanCreate() || !type->Is(engine::TypeOf<ILoggerOutputConfigLoader>()) ||
            type == &engine::TypeOf<BuiltInOutputConfigLoader>())
            continue;
        void* object = type->construct();
        // The interface may lie at another address than the object itself, so the untyped pointer
        // has to go through `Upcast` before the cast. The list then owns the loader and deletes it
        // through the virtual destructor.
        auto* loader =
            static_cast<ILoggerOutputConfigLoader*>(type->Upcast(object, engine::TypeOf<ILoggerOutputConfigLoader>()));
        loaders.emplace_back(loader);
    }
    if (loaders.empty()) {
        autogenerateCategories = true;
        return;
    }
    for (const auto& loader : loaders) {
        // Subscribed before `Load`, so that a replacement raised during loading is handled as
        // well.
        loader->LoggerOutputConfigChangedFrom.Add(
            life.get(), [this](const std::shared_ptr<ILoggerOutputConfig>& now,
                               const std::shared_ptr<ILoggerOutputConfig>& old) { OnLoaderChanged(now, old); });
        // A loader that gives no configuration is not asked about categories here.
        if (auto config = loader->Load()) {
            AddConfig(std::move(config));
            autogenerate = autogenerate || loader->AutogenerateCategories();
        }
    }
    // Set only after the loop, so warnings written while configurations are being added carry no
    // categories.
    autogenerateCategories = autogenerate;
}

Logger::~Logger() = default;

std::optional<Logger::OutputConfiguration> Logger::ProcessConfig(const std::shared_ptr<ILoggerOutputConfig>& config) {
    // The built-in configuration needs its own check, because it can be remembered without being
    // in the list. The warning goes to the configurations already in, through a nested `Write`
    // under the same lock.
    if (Holding(*config) || (builtInOutputConfiguration && builtInOutputConfiguration->config == config)) {
        LogMessage message{"You are trying to load already loaded config."};
        Write(message, DefaultPriority, Severity::Warning, nullptr, std::source_location::current());
        return std::nullopt;
    }
    OutputConfiguration result{config, nullptr, {}};
    const TypeInfo* outputType = config->OutputProviderType();
    if (outputType) {
        auto sameClass = [&](const OutputConfiguration& other) {
            return other.config->OutputProviderType() == outputType;
        };
        const auto existing = std::find_if(outputConfigurations.begin(), outputConfigurations.end(), sameClass);
        // Configurations with the same provider class share one output object. The remembered
        // built-in entry is searched too, since its output may exist while it is out of the list.
        // If no output can be found or made, the pointer stays null and `Write` skips the entry.
        if (existing != outputConfigurations.end() && existing->output) {
            result.output = existing->output;
        } else if (builtInOutputConfiguration && sameClass(*builtInOutputConfiguration) &&
                   builtInOutputConfiguration->output) {
            result.output = builtInOutputConfiguration->output;
        } else if (outputType->CanCreate() && outputType->Is(engine::TypeOf<ILoggerOutput>())) {
            void* object = outputType->construct();
            std::shared_ptr<void> owner(object, outputType->destroy);
            // Points at the interface but shares ownership with `owner`, so the whole object is
            // destroyed by its own type's function.
            result.output = std::shared_ptr<ILoggerOutput>(
                owner, static_cast<ILoggerOutput*>(outputType->Upcast(object, engine::TypeOf<ILoggerOutput>())));
        }
    }
    if (const auto* categories = config->Categories()) {
        result.sortedCategories = *categories;
        // `Accepts` stops at the first matching rule, so deeper categories must come first: "Ui",
        // "Ui.Menu.Open", "Ui.Menu" become the three-part, two-part and one-part rule. Being
        // stable, the sort keeps equal names in their given order, so the first of them survives
        // below.
        std::stable_sort(result.sortedCategories.begin(), result.sortedCategories.end(),
                         [](const CategoryConfig& a, const CategoryConfig& b) {
                             return PartCount(a.category) > PartCount(b.category);
                         });
        std::vector<std::string> duplicates;
        std::vector<CategoryConfig> unique;
        for (const CategoryConfig& category : result.sortedCategories) {
            const bool seen = std::any_of(unique.begin(), unique.end(), [&](const CategoryConfig& kept) {
                return kept.category == category.category;
            });
            if (!seen)
                unique.push_back(category);
            else if (std::find(duplicates.begin(), duplicates.end(), category.category) == duplicates.end())
                duplicates.push_back(category.category);
        }
        if (!duplicates.empty()) {
            auto build = [&] {
                std::string text =
                    fmt::format("Output config '{}' contains duplicate categories:\n", FullTypeName(*config));
                for (const std::string& name : duplicates)
                    text += name + "\n";
                text += "First found category will be used and duplicates will be removed. Remove duplicates from "
                        "config to get rid of this warning.";
                return text;
            };
            // The text is built only if an output takes the warning. The builder refers to local
            // variables, which is enough because `Write` finishes before they go.
            engine::FunctionRef<std::string()> builder(build);
            LogMessage message;
            message.builder = &builder;
            Write(message, DefaultPriority, Severity::Warning, nullptr, std::source_location::current());
            result.sortedCategories = std::move(unique);
        }
    }
    return result;
}

bool Logger::AnyDisablesBuiltIn() const {
    return std::any_of(outputConfigurations.begin(), outputConfigurations.end(),
                       [](const OutputConfiguration& each) { return each.config->DisableBuiltInOutput(); });
}

void Logger::UpdateDefault() {
    // An index goes stale when the list changes, so both adding and removing end with this search.
    // With none found, the built-in configuration is the default.
    defaultIndex.reset();
    for (std::size_t i = 0; i < outputConfigurations.size(); ++i)
        if (outputConfigurations[i].config->DisableBuiltInOutput()) {
            defaultIndex = i;
            return;
        }
}

const Logger::OutputConfiguration* Logger::DefaultOutputConfiguration() const {
    std::lock_guard lock(mutex);
    // The pointer leads into the list and holds only until the next change, so a caller that uses
    // it has to keep the lock itself, as `CanDisplayLog` does.
    if (defaultIndex)
        return &outputConfigurations[*defaultIndex];
    return builtInOutputConfiguration ? &*builtInOutputConfiguration : nullptr;
}

const Logger::OutputConfiguration* Logger::Holding(const ILoggerOutputConfig& config) const {
    // Compares by address: two configurations with equal contents are different ones.
    for (const OutputConfiguration& each : outputConfigurations)
        if (each.config.get() == &config)
            return &each;
    return nullptr;
}

void Logger::AddConfig(std::shared_ptr<ILoggerOutputConfig> config) {
    if (!config)
        return;
    std::lock_guard lock(mutex);
    auto processed = ProcessConfig(config);
    if (!processed)
        return;
    const bool isBuiltIn = dynamic_cast<const BuiltInOutputConfig*>(config.get()) != nullptr;
    // Only the list entry goes; the remembered copy stays, so that `RemoveConfig` can bring it
    // back.
    if (config->DisableBuiltInOutput() && builtInOutputConfiguration)
        std::erase_if(outputConfigurations, [&](const OutputConfiguration& each) {
            return each.config == builtInOutputConfiguration->config;
        });
    outputConfigurations.push_back(*processed);
    if (isBuiltIn && !builtInOutputConfiguration) {
        builtInOutputConfiguration = *processed;
        // A configuration that disables the built-in one may have come first. The built-in one is
        // then remembered but taken off the list again.
        if (AnyDisablesBuiltIn())
            outputConfigurations.pop_back();
    }
    UpdateDefault();
}

void Logger::RemoveConfig(const std::shared_ptr<ILoggerOutputConfig>& config) {
    if (!config)
        return;
    std::lock_guard lock(mutex);
    const auto found = std::find_if(outputConfigurations.begin(), outputConfigurations.end(),
                                    [&](const OutputConfiguration& each) { return each.config == config; });
    if (found == outputConfigurations.end())
        return;
    outputConfigurations.erase(found);
    // Once the last disabling configuration is gone, the built-in one returns at the end of the
    // list and is offered messages after the others.
    if (config->DisableBuiltInOutput() && !AnyDisablesBuiltIn() && builtInOutputConfiguration &&
        !Holding(*builtInOutputConfiguration->config))
        outputConfigurations.push_back(*builtInOutputConfiguration);
    UpdateDefault();
}

std::vector<std::shared_ptr<ILoggerOutputConfig>> Logger::Configurations() const {
    std::lock_guard lock(mutex);
    std::vector<std::shared_ptr<ILoggerOutputConfig>> result;
    for (const OutputConfiguration& each : outputConfigurations)
        result.push_back(each.config);
    return result;
}

bool Logger::Accepts(const OutputConfiguration& configuration, std::uint32_t priority, Severity severity,
                     std::span<const std::string> categories) const {
    if (!Passes(configuration.config->TypeFilter(), severity))
        return false;
    // Without rules or categories the type filter alone decides, and the priority is not looked
    // at. This is the case for `Log::CanDisplayLog`, which passes no categories.
    if (configuration.sortedCategories.empty() || categories.empty())
        return true;
    for (const CategoryConfig& rule : configuration.sortedCategories) {
        if (std::find(categories.begin(), categories.end(), rule.category) == categories.end())
            continue;
        // The first match is final, even when it refuses. With "Ui.Menu" at minimum priority 5 and
        // "Ui" at 0, a message of priority 3 from "Ui.Menu.Open" is refused, although "Ui" would
        // take it.
        return Passes(rule.logTypeFilter, severity) && priority >= rule.minimumPriority;
    }
    return true;
}

bool Logger::CanDisplayLog(std::uint32_t priority, Severity severity, std::span<const std::string> categories) const {
    std::lock_guard lock(mutex);
    const OutputConfiguration* configuration = DefaultOutputConfiguration();
    return configuration && Accepts(*configuration, priority, severity, categories);
}

bool Logger::CanDisplayLog(const ILoggerOutputConfig& config, std::uint32_t priority, Severity severity,
                           std::span<const std::string> categories) const {
    std::lock_guard lock(mutex);
    const OutputConfiguration* configuration = Holding(config);
    return configuration && Accepts(*configuration, priority, severity, categories);
}

void Logger::Write(const LogMessage& message, std::uint32_t priority, Severity severity, const SceneObject* context,
                   const std::source_location& caller) {
    std::lock_guard lock(mutex);
    std::optional<std::vector<std::string>> categories;
    // A write may add or remove configurations (a warning about duplicates does), so the length is read every time.
    for (std::size_t i = 0; i < outputConfigurations.size(); ++i) {
        // A copy, because the output's `Log` may change the list and leave a reference dangling.
        // Its shared pointers also keep the output alive during the call.
        const OutputConfiguration configuration = outputConfigurations[i];
        if (!Passes(configuration.config->TypeFilter(), severity))
            continue;
        // Parsing the function name is put off until a configuration with rules needs it, and is
        // done at most once per message.
        if (!categories && autogenerateCategories && !configuration.sortedCategories.empty())
            categories = CategoriesOf(caller.function_name());
        if (!Accepts(configuration, priority, severity, categories ? *categories : std::vector<std::string>{}))
            continue;
        if (configuration.output)
            configuration.output->Log(message.Text(), priority, severity, context);
    }
}

void Logger::OnLoaderChanged(std::shared_ptr<ILoggerOutputConfig> newConfig,
                             std::shared_ptr<ILoggerOutputConfig> oldConfig) {
    std::lock_guard lock(mutex);
    // Removing first lets the same object be passed as old and new without being refused as
    // already loaded. The lock hides the state in between from writes on other threads.
    if (oldConfig)
        RemoveConfig(oldConfig);
    if (newConfig)
        AddConfig(std::move(newConfig));
    // Asks all loaders again, which also replaces a value set through `SetAutogenerateCategories`.
    bool autogenerate = false;
    for (const auto& loader : loaders)
        autogenerate = autogenerate || loader->AutogenerateCategories();
    autogenerateCategories = autogenerate;
}

} // namespace Velmoran
