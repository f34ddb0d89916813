#include "engine/engine_types.h"

namespace engine {

void RegisterAnimationTypes() {}

} // namespace engine
