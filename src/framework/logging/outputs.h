#pragma once

#include "framework/logging/logger.h"

namespace engine {
template <class T>
class TypeBuilder;
}

namespace Velmoran {

/// Writes each line to the process's standard output.
class ConsoleOutput : public ILoggerOutput {
public:
    using ILoggerOutput::Log;
    void Log(std::string_view message, std::uint32_t priority, Severity severity, const SceneObject* context) override;
};

/// Writes to the engine's log at the level of the severity.
class EngineConsoleOutput : public ILoggerOutput {
public:
    using ILoggerOutput::Log;
    void Log(std::string_view message, std::uint32_t priority, Severity severity, const SceneObject* context) override;
};

/// Everything to the engine's log. It is in the logger unless another configuration disables it.
class BuiltInOutputConfig : public ILoggerOutputConfig {
public:
    const std::vector<CategoryConfig>* Categories() override { return nullptr; }
    Severity TypeFilter() const override { return AnySeverity; }
    const TypeInfo* OutputProviderType() const override;
    bool DisableBuiltInOutput() const override { return false; }
};

class BuiltInOutputConfigLoader : public ILoggerOutputConfigLoader {
public:
    /// Only a configuration with categories asks for them, and the built-in one has none.
    bool AutogenerateCategories() override { return builtInOutputConfig->Categories() != nullptr; }
    std::shared_ptr<ILoggerOutputConfig> Load() override { return builtInOutputConfig; }

private:
    std::shared_ptr<BuiltInOutputConfig> builtInOutputConfig = std::make_shared<BuiltInOutputConfig>();
};

void Describe(engine::TypeBuilder<ConsoleOutput>& type);
void Describe(engine::TypeBuilder<EngineConsoleOutput>& type);
void Describe(engine::TypeBuilder<BuiltInOutputConfig>& type);
void Describe(engine::TypeBuilder<BuiltInOutputConfigLoader>& type);

} // namespace Velmoran
