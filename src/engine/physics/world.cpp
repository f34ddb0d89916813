/*
 * Keeps a Bullet world in line with the scene's colliders, bodies and joints. Most changes just
 * mark a member dirty; `Sync` then places colliders, rebuilds dirty bodies and rebuilds dirty
 * joints, in that order, since each stage reads what the one before it settled. A solid collider
 * under a body becomes a child of that body's shape, while other solids and triggers get a
 * collision object of their own. During a step Bullet calls back through `current` to filter child
 * pairs, blend materials and straighten contact normals at mesh edges. Shapes, bodies and
 * constraints refer to one another by plain pointers, so each is taken out of the world before
 * what it refers to is freed.
 */
#include "engine/physics/internal/world.h"

#include "engine/core/main_thread.h"
#include "engine/core/match_memory.h"
#include "engine/physics/collision_mesh.h"
#include "engine/scene/scene_object.h"

#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>
#include <LinearMath/btAlignedAllocator.h>

// Two steps of the library's contact smoothing, which it exports without declaring them, so that the smoothing below
// reckons as its own does.
void btNearestPointInLineSegment(const btVector3& point, const btVector3& line0, const btVector3& line1,
                                 btVector3& nearestPoint);
bool btClampNormal(const btVector3& edge, const btVector3& triangleNormal, const btVector3& localContactNormalOnB,
                   btScalar correctedEdgeAngle, btVector3& clampedLocalNormal);

namespace engine::physics_detail {
namespace {

/// The one world that Bullet's global callbacks report to.
World* current = nullptr;

/// m; how near an open edge a contact must be to take the face's normal.
constexpr float seamReach = 0.05f;

// Climbs from the innermost shape outwards until one carries a user pointer, which `BuildShape`
// sets to the collider. The triangles that Bullet makes on the fly carry none, so a contact on one
// is traced to the mesh shape around it. If no shape on the way has a pointer, the object's own
// tag decides.
Collider* ColliderOfWrapper(const btCollisionObjectWrapper* wrapper) {
    if (!wrapper)
        return nullptr;
    for (const btCollisionObjectWrapper* at = wrapper; at; at = at->m_parent)
        if (void* collider = at->getCollisionShape()->getUserPointer())
            return static_cast<Collider*>(collider);
    return World::ColliderOf(wrapper->getCollisionObject(), -1);
}

// Falls back to the default material for a null collider or one without a material. That fallback
// goes through `current`, so a world must exist when this is called.
PhysicsMaterial& MaterialOf(const Collider* collider) {
    if (collider && collider->Material())
        return *collider->Material();
    return *current->defaultMaterial;
}

// Projects the point onto the line and clamps the parameter to the segment's ends. With a =
// (0,0,0), b = (2,0,0) and the point (5,4,0), t is 10 / 4 = 2.5, cut to 1, so the distance is
// taken from (2,0,0) and is 5. A segment of no length keeps t at 0 and measures from a, which
// avoids a division by zero.
float DistanceToSegment(const btVector3& point, const btVector3& a, const btVector3& b) {
    const btVector3 along = b - a;
    const btScalar length2 = along.length2();
    const btScalar t = length2 > 0 ? btClamped((point - a).dot(along) / length2, btScalar(0), btScalar(1)) : 0;
    return (point - (a + along * t)).length();
}

/// Chunks of one surface are separate meshes, so the edge data cannot see across their seams. A contact at an open
/// edge that leans away from the face is a bump that is not there: it takes the face's normal.
void SmoothSeam(btManifoldPoint& point, const btCollisionObjectWrapper* mesh, int triangle, bool meshIsB) {
    if (mesh->getCollisionShape()->getShapeType() != TRIANGLE_SHAPE_PROXYTYPE)
        return;
    const auto* collider = dynamic_cast<const MeshCollider*>(ColliderOfWrapper(mesh));
    if (!collider || !collider->SharedMesh() || collider->SharedMesh()->IsConvex())
        return;
    // One bit per edge: bit n stands for the edge from corner n to corner n + 1, with the last
    // going back to corner 0. Zero means that no edge of this triangle is open.
    const std::uint8_t open = collider->SharedMesh()->OpenEdges(triangle);
    if (!open)
        return;
    const auto& shape = *static_cast<const btTriangleShape*>(mesh->getCollisionShape());
    const btVector3* corners = shape.m_vertices1;
    btVector3 face = (corners[1] - corners[0]).cross(corners[2] - corners[0]);
    // A triangle without area has no normal to give, and normalizing its zero cross product would
    // divide by zero.
    if (face.length2() <= 0)
        return;
    face = mesh->getWorldTransform().getBasis() * face.normalized();
    // Bullet's contact normal points from B towards A. When the mesh is A, its outward face normal
    // therefore has to be turned round before the two are compared.
    const btVector3 expected = meshIsB ? face : -face;
    const btScalar lean = point.m_normalWorldOnB.dot(expected);
    // Above 0.9999 (within about 0.8 degrees) the normal already matches the face. Below -0.1
    // (more than about 96 degrees away) the contact comes from behind the face, and turning it to
    // the front would push the other shape through.
    if (lean > 0.9999f || lean < -0.1f)
        return;
    // The corners are in the triangle's own space, so the contact point on the mesh's side is
    // brought there before measuring.
    const btVector3 local =
        mesh->getWorldTransform().invXform(meshIsB ? point.m_positionWorldOnB : point.m_positionWorldOnA);
    bool nearOpenEdge = false;
    // With `open` = 5 (binary 101) the edges 0-1 and 2-0 are measured and 1-2 is passed over. The
    // loop ends at the first edge within reach.
    for (int edge = 0; edge < 3 && !nearOpenEdge; ++edge)
        nearOpenEdge =
            (open >> edge & 1) && DistanceToSegment(local, corners[edge], corners[(edge + 1) % 3]) < seamReach;
    if (!nearOpenEdge)
        return;
    point.m_normalWorldOnB = expected;
    // The depth belonged to the old normal, so the separation of the two points is measured again
    // along the new one. It stays negative where the shapes overlap.
    point.m_distance1 = (point.m_positionWorldOnA - point.m_positionWorldOnB).dot(expected);
}

// Runs for each contact that Bullet adds with an object flagged for custom material callbacks,
// which `AddOwnObject` and `RebuildBody` both set. It replaces the friction and bounce that Bullet
// combined from the objects, because one body can have children of several materials.
bool OnContactAdded(btManifoldPoint& point, const btCollisionObjectWrapper* wrapper0, int part0, int index0,
                    const btCollisionObjectWrapper* wrapper1, int part1, int index1) {
    const PhysicsMaterial& a = MaterialOf(ColliderOfWrapper(wrapper0));
    const PhysicsMaterial& b = MaterialOf(ColliderOfWrapper(wrapper1));
    // Bullet works with a single friction coefficient per contact, so the greater of the dynamic
    // and static values stands for both.
    point.m_combinedFriction =
        PhysicsMaterial::Combine(a.frictionCombine, b.frictionCombine, std::max(a.dynamicFriction, a.staticFriction),
                                 std::max(b.dynamicFriction, b.staticFriction));
    point.m_combinedRestitution =
        PhysicsMaterial::Combine(a.bounceCombine, b.bounceCombine, a.bounciness, b.bounciness);

    // Either side may be the mesh, so each correction is tried on both and returns at once for a
    // side that is not a triangle. The seam check comes last and so starts from the normal that
    // the inner edge check leaves.
    SmoothInnerEdges(point, wrapper1, wrapper0, part1, index1);
    SmoothInnerEdges(point, wrapper0, wrapper1, part0, index0);
    SmoothSeam(point, wrapper1, index1, true);
    SmoothSeam(point, wrapper0, index0, false);
    return true;
}

/// Children of a body keep their own layers: pairs of children whose layers do not collide are passed over.
bool ChildPairCollides(const btCollisionShape* a, const btCollisionShape* b) {
    const auto* colliderA = static_cast<const Collider*>(a->getUserPointer());
    const auto* colliderB = static_cast<const Collider*>(b->getUserPointer());
    // With no collider on one side, or no world to ask, the pair is let through rather than
    // dropped.
    if (!colliderA || !colliderB || !current)
        return true;
    return current->Collide(current->LayerOf(*colliderA), current->LayerOf(*colliderB));
}

// Bullet asks this as the boxes of two objects begin to overlap, not at each step for a pair it
// already holds. A change of layers therefore reaches standing pairs by taking the objects out and
// putting them back, as `LayersChanged` arranges.
class PairFilter : public btOverlapFilterCallback {
public:
    explicit PairFilter(World& world) : world(world) {}

