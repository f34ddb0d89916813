/*
 * Advances the physics world by one step and carries poses between scene Transforms and Bullet
 * bodies. Step first brings Transform changes into Bullet, then simulates, shortens the moves of
 * fast bodies, writes poses back, and last runs the callbacks for broken joints and contacts,
 * which therefore see finished poses. A pose version kept beside each body tells the world's own
 * writes from changes made elsewhere. Contact pairs are sorted by key and compared with those of
 * the step before to find enter, stay and exit. Interpolate works outside the step and changes
 * only what the Transforms show, not the simulated bodies.
 */
#include "engine/core/time.h"
#include "engine/physics/internal/world.h"
#include "engine/scene/scene_object.h"

namespace engine::physics_detail {
namespace {

/// m; farther apart than this, points that the solver keeps are no contact yet.
constexpr float contactSlop = 0.01f;

// The user pointer is dereferenced unchecked, so an object passed here must already carry its
// ObjectTag.
const ObjectTag& TagOf(const btCollisionObject& object) {
    return *static_cast<const ObjectTag*>(object.getUserPointer());
}

/// The body that moves the object, if any: its own, or the one that a trigger follows.
const Rigidbody* MoverOf(const ObjectTag& tag) {
    return tag.body;
}

// Packs slot and generation into one sortable number, the slot in the high half: slot 3 with
// generation 2 gives 3 * 2^32 + 2 = 12884901890. The cast comes before the shift so that the
// slot's bits aren't lost.
std::uint64_t KeyOf(const Collider& collider) {
    const LifeToken life = collider.Life();
    return static_cast<std::uint64_t>(life.slot) << 32 | life.generation;
}

// Velocity of a point fixed to the body, from the velocities that Step saved before simulating, so
// it shows the motion before the impact changed it. A spin of (0, 0, 2) and a point 3 along x from
// the centre add (0, 6, 0). Null stands for something without a body and counts as at rest.
Vector3 PoseVelocity(const BodyState* state, const Vector3& point) {
    if (!state)
        return Vector3(0);
    const Vector3 center = FromBt(state->body->getWorldTransform().getOrigin());
    return state->stepVelocity + Cross(state->stepAngularVelocity, point - center);
}

} // namespace

// ---- Filtering ----

bool World::CollidesWithAny(std::uint32_t layersA, std::uint32_t layersB) const {
    // Each round handles the lowest set bit and then clears it: 0b1010 reads rows 1 and 3 of the
    // matrix, then ends. Only rows of layersA are read, so the answer is independent of argument
    // order only while the matrix is symmetric. An empty mask on either side gives false.
    for (std::uint32_t rest = layersA; rest; rest &= rest - 1)
        if (matrix[std::countr_zero(rest)] & layersB)
            return true;
    return false;
}

// A body answers with a whole mask, since its child colliders may lie on several layers; anything
// else answers with the single bit of its collider's layer, which must be below 32 for the shift
// to be defined.
std::uint32_t World::LayerBits(const btCollisionObject& object) const {
    const ObjectTag& tag = TagOf(object);
    if (tag.kind == ObjectTag::Kind::Body)
        return tag.body->state->layerBits;
    return 1u << LayerOf(*tag.collider);
}

// Decides whether two objects may interact at all; the sweep for fast bodies asks it too. The
// tests ignore which object comes first, apart from the matrix lookup at the end.
bool World::ShouldPair(const btCollisionObject& a, const btCollisionObject& b) const {
    const ObjectTag& tagA = TagOf(a);
    const ObjectTag& tagB = TagOf(b);
    const Rigidbody* moverA = MoverOf(tagA);
    const Rigidbody* moverB = MoverOf(tagB);
    // Parts moved by the same body, such as a body and a trigger that follows it, don't meet each
    // other. Two objects without a mover go on to the tests below.
    if (moverA && moverA == moverB)
        return false;
    if ((moverA && !moverA->detectCollisions) || (moverB && !moverB->detectCollisions))
        return false;
    const bool trigger = tagA.kind == ObjectTag::Kind::Trigger || tagB.kind == ObjectTag::Kind::Trigger;
    const bool dynamicA = tagA.kind == ObjectTag::Kind::Body && moverA && !moverA->isKinematic;
    const bool dynamicB = tagB.kind == ObjectTag::Kind::Body && moverB && !moverB->isKinematic;
    // A solid pair needs at least one dynamic body, so kinematic against static is dropped. A
    // trigger pair needs only a mover on either side, so a kinematic body can still set off a
    // trigger.
    if (!dynamicA && !dynamicB && !(trigger && (moverA || moverB)))
        return false;
    return CollidesWithAny(LayerBits(a), LayerBits(b));
}

// Finds the collider behind a contact. Static and trigger objects stand for one collider, so the
// index matters only for bodies, where it picks the child.
Collider* World::ColliderOf(const btCollisionObject* object, int childIndex) {
    const ObjectTag& tag = TagOf(*object);
    if (tag.kind != ObjectTag::Kind::Body)
        return tag.collider;
    const std::vector<Collider*>& children = tag.body->state->children;
    if (childIndex >= 0 && childIndex < static_cast<int>(children.size()))
        return children[childIndex];
    // An index outside the list, such as -1, still has a clear answer when the body has a single
    // child. With none or several the result is null, and GatherContacts drops such points.
    return children.size() == 1 ? children.front() : nullptr;
}

bool World::TriggersVisible(QueryTriggers triggers) const {
    return triggers == QueryTriggers::Collide || (triggers == QueryTriggers::UseGlobal && owner->QueriesHitTriggers());
}

// ---- The step ----

void World::Step(float seconds) {
    // SyncPoses can take bodies out of the world and report changed shapes, so Sync runs again
    // after it, before the loop below skips what isn't in the world.
    Sync();
    SyncPoses();
    Sync();
    for (Rigidbody* body : bodies) {
        BodyState& state = *body->state;
        if (!state.inWorld)
            continue;
        btRigidBody& bullet = *state.body;
        // Saved before drag and the solver change them: the velocities feed the relative velocity
        // of contacts, and the start position is where SweepFastBodies begins its sweep.
        state.stepVelocity = FromBt(bullet.getLinearVelocity());
        state.stepStart = bullet.getWorldTransform().getOrigin();
        state.stepAngularVelocity = FromBt(bullet.getAngularVelocity());
        if (body->isKinematic || !bullet.isActive())
            continue;
        // Drag is a rate per second, applied as the step's share of it.
        bullet.setLinearVelocity(bullet.getLinearVelocity() * std::max(0.f, 1 - body->drag * seconds));
        // With a drag of 0.5 and a step of 0.02 s the factor is 0.99. The lower bound of 0 matters
        // for large values: a drag of 60 would give -0.2 and turn the motion round.
        bullet.setAngularVelocity(bullet.getAngularVelocity() * std::max(0.f, 1 - body->angularDrag * seconds));
    }
    // With 0 as the maximum of substeps Bullet takes one step of exactly the given length and
    // keeps no leftover time.
    dynamics->stepSimulation(seconds, 0, seconds);
    // The sweep must come before WriteBack, or the Transforms would receive the uncut positions.
    SweepFastBodies();
    WriteBack();
    BreakJoints();
    GatherContacts();
    Deliver();
}

// Brings Transform changes into Bullet, first for colliders with an object of their own, then for
// bodies and their children. Changes that can't be applied in place are reported through
// ShapeChanged or take the body out of the world.
void World::SyncPoses() {
    for (Collider* collider : colliders) {
        ColliderState& state = *collider->state;
        // A layer change is checked before the pose version because it can happen without any
        // movement. The owning body leaves the world as well, since its layer mask covers its
        // children.
        if (collider->Object().Layer() != state.layer) {
            state.layer = collider->Object().Layer();
            ShapeChanged(*collider);
            if (state.body)
                RemoveBodyFromWorld(*state.body);
            continue;
        }
        if (!state.inWorld || collider->GetTransform().PoseVersion() == state.poseVersion)
            continue;
        // A static collider is about to leave this place, so the box around its old pose is
        // handled before the move: bodies asleep against it would otherwise go on resting on
        // nothing. The same is done at the new pose below.
        if (state.tag.kind == ObjectTag::Kind::Static) {
            btVector3 min, max;
            state.object->getCollisionShape()->getAabb(state.object->getWorldTransform(), min, max);
            WakeAround(min, max);
        }
        // Scale is part of the built shape, so a new scale can't be applied by moving the object.
        if (ScaleOf(collider->GetTransform()) != state.childScale) {
            ShapeChanged(*collider);
            continue;
        }
        MoveOwnObject(*collider);
        if (state.tag.kind == ObjectTag::Kind::Static) {
            btVector3 min, max;
            state.object->getCollisionShape()->getAabb(state.object->getWorldTransform(), min, max);
            WakeAround(min, max);
        }
    }
    for (Rigidbody* body : bodies) {
        BodyState& state = *body->state;
        if (!state.inWorld)
            continue;
        const Transform& transform = body->GetTransform();
        const btTransform objectPose = ToBt(transform.Position(), transform.Rotation());
        for (Collider* child : state.children) {
            if (child->GetTransform().PoseVersion() == child->state->poseVersion)
                continue;
            // Recorded before the checks, so that the same change isn't handled again in the next
            // step, whichever branch is taken.
            child->state->poseVersion = child->GetTransform().PoseVersion();
            if (ScaleOf(child->GetTransform()) != child->state->childScale) {
                ShapeChanged(*child);
                RemoveBodyFromWorld(*body);
                break;
            }
            // Pose of the child relative to the body's centre of mass, the origin that Bullet
            // uses. Without rotation, an object at x = 10 with its centre 1 further on and a child
            // at x = 13 gives 13 - 10 - 1 = 2.
            const btTransform childPose = state.centerFrame.inverse() * objectPose.inverse() * ColliderPose(*child);
            // A child can have a new version just because the whole body moved; only a change
            // relative to the body counts here. Two rows of a rotation are enough, as they
            // determine the third.
            if (!(childPose.getOrigin() - child->state->childPose.getOrigin()).fuzzyZero() ||
                !(childPose.getBasis().getRow(0) - child->state->childPose.getBasis().getRow(0)).fuzzyZero() ||
                !(childPose.getBasis().getRow(1) - child->state->childPose.getBasis().getRow(1)).fuzzyZero()) {
                child->state->childPose = childPose;
                // Without a compound there is no child transform to update, so the body has to
                // leave the world and be set up again.
                if (!state.usesCompound) {
                    RemoveBodyFromWorld(*body);
                    break;
                }
                state.compound->updateChildTransform(child->state->childIndex, childPose);
                dynamics->updateSingleAabb(state.body.get());
            }
        }
        // The loop over the children may have just removed the body; its pose must not be touched
        // then.
        if (!state.inWorld)
            continue;
        btRigidBody& bullet = *state.body;
        if (body->isKinematic) {
            // The solver gives a kinematic body the velocity of its move, so that it carries what it touches.
            btTransform target = objectPose;
            // A requested move wins over the Transform. With neither a request nor an outside
            // change, the last simulated pose is used, because Interpolate may have left an
            // in-between pose in the Transform, and reading that back would shift the body. A
            // dynamic body is left alone unless its version shows an outside change, which counts
            // as a teleport.
            if (state.moveTarget)
                target = *state.moveTarget;
            else if (transform.PoseVersion() == state.poseVersion)
                target = state.current;
            bullet.setWorldTransform(target * state.centerFrame);
            state.previous = state.current;
            state.current = target;
        } else if (transform.PoseVersion() != state.poseVersion) {
            Teleport(*body);
        }
    }
}

// Keeps fast bodies from passing through things within one step. It sweeps a sphere along the path
// of the centre and pulls the body back to the first hit. Bodies are handled in list order, so
// later ones meet earlier ones where these were cut.
void World::SweepFastBodies() {
    struct Sweep : btCollisionWorld::ClosestConvexResultCallback {
        Sweep(const World& world, const btCollisionObject& me, const btVector3& from, const btVector3& to)
            : ClosestConvexResultCallback(from, to), world(world), me(me) {}

        // Replaces Bullet's own group and mask test with the rules of ShouldPair. The body itself
        // and objects without contact response can't stop the sweep.
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            const auto& other = *static_cast<const btCollisionObject*>(proxy->m_clientObject);
            return &other != &me && other.hasContactResponse() && world.ShouldPair(me, other);
        }
        // Returning the unchanged closest fraction ignores a hit and lets the search go on. Moving
        // along +x, a wall with normal -x counts, while a floor that the body slides along gives a
        // dot product of 0 and is skipped.
        btScalar addSingleResult(btCollisionWorld::LocalConvexResult& result, bool normalInWorldSpace) override {
            const btVector3 normal = normalInWorldSpace ? result.m_hitNormalLocal
                                                        : result.m_hitCollisionObject->getWorldTransform().getBasis() *
                                                              result.m_hitNormalLocal;
            // Surfaces that it moves away from, or already touched at the start, are the solver's business.
            if (normal.dot(m_convexToWorld - m_convexFromWorld) >= 0 || result.m_hitFraction <= 0)
                return m_closestHitFraction;
            return ClosestConvexResultCallback::addSingleResult(result, normalInWorldSpace);
        }

        const World& world;
        const btCollisionObject& me;
    };
    for (Rigidbody* body : bodies) {
        BodyState& state = *body->state;
        // A sweep radius of 0 or less turns the sweep off for a body. Kinematic bodies go where
        // they are told, and sleeping ones don't move.
        if (state.sweepRadius <= 0 || !state.inWorld || body->isKinematic || !state.body->isActive())
            continue;
        btRigidBody& bullet = *state.body;
        const btVector3 from = state.stepStart, to = bullet.getWorldTransform().getOrigin();
        // Short moves are left to the ordinary contacts: with a radius of 0.25, a move of 0.2 is
        // skipped and one of 0.8 is swept.
        if ((to - from).length() <= state.sweepRadius)
            continue;
        btSphereShape sphere(state.sweepRadius);
        Sweep sweep(*this, bullet, from, to);
        dynamics->convexSweepTest(&sphere, btTransform(btQuaternion::getIdentity(), from),
                                  btTransform(btQuaternion::getIdentity(), to), sweep, 0);
        if (!sweep.hasHit())
            continue;
        btTransform cut = bullet.getWorldTransform();
        // Only the position is cut; rotation and velocity stay, so a later step can still resolve
        // the impact. A hit at fraction 0.5 of a move from x = 0 to x = 0.8 leaves the centre at
        // 0.4.
        cut.setOrigin(from.lerp(to, sweep.m_closestHitFraction));
        bullet.setWorldTransform(cut);
        // Bullet keeps a second pose for its own interpolation and a bounding box in the
        // broadphase; both would still describe the uncut position.
        bullet.setInterpolationWorldTransform(cut);
        dynamics->updateSingleAabb(&bullet);
    }
}

