/*
 * Runs a tower that heals drifting cars from a limited store. Entering the trigger starts the
 * SpawnHealingCubes routine for that car, which polls for drifting and calls SendCube; leaving
 * stops it. SendCube lowers remainingHealAmount, which the spawn loop and AdjustFill both read:
 * the loop ends once it is used up, and the fill bar moves towards it. OnStart has to find the
 * cube pool first, since the trigger handlers do nothing while isActive is false.
 */
#include "level/healing/car_healing_source.h"

#include "engine/core/time.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/reflect/type_builder.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene/layers.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "level/healing/healing_cube.h"
#include "level/spawn_manager.h"
#include "vehicle/damage/car_damage.h"
#include "vehicle/damage/car_voxel_collision.h"
#include "vehicle/drift/drift_points_manager.h"
#include "voxel/storage/chunk.h"
#include "voxel/storage/volume.h"

#include <algorithm>

namespace holdvane {

// GlowingTowerHead ---------------------------------------------------------------------------------------------

GlowingTowerHead::GlowingTowerHead(engine::Ref<engine::MeshRenderer> head) : glowRenderer(std::move(head)) {
    if (glowRenderer)
        glowColor = glowRenderer->GetMaterial().GetColor("_EmissionColor");
    glowValue = glowColor.g;
    state = GlowingState::Disabled;
}

void GlowingTowerHead::Start() {
    glowDirection = true;
    state = GlowingState::Glowing;
    Glow();
}

void GlowingTowerHead::Glow() {
    if (state == GlowingState::Disabled)
        return;
    UpdateValue();
    UpdateColor();
}

void GlowingTowerHead::UpdateValue() {
    const float dt = engine::Time::Delta();
    if (state == GlowingState::Fading) {
        glowValue -= dt;
        if (glowValue <= 0) {
            glowValue = 0;
            UpdateColor();
            state = GlowingState::Disabled;
        }
        return;
    }
    glowValue += glowDirection ? dt : -dt;
    // Turns round at the ends of 0 to 1 and clamps there: 0.99 plus a 0.02 s frame gives 1.01,
    // which is stored as 1, and the next step darkens.
    if (glowDirection && glowValue >= 1) {
        glowValue = 1;
        glowDirection = false;
    } else if (!glowDirection && glowValue <= 0) {
        glowValue = 0;
        glowDirection = true;
    }
}

void GlowingTowerHead::UpdateColor() {
    // Green gets half of the value, so a full glow of 1 writes 0.5; the other channels stay as the
    // constructor left them.
    glowColor.g = glowValue * 0.5f;
    if (glowRenderer)
        glowRenderer->GetMaterial().SetColor("_EmissionColor", glowColor);
}

void GlowingTowerHead::Stop() {
    if (state == GlowingState::Disabled)
        return;
    if (glowValue > 0) {
        // Set before Glow, so that this same call already takes a fading step instead of another
        // pulsing one.
        state = GlowingState::Fading;
        Glow();
    } else {
        UpdateColor();
        state = GlowingState::Disabled;
    }
}

// CarHealingSource ---------------------------------------------------------------------------------------------

void CarHealingSource::OnStart() {
    // There is no break: if several pools carry this ID, the last in the list is used.
    for (const auto& pool : SpawnManager::RegisteredSpawnManagers())
        if (pool && pool->ID == "HealingCubes")
            healingCubes = pool;
    isActive = static_cast<bool>(healingCubes);
    if (!isActive)
        return;
    carLayer = engine::Layers::Index("FakeCarCollider");
    if (!healingCubesSource)
        healingCubesSource = &GetTransform();
    remainingHealAmount = static_cast<float>(totalHealAmount);
    glowingHead = GlowingTowerHead(head);
}

void CarHealingSource::OnDestroy() {
    spawnHealingCubesInstance.Stop();
    adjustFillInstance.Stop();
}

void CarHealingSource::OnTriggerEnter(engine::Collider& other) {
    if (!isActive || other.Object().Layer() != carLayer)
        return;
    const auto rigidbody = other.AttachedRigidbody();
    const auto car = rigidbody ? rigidbody->GetComponent<CarVoxelCollision>() : engine::Ref<CarVoxelCollision>();
    if (!car || !car->carBody)
        return;
    // Stopped before it is replaced, so that two loops never draw on the same remaining amount.
    spawnHealingCubesInstance.Stop();
    spawnHealingCubesInstance = StartRoutine(SpawnHealingCubes(car->carBody));
}

void CarHealingSource::OnTriggerExit(engine::Collider& other) {
    if (!isActive || other.Object().Layer() != carLayer)
        return;
    spawnHealingCubesInstance.Stop();
    spawnHealingCubesInstance = {};
    glowingHead.Stop();
}

bool CarHealingSource::IsDrifting(const Volume& body) {
    const auto points = body.GetComponentInParent<DriftPointsManager>();
    return points && points->IsDrifting();
}

// The first wait means that a car leaving within half a second gets no cube. The loop checks the
// body again after each wait, as it may be gone by then. With the defaults, 1000 of healing in
// cubes of 100 lasts for ten cubes.
engine::Routine CarHealingSource::SpawnHealingCubes(engine::Ref<Volume> body) {
    co_await engine::Seconds(0.5f);
    while (body && remainingHealAmount > 0) {
        if (!IsDrifting(*body)) {
            glowingHead.Stop();
            co_await engine::Seconds(1);
            continue;
        }
        if (SendCube(*body)) {
            glowingHead.Start();
            // A running bar is extended instead of restarted, as AdjustFill reads the remaining
            // amount anew each frame. Ten cubes in a row, 0.35 s apart, stretch it from 1 s to 1 +
            // 9 * 0.7 = 7.3 s.
            if (adjustFillInstance && !adjustFillInstance.IsFinished())
                adjustFillDuration += 0.7f;
            else
                adjustFillInstance = StartRoutine(AdjustFill());
        }
        co_await engine::Seconds(driftingSpawnFrequency);
    }
    glowingHead.Stop();
}

bool CarHealingSource::SendCube(Volume& body) {
    if (!CarDamageManager::Exists())
        return false;
    int chunkIndex = -1;
    // A negative index counts as no place to heal. This is settled before the pool is asked, so a
    // car with nothing to heal takes no cube out of it.
    const engine::Vector3 position = CarDamageManager::Instance()->GetNextHealingPosition(*body.Data(), chunkIndex);
    const auto chunk = chunkIndex >= 0 ? body.ChunkAt(chunkIndex) : engine::Ref<Chunk>();
    if (!chunk)
        return false;
    const auto spawned = healingCubes ? healingCubes->GetSpawn(true, {}) : engine::Ref<engine::SceneObject>();
    const auto cube = spawned ? spawned->GetComponent<HealingCube>() : engine::Ref<HealingCube>();
    if (!cube)
        return false;
    // The last cube carries only what is left: with 250 in store and cubes of 100, the cubes carry
    // 100, 100 and 50, while the store goes to 150, 50 and -50. The negative value ends the spawn
    // loop, and AdjustFill clamps it to 0.
    cube->healingAmount = static_cast<int>(std::min(remainingHealAmount, static_cast<float>(singleHealAmount)));
    cube->startPosition = healingCubesSource ? healingCubesSource->Position() : GetTransform().Position();
    cube->targetPositionOffset = position * body.Config().volumeWorldSize;
    cube->target = &chunk->GetTransform();
    // The tower gives a full cube's worth even when less was left to send.
    remainingHealAmount -= static_cast<float>(singleHealAmount);
    spawned->SetActive(true);
    cube->StartRoutine(cube->FollowTarget());
    ++cubesSent;
    return true;
}

engine::Routine CarHealingSource::AdjustFill() {
    if (!fill)
        co_return;
    const engine::Vector3 start = fill->LocalScale();
    adjustFillDuration = 1;
    float elapsed = 0;
    while (fill && elapsed < adjustFillDuration) {
        co_await engine::NextFrame();
        elapsed += engine::Time::Delta();
        engine::Vector3 target = start;
        // With 700 left of 1000 the height is 0.7. The inner max keeps a total of 0 from dividing
        // by zero, and the outer one keeps a negative remainder from flipping the bar.
        target.y = std::max(remainingHealAmount / static_cast<float>(std::max(totalHealAmount, 1)), 0.f);
        fill->SetLocalScale(start + (target - start) * (elapsed / adjustFillDuration));
        if (elapsed >= adjustFillDuration)
            fill->SetLocalScale(target);
    }
}

void CarHealingSource::Describe(engine::TypeBuilder<CarHealingSource>& type) {
    type.Base<LevelElement>();
    type.Field("driftingSpawnFrequency", &CarHealingSource::driftingSpawnFrequency);
    type.Field("singleHealAmount", &CarHealingSource::singleHealAmount);
    type.Field("totalHealAmount", &CarHealingSource::totalHealAmount);
    type.Field("healingCubesSource", &CarHealingSource::healingCubesSource);
    type.Field("fill", &CarHealingSource::fill);
    type.Field("head", &CarHealingSource::head);
    type.Field("remainingHealAmount", &CarHealingSource::remainingHealAmount);
    type.Field("cubesSent", &CarHealingSource::cubesSent);
}

} // namespace holdvane
