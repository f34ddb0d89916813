/*
 * Supplies the audio pools with their elements: bare sources on one shared root object, or emitter
 * objects that carry a source each. `BaseObjectPool` does the pooling, while the overrides here
 * make, destroy and reparent the elements.
 */
#include "presentation/audio/audio_pools.h"

#include "engine/audio/audio_source.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"

namespace Velmoran::Audio {

namespace {

engine::Ref<engine::SceneObject> MakeRoot(std::string name) {
    engine::SceneObject& root = engine::SceneObject::Create(std::move(name));
    engine::Scenes::KeepAcrossLoads(root);
    return root;
}

} // namespace

AudioSourceObjectPool::AudioSourceObjectPool() : root(MakeRoot("AudioSourceObjectPoolRoot")) {}

engine::Ref<engine::AudioSource> AudioSourceObjectPool::CreateElement() {
    // A root that is gone, as after `Clear`, is made anew, so the pool can be used again.
    if (!root)
        root = MakeRoot("AudioSourceObjectPoolRoot");
    return root->AddComponent<engine::AudioSource>();
}

void AudioSourceObjectPool::DestroyElement(engine::Ref<engine::AudioSource>& element) {
    // Destroys the component alone, because the object it sits on is the root that the other
    // sources share.
    if (element)
        engine::Destroy(engine::Ref<engine::Component>(element));
}

void AudioSourceObjectPool::Clear() {
    BaseObjectPool::Clear();
    if (root)
        engine::Destroy(root);
}

AudioEmitterObjectPool::AudioEmitterObjectPool() : root(MakeRoot("AudioEmitterObjectPoolRoot")) {}

engine::Ref<engine::SceneObject> AudioEmitterObjectPool::CreateElement() {
    if (!root)
        root = MakeRoot("AudioEmitterObjectPoolRoot");
    engine::SceneObject& emitter = engine::SceneObject::Create("AudioEmitter", root->GetTransform());
    emitter.AddComponent<engine::AudioSource>();
    return emitter;
}

void AudioEmitterObjectPool::DestroyElement(engine::Ref<engine::SceneObject>& element) {
    if (element)
        engine::Destroy(element);
}

void AudioEmitterObjectPool::Release(engine::Ref<engine::SceneObject> element) {
    // An emitter that no longer exists is dropped here and does not go back into the pool.
    if (!element)
        return;
    if (root) {
        // Moved back before the base class takes it, so an idle emitter no longer hangs under the
        // object it followed.
        element->GetTransform().SetParent(root->GetTransform(), engine::Keep::LocalPose);
        element->GetTransform().SetLocalPosition({0, 0, 0});
    }
    BaseObjectPool::Release(std::move(element));
}

void AudioEmitterObjectPool::Clear() {
    BaseObjectPool::Clear();
    if (root)
        engine::Destroy(root);
}

} // namespace Velmoran::Audio
