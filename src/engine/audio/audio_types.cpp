#include "engine/engine_types.h"

namespace engine {

void RegisterAudioTypes() {}

} // namespace engine
