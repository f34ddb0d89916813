/*
 * Adds the delayed module base to the type registry, for the foundation's registration.
 */
#include "engine/reflect/type_builder.h"
#include "foundation/foundation_types.h"
#include "foundation/modules/delayed_core_module.h"

namespace Velmoran {

void RegisterModulesTypes() {
    engine::TypeRegistry::Add<DelayedCoreModule>();
}

} // namespace Velmoran
