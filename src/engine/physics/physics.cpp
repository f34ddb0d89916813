/*
 * Answers ray, sphere and overlap queries against the Bullet world, and applies the physics
 * settings to it. A query brings the world up to date with the scene before it looks into it, then
 * runs a Bullet test whose callback filters and converts what Bullet reports. Filtering happens
 * twice: whole objects are judged by their tag before their shapes are tested, and the collider
 * that was hit is judged afterwards, because one body may carry colliders on several layers. Casts
 * collect their results in a `Hits`, whose returned fraction tells Bullet how far it still has to
 * look.
 */
#include "engine/physics/physics.h"

#include "engine/physics/collision_mesh.h"
#include "engine/physics/internal/world.h"
#include "engine/physics/physics_settings.h"
#include "engine/resources/resources.h"
#include "engine/scene/scene_object.h"

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include <unordered_set>

namespace engine {

using physics_detail::FromBt;
using physics_detail::ObjectTag;
using physics_detail::ToBt;
using PhysicsWorld = physics_detail::World;

namespace {

/// m; what a cast of infinite length reaches.
constexpr float farthest = 1e5f;

// The object must carry an `ObjectTag` as its user pointer; it is read without a check.
const ObjectTag& TagOf(const btCollisionObject& object) {
    return *static_cast<const ObjectTag*>(object.getUserPointer());
}

/// Whether a query with these settings may look into an object at all.
bool ObjectVisible(const PhysicsWorld& world, const btCollisionObject& object, LayerMask layers, bool triggers) {
    const ObjectTag& tag = TagOf(object);
    if (tag.kind == ObjectTag::Kind::Trigger && !triggers)
        return false;
    // A trigger's tag may name a body too, so a body that detects no collisions hides its triggers
    // as well as its solid shapes.
    if (tag.body && !tag.body->DetectCollisions())
        return false;
    // One layer in common is enough. Bits 0b100100 pass a mask of 0b000100, though a collider on
    // layer 5 may be the one hit, which is why `ColliderVisible` is asked again for each hit.
    return (world.LayerBits(object) & layers.bits) != 0;
}

bool ColliderVisible(const PhysicsWorld& world, const Collider& collider, LayerMask layers, bool triggers) {
    return layers.Contains(world.LayerOf(collider)) && (triggers || !collider.IsTrigger());
}

/// Which collider and triangle a hit's shape details stand for.
struct HitPart {
    Collider* collider = nullptr;
    // The mesh's kept triangle, not yet the caller's number; -1 when the hit is on no triangle.
    int triangle = -1;
};

// Bullet uses one index field for two things. For a compound shape it holds the child's number and
// the shape part is -1; for a triangle mesh it holds the triangle and the part is 0 or more. So a
// body's index is resolved to a child collider, and any other object's index counts as a triangle
// only when the part is not negative.
HitPart PartOf(const btCollisionObject& object, const btCollisionWorld::LocalShapeInfo* info) {
    const ObjectTag& tag = TagOf(object);
    if (tag.kind == ObjectTag::Kind::Body)
        return {PhysicsWorld::ColliderOf(&object, info ? info->m_triangleIndex : -1), -1};
    return {tag.collider, info && info->m_shapePart >= 0 ? info->m_triangleIndex : -1};
}

/// Fills in the triangle's number, barycentric coordinates and texture coordinate of a hit on a triangle mesh.
void DescribeTriangle(RaycastHit& hit, const Collider& collider, int kept) {
    // Hits on other colliders, on hulls and on numbers out of range return early and keep the
    // hit's defaults.
    const auto* meshCollider = dynamic_cast<const MeshCollider*>(&collider);
    if (!meshCollider || !meshCollider->SharedMesh() || meshCollider->SharedMesh()->IsConvex() || kept < 0 ||
        kept >= meshCollider->SharedMesh()->TriangleCount())
        return;
    const CollisionMesh& mesh = *meshCollider->SharedMesh();
    hit.triangleIndex = mesh.SourceTriangle(kept);
    const Transform& transform = collider.GetTransform();
    // Undoes the collider's position, rotation and size, in that order, since the vertices are
    // stored unscaled. The scale is kept above zero so that a flattened object does not divide by
    // it.
    const Vector3 local = Inverse(transform.Rotation()) * (hit.point - transform.Position()) /
                          glm::max(physics_detail::ScaleOf(transform), Vector3(1e-6f));
    const std::uint32_t* corner = &mesh.Indices()[static_cast<std::size_t>(kept) * 3];
    const Vector3 a = mesh.Vertices()[corner[0]], b = mesh.Vertices()[corner[1]], c = mesh.Vertices()[corner[2]];
    const Vector3 ab = b - a, ac = c - a, ap = local - a;
    // Solves ap = v * ab + w * ac by Cramer's rule. With a (0,0,0), b (2,0,0), c (0,2,0) and the
    // point (1,0.5,0), d00 and d11 are 4, d01 is 0, d20 is 2 and d21 is 1; so v = 8/16 = 0.5, w =
    // 4/16 = 0.25, and a's weight is the remaining 0.25.
    const float d00 = Dot(ab, ab), d01 = Dot(ab, ac), d11 = Dot(ac, ac), d20 = Dot(ap, ab), d21 = Dot(ap, ac);
    const float denominator = d00 * d11 - d01 * d01;
    // The triangle is too thin to solve for; its number stays set, but the coordinates keep their
    // defaults.
    if (denominator == 0)
        return;
    const float v = (d11 * d20 - d01 * d21) / denominator;
    const float w = (d00 * d21 - d01 * d20) / denominator;
    hit.barycentric = {1 - v - w, v, w};
    if (!mesh.Uvs().empty())
        hit.textureCoord = mesh.Uvs()[corner[0]] * hit.barycentric.x + mesh.Uvs()[corner[1]] * hit.barycentric.y +
                           mesh.Uvs()[corner[2]] * hit.barycentric.z;
}

/// Keeps the nearest hit per collider, or only the nearest of all.
class Hits {
public:
    explicit Hits(bool all) : all(all) {}

