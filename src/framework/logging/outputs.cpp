/*
 * Delivers log lines to standard output or to the engine's log, and names the engine's log as the
 * built-in configuration's output.
 */
#include "framework/logging/outputs.h"

#include "engine/core/log.h"
#include "engine/reflect/type_builder.h"

#include <cstdio>

namespace Velmoran {

void ConsoleOutput::Log(std::string_view message, std::uint32_t, Severity severity, const SceneObject*) {
    // An exact match, not a bit test: a joined value such as Warning with Error prints nothing.
    if (severity == Severity::Info || severity == Severity::Warning || severity == Severity::Error)
        fmt::print("{}\n", message);
}

void EngineConsoleOutput::Log(std::string_view message, std::uint32_t, Severity severity, const SceneObject*) {
    switch (severity) {
    case Severity::Info: engine::WriteLog(engine::LogLevel::Info, message); break;
    case Severity::Warning: engine::WriteLog(engine::LogLevel::Warning, message); break;
    case Severity::Error: engine::WriteLog(engine::LogLevel::Error, message); break;
    default: break;
    }
}

const TypeInfo* BuiltInOutputConfig::OutputProviderType() const {
    return &engine::TypeOf<EngineConsoleOutput>();
}

} // namespace Velmoran
