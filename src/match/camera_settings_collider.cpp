/*
 * Swaps the chase camera's limits for the zone's while a live car or the camera is inside, and
 * puts the kept values back afterwards. Trigger events maintain the two occupants, and OnFrame
 * catches cars that are wrecked or vanish without an exit event. A car acts at once, whereas the
 * camera's coming and going is confirmed after a short wait in a routine. All paths share isSaved:
 * a save may happen only while it is false and a restore only while it is true, or the kept values
 * would be lost or stale.
 */
#include "match/camera_settings_collider.h"

#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/layers.h"
#include "engine/scene/scene_object.h"
#include "match/game_manager.h"
#include "multiplayer/multiplayer_car_controller_voxel.h"
#include "presentation/cameras/camera_settings_manager.h"
#include "presentation/cameras/car_cameras.h"
#include "vehicle/car_proximity_sensor.h"

#include <algorithm>

namespace holdvane {

namespace {

constexpr float ZoneEntranceDelay = 0.5f; ///< s

// Saving and loading both build their keys here, so the two sides box the same type, std::string,
// and find each other's entries.
engine::Boxed ZoneKey(const char* name) {
    return engine::Boxed::Of(std::string(name));
}

/// A wreck lies where its car was lost, and the driver goes on in the next car: it holds no zone.
bool IsWreck(const engine::Collider& collider) {
    // The search goes up through the parents, so a collider on any part finds its car. An object
    // without this controller is not a wreck and still counts.
    const auto car = collider.Object().GetComponentInParent<MultiplayerCarControllerVoxel>();
    return car && !car->IsAlive();
}

} // namespace

// The zone may be created before or after the match. With a match present it subscribes at once;
// otherwise it waits for InstanceInit, which calls the same method.
void CameraSettingsCollider::OnCreate() {
    cameraLayer = engine::Layers::Index("Camera");
    vehicleLayer = engine::Layers::Index("Vehicle");
    if (const auto match = GameManager::Instance())
        Subscribe(*match);
    else
        GameManager::InstanceInit.Add(this, &CameraSettingsCollider::Subscribe);
}

void CameraSettingsCollider::Subscribe(GameManager& match) {
    GameManager::InstanceInit.Remove(this, &CameraSettingsCollider::Subscribe);
    // A second call for the same match stops here, so its events do not get these handlers twice.
    if (subscribed.Get() == &match)
        return;
    subscribed = match;
    match.GameFinished.Add(this, &CameraSettingsCollider::Reset);
    match.GameRestart.Add(this, &CameraSettingsCollider::Reset);
    // Nothing is restored here. If a car trigger is still held, the next OnFrame counts no cars
    // and lets go, unless the camera is inside.
    match.LevelLoaded.Add(this, [this] {
        carCounter = 0;
        carColliders.clear();
    });
}

void CameraSettingsCollider::OnDestroy() {
    GameManager::InstanceInit.Remove(this, &CameraSettingsCollider::Subscribe);
    // The handlers carry this object's pointer and must not outlive it. RemoveAll works by owner,
    // which also covers the lambda on LevelLoaded.
    if (subscribed) {
        subscribed->GameFinished.RemoveAll(this);
        subscribed->GameRestart.RemoveAll(this);
        subscribed->LevelLoaded.RemoveAll(this);
    }
}

void CameraSettingsCollider::OnTriggerEnter(engine::Collider& other) {
    const int layer = other.Object().Layer();
    if (layer == vehicleLayer) {
        if (IsWreck(other))
            return;
        currentCarTrigger = other;
        if (std::ranges::find(carColliders, engine::Ref<engine::Collider>(other)) == carColliders.end())
            carColliders.push_back(other);
        CountCars();
        // The first car saves without delay. If the settings are already saved, the routine
        // matters only when they are given back during its wait while the camera is still inside.
        if (!isSaved)
            SaveSettings();
        else
            StartRoutine(CheckEntrance());
    } else if (layer == cameraLayer) {
        currentCameraTrigger = other;
        StartRoutine(CheckEntrance());
    }
}

engine::Routine CameraSettingsCollider::CheckEntrance() {
    co_await engine::Seconds(ZoneEntranceDelay);
    // Several of these routines can be waiting at once, so the state is tested after the wait. The
    // first to save sets isSaved and the others do nothing; a second save would keep the zone's
    // own limits as if they were the original ones.
    if (currentCameraTrigger && !isSaved)
        SaveSettings();
}

void CameraSettingsCollider::OnTriggerExit(engine::Collider& other) {
    const int layer = other.Object().Layer();
    const bool car = layer == vehicleLayer;
    if (car) {
        // A second car in the zone, or another part of the same car, keeps it holding until the last one is out.
        std::erase(carColliders, engine::Ref<engine::Collider>(other));
        CountCars();
        if (carCounter == 0)
            currentCarTrigger = {};
    } else if (layer == cameraLayer) {
        currentCameraTrigger = {};
    } else {
        return;
    }
    // The zone goes on holding while either occupant remains. After that a car's exit restores at
    // once, and a camera's exit waits, so that a brief swing out and back changes nothing.
    if (currentCarTrigger || currentCameraTrigger || !isSaved)
        return;
    if (car)
        RestoreToSavedSettings();
    else
        StartRoutine(CheckExit());
}

// Wrecks are dropped here as well as on entry, because a car can be lost after it came in.
void CameraSettingsCollider::CountCars() {
    std::erase_if(carColliders, [](const engine::Ref<engine::Collider>& collider) {
        return !collider || !collider->Object().ActiveInHierarchy() || IsWreck(*collider);
    });
    std::vector<const engine::SceneObject*> cars;
    for (const engine::Ref<engine::Collider>& collider : carColliders) {
        const engine::Ref<engine::Rigidbody> body = collider->AttachedRigidbody();
        // Colliders are grouped by the object of their rigid body, and one without a body stands
        // for itself. Two colliders on one body and a third on another give a count of 2.
        const engine::SceneObject* car = body ? &body->Object() : &collider->Object();
        if (std::ranges::find(cars, car) == cars.end())
            cars.push_back(car);
    }
    carCounter = static_cast<int>(cars.size());
}

void CameraSettingsCollider::OnFrame() {
    // A car wrecked or taken away inside the zone never leaves it, and its wreck may lie there on: once no live car
    // is left, the zone lets go as it does when the last car drives out.
    if (!currentCarTrigger && carColliders.empty())
        return;
    CountCars();
    if (carCounter > 0)
        return;
    currentCarTrigger = {};
    // A camera still inside keeps the limits in place; its own exit then restores them through
    // CheckExit.
    if (isSaved && !currentCameraTrigger)
        RestoreToSavedSettings();
}

engine::Routine CameraSettingsCollider::CheckExit() {
    co_await engine::Seconds(ZoneEntranceDelay);
    if (!currentCarTrigger && !currentCameraTrigger && isSaved)
        RestoreToSavedSettings();
}

// Call this only while isSaved is false, since it overwrites the kept values with whatever the
// camera has now.
void CameraSettingsCollider::SaveSettings() {
    CameraSettingsManager& cameras = CameraSettingsManager::Instance();
    cameras.BlockTopView = true;
    isSaved = true;
    const auto& chase = cameras.CarCamera();
    // The distances are kept and set beneath an obstacle's pull, so that neither gives back the other's values.
    CarCameras::Distances distances;
    if (chase) {
        distances = chase->Underneath();
        distanceTemp = distances.distance;
        pitchAngleTemp = chase->pitchAngle;
        pitchAngleTempMin = chase->pitchAngleMin;
        pitchAngleTempMax = chase->pitchAngleMax;
        distanceTempMin = distances.distanceMin;
        distanceTempMax = distances.distanceMax;
    }
    // The position must be read before the switch to Back, or the restore could not tell that the
    // view from above was in use.
    cameraEntrancePosition = cameras.CurrentCameraPosition();
    if (cameraEntrancePosition == RelativeCameraPosition::Center)
        cameras.SetCameraPosition(RelativeCameraPosition::Back);
    if (chase) {
        // Only three limits change. The current distance and the minimum go back as they were
        // read, because SetUnderneath takes all the distances together.
        chase->pitchAngleMin = pitchAngleMin;
        chase->pitchAngleMax = pitchAngleMax;
        distances.distanceMax = distanceMax;
        chase->SetUnderneath(distances);
    }
}

void CameraSettingsCollider::RestoreToSavedSettings() {
    CameraSettingsManager& cameras = CameraSettingsManager::Instance();
    cameras.BlockTopView = false;
    // Any other entry position is left alone, so a view chosen inside the zone stays after
    // leaving.
    if (cameraEntrancePosition == RelativeCameraPosition::Center)
        cameras.SetCameraPosition(RelativeCameraPosition::Center);
    if (const auto& chase = cameras.CarCamera()) {
        // The angle itself is put back along with its limits, so a pitch reached inside the zone
        // does not last beyond it.
        chase->pitchAngle = pitchAngleTemp;
        chase->pitchAngleMin = pitchAngleTempMin;
        chase->pitchAngleMax = pitchAngleTempMax;
        chase->SetUnderneath({distanceTemp, distanceTempMin, distanceTempMax});
    }
    isSaved = false;
}

void CameraSettingsCollider::Reset() {
    // Waiting entry and exit checks are stopped first; a pending CheckEntrance could otherwise
    // save again after the match has finished or restarted.
    StopAllRoutines();
    // Nothing held: the camera keeps what it has rather than taking values that were never saved.
    if (isSaved)
        RestoreToSavedSettings();
}

void CameraSettingsCollider::ElementParametersSaving() {
    if (!elementParameters)
        return;
    // insert_or_assign replaces an earlier value, so saving repeatedly keeps one entry per key.
    // The names must match those that ElementParametersLoaded reads.
    elementParameters->insert_or_assign(ZoneKey("heightMax"), engine::Boxed::Of(heightMax));
    elementParameters->insert_or_assign(ZoneKey("pitchAngleMin"), engine::Boxed::Of(pitchAngleMin));
    elementParameters->insert_or_assign(ZoneKey("pitchAngleMax"), engine::Boxed::Of(pitchAngleMax));
    elementParameters->insert_or_assign(ZoneKey("distanceMax"), engine::Boxed::Of(distanceMax));
}

void CameraSettingsCollider::ElementParametersLoaded() {
    // A key that is missing or holds another kind keeps the value the element has.
    const auto read = [this](const char* name, float& into) {
        // The boxed value is named in the condition because number points into it, and it has to
        // live until the copy is made.
        if (const engine::Boxed value = Parameter(ZoneKey(name)); const auto* number = value.As<float>())
            into = *number;
    };
    read("heightMax", heightMax);
    read("pitchAngleMin", pitchAngleMin);
    read("pitchAngleMax", pitchAngleMax);
    read("distanceMax", distanceMax);
}

void CameraSettingsCollider::Describe(engine::TypeBuilder<CameraSettingsCollider>& type) {
    type.Base<NestedLevelElement>();
    type.Field("heightMax", &CameraSettingsCollider::heightMax);
    type.Field("pitchAngleMin", &CameraSettingsCollider::pitchAngleMin);
    type.Field("pitchAngleMax", &CameraSettingsCollider::pitchAngleMax);
    type.Field("distanceMax", &CameraSettingsCollider::distanceMax);
    type.Command("IsSaved", &CameraSettingsCollider::IsSaved);
    type.Command("CarCounter", &CameraSettingsCollider::CarCounter);
}

} // namespace holdvane
