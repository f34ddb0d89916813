/*
 * Small components for the in-car view and the car cameras, each attached and working on its own.
 * Some switch their objects on the events of CameraSettingsManager; the wheel and its animation
 * read the steering of the CarController above them and stand still outside the cabin view. The
 * gyroscope component only writes look angles into CabinCamera, which does the turning. Others
 * drive camera effects from the local car or the loaded scenes, follow a transform, or feed a
 * target group from a queue timed by the VoxelCollector clock.
 */
#include "presentation/cameras/cabin_elements.h"

#include "engine/animation/animator.h"
#include "engine/animation/virtual_camera.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/input/input_device.h"
#include "engine/math/quaternion.h"
#include "engine/math/smooth_damp.h"
#include "engine/physics/rigidbody.h"
#include "engine/reflect/type_builder.h"
#include "engine/render/camera.h"
#include "engine/render/image_effect.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "match/game_manager.h"
#include "match/vehicle_settings_manager.h"
#include "multiplayer/multiplayer_car_controller_voxel.h"
#include "multiplayer/multiplayer_init_voxel.h"
#include "presentation/cameras/cabin_camera.h"
#include "presentation/cameras/camera_settings_manager.h"
#include "presentation/effects/camera_image_effects.h"
#include "presentation/performance/performance_helper.h"
#include "vehicle/control/car_controller.h"
#include "vehicle/vehicle.h"
#include "voxel/scheduling/voxel_collector.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace holdvane {

using CabType = CameraSettingsManager::CameraType;

// In-car visibility.

void DisableInCabin::OnCreate() {
    // Subscribed from creation to destruction and not just while enabled: the handler switches off
    // its own object and must still be called to switch it on again. The view in force at creation
    // is not applied; the object waits for the first change.
    CameraSettingsManager::Instance().CameraTypeChanged.Add(
        this, [this](CabType type) { Object().SetActive(type != CabType::Cabin); });
}

void DisableInCabin::OnDestroy() {
    CameraSettingsManager::Instance().CameraTypeChanged.RemoveAll(this);
}

void DisableInCabin::Describe(engine::TypeBuilder<DisableInCabin>& type) {
    type.Base<engine::Component>();
}

// Follows the same rule as DisableInCabin in code of its own, so a change to one does not reach
// the other.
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

// Mirror frames.

void EnableInCabView::OnCreate() {
    // The settings are read at each event and not stored, so the handler goes by the car that is
    // current then.
    CameraSettingsManager::Instance().CameraPositionChanged.Add(this, [this](RelativeCameraPosition, CabType type) {
        // Cars without mirrors leave the object as it is.
        if (VehicleSettingsManager::Instance().CurrentVehicleSettings.CameraSettings.UseMirrors)
            Object().SetActive(type == CabType::Cabin);
    });
}

void EnableInCabView::OnDestroy() {
    CameraSettingsManager::Instance().CameraPositionChanged.RemoveAll(this);
}

void EnableInCabView::Describe(engine::TypeBuilder<EnableInCabView>& type) {
    type.Base<engine::Component>();
}

// The steering animation.

namespace {

// Compared with fullPathHash, so each text must be the full path of a state in the animator. A
// state that matches none of the three leaves Speed at 0.
const int IdleState = engine::Animator::StringToHash("Base.Idle");
const int RightState = engine::Animator::StringToHash("Base.Right");
const int LeftState = engine::Animator::StringToHash("Base.Left");

} // namespace

void CabinWheelAnimation::OnStart() {
    controller = GetComponentInParent<CarController>();
    animator = GetComponent<engine::Animator>();
}

