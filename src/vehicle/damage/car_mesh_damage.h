#pragma once

#include "engine/core/ref.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector.h"
#include "engine/scene/component.h"

#include <span>
#include <vector>

namespace engine {
class Mesh;
class MeshCollider;
class MeshRenderer;
class Rigidbody;
class Transform;
struct Collision;
} // namespace engine

namespace holdvane {

class Axles;
class CarDynamics;

/// Dents a car's drawn meshes and its mesh collider where a collision hits hard enough, and with `repair` springs
/// them back. Each dented mesh is the car's own copy, so that cars sharing a model do not share their dents.
class CarDamage : public engine::Component {
public:
    float deformNoise = 0.005f;        ///< m; radius of the jitter added to each moved vertex
    float deformRadius = 0.5f;         ///< m around a contact inside which vertices move
    float bounceBackSleepCap = 0.002f; ///< m from home at which a springing vertex has arrived
    float bounceBackSpeed = 2;         ///< share of the remaining dent taken back per second
    float maxDeform = 0.5f;            ///< m a vertex may move from home; 0 or less for no limit
    float minForce = 5;                ///< m/s of impact along the contact normal below which nothing dents
    float multiplier = 0.1f;           ///< scale of the dent
    float YforceDamp = 1;              ///< 0 to 1: how much hits along the car's up axis are weakened
    /// Springs the dents back until every vertex is home; then clears itself.
    bool repair = false;

    /// No spring-back work is pending.
    bool Sleeping() const { return sleep; }
    /// The dent vector of the last impact, in the car's frame.
    const engine::Vector3& LastDent() const { return vec; }

    static void Describe(engine::TypeBuilder<CarDamage>& type);

protected:
    void OnStart() override;
    void OnFrame() override;
    void OnCollisionEnter(const engine::Collision& collision) override;

private:
    struct permaVertsColl {
        std::vector<engine::Vector3> permaVerts;
    };

    void FindParts();
    void StoreOriginalVertices();
    /// Moves the vertices near each contact along the dent vector, within `maxDeform` of `original`.
    void DeformMesh(std::vector<engine::Vector3>& vertices, std::span<const engine::Vector3> original,
                    const engine::Collision& collision, const engine::Transform& frame, float cos, float dentSign,
                    const engine::Quaternion& dentRotation) const;
    void DentCollider(const engine::Collision& collision, float cos);
    void RestoreCollider();
    void SetColliderVertices(std::span<const engine::Vector3> vertices);
    void ResetCenterOfMass();

    engine::Ref<engine::MeshCollider> meshCollider;
    /// The meshes that are dented: every mesh of the car and its children whose object has no collider.
    std::vector<engine::Ref<engine::MeshRenderer>> meshFilters;
    std::vector<engine::Ref<engine::MeshRenderer>> m_meshFilters;
    std::vector<engine::Vector3> colliderVerts;
    std::vector<permaVertsColl> originalMeshData;
    bool sleep = true;
    engine::Vector3 vec{0};
    engine::Ref<engine::SceneObject> GObody;
    CarDynamics* carDynamics = nullptr;
    Axles* axles = nullptr;
    engine::Rigidbody* body = nullptr;
    /// The body model's heading flips dents made in a model turned round.
    float sign = 1;
    engine::Quaternion rot{1, 0, 0, 0};
    int wheelLayer = 0, carLayer = 0;
};

} // namespace holdvane