    /// The fraction below which later hits still count.
    float Add(const RaycastHit& hit, float fraction) {
        // In this mode the result shrinks with each nearer hit, which lets Bullet skip whatever
        // lies beyond it. On a tie the first hit stays.
        if (!all) {
            if (!nearest || fraction < nearestFraction)
                nearest = hit, nearestFraction = fraction;
            return nearestFraction;
        }
        // A collider can be hit several times, by several triangles of a mesh for instance, and is
        // listed once with its nearest hit.
        for (RaycastHit& kept : found)
            if (kept.collider == hit.collider) {
                if (hit.distance < kept.distance)
                    kept = hit;
                // Staying at 1 keeps the whole cast open. A smaller fraction would make Bullet
                // drop colliders farther along, which must be listed too.
                return 1;
            }
        found.push_back(hit);
        return 1;
    }

    std::optional<RaycastHit> Nearest() const { return nearest; }
    // Moves the list out, so it is to be called once, after the cast has ended. Bullet reports
    // hits in no order of distance, hence the sort.
    std::vector<RaycastHit> All() {
        std::sort(found.begin(), found.end(),
                  [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
        return std::move(found);
    }

private:
    bool all;
    std::optional<RaycastHit> nearest;
    float nearestFraction = 1;
    std::vector<RaycastHit> found;
};

struct Cast {
    btVector3 from, to;
    Vector3 direction;
    // m; turns Bullet's fractions into distances: a fraction of 0.25 on a cast of 40 m is a hit at
    // 10 m.
    float length;
};

std::optional<Cast> MakeCast(const Vector3& origin, const Vector3& direction, float maxDistance) {
    const Vector3 unit = Normalized(direction);
    // Written as a negated comparison so that a NaN distance is refused too. A direction that
    // normalizes to zero or to something not finite gives no cast.
    if (!IsFinite(origin) || !IsFinite(unit) || SquaredLength(unit) == 0 || !(maxDistance > 0))
        return std::nullopt;
    // An infinite distance would put the end point at infinity, where no fraction of the way can
    // be reckoned.
    const float length = std::min(maxDistance, farthest);
    return Cast{ToBt(origin), ToBt(origin + unit * length), unit, length};
}

// Turns what Bullet finds along a ray into `RaycastHit`s. It holds the cast and the hits by
// reference, so both must outlive the test.
class RayHits : public btCollisionWorld::RayResultCallback {
public:
    RayHits(const PhysicsWorld& world, const Cast& cast, LayerMask layers, bool triggers, Hits& hits)
        : world(world), cast(cast), layers(layers), triggers(triggers), hits(hits) {
        // Makes Bullet pass over mesh triangles that face away from the ray, so a mesh is hit from
        // its front side only.
        m_flags = btTriangleRaycastCallback::kF_FilterBackfaces;
    }

    // Bullet asks this before it tests the object's shape, so hidden objects cost no narrow test.
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return ObjectVisible(world, *static_cast<btCollisionObject*>(proxy->m_clientObject), layers, triggers);
    }

    btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool normalInWorldSpace) override {
        const btCollisionObject& object = *result.m_collisionObject;
        // A hit is first traced to its collider, because a body's object stands for all of its
        // children.
        const HitPart part = PartOf(object, result.m_localShapeInfo);
        const btVector3 normal = normalInWorldSpace ? result.m_hitNormalLocal
                                                    : object.getWorldTransform().getBasis() * result.m_hitNormalLocal;
        // A ray that starts inside a shape leaves it through a face that looks the same way.
        if (!part.collider || !ColliderVisible(world, *part.collider, layers, triggers) || result.m_hitFraction <= 0 ||
            normal.dot(ToBt(cast.direction)) >= 0)
            return m_closestHitFraction;
        RaycastHit hit;
        hit.point = FromBt(cast.from.lerp(cast.to, result.m_hitFraction));
        hit.normal = Normalized(FromBt(normal));
        hit.distance = result.m_hitFraction * cast.length;
        hit.collider = part.collider;
        DescribeTriangle(hit, *part.collider, part.triangle);
        // Bullet's `hasHit` goes by this pointer.
        m_collisionObject = &object;
        // Bullet narrows its search by this member, so it must follow what `Hits` still wants: the
        // nearest fraction so far, or 1 when all colliders are collected.
        m_closestHitFraction = hits.Add(hit, result.m_hitFraction);
        return m_closestHitFraction;
    }

private:
    const PhysicsWorld& world;
    const Cast& cast;
    LayerMask layers;
    bool triggers;
    Hits& hits;
};

// The counterpart of `RayHits` for a swept shape. A normal at right angles to the move still
// counts here, while a ray drops it.
class SweepHits : public btCollisionWorld::ConvexResultCallback {
public:
    SweepHits(const PhysicsWorld& world, const Cast& cast, LayerMask layers, bool triggers, Hits& hits)
        : world(world), cast(cast), layers(layers), triggers(triggers), hits(hits) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return ObjectVisible(world, *static_cast<btCollisionObject*>(proxy->m_clientObject), layers, triggers);
    }

    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& result, bool normalInWorldSpace) override {
        const btCollisionObject& object = *result.m_hitCollisionObject;
        const HitPart part = PartOf(object, result.m_localShapeInfo);
        const btVector3 normal = normalInWorldSpace ? result.m_hitNormalLocal
                                                    : object.getWorldTransform().getBasis() * result.m_hitNormalLocal;
        // A hit at the very start is an overlap that the cast began in.
        if (!part.collider || !ColliderVisible(world, *part.collider, layers, triggers) ||
            result.m_hitFraction <= 1e-6f || normal.dot(ToBt(cast.direction)) > 0)
            return m_closestHitFraction;
        RaycastHit hit;
        // Despite the member's name the point is in world space here, so it is used as it stands.
        hit.point = FromBt(result.m_hitPointLocal);
        hit.normal = Normalized(FromBt(normal));
        // How far the shape's centre travels until it touches, not how far away the point is: a
        // sphere of radius 0.5 that starts 3 m from a wall and moves straight at it reports about
        // 2.5.
        hit.distance = result.m_hitFraction * cast.length;
        hit.collider = part.collider;
        DescribeTriangle(hit, *part.collider, part.triangle);
        m_closestHitFraction = hits.Add(hit, result.m_hitFraction);
        return m_closestHitFraction;
    }

private:
    const PhysicsWorld& world;
    const Cast& cast;
    LayerMask layers;
    bool triggers;
    Hits& hits;
};