void CabinWheelAnimation::OnFrame() {
    if (!animator || CameraSettingsManager::Instance().CurrentCamType() != CabType::Cabin)
        return;
    const float raw = controller ? controller->steering : 0.f;
    // A negative s asks for the Left state and a positive one for Right, so with inverse off
    // positive steering plays Left.
    const float s = inverse ? raw : -raw;
    const engine::AnimatorStateInfo state = animator->GetCurrentAnimatorStateInfo(0);
    const bool idle = state.fullPathHash == IdleState;
    const bool left = state.fullPathHash == LeftState;
    const bool right = state.fullPathHash == RightState;
    const bool started = state.normalizedTime > 0;
    // A flag is held until its turn has wound back to the start, so swinging from left to right
    // takes two steps. With s > 0 and Left at time 0.6, Left stays true and Right false; once the
    // time is down to 0, Left drops and Right rises.
    animator->SetBool("Left", (s < 0 && (idle || left || (right && !started))) || (s >= 0 && left && started));
    animator->SetBool("Right", (s > 0 && (idle || right || (left && !started))) || (s <= 0 && right && started));
    const float delta = engine::Time::Delta();
    if ((s < 0 && left) || (s > 0 && right)) {
        // A turn taken up again while it winds back starts at a fifth of forwardSpeed with the
        // damping cleared, instead of first slowing through 0.
        if (speed < 0) {
            speed = forwardSpeed / 5;
            velocity = 0;
        }
        speed = engine::SmoothDamp(speed, forwardSpeed, velocity, smooth, delta);
    } else if ((s >= 0 && left) || (s <= 0 && right)) {
        // Past its end the turn is wound back from its last frame.
        if (state.normalizedTime > 1)
            animator->Play(state.fullPathHash, 0, 1.f);
        // The way back starts from a standstill, so the clip does not run on forward while the
        // damping uses up the old speed.
        if (speed > 0) {
            speed = 0;
            velocity = 0;
        }
        speed = engine::SmoothDamp(speed, backSpeed, velocity, backSmooth, delta);
    } else {
        speed = 0;
        velocity = 0;
    }
    animator->SetFloat("Speed", speed);
}

void CabinWheelAnimation::Describe(engine::TypeBuilder<CabinWheelAnimation>& type) {
    type.Base<engine::Component>();
    type.Field("inverse", &CabinWheelAnimation::inverse);
    type.Field("smooth", &CabinWheelAnimation::smooth);
    type.Field("backSmooth", &CabinWheelAnimation::backSmooth);
    type.Field("backSpeed", &CabinWheelAnimation::backSpeed);
    type.Field("forwardSpeed", &CabinWheelAnimation::forwardSpeed);
}

// Depth of field.

void CameraDoFDinstance::OnFrame() {
    // Without a local car both stay 0, and the focus eases back toward 0.
    float speed = 0, distance = 0;
    if (const auto car = MultiplayerInitVoxel::GetCurrentLocalCar())
        if (const auto vehicle = car->Vehicle()) {
            if (const auto body = vehicle->GetComponentInParent<engine::Rigidbody>())
                speed = engine::Length(body->Velocity());
            distance = engine::Distance(GetTransform().Position(), vehicle->GetTransform().Position());
        }
    const float l = std::clamp(lerp, 0.f, 1.f);
    // Speed pushes the focus beyond the car: with velocityOffset 2 and velocityMod 0.05, a speed
    // of 10 aims currentO at 1, and 20 or more at 2. lerp is the share of the gap closed in each
    // frame.
    currentO += l * (velocityOffset * std::clamp(speed * velocityMod, 0.f, 1.f) - currentO);
    currentD += l * (distance + currentO - currentD);
    // True switches the effect on, despite the name. It goes off close to the full speed offset,
    // from 1.98 up in the example above, and when the focus reaches maxDistance.
    const bool sharp = currentO < velocityOffset - 0.02f && currentD < maxDistance;
    for (const auto& profile : profiles)
        if (profile)
            if (auto* focus = profile->Get<engine::DepthOfFieldSettings>()) {
                focus->focusDistance.Override(currentD);
                focus->enabled.Override(sharp);
            }
}

void CameraDoFDinstance::Describe(engine::TypeBuilder<CameraDoFDinstance>& type) {
    type.Base<engine::Component>();
    type.Field("profiles", &CameraDoFDinstance::profiles);
    type.Field("carCamera", &CameraDoFDinstance::carCamera);
    type.Field("maxDistance", &CameraDoFDinstance::maxDistance);
    type.Field("velocityMod", &CameraDoFDinstance::velocityMod);
    type.Field("velocityOffset", &CameraDoFDinstance::velocityOffset);
    type.Field("lerp", &CameraDoFDinstance::lerp);
}

// The placing aid.

void CameraLootAtEditor::OnEnable() {
    // Switches its camera and then itself off as soon as it is enabled, so neither stays on in the
    // running game.
    if (camera)
        camera->SetEnabled(false);
    SetEnabled(false);
}

