#pragma once

#include "engine/core/ref.h"
#include "framework/util/object_pools.h"

namespace engine {
class AudioSource;
class SceneObject;
} // namespace engine

namespace Velmoran::Audio {

/// Engine sources for sounds bound to no object, all on one root object "AudioSourceObjectPoolRoot" that survives
/// scene loads. It makes a new source whenever none is idle, so it never refuses a request.
class AudioSourceObjectPool : public BaseObjectPool<engine::Ref<engine::AudioSource>> {
public:
    AudioSourceObjectPool();
    /// Also destroys the root, with the sources still handed out.
    void Clear() override;
    engine::Ref<engine::SceneObject> RootObject() const { return root; }

protected:
    engine::Ref<engine::AudioSource> CreateElement() override;
    void DestroyElement(engine::Ref<engine::AudioSource>& element) override;

private:
    engine::Ref<engine::SceneObject> root;
};

/// Objects that carry one engine source each, for sounds that follow an object: an emitter is parented under that
/// object while it plays, and back under the root "AudioEmitterObjectPoolRoot", at its origin, when it returns.
class AudioEmitterObjectPool : public BaseObjectPool<engine::Ref<engine::SceneObject>> {
public:
    AudioEmitterObjectPool();
    void Release(engine::Ref<engine::SceneObject> element) override;
    void Clear() override;
    engine::Ref<engine::SceneObject> RootObject() const { return root; }

protected:
    engine::Ref<engine::SceneObject> CreateElement() override;
    void DestroyElement(engine::Ref<engine::SceneObject>& element) override;

private:
    engine::Ref<engine::SceneObject> root;
};

// The pools' former names.
using AudioComponentObjectPool = AudioSourceObjectPool;
using AudioEmitterPool = AudioEmitterObjectPool;

} // namespace Velmoran::Audio
