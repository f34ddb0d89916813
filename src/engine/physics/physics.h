#pragma once

#include "engine/core/ref.h"
#include "engine/engine.h"
#include "engine/math/quaternion.h"
#include "engine/scene/layers.h"

#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace engine {

class Collider;
class PhysicsMaterial;
class PhysicsSettings;
class Rigidbody;

namespace physics_detail {
class World;
}

/// Whether a cast or overlap sees trigger colliders.
enum class QueryTriggers { UseGlobal, Ignore, Collide };

/// Where a ray or a swept sphere met a collider.
struct RaycastHit {
    Vector3 point;
    Vector3 normal;     ///< Of the surface that was hit, facing the cast.
    float distance = 0; ///< m from the start along the cast
    Ref<Collider> collider;
    /// For a triangle mesh: the triangle, numbered as given to the mesh, and the texture coordinate there when the
    /// mesh has them; otherwise -1 and zero.
    int triangleIndex = -1;
    Vector2 textureCoord{0};
    Vector3 barycentric{0};

    Ref<Rigidbody> GetRigidbody() const;
};

/// Every layer but "Ignore Raycast" (1).
inline constexpr LayerMask defaultQueryLayers{~(1u << 1)};
inline constexpr float infiniteDistance = std::numeric_limits<float>::infinity();

struct RaycastCommand {
    Vector3 origin;
    Vector3 direction; ///< Need not be unit.
    float maxDistance = infiniteDistance;
    LayerMask layers = defaultQueryLayers;
    QueryTriggers triggers = QueryTriggers::UseGlobal;
};

struct SpherecastCommand {
    Vector3 origin;
    float radius = 0.5f;
    Vector3 direction;
    float maxDistance = infiniteDistance;
    LayerMask layers = defaultQueryLayers;
    QueryTriggers triggers = QueryTriggers::UseGlobal;
};

/// The rigid-body world of the scene: it steps the bodies after the components' `OnStep`, then reports contacts and
/// triggers, and answers casts. Casts see colliders added or changed since the last step at once, and colliders that
/// merely moved without a body from the next step on. Everything here belongs to the main thread, casts included.
/// Casts ignore the colliders that they start inside. It starts with the `PhysicsSettings` of "Settings/Physics",
/// when the content has them.
class Physics final : public EngineSystem {
public:
    Physics();
    ~Physics() override;

    static Physics& Instance() { return Engine::System<Physics>(); }

    /// Takes gravity, the layer collisions, the default material and the trigger choice of casts from the settings.
    /// Layers that the settings name but the project does not have are logged and passed over.
    void Apply(const PhysicsSettings& settings);

    /// m/s², (0, -9.81, 0) at first. A change wakes every body.
    Vector3 Gravity() const;
    void SetGravity(const Vector3& acceleration);

    /// Whether colliders of the two layers touch, trigger each other and see each other in casts. All do at first.
    bool LayersCollide(int a, int b) const;
    void SetLayersCollide(int a, int b, bool collide);
    /// The layers that one layer collides with.
    LayerMask CollisionMask(int layer) const;

    /// Used by colliders without a material of their own.
    const std::shared_ptr<PhysicsMaterial>& DefaultMaterial() const;

    /// Whether casts see triggers when they do not say; true at first.
    bool QueriesHitTriggers() const { return queriesHitTriggers; }
    void SetQueriesHitTriggers(bool hit) { queriesHitTriggers = hit; }

    std::optional<RaycastHit> Raycast(const RaycastCommand& ray);
    std::optional<RaycastHit> Raycast(const Vector3& origin, const Vector3& direction,
                                      float maxDistance = infiniteDistance, LayerMask layers = defaultQueryLayers,
                                      QueryTriggers triggers = QueryTriggers::UseGlobal) {
        return Raycast({origin, direction, maxDistance, layers, triggers});
    }
    /// Nearest first.
    std::vector<RaycastHit> RaycastAll(const RaycastCommand& ray);
    std::optional<RaycastHit> SphereCast(const SpherecastCommand& sphere);
    std::vector<RaycastHit> SphereCastAll(const SpherecastCommand& sphere);
    /// One result per command, in order. `results` must be as long as `commands`.
    void RaycastBatch(std::span<const RaycastCommand> commands, std::span<std::optional<RaycastHit>> results);
    void SphereCastBatch(std::span<const SpherecastCommand> commands, std::span<std::optional<RaycastHit>> results);

    /// The colliders that overlap the shape, each once.
    std::vector<Ref<Collider>> OverlapSphere(const Vector3& center, float radius, LayerMask layers = LayerMask::All(),
                                             QueryTriggers triggers = QueryTriggers::UseGlobal);
    std::vector<Ref<Collider>> OverlapBox(const Vector3& center, const Vector3& halfExtents,
                                          const Quaternion& rotation = {}, LayerMask layers = LayerMask::All(),
                                          QueryTriggers triggers = QueryTriggers::UseGlobal);

    /// Gives back the memory that the steps keep for the largest number of contacts they have met, as after a
    /// match; the next step takes what it needs again.
    void ReleaseStepMemory();

    /// The engine's parts of the frame.
    void Simulate(float seconds) override;
    void Interpolate() override;

    physics_detail::World& GetWorld() { return *world; }

private:
    std::unique_ptr<physics_detail::World> world;
    bool queriesHitTriggers = true;
};

} // namespace engine
