#pragma once

#include "engine/core/ref.h"
#include "engine/scene/component.h"

#include <functional>
#include <string>
#include <vector>

namespace engine {
class SceneObject;
}

namespace holdvane {

class IPoolObject;
class MaterialManager;
class PoolContainer;

/// The shared, named pool of copies of one object template: every user of a template asks for its pool by the
/// template's resource path and takes copies from it. The name (`ID`) is the path's file name without extension, so
/// two paths that end alike share one pool. The pooling itself is the `PoolContainer` on the same object; this adds
/// the registry by name, the count of users, the pre-warm count and what happens to the copies at a level reset.
/// Main thread.
class SpawnManager : public engine::Component {
public:
    using Callback = std::function<void(IPoolObject&)>;

    /// The pool of that path's name, its `spawnAmount` raised by `spawnAmount` and one more user; a new pool under
    /// "SpawnManagers" when there is none. False, logged, with neither a template nor a path.
    static bool GetSpawnManager(engine::Ref<SpawnManager>& spawnManager, const std::string& path,
                                engine::Ref<engine::SceneObject> newSpawn, int spawnAmount);
    /// One new manager for each given object (or one for none), all of the same path; each prepares its pool.
    static std::vector<engine::Ref<engine::SceneObject>>
    CreateSpawners(std::vector<engine::Ref<engine::SceneObject>> objects, int count, const std::string& path);
    /// The registered manager with that ID; null, logged, when none has it.
    static engine::Ref<SpawnManager> FindSpawnManager(const std::string& id);
    /// The level reset: every manager's `RecycleAll`, in registry order.
    static void RecycleAllSpawns();

    /// One copy from the pool (an empty pool makes one), with the callback or returned; null when the pool fails.
    /// With a callback the result is always null.
    engine::Ref<engine::SceneObject> GetSpawn(const Callback& callback = {});
    /// One copy; with `allowedToFail` an empty pool gives null and makes none.
    engine::Ref<engine::SceneObject> GetSpawn(bool allowedToFail, const Callback& callback);
    /// One user fewer; static managers do not count. The count may go below 0.
    void UnregisterUser();
    void RecycleAll();
    void ResetAll();
    /// Destroys the copies and forgets the pool.
    void DestroySpawns();
    /// The ID and the pool, without the match's events: for a level shown outside play.
    void PreviewInit();

    static void RegisterMe(SpawnManager& manager);
    static void UnregisterMe(SpawnManager& manager);
    static const std::vector<engine::Ref<SpawnManager>>& RegisteredSpawnManagers();
    /// The last path component without its extension; empty for an empty path.
    static std::string IdOf(const std::string& path);

    const engine::Ref<PoolContainer>& GetPoolContainer() const { return poolContainer; }
    int RegisteredUsers() const { return registeredUsers; }

    /// The debris bricks' pools: the managers on objects named "Brick" and "SmallBrick" (small bricks for cars).
    static inline engine::Ref<SpawnManager> registeredBrickManager;
    static inline engine::Ref<SpawnManager> registeredSmallBrickManager;
    /// The voxel material manager, which registers itself for the bricks.
    static inline engine::Ref<MaterialManager> registeredMaterialManager;

    engine::Ref<engine::SceneObject> spawnTemplate; ///< kept for reference; copies come from `templatePath`
    int spawnAmount = 1;                            ///< copies made ahead when the pool is made
    bool staticSpawner = false;                     ///< counts no users and survives every level load
    bool cleanUpOnLevelReset = true;                ///< a level reset sends every copy back
    bool destroyOnLevelReset = false;               ///< ... or, without the above, destroys them
    bool brickPool = false;                         ///< holds debris bricks
    std::string templatePath;
    std::string ID;

    static void Describe(engine::TypeBuilder<SpawnManager>& type);

protected:
    void OnCreate() override;
    void OnEnable() override;
    void OnStart() override;
    void OnDestroy() override;

private:
    void PrepareSpawns();
    void HandleLevelLoaded();

    int registeredUsers = 0;
    engine::Ref<PoolContainer> poolContainer;
};

} // namespace holdvane
