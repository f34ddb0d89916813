/*
 * Sets gravity on pooled debris bricks and decides when they go back to their pool. The two
 * derived kinds differ in what starts the wait: leaving the cameras' sight, which can be called
 * off, or being enabled. Both waits end in PoolRecycle.
 */
#include "voxel/objects/debris/brick_pool_object.h"

#include "engine/physics/rigidbody.h"
#include "engine/reflect/type_builder.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene/scene_object.h"
#include "presentation/visuals/gameplay_visual_settings.h"
#include "progression/loot/custom_random.h"
#include "voxel/scheduling/voxel_collector.h"

namespace holdvane {

void BrickPoolObject::Init() {
    if (engine::Rigidbody* body = Body())
        body->SetUseGravity(GameplayVisualSettings::ActiveEnvironmentSettings.debrisGravity);
}

engine::MeshRenderer* BrickPoolObject::Renderer() const {
    return GetComponent<engine::MeshRenderer>().Get();
}

engine::Rigidbody* BrickPoolObject::Body() const {
    return GetComponent<engine::Rigidbody>().Get();
}

void BrickPoolObject::Describe(engine::TypeBuilder<BrickPoolObject>& type) {
    type.Base<PoolObject>();
}

void BrickPoolOnInvisibleObject::OnBecameInvisible() {
    // A countdown already running keeps its start time instead of being joined by a second one.
    if (!Object().ActiveInHierarchy() || myCoroutine.IsRunning())
        return;
    myCoroutine = StartRoutine(Hide());
}

void BrickPoolOnInvisibleObject::OnBecameVisible() {
    myCoroutine.Stop();
    myCoroutine = {};
}

void BrickPoolOnInvisibleObject::OnDisable() {
    myCoroutine.Stop();
    myCoroutine = {};
}

engine::Routine BrickPoolOnInvisibleObject::Hide() {
    // The wait ends on a check: with checks at 0, 0.5, 1 and 1.5 s the brick leaves at about 1.5
    // s.
    hideStart = VoxelCollector::Time();
    while (VoxelCollector::Time() - hideStart < hideDelay)
        co_await engine::Seconds(checkPeriod);
    // Emptied first, so that if recycling disables the object, OnDisable finds no routine to stop
    // while this one still runs.
    myCoroutine = {};
    PoolRecycle();
}

void BrickPoolOnInvisibleObject::Describe(engine::TypeBuilder<BrickPoolOnInvisibleObject>& type) {
    type.Base<BrickPoolObject>();
}

void BrickPoolTimedObject::OnEnable() {
    // A draw of 0.5 waits 3.5 s.
    StartRoutine(RecycleLater(2.f + 3.f * CustomRandom::FloatBaked()));
}

engine::Routine BrickPoolTimedObject::RecycleLater(float delay) {
    co_await engine::Seconds(delay);
    PoolRecycle();
}

void BrickPoolTimedObject::Describe(engine::TypeBuilder<BrickPoolTimedObject>& type) {
    type.Base<BrickPoolObject>();
}

} // namespace holdvane
