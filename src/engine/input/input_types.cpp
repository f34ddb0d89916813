#include "engine/engine_types.h"

namespace engine {

void RegisterInputTypes() {}

} // namespace engine
