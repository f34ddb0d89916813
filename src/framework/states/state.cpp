/*
 * Supplies the default life cycle of states. The service calls the Internal methods; each runs the
 * virtual hooks first and raises the public event last, so listeners see the state after its own
 * code has reacted. The default hooks write log lines, and the loaded and unloaded ones also keep
 * HasResourcesLoaded, which the service reads to decide whether a sub-state still needs loading.
 */
#include "framework/states/state.h"

#include "engine/reflect/type_builder.h"
#include "framework/logging/log.h"
#include "framework/states/state_service.h"
#include "ui/service/ui_service.h"

namespace Velmoran::States {

void State::InternalOnCreated() {
    OnCreated();
    Created.Raise();
}

void State::InternalOnDestroyed() {
    OnDestroyed();
    Destroyed.Raise();
}

// The flag is set in OnLoaded, so a listener of Loaded already finds HasResourcesLoaded true.
void State::InternalOnLoaded() {
    OnLoaded();
    Loaded.Raise();
}

void State::InternalOnUnloaded() {
    OnUnloaded();
    Unloaded.Raise();
}

void State::InternalOnEntered(State* previousState) {
    OnEntered(previousState);
    OnEnter(previousState);
    Entered.Raise(previousState);
}

void State::InternalOnExited(State* nextState) {
    OnExited(nextState);
    OnExit(nextState);
    Exited.Raise(nextState);
}

void State::InternalOnActivated(State* previousActiveState) {
    OnActivated(previousActiveState);
    BecameActive(previousActiveState);
    Activated.Raise(previousActiveState);
}

void State::InternalOnDeactivated(State* currentActiveState) {
    OnDeactivated(currentActiveState);
    BecameInactive(currentActiveState);
    Deactivated.Raise(currentActiveState);
}

void State::OnCreated() {
    Log::InfoFormat("State '{0}' created.", Identifier);
}

void State::OnDestroyed() {
    Log::InfoFormat("State '{0}' destroyed.", Identifier);
}

// An empty routine that ends at once, so a state without loading work of its own needs no
// override.
engine::Routine State::ProcessLoad() {
    co_return;
}

void State::OnLoaded() {
    Log::InfoFormat("State '{0}' loaded.", Identifier);
    HasResourcesLoaded = true;
}

engine::Routine State::ProcessUnload(State* /*loadedState*/) {
    co_return;
}

void State::OnUnloaded() {
    Log::InfoFormat("State '{0}' unloaded.", Identifier);
    HasResourcesLoaded = false;
}

void State::OnEnter(State* /*previousState*/) {
    Log::InfoFormat("State '{0}' entered.", Identifier);
}

void State::OnEntered(State* /*previousState*/) {
    Log::InfoFormat("State '{0}' entered.", Identifier);
}

void State::OnExit(State* /*nextState*/) {
    Log::InfoFormat("State '{0}' exited.", Identifier);
}

void State::OnExited(State* /*nextState*/) {
    Log::InfoFormat("State '{0}' exited.", Identifier);
}

void State::BecameActive(State* /*previousActiveState*/) {
    Log::InfoFormat("State '{0}' became active.", Identifier);
}

void State::OnActivated(State* /*previousActiveState*/) {
    Log::InfoFormat("State '{0}' activated.", Identifier);
}

void State::BecameInactive(State* /*currentActiveState*/) {
    Log::InfoFormat("State '{0}' became inactive.", Identifier);
}

void State::OnDeactivated(State* /*currentActiveState*/) {
    Log::InfoFormat("State '{0}' deactivated.", Identifier);
}

void State::ProcessBackRequest() {
    if (UI::UIService* ui = UI::UIService::Current())
        ui->HideCurrentFocusedWindow();
}

// Falls back to the compiler's own type name, whose format differs between compilers, so the
// result suits logs and not lookups.
std::string State::TypeName() const {
    try {
        return engine::TypeOf<State>().MostDerived(const_cast<State*>(this)).type->name;
    } catch (const std::exception&) {
        return typeid(*this).name(); // a class that was never described
    }
}

void State::Describe(engine::TypeBuilder<State>& /*type*/) {}

// WillLeave is raised even if no service has been set, and in that case the stack is left alone.
// Listeners run while the sub-state is still on the stack.
void SubState::Leave() {
    WillLeave.Raise(this);
    if (!stateService) {
        Log::Error("This substate was not initialised yet, but Leave was called!");
        return;
    }
    stateService->FinalizeSubstate(*this);
}

// The service does not come through here when a switch drops sub-states: it raises WillAbort and
// calls Aborted itself. Code that must run on a drop belongs in Aborted, not in an override of
// this method.
void SubState::Abort() {
    WillAbort.Raise(this);
    Aborted();
}

void SubState::Describe(engine::TypeBuilder<SubState>& type) {
    type.Base<State>();
}

void CoreInitState::Describe(engine::TypeBuilder<CoreInitState>& type) {
    type.Base<State>();
}

void CoreIdleState::Describe(engine::TypeBuilder<CoreIdleState>& type) {
    type.Base<State>();
}

void CoreTransitionState::Describe(engine::TypeBuilder<CoreTransitionState>& type) {
    type.Base<State>();
}

} // namespace Velmoran::States
