/*
 * Turns colliders entering and leaving a zone into one event for the first arrival and one for the
 * last departure, stores and rebuilds such zones, and lets a bullet cut voxels out of a volume.
 * The trigger looks up its layer on creation, then keeps a count that entries, exits and a match
 * restart change. A cache is filled from a live trigger and read back by RecoverData, so both must
 * agree on what the size means for each shape. The bullet stands apart: it goes from the struck
 * chunk to the parent volume, which does the writing.
 */
#include "level/hazards/turret_trigger.h"

#include "engine/core/log.h"
#include "engine/physics/collider.h"
#include "engine/physics/collision.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/layers.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "match/game_manager.h"
#include "voxel/storage/chunk.h"
#include "voxel/storage/volume.h"

#include <cmath>

namespace holdvane {

namespace {

engine::Vector3 ToVector(const Velmoran::Float3& value) {
    return {value.x, value.y, value.z};
}

/// The world-space box around a turned, scaled box collider.
void WorldBox(const engine::BoxCollider& box, engine::Vector3& center, engine::Vector3& size) {
    const engine::Transform& transform = box.GetTransform();
    center = transform.TransformPoint(box.Center());
    const engine::Vector3 half = box.Size() * 0.5f;
    engine::Vector3 extents{0};
    for (int axis = 0; axis < 3; ++axis) {
        engine::Vector3 local{0};
        local[axis] = half[axis];
        // Each half axis is taken to world space and the absolute parts are summed, which reaches
        // the farthest corner. A 2 x 2 x 2 box turned 45 degrees about y gets extents of 0.707 +
        // 0.707 = 1.414 in x and z, so its size there is 2.83.
        extents += glm::abs(transform.TransformVector(local));
    }
    size = extents * 2.f;
}

} // namespace

TurretTriggerCache::TurretTriggerCache(TurretTrigger& trigger) {
    // Looks for the collider itself when myCollider is not set, as before OnCreate has run.
    engine::Ref<engine::Collider> collider =
        trigger.myCollider ? trigger.myCollider : trigger.GetComponent<engine::Collider>();
    const engine::Transform& transform = trigger.GetTransform();
    rotation = Velmoran::Float4(transform.Rotation());
    scale = Velmoran::Float3(transform.LocalScale());
    onEnter = trigger.triggerOnEnter;
    onExit = trigger.triggerOnExit;
    // The casts give null for a missing collider or another kind; the shape then stays Box, and
    // centre and size keep their defaults.
    if (const auto* box = dynamic_cast<engine::BoxCollider*>(collider.Get())) {
        engine::Vector3 worldCenter, worldSize;
        WorldBox(*box, worldCenter, worldSize);
        shape = TriggerShape::Box;
        center = Velmoran::Float3(worldCenter);
        size = Velmoran::Float3(worldSize);
    } else if (const auto* sphere = dynamic_cast<engine::SphereCollider*>(collider.Get())) {
        shape = TriggerShape::Sphere;
        center = Velmoran::Float3(sphere->GetTransform().TransformPoint(sphere->Center()));
        // The radius is the collider's own, without the transform's scale, which is stored
        // separately.
        size = Velmoran::Float3(sphere->Radius(), 0, 0);
    }
}

void TurretTriggerCache::Describe(engine::TypeBuilder<TurretTriggerCache>& type) {
    type.Field("shape", &TurretTriggerCache::shape);
    type.Field("position", &TurretTriggerCache::position);
    type.Field("rotation", &TurretTriggerCache::rotation);
    type.Field("scale", &TurretTriggerCache::scale);
    type.Field("center", &TurretTriggerCache::center);
    type.Field("size", &TurretTriggerCache::size);
    type.Field("onEnter", &TurretTriggerCache::onEnter);
    type.Field("onExit", &TurretTriggerCache::onExit);
}

// The trigger.

void TurretTrigger::OnCreate() {
    // Looked up once, so a layerName changed after this has no effect on which colliders are
    // counted.
    layerValue = engine::Layers::Index(layerName);
    if (!myCollider)
        myCollider = GetComponent<engine::Collider>();
}

void TurretTrigger::OnStart() {
    // There may be no match, and then restarts are not heard. The handler added here is taken off
    // again in OnDestroy, so the event does not call a destroyed trigger.
    if (const auto match = GameManager::Instance())
        match->GameRestart.Add(this, &TurretTrigger::HandleGameRestart);
}

void TurretTrigger::OnDestroy() {
    if (const auto match = GameManager::Instance())
        match->GameRestart.Remove(this, &TurretTrigger::HandleGameRestart);
}

void TurretTrigger::OnTriggerEnter(engine::Collider& other) {
    if (other.Object().Layer() != layerValue)
        return;
    // The count rises even when the enter event is switched off, because the exit event depends on
    // it. Of two colliders arriving in turn, the first raises the event and the second only makes
    // the count 2.
    if (triggerOnEnter && enteredCount == 0) {
        carCollider = &other;
        TriggerEnterEvent.Raise(other);
    }
    ++enteredCount;
}

void TurretTrigger::OnTriggerExit(engine::Collider& other) {
    // A restart sets the count to 0 while cars may still be inside; their later exits are ignored
    // here instead of taking it below 0.
    if (enteredCount < 1 || other.Object().Layer() != layerValue)
        return;
    // The count must go down whether or not the exit event is wanted, so the decrement stands
    // first in the condition.
    if (--enteredCount == 0 && triggerOnExit) {
        engine::LogError("EXIT");
        TriggerExitEvent.Raise(other);
    }
}

void TurretTrigger::HandleGameRestart() {
    // No collider is leaving here, so the event carries the one remembered from the first arrival.
    // The count is cleared afterwards, so listeners still see the old value.
    if (triggerOnExit && enteredCount > 0 && carCollider) {
        engine::LogError("EXIT");
        TriggerExitEvent.Raise(*carCollider);
    }
    enteredCount = 0;
}

void TurretTrigger::RecoverData(const TurretTriggerCache& cache) {
    // A sphere keeps its radius in size.x, as the cache constructor stored it; any other shape is
    // rebuilt as a box. Both are made triggers, so cars pass through them.
    if (cache.shape == TriggerShape::Sphere) {
        myCollider = &Object().AddComponent<engine::SphereCollider>([&](engine::SphereCollider& sphere) {
            sphere.SetCenter(ToVector(cache.center));
            sphere.SetRadius(cache.size.x);
            sphere.SetTrigger(true);
        });
    } else {
        myCollider = &Object().AddComponent<engine::BoxCollider>([&](engine::BoxCollider& box) {
            box.SetCenter(ToVector(cache.center));
            box.SetSize(ToVector(cache.size));
            box.SetTrigger(true);
        });
    }
    // The scalar part `a` goes first, the order engine::Quaternion takes.
    GetTransform().SetRotation(
        engine::Quaternion(cache.rotation.a, cache.rotation.x, cache.rotation.y, cache.rotation.z));
    GetTransform().SetLocalScale(ToVector(cache.scale));
    triggerOnExit = cache.onExit;
    triggerOnEnter = cache.onEnter;
    // This is the layer of the trigger's own object; the layer it listens for stays in layerValue.
    Object().SetLayer(engine::Layers::Index("Default"));
}

void TurretTrigger::Describe(engine::TypeBuilder<TurretTrigger>& type) {
    type.Base<engine::Component>();
    type.Field("layerName", &TurretTrigger::layerName);
    type.Field("triggerOnEnter", &TurretTrigger::triggerOnEnter);
    type.Field("triggerOnExit", &TurretTrigger::triggerOnExit);
}

// The bullet.

void Bullet::OnCollisionEnter(const engine::Collision& collision) {
    // One bullet can report several contacts before its destruction takes effect, and `done` keeps
    // it to one hole. OnEnable clears the flag when the bullet is used again.
    if (done || !collision.collider || collision.collider->Object().Name() != "Mesh")
        return;
    const auto chunk = collision.collider->GetComponent<Chunk>();
    // The chunk sits on the struck object and the volume on its parent; without both, the bullet
    // stays alive and can still strike something else.
    const auto parent = collision.collider->GetTransform().Parent();
    const auto volume = parent ? parent->GetComponent<Volume>() : nullptr;
    if (!chunk || !volume)
        return;
    const std::array<int, 3> index = chunk->GetVoxelIndexByCoordinates(collision.point);
    engine::LogInfo("({}, {}, {})  ({}, {}, {})", collision.point.x, collision.point.y, collision.point.z, index[0],
                    index[1], index[2]);
    // The index counts from the chunk's corner, and the offset moves it into the volume's
    // coordinates. Offset (32, 0, 16) and index (5, 7, 0) give (37, 7, 16), so x 36 to 37, y 6 to
    // 7 and z 15 to 16 are emptied. That can reach into a neighbouring chunk, which is why the
    // volume is written and not the chunk.
    const engine::Vector3 offset = chunk->GetOffsetVector();
    const int x = static_cast<int>(offset.x) + index[0];
    const int y = static_cast<int>(offset.y) + index[1];
    const int z = static_cast<int>(offset.z) + index[2];
    // The block of p - 1 and p on each axis: the struck voxel is its far corner.
    volume->IterateAndSetValue(x - 1, x + 1, y - 1, y + 1, z - 1, z + 1, 0);
    // Said apart from the contact, which may lie just outside the chunk struck, so that the block is known.
    if (volume->Config().isMainMap)
        engine::LogInfo("A turret bullet emptied the map's voxels from ({}, {}, {}) to ({}, {}, {})", x - 1, y - 1,
                        z - 1, x, y, z);
    done = true;
    engine::Destroy(engine::Ref<engine::SceneObject>(&Object()));
}

void Bullet::Describe(engine::TypeBuilder<Bullet>& type) {
    type.Base<engine::Component>();
}

} // namespace holdvane
