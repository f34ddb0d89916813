/*
 * Holds a car still while it is being reset, then moves it clear of other vehicles before giving
 * its physics back. ResetStart works out the exit velocity and freezes the body; ResetEnd starts a
 * routine that tests the car's box for overlaps once a frame, pushes, and finishes in
 * FinalizeReset. Initialize has to run before either, as it supplies the body, the layer masks and
 * the measured box that the routine relies on. The exit velocity waits in exitMomentum from the
 * first step to the last.
 */
#include "multiplayer/player_reset_modifications.h"

#include "engine/core/time.h"
#include "engine/math/smooth_damp.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene_object.h"
#include "multiplayer/multiplayer_car_controller_voxel.h"
#include "multiplayer/network_car.h"
#include "vehicle/drivetrain/drivetrain.h"
#include "voxel/storage/volume.h"
#include "voxel/storage/volume_config.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace holdvane {

namespace {

// It stands under a square root, so it multiplies the final force by 100, not by 10000.
constexpr float forceFactor = 10000;
/// Frames the push goes on after the last overlap.
constexpr int margin = 10;

// Takes the root of the magnitude and puts the sign back, since the root of a negative number is
// NaN: -9 gives -3.
float SignedRoot(float value) {
    return (value < 0 ? -1.f : 1.f) * std::sqrt(std::abs(value));
}

/// The level direction in which a car is pushed off another that it overlaps. A car put on a spawn point where
/// another still stands lies right above it, with no direction between the two: were it pushed in none, it would
/// only rise until it sat on the other's roof, both stuck. Such a car drives off the way it faces instead.
engine::Vector3 AwayFrom(const engine::Transform& body, const engine::Vector3& other) {
    const auto level = [](engine::Vector3 direction) {
        direction.y = 0;
        return direction;
    };
    engine::Vector3 away = level(body.Position() - other);
    // Below this length a division would blow up rounding noise or divide by zero, so the facing
    // direction takes over.
    if (engine::Length(away) <= 1e-5f)
        away = level(body.Forward());
    const float length = engine::Length(away);
    // A car pointing straight up or down has no level facing either; the world x axis then
    // guarantees a unit vector.
    return length > 1e-5f ? away / length : engine::Vector3(1, 0, 0);
}

} // namespace

void PlayerResetModifications::Initialize(MultiplayerCarControllerVoxel& owner) {
    car = owner;
    myRigidbody = GetComponent<engine::Rigidbody>();
    drivetrain = GetComponent<Drivetrain>();
    collisionCheckMask = engine::LayerMask::Of({"Default", "Vehicle"});
    vehicleLayerMask = engine::LayerMask::Of({"Vehicle", "Wheels"});
    // Emptied first so that a second Initialize does not list the same colliders twice.
    vehicleColliders.clear();
    // Colliders that are disabled at this moment are left out, so SetColliders will not switch
    // them on later.
    for (const auto& collider : GetComponentsInChildren<engine::Collider>())
        if (collider->Enabled() && vehicleLayerMask.Contains(collider->Object().Layer()))
            vehicleColliders.push_back(collider);
    // Must follow the collection above, because the fallback measurement reads vehicleColliders.
    CalculateSize();
}

void PlayerResetModifications::CalculateSize() {
    const engine::Transform& body = GetTransform();
    // A voxel car is as large as its voxels: the first volume under the body, once it holds any.
    if (const auto volume = GetComponentInChildren<Volume>(engine::Inactive::Include)) {
        const engine::Bounds voxels = volume->GetBounds();
        // A negative extent marks bounds without voxels; measuring then falls through to the box
        // colliders.
        if (voxels.extents.x >= 0 && voxels.extents.y >= 0 && voxels.extents.z >= 0) {
            const float edge = volume->Config().volumeWorldSize;
            // Voxel bounds are in fractions of the volume's edge, so they are scaled to lengths,
            // then carried through world space into the body's space.
            const engine::Vector3 centre =
                body.InverseTransformPoint(volume->GetTransform().TransformPoint(voxels.center * edge));
            // Bounds takes a full size, hence the doubling. With an x extent of 0.25, an edge of 8
            // and the default modifier, the width is 0.25 * 2 * 8 + 0.25 = 4.25, which adds 0.125
            // on either side.
            colliderBounds = engine::Bounds(centre, voxels.extents * 2.f * edge + boundsModifier);
            return;
        }
    }
    // Starting inverted lets the first corner replace both limits, and leaves low above high when
    // no box was found, which is tested after the loop.
    engine::Vector3 low(std::numeric_limits<float>::max());
    engine::Vector3 high(-std::numeric_limits<float>::max());
    for (const auto& collider : vehicleColliders) {
        const auto box = collider ? collider.As<engine::BoxCollider>() : engine::Ref<engine::BoxCollider>();
        if (!box)
            continue;
        const engine::Transform& at = box->GetTransform();
        const engine::Vector3 half = box->Size() * 0.5f;
        // The three bits of the counter choose the sign per axis: corner 5 is binary 101, so +x,
        // -y, +z. A box may be rotated against the body, so two opposite corners would not be
        // enough.
        for (int corner = 0; corner < 8; ++corner) {
            const engine::Vector3 local =
                box->Center() + engine::Vector3(corner & 1 ? half.x : -half.x, corner & 2 ? half.y : -half.y,
                                                corner & 4 ? half.z : -half.z);
            const engine::Vector3 inBody = body.InverseTransformPoint(at.TransformPoint(local));
            low = glm::min(low, inBody);
            high = glm::max(high, inBody);
        }
    }
    if (low.x > high.x) {
        // Nothing to measure: a car without box colliders pushes from its origin.
        colliderBounds = engine::Bounds(engine::Vector3(0), boundsModifier);
        return;
    }
    colliderBounds = engine::Bounds((low + high) * 0.5f, high - low + boundsModifier);
}

