#include "engine/engine_types.h"

namespace engine {

void RegisterPhysicsTypes() {}

} // namespace engine
