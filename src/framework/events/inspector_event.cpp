/*
 * Turns names stored by content into reflected commands and calls them. Initialize looks up the
 * class, derives the argument type from `parameterType`, searches the class and its bases for a
 * fitting command and boxes the argument; Invoke then picks the object and makes the call.
 * `owner`, `method` and `invokeParameters` carry the result from one step to the other, and a null
 * `method` marks an action that Execute skips.
 */
#include "framework/events/inspector_event.h"

#include "engine/core/log.h"
#include "engine/reflect/type_builder.h"
#include "framework/util/reflection_utility.h"

#include <fmt/format.h>

namespace Velmoran::Events {

using engine::Boxed;
using engine::CommandInfo;
using engine::TypeInfo;

namespace {

// Types are compared by address, so nothing is converted and no base class is accepted. Example:
// an int argument does not fit a command that takes a float.
bool Takes(const CommandInfo& command, const TypeInfo* argument) {
    if (!argument)
        return command.parameters.empty();
    if (command.parameters.size() != 1)
        return false;
    const TypeInfo& parameter = command.parameters.front()();
    // A component argument is described as a record, while the command takes a reference to it, so
    // the referenced type is compared.
    if (argument->kind == engine::TypeKind::Record && parameter.kind == engine::TypeKind::Reference)
        return &parameter.element() == argument;
    return &parameter == argument;
}

// Searches depth first, a class's own commands before those of its bases. Name and argument must
// both match, so a same-named command with another parameter does not hide one in a base.
const CommandInfo* FindIn(const TypeInfo& type, std::string_view name, const TypeInfo* argument) {
    for (const CommandInfo& command : type.commands)
        if (command.name == name && Takes(command, argument))
            return &command;
    for (const TypeInfo::Base& base : type.bases)
        if (const CommandInfo* found = FindIn(*base.type, name, argument))
            return found;
    return nullptr;
}

} // namespace

void EventParameterComponent::Describe(engine::TypeBuilder<EventParameterComponent>& type) {
    type.Base<engine::Component>();
    type.Field("eventHost", &EventParameterComponent::eventHost);
}

void EventActionParameters::Describe(engine::TypeBuilder<EventActionParameters>& type) {
    type.Field("parametersComponent", &EventActionParameters::parametersComponent);
    type.Field("stringParameter", &EventActionParameters::stringParameter);
    type.Field("floatParameter", &EventActionParameters::floatParameter);
    type.Field("intParameter", &EventActionParameters::intParameter);
    type.Field("boolParameter", &EventActionParameters::boolParameter);
}

void EventActionBase::Describe(engine::TypeBuilder<EventActionBase>& type) {
    type.Field("actionType", &EventActionBase::actionType);
    type.Field("classType", &EventActionBase::classType);
    type.Field("classMethod", &EventActionBase::classMethod);
    type.Field("parameterType", &EventActionBase::parameterType);
    type.Field("actionComponent", &EventActionBase::actionComponent);
    type.Field("parameters", &EventActionBase::parameters);
}

void EventAction::Describe(engine::TypeBuilder<EventAction>& type) {
    type.Base<EventActionBase>();
}

void Event::Describe(engine::TypeBuilder<Event>& type) {
    type.Field("actions", &Event::actions);
}

const CommandInfo* EventActionBase::CreateMethodInfo(const TypeInfo& type, std::string_view methodName,
                                                     const TypeInfo* argument) {
    return FindIn(type, methodName, argument);
}

void EventActionBase::Initialize() {
    // Cleared first, so that an early return leaves the action unresolved instead of keeping an
    // earlier binding.
    method = nullptr;
    invokeParameters.clear();
    owner = ReflectionUtility::GetTypeIncludingFormerNames(classType);
    if (!owner)
        return;

    const TypeInfo* argument = nullptr;
    switch (parameterType) {
    case ParameterType::Component: {
        engine::Component* component = parameters.parametersComponent.Get();
        if (!component) {
            engine::LogError("Event definition error. Event cannot be initialized");
            return;
        }
        // The field is declared with the base type; a command that takes a `LanguageParam` is
        // found only through the component's real class.
        argument = engine::TypeOf<engine::Component>().MostDerived(component).type;
        break;
    }
    case ParameterType::String: argument = &engine::TypeOf<std::string>(); break;
    case ParameterType::Float: argument = &engine::TypeOf<float>(); break;
    case ParameterType::Int: argument = &engine::TypeOf<std::int32_t>(); break;
    case ParameterType::Bool: argument = &engine::TypeOf<bool>(); break;
    // Both leave `argument` null and so look for a command without parameters. A typed event's
    // value does not come this way, as TypedEventAction sends it to InitializeForValue.
    case ParameterType::EventDefined:
    case ParameterType::Void: break;
    }
    method = CreateMethodInfo(*owner, classMethod, argument);
    if (method)
        CreateInvokeParameters();
}

void EventActionBase::CreateInvokeParameters() {
    invokeParameters.clear();
    switch (parameterType) {
    case ParameterType::Component:
        if (!parameters.parametersComponent) {
            engine::LogError("Event definition error. Event cannot be initialized for method '{}.{}'.", classType,
                             classMethod);
            return;
        }
        invokeParameters.push_back(Boxed::Of(engine::Ref<engine::Component>(parameters.parametersComponent)));
        break;
    case ParameterType::String: invokeParameters.push_back(Boxed::Of(parameters.stringParameter)); break;
    case ParameterType::Float: invokeParameters.push_back(Boxed::Of(parameters.floatParameter)); break;
    case ParameterType::Int: invokeParameters.push_back(Boxed::Of(parameters.intParameter)); break;
    case ParameterType::Bool: invokeParameters.push_back(Boxed::Of(parameters.boolParameter)); break;
    case ParameterType::EventDefined:
    case ParameterType::Void: break;
    }
}

void EventActionBase::InitializeForValue(const TypeInfo& valueType) {
    method = nullptr;
    owner = ReflectionUtility::GetType(classType);
    if (!owner) {
        engine::LogWarning("Undefined action");
        return;
    }
    // One empty slot for the event's value, which TypedEventAction::Execute fills before it
    // invokes.
    invokeParameters.assign(1, Boxed());
    method = CreateMethodInfo(*owner, classMethod, &valueType);
}

// Needs a non-null `method`; both kinds of action check that in Execute.
void EventActionBase::Invoke() const {
    void* object = nullptr;
    // A static command is called with a null object, and `actionComponent` is not looked at.
    if (!method->isStatic) {
        engine::Component* component = actionComponent.Get();
        if (!component)
            throw std::invalid_argument(
                fmt::format("The action {}.{} has no component to run on.", classType, classMethod));
        const engine::TypedPointer real = engine::TypeOf<engine::Component>().MostDerived(component);
        // The component's real class may derive from `owner`, so its address is converted to the
        // `owner` part; null means that it is of another class.
        object = real.type->Upcast(real.address, *owner);
        if (!object)
            throw std::invalid_argument(
                fmt::format("The action {}.{} is bound to a {}.", classType, classMethod, real.type->name));
    }
    owner->Call(*method, object, invokeParameters);
}

void Event::Initialize() {
    for (EventAction& action : actions)
        action.Initialize();
}

void Event::Execute() const {
    // A typed event resolves only its typed copies, so the actions listed here stay unresolved and
    // this loop calls nothing for it.
    for (const EventAction& action : actions)
        action.Execute();
}

} // namespace Velmoran::Events
