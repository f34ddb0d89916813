/*
 * Puts DisconnectedState into the engine's type registry when RegisterAppStateTypes is called.
 */
#include "engine/reflect/type_builder.h"
#include "services/appstate/disconnected_state.h"
#include "services/services_types.h"

namespace holdvane {

void RegisterAppStateTypes() {
    engine::TypeRegistry::Add<DisconnectedState>();
}

} // namespace holdvane
