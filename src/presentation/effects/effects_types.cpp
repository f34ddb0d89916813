#include "engine/reflect/type_builder.h"
#include "presentation/effects/power_up_processor.h"
#include "presentation/presentation_types.h"

namespace holdvane {

void RegisterEffectsTypes() {
    engine::TypeRegistry::Add<PowerUpProcessor, CloudProcessor>();
}

} // namespace holdvane
