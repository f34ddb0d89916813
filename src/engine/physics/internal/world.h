#pragma once

// The Bullet side of the physics folder, shared by its .cpp files only.

#include "engine/physics/collider.h"
#include "engine/physics/collision.h"
#include "engine/physics/joint.h"
#include "engine/physics/physics.h"
#include "engine/physics/physics_material.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/transform.h"

#include <BulletCollision/CollisionDispatch/btInternalEdgeUtility.h>
#include <BulletCollision/CollisionShapes/btScaledBvhTriangleMeshShape.h>
#include <BulletCollision/CollisionShapes/btTriangleShape.h>
#include <BulletDynamics/ConstraintSolver/btGeneric6DofSpring2Constraint.h>
#include <btBulletDynamicsCommon.h>

#include <array>
#include <memory>
#include <unordered_map>

namespace engine::physics_detail {

inline btVector3 ToBt(const Vector3& v) {
    return {v.x, v.y, v.z};
}
inline Vector3 FromBt(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}
inline btQuaternion ToBt(const Quaternion& q) {
    return {q.x, q.y, q.z, q.w};
}
inline Quaternion FromBt(const btQuaternion& q) {
    return {q.w(), q.x(), q.y(), q.z()};
}
inline btTransform ToBt(const Vector3& position, const Quaternion& rotation) {
    return btTransform(ToBt(rotation), ToBt(position));
}
inline Vector3 ScaleOf(const Transform& transform) {
    return glm::abs(transform.WorldScale());
}

/// The shapes of a built mesh, shared by every collider that uses it. They only read the mesh's own arrays. The
/// tree's user pointer names these shapes.
struct MeshShapes {
    std::unique_ptr<btTriangleIndexVertexArray> triangles;
    std::unique_ptr<btBvhTriangleMeshShape> tree;
    std::unique_ptr<btTriangleInfoMap> edges;
    /// For each triangle, the edges that the contact smoothing may bend a contact on: bit 0 for a-b, 1 for b-c, 2 for
    /// c-a; and, where there are any, where the triangle's entry lies in `edges`, so that a contact finds it by the
    /// triangle's number. The map is not changed once built, so its entries stay where they are.
    std::vector<std::uint8_t> smoothedEdges;
    std::vector<std::int32_t> edgeSlots;
};

/// What each collision object's user pointer names.
struct ObjectTag {
    enum class Kind { Static, Body, Trigger } kind;
    Collider* collider = nullptr; ///< For Static and Trigger.
    Rigidbody* body = nullptr;    ///< For Body, and a trigger's body.
};

/// What a collider has in the world. A collider with a body of its own, or a trigger, has an object of its own;
/// a solid one below a body is a child of that body's compound shape.
struct ColliderState {
    std::unique_ptr<btCollisionShape> shape;
    /// The mesh whose tree `shape` reads, kept until the shape is gone.
    std::shared_ptr<const CollisionMesh> meshInUse;
    /// A box, sphere or capsule that is offset from its object sits in this one.
    std::unique_ptr<btCompoundShape> offsetWrapper;
    std::unique_ptr<btCollisionObject> object;
    ObjectTag tag{ObjectTag::Kind::Static};
    Rigidbody* body = nullptr;
    int childIndex = -1;
    int layer = 0;
    int slot = -1; ///< In the world's list.
    std::uint32_t poseVersion = 0;
    bool inWorld = false;
    bool shapeDirty = true;
    bool placeDirty = true; ///< The body that it joins may differ.
    bool queued = false;    ///< On the world's list of colliders to bring up to date.
    /// Where the child sits in its body's frame, to notice when it moves within the body.
    btTransform childPose = btTransform::getIdentity();
    Vector3 childScale{1};
};

struct BodyState {
    std::unique_ptr<btRigidBody> body;
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btEmptyShape> empty;
    ObjectTag tag{ObjectTag::Kind::Body};
    std::vector<Collider*> children;
    std::vector<Collider*> triggers;
    /// From the object's pose, unscaled, to the body's centre-of-mass frame.
    btTransform centerFrame = btTransform::getIdentity();
    Vector3 autoCenter{0}, autoInertia{1};
    Quaternion autoInertiaRotation;
    int slot = -1;
    std::uint32_t poseVersion = 0;
    std::uint32_t layerBits = 0;
    bool inWorld = false;
    bool dirty = true;
    bool wasActive = true;
    bool usesCompound = false;
    std::optional<btTransform> moveTarget;
    btTransform previous = btTransform::getIdentity(), current = btTransform::getIdentity();
    Vector3 stepVelocity{0}, stepAngularVelocity{0};
    /// m; the sphere swept along each step's move, 0 for none.
    float sweepRadius = 0;
    btVector3 stepStart{0, 0, 0};
};

struct JointState {
    std::unique_ptr<btGeneric6DofSpring2Constraint> constraint;
    btJointFeedback feedback{};
    Rigidbody* bodyA = nullptr;
    Rigidbody* bodyB = nullptr;
    int slot = -1;
    bool dirty = true;
    bool inWorld = false;
    /// The joint's frame in each object's unscaled space, taken when it was anchored; B's is in the world when there
    /// is no connected body.
    bool reanchor = true;
    btTransform frameA = btTransform::getIdentity(), frameB = btTransform::getIdentity();
    Rigidbody* anchoredTo = nullptr;
};

/// The library's smoothing of contacts on a tree's inner edges, with the same reckoning in the same order, so that
/// each contact comes out as it does there: a contact on the edge to a neighbour in the same plane or in a hollow takes
/// the face's normal, and one on a ridge is kept within the ridge's angle. Only the edge nearest to the contact, if it
/// lies within the map's distance, bends it. What differs is the finding: each triangle's edge data is found by its
/// number rather than by a look-up in the library's hash map, a triangle with no neighbour is passed over at once, and
/// each edge's nearest point is found once. A wrapper that is no triangle of the object's own tree changes nothing.
void SmoothInnerEdges(btManifoldPoint& point, const btCollisionObjectWrapper* wrapper,
                      const btCollisionObjectWrapper* other, int part, int index);

class World {
public:
    World();
    ~World();

