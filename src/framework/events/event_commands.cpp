/*
 * Gives content static commands that change the language, set stored player values and write to
 * the log. Each command class registers them under string names, which an event action's
 * `classMethod` is matched against. The language and data commands read their input from a
 * parameter component and pass it to a service held by `Core`.
 */
#include "framework/events/event_commands.h"

#include "data/service/data_service_interface.h"
#include "engine/reflect/type_builder.h"
#include "framework/core/core.h"
#include "framework/logging/log.h"

namespace Velmoran::Events {

void LanguageParam::Describe(engine::TypeBuilder<LanguageParam>& type) {
    type.Base<EventParameterComponent>();
    type.Field("language", &LanguageParam::language);
}

void LocalizationCommands::SetActiveLanguage(engine::Ref<LanguageParam> param) {
    // With no localization service or no parameter component, the call does nothing and logs
    // nothing.
    if (Core::Localization && param)
        Core::Localization->SetActiveLanguage(param->language);
}

void LocalizationCommands::Describe(engine::TypeBuilder<LocalizationCommands>& type) {
    type.Command("SetActiveLanguage", &LocalizationCommands::SetActiveLanguage);
}

void LocaleCommands::SetActiveLanguage(engine::Ref<LanguageParam> param) {
    // The warning is issued on each call; the change itself is left to LocalizationCommands, so
    // both names act alike.
    Log::Warning("LocaleCommands is obsolete and will be removed in the future. Use LocalizationCommands instead.");
    LocalizationCommands::SetActiveLanguage(std::move(param));
}

void LocaleCommands::Describe(engine::TypeBuilder<LocaleCommands>& type) {
    type.Command("SetActiveLanguage", &LocaleCommands::SetActiveLanguage);
}

void DataCommands::SetStringProperty(engine::Ref<SetStringPropertyParam> param) {
    if (!Core::Data || !param)
        return;
    // A key for which no string property comes back is skipped without a log entry.
    if (const auto property = Core::Data->GetProperty<std::string>(param->propertyKey))
        property->SetValue(param->propertyValue);
}

void DataCommands::SetBoolProperty(engine::Ref<SetBoolPropertyParam> param) {
    if (!Core::Data || !param)
        return;
    if (const auto property = Core::Data->GetProperty<bool>(param->propertyKey))
        property->SetValue(param->propertyValue);
}

void DataCommands::Describe(engine::TypeBuilder<DataCommands>& type) {
    // Content stores these strings in `classMethod`, so renaming one breaks the actions bound to
    // it.
    type.Command("SetStringProperty", &DataCommands::SetStringProperty);
    type.Command("SetBoolProperty", &DataCommands::SetBoolProperty);
}

void LogEvents::Info(std::string message) {
    Log::Info(message);
}
void LogEvents::Warning(std::string message) {
    Log::Warning(message);
}
void LogEvents::Error(std::string message) {
    Log::Error(message);
}

void LogEvents::Describe(engine::TypeBuilder<LogEvents>& type) {
    type.Command("Info", &LogEvents::Info);
    type.Command("Warning", &LogEvents::Warning);
    type.Command("Error", &LogEvents::Error);
}

} // namespace Velmoran::Events