// Collects the colliders that touch a query object, each of them once however many contact points
// it gives.
class OverlapHits : public btCollisionWorld::ContactResultCallback {
public:
    OverlapHits(const PhysicsWorld& world, const btCollisionObject& query, LayerMask layers, bool triggers)
        : world(world), query(query), layers(layers), triggers(triggers) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const auto* object = static_cast<btCollisionObject*>(proxy->m_clientObject);
        // The query is ruled out first because it has no tag for `ObjectVisible` to read.
        return object != &query && ObjectVisible(world, *object, layers, triggers);
    }

    btScalar addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper* wrapper0, int, int,
                             const btCollisionObjectWrapper* wrapper1, int, int) override {
        // Bullet may pass the two objects in either order.
        const btCollisionObjectWrapper* other = wrapper0->getCollisionObject() == &query ? wrapper1 : wrapper0;
        // Bullet also reports points where the shapes are merely close; a positive distance means
        // that they are still apart.
        if (point.getDistance() > 0)
            return 0;
        Collider* collider = nullptr;
        // The shape in contact may be a temporary part, such as one triangle of a mesh, with no
        // user pointer. The search climbs through the parents until a shape names its collider.
        for (const btCollisionObjectWrapper* at = other; at && !collider; at = at->m_parent)
            collider = static_cast<Collider*>(at->getCollisionShape()->getUserPointer());
        // When no shape names one, the object's tag and the child's number have to tell.
        if (!collider && other)
            collider = PhysicsWorld::ColliderOf(other->getCollisionObject(), other->m_index);
        // The insertion comes last, so that only colliders that pass the filter are remembered as
        // seen.
        if (collider && ColliderVisible(world, *collider, layers, triggers) && seen.insert(collider).second)
            found.emplace_back(collider);
        return 0;
    }

    std::vector<Ref<Collider>> found;

