/*
 * Describes a button's level group parameter to the reflection system, as an event parameter
 * component with one string.
 */
#include "match/level_group_param.h"

#include "engine/reflect/type_builder.h"

namespace holdvane {

void LevelGroupParam::Describe(engine::TypeBuilder<LevelGroupParam>& type) {
    type.Name("Holdvane.LevelGroupParam");
    type.Base<Velmoran::Events::EventParameterComponent>();
    type.Field("levelGroup", &LevelGroupParam::levelGroup);
}

} // namespace holdvane
