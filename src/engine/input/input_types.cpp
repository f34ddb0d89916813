#include "engine/engine_types.h"
#include "engine/input/player_input.h"
#include "engine/reflect/type_builder.h"

namespace engine {

void RegisterInputTypes() {
    TypeRegistry::Add<InputActionAsset, InputAxes, PlayerInput, PlayerInputManager>();
}

} // namespace engine
