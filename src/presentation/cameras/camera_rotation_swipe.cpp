/*
 * Keeps a follow target on the car and turns it a step further each frame towards a look
 * direction. Nothing moves until SetCar has supplied a car; it also gathers the components that
 * OnFrame reads for speed, wheel contact and slip. From these OnFrame picks the car's nose, its
 * direction of travel or a blend of both.
 */
#include "presentation/cameras/camera_rotation_swipe.h"

#include "engine/animation/virtual_camera.h"
#include "engine/core/time.h"
#include "engine/physics/rigidbody.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "presentation/cameras/virtual_camera_activator.h"
#include "vehicle/drift/drift_points_manager.h"
#include "vehicle/gameplay_value_cache.h"
#include "vehicle/stunts/stunt_check.h"
#include "vehicle/vehicle.h"

#include <cmath>

namespace holdvane {

using engine::Vector3;

engine::Ref<CameraRotationSwipe> CameraRotationSwipe::Instance() {
    if (!instance)
        instance = engine::Scenes::FindComponent<CameraRotationSwipe>();
    return instance;
}

void CameraRotationSwipe::SetCar(Vehicle& newCar) {
    car = newCar;
    body = newCar.GetComponentInParent<engine::Rigidbody>();
    values = newCar.GetComponentInParent<GameplayValueCache>();
    stunts = newCar.GetComponentInParent<StuntCheck>();
    drift = newCar.GetComponentInParent<DriftPointsManager>();
}

void CameraRotationSwipe::OnCreate() {
    instance = *this;
}

void CameraRotationSwipe::OnDestroy() {
    // Another component may have registered since, and its entry has to outlive this one.
    if (instance.Get() == this)
        instance = {};
    car = {};
    body = {};
    values = {};
    stunts = {};
    drift = {};
}

void CameraRotationSwipe::OnFrame() {
    if (!target || !transposer || !car)
        return;
    const engine::Transform& carTransform = car->GetTransform();
    Vector3 position = carTransform.Position();
    // Below the arena's floor the view hovers above it, watching the car fall.
    if (position.y <= VirtualCameraActivator::minY)
        position.y = VirtualCameraActivator::minY + 20;
    target->SetPosition(position);
    const Vector3 velocity = values ? values->Velocity : body ? body->Velocity() : Vector3{};
    const Vector3 forward = carTransform.Forward();
    const float horizontal = std::sqrt(velocity.x * velocity.x + velocity.z * velocity.z);
    // Only speed along the ground counts, so a car falling straight down keeps the view on its
    // nose. Dropping to 7 or below restarts the 0.65 s wait from zero.
    if (horizontal > 7 && !turnBackActive) {
        backDuration += engine::Time::Delta();
        if (backDuration < 0.65f) {
            lookTarget = forward;
        } else {
            // A car moving backwards gets -1, so the blend leans to its tail instead of its nose.
            dirSign = engine::Dot(velocity, forward) >= 0 ? 1.f : -1.f;
            const float speed = engine::Length(velocity);
            // The blend below has a weight of at least one half for slip from 0 up: with
            // driftFactor at 25, slip 0 gives 0.5 and slip 25 gives 1.
            const Vector3 n = speed < 0.00001f ? Vector3{} : velocity / speed;
            // In a drift the view turns part way back to the nose, the more the wheels slip.
            if (steerHelper && stunts && drift && stunts->groundedWheels >= 3 && driftFactor != 0)
                lookTarget = n + (forward * dirSign - n) * (drift->currentSlip * 0.5f / driftFactor + 0.5f);
            else
                lookTarget = n;
        }
    } else {
        lookTarget = forward;
        backDuration = 0;
    }
    const Vector3 current = target->Forward();
    // With rotationSpeed at 10, a 0.02 s frame covers a fifth of the way; the clamp keeps frames
    // over 0.1 s from overshooting.
    const Vector3 aim = engine::Lerp(current, lookTarget, std::clamp(engine::Time::Delta() * rotationSpeed, 0.f, 1.f));
    // Opposite directions can cancel out mid-blend, and without a direction the target keeps its
    // rotation.
    if (engine::SquaredLength(aim) > 1e-8f)
        target->SetRotation(engine::LookRotation(aim, engine::Axis::up));
}

void CameraRotationSwipe::Describe(engine::TypeBuilder<CameraRotationSwipe>& type) {
    type.Base<engine::Component>();
    type.Field("rotationSpeed", &CameraRotationSwipe::rotationSpeed);
    type.Field("steerHelper", &CameraRotationSwipe::steerHelper);
    type.Field("driftFactor", &CameraRotationSwipe::driftFactor);
}

} // namespace holdvane
