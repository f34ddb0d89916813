/*
 * Hands out pools of template copies by name through a static registry. `GetSpawnManager` finds a
 * pool by the file name of its path or has `CreateSpawners` make one, and counts the caller as a
 * user until `UnregisterUser`. Each manager enters the registry when it is created or enabled and
 * leaves it when destroyed. Once the match reports a loaded level, a manager that is not static
 * and has no users destroys itself together with its pool.
 */
#include "level/spawn_manager.h"

#include "engine/core/log.h"
#include "engine/reflect/type_builder.h"
#include "engine/resources/resources.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "match/game_manager.h"
#include "multiplayer/pool_container.h"
#include "multiplayer/pool_object.h"
#include "presentation/performance/device_performance_settings.h"
#include "voxel/objects/debris/brick_pool_object.h"
#include "voxel/objects/materials/material_manager.h"

#include <algorithm>
#include <filesystem>

namespace holdvane {

namespace {

std::vector<engine::Ref<SpawnManager>>& Registry() {
    // A local static is built on first use, so a manager can register whatever the order in which
    // other statics are built.
    static std::vector<engine::Ref<SpawnManager>> registry;
    return registry;
}

/// The root of the managers made on demand; looked up again when it has gone.
engine::Ref<engine::SceneObject>& Container() {
    static engine::Ref<engine::SceneObject> container;
    return container;
}

/// Brick pools on devices that draw debris as pooled objects hold this many.
constexpr int brickPoolCopies = 1000;

} // namespace

std::string SpawnManager::IdOf(const std::string& path) {
    if (path.empty())
        return {};
    // Folders and the last extension go: "A/Crate.asset" and "B/Crate" both give "Crate", and
    // "Crate.big.asset" gives "Crate.big".
    return std::filesystem::path(path).stem().string();
}

const std::vector<engine::Ref<SpawnManager>>& SpawnManager::RegisteredSpawnManagers() {
    return Registry();
}

void SpawnManager::RegisterMe(SpawnManager& manager) {
    auto& registry = Registry();
    // `OnCreate` and `OnEnable` both come here, so a manager that is already listed must not be
    // added again.
    if (std::find(registry.begin(), registry.end(), &manager) == registry.end())
        registry.emplace_back(manager);
    // The object's name decides here, not the ID. A later object of the same name takes the slot
    // over.
    const std::string& name = manager.Object().Name();
    if (name == "Brick")
        registeredBrickManager = manager;
    else if (name == "SmallBrick")
        registeredSmallBrickManager = manager;
}

void SpawnManager::UnregisterMe(SpawnManager& manager) {
    auto& registry = Registry();
    // Entries whose manager has already gone are swept out along with the given one.
    registry.erase(std::remove_if(registry.begin(), registry.end(),
                                  [&](const engine::Ref<SpawnManager>& m) { return !m || m.Get() == &manager; }),
                   registry.end());
}

bool SpawnManager::GetSpawnManager(engine::Ref<SpawnManager>& spawnManager, const std::string& path,
                                   engine::Ref<engine::SceneObject> newSpawn, int spawnAmount) {
    const std::string key = IdOf(path);
    for (const engine::Ref<SpawnManager>& manager : Registry()) {
        // The ID is filled in by `CreateSpawners`, `PreviewInit` or `OnStart`; until then a
        // manager is not found by its path.
        if (!manager || manager->ID != key)
            continue;
        manager->spawnAmount += spawnAmount;
        if (!manager->staticSpawner)
            ++manager->registeredUsers;
        spawnManager = manager;
        return true;
    }
    if (!newSpawn && path.empty()) {
        engine::LogError("SPAWNER {} NOT FOUND, LIST SIZE: {}", key, Registry().size());
        spawnManager = {};
        return false;
    }
    const auto made = CreateSpawners({newSpawn}, spawnAmount, path);
    // One object went in, and even a null one yields a host, so the front element is the new
    // manager's.
    spawnManager =
        made.empty() || !made.front() ? engine::Ref<SpawnManager>{} : made.front()->GetComponent<SpawnManager>();
    if (!spawnManager)
        return false;
    if (!spawnManager->staticSpawner)
        ++spawnManager->registeredUsers;
    return true;
}

std::vector<engine::Ref<engine::SceneObject>>
SpawnManager::CreateSpawners(std::vector<engine::Ref<engine::SceneObject>> objects, int count,
                             const std::string& path) {
    engine::Ref<engine::SceneObject>& container = Container();
    // A root of that name already in the scene is reused before a new one is made.
    if (!container)
        container = engine::Scenes::FindObject("SpawnManagers");
    if (!container)
        container = engine::SceneObject::Create("SpawnManagers");
    // The null entry stands for "no template", so that the loop still makes one manager.
    if (objects.empty())
        objects.emplace_back();
    std::vector<engine::Ref<engine::SceneObject>> made;
    for (const engine::Ref<engine::SceneObject>& object : objects) {
        // The host takes the template's name, which matters to `RegisterMe`: a template called
        // "Brick" yields the brick manager.
        engine::SceneObject& host = engine::SceneObject::Create(object ? object->Name() : "SpawnManager");
        SpawnManager& manager = host.AddComponent<SpawnManager>();
        manager.spawnTemplate = object && object->IsTemplate() ? object : engine::Ref<engine::SceneObject>{};
        manager.templatePath = path;
        manager.ID = IdOf(path);
        // -1 keeps the default amount of 1.
        if (count != -1)
            manager.spawnAmount = count;
        host.GetTransform().SetParent(container->GetTransform());
        // Needs the path and the amount set above. `OnStart` calls it again later, which does
        // nothing once the pool exists.
        manager.PrepareSpawns();
        made.emplace_back(host);
    }
    return made;
}

engine::Ref<SpawnManager> SpawnManager::FindSpawnManager(const std::string& id) {
    for (const engine::Ref<SpawnManager>& manager : Registry())
        if (manager && manager->ID == id)
            return manager;
    engine::LogError("Failed to Find SpawnManager with ID {}", id);
    return {};
}

void SpawnManager::RecycleAllSpawns() {
    // Walks a copy, because a manager that registers or leaves during the loop would invalidate
    // iterators into the registry itself.
    for (const engine::Ref<SpawnManager>& manager : std::vector(Registry()))
        if (manager)
            manager->RecycleAll();
}

void SpawnManager::PrepareSpawns() {
    // Makes repeated calls harmless to an existing pool. Without a path there is nothing to load
    // copies from, so the manager stays without a pool and `GetSpawn` gives null.
    if (poolContainer || templatePath.empty())
        return;
    if (brickPool) {
        const auto debris = DevicePerformanceSettings::debrisActiveSetting.load();
        // Unless the debris setting exists and has `UseECS` on, the requested amount is replaced:
        // a request for 20 bricks becomes 1000.
        if (!debris || !debris->UseECS)
            spawnAmount = brickPoolCopies;
        poolContainer = PoolContainer::CreatePool(templatePath, GetTransform(), &engine::TypeOf<BrickPoolObject>());
    } else {
        poolContainer = PoolContainer::CreatePool(templatePath, GetTransform());
    }
    if (!poolContainer)
        return;
    poolContainer->Manager = *this;
    poolContainer->preWarmCount = spawnAmount;
}

engine::Ref<engine::SceneObject> SpawnManager::GetSpawn(const Callback& callback) {
    try {
        if (!poolContainer)
            return {};
        const engine::Ref<IPoolObject> copy = poolContainer->Get(callback, false);
        // With a callback the copy goes to the callback alone, so null does not mean failure to
        // such a caller.
        if (!copy || callback)
            return {};
        return copy->PoolSceneObject();
    } catch (const std::exception& error) {
        engine::LogWarning("SpawnManager {} gave no copy: {}", ID, error.what());
        return {};
    }
}

engine::Ref<engine::SceneObject> SpawnManager::GetSpawn(bool allowedToFail, const Callback& callback) {
    if (!poolContainer)
        return {};
    // Unlike the overload above, this one also returns the copy when a callback was given, and
    // lets the pool's exceptions through to the caller.
    const engine::Ref<IPoolObject> copy = poolContainer->Get(callback, allowedToFail);
    if (!copy)
        return {};
    return copy->PoolSceneObject();
}

void SpawnManager::UnregisterUser() {
    if (!staticSpawner)
        --registeredUsers;
}

void SpawnManager::RecycleAll() {
    if (!poolContainer)
        return;
    // The first flag wins when both are set; with neither, the copies stay as they are.
    if (cleanUpOnLevelReset)
        poolContainer->RecycleAll();
    else if (destroyOnLevelReset)
        poolContainer->DestroyAll();
}

void SpawnManager::ResetAll() {
    if (poolContainer)
        poolContainer->ResetAll();
}

void SpawnManager::DestroySpawns() {
    if (poolContainer) {
        // The copies go while their container still exists. Then only the container component is
        // destroyed, not the object that carries this manager.
        poolContainer->DestroyAll();
        engine::Destroy(engine::Ref<engine::Component>(poolContainer.Get()));
    }
    // `PrepareSpawns` does nothing while this is set, so clearing it is what allows a new pool
    // later.
    poolContainer = {};
}

void SpawnManager::PreviewInit() {
    ID = IdOf(templatePath);
    PrepareSpawns();
}

void SpawnManager::OnCreate() {
    RegisterMe(*this);
}

void SpawnManager::OnEnable() {
    RegisterMe(*this);
}

void SpawnManager::OnStart() {
    // Managers placed in a scene get their ID here; for those from `CreateSpawners` it comes out
    // the same again.
    ID = IdOf(templatePath);
    PrepareSpawns();
    if (const engine::Ref<GameManager> match = GameManager::Instance())
        match->LevelLoaded.Add(this, &SpawnManager::HandleLevelLoaded);
    else
        GameManager::InstanceInit.Add(this, [this](GameManager& match) {
            // Removed before it is added, so that a match announced twice does not call the
            // handler twice.
            match.LevelLoaded.RemoveAll(this);
            match.LevelLoaded.Add(this, &SpawnManager::HandleLevelLoaded);
        });
}

void SpawnManager::HandleLevelLoaded() {
    // Pools that no user asked for do not outlive the loading of the level.
    if (!staticSpawner && registeredUsers < 1)
        engine::DestroyImmediately(engine::Ref<engine::SceneObject>(Object()));
}

void SpawnManager::OnDestroy() {
    // The subscription holds `this`, and the event outlives the manager. Both events are cleared,
    // since either may be the one in use.
    GameManager::InstanceInit.RemoveAll(this);
    if (const engine::Ref<GameManager> match = GameManager::Instance())
        match->LevelLoaded.RemoveAll(this);
    // Leaves the registry first, so that no lookup returns this manager while its pool is being
    // destroyed.
    UnregisterMe(*this);
    DestroySpawns();
}

void SpawnManager::Describe(engine::TypeBuilder<SpawnManager>& type) {
    type.Base<engine::Component>();
    type.Field("spawnAmount", &SpawnManager::spawnAmount);
    type.Field("staticSpawner", &SpawnManager::staticSpawner);
    type.Field("cleanUpOnLevelReset", &SpawnManager::cleanUpOnLevelReset);
    type.Field("destroyOnLevelReset", &SpawnManager::destroyOnLevelReset);
    type.Field("brickPool", &SpawnManager::brickPool);
    type.Field("templatePath", &SpawnManager::templatePath).With(engine::ResourcePath());
}

} // namespace holdvane
