#include "engine/reflect/type_builder.h"
#include "foundation/foundation_types.h"
#include "foundation/timing/timing_fixed_update.h"
#include "foundation/timing/timing_update.h"

namespace Velmoran {

void RegisterTimingTypes() {
    engine::TypeRegistry::Add<TimingHost, TimingUpdate, TimingEditorUpdate, TimingFixedUpdate>();
}

} // namespace Velmoran
