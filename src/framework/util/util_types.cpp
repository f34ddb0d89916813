/*
 * RegisterUtilTypes has an empty body, so calling it registers nothing.
 */
#include "framework/framework_types.h"

namespace Velmoran {

void RegisterUtilTypes() {}

} // namespace Velmoran
