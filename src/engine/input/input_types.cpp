#include "engine/engine_types.h"
#include "engine/input/input_system.h"
#include "engine/input/player_input.h"
#include "engine/reflect/type_builder.h"

namespace engine {

namespace {

/// Every engine takes in the window's events from its first frame on, whether or not anything has asked for input
/// yet: otherwise its window could not even be closed.
void StartInput() {
    Engine::System<InputSystem>();
}

} // namespace

void RegisterInputTypes() {
    TypeRegistry::Add<InputActionAsset, InputAxes, PlayerInput, PlayerInputManager>();
    Engine::FrameStarted.AddStatic(&StartInput);
}

} // namespace engine
