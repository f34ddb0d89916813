#include "level/level_types.h"

#include "engine/reflect/type_builder.h"
#include "level/reset/car_reset_platform.h"

namespace holdvane {

void RegisterLevelTypes() {
    engine::TypeRegistry::Add<CarResetPlatform>();
}

} // namespace holdvane
