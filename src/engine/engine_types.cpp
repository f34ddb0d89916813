/*
 * Registers the types of the engine's folders in one fixed order, core first, at most once per
 * process.
 */
#include "engine/engine_types.h"

#include "engine/engine.h"

namespace engine {

void RegisterEngineTypes() {
    static bool registered = false;
    if (registered)
        return;
    // Set before the calls, so a nested call returns at once.
    registered = true;
    RegisterCoreTypes();
    RegisterMathTypes();
    RegisterReflectTypes();
    RegisterSceneTypes();
    RegisterResourcesTypes();
    RegisterIoTypes();
    RegisterNetTypes();
    RegisterRenderTypes();
    RegisterPhysicsTypes();
    RegisterNavigationTypes();
    RegisterAudioTypes();
    RegisterAnimationTypes();
    RegisterInputTypes();
    RegisterCanvasTypes();
    RegisterSessionTypes();
}

} // namespace engine
