/*
 * Adds the event classes, their parameter components and the command classes to the type registry.
 */
#include "engine/reflect/type_builder.h"
#include "framework/events/event_commands.h"
#include "framework/framework_types.h"

namespace Velmoran {

void RegisterEventsTypes() {
    using namespace Events;
    // An event action finds its class by registered name, so a command class needs registering
    // before content can bind it.
    engine::TypeRegistry::Add<EventParameterComponent, EventActionParameters, EventActionBase, EventAction, Event,
                              TypedEvent<bool>, TypedEvent<float>, LanguageParam, SetPropertyParam<bool>,
                              SetPropertyParam<std::string>, SetBoolPropertyParam, SetStringPropertyParam,
                              LocalizationCommands, LocaleCommands, DataCommands, LogEvents>();
}

} // namespace Velmoran
