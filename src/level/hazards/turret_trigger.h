#pragma once

#include "engine/core/event.h"
#include "engine/core/ref.h"
#include "engine/math/vector.h"
#include "engine/scene/component.h"
#include "foundation/util/vector_records.h"

#include <cstdint>
#include <string>

namespace engine {
class Collider;
struct Collision;
template <class T>
class TypeBuilder;
} // namespace engine

namespace holdvane {

class TurretTrigger;

enum class TriggerShape : std::int32_t { Box = 0, Sphere = 1 };

/// The stored form of a turret trigger, from which its volume can be rebuilt.
struct TurretTriggerCache {
    TriggerShape shape = TriggerShape::Box;
    Velmoran::Float3 position;
    Velmoran::Float4 rotation;
    Velmoran::Float3 scale;
    /// Of the collider's world bounds.
    Velmoran::Float3 center;
    /// A box's world size; a sphere's radius in x.
    Velmoran::Float3 size;
    bool onEnter = true;
    bool onExit = true;

    TurretTriggerCache() = default;
    explicit TurretTriggerCache(TurretTrigger& trigger);

    static void Describe(engine::TypeBuilder<TurretTriggerCache>& type);
};

/// Counts the car colliders inside it and says when the first arrives and the last leaves. A match restart empties it,
/// saying the last one left when cars were inside.
class TurretTrigger : public engine::Component {
public:
    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;
    void HandleGameRestart();
    /// Raise the events at once, without counting.
    void TriggerEnter(engine::Collider& collider) { TriggerEnterEvent.Raise(collider); }
    void TriggerExit(engine::Collider& collider) { TriggerExitEvent.Raise(collider); }
    /// Rebuilds the volume from `cache`; its stored world centre and size become the collider's own.
    void RecoverData(const TurretTriggerCache& cache);
    int EnteredCount() const { return enteredCount; }

    std::string layerName = "FakeCarCollider";
    bool triggerOnEnter = true;
    bool triggerOnExit = true;
    engine::Ref<engine::Collider> carCollider;
    engine::Ref<engine::Collider> myCollider;
    engine::Event<engine::Collider&> TriggerEnterEvent;
    engine::Event<engine::Collider&> TriggerExitEvent;

    static void Describe(engine::TypeBuilder<TurretTrigger>& type);

protected:
    void OnCreate() override;
    void OnStart() override;
    void OnDestroy() override;

private:
    int layerValue = -1;
    int enteredCount = 0;
};

/// A bullet that punches a 2 x 2 x 2 hole into the voxel surface it strikes and is gone. Its pool bears the loss.
class Bullet : public engine::Component {
public:
    void OnCollisionEnter(const engine::Collision& collision) override;

    bool done = false;

    static void Describe(engine::TypeBuilder<Bullet>& type);

protected:
    void OnEnable() override { done = false; }
};

} // namespace holdvane
