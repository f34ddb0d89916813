/*
 * Turns each enabling into a fresh deadline on the game clock, which the late frames check, so a
 * reused copy waits its full time again.
 */
#include "multiplayer/recycle_after_time.h"

#include "engine/core/time.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene_object.h"
#include "multiplayer/pool_object.h"

namespace holdvane {

void RecycleAfterTime::OnEnable() {
    endTime = engine::Time::Now() + timeout;
}

void RecycleAfterTime::OnLateFrame() {
    // Enabled at 12 s with a timeout of 1, it acts on the first late frame at 13 s or later.
    if (engine::Time::Now() < endTime)
        return;
    if (IPoolObject* copy = GetComponent<IPoolObject>().Get())
        copy->PoolRecycle();
    else
        Object().SetActive(false);
}

void RecycleAfterTime::Describe(engine::TypeBuilder<RecycleAfterTime>& type) {
    type.Base<engine::Component>();
    type.Field("_timeout", &RecycleAfterTime::timeout);
}

} // namespace holdvane
