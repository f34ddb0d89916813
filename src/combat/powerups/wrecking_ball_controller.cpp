/*
 * Hangs a ball on a chain of jointed links behind a car and smashes what it hits. LocalControl
 * makes this peer simulate the ball, RemoteControl turns a copy into a display, and both use
 * AttachToCar to tie the chain to a voxel and to the car's rigid body. A broken link or a lost
 * voxel reaches HandleJointBroken through the broadcasters on the links; that scatters the chain
 * and raises BallDetached for the owner. The car id and both attachment pointers must be set
 * before the ball becomes active, since OnEnable starts the attachment.
 */
#include "combat/powerups/wrecking_ball_controller.h"

#include "combat/powerups/power_up_data.h"
#include "combat/powerups/wrecking_ball_power_up.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/physics/collider.h"
#include "engine/physics/collision.h"
#include "engine/physics/joint.h"
#include "engine/physics/rigidbody.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "engine/session/pose_sync.h"
#include "engine/session/session_object.h"
#include "multiplayer/multiplayer_car_controller_voxel.h"
#include "multiplayer/multiplayer_init_voxel.h"
#include "multiplayer/networking.h"
#include "multiplayer/pool_object.h"
#include "vehicle/damage/car_voxel_collision.h"
#include "voxel/objects/general/find_closest_operations.h"
#include "voxel/objects/general/general.h"
#include "voxel/objects/manager/voxel_manager.h"
#include "voxel/storage/chunk.h"
#include "voxel/storage/volume.h"

#include <limits>

