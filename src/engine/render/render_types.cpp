#include "engine/engine_types.h"

namespace engine {

void RegisterRenderTypes() {}

} // namespace engine
