/*
 * Registers the engine component base and the two data fields, so that reflection can reach them.
 */
#include "level/blueprints/blueprint.h"

#include "engine/reflect/type_builder.h"

namespace holdvane {

void Blueprint::Describe(engine::TypeBuilder<Blueprint>& type) {
    type.Base<engine::Component>();
    type.Field("isInitialized", &Blueprint::isInitialized);
    type.Field("myType", &Blueprint::myType);
}

} // namespace holdvane
