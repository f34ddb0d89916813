/*
 * Turns pointer input into rotation of the shown garage car. The pointer handlers record the drag
 * step, the press flags and the release time, and OnFrame picks one of three phases from them. A
 * step left in dragDelta comes first, whether the finger drags or the spin is fading; then
 * wasPressed holds the car at rest; the slow turn runs once both are clear. Swipe and slow turn
 * both go through Turn, which decides whether the platform, the car or both are rotated.
 */
#include "garage/screens/garage_vehicle_swipe_rotation.h"

#include "engine/core/time.h"
#include "engine/math/quaternion.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "garage/cars/car_settings_handler.h"
#include "garage/scene/garage_manager.h"
#include "garage/scene/garage_vehicle.h"
#include "garage/screens/car_upgrade_ui.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace holdvane {

using engine::Ref;

namespace {

bool IsBelow(const engine::Transform& child, const engine::Transform& ancestor) {
    // The walk starts at the parent, so a transform does not count as below itself.
    for (Ref<engine::Transform> at = child.Parent(); at; at = at->Parent())
        if (at.Get() == &ancestor)
            return true;
    return false;
}

/// Degrees about the up axis from the world's forward to the car's.
float HeadingOf(const GarageVehicle& car) {
    const engine::Vector3 forward = car.GetTransform().Rotation() * engine::Vector3(0, 0, 1);
    // With x first and z second, a car facing +z has heading 0 and one facing +x has 90.
    return glm::degrees(std::atan2(forward.x, forward.z));
}

} // namespace

void GarageVehicleSwipeRotation::OnPointerDown(engine::PointerEventData& data) {
    if (const Ref<GarageVehicle> car = CarSettingsHandler::CurrentGarageVehicle()) {
        startEulers = car->GetTransform().LocalEulerAngles();
        touchHeading = HeadingOf(*car);
    }
    isPressed = true;
    // Drops what is left of an earlier swipe, so a touch stops a car that is still spinning.
    dragDelta = engine::Vector2(0);
    CarUpgradeUI::OnCloseAll();
    wasPressed = true;
    startPosition = currentTouchPosition = data.position;
}

void GarageVehicleSwipeRotation::OnDrag(engine::PointerEventData& data) {
    // Old minus new: a finger going from x 100 to 110 gives -10, which at a swipeSpeed of 0.2 is a
    // turn of -2 degrees.
    dragDelta = currentTouchPosition - data.position;
    currentTouchPosition = data.position;
}

void GarageVehicleSwipeRotation::OnPointerUp(engine::PointerEventData&) {
    isPressed = false;
    releastTime = engine::Time::UnscaledNow();
    currentRotationSpeed = 0;
}

void GarageVehicleSwipeRotation::OnCarChanged(GarageVehicle& vehicle) {
    if (vehicle.vehicleType == lastCar)
        return;
    // Ends the rest owed to the last touch, which would otherwise hold the new car still too.
    wasPressed = false;
    currentRotationSpeed = 0;
    lastCar = vehicle.vehicleType;
}

float GarageVehicleSwipeRotation::TurnSinceTouch() const {
    const Ref<GarageVehicle> car = CarSettingsHandler::CurrentGarageVehicle();
    if (!car || !touchHeading)
        return 0;
    // The remainder takes the short way round: from heading 170 to -170 the difference is -340,
    // and the result 20.
    return std::remainder(HeadingOf(*car) - *touchHeading, 360.f);
}

void GarageVehicleSwipeRotation::OnFrame() {
    const bool shown = static_cast<bool>(CarSettingsHandler::CurrentGarageVehicle());
    if (glm::length(dragDelta) > std::numeric_limits<float>::min()) {
        if (!isPressed) {
            // The fade counts frames, not seconds: a step of 10 pixels falls below 0.01 after 135
            // frames and is then set to zero, which lets the later phases run.
            dragDelta *= Inertia;
            if (glm::length(dragDelta) < 0.01f)
                dragDelta = engine::Vector2(0);
        }
        distance = dragDelta.x * swipeSpeed;
        if (shown)
            Turn(distance);
        return;
    }
    // The slow turn is not reported here, so Distance() is 0 in every frame without a swipe step.
    distance = 0;
    if (wasPressed) {
        // The rest is measured from the finger's lift, so the time the spin takes to fade is part
        // of it.
        if (engine::Time::UnscaledNow() - releastTime > RestAfterRelease && !isPressed)
            wasPressed = false;
        return;
    }
    if (!shown)
        return;
    // Closes a twentieth of the gap each frame: from standing towards 1 the speed goes 0.05,
    // 0.0975 and so on, without a jerk.
    currentRotationSpeed += (automaticRotationSpeed - currentRotationSpeed) * 0.05f;
    Turn(currentRotationSpeed);
}

void GarageVehicleSwipeRotation::Turn(float degrees) {
    const Ref<GarageVehicle> car = CarSettingsHandler::CurrentGarageVehicle();
    const Ref<GarageManager> manager = GarageManager::Instance();
    const Ref<engine::Transform> platform = manager ? manager->carPlatform : Ref<engine::Transform>{};
    if (platform)
        platform->Rotate(engine::Vector3(0, 1, 0), degrees, engine::Space::Local);
    // A car standing on the platform turns with it; one standing apart turns by itself.
    if (car && (!platform || !IsBelow(car->GetTransform(), *platform)))
        car->GetTransform().Rotate(engine::Vector3(0, 1, 0), degrees, engine::Space::Local);
}

engine::Routine GarageVehicleSwipeRotation::RotateToDefault() {
    const Ref<GarageVehicle> car = CarSettingsHandler::CurrentGarageVehicle();
    if (!car)
        co_return;
    const engine::Quaternion from = car->GetTransform().Rotation();
    for (float t = 0; t < 1;) {
        t = std::min(1.f, t + 4 * engine::Time::Delta());
        // The car may have been destroyed while the routine waited for the frame, so the reference
        // is tested again before each use.
        if (!car)
            co_return;
        car->GetTransform().SetRotation(engine::Slerp(from, engine::FromEuler(GarageVehicle::defaultWorldEulers), t));
        co_await engine::NextFrame();
    }
}

void GarageVehicleSwipeRotation::OnStart() {
    // The area lies in the garage's screen, which is made with the interface before the garage scene.
    GarageManager::FollowShownCar(this, &GarageVehicleSwipeRotation::OnCarChanged);
}

void GarageVehicleSwipeRotation::OnDestroy() {
    GarageManager::StopFollowingShownCar(this);
}

void GarageVehicleSwipeRotation::Describe(engine::TypeBuilder<GarageVehicleSwipeRotation>& type) {
    type.Base<engine::Component>();
    type.Field("swipeSpeed", &GarageVehicleSwipeRotation::swipeSpeed);
    type.Field("automaticRotationSpeed", &GarageVehicleSwipeRotation::automaticRotationSpeed);
    type.Command("Distance", &GarageVehicleSwipeRotation::Distance);
    type.Command("WasPressed", &GarageVehicleSwipeRotation::WasPressed);
    type.Command("CurrentRotationSpeed", &GarageVehicleSwipeRotation::CurrentRotationSpeed);
    type.Command("TurnSinceTouch", &GarageVehicleSwipeRotation::TurnSinceTouch);
}

} // namespace holdvane
