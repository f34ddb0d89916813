/*
 * Provides a registration function with an empty body, so calling it registers nothing.
 */
#include "framework/framework_types.h"

namespace Velmoran {

void RegisterSerializationTypes() {}

} // namespace Velmoran
