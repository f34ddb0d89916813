#include "progression/progression_types.h"

namespace holdvane {

void RegisterProgressionTypes() {
    RegisterLiveTypes();
}

} // namespace holdvane
