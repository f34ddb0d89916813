/*
 * Pulls the chase camera in front of whatever stands between it and the car. Each late frame a
 * sphere is cast from the car towards the camera; the nearest foreign hit shortens the camera's
 * distance and its upper limit, and a clear view gives the saved values back. While a pull is on,
 * `CarCameras` sends reads and writes of its distances here, so the `prefered` fields hold what
 * will be restored.
 */
#include "presentation/cameras/obstacles_check.h"

#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene_object.h"
#include "presentation/cameras/camera_settings_manager.h"
#include "presentation/cameras/car_cameras.h"
#include "presentation/cameras/object_transparency_controller.h"
#include "presentation/performance/device_performance.h"

#include <cmath>

namespace holdvane {

// Leaves a margin before the obstacle where there is room for one: with a `maxLerpDistance` of 2,
// a hit at 10 m gives 8 m, while one at 1.5 m stays at 1.5 m.
float ObstaclesCheck::GetLimitedDistance() const {
    return bufferDistance >= maxLerpDistance ? bufferDistance - maxLerpDistance : bufferDistance;
}

void ObstaclesCheck::OnCreate() {
    if (DevicePerformance::IsInitialized())
        AddTransparency();
    else
        DevicePerformance::PerformanceInitialized.Add(this, &ObstaclesCheck::AddTransparency);
    if (!carCamera)
        carCamera = GetComponent<CarCameras>();
    if (carCamera) {
        carCamera->DistanceChanged.Add(this, &ObstaclesCheck::OnDistanceChanged);
        // Lets the camera's `Underneath` and `SetUnderneath` find this check during a pull.
        carCamera->obstacles = *this;
    }
    const float pointZ = point ? std::abs(point->LocalPosition().z) : 0.f;
    // Replaces the configured margin by the final one, so it must run just once. A ratio of 0.5, a
    // margin of 2 and a point at z -6 give 3.
    maxLerpDistance = maxLerpDistanceRatio * std::max(maxLerpDistance, pointZ);
}

// Runs either directly from `OnCreate` or later from the event, and drops its subscription first
// so that it acts once.
void ObstaclesCheck::AddTransparency() {
    DevicePerformance::PerformanceInitialized.RemoveAll(this);
    // Fading what hides the car is left to the devices that can spare the extra blending.
    if (DevicePerformance::Instance().PerformanceClass() > DevicePerformanceClass::Medium_Slow && !transparency)
        transparency = Object().AddComponent<ObjectTransparencyController>();
}

void ObstaclesCheck::OnDestroy() {
    DevicePerformance::PerformanceInitialized.RemoveAll(this);
    if (carCamera) {
        carCamera->DistanceChanged.RemoveAll(this);
        if (carCamera->obstacles.Get() == this)
            carCamera->obstacles = {};
    }
}

// Leaves the camera's current `distance` alone: it remains pulled in, and the new value takes
// effect on release.
void ObstaclesCheck::SetUnderneath(const CarCameras::Distances& values) {
    preferedDistance = values.distance;
    preferedMinDistance = values.distanceMin;
    preferedMaxDistance = values.distanceMax;
    if (!carCamera)
        return;
    // The pull moves neither the nearest distance nor, beyond its own, the largest.
    carCamera->distanceMin = values.distanceMin;
    carCamera->distanceMax = std::min(GetLimitedDistance(), preferedMaxDistance);
}

void ObstaclesCheck::OnDistanceChanged(bool allowIncrease) {
    // A pinch that shortens the view, or a newly applied setting, becomes the distance restored on release.
    if (isForcingDistance && carCamera &&
        (allowIncrease || (carCamera->distance > preferedMinDistance && carCamera->distance < preferedDistance)))
        preferedDistance = carCamera->distance;
}

void ObstaclesCheck::OnLateFrame() {
    if (!carCamera || !carCamera->target)
        return;
    CarCameras& camera = *carCamera;
    bufferDistance = preferedDistance;
    const engine::Vector3 from = camera.target->Position();
    engine::Vector3 dir = (point ? point->Position() : GetTransform().Position()) - from;
    const float length = engine::Length(dir);
    dir = length < 0.00001f ? engine::Vector3{} : dir / length;
    // Tracked only while no pull is on; during one, `camera.distance` is the shortened value and
    // would overwrite the one to restore.
    if (!isForcingDistance)
        preferedDistance = camera.distance;
    // Uses the saved distance, not the shortened one. Otherwise the cast would stop short of the
    // obstacle once the camera was in front of it, and the pull would switch on and off.
    const float reach = preferedDistance - (point ? point->LocalPosition().z : 0.f);
    std::optional<engine::RaycastHit> hit;
    if (engine::SquaredLength(dir) > 0 && reach > 0) {
        // The car is what the camera films: its own voxel body, on the destructible layer as the arena's, never
        // hides it.
        const engine::Ref<engine::Rigidbody> own = camera.target->GetComponentInParent<engine::Rigidbody>();
        // All hits are needed, not just the first, because the nearest one may be the car itself.
        // The start is raised by one radius above the target's position.
        for (engine::RaycastHit& found :
             engine::Physics::Instance().SphereCastAll({from + engine::Axis::up * radius, radius, dir, reach,
                                                        collisionLayerMask, engine::QueryTriggers::Ignore}))
            if (!(own && found.collider && found.collider->AttachedRigidbody() == own) &&
                (!hit || found.distance < hit->distance))
                hit = std::move(found);
    }
    if (hit)
        bufferDistance = hit->distance > minDis ? hit->distance : minDis;
    const bool cabin = CameraSettingsManager::Instance().CurrentCamType() == CameraSettingsManager::CameraType::Cabin;
    // The cast can reach past the camera when the point has a negative z: at a distance of 10 m
    // and a z of -2 it covers 12 m, and a hit at 11 m hides nothing.
    if (hit && !cabin && bufferDistance < preferedDistance) {
        // Only the first frame of a pull saves the camera's values; later frames would save the
        // already shortened ones.
        if (!isForcingDistance) {
            preferedMaxDistance = camera.distanceMax;
            preferedMinDistance = camera.distanceMin;
            preferedDistance = camera.distance;
            preferedDistanceDampeningSpeed = camera.distanceDamping;
            isForcingDistance = true;
            camera.distanceDamping = distanceDampeningSpeed;
            // Jumps straight to the obstacle so that the camera does not spend frames behind it;
            // the line below then lets it ease in by the remaining margin.
            camera.SetDistance(bufferDistance);
            camera.distance = GetLimitedDistance();
        }
        if (bufferDistance > preferedMinDistance)
            camera.distance = GetLimitedDistance();
        // A zone that narrowed the camera meanwhile narrows the pull too.
        camera.distanceMax = std::min(GetLimitedDistance(), preferedMaxDistance);
        return;
    }
    if (isForcingDistance) {
        camera.distanceMax = preferedMaxDistance;
        if (disableRenderers) {
            camera.distanceMin = preferedMinDistance;
            if (transparency)
                transparency->SetTransparency(false);
        }
        // Sets only the wanted distance, so the camera glides back out, at the damping restored
        // below.
        camera.distance = preferedDistance;
        isForcingDistance = false;
        camera.distanceDamping = preferedDistanceDampeningSpeed;
    }
}

void ObstaclesCheck::Describe(engine::TypeBuilder<ObstaclesCheck>& type) {
    type.Base<engine::Component>();
    type.Field("collisionLayerMask", &ObstaclesCheck::collisionLayerMask);
    type.Field("point", &ObstaclesCheck::point);
    type.Field("disableRenderers", &ObstaclesCheck::disableRenderers);
    type.Field("distanceDampeningSpeed", &ObstaclesCheck::distanceDampeningSpeed);
    type.Field("maxLerpDistanceRatio", &ObstaclesCheck::maxLerpDistanceRatio);
    type.Field("maxLerpDistance", &ObstaclesCheck::maxLerpDistance);
    type.Field("radius", &ObstaclesCheck::radius);
    type.Field("minDis", &ObstaclesCheck::minDis);
    type.Field("carCamera", &ObstaclesCheck::carCamera);
}

} // namespace holdvane