private:
    const PhysicsWorld& world;
    const btCollisionObject& query;
    LayerMask layers;
    bool triggers;
    std::unordered_set<const Collider*> seen;
};

} // namespace

Ref<Rigidbody> RaycastHit::GetRigidbody() const {
    return collider ? collider->AttachedRigidbody() : nullptr;
}

// The world has to exist before `Apply`, which writes into it. Settings that throw while being
// loaded or applied are logged and do not stop the construction.
Physics::Physics() : world(std::make_unique<PhysicsWorld>()) {
    world->owner = this;
    try {
        if (const auto settings = Resources::Load<PhysicsSettings>("Settings/Physics"))
            Apply(*settings);
    } catch (const std::exception& error) {
        LogError("Settings/Physics: {}; the physics starts with its defaults", error.what());
    }
}

void Physics::Apply(const PhysicsSettings& settings) {
    SetGravity(settings.gravity);
    queriesHitTriggers = settings.queriesHitTriggers;
    if (settings.defaultMaterial)
        world->defaultMaterial = settings.defaultMaterial;
    // This only turns pairs off. If the mask of layer 1 lacks layer 3, the two do not collide even
    // when the mask of layer 3 contains 1, and applying other settings later does not turn the
    // pair on again.
    for (const auto& [name, mask] : settings.layerCollisions) {
        const int layer = Layers::Index(name);
        if (layer < 0) {
            LogError("Settings/Physics: there is no layer \"{}\"", name);
            continue;
        }
        for (int other = 0; other < Layers::count; ++other)
            if (!mask.Contains(other))
                SetLayersCollide(layer, other, false);
    }
}

Physics::~Physics() = default;

Vector3 Physics::Gravity() const {
    return FromBt(world->dynamics->getGravity());
}

void Physics::SetGravity(const Vector3& acceleration) {
    if (!IsFinite(acceleration))
        return void(LogError("Gravity must be finite"));
    world->SetGravity(ToBt(acceleration));
}

bool Physics::LayersCollide(int a, int b) const {
    if (a < 0 || a >= Layers::count || b < 0 || b >= Layers::count)
        return false;
    return world->Collide(a, b);
}

void Physics::SetLayersCollide(int a, int b, bool collide) {
    if (a < 0 || a >= Layers::count || b < 0 || b >= Layers::count)
        return void(LogError("There is no layer pair {} and {}", a, b));
    // Spares the world from finding all pairs of both layers again when nothing changes.
    if (world->Collide(a, b) == collide)
        return;
    // The matrix has to stay symmetric, since `Collide` reads just one of the two rows. Turning
    // off 1 and 3 clears bit 3 of row 1 and bit 1 of row 3; for a layer with itself, the same bit
    // is written twice.
    const auto set = [&](int row, int column) {
        world->matrix[row] = collide ? world->matrix[row] | 1u << column : world->matrix[row] & ~(1u << column);
    };
    set(a, b);
    set(b, a);
    // Comes after the matrix is written, because the pairs that are found again are judged by it.
    world->LayersChanged(a, b);
}

LayerMask Physics::CollisionMask(int layer) const {
    return layer < 0 || layer >= Layers::count ? LayerMask{} : LayerMask{world->matrix[layer]};
}

