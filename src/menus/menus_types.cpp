#include "menus/menus_types.h"

namespace holdvane {

void RegisterMenusTypes() {
    RegisterWidgetsTypes();
}

} // namespace holdvane
