/*
 * Keeps one listener object and hangs it under whatever it is bound to: OnInitialize makes it and
 * parks it through Reset, after which BindToObject and Reset move it to and fro, both doing
 * nothing until it exists.
 */
#include "presentation/audio/dynamic_audio_listener_service.h"

#include "engine/audio/audio_source.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "framework/core/core.h"

namespace Velmoran {

void DynamicAudioListenerService::OnInitialize() {
    engine::SceneObject& object = engine::SceneObject::Create("DynamicAudioListener");
    object.AddComponent<engine::AudioListener>();
    listenerObject = object;
    Reset();
}

void DynamicAudioListenerService::Reset() {
    if (!listenerObject)
        return;
    engine::Transform& transform = listenerObject->GetTransform();
    // The parent is cut before the move, so that a root object changes scene and not a child of
    // something left behind.
    transform.SetParent(nullptr);
    // In the framework's scene it outlives the game's scene changes.
    engine::Scenes::Move(*listenerObject, Core::Scene());
    transform.SetParent(nullptr);
    transform.SetPosition({0, 0, 0});
}

void DynamicAudioListenerService::BindToObject(engine::Ref<engine::SceneObject> target, bool resetTransform) {
    if (!listenerObject || !target)
        return;
    engine::Transform& transform = listenerObject->GetTransform();
    // With resetTransform false the old local pose now counts from the target: (0, 2, 0) becomes
    // the target's own (0, 2, 0).
    transform.SetParent(target->GetTransform(), engine::Keep::LocalPose);
    if (resetTransform) {
        transform.SetLocalPosition({0, 0, 0});
        transform.SetLocalRotation(engine::Quaternion(1, 0, 0, 0));
    }
}

void DynamicAudioListenerService::Describe(engine::TypeBuilder<DynamicAudioListenerService>& type) {
    type.Base<DynamicAudioListener, CoreService>();
}

} // namespace Velmoran
