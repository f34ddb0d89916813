#pragma once

#include "framework/events/inspector_event.h"

namespace Velmoran::Events {

/// The language that `LocalizationCommands::SetActiveLanguage` switches to.
class LanguageParam : public EventParameterComponent {
public:
    std::string language;
    static void Describe(engine::TypeBuilder<LanguageParam>& type);
};

/// A stored value that `DataCommands` writes.
template <class T>
class SetPropertyParam : public EventParameterComponent {
public:
    std::string propertyKey;
    T propertyValue{};

    static void Describe(engine::TypeBuilder<SetPropertyParam>& type) {
        type.Name("Velmoran.Events.SetPropertyParam<" + engine::TypeOf<T>().name + ">");
        type.template Base<EventParameterComponent>();
        type.Field("propertyKey", &SetPropertyParam::propertyKey);
        type.Field("propertyValue", &SetPropertyParam::propertyValue);
    }
};
class SetBoolPropertyParam : public SetPropertyParam<bool> {};
class SetStringPropertyParam : public SetPropertyParam<std::string> {};

/// What buttons call to change the language.
class LocalizationCommands {
public:
    static void SetActiveLanguage(engine::Ref<LanguageParam> param);
    static void Describe(engine::TypeBuilder<LocalizationCommands>& type);
};
/// The older name of `LocalizationCommands`.
class LocaleCommands {
public:
    static void SetActiveLanguage(engine::Ref<LanguageParam> param);
    static void Describe(engine::TypeBuilder<LocaleCommands>& type);
};

/// What buttons call to set a stored value of the player.
class DataCommands {
public:
    static void SetStringProperty(engine::Ref<SetStringPropertyParam> param);
    static void SetBoolProperty(engine::Ref<SetBoolPropertyParam> param);
    static void Describe(engine::TypeBuilder<DataCommands>& type);
};

/// What content calls to write to the log.
class LogEvents {
public:
    static void Info(std::string message);
    static void Warning(std::string message);
    static void Error(std::string message);
    static void Describe(engine::TypeBuilder<LogEvents>& type);
};

} // namespace Velmoran::Events
