#include "vehicle/aids/arcader.h"

#include "engine/reflect/type_builder.h"

namespace holdvane {

void Modifier::Describe(engine::TypeBuilder<Modifier>& type) {
    type.Base<engine::Component>();
    type.Field("minVelocity", &Modifier::minVelocity);
    type.Field("overallStrength", &Modifier::overallStrength);
    type.Field("COGHelperStrength", &Modifier::COGHelperStrength);
    type.Field("torqueHelperStrength", &Modifier::torqueHelperStrength);
    type.Field("gripHelperStrength", &Modifier::gripHelperStrength);
}

void Arcader::Describe(engine::TypeBuilder<Arcader>& type) {
    type.Base<Modifier>();
}

} // namespace holdvane
