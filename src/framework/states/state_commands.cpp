/*
 * Forwards two named commands from content to the current state service and drops them silently
 * when there is none; what the service returns is not passed back to the caller.
 */
#include "framework/states/state_commands.h"

#include "engine/reflect/type_builder.h"
#include "framework/states/state_service.h"

namespace Velmoran::States {

void StateCommands::SwitchState(std::string state) {
    if (const auto states = StateService::Current())
        states->SwitchState(state);
}

void StateCommands::EnterSubstate(std::string subState) {
    if (const auto states = StateService::Current())
        states->EnterSubstate(subState);
}

void StateCommands::Describe(engine::TypeBuilder<StateCommands>& type) {
    type.Command("SwitchState", &StateCommands::SwitchState);
    type.Command("EnterSubstate", &StateCommands::EnterSubstate);
}

} // namespace Velmoran::States
