/*
 * Tells the reflection system which interface each built-in output, configuration and loader class
 * implements, and adds those classes and interfaces to the type registry. The Describe functions
 * here name bases alone, so none of the classes has a described field.
 */
#include "engine/reflect/type_builder.h"
#include "framework/framework_types.h"
#include "framework/logging/outputs.h"

namespace Velmoran {

void Describe(engine::TypeBuilder<ConsoleOutput>& type) {
    type.Base<ILoggerOutput>();
}
void Describe(engine::TypeBuilder<EngineConsoleOutput>& type) {
    type.Base<ILoggerOutput>();
}
void Describe(engine::TypeBuilder<BuiltInOutputConfig>& type) {
    type.Base<ILoggerOutputConfig>();
}
void Describe(engine::TypeBuilder<BuiltInOutputConfigLoader>& type) {
    type.Base<ILoggerOutputConfigLoader>();
}

void RegisterLoggingTypes() {
    engine::TypeRegistry::Add<ILoggerOutput, ConsoleOutput, EngineConsoleOutput, ILoggerOutputConfig,
                              BuiltInOutputConfig, ILoggerOutputConfigLoader, BuiltInOutputConfigLoader>();
}

} // namespace Velmoran
