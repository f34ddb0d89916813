#include "engine/engine_types.h"

namespace engine {

void RegisterSessionTypes() {}

} // namespace engine
