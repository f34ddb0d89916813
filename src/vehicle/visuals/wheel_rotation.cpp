/*
 * Animates a car's wheels from its observed motion instead of from wheel physics. AssignWheels
 * sorts the given wheels into steering ones, spinning models and Wheel components, and switches
 * those components off until EnableWheelsControl. Each frame SetWheelPosition compares the body's
 * pose with the one kept from the frame before to find direction and turn, and takes the speeds
 * from the velocity provider. The pose is stored last, ready for the next frame.
 */
#include "vehicle/visuals/wheel_rotation.h"

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "vehicle/velocity_providers.h"
#include "vehicle/wheels/wheel.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <numbers>

namespace holdvane {

namespace {

/// 0 for a value that is not a number.
float OrZero(float value) {
    return std::isnan(value) ? 0.f : value;
}

} // namespace

void WheelRotation::AssignWheels(std::span<const engine::Ref<engine::Transform>> wheels, bool forceWheelChange) {
    // A two-wheeled body has no steering to show.
    if (wheels.size() <= 2)
        return;
    // A repeated assignment replaces these lists, while rotatingWheels is left alone here and
    // decided at the end.
    steeringCandidates.clear();
    wheelControllers.clear();
    allWheels.clear();
    for (const auto& wheel : wheels) {
        if (!wheel)
            continue;
        // In the car's space z points ahead: a wheel at 1.2 steers, one at -1.3 does not. Without
        // a car body the wheel's own local position is used.
        const engine::Vector3 local =
            carTransform ? carTransform->InverseTransformPoint(wheel->Position()) : wheel->LocalPosition();
        if (local.z > 0)
            steeringCandidates.push_back(wheel);
        if (const auto controller = wheel->Object().GetComponent<Wheel>())
            wheelControllers.push_back(controller);
        if (wheel->ChildCount() > 0)
            allWheels.emplace_back(&wheel->Child(0));
    }
    TakeWheelControllers();
    if (forceWheelChange || rotatingWheels.empty())
        rotatingWheels = steeringCandidates;
}

void WheelRotation::TakeWheelControllers() {
    for (const auto& controller : wheelControllers) {
        if (!controller)
            continue;
        try {
            // The values are filled in before the wheel goes off. One that throws is logged, and
            // the loop carries on with the rest.
            controller->InitValues();
            controller->SetEnabled(false);
        } catch (const std::exception& error) {
            engine::LogError("ERROR initializing remote cars wheel: {}", error.what());
        }
    }
}

void WheelRotation::EnableWheelsControl() {
    for (const auto& controller : wheelControllers)
        if (controller)
            controller->SetEnabled(true);
}

void WheelRotation::OnEnable() {
    getVelocity = IGetVelocity::Find(Object());
    if (carTransform) {
        // Starting from the present pose keeps the first frame after enabling from seeing a jump.
        carPreviousPos = carTransform->Position();
        lastForward = carTransform->Forward();
    }
    TakeWheelControllers();
}

void WheelRotation::OnFrame() {
    if (carTransform)
        SetWheelPosition();
}

void WheelRotation::SetWheelPosition() {
    if (!carTransform)
        return;
    const engine::Vector3 position = carTransform->Position();
    const engine::Vector3 moved = position - carPreviousPos;
    const float distance = engine::Length(moved);
    // A car that has not moved has no direction, and dividing by its zero distance would give NaN.
    const engine::Vector3 direction = distance > 0 ? moved / distance : engine::Vector3(0);
    dot = engine::Dot(carTransform->Forward(), direction) > 0 ? 1.f : -1.f;
    const engine::Vector3 velocity = getVelocity ? getVelocity->GetVelocity() : engine::Vector3(0);
    const engine::Vector3 angular = getVelocity ? getVelocity->GetAngularVelocity() : engine::Vector3(0);
    xRotation = OrZero(engine::Length(velocity) / wheelRadius * dot);
    float side = OrZero(engine::Length(angular) * 180 / std::numbers::pi_v<float>);
    // If the old forward leans towards the new right, the car has turned left, which is a negative
    // angle here.
    if (engine::Dot(carTransform->Right(), lastForward) > 0)
        side = -side;
    // At 60 frames a second this closes 20 / 60, a third of the gap, per frame. The upper limit
    // keeps a long frame from overshooting the target.
    const float ease = std::clamp(engine::Time::Delta() * steerSpeed, 0.f, 1.f);
    yRotation = dot * (yRotation + (std::clamp(side, -maxTurnAngle, maxTurnAngle) - yRotation) * ease);
    for (const auto& model : allWheels)
        if (model)
            model->Rotate(engine::Vector3(1, 0, 0), xRotation);
    for (const auto& wheel : rotatingWheels)
        if (wheel)
            wheel->SetLocalEulerAngles({0, yRotation, 0});
    lastForward = carTransform->Forward();
    carPreviousPos = position;
}

void WheelRotation::Describe(engine::TypeBuilder<WheelRotation>& type) {
    type.Base<engine::Component>();
    type.Field("carTransform", &WheelRotation::carTransform);
    type.Field("wheelRadius", &WheelRotation::wheelRadius);
    type.Field("maxTurnAngle", &WheelRotation::maxTurnAngle);
    type.Field("steerSpeed", &WheelRotation::steerSpeed);
    type.Field("xRotation", &WheelRotation::xRotation);
    type.Field("yRotation", &WheelRotation::yRotation);
    type.Field("dot", &WheelRotation::dot);
}

} // namespace holdvane
