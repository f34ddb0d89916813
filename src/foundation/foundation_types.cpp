#include "foundation/foundation_types.h"

namespace Velmoran {

void RegisterFoundationTypes() {
    RegisterTimingTypes();
    RegisterFoundationUtilTypes();
}

} // namespace Velmoran
