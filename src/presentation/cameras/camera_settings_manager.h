#pragma once

#include "engine/core/event.h"
#include "engine/core/ref.h"
#include "match/vehicle_settings_manager.h"
#include "vehicle/car_proximity_sensor.h"

#include <functional>

namespace engine {
class Camera;
class Transform;
} // namespace engine

namespace holdvane {

class CarCameras;
class GameManager;

/// The one place that knows how the player's car is viewed: from outside, by one of the car's outside settings or
/// freely, or from the cabin. It places the chase camera from the loaded car's settings and announces every change
/// of view. One lives for the whole process; its view survives from match to match.
class CameraSettingsManager : public engine::Tracked {
public:
    enum class CameraType : std::int32_t { Outside = 0, Cabin = 1 };

    static CameraSettingsManager& Instance();

    /// The chase camera; the audio listener moves onto it.
    void RegisterCarCam(CarCameras& carCamera);
    void RegisterCabinCam(engine::Ref<engine::Camera> camera) { cabCamera = camera; }

    /// View type and position at once, as the view button of the match does.
    void ChangeCamera(CameraType type, RelativeCameraPosition position);
    /// An outside view of the car's settings, or free mode.
    void SetCameraPosition(RelativeCameraPosition position);
    void SetCameraType(CameraType type);
    void ChangeCameraType(const OutsideCameraSetting& setting);
    void SetCameraParameters(const OutsideCameraSetting& setting);
    /// Applies a setting without announcing it.
    void ForceCameraPosition(const OutsideCameraSetting& setting);
    /// The chase camera orbits the car's centre at the angles the player drags it to.
    void SetFreeMoveMode();
    /// Films the active bus stop from its own camera point at its own angles, keeping the chase camera's view in
    /// `LastOutsideCameraSettings`; nothing without a chase camera or an active bus stop.
    void SetCameraForBusStop();
    engine::Ref<engine::Transform> SelectCameraTarget(CameraTarget camTarget) const;
    engine::Ref<engine::Camera> GetCurrentCamera() const;

    const engine::Ref<CarCameras>& CarCamera() const { return carCamera; }
    const engine::Ref<engine::Camera>& CabCamera() const { return cabCamera; }
    CameraType CurrentCamType() const { return currentType; }
    RelativeCameraPosition CurrentCameraPosition() const { return currentPosition; }
    bool BlockTopView = false;
    OutsideCameraSetting LastOutsideCameraSettings;

    engine::Event<RelativeCameraPosition, CameraType> CameraPositionChanged;
    /// Told every assignment of the view type, also to the same value.
    engine::Event<CameraType> CameraTypeChanged;

private:
    CameraSettingsManager();
    void Init(GameManager& match);
    void OnFirstVehicle();
    /// Limits the chase distance to the loaded car's size and films it from behind.
    void ApplyVehicleSettings();
    void AssignType(CameraType type);

    RelativeCameraPosition currentPosition = RelativeCameraPosition::Back;
    CameraType currentType = CameraType::Outside;
    engine::Ref<CarCameras> carCamera;
    engine::Ref<engine::Camera> cabCamera;
    engine::Ref<GameManager> subscribedMatch;
};

} // namespace holdvane
