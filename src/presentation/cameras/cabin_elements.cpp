#include "presentation/cameras/cabin_elements.h"

#include "engine/animation/virtual_camera.h"
#include "engine/core/time.h"
#include "engine/math/quaternion.h"
#include "engine/math/smooth_damp.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene_object.h"
#include "presentation/cameras/camera_settings_manager.h"
#include "vehicle/control/car_controller.h"
#include "voxel/scheduling/voxel_collector.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace holdvane {

using CabType = CameraSettingsManager::CameraType;

// In-car visibility.

void DisableInCabin::OnCreate() {
    CameraSettingsManager::Instance().CameraTypeChanged.Add(
        this, [this](CabType type) { Object().SetActive(type != CabType::Cabin); });
}

void DisableInCabin::OnDestroy() {
    CameraSettingsManager::Instance().CameraTypeChanged.RemoveAll(this);
}

void DisableInCabin::Describe(engine::TypeBuilder<DisableInCabin>& type) {
    type.Base<engine::Component>();
}

void HideElementInCabin::OnCreate() {
    CameraSettingsManager::Instance().CameraTypeChanged.Add(
        this, [this](CabType type) { Object().SetActive(type != CabType::Cabin); });
}

void HideElementInCabin::OnDestroy() {
    CameraSettingsManager::Instance().CameraTypeChanged.RemoveAll(this);
}

void HideElementInCabin::Describe(engine::TypeBuilder<HideElementInCabin>& type) {
    type.Base<engine::Component>();
}

// The steering wheel.

void CabinWheel::OnStart() {
    const engine::Vector3 start = engine::ToEuler(GetTransform().LocalRotation());
    rotation = {start.x, start.y, 0};
    controller = GetComponentInParent<CarController>();
}

void CabinWheel::OnFrame() {
    if (CameraSettingsManager::Instance().CurrentCamType() != CabType::Cabin)
        return;
    const float steering = controller ? controller->steering : 0.f;
    const float s = inverse ? steering : -steering;
    const float t = std::clamp((s + 1) / 2, 0.f, 1.f);
    const float goal = 2 * maxAngle * t - maxAngle;
    const float z = rotation.z;
    const bool returning = (z > 0 && z > goal) || (z < 0 && z < goal);
    rotation.z = engine::SmoothDamp(z, goal, velocity, returning ? backSmooth : smooth, engine::Time::Delta(),
                                    std::numeric_limits<float>::infinity());
    if (!std::isnan(rotation.z))
        GetTransform().SetLocalRotation(engine::FromEuler(rotation));
}

void CabinWheel::Describe(engine::TypeBuilder<CabinWheel>& type) {
    type.Base<engine::Component>();
    type.Field("inverse", &CabinWheel::inverse);
    type.Field("maxAngle", &CabinWheel::maxAngle);
    type.Field("smooth", &CabinWheel::smooth);
    type.Field("backSmooth", &CabinWheel::backSmooth);
}

void CameraAnchor::OnFrame() {
    if (objectToFollow)
        GetTransform().SetPosition(objectToFollow->Position());
}

void CameraAnchor::Describe(engine::TypeBuilder<CameraAnchor>& type) {
    type.Base<engine::Component>();
    type.Field("objectToFollow", &CameraAnchor::objectToFollow);
}

// Focus points.

float ActionFocus::TargetInstance::ElapseProgress() const {
    return VoxelCollector::Time() - Time;
}

std::shared_ptr<ActionFocus::TargetInstance> ActionFocus::AddFocusTarget(engine::Ref<engine::Transform> target,
                                                                         float weight, float radius, float duration,
                                                                         std::function<float(float)> weightCalc,
                                                                         std::function<float(float)> radiusCalc) {
    auto entry = std::make_shared<TargetInstance>();
    entry->Target = std::move(target);
    entry->Weight = weight;
    entry->Radius = radius;
    entry->Time = VoxelCollector::Time();
    entry->Duration = duration == 0 ? DefaultDuration : duration;
    entry->WeightCalc = std::move(weightCalc);
    entry->RadiusCalc = std::move(radiusCalc);
    AddFocusTarget(entry);
    return entry;
}

void ActionFocus::AddFocusTarget(std::shared_ptr<TargetInstance> entry) {
    if (entry)
        Targets.push_back(std::move(entry));
}

void ActionFocus::OnEnable() {
    instance = *this;
}

void ActionFocus::OnFrame() {
    if (Targets.empty() || !TargetGroup)
        return;
    for (const auto& entry : Targets)
        TargetGroup->RemoveMember(entry->Target);
    if (VoxelCollector::Time() > Targets.front()->ElapseTime())
        Targets.pop_front();
    for (const auto& entry : Targets) {
        if (!entry->Active || !entry->Target)
            continue;
        const float elapsed = entry->ElapseProgress();
        const float weight = entry->WeightCalc ? entry->WeightCalc(elapsed) : 1.f;
        const float radius = entry->RadiusCalc ? entry->RadiusCalc(elapsed) : 1.f;
        TargetGroup->AddMember(entry->Target, entry->Weight * weight, entry->Radius * radius);
    }
}

void ActionFocus::Describe(engine::TypeBuilder<ActionFocus>& type) {
    type.Base<engine::Component>();
    type.Field("TargetGroup", &ActionFocus::TargetGroup);
}

} // namespace holdvane
