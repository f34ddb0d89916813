#pragma once

namespace engine {
template <class T>
class TypeBuilder;
}

#include "app/persistence/resources_data_manager.h"
#include "level/serializable_transform_element.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace holdvane {

enum class RelativeCameraPosition : std::int32_t;

/// The part of a car that an outside camera setting looks at.
enum class CameraTarget : std::int32_t {
    Cabin = 0,
    Trailer = 1,
    SensorCenter = 2,
    SensorFront = 3,
    SensorBack = 4,
    SensorLeft = 5,
    SensorRight = 6,
    BusStop = 7,
    SensorBonnet = 8,
};

/// Where the chase camera stands for one of a car's outside views.
struct OutsideCameraSetting {
    RelativeCameraPosition RelativePosition{1};
    float YawAngle = 0;    ///< degrees
    float Distance = 34;   ///< m
    float PitchAngle = 19; ///< degrees
    CameraTarget Target = CameraTarget::SensorCenter;

    static void Describe(engine::TypeBuilder<OutsideCameraSetting>& type);
};

/// Where the in-car camera and its mirrors sit in a car, in the car's own space.
struct CabCameraPlacement {
    TransformValue CabSensorOffset;
    TransformValue MirrorPlacement;       ///< the right mirror; the left one is its reflection
    TransformValue MirrorPlacementMiddle; ///< the rear-view mirror

    static void Describe(engine::TypeBuilder<CabCameraPlacement>& type);
};

/// How the current car is filmed, from outside and from the cabin.
struct CarCameraSettings {
    std::vector<OutsideCameraSetting> OutsideCameraPositions;
    float OutsideMaxDistance = 40; ///< m
    bool UseMirrors = false;
    bool UseMiddleMirror = false;
    holdvane::CabCameraPlacement CabCameraPlacement;

    /// Behind, in front, at either side and on the bonnet.
    static CarCameraSettings Defaults();
    static void Describe(engine::TypeBuilder<CarCameraSettings>& type);
};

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
    CarCameraSettings CameraSettings = CarCameraSettings::Defaults();

    static void Describe(engine::TypeBuilder<VehicleSettings>& type);
};

/// The settings of the car that the player drives now, from the document
/// "VehicleSettings/<vehicle>_<difficulty>_VehicleSettings" loaded with each level.
class VehicleSettingsManager : public XMLResourcesDataManager {
public:
    static constexpr std::string_view PathInResources = "VehicleSettings/";
    static constexpr std::string_view DataFileName = "VehicleSettings";

    static VehicleSettingsManager& Instance();

    /// A missing document falls back to the default difficulty's and then to the built-in defaults.
    const VehicleSettings& LoadVehicleSettings(const std::string& gameDifficulty, const std::string& vehicleType);
    /// Without `loadBackup` a missing document leaves the current settings as they were and gives null.
    std::shared_ptr<VehicleSettings> LoadVehicleSettings(const std::string& gameDifficulty,
                                                         const std::string& vehicleType, bool loadBackup);
    /// An empty difficulty stands for "Normal".
    static std::string CreateSettingsPath(const std::string& gameDifficulty, const std::string& vehicleType);

    VehicleSettings CurrentVehicleSettings;
};

} // namespace holdvane
