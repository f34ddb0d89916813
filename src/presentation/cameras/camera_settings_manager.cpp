/*
 * Decides which camera shows the player's vehicle and from where. A loaded vehicle leads to
 * ApplyVehicleSettings, which fits the chase camera's distance limits to the vehicle and selects
 * the Back view; this needs a camera handed over through RegisterCarCam beforehand. View changes
 * look up a preset in the current vehicle's settings, write it to the chase camera and tell
 * listeners through two events, one for the type and one for the position.
 */
#include "presentation/cameras/camera_settings_manager.h"

#include "engine/core/log.h"
#include "engine/render/camera.h"
#include "engine/render/renderer.h"
#include "engine/scene/scene_object.h"
#include "framework/core/core.h"
#include "match/game_manager.h"
#include "match/waypoints/waypoint.h"
#include "match/waypoints/waypoint_manager.h"
#include "presentation/audio/dynamic_audio_listener_service.h"
#include "presentation/cameras/car_cameras.h"
#include "vehicle/vehicle.h"

#include <cmath>

namespace holdvane {

using Position = RelativeCameraPosition;

// Built on the first call, and only from then on does it listen for matches.
CameraSettingsManager& CameraSettingsManager::Instance() {
    static CameraSettingsManager manager;
    return manager;
}

// Covers both orders of creation: a match that starts later arrives through the event, one that
// already runs is taken up here.
CameraSettingsManager::CameraSettingsManager() {
    GameManager::InstanceInit.Add(this, &CameraSettingsManager::Init);
    if (const auto match = GameManager::Instance())
        Init(*match);
}

void CameraSettingsManager::Init(GameManager& match) {
    // A second call for the same match would otherwise subscribe OnFirstVehicle again and reset
    // the saved view.
    if (subscribedMatch.Get() == &match)
        return;
    subscribedMatch = match;
    match.VehicleLoaded.Remove(this, &CameraSettingsManager::ApplyVehicleSettings);
    match.VehicleLoaded.Add(this, &CameraSettingsManager::OnFirstVehicle);
    LastOutsideCameraSettings = OutsideCameraSetting{};
}

// Runs once per match, then hands the subscription over to ApplyVehicleSettings, which handles the
// vehicles loaded after the first.
void CameraSettingsManager::OnFirstVehicle() {
    if (!subscribedMatch)
        return;
    subscribedMatch->VehicleLoaded.Remove(this, &CameraSettingsManager::OnFirstVehicle);
    ApplyVehicleSettings();
    subscribedMatch->VehicleLoaded.Add(this, &CameraSettingsManager::ApplyVehicleSettings);
}

void CameraSettingsManager::ApplyVehicleSettings() {
    const auto match = GameManager::Instance();
    if (!carCamera || !match || !match->Vehicle())
        return;
    // The chase camera keeps out of the car: no nearer than the diagonal of its two largest half-extents.
    engine::Vector3 extents;
    // The first renderer sets the box outright; merging it with the initial corners could stretch
    // the box to a point that is not on the car.
    bool any = false;
    engine::Vector3 low, high;
    for (const auto& renderer : match->Vehicle()->GetComponentsInChildren<engine::Renderer>()) {
        const engine::Vector3 c = renderer->WorldBoundsCenter(), e = renderer->WorldBoundsExtents();
        low = any ? glm::min(low, c - e) : c - e;
        high = any ? glm::max(high, c + e) : c + e;
        any = true;
    }
    if (any)
        extents = (high - low) * 0.5f;
    float parts[3] = {extents.x, extents.y, extents.z};
    // Sorting makes the result independent of which axis the car is long on. Half-extents of 1,
    // 0.75 and 2.4 leave 1 and 2.4 as the largest, so the minimum distance is 2.6 + 0.5 = 3.1.
    std::sort(std::begin(parts), std::end(parts));
    carCamera->distanceMin = std::sqrt(parts[1] * parts[1] + parts[2] * parts[2]) + 0.5f;
    carCamera->distanceMax =
        VehicleSettingsManager::Instance().CurrentVehicleSettings.CameraSettings.OutsideMaxDistance;
    ChangeCamera(CameraType::Outside, Position::Back);
    // Comes last, once the limits and the Back view have been written, so that it works from the
    // new values.
    carCamera->SetInPlaceImmediately();
}

void CameraSettingsManager::RegisterCarCam(CarCameras& camera) {
    carCamera = camera;
    if (const auto listener = Velmoran::Core::GetModule<Velmoran::DynamicAudioListener>())
        listener->BindToObject(camera.Object());
}

// Raises the event even when the type stays the same. One ChangeCamera to Outside with a preset
// for the position raises it five times, so listeners have to cope with repeats.
void CameraSettingsManager::AssignType(CameraType type) {
    currentType = type;
    CameraTypeChanged.Raise(type);
}

// The position is stored before the first event goes out, so a listener that reads it back finds
// the one requested. Types other than Outside skip the presets and leave the chase camera's angles
// and distance alone.
void CameraSettingsManager::ChangeCamera(CameraType type, Position position) {
    currentPosition = position;
    AssignType(type);
    SetCameraType(currentType);
    if (type == CameraType::Outside) {
        // Applied twice over, so that a free view first returns to the setting and then settles on it.
        SetCameraPosition(currentPosition);
        currentPosition = position;
        SetCameraType(CameraType::Outside);
        SetCameraPosition(currentPosition);
    }
    CameraPositionChanged.Raise(currentPosition, currentType);
}

// Types other than Cabin and Outside switch neither camera on or off. The type is recorded and
// announced in every case, even when the chase camera is absent and the error is logged.
void CameraSettingsManager::SetCameraType(CameraType type) {
    if (!carCamera || !carCamera->GetCamera())
        engine::LogError("CarCamera is null");
    else if (type == CameraType::Cabin || type == CameraType::Outside)
        carCamera->GetCamera()->SetEnabled(type == CameraType::Outside);
    // The in-car camera draws only in the in-car view, so that the two never draw the same frame.
    if (cabCamera && (type == CameraType::Cabin || type == CameraType::Outside))
        cabCamera->SetEnabled(type == CameraType::Cabin);
    AssignType(type);
}

void CameraSettingsManager::SetCameraPosition(Position position) {
    if (position == Position::Free) {
        SetFreeMoveMode();
        return;
    }
    // Stored before the lookup, so it holds the requested position even when the car has no preset
    // for it and the view stays put.
    currentPosition = position;
    const auto& settings = VehicleSettingsManager::Instance().CurrentVehicleSettings.CameraSettings;
    const auto found = std::find_if(settings.OutsideCameraPositions.begin(), settings.OutsideCameraPositions.end(),
                                    [&](const OutsideCameraSetting& s) { return s.RelativePosition == position; });
    // A car without a setting for this position keeps the view it has.
    if (found == settings.OutsideCameraPositions.end())
        return;
    // A copy, because the target is replaced: whatever the preset names, Bonnet aims at the bonnet
    // sensor and every other position at the centre one.
    OutsideCameraSetting setting = *found;
    setting.Target = position == Position::Bonnet ? CameraTarget::SensorBonnet : CameraTarget::SensorCenter;
    // This raises the position event before the new angles and distance are written, so its
    // listeners still see the old ones on the camera.
    ChangeCameraType(setting);
    SetCameraParameters(setting);
}

void CameraSettingsManager::ChangeCameraType(const OutsideCameraSetting& setting) {
    SetCameraType(CameraType::Outside);
    CameraPositionChanged.Raise(setting.RelativePosition, CameraType::Outside);
}

void CameraSettingsManager::SetCameraParameters(const OutsideCameraSetting& setting) {
    if (!carCamera)
        return;
    carCamera->yawAngle = setting.YawAngle;
    carCamera->distance = setting.Distance;
    carCamera->pitchAngle = setting.PitchAngle;
    carCamera->target = SelectCameraTarget(setting.Target);
    // Called after all four values are in place, so that it never sees a half-applied view.
    carCamera->OnDistanceChanged(true);
}

// Applies the given setting as it is, its own target included, without a preset lookup, without
// raising events and without switching cameras.
void CameraSettingsManager::ForceCameraPosition(const OutsideCameraSetting& setting) {
    currentPosition = setting.RelativePosition;
    SetCameraParameters(setting);
}

// Only the target changes, to the centre sensor; yaw, distance and pitch stay as they were.
void CameraSettingsManager::SetFreeMoveMode() {
    currentPosition = Position::Free;
    const auto match = GameManager::Instance();
    if (carCamera && match && match->Vehicle())
        carCamera->target = SelectCameraTarget(CameraTarget::SensorCenter);
    CameraPositionChanged.Raise(Position::Free, currentType);
}

void CameraSettingsManager::SetCameraForBusStop() {
    const auto waypoints = WaypointManager::Instance();
    // Any other kind of waypoint casts to null, and the view is then left alone.
    const auto* stop = waypoints ? dynamic_cast<const BusStop*>(waypoints->ActiveWaypoint().Get()) : nullptr;
    if (!carCamera || !stop)
        return;
    // The view in use has to be saved before the stop's values overwrite it. Only yaw, distance
    // and pitch are kept, not the target or the position.
    LastOutsideCameraSettings.YawAngle = carCamera->yawAngle;
    LastOutsideCameraSettings.Distance = carCamera->distance;
    LastOutsideCameraSettings.PitchAngle = carCamera->pitchAngle;
    carCamera->yawAngle = stop->busOutsideCameraYaw;
    carCamera->distance = stop->busOutsideCameraDistance;
    carCamera->pitchAngle = stop->busOutsideCameraPich;
    carCamera->target = SelectCameraTarget(CameraTarget::BusStop);
    carCamera->OnDistanceChanged(true);
}

// Empty only without a match or a vehicle. Otherwise a missing sensor, trailer or bus stop point
// falls back to the vehicle's own transform, as does Cabin.
engine::Ref<engine::Transform> CameraSettingsManager::SelectCameraTarget(CameraTarget camTarget) const {
    const auto match = GameManager::Instance();
    if (!match || !match->Vehicle())
        return {};
    Vehicle& vehicle = *match->Vehicle();
    const auto sensor = [&](Position position) -> engine::Ref<engine::Transform> {
        if (const auto found = vehicle.FindSensor(position))
            return found->GetTransform();
        return vehicle.GetTransform();
    };
    switch (camTarget) {
    case CameraTarget::SensorCenter: return sensor(Position::Center);
    case CameraTarget::SensorFront: return sensor(Position::Front);
    case CameraTarget::SensorBack: return sensor(Position::Back);
    case CameraTarget::SensorLeft: return sensor(Position::Left);
    case CameraTarget::SensorRight: return sensor(Position::Right);
    case CameraTarget::SensorBonnet: return sensor(Position::Bonnet);
    case CameraTarget::Trailer:
        if (const auto trailer = match->Trailer())
            return trailer->GetTransform();
        break;
    case CameraTarget::BusStop:
        if (const auto waypoints = WaypointManager::Instance())
            if (const auto* stop = dynamic_cast<const BusStop*>(waypoints->ActiveWaypoint().Get());
                stop && stop->CamPos())
                return stop->CamPos();
        break;
    case CameraTarget::Cabin: break;
    }
    return vehicle.GetTransform();
}

engine::Ref<engine::Camera> CameraSettingsManager::GetCurrentCamera() const {
    if (!carCamera || (currentType != CameraType::Outside && currentType != CameraType::Cabin))
        return {};
    return carCamera->GetCamera();
}

} // namespace holdvane
