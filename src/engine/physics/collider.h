#pragma once

#include "engine/math/vector.h"
#include "engine/scene/component.h"

#include <memory>

namespace engine {

class CollisionMesh;
class Mesh;
class PhysicsMaterial;
class Rigidbody;

namespace physics_detail {
struct ColliderState;
class World;
} // namespace physics_detail

/// A shape that other colliders and casts meet, on its object's layer. Below a `Rigidbody` it joins the nearest one
/// above it and moves with it; otherwise it stays where its object is. A trigger lets everything through and reports
/// what enters, stays and leaves instead. Every setting below may change while it runs; a collider that moved without
/// a body is seen by casts after the next step.
class Collider : public Component {
public:
    ~Collider() override;

    bool IsTrigger() const { return isTrigger; }
    void SetTrigger(bool trigger);
    /// In the object's own space, before its scale.
    const Vector3& Center() const { return center; }
    void SetCenter(const Vector3& offset);
    /// Null stands for the default material.
    const std::shared_ptr<PhysicsMaterial>& Material() const { return material; }
    void SetMaterial(std::shared_ptr<PhysicsMaterial> shared);

    /// The body that this collider has joined, as of the latest step or cast.
    Ref<Rigidbody> AttachedRigidbody() const;

    static void Describe(TypeBuilder<Collider>& type);

protected:
    Collider();

    /// The size or kind of shape has changed: it is rebuilt before the next step or cast.
    void ShapeChanged();

    void OnEnable() override;
    void OnDisable() override;
    void OnParentChanged() override;

private:
    friend class physics_detail::World;

    Vector3 center{0};
    bool isTrigger = false;
    std::shared_ptr<PhysicsMaterial> material;
    std::unique_ptr<physics_detail::ColliderState> state;
};

class BoxCollider : public Collider {
public:
    /// m, along the object's axes, before its scale.
    const Vector3& Size() const { return size; }
    void SetSize(const Vector3& extent);

    static void Describe(TypeBuilder<BoxCollider>& type);

private:
    friend class physics_detail::World;

    Vector3 size{1};
};

class SphereCollider : public Collider {
public:
    /// m, before the largest axis of the object's scale.
    float Radius() const { return radius; }
    void SetRadius(float metres);

    static void Describe(TypeBuilder<SphereCollider>& type);

private:
    friend class physics_detail::World;

    float radius = 0.5f;
};

/// A cylinder with a half sphere at each end, along one of the object's axes.
class CapsuleCollider : public Collider {
public:
    enum class Direction { X, Y, Z };

    float Radius() const { return radius; }
    void SetRadius(float metres);
    /// m, from end to end, caps included; never less than twice the radius.
    float Height() const { return height; }
    void SetHeight(float metres);
    Direction GetDirection() const { return direction; }
    void SetDirection(Direction axis);

    static void Describe(TypeBuilder<CapsuleCollider>& type);

private:
    friend class physics_detail::World;

    float radius = 0.5f;
    float height = 2;
    Direction direction = Direction::Y;
};

/// Triangles or a convex hull from a `CollisionMesh`, scaled with its object. A triangle mesh cannot belong to a
/// moving body: below a `Rigidbody` it only takes part when the body is kinematic. `SetMesh` swaps the shape before
/// the next step or cast, so that no step runs without it, and wakes what rested on the old one.
class MeshCollider : public Collider {
public:
    const std::shared_ptr<const CollisionMesh>& SharedMesh() const { return mesh; }
    void SetMesh(std::shared_ptr<const CollisionMesh> shared);
    /// Builds from the CPU copy of a drawn mesh, on the calling thread: its hull when convex, else its triangles.
    /// Logs the reason and keeps the old shape when the mesh will not do. Later edits of the drawn mesh are not
    /// followed.
    void SetMesh(const Mesh& drawn);

    /// Uses the hull of the mesh's points instead of its triangles. A hull mesh is convex whatever this says.
    bool Convex() const { return convex; }
    void SetConvex(bool hull);

    static void Describe(TypeBuilder<MeshCollider>& type);

private:
    friend class physics_detail::World;

    void DrawnMeshRead();

    std::shared_ptr<const CollisionMesh> mesh;
    /// Where content names the shape: a drawn mesh, built from when the fields are read.
    std::shared_ptr<Mesh> drawnMesh;
    /// The hull made from `mesh` when convex is asked of a triangle mesh.
    std::shared_ptr<const CollisionMesh> derivedHull;
    bool convex = false;
};

} // namespace engine