void CameraLootAtEditor::Describe(engine::TypeBuilder<CameraLootAtEditor>& type) {
    type.Base<engine::Component>();
    type.Field("target", &CameraLootAtEditor::target);
    type.Field("camera", &CameraLootAtEditor::camera);
}

// The steering wheel.

void CabinWheel::OnStart() {
    // Pitch and yaw of the start pose are kept for good, since OnFrame writes all three angles
    // back but changes only the roll, which starts at 0.
    const engine::Vector3 start = engine::ToEuler(GetTransform().LocalRotation());
    rotation = {start.x, start.y, 0};
    controller = GetComponentInParent<CarController>();
}

void CabinWheel::OnFrame() {
    if (CameraSettingsManager::Instance().CurrentCamType() != CabType::Cabin)
        return;
    const float steering = controller ? controller->steering : 0.f;
    const float s = inverse ? steering : -steering;
    // Maps -1..1 to 0..1 and then to -maxAngle..maxAngle; the clamp stops steering beyond 1 from
    // turning the wheel further. With maxAngle 90, s = 0.5 gives t = 0.75 and a goal of 45.
    const float t = std::clamp((s + 1) / 2, 0.f, 1.f);
    const float goal = 2 * maxAngle * t - maxAngle;
    const float z = rotation.z;
    // True when the goal lies back toward the middle or past it: from z = 60 a goal of 20 or -30
    // is a return and takes backSmooth, a goal of 80 is not. At z = 0 smooth applies.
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

void CabinAccelerometerCamera::OnCreate() {
    cabinCamera = GetComponentInParent<CabinCamera>();
    if (engine::Input::Gyroscope().Present())
        engine::Input::EnableGyroscope(true);
}

void CabinAccelerometerCamera::OnFrame() {
    const engine::Gyroscope& gyroscope = engine::Input::Gyroscope();
    // Without a gyroscope the angles in CabinCamera stay as its placement set them; with one they
    // are overwritten in each frame below.
    if (!gyroscope.Present())
        return;
    const engine::Vector3 rate = gyroscope.RotationRate();
    rotation.x += rate.x * scale;
    rotation.y += rate.y * scale;
    if (cabinCamera) {
        // The sum itself is clamped and not a copy, so turning past the limit is not stored up and
        // the view comes back as soon as the device turns the other way.
        rotation.x = std::clamp(rotation.x, -15.f, 10.f);
        rotation.y = std::clamp(rotation.y, -10.f, 10.f);
        cabinCamera->angleX = rotation.x;
        cabinCamera->angleY = rotation.y;
    }
    // Lets the sum leak toward 0, so that the view returns to the centre and small sensor errors
    // do not pile up: at 60 frames a second about 74 % is left after one second. It follows the
    // write, so the camera sees it in the next frame.
    rotation.x *= 0.995f;
    rotation.y *= 0.995f;
}

void CabinAccelerometerCamera::Describe(engine::TypeBuilder<CabinAccelerometerCamera>& type) {
    type.Base<engine::Component>();
    type.Field("scale", &CabinAccelerometerCamera::scale);
}

void CarCameraPerformanceHelper::OnStart() {
    if (const auto manager = GameManager::Instance()) {
        // Kept so that OnDestroy unsubscribes from this very manager and not from whichever one
        // Instance gives by then.
        subscribed = manager;
        // Removing first keeps it to one subscription, so a level load is handled once.
        manager->LevelLoaded.Remove(this, &CarCameraPerformanceHelper::OnLevelLoaded);
        manager->LevelLoaded.Add(this, &CarCameraPerformanceHelper::OnLevelLoaded);
    }
}

void CarCameraPerformanceHelper::OnDestroy() {
    if (subscribed)
        subscribed->LevelLoaded.Remove(this, &CarCameraPerformanceHelper::OnLevelLoaded);
}

void CarCameraPerformanceHelper::OnLevelLoaded() {
    engine::LogInfo("Started Camera");
    const auto helper = PerformanceHelper::Instance();
    if (!helper)
        return;
    struct Scenery {
        std::string_view scene;
        bool PerformanceHelper::*allowed;
    };
    // Each scenery's flag is set per device class: the low sun of dusk has its rays from the middle class up, the
    // toy box's noon and the winter haze only on the fast classes.
    static constexpr Scenery sceneries[] = {
        {"game_Dusk", &PerformanceHelper::sunShaftsDrivingLicense},
        {"game_Toybox", &PerformanceHelper::sunShaftsCalifornia},
        {"game_Frost", &PerformanceHelper::sunShaftsCanada},
    };
    // The first loaded scene that is in the table and has its flag on settles the matter; a match
    // with its flag off lets the search go on. The shafts are only switched on here, so a level
    // that matches nothing leaves them as they were.
    for (const auto& scene : engine::Scenes::All())
        for (const Scenery& scenery : sceneries)
            if (scene && scene->Name() == scenery.scene && (*helper).*scenery.allowed) {
                if (!sunShafts)
                    return;
                sunShafts->SetEnabled(true);
                // Without an object tagged Sun the effect is on with the sunTransform it had
                // before.
                if (const auto sun = engine::Scenes::FindWithTag("Sun"))
                    sunShafts->sunTransform = sun->GetTransform();
                return;
            }
}

void CarCameraPerformanceHelper::Describe(engine::TypeBuilder<CarCameraPerformanceHelper>& type) {
    type.Base<engine::Component>();
    type.Field("sunShafts", &CarCameraPerformanceHelper::sunShafts);
}

void CameraAnchor::OnFrame() {
    // Copies the position alone, so what hangs on the anchor does not turn with the followed
    // object.
    if (objectToFollow)
        GetTransform().SetPosition(objectToFollow->Position());
}

void CameraAnchor::Describe(engine::TypeBuilder<CameraAnchor>& type) {
    type.Base<engine::Component>();
    type.Field("objectToFollow", &CameraAnchor::objectToFollow);
}

// Focus points.

float ActionFocus::TargetInstance::ElapseProgress() const {
    // Game time since the entry's Time and not a share of its Duration: with Time 12, a clock of
    // 12.5 gives 0.5.
    return VoxelCollector::Time() - Time;
}

std::shared_ptr<ActionFocus::TargetInstance> ActionFocus::AddFocusTarget(engine::Ref<engine::Transform> target,
                                                                         float weight, float radius, float duration,
                                                                         std::function<float(float)> weightCalc,
                                                                         std::function<float(float)> radiusCalc) {
    // The caller gets the very entry that is queued, so a later change to it, such as clearing
    // Active, shows in the next OnFrame. A duration of 0 stands for DefaultDuration, so it cannot
    // ask for an instant end.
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

// Queues the entry as the caller filled it, without setting Time or a default Duration; null is
// ignored.
void ActionFocus::AddFocusTarget(std::shared_ptr<TargetInstance> entry) {
    if (entry)
        Targets.push_back(std::move(entry));
}

void ActionFocus::OnEnable() {
    // The component enabled last is the one that instance refers to.
    instance = *this;
}

void ActionFocus::OnFrame() {
    if (Targets.empty() || !TargetGroup)
        return;
    // Every queued target leaves the group before the front entry may be popped, or the group
    // would keep a target that the queue no longer knows. It also makes the early return above
    // right for an empty queue: the last entry was taken out of the group before it was popped.
    for (const auto& entry : Targets)
        TargetGroup->RemoveMember(entry->Target);
    // Only the front is tested, and at most one entry leaves in a frame, so one that ends sooner
    // than those ahead of it stays until it reaches the front.
    if (VoxelCollector::Time() > Targets.front()->ElapseTime())
        Targets.pop_front();
    for (const auto& entry : Targets) {
        // Such an entry keeps its place in the queue and its time runs on; it is just not put back
        // into the group.
        if (!entry->Active || !entry->Target)
            continue;
        const float elapsed = entry->ElapseProgress();
        // The functions get the elapsed time and scale the entry's own values: Weight 2 with a
        // WeightCalc result of 0.75 gives 1.5. Without a function the factor is 1, so the value
        // holds steady until the entry leaves.
        const float weight = entry->WeightCalc ? entry->WeightCalc(elapsed) : 1.f;
        const float radius = entry->RadiusCalc ? entry->RadiusCalc(elapsed) : 1.f;
        TargetGroup->AddMember(entry->Target, entry->Weight * weight, entry->Radius * radius);
    }
}

void ActionFocus::Describe(engine::TypeBuilder<ActionFocus>& type) {
    type.Base<engine::Component>();
    type.Field("TargetGroup", &ActionFocus::TargetGroup);
    type.Command("QueueSize", &ActionFocus::QueueSize);
}

} // namespace holdvane
