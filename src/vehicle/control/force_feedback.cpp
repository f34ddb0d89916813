#include "vehicle/control/force_feedback.h"

#include "engine/reflect/type_builder.h"

namespace holdvane {

void ForceFeedback::Describe(engine::TypeBuilder<ForceFeedback>& type) {
    type.Base<engine::Component>();
    type.Field("factor", &ForceFeedback::factor);
    type.Field("multiplier", &ForceFeedback::multiplier);
    type.Field("smoothingFactor", &ForceFeedback::smoothingFactor);
    type.Field("clampValue", &ForceFeedback::clampValue);
    type.Field("invertForceFeedback", &ForceFeedback::invertForceFeedback);
}

} // namespace holdvane
