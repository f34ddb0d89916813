#pragma once

#include "engine/core/ref.h"
#include "framework/core/core_service.h"

namespace engine {
class SceneObject;
}

namespace Velmoran {

/// How game code finds the listener service (`Core::GetModule<DynamicAudioListener>()`).
class DynamicAudioListener : public virtual ICoreService {
public:
    /// Back to the origin of the framework's own scene, bound to nothing.
    virtual void Reset() = 0;
    /// Makes the listener a child of the target, at its origin and turned with it unless `resetTransform` is false.
    virtual void BindToObject(engine::Ref<engine::SceneObject> target, bool resetTransform = true) = 0;
};

/// Owns the game's one audio listener, on an object "DynamicAudioListener", and moves it to whatever should hear
/// the scene: the active car camera in a match, the world origin otherwise.
class DynamicAudioListenerService : public DynamicAudioListener, public CoreService {
public:
    void Reset() override;
    void BindToObject(engine::Ref<engine::SceneObject> target, bool resetTransform = true) override;
    engine::Ref<engine::SceneObject> ListenerObject() const { return listenerObject; }

    static void Describe(engine::TypeBuilder<DynamicAudioListenerService>& type);

protected:
    void OnInitialize() override;
    /// The listener stays, so that the game is never deaf between two starts of the framework.
    void OnDeinitialize() override {}

private:
    engine::Ref<engine::SceneObject> listenerObject;
};

} // namespace Velmoran