void PlayerResetModifications::ResetStart(const MomentumFunction& momentumOnExit) {
    if (car && car->networkCar)
        car->networkCar->ResettingCar(true);
    // Read before OnResetStart sets the velocity to zero; afterwards there would be nothing left
    // to derive the exit momentum from.
    const engine::Vector3 velocity = myRigidbody ? myRigidbody->Velocity() : engine::Vector3(0);
    exitMomentum = momentumOnExit ? momentumOnExit(velocity) : engine::Vector3(0);
    // A NaN or infinite result from the callback would otherwise be written into the rigidbody in
    // OnResetEnd.
    if (!std::isfinite(exitMomentum.x) || !std::isfinite(exitMomentum.y) || !std::isfinite(exitMomentum.z))
        exitMomentum = engine::Vector3(0);
    OnResetStart();
}

void PlayerResetModifications::OnResetStart() {
    if (myRigidbody) {
        myRigidbody->SetInterpolation(engine::RigidbodyInterpolation::None);
        myRigidbody->SetVelocity(engine::Vector3(0));
        myRigidbody->SetAngularVelocity(engine::Vector3(0));
        myRigidbody->SetKinematic(true);
        myRigidbody->SetDetectCollisions(false);
    }
    if (drivetrain)
        drivetrain->SkipWheelsUpdate(true);
}

void PlayerResetModifications::ResetEnd() {
    // Two routines at once would both move the car, and the older could hand it back while the
    // newer still pushes.
    if (push)
        push.Stop();
    // A respawning car may still be inactive here: the push runs on the level's host and shows the car at its end.
    push = MultiplayerCarControllerVoxel::StartOnMatchHost(ResetWithoutCollision(), *this);
}

// Moves the car by its transform, for a body that forces cannot move. Just the direction of the
// force counts, not its strength. The target is set anew from the current position on each call,
// 20 ahead and 0.1 up, so the car never reaches it and keeps gliding; `smoothing` carries the
// speed from one call to the next.
void PlayerResetModifications::MoveAway(const engine::Vector3& force, engine::Vector3& smoothing) {
    engine::Transform& body = GetTransform();
    const engine::Vector3 flat(force.x, 0, force.z);
    const engine::Vector3 direction = engine::Length(flat) > 0 ? flat / engine::Length(flat) : engine::Vector3(0);
    const engine::Vector3 target = body.Position() + direction * 20.f + engine::Vector3(0, 0.1f, 0);
    body.SetPosition(engine::SmoothDamp(body.Position(), target, smoothing, 1.f, engine::Time::Delta()));
}