    void Add(Collider& collider);
    void Remove(Collider& collider);
    void Add(Rigidbody& body);
    void Remove(Rigidbody& body);
    void Add(Joint& joint);
    void Remove(Joint& joint);
    /// The colliders below this transform may belong to another body now.
    void Replace(Transform& below);
    void ShapeChanged(Collider& collider);
    void BodyChanged(Rigidbody& body);
    void SetGravity(const btVector3& acceleration);
    /// Pairs are only judged when they are found, so the colliders of both layers are found again.
    void LayersChanged(int a, int b);
    /// Puts the body where its transform is, keeping its velocity.
    void Teleport(Rigidbody& body);

    /// Brings the world up to what the scene says, before a step or a cast.
    void Sync();
    void Step(float seconds);
    void Interpolate();

    /// The collider that a wrapper or a hit's child index stands for.
    static Collider* ColliderOf(const btCollisionObject* object, int childIndex);
    bool TriggersVisible(QueryTriggers triggers) const;
    bool Collide(int layerA, int layerB) const { return (matrix[layerA] >> layerB) & 1u; }
    bool CollidesWithAny(std::uint32_t layersA, std::uint32_t layersB) const;
    int LayerOf(const Collider& collider) const;
    /// Whether the broadphase should pair two objects at all.
    bool ShouldPair(const btCollisionObject& a, const btCollisionObject& b) const;
    std::uint32_t LayerBits(const btCollisionObject& object) const;
    void WakeAround(const btVector3& min, const btVector3& max);

    std::unique_ptr<btDefaultCollisionConfiguration> configuration;
    std::unique_ptr<btCollisionDispatcher> dispatcher;
    std::unique_ptr<btDbvtBroadphase> broadphase;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
    std::unique_ptr<btDiscreteDynamicsWorld> dynamics;
    std::unique_ptr<btOverlapFilterCallback> filter;

    std::array<std::uint32_t, 32> matrix;
    std::shared_ptr<PhysicsMaterial> defaultMaterial;
    Physics* owner = nullptr;

    std::vector<Collider*> colliders;
    std::vector<Rigidbody*> bodies;
    std::vector<Joint*> joints;
    std::vector<Collider*> dirtyColliders;
    bool anyDirty = false;

    /// Gives back the lists that only a step uses, which keep the largest size that a step has needed.
    void ReleaseStepLists();

private:
    struct PairKey {
        std::uint64_t a, b;
        bool operator==(const PairKey&) const = default;
        bool operator<(const PairKey& other) const { return a != other.a ? a < other.a : b < other.b; }
    };
    /// One contact point of the step, seen from the pair's first collider.
    struct Touch {
        PairKey key;
        Collider* a;
        Collider* b;
        bool trigger;
        ContactPoint point;
        float impulse; ///< N s along the point's normal
    };
    /// Two colliders that touch, ordered by their key; their points lie in `pointsOfA` and `pointsOfB`.
    struct Pair {
        PairKey key;
        Ref<Collider> a, b;
        bool trigger = false;
        std::uint32_t first = 0, count = 0;
        Vector3 impulse{0};          ///< On a.
        Vector3 relativeVelocity{0}; ///< a's minus b's.
    };

    void PlaceCollider(Collider& collider);
    void BuildShape(Collider& collider);
    void AddOwnObject(Collider& collider);
    void RemoveOwnObject(Collider& collider);
    void RebuildBody(Rigidbody& body);
    void RemoveBodyFromWorld(Rigidbody& body);
    void ComputeMass(Rigidbody& body, std::span<const btTransform> childPoses);
    void Detach(Collider& collider);
    void MarkPlace(Collider& collider);
    btTransform ColliderPose(const Collider& collider) const;
    void MoveOwnObject(Collider& collider);
    void RebuildJoint(Joint& joint);
    void RemoveJointFromWorld(Joint& joint);
    void SyncPoses();
    void WriteBack();
    void BreakJoints();
    /// Bullet sweeps only convex bodies, and ours are compounds: moves that passed through something are cut short.
    void SweepFastBodies();
    void GatherContacts();
    void Deliver();

    // Kept from step to step so that reporting contacts allocates nothing once they have grown.
    std::vector<Touch> touches;
    std::vector<Pair> previousPairs, currentPairs;
    std::vector<ContactPoint> pointsOfA, pointsOfB;
};

} // namespace engine::physics_detail