    bool needBroadphaseCollision(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1) const override {
        return world.ShouldPair(*static_cast<btCollisionObject*>(proxy0->m_clientObject),
                                *static_cast<btCollisionObject*>(proxy1->m_clientObject));
    }

private:
    World& world;
};

float MaxPart(const Vector3& v) {
    return std::max({v.x, v.y, v.z});
}

} // namespace

// Does the work of `btAdjustInternalEdgeContacts`, but finds a triangle's edge data through the
// mesh's own tables, by triangle index, instead of a lookup in the library's map. A contact near a
// shared edge is either turned to the face's normal or clamped to the range that the two faces
// allow. Where the tables do not fit the triangle, the library's function is called instead.
void SmoothInnerEdges(btManifoldPoint& point, const btCollisionObjectWrapper* wrapper,
                      const btCollisionObjectWrapper* other, int part, int index) {
    if (wrapper->getCollisionShape()->getShapeType() != TRIANGLE_SHAPE_PROXYTYPE)
        return;
    // This is the shape of the whole object, not of the wrapper. A mesh that is a child of a
    // compound shows the compound here, so no map is found and its contact is left as it is.
    const btCollisionShape* own = wrapper->getCollisionObject()->getCollisionShape();
    const btBvhTriangleMeshShape* tree = nullptr;
    if (own->getShapeType() == SCALED_TRIANGLE_MESH_SHAPE_PROXYTYPE)
        tree = static_cast<const btScaledBvhTriangleMeshShape*>(own)->getChildShape();
    else if (own->getShapeType() == TRIANGLE_MESH_SHAPE_PROXYTYPE)
        tree = static_cast<const btBvhTriangleMeshShape*>(own);
    const btTriangleInfoMap* map = tree ? tree->getTriangleInfoMap() : nullptr;
    const auto* shapes = tree ? static_cast<const MeshShapes*>(tree->getUserPointer()) : nullptr;
    // Without a map there is nothing to read from the tables. Height fields still go to the
    // library's function, and other shapes keep their contact.
    if (!map) {
        if (own->getShapeType() == TERRAIN_SHAPE_PROXYTYPE)
            btAdjustInternalEdgeContacts(point, wrapper, other, part, index);
        return;
    }
    // The tables are used only with the very map they belong to, and only for an index inside
    // them. They are indexed by triangle alone, so part 0 is required.
    if (!shapes || shapes->edges.get() != map || part != 0 || index < 0 ||
        index >= static_cast<int>(shapes->smoothedEdges.size())) {
        btAdjustInternalEdgeContacts(point, wrapper, other, part, index);
        return;
    }
    // A bit per edge again, here for the edges whose data can bend a contact. Zero ends the work
    // before any distance is measured.
    const std::uint8_t smoothed = shapes->smoothedEdges[index];
    if (!smoothed)
        return;
    const btTriangleInfo& info = *map->getAtIndex(shapes->edgeSlots[index]);
    const btVector3* corners = static_cast<const btTriangleShape*>(wrapper->getCollisionShape())->m_vertices1;
    const btVector3 contact = point.m_localPointB;

    // The nearest of the edges that the map lets bend a contact; the first of equals wins.
    int best = -1;
    btScalar bestDistance = BT_LARGE_FLOAT;
    for (int edge = 0; edge < 3; ++edge) {
        if (!(smoothed >> edge & 1))
            continue;
        btVector3 nearest;
        btNearestPointInLineSegment(contact, corners[edge], corners[(edge + 1) % 3], nearest);
        const btScalar distance = (contact - nearest).length();
        if (distance < bestDistance) {
            best = edge;
            bestDistance = distance;
        }
    }
    // Further than the map's threshold from each such edge, the contact lies on the open face and
    // its normal is already right.
    if (best < 0 || !(bestDistance < map->m_edgeDistanceThreshold))
        return;

    const btMatrix3x3& basis = wrapper->getWorldTransform().getBasis();
    btVector3 triangleNormal;
    static_cast<const btTriangleShape*>(wrapper->getCollisionShape())->calcNormal(triangleNormal);
    // The basis is a rotation, so its transpose is its inverse and takes the world normal into the
    // triangle's space, where the corners and the edge angles are.
    btVector3 localNormal = basis.transpose() * point.m_normalWorldOnB;
    localNormal.normalize();

    static constexpr int convexFlags[3] = {TRI_INFO_V0V1_CONVEX, TRI_INFO_V1V2_CONVEX, TRI_INFO_V2V0_CONVEX};
    static constexpr int swapFlags[3] = {TRI_INFO_V0V1_SWAP_NORMALB, TRI_INFO_V1V2_SWAP_NORMALB,
                                         TRI_INFO_V2V0_SWAP_NORMALB};
    const btScalar angle = best == 0 ? info.m_edgeV0V1Angle : best == 1 ? info.m_edgeV1V2Angle : info.m_edgeV2V0Angle;
    const btVector3 edge = corners[best] - corners[(best + 1) % 3];
    // An angle of exactly zero leaves no range to clamp into, so the contact takes the face's
    // normal straight away, as at a concave edge.
    bool concave = angle == btScalar(0);
    if (!concave) {
        // At an edge that is not convex both face normals are turned over, so that the tests below
        // hold for either kind with the same signs.
        const btScalar swapFactor = (info.m_flags & convexFlags[best]) ? btScalar(1) : btScalar(-1);
        const btVector3 faceA = swapFactor * triangleNormal;
        // Turning this triangle's normal about the edge by the stored angle gives the neighbour's
        // normal. The swap flag tells that the result comes out reversed.
        btVector3 computedNormalB = quatRotate(btQuaternion(edge, angle), triangleNormal);
        if (info.m_flags & swapFlags[best])
            computedNormalB *= -1;
        const btVector3 faceB = swapFactor * computedNormalB;
        // A normal that leans towards neither face, by more than the map's small epsilon, cannot
        // come from the outside of a convex edge. It is then handled as concave and takes the
        // face's normal.
        concave = localNormal.dot(faceA) < map->m_convexEpsilon && localNormal.dot(faceB) < map->m_convexEpsilon;
        if (!concave) {
            // The library clamps the first edge's contact with the unit normal, the others' as it stands.
            const btVector3 toClamp = best == 0 ? localNormal : basis.transpose() * point.m_normalWorldOnB;
            btVector3 clamped;
            // `btClampNormal` returns true only when the normal lay outside the allowed angle. A
            // clamped normal on the triangle's back is not used, and the contact then stays as
            // Bullet made it.
            if (btClampNormal(edge, swapFactor * triangleNormal, toClamp, angle, clamped) &&
                clamped.dot(btScalar(1) * triangleNormal) > 0) {
                point.m_normalWorldOnB = basis * clamped;
                // The point on A and the depth stay, and the point on B is moved to agree with the
                // new normal. With A at height -0.02, the normal straight up and a distance of
                // -0.02, B lands at -0.02 + 0.02 = 0. The local copy has to follow, since Bullet
                // refreshes the contact from it in later steps.
                point.m_positionWorldOnB = point.m_positionWorldOnA - point.m_normalWorldOnB * point.m_distance1;
                point.m_localPointB = wrapper->getWorldTransform().invXform(point.m_positionWorldOnB);
            }
            // A convex edge ends here whether or not the normal was bent, so a contact within the
            // allowed range is not flattened to the face.
            return;
        }
    }
    const btVector3 face = triangleNormal * btScalar(1);
    // A contact from behind the triangle keeps its normal, because turning it to the front would
    // reverse the push.
    if (face.dot(localNormal) < 0)
        return;
    point.m_normalWorldOnB = basis * face;
    point.m_positionWorldOnB = point.m_positionWorldOnA - point.m_normalWorldOnB * point.m_distance1;
    point.m_localPointB = wrapper->getWorldTransform().invXform(point.m_positionWorldOnB);
}

World::World() {
    // The library's trees and pools of a match's colliders lie with the match's other objects.
    static const bool allocating = (btAlignedAllocSetCustom(&MatchMemory::Allocate, &MatchMemory::Free), true);
    (void)allocating;
    // The dynamics world holds plain pointers to the dispatcher, broadphase, solver and
    // configuration, so all four are made before it and have to outlive it.
    configuration = std::make_unique<btDefaultCollisionConfiguration>();
    dispatcher = std::make_unique<btCollisionDispatcher>(configuration.get());
    broadphase = std::make_unique<btDbvtBroadphase>();
    solver = std::make_unique<btSequentialImpulseConstraintSolver>();
    dynamics = std::make_unique<btDiscreteDynamicsWorld>(dispatcher.get(), broadphase.get(), solver.get(),
                                                         configuration.get());
    dynamics->setGravity({0, -9.81f, 0});
    // The library works out the box of every object each step unless told otherwise. Only bodies that are awake move
    // in a step; whatever the engine moves itself (static colliders, teleported or kinematic bodies, triggers) has its
    // box updated where it moves it, so an arena's thousand still chunks cost nothing a step.
    dynamics->setForceUpdateAllAabbs(false);
    filter = std::make_unique<PairFilter>(*this);
    dynamics->getPairCache()->setOverlapFilterCallback(filter.get());
    // All 32 bits of each row are set, so every layer collides with every other to begin with.
    matrix.fill(~0u);
    defaultMaterial = std::make_shared<PhysicsMaterial>();
    defaultMaterial->SetName("Default");
    // Bullet's callbacks are global and carry no world, so the world made last takes them over.
    current = this;
    gContactAddedCallback = OnContactAdded;
    gCompoundChildShapePairCallback = ChildPairCollides;
    gCompoundCompoundChildShapePairCallback = ChildPairCollides;
}

// Joints go first because their constraints refer to bodies, and colliders go before bodies so
// that each detaches while its body still has its state. The loops run over copies because
// `Remove` reorders and shortens the lists themselves.
World::~World() {
    for (Joint* joint : std::vector(joints))
        Remove(*joint);
    for (Collider* collider : std::vector(colliders))
        Remove(*collider);
    for (Rigidbody* body : std::vector(bodies))
        Remove(*body);
    // If another world has taken the callbacks since, they are left to it.
    if (current == this) {
        current = nullptr;
        gContactAddedCallback = nullptr;
        gCompoundChildShapePairCallback = nullptr;
        gCompoundCompoundChildShapePairCallback = nullptr;
    }
}

// ---- Membership ----

void World::Add(Collider& collider) {
    if (!collider.state)
        collider.state = std::make_unique<ColliderState>();
    ColliderState& state = *collider.state;
    // A slot of zero or more means that the collider is already a member, so adding it twice does
    // nothing. The slot is its index in `colliders`, which lets `Remove` find it without a search.
    if (state.slot >= 0)
        return;
    state.slot = static_cast<int>(colliders.size());
    colliders.push_back(&collider);
    state.layer = collider.Object().Layer();
    // Just marks the collider. Its shape and object are made by the next `Sync`, so several
    // changes before that cost one build.
    ShapeChanged(collider);
}

// Undoes `Add` at once rather than at the next `Sync`, since the collider may be gone by then. A
// collider that is not a member is ignored.
void World::Remove(Collider& collider) {
    if (!collider.state || collider.state->slot < 0)
        return;
    ColliderState& state = *collider.state;
    if (state.body)
        Detach(collider);
    RemoveOwnObject(collider);
    // The last collider fills the gap. Removing A from [A, B, C] gives [C, B], with C's slot set
    // to 0. When the collider is itself the last, it is written over itself, and its slot becomes
    // -1 after the pop.
    Collider* last = colliders.back();
    colliders[state.slot] = last;
    last->state->slot = state.slot;
    colliders.pop_back();
    state.slot = -1;
    // The queue holds plain pointers that `Sync` reads through, so an entry left behind would
    // point at a collider without state.
    if (state.queued)
        std::erase(dirtyColliders, &collider);
    collider.state.reset();
}

// Cuts the link between a collider and its body from both sides. The collider must have a state;
// its body may have none, in which case only the collider's side is cleared.
void World::Detach(Collider& collider) {
    ColliderState& state = *collider.state;
    Rigidbody* body = state.body;
    state.body = nullptr;
    state.tag.body = nullptr;
    // A trigger's object is made for following a body or for standing still, so it is made again.
    if (collider.isTrigger)
        RemoveOwnObject(collider);
    if (!body || !body->state)
        return;
    BodyState& bodyState = *body->state;
    // Read before the lists are changed, since only the loss of a solid child alters the body's
    // shape and mass. Losing a trigger leaves the body as it is.
    const bool wasChild =
        std::find(bodyState.children.begin(), bodyState.children.end(), &collider) != bodyState.children.end();
    std::erase(bodyState.children, &collider);
    std::erase(bodyState.triggers, &collider);
    if (wasChild) {
        // The compound refers to this collider's shape, so it may not outlive the next use.
        RemoveBodyFromWorld(*body);
        // Set here as well because `RemoveBodyFromWorld` returns early, without marking, for a
        // body that is already out of the world.
        bodyState.dirty = true;
        anyDirty = true;
    }
}

void World::Add(Rigidbody& body) {
    if (!body.state)
        body.state = std::make_unique<BodyState>();
    BodyState& state = *body.state;
    if (state.slot >= 0)
        return;
    state.slot = static_cast<int>(bodies.size());
    bodies.push_back(&body);
    state.tag.body = &body;
    // Bullet needs a shape even for a body without colliders, and this one touches nothing.
    // `RebuildBody` goes back to it whenever the body has no children.
    state.empty = std::make_unique<btEmptyShape>();
    btRigidBody::btRigidBodyConstructionInfo info(body.mass, nullptr, state.empty.get());
    state.body = std::make_unique<btRigidBody>(info);
    state.body->setUserPointer(&state.tag);
    // Bullet's own thresholds put a slow pendulum to sleep in mid-swing.
    state.body->setSleepingThresholds(0.1f, 0.1f);
    state.dirty = true;
    // Colliders below may have stood on their own or belonged to a body further up, so they look
    // for their nearest body again.
    Replace(body.GetTransform());
}

void World::Remove(Rigidbody& body) {
    if (!body.state || body.state->slot < 0)
        return;
    BodyState& state = *body.state;
    RemoveBodyFromWorld(body);
    // The constraints refer to the `btRigidBody` that is freed with the state below, so they leave
    // the world first. Marked dirty, they are built again or dropped by the next `Sync`.
    for (Joint* joint : joints)
        if (joint->state && (joint->state->bodyA == &body || joint->state->bodyB == &body)) {
            RemoveJointFromWorld(*joint);
            joint->state->dirty = true;
        }
    // Copies, because `Detach` erases from the list being walked. Each collider is then queued, to
    // join a body further up or to stand as an object of its own.
    for (Collider* collider : std::vector(state.children))
        Detach(*collider), MarkPlace(*collider);
    for (Collider* collider : std::vector(state.triggers))
        Detach(*collider), MarkPlace(*collider);
    Rigidbody* last = bodies.back();
    bodies[state.slot] = last;
    last->state->slot = state.slot;
    bodies.pop_back();
    body.state.reset();
    anyDirty = true;
}

void World::Add(Joint& joint) {
    if (!joint.state)
        joint.state = std::make_unique<JointState>();
    if (joint.state->slot >= 0)
        return;
    joint.state->slot = static_cast<int>(joints.size());
    joints.push_back(&joint);
    joint.state->dirty = true;
    anyDirty = true;
}

void World::Remove(Joint& joint) {
    if (!joint.state || joint.state->slot < 0)
        return;
    RemoveJointFromWorld(joint);
    Joint* last = joints.back();
    joints[joint.state->slot] = last;
    last->state->slot = joint.state->slot;
    joints.pop_back();
    joint.state.reset();
}

// Queues the collider for the next `Sync`. The `queued` flag keeps it in the list once however
// often it is marked, which is also what lets `Remove` test the flag instead of searching each
// time.
void World::MarkPlace(Collider& collider) {
    if (!collider.state)
        return;
    collider.state->placeDirty = true;
    if (!collider.state->queued)
        dirtyColliders.push_back(&collider);
    collider.state->queued = true;
    anyDirty = true;
}

// Reaches colliders under nested bodies too. That does no harm, because `PlaceCollider` looks up
// each one's nearest body and leaves those whose body is unchanged in place.
void World::Replace(Transform& below) {
    for (const Ref<Collider>& collider : below.Object().GetComponentsInChildren<Collider>(Inactive::Skip))
        MarkPlace(*collider);
}

// A new shape has to be placed as well, so the collider is also queued. A collider that is not in
// the world is ignored, as `Add` marks its shape anyway.
void World::ShapeChanged(Collider& collider) {
    if (!collider.state)
        return;
    collider.state->shapeDirty = true;
    MarkPlace(collider);
}

void World::BodyChanged(Rigidbody& body) {
    if (!body.state)
        return;
    body.state->dirty = true;
    anyDirty = true;
}

// For a member this is the layer noted when it was added or last placed, not the object's present
// one. A changed layer thus takes effect when the collider is next placed, and not in the middle
// of a step.
int World::LayerOf(const Collider& collider) const {
    return collider.state ? collider.state->layer : collider.Object().Layer();
}

// ---- Bringing the world up to date ----

void World::Sync() {
    // Bullet's queries are not safe to run concurrently, and the scene is the main thread's.
    MainThread::Assert();
    if (!anyDirty)
        return;
    // Cleared before the work, because the stages below set it again when they take a body out.
    // The next call then looks through the lists once more and finds nothing left to do, which is
    // cheaper than missing a mark.
    anyDirty = false;
    // The flag is lowered before the collider is placed, so marking it again during the pass would
    // add a new entry. The loop reads the size each time round and would reach that entry too.
    for (std::size_t i = 0; i < dirtyColliders.size(); ++i) {
        dirtyColliders[i]->state->queued = false;
        PlaceCollider(*dirtyColliders[i]);
    }
    dirtyColliders.clear();
    // Bodies come before joints because a joint needs its bodies in the world and their centre of
    // mass frames settled. Rebuilding a body also takes its joints out and marks them, and the
    // loop after this one picks them up.
    for (Rigidbody* body : bodies)
        if (body->state->dirty)
            RebuildBody(*body);
    for (Joint* joint : joints)
        if (joint->state->dirty)
            RebuildJoint(*joint);
}

// Decides what a collider is in the world: a child of a body's shape, a trigger that follows a
// body, or an object standing alone. It must already have a state.
void World::PlaceCollider(Collider& collider) {
    ColliderState& state = *collider.state;
    state.layer = collider.Object().Layer();
    if (state.placeDirty) {
        state.placeDirty = false;
        const Ref<Rigidbody> found = collider.GetComponentInParent<Rigidbody>();
        // A body that has not been added to the world does not count, so the collider then stands
        // alone.
        Rigidbody* body = found && found->state && found->state->slot >= 0 ? found.Get() : nullptr;
        // A changed shape detaches the collider even when the body stays the same, because the
        // body's compound still points at the old shape, which `BuildShape` is about to free.
        if (body != state.body || state.shapeDirty) {
            Detach(collider);
            state.body = body;
        }
    }
    if (state.shapeDirty) {
        state.shapeDirty = false;
        // Taken out and put back within one call, so that no step runs without it; what rested there is woken and
        // finds the new shape on the next step.
        RemoveOwnObject(collider);
        BuildShape(collider);
    }
    Rigidbody* body = state.body;
    state.tag.body = body;
    if (body && !collider.isTrigger) {
        RemoveOwnObject(collider);
        BodyState& bodyState = *body->state;
        if (std::find(bodyState.children.begin(), bodyState.children.end(), &collider) == bodyState.children.end()) {
            // The body leaves the world before its list of children changes, so that no step runs
            // with a compound that does not match the list.
            RemoveBodyFromWorld(*body);
            bodyState.children.push_back(&collider);
            bodyState.dirty = true;
        }
        return;
    }
    if (body) {
        BodyState& bodyState = *body->state;
        // A trigger keeps an object of its own and is only listed with the body, which moves it
        // along in `Teleport` and `RebuildBody`. It adds no mass and no contact.
        if (std::find(bodyState.triggers.begin(), bodyState.triggers.end(), &collider) == bodyState.triggers.end())
            bodyState.triggers.push_back(&collider);
    }
    AddOwnObject(collider);
}

// Builds the Bullet shape with the world scale worked in, since poses carry none. It leaves a
// shape in every case: a collider without a usable mesh gets an empty one, so later code need not
// test for null.
void World::BuildShape(Collider& collider) {
    ColliderState& state = *collider.state;
    const Vector3 scale = ScaleOf(collider.GetTransform());
    std::unique_ptr<btCollisionShape> shape;
    std::shared_ptr<const CollisionMesh> meshInUse;
    if (const auto* box = dynamic_cast<const BoxCollider*>(&collider)) {
        // Bullet takes half extents. A size of (2, 1, 1) with a scale of (1, 3, 1) gives (1, 1.5,
        // 0.5), and a flat side is kept at a millimetre.
        shape = std::make_unique<btBoxShape>(ToBt(glm::max(box->size * scale * 0.5f, Vector3(1e-3f))));
    } else if (const auto* sphere = dynamic_cast<const SphereCollider*>(&collider)) {
        // A sphere cannot become an ellipsoid here, so the largest scale counts: radius 0.5 under
        // a scale of (1, 2, 1) gives 1.
        shape = std::make_unique<btSphereShape>(std::max(sphere->radius * MaxPart(scale), 1e-3f));
    } else if (const auto* capsule = dynamic_cast<const CapsuleCollider*>(&collider)) {
        const int axis = static_cast<int>(capsule->direction);
        // The radius follows the larger scale of the two axes across the capsule, and the height
        // follows the scale along it.
        const float across = std::max(scale[(axis + 1) % 3], scale[(axis + 2) % 3]);
        const float radius = std::max(capsule->radius * across, 1e-3f);
        // Bullet's capsule height leaves out the round ends. A height of 2 with a radius of 0.5
        // leaves a cylinder of 1, and a height of 0.5 would give -0.5, which is cut to 0 and makes
        // a sphere.
        const float cylinder = std::max(capsule->height * scale[axis] - 2 * radius, 0.f);
        if (axis == 0)
            shape = std::make_unique<btCapsuleShapeX>(radius, cylinder);
        else if (axis == 1)
            shape = std::make_unique<btCapsuleShape>(radius, cylinder);
        else
            shape = std::make_unique<btCapsuleShapeZ>(radius, cylinder);
    } else if (auto* meshCollider = dynamic_cast<MeshCollider*>(&collider); meshCollider && meshCollider->mesh) {
        std::shared_ptr<const CollisionMesh> mesh = meshCollider->mesh;
        if (meshCollider->convex && !mesh->IsConvex()) {
            // The hull is kept with the collider and does not depend on scale, so a rescaled
            // collider reuses it and only the Bullet shape is made again.
            if (!meshCollider->derivedHull) {
                CollisionMeshBuild hull = CollisionMesh::Hull(mesh->Vertices());
                if (!hull)
                    LogError("The mesh collider on {} cannot be convex: {}", collider.Object().Path(), hull.error);
                meshCollider->derivedHull = hull.mesh;
            }
            mesh = meshCollider->derivedHull;
        }
        if (mesh && mesh->IsConvex()) {
            // The points are read straight out of the vertex array, three floats at each stride of
            // one `Vector3`. Bullet copies them into the shape.
            auto hull = std::make_unique<btConvexHullShape>(reinterpret_cast<const btScalar*>(mesh->Vertices().data()),
                                                            static_cast<int>(mesh->Vertices().size()), sizeof(Vector3));
            hull->setLocalScaling(ToBt(scale));
            hull->setMargin(0.01f);
            shape = std::move(hull);
        } else if (mesh) {
            // A thin scaled shape over the mesh's own tree, so colliders on one mesh share that
            // tree whatever their scales. `meshInUse` keeps it alive for as long as the shape
            // points at it.
            shape = std::make_unique<btScaledBvhTriangleMeshShape>(mesh->Shapes().tree.get(), ToBt(scale));
        }
        meshInUse = std::move(mesh);
    }
    if (!shape)
        shape = std::make_unique<btEmptyShape>();
    // The contact and child pair callbacks find the collider through this pointer.
    shape->setUserPointer(&collider);
    // This frees the old shape, so no object in the world and no compound in use may still refer
    // to it. The old mesh is let go on the next line, after the shape that pointed into its tree.
    state.shape = std::move(shape);
    state.meshInUse = std::move(meshInUse);
    state.offsetWrapper.reset();
    state.childScale = scale;
}

// The centre goes through the full transform, scale included, but the pose itself holds only place
// and rotation, as the scale is already in the shape.
btTransform World::ColliderPose(const Collider& collider) const {
    const Transform& transform = collider.GetTransform();
    return ToBt(transform.TransformPoint(collider.center), transform.Rotation());
}

// Puts the collider in the world as an object of its own, from its present pose. One that is
// already in is left untouched, so a changed shape or kind has to be taken out first.
void World::AddOwnObject(Collider& collider) {
    ColliderState& state = *collider.state;
    if (state.inWorld)
        return;
    const bool trigger = collider.isTrigger;
    btCollisionShape* shape = state.shape.get();
    btTransform pose = ColliderPose(collider);
    if (!state.object)
        state.object = std::make_unique<btCollisionObject>();
    btCollisionObject& object = *state.object;
    object.setCollisionShape(shape);
    object.setWorldTransform(pose);
    object.setInterpolationWorldTransform(pose);
    // Bullet calls `OnContactAdded` only for pairs in which an object carries this flag.
    int flags = btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
    flags |= trigger ? btCollisionObject::CF_NO_CONTACT_RESPONSE : 0;
    // A trigger on a body is moved along with it and so counts as kinematic. One that stands alone
    // is static.
    flags |= trigger && state.body ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
    object.setCollisionFlags(flags);
    // A still collider counts as asleep: the library then leaves its box alone each step, and a sleeping body resting
    // on it is not tested against it again until either wakes.
    object.forceActivationState(trigger ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
    state.tag.kind = trigger ? ObjectTag::Kind::Trigger : ObjectTag::Kind::Static;
    state.tag.collider = &collider;
    state.tag.body = state.body;
    object.setUserPointer(&state.tag);
    const PhysicsMaterial& material = MaterialOf(&collider);
    object.setFriction(std::max(material.dynamicFriction, material.staticFriction));
    object.setRestitution(material.bounciness);
    dynamics->addCollisionObject(&object);
    state.inWorld = true;
    state.poseVersion = collider.GetTransform().PoseVersion();
    // A solid that appears against a sleeping body would go unnoticed until something else woke
    // it. Triggers do not push, so they wake nothing.
    if (!trigger) {
        btVector3 min, max;
        object.getCollisionShape()->getAabb(pose, min, max);
        WakeAround(min, max);
    }
}

void World::RemoveOwnObject(Collider& collider) {
    ColliderState& state = *collider.state;
    if (!state.inWorld)
        return;
    btCollisionObject& object = *state.object;
    btVector3 min, max;
    // The box is taken from the pose at which the object stood in the world, not from the
    // transform, which may have moved on. What rested on the old place is what has to wake.
    object.getCollisionShape()->getAabb(object.getWorldTransform(), min, max);
    dynamics->removeCollisionObject(&object);
    state.inWorld = false;
    // The tag tells what the object was when it was put in. The collider's `isTrigger` may have
    // changed since.
    if (state.tag.kind == ObjectTag::Kind::Static)
        WakeAround(min, max);
}

void World::WakeAround(const btVector3& min, const btVector3& max) {
    struct Waker : btBroadphaseAabbCallback {
        bool process(const btBroadphaseProxy* proxy) override {
            // `upcast` gives null for anything but a rigid body, so static colliders and triggers
            // are passed over.
            if (auto* body = btRigidBody::upcast(static_cast<btCollisionObject*>(proxy->m_clientObject)))
                if (!body->isStaticOrKinematicObject())
                    body->activate(true);
            // Goes on to the next overlapping box.
            return true;
        }
    } waker;
    // Resting bodies may sit a little apart from what holds them, so the box is widened by 0.1 m
    // on each side.
    const btVector3 margin(0.1f, 0.1f, 0.1f);
    broadphase->aabbTest(min - margin, max + margin, waker);
}

void World::SetGravity(const btVector3& acceleration) {
    dynamics->setGravity(acceleration);
    for (Rigidbody* body : bodies) {
        if (!body->useGravity)
            body->state->body->setGravity({0, 0, 0});
        body->state->body->activate(true);
    }
}

// Bullet asks the filter only when a pair forms, so everything on the two layers is taken out and
// put back, at the next `Sync`, for its pairs to be asked about afresh.
void World::LayersChanged(int a, int b) {
    for (Collider* collider : colliders)
        if (LayerOf(*collider) == a || LayerOf(*collider) == b)
            ShapeChanged(*collider);
    // A body is affected if any child lies on either layer. For layers 2 and 5 the mask is 4 | 32
    // = 36, and a body with bits 4 matches. The shift needs layers from 0 to 31.
    for (Rigidbody* body : bodies)
        if (body->state->layerBits & (1u << a | 1u << b))
            RemoveBodyFromWorld(*body);
}

// ---- Bodies ----

void World::RemoveBodyFromWorld(Rigidbody& body) {
    BodyState& state = *body.state;
    if (!state.inWorld)
        return;
    for (Joint* joint : joints)
        if (joint->state && joint->state->inWorld && (joint->state->bodyA == &body || joint->state->bodyB == &body)) {
            RemoveJointFromWorld(*joint);
            joint->state->dirty = true;
        }
    dynamics->removeRigidBody(state.body.get());
    state.inWorld = false;
    state.dirty = true;
    anyDirty = true;
}

// Works out the centre of mass, the principal inertia and the frame that joins them, sharing the
// mass among the children by volume. `childPoses` must match `state.children` in order and give
// poses in the object's space, in metres and without scale.
void World::ComputeMass(Rigidbody& body, std::span<const btTransform> childPoses) {
    BodyState& state = *body.state;
    const Vector3 objectScale = ScaleOf(body.GetTransform());
    std::vector<float> volumes;
    float total = 0;
    btVector3 center(0, 0, 0);
    for (std::size_t i = 0; i < state.children.size(); ++i) {
        // The volume is that of the shape's box, except that a sphere fills pi/6 of its box: for a
        // box of 1 m³ that is about 0.52.
        btVector3 min, max;
        state.children[i]->state->shape->getAabb(btTransform::getIdentity(), min, max);
        const btVector3 extent = max - min;
        float volume = extent.x() * extent.y() * extent.z();
        if (dynamic_cast<const SphereCollider*>(state.children[i]))
            volume *= SIMD_PI / 6;
        // Keeps the total above zero when each shape is empty, since the shares below divide by
        // it.
        volume = std::max(volume, 1e-9f);
        volumes.push_back(volume);
        total += volume;
        center += childPoses[i] * ((min + max) * 0.5f) * volume;
    }
    // Children of volumes 1 and 3 centred at x = 0 and x = 4 meet at 12 / 4 = 3. Dividing by the
    // scale gives the unscaled place in the object's space, so a scale of 2 stores 1.5, and the
    // next line multiplies it back to metres.
    state.autoCenter = total > 0 ? FromBt(center / total) / glm::max(objectScale, Vector3(1e-6f)) : Vector3(0);
    const Vector3 centerOfMass = body.centerOfMass.value_or(state.autoCenter) * objectScale;

    btMatrix3x3 tensor(0, 0, 0, 0, 0, 0, 0, 0, 0);
    for (std::size_t i = 0; i < state.children.size(); ++i) {
        // With 8 kg and volumes 1 and 3, the children weigh 2 kg and 6 kg.
        const float share = body.mass * volumes[i] / total;
        btVector3 local;
        state.children[i]->state->shape->calculateLocalInertia(share, local);
        const btMatrix3x3& turn = childPoses[i].getBasis();
        // Turns the child's inertia from its own axes to the object's: rotation times diagonal
        // times the rotation's transpose.
        tensor += turn.scaled(local) * turn.transpose();
        const btVector3 arm = childPoses[i].getOrigin() - ToBt(centerOfMass);
        // The parallel axis theorem: mass times (|r|² I - r rᵀ). A child of 2 kg lying 3 m along x
        // adds 18 kg m² about y and about z, and nothing about x.
        const btMatrix3x3 parallel(arm.dot(arm) - arm.x() * arm.x(), -arm.x() * arm.y(), -arm.x() * arm.z(),
                                   -arm.y() * arm.x(), arm.dot(arm) - arm.y() * arm.y(), -arm.y() * arm.z(),
                                   -arm.z() * arm.x(), -arm.z() * arm.y(), arm.dot(arm) - arm.z() * arm.z());
        tensor += parallel.scaled(btVector3(share, share, share));
    }
    btMatrix3x3 axes = btMatrix3x3::getIdentity();
    // With no colliders, the body turns like a solid cube with sides of 1 m, for which each axis
    // has m (1 + 1) / 12 = m / 6.
    if (state.children.empty())
        tensor.setValue(body.mass / 6, 0, 0, 0, body.mass / 6, 0, 0, 0, body.mass / 6);
    // Leaves the principal moments on the tensor's diagonal and the rotation to their axes in
    // `axes`. Bullet stores inertia as three numbers, so a body has to be simulated in that frame.
    tensor.diagonalize(axes, 1e-6f, 32);
    btQuaternion axesRotation;
    axes.getRotation(axesRotation);
    // The floor keeps the inverse inertia finite.
    state.autoInertia = glm::max(Vector3(tensor[0][0], tensor[1][1], tensor[2][2]), Vector3(1e-6f));
    state.autoInertiaRotation = glm::normalize(FromBt(axesRotation));
    // Moments set by hand without a rotation are taken about the object's own axes. The automatic
    // rotation belongs to the automatic moments and would put them on the wrong axes.
    const Quaternion rotation =
        body.inertiaTensorRotation.value_or(body.inertiaTensor ? Quaternion() : state.autoInertiaRotation);
    // The frame of the Bullet body within its object. Body pose = object pose times this, and
    // child poses and joint frames go through its inverse.
    state.centerFrame = ToBt(centerOfMass, rotation);
}

// Brings the Bullet body into line with its component, children and transform, then puts it back
// in the world. It stays out while shape, mass and flags change, because Bullet derives the
// collision group and gravity from them as the body is added.
void World::RebuildBody(Rigidbody& body) {
    BodyState& state = *body.state;
    RemoveBodyFromWorld(body);
    // Must follow the removal, which sets the mark.
    state.dirty = false;
    btRigidBody& bullet = *state.body;
    const Transform& transform = body.GetTransform();
    const btTransform objectPose = ToBt(transform.Position(), transform.Rotation());
    const btTransform toObject = objectPose.inverse();

    // A child dropped here is in neither the compound nor the world, and it returns to the list
    // only when `PlaceCollider` next handles it.
    std::erase_if(state.children, [&](Collider* child) {
        // A triangle mesh only takes part in a kinematic body.
        const auto* mesh = dynamic_cast<const MeshCollider*>(child);
        const bool concave = child->state->shape->isConcave();
        if (concave && !body.isKinematic && mesh)
            LogWarning("The triangle mesh collider on {} is left out of its moving body {}", child->Object().Path(),
                       body.Object().Path());
        return concave && !body.isKinematic;
    });
    std::vector<btTransform> childPoses;
    state.layerBits = 0;
    for (Collider* child : state.children) {
        childPoses.push_back(toObject * ColliderPose(*child));
        child->state->poseVersion = child->GetTransform().PoseVersion();
        state.layerBits |= 1u << child->state->layer;
    }
    // Sets `centerFrame`, on which the child poses and the body's pose below depend.
    ComputeMass(body, childPoses);

    auto compound = std::make_unique<btCompoundShape>(true, static_cast<int>(state.children.size()));
    const btTransform fromCenter = state.centerFrame.inverse();
    for (std::size_t i = 0; i < state.children.size(); ++i) {
        // Bullet takes a body's origin as its centre of mass, so children are placed relative to
        // that frame rather than to the object. The index matches the child's place in the
        // compound.
        state.children[i]->state->childPose = fromCenter * childPoses[i];
        state.children[i]->state->childIndex = static_cast<int>(i);
        compound->addChildShape(state.children[i]->state->childPose, state.children[i]->state->shape.get());
    }
    // A lone child at the centre of mass needs no compound around it, which saves the compound's work per pair.
    btCollisionShape* shape =
        state.children.empty() ? static_cast<btCollisionShape*>(state.empty.get()) : compound.get();
    state.usesCompound = !state.children.empty();
    if (state.children.size() == 1) {
        const btTransform& only = state.children.front()->state->childPose;
        // The rotation has to be exactly the identity, because the bare shape would ignore even a
        // small turn.
        if (only.getOrigin().fuzzyZero() && only.getBasis() == btMatrix3x3::getIdentity()) {
            shape = state.children.front()->state->shape.get();
            state.usesCompound = false;
        }
    }
    // The body is pointed at its new shape before the next line frees the old compound.
    bullet.setCollisionShape(shape);
    state.compound = std::move(compound);

    const btTransform pose = objectPose * state.centerFrame;
    const bool moved = !(bullet.getWorldTransform() == pose);
    bullet.setWorldTransform(pose);
    // A body rebuilt where it already stands keeps its interpolation pose, so that a mere change
    // of settings does not disturb its motion.
    if (moved || body.isKinematic)
        bullet.setInterpolationWorldTransform(pose);
    // Both ends of the blend are set to the same pose, so the object does not slide in from where
    // it was.
    state.previous = state.current = objectPose;
    state.poseVersion = transform.PoseVersion();

    const Vector3 inertia = body.inertiaTensor.value_or(state.autoInertia);
    int flags = bullet.getCollisionFlags() | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
    if (body.isKinematic) {
        // Without mass, no force or contact moves the body. `setMassProps` also marks it static,
        // and the flags read beforehand are written back after it, so that it counts as kinematic
        // instead.
        bullet.setMassProps(0, btVector3(0, 0, 0));
        flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
        bullet.setCollisionFlags(flags);
        bullet.setLinearVelocity({0, 0, 0});
        bullet.setAngularVelocity({0, 0, 0});
        bullet.forceActivationState(DISABLE_DEACTIVATION);
    } else {
        bullet.setMassProps(body.mass, ToBt(inertia));
        flags &= ~btCollisionObject::CF_KINEMATIC_OBJECT;
        bullet.setCollisionFlags(flags);
        // A body that was kinematic is still barred from sleeping, and only the forced call lifts
        // that state.
        if (bullet.getActivationState() == DISABLE_DEACTIVATION)
            bullet.forceActivationState(ACTIVE_TAG);
        bullet.activate(true);
    }
    // Bullet's own damping is turned off, so `drag` and `angularDrag` do not act through it.
    bullet.setDamping(0, 0);
    bullet.setFlags(body.useGravity ? 0 : BT_DISABLE_WORLD_GRAVITY);
    if (body.collisionDetection == CollisionDetection::Continuous && !state.children.empty()) {
        btVector3 min, max;
        bullet.getCollisionShape()->getAabb(btTransform::getIdentity(), min, max);
        const btVector3 half = (max - min) * 0.5f;
        const float smallest = std::max(std::min({half.x(), half.y(), half.z()}), 1e-3f);
        // 0.8 of the smallest half extent. A box of 1 by 0.5 by 2 m has halves of 0.5, 0.25 and 1,
        // which gives a radius of 0.2.
        state.sweepRadius = smallest * 0.8f;
    } else {
        state.sweepRadius = 0;
    }
    if (!state.children.empty()) {
        // The body as a whole takes the first child's material. Contacts get their own values in
        // `OnContactAdded`.
        const PhysicsMaterial& material = MaterialOf(state.children.front());
        bullet.setFriction(std::max(material.dynamicFriction, material.staticFriction));
        bullet.setRestitution(material.bounciness);
    }
    // The world inertia depends on both the rotation and the moments set above, so it is worked
    // out after them.
    bullet.updateInertiaTensor();
    dynamics->addRigidBody(&bullet);
    // The flag keeps Bullet from giving the body the world's gravity but does not clear what it
    // had before, so that is set to zero here.
    if (!body.useGravity)
        bullet.setGravity({0, 0, 0});
    state.inWorld = true;
    state.wasActive = true;
    for (Collider* trigger : state.triggers)
        MoveOwnObject(*trigger);
}

// Moves the body to its transform's pose at once and leaves its velocity alone. A body out of the
// world is skipped, because `RebuildBody` reads the transform anyway.
void World::Teleport(Rigidbody& body) {
    BodyState& state = *body.state;
    if (!state.inWorld)
        return;
    const Transform& transform = body.GetTransform();
    const btTransform objectPose = ToBt(transform.Position(), transform.Rotation());
    const btTransform pose = objectPose * state.centerFrame;
    state.body->setWorldTransform(pose);
    state.body->setInterpolationWorldTransform(pose);
    state.body->updateInertiaTensor();
    state.body->activate(true);
    // Boxes are not refreshed for everything each step, so a moved object has to update its own
    // here or be looked for in its old place.
    dynamics->updateSingleAabb(state.body.get());
    state.previous = state.current = objectPose;
    state.poseVersion = transform.PoseVersion();
    for (Collider* trigger : state.triggers)
        MoveOwnObject(*trigger);
}

void World::MoveOwnObject(Collider& collider) {
    ColliderState& state = *collider.state;
    if (!state.inWorld)
        return;
    const btTransform pose = ColliderPose(collider);
    state.object->setWorldTransform(pose);
    state.object->setInterpolationWorldTransform(pose);
    dynamics->updateSingleAabb(state.object.get());
    state.poseVersion = collider.GetTransform().PoseVersion();
}

// ---- Joints ----

void World::RemoveJointFromWorld(Joint& joint) {
    JointState& state = *joint.state;
    if (state.inWorld)
        dynamics->removeConstraint(state.constraint.get());
    state.inWorld = false;
}

void World::RebuildJoint(Joint& joint) {
    JointState& state = *joint.state;
    RemoveJointFromWorld(joint);
    // Cleared before the checks, so that a joint which cannot be built reports its error once and
    // not at every `Sync`. It is tried again when something marks it.
    state.dirty = false;
    state.constraint.reset();
    const Ref<Rigidbody> own = joint.GetComponent<Rigidbody>();
    if (!own || !own->state || !own->state->inWorld) {
        LogError("The joint on {} needs a body on its object", joint.Object().Path());
        return;
    }
    Rigidbody* other = joint.connectedBody.Get();
    // Without a usable connected body, the joint holds its own body to a fixed place in the world.
    if (other && (!other->state || !other->state->inWorld))
        other = nullptr;
    state.bodyA = own.Get();
    state.bodyB = other;

    const Transform& transform = joint.GetTransform();
    const auto objectPose = [](const Rigidbody& body) {
        return ToBt(body.GetTransform().Position(), body.GetTransform().Rotation());
    };
    // The anchors are worked out from the present poses only when asked for or when the connected
    // body changes. Other rebuilds keep them, or a joint that had swung or stretched would take
    // that pose as its rest.
    if (state.reanchor || state.anchoredTo != other) {
        Quaternion axes;
        if (const auto* swing = dynamic_cast<const TwistSwingJoint*>(&joint)) {
            const Vector3 x = Normalized(swing->axis);
            // The swing axis is made square to the twist axis: twist (1,0,0) with swing (1,1,0)
            // gives y = (0,1,0) and z = (0,0,1). Parallel or zero axes leave nothing to build a
            // frame from.
            Vector3 y = Normalized(ProjectOnPlane(swing->swingAxis, x));
            if (SquaredLength(x) == 0 || SquaredLength(y) == 0) {
                LogError("The joint on {} needs two axes at an angle", joint.Object().Path());
                return;
            }
            axes = glm::quat_cast(glm::mat3(x, y, Cross(x, y)));
        }
        const btTransform world = ToBt(transform.TransformPoint(joint.anchor), transform.Rotation() * axes);
        // One world frame is stored in each body's object space, or as it stands when there is no
        // other body, so both sides agree at the moment of anchoring.
        state.frameA = objectPose(*own).inverse() * world;
        state.frameB = other ? objectPose(*other).inverse() * world : world;
        state.anchoredTo = other;
        state.reanchor = false;
    }
    btRigidBody& a = *own->state->body;
    btRigidBody& b = other ? *other->state->body : btTypedConstraint::getFixedBody();
    // The stored frames are relative to the objects, while Bullet wants them relative to the
    // centres of mass. This is done at each rebuild, because the centre may have moved.
    const btTransform inA = own->state->centerFrame.inverse() * state.frameA;
    const btTransform inB = other ? other->state->centerFrame.inverse() * state.frameB : state.frameB;
    state.constraint = std::make_unique<btGeneric6DofSpring2Constraint>(a, b, inA, inB);
    btGeneric6DofSpring2Constraint& constraint = *state.constraint;
    // Equal limits lock an axis, so the two anchors are held together in all three directions.
    constraint.setLinearLowerLimit({0, 0, 0});
    constraint.setLinearUpperLimit({0, 0, 0});
    if (const auto* swing = dynamic_cast<const TwistSwingJoint*>(&joint)) {
        const auto radians = [](float degrees) { return degrees * degreesToRadians; };
        // The twist has a low and a high limit, while the swings are even about zero: 40 degrees
        // allows -40 to 40, about 0.7 rad either way.
        constraint.setAngularLowerLimit(
            {radians(swing->twist.low), -radians(swing->swing1.high), -radians(swing->swing2.high)});
        constraint.setAngularUpperLimit(
            {radians(swing->twist.high), radians(swing->swing1.high), radians(swing->swing2.high)});
        const TwistSwingJoint::Limit* limits[] = {&swing->twist, &swing->swing1, &swing->swing2};
        // Bullet numbers the three linear axes 0 to 2 and the angular ones 3 to 5. A limit without
        // a spring leaves its axis free between the limits.
        for (int axis = 0; axis < 3; ++axis)
            if (limits[axis]->spring > 0) {
                constraint.enableSpring(3 + axis, true);
                constraint.setStiffness(3 + axis, limits[axis]->spring);
                constraint.setDamping(3 + axis, limits[axis]->damper);
                constraint.setEquilibriumPoint(3 + axis, 0);
            }
    } else {
        // A joint of any other kind locks all rotation too, which welds the two together.
        constraint.setAngularLowerLimit({0, 0, 0});
        constraint.setAngularUpperLimit({0, 0, 0});
    }
    // Bullet writes the joint's forces to this address in each step, so the feedback has to live
    // as long as the constraint; both lie in the joint's state.
    constraint.setJointFeedback(&state.feedback);
    constraint.enableFeedback(true);
    state.feedback = {};
    // The second argument turns off collisions between the two bodies that the joint links.
    dynamics->addConstraint(&constraint, true);
    state.inWorld = true;
    // Sleeping bodies would not answer to the new constraint until something else woke them. The
    // fixed body is left alone.
    a.activate(true);
    if (other)
        b.activate(true);
}

} // namespace engine::physics_detail
