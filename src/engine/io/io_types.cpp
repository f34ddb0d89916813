#include "engine/engine_types.h"

namespace engine {

void RegisterIoTypes() {}

} // namespace engine
