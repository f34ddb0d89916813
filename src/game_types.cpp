#include "game_types.h"

#include "engine/engine.h"

namespace holdvane {

void RegisterGameTypes() {
    engine::RegisterEngineTypes();
}

} // namespace holdvane
