#pragma once

namespace engine {

// Each folder of the engine describes its own types; `RegisterEngineTypes` calls these in this order.
void RegisterCoreTypes();
void RegisterMathTypes();
void RegisterReflectTypes();
void RegisterSceneTypes();
void RegisterResourcesTypes();
void RegisterIoTypes();
void RegisterNetTypes();
void RegisterRenderTypes();
void RegisterPhysicsTypes();
void RegisterNavigationTypes();
void RegisterAudioTypes();
void RegisterAnimationTypes();
void RegisterInputTypes();
void RegisterCanvasTypes();
void RegisterSessionTypes();

} // namespace engine
