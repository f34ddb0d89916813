#include "multiplayer/pool_object.h"

#include "engine/reflect/type_builder.h"
#include "engine/scene/scene_object.h"
#include "multiplayer/pool_container.h"

#include <cmath>

namespace holdvane {

engine::Transform& PoolObject::PoolTransform() const {
    return GetTransform();
}

engine::SceneObject& PoolObject::PoolSceneObject() const {
    return Object();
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
    if (onRecycle)
        onRecycle();
    pool->Recycle(engine::Ref<IPoolObject>(this));
}

void PoolObject::Describe(engine::TypeBuilder<PoolObject>& type) {
    type.Base<engine::Component>();
    type.Field("disablePrewarm", &PoolObject::disablePrewarm);
}

} // namespace holdvane
