/*
 * Ties one car wheel to this attachment by making the wheel, and its collider if there is one,
 * children of it at start. From then on the attachment's active state decides whether the fixed
 * wheel shows, and PopWheel swaps in a separate loose wheel from the car. Later calls depend on
 * what OnStart found: without a car or a wheel, popping and transfers do nothing to the wheel.
 */
#include "voxel/objects/attachments/wheel_attachment.h"

#include "engine/physics/rigidbody.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "vehicle/damage/car_voxel_collision.h"
#include "vehicle/wheels/wheel.h"

#include <limits>

namespace holdvane {

void WheelAttachment::OnStart() {
    carCollision = GetComponentInParent<CarVoxelCollision>();
    if (!carCollision)
        return;
    const engine::Vector3 own = GetTransform().Position();
    float nearest = std::numeric_limits<float>::max();
    // Empty slots are skipped but still counted, because the winning index is also used for
    // `wheelColliders` and `poppedWheels`. On equal distances the lower index wins.
    for (std::size_t i = 0; i < carCollision->wheels.size(); ++i) {
        if (!carCollision->wheels[i])
            continue;
        const float distance = engine::Distance(carCollision->wheels[i]->GetTransform().Position(), own);
        if (distance < nearest) {
            nearest = distance;
            closestIndex = static_cast<int>(i);
        }
    }
    if (closestIndex < 0)
        return;
    const auto index = static_cast<std::size_t>(closestIndex);
    wheel = carCollision->wheels[index];
    wheelTransform = engine::Ref<engine::Transform>(&wheel->GetTransform());
    if (index < carCollision->wheelColliders.size())
        collider = carCollision->wheelColliders[index];
    if (index < carCollision->poppedWheels.size())
        detachedVisual = carCollision->poppedWheels[index];
    // The parent and local pose are recorded here so that OnTransferedBack can put the attachment,
    // with the wheel under it, back in the same place on the car.
    originalParent = GetTransform().Parent();
    const engine::Ref<engine::Transform> self(&GetTransform());
    if (collider)
        collider->SetParent(self, engine::Keep::WorldPose);
    wheelTransform->SetParent(self, engine::Keep::WorldPose);
    originalPosition = GetTransform().LocalPosition();
    originalRotation = GetTransform().LocalRotation();
}

void WheelAttachment::StateChanged(bool value) {
    if (!value) {
        PopWheel();
        return;
    }
    Object().SetActive(true);
    if (detachedVisual)
        detachedVisual->SetActive(false);
}

void WheelAttachment::PopWheel() {
    if (!carCollision || closestIndex < 0)
        return;
    const auto index = static_cast<std::size_t>(closestIndex);
    if (index < carCollision->poppedWheels.size())
        detachedVisual = carCollision->poppedWheels[index];
    if (wheel) {
        wheel->onGroundDown = false;
        wheel->slipAngle = 0;
        wheel->isDetached = true;
    }
    // The loose wheel takes over the pose of the fixed one before it is shown, so the swap happens
    // on the spot.
    if (detachedVisual && wheelTransform) {
        detachedVisual->GetTransform().SetPosition(wheelTransform->Position());
        detachedVisual->GetTransform().SetRotation(wheelTransform->Rotation());
    }
    Object().SetActive(false);
    if (!detachedVisual)
        return;
    detachedVisual->SetActive(true);
    detachedVisual->GetTransform().SetParent({}, engine::Keep::WorldPose);
    if (const auto body = detachedVisual->GetComponent<engine::Rigidbody>()) {
        if (carCollision->myRigid)
            body->SetAngularVelocity(carCollision->myRigid->AngularVelocity());
        // The impulse follows the loose wheel's own motion plus an upward kick: a velocity of (2,
        // 0, 0) gives (6, 7, 0).
        body->AddForce(3.f * body->Velocity() + engine::Vector3(0, 7, 0), engine::ForceMode::Impulse);
    }
}

void WheelAttachment::OnTransfered() {
    if (wheel)
        wheel->SetEnabled(false);
}

void WheelAttachment::OnTransferedBack() {
    if (!wheel)
        return;
    GetTransform().SetParent(originalParent, engine::Keep::LocalPose);
    GetTransform().SetLocalPosition(originalPosition);
    GetTransform().SetLocalRotation(originalRotation);
    wheel->SetEnabled(true);
}

void WheelAttachment::OnDestroy() {
    OnDestroyCallback.Raise(*this);
    OnDestroyCallback2.Raise(*this);
}

void WheelAttachment::Describe(engine::TypeBuilder<WheelAttachment>& type) {
    type.Base<engine::Component>();
    type.Field("closestIndex", &WheelAttachment::closestIndex);
}

} // namespace holdvane