const std::shared_ptr<PhysicsMaterial>& Physics::DefaultMaterial() const {
    return world->defaultMaterial;
}

std::optional<RaycastHit> Physics::Raycast(const RaycastCommand& ray) {
    world->Sync();
    const std::optional<Cast> cast = MakeCast(ray.origin, ray.direction, ray.maxDistance);
    if (!cast)
        return std::nullopt;
    // Keeps a single hit, so the ray grows shorter with each one found.
    Hits hits(false);
    RayHits callback(*world, *cast, ray.layers, world->TriggersVisible(ray.triggers), hits);
    world->dynamics->rayTest(cast->from, cast->to, callback);
    return hits.Nearest();
}

std::vector<RaycastHit> Physics::RaycastAll(const RaycastCommand& ray) {
    world->Sync();
    const std::optional<Cast> cast = MakeCast(ray.origin, ray.direction, ray.maxDistance);
    if (!cast)
        return {};
    // Keeps one hit per collider, so the ray passes through to its full length.
    Hits hits(true);
    RayHits callback(*world, *cast, ray.layers, world->TriggersVisible(ray.triggers), hits);
    world->dynamics->rayTest(cast->from, cast->to, callback);
    return hits.All();
}

namespace {

/// Hands each triangle of a sweep against a mesh on to the result, as the world's own sweeps do.
class TriangleSweepHits : public btTriangleConvexcastCallback {
public:
    // Bullet's base class works with the cast's ends in world space and takes the object's
    // transform and the mesh's margin, so the triangles it is fed must be in the object's space at
    // full size.
    TriangleSweepHits(const btConvexShape& castShape, const btTransform& from, const btTransform& to,
                      btCollisionWorld::ConvexResultCallback& result, const btCollisionObject& object,
                      const btConcaveShape& mesh)
        : btTriangleConvexcastCallback(&castShape, from, to, object.getWorldTransform(), mesh.getMargin()),
          result(result), object(object) {}

    btScalar reportHit(const btVector3& normal, const btVector3& point, btScalar fraction, int part,
                       int triangle) override {
        // A triangle beyond the best hit so far, perhaps on another object, is not passed on.
        if (fraction > result.m_closestHitFraction)
            return fraction;
        // Lives on the stack, so the result must read the part and triangle within the call.
        btCollisionWorld::LocalShapeInfo shapeInfo{part, triangle};
        btCollisionWorld::LocalConvexResult hit(&object, &shapeInfo, normal, point, fraction);
        // True because the normal is already in world space; the result would otherwise turn it by
        // the object's rotation a second time.
        return result.addSingleResult(hit, true);
    }

private:
    btCollisionWorld::ConvexResultCallback& result;
    const btCollisionObject& object;
};

/// Scales the triangles of a scaled mesh's tree to the mesh's size.
class ScaledTriangles : public btTriangleCallback {
public:
    ScaledTriangles(btTriangleCallback& inner, const btVector3& scaling) : inner(inner), scaling(scaling) {}

    void processTriangle(btVector3* triangle, int part, int index) override {
        // Works on a copy and leaves the tree's vertices alone. Part and index go through
        // unchanged, so a hit still names the mesh's kept triangle.
        btVector3 scaled[3] = {triangle[0] * scaling, triangle[1] * scaling, triangle[2] * scaling};
        inner.processTriangle(scaled, part, index);
    }

private:
    btTriangleCallback& inner;
    btVector3 scaling;
};

/// A sphere swept through the broadphase. Against the chunks' scaled meshes it tests only the triangles of the tree
/// nodes that the sphere passes, where the world's sweep tests every triangle in the box around the whole move: the
/// same triangles that can be hit, met in the same order, so the same hits.
class SphereSweep : public btBroadphaseRayCallback {
public:
    SphereSweep(const PhysicsWorld& world, const btConvexShape& shape, const btTransform& from, const btTransform& to,
                btCollisionWorld::ConvexResultCallback& result)
        : world(world), shape(shape), from(from), to(to), result(result) {
        // Sets up what the broadphase needs to test a ray against boxes; the move must not have
        // zero length. For a move of (3,4,0) the direction is (0.6,0.8,0), the inverse about
        // (1.67,1.25) with Bullet's large number on z, and the reach 5.
        const btVector3 move = to.getOrigin() - from.getOrigin();
        const btVector3 direction = move.normalized();
        for (int axis = 0; axis < 3; ++axis) {
            m_rayDirectionInverse[axis] = direction[axis] == 0 ? btScalar(BT_LARGE_FLOAT) : 1 / direction[axis];
            // Tells the box test which face of a box the ray meets first on this axis.
            m_signs[axis] = m_rayDirectionInverse[axis] < 0;
        }
        // The length of the move; boxes that begin beyond it are passed over.
        m_lambda_max = direction.dot(move);
    }

