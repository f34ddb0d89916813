/*
 * Registers the foundation's types by calling each folder's function in turn.
 */
#include "foundation/foundation_types.h"

namespace Velmoran {

void RegisterFoundationTypes() {
    RegisterModulesTypes();
    RegisterTimingTypes();
    RegisterFoundationUtilTypes();
    RegisterPropertiesTypes();
}

} // namespace Velmoran
