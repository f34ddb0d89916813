/*
 * Registers the EaseType reflection data with the engine's type registry.
 */
#include "engine/reflect/type_builder.h"
#include "menus/menus_types.h"
#include "menus/widgets/auto.h"

namespace holdvane {

void RegisterWidgetsTypes() {
    engine::TypeRegistry::Add<EaseType>();
}

} // namespace holdvane