// Copies simulated poses to the Transforms and records the resulting versions, so that the next
// SyncPoses doesn't mistake these writes for outside changes.
void World::WriteBack() {
    for (Rigidbody* body : bodies) {
        BodyState& state = *body->state;
        if (!state.inWorld)
            continue;
        btRigidBody& bullet = *state.body;
        Transform& transform = body->GetTransform();
        if (body->isKinematic) {
            // A requested move holds for one step: its target reaches the Transform here and is
            // then cleared. Without one, the Transform of a kinematic body isn't written.
            if (state.moveTarget) {
                transform.SetPose(FromBt(state.moveTarget->getOrigin()), FromBt(state.moveTarget->getRotation()));
                state.moveTarget.reset();
            }
            state.poseVersion = transform.PoseVersion();
        } else {
            const bool active = bullet.isActive();
            // A body that has just fallen asleep is written once more, so that its final pose
            // arrives. From then on it is skipped until it wakes.
            if (!active && !state.wasActive)
                continue;
            state.wasActive = active;
            const btVector3 spin = bullet.getAngularVelocity();
            // The limit scales the spin and keeps its axis: (0, 0, 20) with a limit of 7 becomes
            // (0, 0, 7).
            if (spin.length() > body->maxAngularVelocity)
                bullet.setAngularVelocity(spin.normalized() * body->maxAngularVelocity);
            state.previous = state.current;
            // Bullet's pose is that of the centre of mass; the inverse centre frame leads back to
            // the pose of the object.
            state.current = bullet.getWorldTransform() * state.centerFrame.inverse();
            transform.SetPose(FromBt(state.current.getOrigin()), FromBt(state.current.getRotation()));
            state.poseVersion = transform.PoseVersion();
        }
        // Triggers have their own Bullet objects, which the simulation doesn't carry along, so
        // they are moved after their body has its new pose.
        for (Collider* trigger : state.triggers)
            MoveOwnObject(*trigger);
        // Must follow SetPose: moving the body can change the children's versions too, and they
        // would look moved at the next step.
        for (Collider* child : state.children)
            child->state->poseVersion = child->GetTransform().PoseVersion();
    }
}

