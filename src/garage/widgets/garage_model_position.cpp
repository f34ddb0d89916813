/*
 * Registers the component with reflection under its engine base, with no fields or commands.
 */
#include "garage/widgets/garage_model_position.h"

#include "engine/reflect/type_builder.h"

namespace holdvane {

void GarageModelPosition::Describe(engine::TypeBuilder<GarageModelPosition>& type) {
    type.Base<engine::Component>();
}

} // namespace holdvane
