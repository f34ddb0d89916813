/*
 * Adds the state system's reflected types, from states and configuration records to services and
 * commands, to the engine's type registry in one call. A new type that must be found through the
 * registry needs an entry here.
 */
#include "engine/reflect/type_builder.h"
#include "framework/framework_types.h"
#include "framework/states/activity_service.h"
#include "framework/states/activity_substate.h"
#include "framework/states/state_commands.h"
#include "framework/states/state_service.h"

namespace Velmoran {

void RegisterStatesTypes() {
    using namespace States;
    engine::TypeRegistry::Add<State, SubState, CoreInitState, CoreIdleState, CoreTransitionState, ActivitySubstate,
                              Internal::PreloadedSubstateInfo, StateData, SubStateData, StatesConfigNode,
                              StatesConfigNodeExtension, StateService, ActivityConfig, ActivityService,
                              StateCommands>();
}

} // namespace Velmoran
