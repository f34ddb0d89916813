#pragma once

#include "engine/core/event.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/math/vector.h"
#include "engine/scene/component.h"
#include "engine/session/session_behaviour.h"
#include "vehicle/damage/physical_car_damage_dealer.h"
#include "voxel/objects/attachments/attachment_data.h"

#include <memory>
#include <vector>

namespace engine {
class Joint;
class PoseSync;
class Rigidbody;
class SessionObject;
class TwistSwingJoint;
template <class T>
class TypeBuilder;
} // namespace engine

namespace holdvane {

class BreakJointBroadcast;
class IPoolObject;
class VoxelAttachment;

/// The ball and chain of the wrecking ball: binds the chain to the car's rear voxel and its first link to the car's
/// body, listens for a breaking link, and falls apart at the end. Where the ball is not simulated it becomes a
/// display that hangs between the car and the pose that the network sends.
class WreckingBallController : public engine::SessionBehaviour {
public:
    /// This peer simulates the ball: it hangs it on the car, takes its physics and deals its damage.
    void LocalControl();
    /// The copy on a peer that does not simulate the ball: kinematic, harmless, loose-limbed.
    void RemoteControl(int viewID);
    /// Binds the ball to the nearest solid voxel at the bottom of the car body's rear face, and the first link to
    /// the car's body. Without that voxel the ball comes off at once and hides.
    void AttachToCar();
    void AttachToJointEvents();
    void DetachFromJointEvents();
    /// Every body of the chain becomes a root object where it stands.
    void ReparentRigidbodies();
    /// A link broke or the rear voxel went: the chain comes apart and `BallDetached` is raised.
    void HandleJointBroken();
    void OnBallDetached() { BallDetached.Raise(); }
    /// The end of the ball: every joint gives way at once and the ball hides.
    void SoftenUpJoints();

    engine::Event<> BallDetached;
    /// On every peer, the sender included: a peer that does not simulate the ball turns its copy into the display
    /// of the car `carID`'s ball. The simulating peer sends it 16 frames after the ball's networked copy spawned.
    engine::RemoteCall<int> RpcRemoteControl{this, "RpcRemoteControl", engine::CallSenders::Any,
                                             engine::CallReceivers::All, &WreckingBallController::OnRpcRemoteControl};

    // Set on the template.
    engine::Ref<engine::SessionObject> view;
    /// Carry the chain's and the ball's pose to the other peers; off where the match has no other peer.
    engine::Ref<engine::PoseSync> networkTransform;
    engine::Ref<engine::PoseSync> ballNetworkTransform;
    engine::Ref<engine::Rigidbody> myRigidbody;
    /// The links from the car outwards; the first one joins the car's body.
    engine::Ref<engine::TwistSwingJoint> joint1, joint2, joint3, joint4, joint5;
    engine::Ref<engine::Joint> ballJoint;

    // Given when the power-up takes the ball.
    int carViewID = -1;
    std::shared_ptr<VoxelAttachment> attachment;
    std::shared_ptr<AttachmentData> attachmentData;

    bool isControlledLocally = false;
    engine::Ref<engine::Joint> additionalJoint;

    static void Describe(engine::TypeBuilder<WreckingBallController>& type);

protected:
    void OnCreate() override;
    void OnEnable() override;
    void OnDestroy() override;
    /// Online, on the peer that holds the ball: the hand-over to the other peers' copies begins.
    void OnSpawned() override;

private:
    void OnRpcRemoteControl(int carID);
    /// Waits out the frames of the hand-over, then sends it. A ball switched off meanwhile resumes the wait where
    /// it stopped when it is switched on again.
    engine::Routine DelayedLocalControlMessage();
    std::vector<engine::Ref<engine::Joint>> Joints() const;
    engine::Routine DelayedMessage;
    /// Frames left before the hand-over is sent; -1 when none is pending.
    int handOverFrames = -1;

    std::vector<engine::Ref<engine::Rigidbody>> childBodies;
    engine::Ref<IPoolObject> poolObject;
    std::vector<engine::Ref<BreakJointBroadcast>> broadcasters;
};

/// The ball itself: what it hits is smashed. Voxels of the arena's map and of pooled props go in a small sphere,
/// another car takes damage from how fast and how squarely the ball came at it. Hits closer than
/// `minimumCollisionInterval` of real time to the last accepted one are ignored.
class WreckingBallVoxelCollision : public engine::Component, public IPhysicalCarDamageDealer {
public:
    /// Where the closest solid voxel to a hit was found, in `volume`'s voxels: smashes it and reports what it hit.
    enum class HitKind { None, Map, Car, Prop };
    HitKind HandleHit(class Volume& volume, const engine::Vector3& voxel, const engine::Vector3& worldPoint);

    int mapCollisionSize = 2;
    engine::Ref<engine::Rigidbody> myRigid;
    float minimumCollisionInterval = 0.2f; ///< s of real time
    /// Real time of the last accepted hit; set when its voxel search has answered.
    double lastCollisionTime = -1e9;
    int viewID = -1; ///< the owning car
    /// The ball's velocity as of the last frame, so that a hit uses the speed from before the impact.
    engine::Vector3 velocityCache{0};

    engine::Vector3 GetVelocity() const override { return velocityCache; }
    engine::Vector3 GetPosition() const override;
    /// The ball adds nothing to the damage of its speed.
    int GetDamageSizeModification() const override { return 0; }
    int CallerID() const override { return viewID; }

    static void Describe(engine::TypeBuilder<WreckingBallVoxelCollision>& type);

protected:
    void OnLateFrame() override;
    void OnCollisionEnter(const engine::Collision& collision) override;
};

/// On each link of the chain: reports that its joint broke, or that the voxel the chain hangs on is gone.
class BreakJointBroadcast : public engine::Component, public IStateAndProgress {
public:
    void OnProgress(float) override {}
    void StateChanged(bool value) override;

    engine::Event<> JointBroken;

    static void Describe(engine::TypeBuilder<BreakJointBroadcast>& type);

protected:
    void OnJointBreak(float force) override;
    void OnDestroy() override;
};

} // namespace holdvane
