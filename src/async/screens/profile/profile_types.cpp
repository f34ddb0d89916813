#include "async/async_types.h"

namespace QORVX {

void RegisterProfileTypes() {}

} // namespace QORVX
