#include "engine/engine_types.h"

namespace engine {

void RegisterSceneTypes() {}

} // namespace engine
