#pragma once

#include "vehicle/dynamics/car_dynamics.h"

#include <memory>

namespace engine {
class PhysicsMaterial;
}

namespace holdvane {

/// How a car drives on one kind of surface: its grip and rolling resistance, whether it leaves smoke and marks, and
/// the engine surface material that it stands for.
struct MyPhysicMaterial {
    std::shared_ptr<engine::PhysicsMaterial> physicMaterial;
    float grip = 1;
    float rollingFriction = 0.018f;
    float staticFriction = 1;
    bool isSkidSmoke = true;
    bool isSkidMark = true;
    bool isDirty = false;
    CarDynamics::SurfaceType surfaceType = CarDynamics::SurfaceType::track;

    static void Describe(engine::TypeBuilder<MyPhysicMaterial>& type);
};

} // namespace holdvane
