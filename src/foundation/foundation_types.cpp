#include "foundation/foundation_types.h"

namespace holdvane {

void RegisterFoundationTypes() {
    RegisterModulesTypes();
}

} // namespace holdvane
