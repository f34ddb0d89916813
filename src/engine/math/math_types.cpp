#include "engine/engine_types.h"

namespace engine {

void RegisterMathTypes() {}

} // namespace engine
