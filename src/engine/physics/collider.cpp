/*
 * Checks and stores the settings of the collider components and tells the physics world when one
 * of them alters the shape. Setters that refuse a value log it and leave the old one in place. The
 * others end in `ShapeChanged`, which reaches the world only while the collider has a `state`;
 * enabling and disabling add it to the world and remove it.
 */
#include "engine/physics/collider.h"

#include "engine/physics/collision_mesh.h"
#include "engine/physics/internal/world.h"
#include "engine/render/mesh.h"
#include "engine/scene/scene_object.h"

namespace engine {
namespace {

physics_detail::World& TheWorld() {
    return Physics::Instance().GetWorld();
}

bool Refuse(bool bad, std::string_view what, const Component& component) {
    if (bad)
        LogError("{} of a collider on {} must be finite and not negative", what, component.Object().Path());
    return bad;
}

} // namespace

// Constructor and destructor are defined here because `state` is a `unique_ptr` to a type that the
// header only declares, and deleting it needs the full definition.
Collider::Collider() = default;
Collider::~Collider() = default;

void Collider::SetTrigger(bool trigger) {
    if (trigger == isTrigger)
        return;
    isTrigger = trigger;
    ShapeChanged();
}

void Collider::SetCenter(const Vector3& offset) {
    if (!IsFinite(offset))
        return void(LogError("The centre of a collider on {} must be finite", Object().Path()));
    center = offset;
    ShapeChanged();
}

void Collider::SetMaterial(std::shared_ptr<PhysicsMaterial> shared) {
    material = std::move(shared);
}

Ref<Rigidbody> Collider::AttachedRigidbody() const {
    // A pending change of place may alter which body the collider belongs to, so the world is
    // synchronised before `body` is read.
    if (state && state->placeDirty && IsActiveAndEnabled())
        TheWorld().Sync();
    return state ? state->body : nullptr;
}

void Collider::ShapeChanged() {
    if (state)
        TheWorld().ShapeChanged(*this);
}

void Collider::OnEnable() {
    TheWorld().Add(*this);
}

void Collider::OnDisable() {
    TheWorld().Remove(*this);
}

void Collider::OnParentChanged() {
    if (state)
        TheWorld().Replace(GetTransform());
}

void BoxCollider::SetSize(const Vector3& extent) {
    // The finite test is needed beside the comparison, since NaN is not less than 0. A size of (1,
    // 0, 1) passes; (1, -2, 1) is refused.
    if (Refuse(!IsFinite(extent) || glm::any(glm::lessThan(extent, Vector3(0))), "The size", *this))
        return;
    size = extent;
    ShapeChanged();
}

void SphereCollider::SetRadius(float metres) {
    if (Refuse(!std::isfinite(metres) || metres < 0, "The radius", *this))
        return;
    radius = metres;
    ShapeChanged();
}

void CapsuleCollider::SetRadius(float metres) {
    if (Refuse(!std::isfinite(metres) || metres < 0, "The radius", *this))
        return;
    radius = metres;
    ShapeChanged();
}

void CapsuleCollider::SetHeight(float metres) {
    if (Refuse(!std::isfinite(metres) || metres < 0, "The height", *this))
        return;
    height = metres;
    ShapeChanged();
}

void CapsuleCollider::SetDirection(Direction axis) {
    direction = axis;
    ShapeChanged();
}

void MeshCollider::SetMesh(std::shared_ptr<const CollisionMesh> shared) {
    if (shared == mesh)
        return;
    mesh = std::move(shared);
    // The hull was derived from the previous mesh and would no longer match.
    derivedHull.reset();
    ShapeChanged();
}

void MeshCollider::SetMesh(const Mesh& drawn) {
    // `convex` is read at this moment and decides what is built. A failed build returns before
    // `mesh` is touched.
    CollisionMeshBuild built = convex ? CollisionMesh::Hull(drawn.Vertices())
                                      : CollisionMesh::Triangles(drawn.Vertices(), drawn.AllTriangles(), drawn.Uvs());
    if (!built)
        return void(
            LogError("The mesh collider on {} cannot use the mesh {}: {}", Object().Path(), drawn.Name(), built.error));
    SetMesh(std::move(built.mesh));
}

void MeshCollider::DrawnMeshRead() {
    if (drawnMesh)
        SetMesh(*drawnMesh);
    else
        ShapeChanged();
}

void MeshCollider::SetConvex(bool hull) {
    if (hull == convex)
        return;
    convex = hull;
    ShapeChanged();
}

} // namespace engine