    bool process(const btBroadphaseProxy* proxy) override {
        // Nothing can be nearer than a hit at the start.
        if (result.m_closestHitFraction == 0)
            return false;
        auto& object = *static_cast<btCollisionObject*>(proxy->m_clientObject);
        if (!result.needsCollision(object.getBroadphaseHandle()))
            return true;
        // Shapes other than scaled meshes take Bullet's usual sweep. `AlongTree` returns false
        // before it reports anything, so falling back to that sweep cannot deliver a hit twice.
        if (object.getCollisionShape()->getShapeType() != SCALED_TRIANGLE_MESH_SHAPE_PROXYTYPE ||
            !AlongTree(object, *static_cast<btScaledBvhTriangleMeshShape*>(object.getCollisionShape())))
            world.dynamics->objectQuerySingle(&shape, from, to, &object, object.getCollisionShape(),
                                              object.getWorldTransform(), result, 0);
        return true;
    }

private:
    /// False when the mesh is scaled to nothing on an axis, which the tree cannot be walked in.
    bool AlongTree(const btCollisionObject& object, btScaledBvhTriangleMeshShape& mesh) {
        const btVector3& scaling = mesh.getLocalScaling();
        if (scaling.x() == 0 || scaling.y() == 0 || scaling.z() == 0)
            return false;
        // Three spaces are in play: the world, the object's space at full size, and the tree's
        // unscaled space. The walk uses the last one, while the triangle test starts from the
        // world.
        const btTransform toObject = object.getWorldTransform().inverse();
        const btVector3 start = toObject * from.getOrigin(), end = toObject * to.getOrigin();
        btVector3 boxMin, boxMax;
        shape.getAabb(btTransform(toObject.getBasis() * to.getBasis()), boxMin, boxMax);
        // The tree holds the mesh unscaled.
        const btVector3 inverse(1 / scaling.x(), 1 / scaling.y(), 1 / scaling.z());
        // The sphere's box is divided by the scale as well. A half-width of 0.5 becomes 0.25 at a
        // scale of 2; at -2 the low side becomes 0.25 and the high side -0.25, so the two are
        // swapped back into order.
        btVector3 low = boxMin * inverse, high = boxMax * inverse;
        for (int axis = 0; axis < 3; ++axis)
            if (low[axis] > high[axis])
                std::swap(low[axis], high[axis]);
        TriangleSweepHits triangles(shape, from, to, result, object, mesh);
        // Starts from the best hit of the objects before this one, so that farther triangles are
        // rejected early.
        triangles.m_hitFraction = result.m_closestHitFraction;
        triangles.m_allowedPenetration = 0;
        ScaledTriangles scaled(triangles, scaling);
        // Walks the unscaled tree; each triangle found is scaled up by `scaled` and then swept
        // against by `triangles`.
        mesh.getChildShape()->performConvexcast(&scaled, start * inverse, end * inverse, low, high);
        return true;
    }

    const PhysicsWorld& world;
    const btConvexShape& shape;
    btTransform from, to;
    btCollisionWorld::ConvexResultCallback& result;
};

// Leaves `hits` empty for a cast that cannot be made or a radius that is zero, negative or NaN.
void Sweep(PhysicsWorld& world, const SpherecastCommand& sphere, Hits& hits) {
    world.Sync();
    const std::optional<Cast> cast = MakeCast(sphere.origin, sphere.direction, sphere.maxDistance);
    if (!cast || !(sphere.radius > 0))
        return;
    btSphereShape shape(sphere.radius);
    SweepHits callback(world, *cast, sphere.layers, world.TriggersVisible(sphere.triggers), hits);
    const btTransform from(btQuaternion::getIdentity(), cast->from), to(btQuaternion::getIdentity(), cast->to);
    // The box of a sphere does not turn, so it is the same along the whole move.
    btVector3 boxMin, boxMax;
    shape.getAabb(btTransform::getIdentity(), boxMin, boxMax);
    SphereSweep sweep(world, shape, from, to, callback);
    // The broadphase widens its boxes by the sphere's box, so a thin ray along the centre's path
    // finds each object that the sphere's box may reach.
    world.broadphase->rayTest(cast->from, cast->to, sweep, boxMin, boxMax);
}

std::vector<Ref<Collider>> Overlap(PhysicsWorld& world, btCollisionShape& shape, const btTransform& pose,
                                   LayerMask layers, bool triggers) {
    world.Sync();
    // A temporary object that is handed to the test but not added to the world; it lives, like the
    // callback, until the test returns.
    btCollisionObject query;
    query.setCollisionShape(&shape);
    query.setWorldTransform(pose);
    OverlapHits callback(world, query, layers, triggers);
    world.dynamics->contactTest(&query, callback);
    return std::move(callback.found);
}

} // namespace

