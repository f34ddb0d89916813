#include "foundation/timing/timing_scheduler.h"

#include "engine/core/time.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "foundation/timing/timing_fixed_update.h"
#include "foundation/timing/timing_update.h"
#include "voxel/scheduling/voxel_collector.h"

namespace Velmoran {

template <class Self>
Self& TimingScheduler<Self>::Instance() {
    if (!shared)
        shared = Ref<Self>(&Self::FindOrCreateShared());
    return *shared;
}

template <class Self>
void TimingScheduler<Self>::PauseAllCoroutines() {
    if (shared)
        shared->SetEnabled(false);
}

template <class Self>
void TimingScheduler<Self>::ResumeAllCoroutines() {
    if (shared)
        shared->SetEnabled(true);
}

template <class Self>
void TimingScheduler<Self>::KillAllCoroutines() {
    if (!shared)
        return;
    Self& host = *shared;
    // Its routines must take no further step, and nothing may join it, even in what is left of this frame.
    shared = {};
    host.StopLanes();
    engine::Destroy(Ref<Component>(&host));
}

template <class Self>
Routine TimingScheduler<Self>::CallDelayed(float delay, std::function<void()> action) {
    if (!action)
        return {};
    if (!(delay > 0)) {
        action();
        return {};
    }
    return RunCoroutine(DelayedCall(&Self::Now, delay, std::move(action)));
}

template <class Self>
Routine TimingScheduler<Self>::CallPeriodically(float timeframe, float period, std::function<void()> action,
                                                std::function<void()> onDone) {
    if (!action)
        return {};
    return RunCoroutine(RepeatedCall(&Self::Now, timeframe, period, std::move(action), std::move(onDone)));
}

template <class Self>
void TimingScheduler<Self>::OnCreate() {
    // Only an instance on the shared object becomes the shared one: a host that a garage car or a level object makes
    // for its own routines stops with that object.
    if (!shared && Object().Name() == Self::SharedObjectName)
        shared = Ref<Self>(static_cast<Self*>(this));
}

template <class Self>
void TimingScheduler<Self>::OnDestroy() {
    if (shared.Get() == this)
        shared = {};
    StopLanes();
}

template class TimingScheduler<TimingUpdate>;
template class TimingScheduler<TimingFixedUpdate>;

// The per-frame scheduler.

void TimingUpdate::Describe(engine::TypeBuilder<TimingUpdate>& type) {
    type.Base<TimingHost>();
}

void TimingEditorUpdate::Describe(engine::TypeBuilder<TimingEditorUpdate>& type) {
    type.Base<TimingUpdate>();
}

float TimingUpdate::Now() {
    return engine::Time::Now();
}

TimingUpdate& TimingUpdate::FindOrCreateShared() {
    // Only the instance on the shared object: one that a garage car or a level object carries for its own routines
    // stops with that object, and would take every shared routine down with it.
    if (const Ref<engine::SceneObject> found = engine::Scenes::FindObject(SharedObjectName))
        if (const Ref<TimingUpdate> host = found->GetComponent<TimingUpdate>())
            return *host;
    return engine::SceneObject::Create(std::string(SharedObjectName)).AddComponent<TimingUpdate>();
}

void TimingUpdate::OnFrame() {
    // The worker lane moves on with the voxel frame, so that it keeps step with the voxel workers; without a running
    // collector there is no voxel frame, and the engine's frame stands in.
    RunPass(holdvane::VoxelCollector::RebuilderRunning() ? holdvane::VoxelCollector::FrameCount()
                                                         : engine::Time::FrameCount());
}

// The fixed-step scheduler.

void TimingFixedUpdate::Describe(engine::TypeBuilder<TimingFixedUpdate>& type) {
    type.Base<TimingHost>();
}

float TimingFixedUpdate::Now() {
    return engine::Time::FixedNow();
}

TimingFixedUpdate& TimingFixedUpdate::FindOrCreateShared() {
    const Ref<engine::SceneObject> found = engine::Scenes::FindObject(SharedObjectName);
    engine::SceneObject& object = found ? *found : engine::SceneObject::Create(std::string(SharedObjectName));
    return object.GetOrAddComponent<TimingFixedUpdate>();
}

void TimingFixedUpdate::OnStep() {
    ++fixedFrames;
    RunPass(holdvane::VoxelCollector::RebuilderRunning() ? holdvane::VoxelCollector::FixedFrameCount() : fixedFrames);
}

} // namespace Velmoran