// Sets the poses to show between two steps. The result goes to the Transform only; previous,
// current and the Bullet body stay as the step left them.
void World::Interpolate() {
    const float fraction = std::clamp(Time::StepFraction(), 0.f, 1.f);
    for (Rigidbody* body : bodies) {
        BodyState& state = *body->state;
        if (!state.inWorld || body->interpolation == RigidbodyInterpolation::None)
            continue;
        // WriteBack has already left the final pose of a sleeping body in its Transform.
        if (!state.body->isActive() && !state.wasActive)
            continue;
        btVector3 position;
        btQuaternion rotation;
        if (body->interpolation == RigidbodyInterpolation::Interpolate) {
            // Shows a pose between the last two steps: a fraction of 0.25 lies a quarter of the
            // way from previous to current, so the picture trails the simulation.
            position = state.previous.getOrigin().lerp(state.current.getOrigin(), fraction);
            rotation = state.previous.getRotation().slerp(state.current.getRotation(), fraction);
        } else {
            btTransform ahead;
            // Extrapolation runs ahead of the simulation instead: with a fixed step of 0.02 s and
            // a fraction of 0.25, the body is moved on by 0.005 s at its present velocities, with
            // no regard to obstacles.
            btTransformUtil::integrateTransform(state.body->getWorldTransform(), state.body->getLinearVelocity(),
                                                state.body->getAngularVelocity(), fraction * Time::FixedDelta(), ahead);
            ahead = ahead * state.centerFrame.inverse();
            position = ahead.getOrigin();
            rotation = ahead.getRotation();
        }
        Transform& transform = body->GetTransform();
        transform.SetPose(FromBt(position), FromBt(rotation));
        // Without this, SyncPoses would take the shown pose for an outside change and teleport a
        // dynamic body to it.
        state.poseVersion = transform.PoseVersion();
    }
}

