#pragma once

#include "engine/core/ref.h"
#include "engine/scene/component.h"

namespace engine {
class SceneObject;
class Transform;
} // namespace engine

namespace holdvane {

class PoolContainer;

/// What a pool asks of each of its copies. A copy sits inactive in its pool's store until a user takes it, places it
/// and activates it; `PoolRecycle` sends it back.
class IPoolObject {
public:
    virtual ~IPoolObject() = default;

    virtual engine::Ref<PoolContainer> GetPoolContainer() const = 0;
    virtual void SetPoolContainer(engine::Ref<PoolContainer> pool) = 0;
    virtual engine::Transform& PoolTransform() const = 0;
    virtual engine::SceneObject& PoolSceneObject() const = 0;
    /// The copy's place in its pool's creation order; it never changes.
    virtual int ObjectIndex() const = 0;
    virtual void SetObjectIndex(int index) = 0;
    /// Back into the pool; a copy without a pool stays where it is.
    virtual void PoolRecycle() = 0;
    /// When the pool makes the copy.
    virtual void Init() = 0;
    /// When the copy goes back into the pool (not while the pool fills itself ahead of play).
    virtual void Reset() = 0;
    virtual bool IsMultiplayerSynced() const = 0;
    virtual bool Local() const = 0;
    virtual void SetActive(bool active) = 0;
    virtual bool DisablePrewarm() const = 0;
    /// A copy that is not ready (an effect still finishing after it came back) is passed over by `Get`.
    virtual bool ReadyToUse() const = 0;
    virtual void SetReadyToUse(bool ready) = 0;
};

/// The default pooled-object component: the pool adds one to copies of a template that carries none.
class PoolObject : public engine::Component, public IPoolObject {
public:
    engine::Ref<PoolContainer> GetPoolContainer() const override { return pool; }
    void SetPoolContainer(engine::Ref<PoolContainer> container) override { pool = container; }
    engine::Transform& PoolTransform() const override;
    engine::SceneObject& PoolSceneObject() const override;
    int ObjectIndex() const override { return objectIndex; }
    void SetObjectIndex(int index) override { objectIndex = index; }
    void PoolRecycle() override;
    void Init() override {}
    void Reset() override {}
    bool IsMultiplayerSynced() const override { return false; }
    bool Local() const override { return true; }
    void SetActive(bool active) override;
    bool DisablePrewarm() const override { return disablePrewarm && IsMultiplayerSynced(); }
    bool ReadyToUse() const override { return readyToUse; }
    void SetReadyToUse(bool ready) override { readyToUse = ready; }

    /// Recycles the copy `time` seconds of game time from now (NaN counts as 0), after `onRecycle`, unless it was
    /// recycled or timed again meanwhile.
    void TimedRecycle(float time, std::function<void()> onRecycle = {});

    bool disablePrewarm = false;

    static void Describe(engine::TypeBuilder<PoolObject>& type);

private:
    engine::Routine RecycleAfter(float time, std::function<void()> onRecycle);

    engine::Ref<PoolContainer> pool;
    int objectIndex = 0;
    bool readyToUse = true;
    engine::Routine timedRecycleInstance;
};

} // namespace holdvane
