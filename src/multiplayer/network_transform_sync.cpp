/*
 * Each frame copies a pose in one of two directions: from the body to the sync object where the
 * car is local, and back through SyncPosition where it is remote. OnEnable decides whether the
 * follower works at all: its first run switches it off unless ForceActive came before, and later
 * runs do so when there is no session or a single-mode one. Replication follows the enabled state,
 * and cheap mode can also pause it from the frame step. Teleport uses SyncPosition too, with a
 * full share.
 */
#include "multiplayer/network_transform_sync.h"

#include "engine/core/time.h"
#include "engine/math/quaternion.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene_object.h"
#include "engine/session/pose_sync.h"
#include "engine/session/session.h"
#include "multiplayer/multiplayer_car_controller_voxel.h"
#include "vehicle/gameplay_value_cache.h"

#include <algorithm>

namespace holdvane {

namespace {

/// Offline, or the session's single mode: nothing is replicated.
bool OfflineOrSingle(const engine::PoseSync* pose) {
    const engine::Session* session = pose ? pose->GetSession() : nullptr;
    return !session || session->Mode() == engine::SessionMode::Single;
}

} // namespace

void NetworkTransformSync::OnEnable() {
    if (Car)
        GetTransform().SetPose(Car->GetTransform().Position(), Car->GetTransform().Rotation());
    if (!ntLooked) {
        ntLooked = true;
        // Looked up before the follower may switch itself off, because SetReplicating does nothing
        // while nt is empty.
        nt = GetComponent<engine::PoseSync>();
        if (!forcedActive) {
            SetEnabled(false);
            return;
        }
    }
    if (OfflineOrSingle(nt.Get())) {
        SetEnabled(false);
        return;
    }
    SetReplicating(true);
}

void NetworkTransformSync::OnDisable() {
    SetReplicating(false);
}

void NetworkTransformSync::ForceActive() {
    // The flag goes first: OnEnable reads it, and the other order would end the first enabling at
    // once.
    forcedActive = true;
    SetEnabled(true);
}

void NetworkTransformSync::SetCheapMode() {
    cheapMode = true;
    if (!Car)
        return;
    lastPosition = Car->GetTransform().Position();
    lastRotation = Car->GetTransform().EulerAngles();
}

bool NetworkTransformSync::Replicating() const {
    return nt && nt->Enabled();
}

void NetworkTransformSync::SetReplicating(bool on) {
    if (nt)
        nt->SetEnabled(on);
}

bool NetworkTransformSync::Remote() const {
    return Car && !Car->IsLocalCar();
}

void NetworkTransformSync::OnFrame() {
    if (!Car)
        return;
    if (Remote()) {
        SyncPosition(followShare);
        return;
    }
    const engine::Transform& body = Car->GetTransform();
    GetTransform().SetPose(body.Position(), body.Rotation());
    if (!cheapMode)
        return;
    const engine::Vector3 position = body.Position();
    const engine::Vector3 euler = body.EulerAngles();
    // The reference pose stays put while the car counts as still, so slow creep adds up. At 0.04 m
    // per frame, two frames are still and the third, at 0.12 m, resets the timer and wakes the
    // replication.
    if (engine::Length(euler - lastRotation) < stillDistance &&
        engine::Length(position - lastPosition) < stillDistance) {
        sleepTime += engine::Time::Delta();
        SetReplicating(sleepTime < sleepAfter);
    } else {
        sleepTime = 0;
        lastPosition = position;
        lastRotation = euler;
        SetReplicating(true);
    }
}

void NetworkTransformSync::Teleport(const engine::Vector3& position, const engine::Quaternion& rotation) {
    if (nt)
        nt->Teleport(position, rotation);
    else
        GetTransform().SetPose(position, rotation);
    // A share of 1 also drops the velocity lead, so the body does not overshoot the new pose.
    SyncPosition(1);
}

void NetworkTransformSync::SyncPosition(float share) {
    if (!Car)
        return;
    engine::Transform& body = Car->GetTransform();
    const float v = std::clamp(share, 0.f, 1.f);
    // With a step of 0.02 s, a body at 0 m, a received pose at 10 m and a velocity of 20 m/s, the
    // target is 10.4 m, and a share of 0.1 moves the body 1.04 m.
    const float ahead = share == 1 ? 0.f : engine::Time::FixedDelta();
    const auto values = Car->GetComponent<GameplayValueCache>();
    const engine::Vector3 velocity = values ? values->Velocity : engine::Vector3(0);
    const engine::Vector3 from = body.Position();
    const engine::Vector3 target = GetTransform().Position() + velocity * ahead;
    const engine::Vector3 position = Offset + from + (target - from) * v;
    const engine::Quaternion rotation = engine::Lerp(body.Rotation(), GetTransform().Rotation(), v);
    body.SetPose(position, rotation);
}

void NetworkTransformSync::Describe(engine::TypeBuilder<NetworkTransformSync>& type) {
    type.Base<engine::Component>();
    type.Field("Car", &NetworkTransformSync::Car);
    type.Field("CheapMode", &NetworkTransformSync::cheapMode);
    type.Field("Offset", &NetworkTransformSync::Offset);
    type.Command("SyncPosition", &NetworkTransformSync::SyncPosition);
    type.Command("SetCheapMode", &NetworkTransformSync::SetCheapMode);
    type.Command("ForceActive", &NetworkTransformSync::ForceActive);
}

} // namespace holdvane