// Works in two passes, because callbacks may create or destroy joints and so must not run while
// the joint list is being walked.
void World::BreakJoints() {
    std::vector<std::pair<Ref<Joint>, float>> broken;
    for (Joint* joint : joints) {
        JointState& state = *joint->state;
        if (!state.inWorld)
            continue;
        const float force = state.feedback.m_appliedForceBodyA.length();
        const float torque = state.feedback.m_appliedTorqueBodyA.length();
        // Load equal to the limit still holds, and an infinite limit never breaks. The force is
        // the one that Bullet reports for the joint's first body.
        if (force > joint->breakForce || torque > joint->breakTorque) {
            RemoveJointFromWorld(*joint);
            broken.emplace_back(joint, force);
        }
    }
    // An earlier callback may have destroyed a joint further down the list, and a joint's own
    // callback may destroy it, hence the check before the call and again after it.
    for (auto& [joint, force] : broken) {
        if (!joint)
            continue;
        const float felt = force;
        joint->Object().Notify(Audience::Enabled, [&](Component& component) { component.OnJointBreak(felt); });
        if (joint)
            Destroy(Ref<Component>(joint));
    }
}

// ---- Contacts and triggers ----

void World::GatherContacts() {
    touches.clear();
    const int manifolds = dispatcher->getNumManifolds();
    for (int m = 0; m < manifolds; ++m) {
        const btPersistentManifold& manifold = *dispatcher->getManifoldByIndexInternal(m);
        const int count = manifold.getNumContacts();
        if (count == 0)
            continue;
        const btCollisionObject* object0 = manifold.getBody0();
        const btCollisionObject* object1 = manifold.getBody1();
        const bool trigger =
            TagOf(*object0).kind == ObjectTag::Kind::Trigger || TagOf(*object1).kind == ObjectTag::Kind::Trigger;
        for (int p = 0; p < count; ++p) {
            const btManifoldPoint& point = manifold.getContactPoint(p);
            // Triggers need real contact, while solids may be up to the slop apart: a distance of
            // 0.005 counts for two solids but not for a trigger.
            if (point.getDistance() > (trigger ? 0.f : contactSlop))
                continue;
            Collider* collider0 = ColliderOf(object0, point.m_index0);
            Collider* collider1 = ColliderOf(object1, point.m_index1);
            if (!collider0 || !collider1 || collider0 == collider1)
                continue;
            // Bullet may list the two bodies in either order. Putting the smaller key first gives
            // the same pair the same key in each step, which the comparison in Deliver relies on;
            // the normal is turned to match.
            const bool swap = KeyOf(*collider1) < KeyOf(*collider0);
            Collider* a = swap ? collider1 : collider0;
            Collider* b = swap ? collider0 : collider1;
            // The normal on B points from B towards A.
            const Vector3 normal = FromBt(point.m_normalWorldOnB) * (swap ? -1.f : 1.f);
            const Vector3 at = FromBt((point.m_positionWorldOnA + point.m_positionWorldOnB) * 0.5f);
            touches.push_back({{KeyOf(*a), KeyOf(*b)},
                               a,
                               b,
                               trigger,
                               {at, normal, point.getDistance(), a, b},
                               point.getAppliedImpulse()});
        }
    }
    // Brings the points of a pair together even if they come from different manifolds; being
    // stable, the sort keeps their order within the pair.
    std::stable_sort(touches.begin(), touches.end(), [](const Touch& x, const Touch& y) { return x.key < y.key; });

    currentPairs.clear();
    pointsOfA.clear();
    pointsOfB.clear();
    for (const Touch& touch : touches) {
        // A new key starts a new pair. Its points form one run in the point lists: a pair with 3
        // points followed by one with 2 gives first = 0, count = 3 and then first = 3, count = 2.
        if (currentPairs.empty() || currentPairs.back().key != touch.key) {
            Pair& pair = currentPairs.emplace_back();
            pair.key = touch.key;
            pair.a = touch.a;
            pair.b = touch.b;
            pair.trigger = touch.trigger;
            pair.first = static_cast<std::uint32_t>(pointsOfA.size());
            if (!touch.trigger) {
                const BodyState* bodyA = touch.a->state->body ? touch.a->state->body->state.get() : nullptr;
                const BodyState* bodyB = touch.b->state->body ? touch.b->state->body->state.get() : nullptr;
                // Velocity of a as seen from b, measured at the pair's first point only.
                pair.relativeVelocity = PoseVelocity(bodyA, touch.point.point) - PoseVelocity(bodyB, touch.point.point);
            }
        }
        if (touch.trigger)
            continue;
        Pair& pair = currentPairs.back();
        pointsOfA.push_back(touch.point);
        // Both lists grow together, so one range of indices serves both views. Here the normal is
        // negated and the colliders are exchanged.
        pointsOfB.push_back({touch.point.point, -touch.point.normal, touch.point.separation, touch.b, touch.a});
        pair.impulse += touch.point.normal * touch.impulse;
        ++pair.count;
    }
}

