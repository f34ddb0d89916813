#pragma once

#include "engine/core/ref.h"
#include "engine/scene/component.h"

#include <string>

namespace engine {
class SceneObject;
class SessionObject;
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

/// The default pooled-object component: the pool adds one to copies of a template that carries none. A networked copy
/// that another peer spawned arrives without a pool, and joins the pool of the spawn manager named `templateName`
/// when it starts.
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
    /// The same as `SetActive`, for a peer that asks it of the copy.
    void RpcSetActive(bool active) { SetActive(active); }
    bool DisablePrewarm() const override { return disablePrewarm && IsMultiplayerSynced(); }
    bool ReadyToUse() const override { return readyToUse; }
    void SetReadyToUse(bool ready) override { readyToUse = ready; }

    /// Recycles the copy `time` seconds of game time from now (NaN counts as 0), after `onRecycle`, unless it was
    /// recycled or timed again meanwhile.
    void TimedRecycle(float time, std::function<void()> onRecycle = {});

    /// Set when the copy registered itself with a pool as a networked copy.
    bool multiplayerSynced = false;
    /// The spawn manager whose pool a copy spawned by another peer joins.
    std::string templateName;
    /// The copy's network identity, once it has been looked up.
    engine::Ref<engine::SessionObject> myView;
    bool disablePrewarm = false;

    static void Describe(engine::TypeBuilder<PoolObject>& type);

protected:
    void OnStart() override;

private:
    engine::Routine RecycleAfter(float time, std::function<void()> onRecycle);

    engine::Ref<PoolContainer> pool;
    int objectIndex = 0;
    bool readyToUse = true;
    engine::Routine timedRecycleInstance;
};

} // namespace holdvane
