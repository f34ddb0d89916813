#include "async/async_types.h"

namespace QORVX {

void RegisterAsyncTypes() {
    RegisterAsyncClientTypes();
    RegisterAsyncModesTypes();
    RegisterAsyncScreensTypes();
}

} // namespace QORVX
