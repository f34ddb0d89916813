#include "async/async_types.h"

namespace QORVX {

void RegisterAsyncClientTypes() {
    // The client's records are stored as texts and described nowhere else yet.
}

} // namespace QORVX
