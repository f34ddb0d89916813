#include "engine/engine_types.h"

namespace engine {

void RegisterReflectTypes() {}

} // namespace engine