engine::Routine PlayerResetModifications::ResetWithoutCollision() {
    const engine::Ref<PlayerResetModifications> self(this);
    // The starting value keeps the exit test from passing before the first overlap query has run.
    int collisionCount = std::numeric_limits<int>::max();
    int marginCount = 0;
    engine::Vector3 lastForce(0);
    engine::Vector3 smoothing(0);
    while (true) {
        if (collisionCount < 1 && marginCount < 1)
            break;
        engine::Transform& body = GetTransform();
        // The query takes half sizes, which is what extents holds, while the centre has to be
        // converted from body space to world space.
        std::vector<engine::Ref<engine::Collider>> found =
            engine::Physics::Instance().OverlapBox(body.TransformPoint(colliderBounds.center), colliderBounds.extents,
                                                   body.Rotation(), collisionCheckMask, engine::QueryTriggers::Ignore);
        if (found.size() > 32)
            found.resize(32);
        collisionCount = static_cast<int>(found.size());
        if (collisionCount > 0) {
            engine::Ref<engine::Collider> other;
            for (const auto& collider : found) {
                const auto body2 = collider ? collider->AttachedRigidbody() : engine::Ref<engine::Rigidbody>();
                // Scenery without a rigidbody and the car's own parts are no reason to move; the
                // first foreign body decides the direction.
                if (body2 && body2 != myRigidbody) {
                    other = collider;
                    break;
                }
            }
            // Hits without a foreign body, such as the ground, give no direction to push in, so
            // the loop ends and the car is handed back.
            if (!other)
                break;
            marginCount = margin;
            const engine::Vector3 d = AwayFrom(body, other->GetTransform().Position());
            const float mass = myRigidbody ? myRigidbody->Mass() : 1.f;
            // The mass is squared so that it leaves the root as a plain factor: the force is 100 *
            // mass * root of the component. For mass 1000 and d.x 0.25 that is the root of 2.5e9,
            // or 50000.
            const float fx = SignedRoot(d.x * mass * mass * forceFactor);
            const float fz = SignedRoot(d.z * mass * mass * forceFactor);
            // ResetStart leaves the body kinematic, and such a body ignores forces, so it is moved
            // directly.
            if (!myRigidbody || myRigidbody->IsKinematic()) {
                lastForce = engine::Vector3(fx, 0, fz);
                MoveAway(lastForce, smoothing);
            } else {
                lastForce = engine::Vector3(fx, 0.1f, fz);
                myRigidbody->AddForceAtPosition(lastForce, other->GetTransform().Position(),
                                                engine::ForceMode::Impulse);
            }
        }
        // Also runs in the frame of the overlap, taking the margin from 10 to 9 at once. Nine
        // clear frames bring it to 0, and the tenth leaves at the top of the loop. On a spot that
        // is free from the start nothing is pushed, and the car is released after a single frame.
        if (marginCount-- > 0) {
            if (!myRigidbody || myRigidbody->IsKinematic())
                MoveAway(lastForce, smoothing);
            else
                myRigidbody->AddForceAtPosition(lastForce, body.Position(), engine::ForceMode::Impulse);
        }
        co_await engine::NextFrame();
        // The component may have been destroyed during the wait; its members must not be touched
        // before this test.
        if (!self)
            co_return;
    }
    FinalizeReset();
}

void PlayerResetModifications::FinalizeReset() {
    if (car && car->networkCar)
        car->networkCar->ResettingCar(false);
    OnResetEnd();
}

void PlayerResetModifications::OnResetEnd() {
    if (myRigidbody) {
        // Another peer's car stays kinematic here, because its follower moves it and not the local
        // physics.
        const bool copy = car && !car->IsLocalCar();
        myRigidbody->SetKinematic(copy);
        myRigidbody->SetVelocity(exitMomentum);
        myRigidbody->SetAngularVelocity(engine::Vector3(0));
        // A copy is placed by its follower every frame; run ahead by the velocity of its last jump, it would
        // overshoot the new place by most of the way it came.
        myRigidbody->SetInterpolation(copy ? engine::RigidbodyInterpolation::None
                                           : engine::RigidbodyInterpolation::Extrapolate);
        myRigidbody->SetDetectCollisions(true);
    }
    if (car) {
        car->PlaySpawnParticle();
        // Shown again on every peer, where it was hidden too.
        if (!Object().ActiveSelf() && car->IsLocalCar())
            car->SetActive(true);
    }
    // Ends the pause that OnResetStart began; without it the wheels would stay frozen.
    if (drivetrain)
        drivetrain->SkipWheelsUpdate(false);
}

void PlayerResetModifications::SetColliders(bool enabled) {
    for (const auto& collider : vehicleColliders)
        if (collider)
            collider->SetEnabled(enabled);
}

// A push still under way is not stopped here; it ends itself at its next check of `self`.
void PlayerResetModifications::OnDestroy() {
    car = {};
    drivetrain = {};
}

void PlayerResetModifications::Describe(engine::TypeBuilder<PlayerResetModifications>& type) {
    type.Base<engine::Component>();
    type.Field("boundsModifier", &PlayerResetModifications::boundsModifier);
}

} // namespace holdvane
