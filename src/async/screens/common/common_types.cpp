#include "async/async_types.h"

namespace QORVX {

void RegisterScreensCommonTypes() {}

} // namespace QORVX
