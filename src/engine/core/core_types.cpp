#include "engine/engine_types.h"

namespace engine {

void RegisterCoreTypes() {}

} // namespace engine
