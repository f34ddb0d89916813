#include "foundation/foundation_types.h"

namespace Velmoran {

void RegisterFoundationTypes() {
    RegisterModulesTypes();
    RegisterTimingTypes();
    RegisterFoundationUtilTypes();
}

} // namespace Velmoran
