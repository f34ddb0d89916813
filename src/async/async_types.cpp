/*
 * Registers the async types group by group: client, modes, ghosts, then screens.
 */
#include "async/async_types.h"

namespace QORVX {

void RegisterAsyncTypes() {
    RegisterAsyncClientTypes();
    RegisterAsyncModesTypes();
    RegisterAsyncGhostsTypes();
    RegisterAsyncScreensTypes();
}

} // namespace QORVX
