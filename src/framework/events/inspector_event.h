#pragma once

#include "engine/reflect/boxed.h"
#include "engine/scene/component.h"
#include "engine/scene/scene_object.h"

#include <vector>

namespace Velmoran::Events {

/// How an action was bound, for editing tools; calling treats both alike.
enum class ActionType : std::int32_t { Static = 0, Instance = 1 };

/// Where an action's one argument comes from.
enum class ParameterType : std::int32_t {
    EventDefined = 0, ///< The value that a typed event passes; an untyped event passes none.
    Void = 1,
    Component = 2,
    String = 3,
    Float = 4,
    Int = 5,
    Bool = 6,
};

/// A component that only carries a value for the actions that name it.
class EventParameterComponent : public engine::Component {
public:
    engine::Ref<engine::SceneObject> eventHost;

    static void Describe(engine::TypeBuilder<EventParameterComponent>& type);
};

struct EventActionParameters {
    engine::Ref<EventParameterComponent> parametersComponent;
    std::string stringParameter;
    float floatParameter = 0;
    std::int32_t intParameter = 0;
    bool boolParameter = false;

    static void Describe(engine::TypeBuilder<EventActionParameters>& type);
};

/// One call that content binds by names: a class, one of its commands, the component to call it on (for an instance
/// command) and at most one argument. The names are resolved once, by `Initialize`; one that does not resolve leaves
/// the action doing nothing.
class EventActionBase {
public:
    virtual ~EventActionBase() = default;

    virtual void Initialize();
    bool IsResolved() const { return method != nullptr; }

    ActionType actionType = ActionType::Instance;
    std::string classType; ///< The full name, as the type registry has it, or a former one.
    std::string classMethod;
    ParameterType parameterType = ParameterType::Void;
    engine::Ref<engine::Component> actionComponent;
    EventActionParameters parameters;

    static void Describe(engine::TypeBuilder<EventActionBase>& type);

protected:
    /// The command of `owner` named `methodName` whose parameters are exactly `argument` (a reference to it, for a
    /// component), or none for no argument; null when there is none.
    static const engine::CommandInfo* CreateMethodInfo(const engine::TypeInfo& owner, std::string_view methodName,
                                                       const engine::TypeInfo* argument);
    /// Calls the resolved command. Throws where an instance command has no component of its class to run on, and
    /// passes on what the command throws.
    void Invoke() const;
    void CreateInvokeParameters();
    /// Resolves a command that takes the event's value, of `valueType`, by the class's current name only.
    void InitializeForValue(const engine::TypeInfo& valueType);

    const engine::TypeInfo* owner = nullptr;
    const engine::CommandInfo* method = nullptr;
    std::vector<engine::Boxed> invokeParameters;
};

class EventAction : public EventActionBase {
public:
    void Execute() const {
        if (method)
            Invoke();
    }
    static void Describe(engine::TypeBuilder<EventAction>& type);
};

/// An action of an event that passes a `T`, which it hands on where it is bound to the event's value.
template <class T>
class TypedEventAction : public EventActionBase {
public:
    TypedEventAction() = default;
    /// The bound names and stored argument; nothing resolved.
    explicit TypedEventAction(const EventAction& action) {
        actionType = action.actionType;
        classType = action.classType;
        classMethod = action.classMethod;
        parameterType = action.parameterType;
        actionComponent = action.actionComponent;
        parameters = action.parameters;
    }

    void Initialize() override {
        if (parameterType != ParameterType::EventDefined)
            return EventActionBase::Initialize();
        InitializeForValue(engine::TypeOf<T>());
    }
    void Execute(const T& parameter) {
        if (parameterType == ParameterType::EventDefined)
            invokeParameters.assign(1, engine::Boxed::Of(parameter));
        if (method)
            Invoke();
    }
};

/// The actions run in their stored order. A throwing action stops the rest, and the error reaches the caller.
class Event {
public:
    virtual ~Event() = default;
    /// Once, before the first `Execute`.
    virtual void Initialize();
    void Execute() const;

    std::vector<EventAction> actions;

    static void Describe(engine::TypeBuilder<Event>& type);
};

/// An event that passes a value: a toggle's flag, a slider's number. Its stored actions are copied into typed ones
/// when it initializes; `Execute()` without a value does nothing.
template <class T>
class TypedEvent : public Event {
public:
    void Initialize() override {
        genericActions.clear();
        for (const EventAction& action : actions)
            genericActions.emplace_back(action).Initialize();
    }
    void Execute(const T& parameter) {
        for (TypedEventAction<T>& action : genericActions)
            action.Execute(parameter);
    }

    static void Describe(engine::TypeBuilder<TypedEvent>& type) {
        type.Name("Velmoran.Events.Event<" + engine::TypeOf<T>().name + ">");
        type.template Base<Event>();
    }

private:
    std::vector<TypedEventAction<T>> genericActions;
};

} // namespace Velmoran::Events
