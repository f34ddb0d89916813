#include "ui/ui_types.h"

namespace Velmoran {

void RegisterUiTypes() {
    RegisterUiInputTypes();
}

} // namespace Velmoran
