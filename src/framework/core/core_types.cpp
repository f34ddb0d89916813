/*
 * Holds an empty registration function; calling it has no effect.
 */
#include "framework/framework_types.h"

namespace Velmoran {

void RegisterCoreTypes() {}

} // namespace Velmoran
