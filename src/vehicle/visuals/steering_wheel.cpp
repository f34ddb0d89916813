/*
 * Adds the controller's steering to the angle the model had in OnStart, from that fixed rest angle
 * each frame, so the turn does not build up.
 */
#include "vehicle/visuals/steering_wheel.h"

#include "engine/reflect/type_builder.h"
#include "engine/scene/transform.h"
#include "vehicle/control/car_controller.h"

namespace holdvane {

void SteeringWheel::OnStart() {
    const engine::Vector3 angles = GetTransform().LocalEulerAngles();
    z = rotateAroundY ? angles.y : angles.z;
}

void SteeringWheel::OnFrame() {
    if (!carController)
        return;
    // The other two angles are read and written back unchanged, which keeps the tilt of the
    // steering column.
    engine::Vector3 angles = GetTransform().LocalEulerAngles();
    (rotateAroundY ? angles.y : angles.z) = z + maxSteeringAngle * carController->steering;
    GetTransform().SetLocalEulerAngles(angles);
}

void SteeringWheel::Describe(engine::TypeBuilder<SteeringWheel>& type) {
    type.Base<engine::Component>();
    type.Field("maxSteeringAngle", &SteeringWheel::maxSteeringAngle);
    type.Field("rotateAroundY", &SteeringWheel::rotateAroundY);
    type.Field("carController", &SteeringWheel::carController);
}

} // namespace holdvane
