#include "engine/engine_types.h"

namespace engine {

void RegisterResourcesTypes() {}

} // namespace engine