std::optional<RaycastHit> Physics::SphereCast(const SpherecastCommand& sphere) {
    Hits hits(false);
    Sweep(*world, sphere, hits);
    return hits.Nearest();
}

std::vector<RaycastHit> Physics::SphereCastAll(const SpherecastCommand& sphere) {
    Hits hits(true);
    Sweep(*world, sphere, hits);
    return hits.All();
}

// With too little room for the results nothing is cast and they stay as they were. Results beyond
// the number of commands are left alone; a ray that hits nothing clears its own entry.
void Physics::RaycastBatch(std::span<const RaycastCommand> commands, std::span<std::optional<RaycastHit>> results) {
    if (results.size() < commands.size())
        return void(LogError("A batch of {} rays has room for only {} results", commands.size(), results.size()));
    for (std::size_t i = 0; i < commands.size(); ++i)
        results[i] = Raycast(commands[i]);
}

void Physics::SphereCastBatch(std::span<const SpherecastCommand> commands,
                              std::span<std::optional<RaycastHit>> results) {
    if (results.size() < commands.size())
        return void(
            LogError("A batch of {} sphere casts has room for only {} results", commands.size(), results.size()));
    for (std::size_t i = 0; i < commands.size(); ++i)
        results[i] = SphereCast(commands[i]);
}

std::vector<Ref<Collider>> Physics::OverlapSphere(const Vector3& center, float radius, LayerMask layers,
                                                  QueryTriggers triggers) {
    // The negated comparison refuses a NaN radius along with zero and negative ones.
    if (!IsFinite(center) || !(radius > 0))
        return {};
    btSphereShape shape(radius);
    return Overlap(*world, shape, btTransform(btQuaternion::getIdentity(), ToBt(center)), layers,
                   world->TriggersVisible(triggers));
}

std::vector<Ref<Collider>> Physics::OverlapBox(const Vector3& center, const Vector3& halfExtents,
                                               const Quaternion& rotation, LayerMask layers, QueryTriggers triggers) {
    // A box that is flat on even one axis finds nothing.
    if (!IsFinite(center) || !IsFinite(halfExtents) || glm::any(glm::lessThanEqual(halfExtents, Vector3(0))))
        return {};
    btBoxShape shape(ToBt(halfExtents));
    // Bullet otherwise keeps part of a box's size as its collision margin; at 0 the corners are
    // taken at the exact extents.
    shape.setMargin(0);
    return Overlap(*world, shape, ToBt(center, glm::normalize(rotation)), layers, world->TriggersVisible(triggers));
}

void Physics::ReleaseStepMemory() {
    world->ReleaseStepLists();
}

void Physics::Simulate(float seconds) {
    // A step of zero, negative or NaN length does nothing.
    if (seconds > 0)
        world->Step(seconds);
}

void Physics::Interpolate() {
    world->Interpolate();
}

float PhysicsMaterial::Combine(MaterialCombine a, MaterialCombine b, float valueA, float valueB) {
    // When the two materials differ, the mode with the higher enumerator value decides, so
    // swapping the materials does not change the result. This makes the order of the enumerators
    // part of the behaviour. With Multiply on both sides, 0.5 and 0.4 give 0.2.
    switch (std::max(a, b)) {
    case MaterialCombine::Average: return (valueA + valueB) / 2;
    case MaterialCombine::Minimum: return std::min(valueA, valueB);
    case MaterialCombine::Multiply: return valueA * valueB;
    case MaterialCombine::Maximum: return std::max(valueA, valueB);
    }
    // Reached only by a value outside the named modes.
    return valueA;
}

} // namespace engine
