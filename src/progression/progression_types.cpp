#include "progression/progression_types.h"

namespace holdvane {

void RegisterProgressionTypes() {
    RegisterItemsTypes();
    RegisterLiveTypes();
}

} // namespace holdvane