// Compares the pairs of this step with those of the last one and sends the callbacks. Callbacks
// may destroy the objects involved, so references are tested again between calls. The lists must
// not be rebuilt or released meanwhile, because the pairs and contact spans in use point into
// them.
void World::Deliver() {
    enum class Kind { Enter, Stay, Exit };
    const auto sendTo = [](const Ref<Collider>& receiver, FunctionRef<void(Component&)> deliver) {
        if (!receiver)
            return;
        // Body and object are fetched before the first Notify, since a callback there may destroy
        // the receiver. The body's object is told too, but only if it is a different one, so that
        // nobody hears of the same contact twice.
        const Ref<Rigidbody> body = receiver->state ? receiver->state->body : nullptr;
        const Ref<SceneObject> own = &receiver->Object();
        own->Notify(Audience::All, deliver);
        if (body && own && &body->Object() != own.Get())
            body->Object().Notify(Audience::All, deliver);
    };
    const auto bodyOf = [](const Ref<Collider>& collider) -> Ref<Rigidbody> {
        return collider && collider->state ? collider->state->body : nullptr;
    };
    const auto notify = [&](const Pair& pair, Kind kind, bool current) {
        if (pair.trigger) {
            const auto deliver = [&](const Ref<Collider>& receiver, const Ref<Collider>& other) {
                if (!other)
                    return;
                sendTo(receiver, [&](Component& component) {
                    // Tested again for each component, because the callback of an earlier one may
                    // have destroyed the other collider.
                    if (!other)
                        return;
                    switch (kind) {
                    case Kind::Enter: component.OnTriggerEnter(*other); break;
                    case Kind::Stay: component.OnTriggerStay(*other); break;
                    case Kind::Exit: component.OnTriggerExit(*other); break;
                    }
                });
            };
            deliver(pair.a, pair.b);
            deliver(pair.b, pair.a);
            return;
        }
        const auto deliver = [&](const Collision& collision) {
            sendTo(collision.thisCollider, [&](Component& component) {
                switch (kind) {
                case Kind::Enter: component.OnCollisionEnter(collision); break;
                case Kind::Stay: component.OnCollisionStay(collision); break;
                case Kind::Exit: component.OnCollisionExit(collision); break;
                }
            });
        };
        // An ended contact has no points left: its last ones belonged to the step before.
        const std::uint32_t count = current ? pair.count : 0;
        // An ended pair's first index refers to lists that GatherContacts has since refilled, so
        // it must not be used; the span starts at 0 and is empty. Contacts are views of these
        // lists, valid only until the next gathering.
        const std::span<const ContactPoint> ofA(pointsOfA.data() + (current ? pair.first : 0), count);
        const std::span<const ContactPoint> ofB(pointsOfB.data() + (current ? pair.first : 0), count);
        Collision seenByA{pair.a, pair.b, bodyOf(pair.b)};
        // An ended contact reports no impulse, but keeps the relative velocity stored with it in
        // the last step in which it touched.
        seenByA.impulse = current ? pair.impulse : Vector3(0);
        seenByA.relativeVelocity = pair.relativeVelocity;
        seenByA.contacts = ofA;
        if (!ofA.empty())
            seenByA.point = ofA.front().point, seenByA.normal = ofA.front().normal;
        Collision seenByB{pair.b,          pair.a,           bodyOf(pair.a),         seenByA.point,
                          -seenByA.normal, -seenByA.impulse, -pair.relativeVelocity, ofB};
        deliver(seenByA);
        deliver(seenByB);
    };

    // Both lists are sorted by key: one walk finds what began, what goes on and what ended.
    std::size_t now = 0, before = 0;
    // With keys 1 and 3 now and 1 and 2 before, the walk reports stay for 1, exit for 2 and enter
    // for 3.
    while (now < currentPairs.size() || before < previousPairs.size()) {
        if (before == previousPairs.size() ||
            (now < currentPairs.size() && currentPairs[now].key < previousPairs[before].key)) {
            notify(currentPairs[now++], Kind::Enter, true);
        } else if (now == currentPairs.size() || previousPairs[before].key < currentPairs[now].key) {
            notify(previousPairs[before++], Kind::Exit, false);
        } else {
            notify(currentPairs[now++], Kind::Stay, true);
            ++before;
        }
    }
    // The swap keeps this step's pairs for the next comparison and hands the old buffer to
    // GatherContacts, which clears it before use.
    previousPairs.swap(currentPairs);
}

// Gives back the memory that the step lists hold. Swapping with an empty vector frees the storage,
// which clear would keep; for the pairs that stay, shrink_to_fit is only a request.
void World::ReleaseStepLists() {
    // The pairs of the last step stay: the next one tells from them which contacts have ended.
    std::vector<Touch>().swap(touches);
    std::vector<Pair>().swap(currentPairs);
    std::vector<ContactPoint>().swap(pointsOfA);
    std::vector<ContactPoint>().swap(pointsOfB);
    previousPairs.shrink_to_fit();
    // The solver's pools of constraints only ever grow, to the most contacts that one step has had; a fresh solver
    // starts empty. It keeps nothing from one step to the next: what carries over lies in the contact manifolds.
    auto fresh = std::make_unique<btSequentialImpulseConstraintSolver>();
    // The world gets the new solver before the old one is destroyed by the assignment below; the
    // other order would leave it with a dangling pointer for a moment.
    dynamics->setConstraintSolver(fresh.get());
    solver = std::move(fresh);
}

} // namespace engine::physics_detail
