#include "engine/engine_types.h"

namespace engine {

void RegisterCanvasTypes() {}

} // namespace engine
