/*
 * Gives a pooled copy its ways back into the pool, at once or after a delay, and lets a networked
 * copy that starts without a pool find one through its spawn manager. The delay runs as a routine
 * held in `timedRecycleInstance`, which an immediate recycle and a new timed one both stop first,
 * so a copy has at most one pending.
 */
#include "multiplayer/pool_object.h"

#include "engine/reflect/type_builder.h"
#include "engine/scene/scene_object.h"
#include "engine/session/session_object.h"
#include "level/spawn_manager.h"
#include "multiplayer/pool_container.h"

#include <cmath>

namespace holdvane {

engine::Transform& PoolObject::PoolTransform() const {
    return GetTransform();
}

engine::SceneObject& PoolObject::PoolSceneObject() const {
    return Object();
}

void PoolObject::OnStart() {
    if (pool)
        return;
    if (!myView)
        myView = GetComponent<engine::SessionObject>();
    // Only a networked copy made elsewhere comes without a pool; a loose object keeps to itself.
    if (!myView)
        return;
    multiplayerSynced = true;
    // The index must be set before the copy registers, as the pool takes it in under that index.
    objectIndex = NetworkIndex(*myView);
    engine::Ref<SpawnManager> manager;
    if (!SpawnManager::GetSpawnManager(manager, templateName, Object(), 0) || !manager)
        return;
    if (const engine::Ref<PoolContainer> joined = manager->GetPoolContainer()) {
        pool = joined;
        joined->RegisterNetworkingCopy(*this);
    }
}

void PoolObject::PoolRecycle() {
    timedRecycleInstance.Stop();
    if (pool)
        pool->Recycle(engine::Ref<IPoolObject>(this));
}

void PoolObject::SetActive(bool active) {
    Object().SetActive(active);
}

void PoolObject::TimedRecycle(float time, std::function<void()> onRecycle) {
    timedRecycleInstance.Stop();
    timedRecycleInstance = StartRoutine(RecycleAfter(std::isnan(time) ? 0.f : time, std::move(onRecycle)));
}

engine::Routine PoolObject::RecycleAfter(float time, std::function<void()> onRecycle) {
    co_await engine::Seconds(time);
    if (!pool)
        co_return;
    // The callback runs while the copy is still out and active, since `Recycle` resets and
    // deactivates it.
    if (onRecycle)
        onRecycle();
    // Goes straight to the pool, as `PoolRecycle` would stop the very routine that is running
    // here.
    pool->Recycle(engine::Ref<IPoolObject>(this));
}

void PoolObject::Describe(engine::TypeBuilder<PoolObject>& type) {
    type.Base<engine::Component>();
    type.Field("templateName", &PoolObject::templateName);
    type.Field("disablePrewarm", &PoolObject::disablePrewarm);
}

} // namespace holdvane
