/*
 * Hands four app agent types to the engine's type registry in a single call; a further agent type
 * joins this list.
 */
#include "app/agents/application_initialization.h"
#include "app/agents/back_button_handler.h"
#include "app/agents/notifications_controller.h"
#include "app/app_types.h"
#include "engine/reflect/type_builder.h"

namespace holdvane {

void RegisterAppAgentsTypes() {
    engine::TypeRegistry::Add<ApplicationInitialization, BackButtonHandler, NotificationsController,
                              RemotePushController>();
}

} // namespace holdvane
