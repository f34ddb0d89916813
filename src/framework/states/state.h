#pragma once

#include "engine/core/event.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"

#include <string>

namespace engine {
template <class T>
class TypeBuilder;
}

namespace Velmoran::States {

class StateService;

/// One state of the app's state machine: a set of scenes with its behaviour, such as the menu or a match. The state
/// service makes it from the class name in its configuration record, with no arguments, and calls its hooks as it
/// is created, loaded, entered, activated, deactivated, exited, unloaded and destroyed.
///
/// A derived state does its loading work in `ProcessLoad` and its unloading work in `ProcessUnload`; the service
/// loads and unloads the scenes of its record. Overrides of `OnLoaded` and `OnUnloaded` call the base first, which
/// keeps `HasResourcesLoaded` right. The state arguments of hooks and events are the other state involved, or null.
class State : public engine::Tracked {
public:
    ~State() override = default;

    engine::Event<> Created;
    engine::Event<> Destroyed;
    engine::Event<> Loaded;
    engine::Event<> Unloaded;
    engine::Event<State*> Entered;
    engine::Event<State*> Exited;
    engine::Event<State*> Activated;
    engine::Event<State*> Deactivated;

    /// The state's key; `Key` and `Identifier` are one value.
    std::string Identifier;
    bool HasResourcesLoaded = false;

    const std::string& Key() const { return Identifier; }
    void SetKey(std::string key) { Identifier = std::move(key); }

    // What the service calls: each runs the hooks in order, then raises the event.
    void InternalOnCreated();
    void InternalOnDestroyed();
    void InternalOnLoaded();
    void InternalOnUnloaded();
    /// `OnEntered`, then `OnEnter`.
    void InternalOnEntered(State* previousState);
    /// `OnExited`, then `OnExit`.
    void InternalOnExited(State* nextState);
    /// `OnActivated`, then `BecameActive`.
    void InternalOnActivated(State* previousActiveState);
    /// `OnDeactivated`, then `BecameInactive`.
    void InternalOnDeactivated(State* currentActiveState);

    virtual void OnCreated();
    virtual void OnDestroyed();
    /// The service waits for it to end before the state counts as loaded.
    virtual engine::Routine ProcessLoad();
    virtual void OnLoaded();
    virtual engine::Routine ProcessUnload(State* loadedState);
    virtual void OnUnloaded();
    virtual void OnEnter(State* previousState);
    virtual void OnEntered(State* previousState);
    virtual void OnExit(State* nextState);
    virtual void OnExited(State* nextState);
    virtual void BecameActive(State* previousActiveState);
    virtual void OnActivated(State* previousActiveState);
    virtual void BecameInactive(State* currentActiveState);
    virtual void OnDeactivated(State* currentActiveState);
    /// The back key while this state is active. The base would hide the focused window.
    virtual void ProcessBackRequest();

    /// The full class name of the object, for log lines.
    std::string TypeName() const;

    static void Describe(engine::TypeBuilder<State>& type);
};

/// A state that sits on the stack above a full state, such as an overlay. It closes itself with `Leave`; a state
/// switch drops it, which it hears in `Aborted`.
class SubState : public State {
public:
    engine::Event<SubState*> WillLeave;
    engine::Event<SubState*> WillAbort;

    /// Raises `WillLeave`, then asks the service that entered it to take it off the stack.
    virtual void Leave();
    /// Raises `WillAbort` and calls `Aborted`, leaving the stack as it is.
    virtual void Abort();
    virtual void Aborted() {}
    virtual void WillTerminate(State* /*expropriation*/) {}

    /// Set by the service when it enters the sub-state.
    engine::Ref<StateService> stateService;

    static void Describe(engine::TypeBuilder<SubState>& type);
};

/// Before the first switch, and the target of a shutdown.
class CoreInitState final : public State {
public:
    CoreInitState() { Identifier = "CoreInit"; }
    void ProcessBackRequest() override {}
    static void Describe(engine::TypeBuilder<CoreInitState>& type);
};

/// Where the machine rests when no state is configured.
class CoreIdleState final : public State {
public:
    CoreIdleState() { Identifier = "CoreIdle"; }
    static void Describe(engine::TypeBuilder<CoreIdleState>& type);
};

/// Active while a switch runs.
class CoreTransitionState final : public State {
public:
    CoreTransitionState() { Identifier = "CoreTransition"; }
    void ProcessBackRequest() override {}
    static void Describe(engine::TypeBuilder<CoreTransitionState>& type);
};

} // namespace Velmoran::States
