#include "foundation/foundation_types.h"

namespace Velmoran {

void RegisterFoundationTypes() {
    RegisterFoundationUtilTypes();
}

} // namespace Velmoran
