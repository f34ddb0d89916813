#include "engine/reflect/type_builder.h"
#include "framework/effects/transformations_controller.h"
#include "framework/framework_types.h"

namespace Velmoran {

void RegisterEffectsTypes() {
    engine::TypeRegistry::Add<Effects::Internal::TransformationsController>();
}

} // namespace Velmoran
