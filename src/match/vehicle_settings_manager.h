#pragma once

namespace engine {
template <class T>
class TypeBuilder;
}

#include "app/persistence/resources_data_manager.h"
#include "engine/core/ref.h"
#include "level/serializable_transform_element.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class SceneObject;
}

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

    /// Behind the car, 34 m off and 19 degrees up, looking at its centre.
    OutsideCameraSetting() = default;
    /// The view that `position` names: straight down from above for the centre, else at its own angle round the car.
    explicit OutsideCameraSetting(RelativeCameraPosition position);
    /// Yaw, distance and target only; the height and pitch given are not taken.
    OutsideCameraSetting(float yaw, float distance, float height, float pitch, CameraTarget target);
    OutsideCameraSetting(RelativeCameraPosition position, float yaw, float distance, float pitch, CameraTarget target)
        : RelativePosition(position), YawAngle(yaw), Distance(distance), PitchAngle(pitch), Target(target) {}

    /// Degrees round the car, positive to its left: behind 0, in front 180, left 90, right -90, and the corners
    /// between them.
    static float GenerateYawAngle(RelativeCameraPosition position);
    /// Any bit of `flag` set in `flags`.
    static bool IsFlagSet(RelativeCameraPosition flags, RelativeCameraPosition flag);

    static void Describe(engine::TypeBuilder<OutsideCameraSetting>& type);
};

/// Where the in-car camera and its mirrors sit in a car, in the car's own space.
struct CabCameraPlacement {
    TransformValue CabSensorOffset{{0, 0.8f, 3}, {0, 0, 0}, {1, 1, 1}};
    /// The right mirror; the left one is its reflection.
    TransformValue MirrorPlacement{{1.5f, 0.5f, 2}, {15, 180, 0}, {1, 1, 1}};
    /// The rear-view mirror.
    TransformValue MirrorPlacementMiddle{{1.5f, 0.5f, 2}, {15, 180, 0}, {1, 1, 1}};
    /// Kept with the document; the left mirror is placed by reflecting the right one.
    std::optional<TransformValue> MirrorPlacementLeft;

    static void Describe(engine::TypeBuilder<CabCameraPlacement>& type);
};

/// How the current car is filmed, from outside and from the cabin.
struct CarCameraSettings {
    std::vector<OutsideCameraSetting> OutsideCameraPositions;
    float OutsideMinDistance = 10;  ///< m; kept with the document, the car's size sets the nearest distance
    float OutsideMaxDistance = 100; ///< m
    bool UseMirrors = true;
    bool UseMiddleMirror = false;
    holdvane::CabCameraPlacement CabCameraPlacement;

    /// One view for every relative position, in the order of their values, each at its own default. The game's
    /// cars bring their own views in their settings documents.
    static CarCameraSettings Defaults();
    static void Describe(engine::TypeBuilder<CarCameraSettings>& type);
};

/// How the current car steers.
struct VehicleSteeringSettings {
    /// The share by which the steering sensitivity may differ from the car's own, either way.
    float SteerTimeDeviation = 0.5f;
    int MaxSteeringWheelRotation = 540; ///< degrees; kept with the document
    bool ManualReverse = false;

    static void Describe(engine::TypeBuilder<VehicleSteeringSettings>& type);
};

/// Whether a car's body is hidden when the camera comes near; kept with a car's settings, nothing acts on it.
struct MeshHiding {
    bool enableMeshHiding = false;
    float MeshHideDistance = 0.5f; ///< m
    engine::Ref<engine::SceneObject> meshObject;
    bool hideAllChildMesh = true;

    static void Describe(engine::TypeBuilder<MeshHiding>& type);
};

struct VehicleSettingsData {
    VehicleSteeringSettings SteeringSettings;
    CarCameraSettings CameraSettings = CarCameraSettings::Defaults();

    static void Describe(engine::TypeBuilder<VehicleSettingsData>& type);
};

/// The settings of the car that the player drives now, from the document
/// "VehicleSettings/<vehicle>_<difficulty>_VehicleSettings" loaded with each level.
class VehicleSettingsManager : public XMLResourcesDataManager {
public:
    static constexpr std::string_view PathInResources = "VehicleSettings/";
    static constexpr std::string_view DataFileName = "VehicleSettings";

    static VehicleSettingsManager& Instance();

    /// A missing document falls back to the default difficulty's and then to the built-in defaults.
    const VehicleSettingsData& LoadVehicleSettings(const std::string& gameDifficulty, const std::string& vehicleType);
    /// Without `loadBackup` a missing document leaves the current settings as they were and gives null.
    std::shared_ptr<VehicleSettingsData> LoadVehicleSettings(const std::string& gameDifficulty,
                                                             const std::string& vehicleType, bool loadBackup);
    /// An empty difficulty stands for "Normal".
    static std::string CreateSettingsPath(const std::string& gameDifficulty, const std::string& vehicleType);

    VehicleSettingsData CurrentVehicleSettings;
};

} // namespace holdvane