namespace holdvane {

// WreckingBallController ---------------------------------------------------------------------------------------

void WreckingBallController::OnCreate() {
    // Collected once, while the links are still below the ball. Later steps make them root
    // objects, and this list is then the way to reach them.
    childBodies = GetComponentsInChildren<engine::Rigidbody>(engine::Inactive::Include);
    poolObject = Object().GetComponent<IPoolObject>();
}

void WreckingBallController::OnEnable() {
    // Picks up a hand-over that was interrupted or could not start while the ball was inactive. If
    // the ball went off after 6 of 16 frames, the remaining 10 are waited here.
    if (handOverFrames >= 0 && !DelayedMessage.IsRunning())
        DelayedMessage = StartRoutine(DelayedLocalControlMessage());
    // A pooled ball waits inactive until a power-up has bound it to a car.
    if (carViewID < 0 || isControlledLocally)
        return;
    // With no other peer there is no pose to send or receive, so both syncs are switched off
    // before the physics takes over.
    if (Networking::OfflineOrSingle()) {
        for (const auto& sync : {networkTransform, ballNetworkTransform})
            if (sync)
                sync->SetEnabled(false);
        LocalControl();
        return;
    }
    // A ball from a pool of this device's own has no copies elsewhere: only the peer that controls the car takes
    // one, so it simulates it, and its hits reach the other peers' maps as voxel damage. Left alone it would hang
    // in the air where the pool keeps it.
    if (!view || view->HasStateAuthority())
        LocalControl();
}

void WreckingBallController::OnSpawned() {
    engine::LogError("SPAAAWNED ");
    if (!HasStateAuthority() || Networking::OfflineOrSingle())
        return;
    // Set before the activity test, so that a ball that spawns inactive still has a pending count
    // for OnEnable to find.
    handOverFrames = 16;
    if (IsActiveAndEnabled())
        DelayedMessage = StartRoutine(DelayedLocalControlMessage());
}

engine::Routine WreckingBallController::DelayedLocalControlMessage() {
    engine::LogError("DelayedLocalControllMessage");
    while (handOverFrames > 0) {
        co_await engine::NextFrame();
        --handOverFrames;
    }
    // Reset to -1 and not left at 0: OnEnable takes any count from 0 up as pending and would send
    // the hand-over again at the next activation.
    handOverFrames = -1;
    RpcRemoteControl(carViewID);
}

void WreckingBallController::OnRpcRemoteControl(int carID) {
    engine::LogError("RpcRemoteControl 00");
    // The call also arrives at its sender. The peer with authority over the spawned ball simulates
    // it and must not turn its own ball into a display.
    if (IsSpawned() && HasStateAuthority())
        return;
    engine::LogError("RpcRemoteControl 22 ");
    RemoteControl(carID);
}

void WreckingBallController::OnDestroy() {
    // Done before the links are destroyed, so that an event raised during their destruction does
    // not come back into this object.
    DetachFromJointEvents();
    // Links that were let loose are no longer below the ball.
    for (const auto& body : childBodies)
        if (body && &body->Object() != &Object())
            engine::DestroyImmediately(engine::Ref<engine::SceneObject>(body->Object()));
}

std::vector<engine::Ref<engine::Joint>> WreckingBallController::Joints() const {
    // Entries may be null, for example additionalJoint before RemoteControl has added it, so
    // callers test each one.
    return {joint1, joint2, joint3, joint4, joint5, additionalJoint, ballJoint};
}

void WreckingBallController::LocalControl() {
    // Set before AttachToCar, which reads it to decide whether the first link may move. It also
    // keeps a later OnEnable from taking control a second time.
    isControlledLocally = true;
    AttachToCar();
    engine::LogError("Local Control");
    if (myRigidbody)
        myRigidbody->SetKinematic(false);
    AttachToJointEvents();
    // The ball needs the owner's id to spare its own car and to name who caused the damage.
    if (const auto ball = GetComponentInChildren<WreckingBallVoxelCollision>())
        ball->viewID = carViewID;
}

void WreckingBallController::AttachToCar() {
    engine::LogError("AttachToCar ");
    const auto car = MultiplayerInitVoxel::GetCar(carViewID);
    const auto collision = car ? car->GetComponent<CarVoxelCollision>() : engine::Ref<CarVoxelCollision>();
    // Without a car, its voxel body or the attachment data nothing is bound, and the ball stays as
    // it was.
    if (!collision || !collision->carBody || !attachment || !attachmentData)
        return;
    engine::LogError("AttachToCar XXX {}", carViewID);

    attachment->state = true;
    attachment->transfarable = true;
    // The first anchor of the record sets the placement. Without a record or an anchor the
    // attachment keeps the values it already has.
    if (const auto record = PowerUpDataHandler::GetItem(WreckingBallPowerUp::RecordID);
        record && !record->anchors.empty()) {
        const PowerUpAnchor& placement = record->anchors.front();
        attachment->position = placement.position;
        attachment->rotation = placement.rotationEuler;
        attachment->scale = placement.scale;
    }

    // The middle of the rear face, at the bottom; found at once so that the ball hangs before the next step.
    Volume& body = *collision->carBody;
    FindClosestPointOnBoundsOperation search;
    search.SetVolume(body.Data());
    search.targetPosition = General::GetBoundsRelativePoint(body, engine::Vector3(0.5f, 0, 0));
    search.side = 2;
    search.margin = 3;
    search.Perform();
    // The search works on the volume's stored data, so its chunk is looked up again in the live
    // volume by grid index. A failed search, a missing chunk and a missing manager all end as a
    // null manager, which one test below covers.
    const auto chunk = search.searchFailed || !search.closestChunk
                           ? engine::Ref<Chunk>()
                           : body.GetChunkDirect(search.closestChunk->gridXIndex, search.closestChunk->gridYIndex,
                                                 search.closestChunk->gridZIndex);
    const auto manager = chunk ? chunk->GetVoxelManager() : engine::Ref<VoxelManager>();
    if (!manager) {
        // Takes the same way out as a broken link, so that the owner hears BallDetached and can
        // clear the power-up. The ball is hidden after that.
        HandleJointBroken();
        if (poolObject && !Networking::OfflineOrSingle())
            poolObject->SetActive(false);
        else
            Object().SetActive(false);
        return;
    }
    // From now on losing that voxel ends the ball, through the links' state.
    manager->AddDynamicAttachment(search.closestPoint, attachmentData);

    // A root of its own, at its true size whatever the car body's scale, before the chain takes its rest pose.
    GetTransform().SetParent({}, engine::Keep::WorldPose);
    GetTransform().SetLocalScale(attachment->scale);
    if (joint1) {
        // Freed just for the simulating peer. On a display copy the link stays kinematic, as
        // RemoteControl has set it.
        if (const auto link = joint1->GetComponent<engine::Rigidbody>(); link && isControlledLocally)
            link->SetKinematic(false);
        joint1->SetConnectedBody(collision->GetComponent<engine::Rigidbody>());
    } else {
        engine::LogError("Joint missing");
    }
}

void WreckingBallController::AttachToJointEvents() {
    // Drops earlier subscriptions first, so that a repeated call does not make one break count
    // twice.
    DetachFromJointEvents();
    broadcasters = GetComponentsInChildren<BreakJointBroadcast>(engine::Inactive::Include);
    for (const auto& broadcaster : broadcasters)
        if (broadcaster)
            broadcaster->JointBroken.Add(this, &WreckingBallController::HandleJointBroken);
}

void WreckingBallController::DetachFromJointEvents() {
    for (const auto& broadcaster : broadcasters)
        if (broadcaster)
            broadcaster->JointBroken.Remove(this, &WreckingBallController::HandleJointBroken);
    // Emptied so that a second detach finds nothing to do; HandleJointBroken and OnDestroy may
    // both come through here.
    broadcasters.clear();
}

void WreckingBallController::ReparentRigidbodies() {
    // The ball's own root object is skipped, and world poses are kept so that the pieces do not
    // jump.
    for (const auto& body : childBodies)
        if (body && &body->Object() != &Object())
            body->GetTransform().SetParent({}, engine::Keep::WorldPose);
}

void WreckingBallController::HandleJointBroken() {
    // The order matters: the listeners are removed before BallDetached is raised, so further links
    // breaking in the same collapse do not report the end again. The event comes last because its
    // listener may soften the joints and switch the ball off within the call.
    ReparentRigidbodies();
    DetachFromJointEvents();
    OnBallDetached();
}

void WreckingBallController::SoftenUpJoints() {
    for (const auto& joint : Joints()) {
        if (!joint)
            continue;
        joint->GetTransform().SetParent({}, engine::Keep::WorldPose);
        // With limits of 1, a small load is enough to break the joint, so the chain gives way by
        // itself once physics acts on it.
        joint->SetBreakForce(1);
        joint->SetBreakTorque(1);
    }
    // The first link can still be kinematic on a display copy, and a kinematic body would hang in
    // the air instead of falling.
    if (joint1)
        if (const auto link = joint1->GetComponent<engine::Rigidbody>())
            link->SetKinematic(false);
    if (poolObject)
        poolObject->SetActive(false);
}

void WreckingBallController::RemoteControl(int viewID) {
    engine::LogError("RemoteControl");
    // Must be set before AttachToCar at the end, which looks the car up by this id.
    carViewID = viewID;
    if (const auto ball = GetComponentInChildren<WreckingBallVoxelCollision>())
        ball->viewID = viewID;
    if (myRigidbody)
        myRigidbody->SetKinematic(true);
    if (joint1)
        if (const auto link = joint1->GetComponent<engine::Rigidbody>())
            link->SetKinematic(true);
    // The ball's body is kinematic here and follows the pose it is given. The new joint ties the
    // last link to it, so the chain is pulled along between the car and the ball.
    if (joint5) {
        auto& added = joint5->Object().AddComponent<engine::TwistSwingJoint>();
        additionalJoint = engine::Ref<engine::Joint>(added);
        added.SetAnchor(engine::Vector3(-0.75f, -0.75f, 5.5f));
        added.SetConnectedBody(myRigidbody);
    }
    for (const auto& joint : {joint2, joint3})
        if (joint)
            joint->SetAnchor(engine::Vector3(-0.75f, -0.75f, -2.5f));
    // The display copy deals no damage and holds the ball only by the added joint.
    if (myRigidbody) {
        // Removed at once and not at the end of the frame, so that the ball's old joint does not
        // act alongside the added one.
        if (const auto own = myRigidbody->Object().GetComponent<engine::Joint>())
            engine::DestroyImmediately(engine::Ref<engine::Component>(own.Get()));
        if (const auto ball = myRigidbody->Object().GetComponent<WreckingBallVoxelCollision>())
            engine::DestroyImmediately(engine::Ref<engine::Component>(ball.Get()));
    }
    // The wide ranges let the links fold freely: between the car and a ball moved from outside,
    // tight limits would make the chain fight its two ends.
    const engine::TwistSwingJoint::Limit loose{-150, 150};
    const engine::TwistSwingJoint::Limit swing{0, 150};
    std::vector<engine::Ref<engine::TwistSwingJoint>> links{joint1, joint2, joint3, joint4, joint5};
    if (additionalJoint)
        links.push_back(additionalJoint->Object().GetComponent<engine::TwistSwingJoint>());
    for (const auto& link : links) {
        if (!link)
            continue;
        link->SetTwistLimit(loose);
        link->SetSwing1Limit(swing);
        link->SetSwing2Limit(swing);
    }
    for (const auto& link : {joint1, joint2, joint3, joint4, joint5})
        if (link) {
            // An infinite limit means that load cannot break these joints. A jump in the received
            // pose can strain the chain without tearing it.
            link->SetBreakForce(std::numeric_limits<float>::infinity());
            link->SetBreakTorque(std::numeric_limits<float>::infinity());
        }
    if (myRigidbody) {
        myRigidbody->SetKinematic(true);
        myRigidbody->SetUseGravity(false);
    }
    // Comes last, so that the joints have their final anchors and limits before the first link is
    // tied to the car.
    AttachToCar();
}

// The two attachment pointers are not registered here; the power-up hands them over at run time.
void WreckingBallController::Describe(engine::TypeBuilder<WreckingBallController>& type) {
    type.Base<engine::SessionBehaviour>();
    type.Field("view", &WreckingBallController::view);
    type.Field("networkTransform", &WreckingBallController::networkTransform);
    type.Field("ballNetworkTransform", &WreckingBallController::ballNetworkTransform);
    type.Field("myRigidbody", &WreckingBallController::myRigidbody);
    type.Field("joint1", &WreckingBallController::joint1);
    type.Field("joint2", &WreckingBallController::joint2);
    type.Field("joint3", &WreckingBallController::joint3);
    type.Field("joint4", &WreckingBallController::joint4);
    type.Field("joint5", &WreckingBallController::joint5);
    type.Field("ballJoint", &WreckingBallController::ballJoint);
    type.Field("carViewID", &WreckingBallController::carViewID);
    type.Field("isControlledLocally", &WreckingBallController::isControlledLocally);
}

// WreckingBallVoxelCollision -----------------------------------------------------------------------------------

void WreckingBallVoxelCollision::OnLateFrame() {
    // Sampled late in the frame, because during a collision the body may already have lost speed.
    // Without a body the cache keeps its last value, zero at first.
    if (myRigid)
        velocityCache = myRigid->Velocity();
}

void WreckingBallVoxelCollision::OnCollisionEnter(const engine::Collision& collision) {
    const auto other = collision.collider;
    // Only colliders that carry a Chunk can be smashed; contacts with anything else end here.
    const auto chunk = other ? other->GetComponent<Chunk>() : engine::Ref<Chunk>();
    if (!chunk)
        return;
    // With the interval at 0.2 and the last accepted hit at 10.0, a contact at 10.15 is dropped
    // and one at 10.25 goes on. The very low starting time lets the first hit through.
    if (engine::Time::PreciseUnscaledNow() - lastCollisionTime < minimumCollisionInterval)
        return;
    const engine::Ref<Volume> volume = chunk->Parent();
    if (!volume)
        return;
    // The voxel search answers through a callback, and the ball or the volume may be gone by then.
    // Both are held as refs and tested again before use.
    const engine::Ref<WreckingBallVoxelCollision> self(this);
    const engine::Vector3 point = collision.point;
    General::ScheduleApproximationAndCallAction(*volume, point, [self, volume, point](engine::Vector3 voxel) {
        if (!self || !volume)
            return;
        self->HandleHit(*volume, voxel, point);
        self->lastCollisionTime = engine::Time::PreciseUnscaledNow();
    });
}

engine::Vector3 WreckingBallVoxelCollision::GetPosition() const {
    return GetTransform().Position();
}

// The order of the tests decides: the main map comes first, then a car, then a pooled prop. A
// volume below a car is therefore treated as a car even if it also has a pool object above it.
WreckingBallVoxelCollision::HitKind WreckingBallVoxelCollision::HandleHit(Volume& volume, const engine::Vector3& voxel,
                                                                          const engine::Vector3& worldPoint) {
    if (volume.Config().isMainMap) {
        General::CollapseSphere(viewID, volume, voxel, mapCollisionSize, false, false, VolumeDamageReport::None, true);
        return HitKind::Map;
    }
    if (const auto car = volume.GetComponentInParent<CarVoxelCollision>()) {
        // Its own car's body is not a target.
        if (car->viewID == viewID)
            return HitKind::None;
        // A car without a rigid body counts as standing still.
        const engine::Vector3 carVelocity = car->GetComponent<engine::Rigidbody>()
                                                ? car->GetComponent<engine::Rigidbody>()->Velocity()
                                                : engine::Vector3(0);
        engine::Collision hit;
        hit.point = worldPoint;
        // The difference of the two velocities sets the strength. A ball at 20 behind a car moving
        // away at 15 hits with 5; if that car comes towards it at 15, the hit has 35.
        hit.relativeVelocity = velocityCache - carVelocity;
        car->ParseAndApplyDamageToCar(hit, true, *this, engine::Vector3(0));
        return HitKind::Car;
    }
    if (volume.GetComponentInParent<IPoolObject>()) {
        General::CollapseSphere(viewID, volume, voxel, mapCollisionSize, false, false, VolumeDamageReport::None, true);
        return HitKind::Prop;
    }
    // Volumes that are neither map, car nor pooled prop stay whole.
    return HitKind::None;
}

void WreckingBallVoxelCollision::Describe(engine::TypeBuilder<WreckingBallVoxelCollision>& type) {
    type.Base<engine::Component>();
    type.Field("mapCollisionSize", &WreckingBallVoxelCollision::mapCollisionSize);
    type.Field("myRigid", &WreckingBallVoxelCollision::myRigid);
    type.Field("minimumCollisionInterval", &WreckingBallVoxelCollision::minimumCollisionInterval);
    type.Field("viewID", &WreckingBallVoxelCollision::viewID);
}

// BreakJointBroadcast ------------------------------------------------------------------------------------------

void BreakJointBroadcast::StateChanged(bool value) {
    // Only the change to false counts as a break; a change to true is ignored.
    if (!value)
        JointBroken.Raise();
}

void BreakJointBroadcast::OnJointBreak(float /*force*/) {
    JointBroken.Raise();
}

void BreakJointBroadcast::OnDestroy() {
    // Destroying the component is not reported as a broken joint: JointBroken stays silent and a
    // separate callback is raised.
    OnDestroyCallback.Raise(*this);
}

void BreakJointBroadcast::Describe(engine::TypeBuilder<BreakJointBroadcast>& type) {
    type.Base<engine::Component>();
}

} // namespace holdvane
