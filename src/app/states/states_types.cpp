/*
 * Adds the init, menu, gameplay and empty states and the state commands to the type registry in
 * one call.
 */
#include "app/app_types.h"
#include "app/states/gameplay_state.h"
#include "app/states/init_state.h"
#include "app/states/menu_state.h"
#include "app/states/state_commands.h"
#include "engine/reflect/type_builder.h"

namespace holdvane {

void RegisterAppStatesTypes() {
    engine::TypeRegistry::Add<InitState, MenuState, GameplayState, EmptyState, States::StateCommands>();
}

} // namespace holdvane
