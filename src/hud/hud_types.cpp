#include "hud/hud_types.h"

#include "engine/reflect/type_builder.h"
#include "hud/start_lights.h"
#include "hud/touch/pedal.h"

namespace holdvane {

void RegisterHudTypes() {
    engine::TypeRegistry::Add<StartLights, Pedal>();
}

} // namespace holdvane
