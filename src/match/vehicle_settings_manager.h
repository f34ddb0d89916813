#pragma once

namespace engine {
template <class T>
class TypeBuilder;
}

namespace holdvane {

/// How the current car steers.
struct VehicleSteeringSettings {
    /// The share by which the steering sensitivity may differ from the car's own, either way.
    float SteerTimeDeviation = 0.5f;
    int MaxSteeringWheelRotation = 450; ///< degrees
    bool ManualReverse = false;

    static void Describe(engine::TypeBuilder<VehicleSteeringSettings>& type);
};

struct VehicleSettings {
    VehicleSteeringSettings SteeringSettings;

    static void Describe(engine::TypeBuilder<VehicleSettings>& type);
};

/// The settings of the car that the player drives now.
class VehicleSettingsManager {
public:
    static VehicleSettingsManager& Instance();

    VehicleSettings CurrentVehicleSettings;
};

} // namespace holdvane
