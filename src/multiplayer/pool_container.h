#pragma once

#include "engine/core/ref.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector.h"
#include "engine/scene/component.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace engine {
class SceneObject;
class SessionObject;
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
/// same copy by the same index. A pool whose template's pooled-object component is networked spawns its copies as
/// networked objects instead and indexes them by their network identity. Main thread.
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

    /// The copy with that index; null, logged, for one out of range (or, networked, one not registered).
    engine::Ref<IPoolObject> GetWithIndex(int index);
    /// Takes in a networked copy under its index: one that another peer spawned joins the pool this way.
    void RegisterNetworkingCopy(IPoolObject& copy);
    /// Every copy that is out goes back.
    void RecycleAll();
    void ResetAll();
    void InitAll();
    /// Destroys every copy at once; a networked pool's copies belong to the session and stay.
    void DestroyAll();
    void Destroy() { DestroyAll(); }

    /// The id of the owning spawn manager, which names the pool to other peers; empty without one.
    std::string ManagerID() const;
    int Count() const;
    int FreeCount() const;
    const std::string& TemplatePath() const { return templatePath; }
    /// Whether the copies are networked objects; known once the template has loaded.
    bool IsMultiplayerSynced() const { return isMultiplayerSynced; }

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
    bool isMultiplayerSynced = false;
    bool skipReset = false;
    bool prewarmed = false;
    /// Free copies; the last recycled is taken first.
    std::vector<engine::Ref<IPoolObject>> store;
    /// Every copy, by index.
    std::vector<engine::Ref<IPoolObject>> allObjects;
    /// Networked: the free copies, and every copy (also those that registered themselves), by index.
    std::map<int, engine::Ref<IPoolObject>> storeMultiplayerSynced;
    std::map<int, engine::Ref<IPoolObject>> allMultiplayerSynced;
};

/// The index of a networked copy: the same on every peer, as its identity is.
int NetworkIndex(const engine::SessionObject& view);

/// A free list of networked objects, taken from the front.
class NetworkObjectPool {
public:
    void ReturnToPool(engine::Ref<engine::SessionObject> object);
    /// The first listed object that still exists, placed under `parent` at `position` and `rotation`; those found
    /// destroyed on the way are dropped with a warning. Null once the list runs out.
    engine::Ref<engine::SessionObject> GetFromPool(const engine::Vector3& position, const engine::Quaternion& rotation,
                                                   engine::Ref<engine::Transform> parent);
    /// Destroys every listed object that still exists.
    void Clear();

    std::vector<engine::Ref<engine::SessionObject>> free;
};

/// Settings of a pool of networked templates.
class NetworkTemplatePool {
public:
    std::int32_t defaultPoolSize = 0;
};

} // namespace holdvane
