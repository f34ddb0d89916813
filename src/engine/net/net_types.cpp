#include "engine/engine_types.h"

namespace engine {

void RegisterNetTypes() {}

} // namespace engine
