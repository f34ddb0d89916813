#include "hud/hud_types.h"

#include "engine/reflect/type_builder.h"
#include "hud/stars_bar.h"
#include "hud/start_lights.h"
#include "hud/touch/pedal.h"

namespace holdvane {

void RegisterHudTypes() {
    engine::TypeRegistry::Add<StartLights, StarsBar, Pedal>();
}

} // namespace holdvane
