#include "game_types.h"

#include "engine/engine.h"
#include "framework/framework_types.h"

namespace holdvane {

void RegisterGameTypes() {
    engine::RegisterEngineTypes();
    Velmoran::RegisterFrameworkTypes();
}

} // namespace holdvane
