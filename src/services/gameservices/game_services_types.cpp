/*
 * Adds the games service's data, settings, interface and Android class to the type registry in one
 * call.
 */
#include "engine/reflect/type_builder.h"
#include "services/gameservices/game_services_service.h"
#include "services/services_types.h"

namespace holdvane {

void RegisterGameServicesTypes() {
    engine::TypeRegistry::Add<GameServicesDataContainer, GameServicesConfigNode, IGameServicesService,
                              AndroidGameServicesService>();
}

} // namespace holdvane
