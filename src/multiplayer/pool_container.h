#pragma once

#include "engine/core/ref.h"
#include "engine/math/vector.h"
#include "engine/scene/component.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {
class SceneObject;
class Transform;
struct TypeInfo;
} // namespace engine

namespace holdvane {

class IPoolObject;
class PoolContainerParameters;
class SpawnManager;

/// A pool of copies of one object template, loaded by resource path: a match makes its copies once, ahead of play,
/// and reuses them. Each copy carries an `IPoolObject` (the template's own, or a `PoolObject` added to it) and has an
/// index, its place in the pool's creation order, so that peers that make a pool's copies in the same order name the
/// same copy by the same index. Main thread.
class PoolContainer : public engine::Component {
public:
    using Callback = std::function<void(IPoolObject&)>;

    /// A new pool on `itemsRoot`'s object, or on a new object without one; it fills itself when it starts (the next
    /// frame), so its owner can set `preWarmCount` and `Manager` first. `type` is the pooled-object component added
    /// to copies of a template that has none (`PoolObject` when null); a debris brick type gives a brick pool. An
    /// empty path, or a type that is not a pooled object (logged), gives null.
    static engine::Ref<PoolContainer> CreatePool(const std::string& templatePath,
                                                 engine::Ref<engine::Transform> itemsRoot,
                                                 const engine::TypeInfo* type = nullptr);

    /// A ready copy, still inactive: the caller places and activates it. An empty store makes a new copy, unless
    /// `allowedToFail`. Null when the template does not load. `callback` hears a copy taken from the store (a new
    /// copy hears it when it is made).
    virtual engine::Ref<IPoolObject> Get(const Callback& callback = {}, bool allowedToFail = false);
    /// Loads the template and makes `preWarmCount` copies straight into the store, unless the template forbids it.
    virtual void PreWarm();
    /// Resets the copy, parents it under the pool and deactivates it. A copy already in the store stays there once.
    virtual void Recycle(engine::Ref<IPoolObject> copy);

    /// The copy with that index; null, logged, for one out of range.
    engine::Ref<IPoolObject> GetWithIndex(int index);
    /// Every copy that is out goes back.
    void RecycleAll();
    void ResetAll();
    void InitAll();
    /// Destroys every copy at once.
    void DestroyAll();

    /// The id of the owning spawn manager, which names the pool to other peers; empty without one.
    std::string ManagerID() const;
    int Count() const { return static_cast<int>(allObjects.size()); }
    int FreeCount() const { return static_cast<int>(store.size()); }
    const std::string& TemplatePath() const { return templatePath; }

    /// Copies made when the pool starts.
    int preWarmCount = 0;
    /// The spawn manager that owns the pool; its id names the pool in logs.
    engine::Ref<SpawnManager> Manager;
    /// What every copy of the pool shares (a prop's voxel data).
    std::shared_ptr<PoolContainerParameters> PoolParameters;

    static void Describe(engine::TypeBuilder<PoolContainer>& type);

protected:
    void OnStart() override;
    void OnDestroy() override;
    bool InStore(const IPoolObject* copy) const;

private:
    bool LoadTemplate();
    engine::Ref<IPoolObject> InstantiateNewCopy(const Callback& callback);

    std::string templatePath = "UnknownPrefab";
    engine::Ref<engine::Transform> itemsRoot;
    const engine::TypeInfo* overridedType = nullptr;
    engine::Ref<engine::SceneObject> cachedTemplate;
    engine::Vector3 cachedScale{1};
    bool needToAddPoolObject = false;
    bool prewarmDisabled = false;
    bool skipReset = false;
    bool prewarmed = false;
    /// Free copies; the last recycled is taken first.
    std::vector<engine::Ref<IPoolObject>> store;
    /// Every copy, by index.
    std::vector<engine::Ref<IPoolObject>> allObjects;
};

} // namespace holdvane
