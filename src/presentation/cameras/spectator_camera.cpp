/*
 * Drives the spectator rig through one replaceable callable, body, which OnLateFrame runs while
 * the component is enabled. Activate chooses it: DefaultView cycles through cars or spawn points,
 * AnchorView through the level's anchors, and a timeline gets an empty one. Both cycling views
 * count time down and cut to the next subject behind the switcher's fade; both hand over to the
 * cabin camera once the local car lives and the game is ready. The views place sensor, which the
 * virtual camera follows. The override flag and its anchors are static, so a level can set them
 * before a rig exists.
 */
#include "presentation/cameras/spectator_camera.h"

#include "engine/animation/virtual_camera.h"
#include "engine/canvas/canvas.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/math/random.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene_object.h"
#include "level/multiplayer_spawn_point_voxel.h"
#include "menus/widgets/auto.h"
#include "multiplayer/multiplayer_car_controller_voxel.h"
#include "multiplayer/multiplayer_init_voxel.h"
#include "multiplayer/player_entity.h"
#include "presentation/cameras/virtual_camera_activator.h"

#include <algorithm>

namespace holdvane {

using engine::Ref;
using engine::Transform;
using engine::Vector3;
using CameraType = VirtualCameraActivator::CameraType;

namespace {

CameraType SwitcherKind() {
    const auto switcher = VirtualCameraActivator::Instance();
    // Without a switcher the answer is Cabin, which keeps DefaultView from trying to hand back.
    return switcher ? switcher->CurrentCamera() : CameraType::Cabin;
}

} // namespace

void SpectatorCamera::StopSpectatorView() {
    if (instance)
        instance->body = {};
}

// A view already running is not changed: SelectView reads the flag at the next automated
// activation.
void SpectatorCamera::Override(std::vector<Ref<Transform>> anchors) {
    overriden = true;
    views = std::move(anchors);
}

Ref<engine::VirtualCamera> SpectatorCamera::GetCamera() {
    return instance ? instance->spectatorCamera : Ref<engine::VirtualCamera>{};
}

void SpectatorCamera::OnCreate() {
    instance = *this;
    VirtualCameraActivator::SetCameraType(CameraType::Cabin);
    // Idle until the switcher hands it the view, also when the switcher comes later.
    if (spectatorCamera)
        spectatorCamera->SetEnabled(false);
    SetEnabled(false);
    // Detached so that movement of the rig's parents no longer carries these points along; the
    // views place the sensor in world coordinates.
    if (spectatorTarget)
        spectatorTarget->SetParent({});
    if (sensor)
        sensor->SetParent({});
}

void SpectatorCamera::OnDestroy() {
    body = {};
    // Another rig may have registered itself since, and its entry must survive this one's end.
    if (instance.Get() == this)
        instance = {};
}

void SpectatorCamera::OnLateFrame() {
    // The view may replace or clear itself while it runs.
    if (const auto view = body)
        view();
}

void SpectatorCamera::Activate(bool automated, Ref<Transform> target, Ref<Transform> follow) {
    SetEnabled(true);
    if (automated) {
        SelectView();
        // Online the first choice only warms the cycle: its target and view are taken and replaced at once.
        if (MultiplayerInitVoxel::UseMultiplayer())
            SelectView();
        return;
    }
    timelineTarget = std::move(target);
    timelineFollow = std::move(follow);
    ChangeTargetWithFade(timelineTarget, timelineFollow);
    // An empty callable, unlike none, keeps HasView true while no timer runs, so a clip is not
    // interrupted by a change of target.
    body = [] {};
}

void SpectatorCamera::SelectView() {
    if (overriden) {
        // No anchor is placed yet. The first one appears when the remaining time, 3 s on a new
        // rig, has run out.
        body = [this] { AnchorView(); };
        return;
    }
    ChangeTargetWithFade({}, {});
    body = [this] { DefaultView(); };
}

// Makes the cut itself; the fade comes from the caller, as in DefaultView. If no target can be
// found, the old view, its routine and the remaining time stay untouched.
void SpectatorCamera::ChangeTargetWithFade(Ref<Transform> target, Ref<Transform> follow) {
    if (!target)
        target = VirtualCameraActivator::GameReady() ? NextParticipant() : NextSpawnPoint();
    if (!target)
        return;
    // A roof routine still running would go on moving the sensor and drag the new view back to the
    // old car.
    spectatorUpdate.Stop();
    if (!follow)
        follow = engine::Random::Shared().Value() < 0.5f ? TopView(*target) : RoofView(target, sensor);
    if (spectatorCamera) {
        spectatorCamera->follow = follow;
        spectatorCamera->lookAt = target;
        spectatorCamera->avoidObstacles = true;
        // Comes after the new follow and look-at points, since they decide the goal to jump to.
        spectatorCamera->SnapToGoal();
    }
    // The integer range leaves out its upper end, so this gives 4 or 5 seconds.
    time = static_cast<float>(engine::Random::Shared().Range(4, 6));
    if (SwitcherKind() != CameraType::Spectator)
        VirtualCameraActivator::SetCameraType(CameraType::Spectator);
}

void SpectatorCamera::EnableHud(bool visible) {
    for (const auto& group : hudCanvas)
        if (group)
            group->SetAlpha(visible ? 1.f : 0.f);
}

void SpectatorCamera::SetCameraCollider(bool on) {
    if (spectatorCamera)
        spectatorCamera->avoidObstacles = on;
}

Ref<Transform> SpectatorCamera::NextParticipant() {
    const std::vector<int> ids = MultiplayerInitVoxel::GetAllEntityIDs();
    if (ids.empty())
        return {};
    // The counter moves on at each try, so the next call resumes behind the last id looked at. Ten
    // tries bound the search: with 12 participants, two may go unchecked in one call.
    for (int tries = 0; tries < 10; ++tries) {
        // The counter is shared with the spawn points and anchors. One left at 7 by a longer list
        // wraps to 0 in a list of 4, so the index stays in range.
        counter = counter + 1 < static_cast<int>(ids.size()) ? counter + 1 : 0;
        const auto entity = MultiplayerInitVoxel::GetEntity(ids[static_cast<std::size_t>(counter)]);
        if (!entity || !entity->IsAlive())
            continue;
        if (const auto car = entity->GetCurrentCar())
            return car->GetTransform();
    }
    return {};
}

Ref<Transform> SpectatorCamera::NextSpawnPoint() {
    const auto& points = MultiplayerInitVoxel::spawnPoints;
    if (points.empty())
        return {};
    counter = counter + 1 < static_cast<int>(points.size()) ? counter + 1 : 0;
    const auto& point = points[static_cast<std::size_t>(counter)];
    // An empty entry yields null without trying the next point, but the counter has moved past it.
    return point ? Ref<Transform>(point->GetTransform()) : Ref<Transform>{};
}

float SpectatorCamera::ClampHeight(float y, float targetY) {
    // The ceiling is applied last and wins: for a target at 495 the floor asks for 505, yet the
    // result is 500.
    return std::min(std::max(y, targetY + topMinAbove), topMaxHeight);
}

Ref<Transform> SpectatorCamera::TopView(Transform& target) {
    auto& random = engine::Random::Shared();
    const float side = random.Value() < 0.5f ? 1.f : -1.f;
    const Vector3 at = target.Position();
    pos = at + target.Right() * (side * static_cast<float>(random.Range(25, 75))) +
          target.Forward() * static_cast<float>(random.Range(50, 150)) +
          target.Up() * static_cast<float>(random.Range(30, 75));
    // The offsets follow the target's own axes, so an overturned car would put the camera below
    // itself. At height 20 with 50 m along a downward Up, y is -30 and becomes 30.
    pos.y = ClampHeight(pos.y, at.y);
    if (sensor)
        sensor->SetPosition(pos);
    return sensor;
}

Ref<Transform> SpectatorCamera::RoofView(Ref<Transform> target, Ref<Transform> follow) {
    // Drawn so that both views take one number from the shared sequence.
    (void)engine::Random::Shared().Value();
    const Vector3 at = target->Position();
    pos = at + engine::Axis::up * 10.f;
    // Ten metres up already meets the floor exactly, so just the ceiling can change this height.
    pos.y = ClampHeight(pos.y, at.y);
    if (sensor)
        sensor->SetPosition(pos);
    spectatorUpdate = StartRoutine(RoofFollow(std::move(target), std::move(follow)));
    return sensor;
}

// Keeps the sensor 12 m above and 25 m behind the moving car, and ends by itself when either point
// is gone. The references are taken by value because the coroutine outlives the call that started
// it.
engine::Routine SpectatorCamera::RoofFollow(Ref<Transform> target, Ref<Transform> follow) {
    while (target && follow) {
        follow->SetPosition(target->Position() + engine::Axis::up * 12.f - target->Forward() * 25.f);
        co_await engine::NextFrame();
    }
}

bool SpectatorCamera::LocalCarAlive() const {
    const auto car = MultiplayerInitVoxel::GetCurrentLocalCar();
    return car && car->IsAlive();
}

void SpectatorCamera::DefaultView() {
    if (LocalCarAlive() && VirtualCameraActivator::GameReady() && SwitcherKind() != CameraType::Cabin) {
        engine::LogInfo("Default Spectator Changed target");
        VirtualCameraActivator::SetCameraType(CameraType::Cabin, {}, {}, true);
        // OnLateFrame runs a copy, so clearing the member here does not destroy the code being
        // executed.
        body = {};
        return;
    }
    if (time <= 0)
        VirtualCameraActivator::ShowFade([] {
            // Looked up again instead of capturing this, so the callback does nothing if the rig
            // has gone by the time it runs.
            if (instance)
                instance->ChangeTargetWithFade({}, {});
        });
    else
        time -= engine::Time::Delta();
}

void SpectatorCamera::AnchorView() {
    if (time <= 0)
        VirtualCameraActivator::ShowFade([] {
            if (instance)
                instance->NextAnchor();
        });
    else
        time -= engine::Time::Delta();
    if (LocalCarAlive() && VirtualCameraActivator::GameReady()) {
        VirtualCameraActivator::SetCameraType(CameraType::Cabin, {}, {}, true);
        body = {};
    }
}

void SpectatorCamera::NextAnchor() {
    if (views.empty())
        return;
    counter = counter + 1 < static_cast<int>(views.size()) ? counter + 1 : 0;
    const auto& anchor = views[static_cast<std::size_t>(counter)];
    if (!anchor)
        return;
    if (spectatorCamera) {
        spectatorCamera->lookAt = anchor;
        spectatorCamera->follow = sensor;
        spectatorCamera->avoidObstacles = true;
    }
    // One metre behind the anchor, looking at it, gives a view along the anchor's forward
    // direction. The sensor must stand there before SnapToGoal, or the camera would jump to the
    // previous place.
    if (sensor)
        sensor->SetPosition(anchor->Position() - anchor->Forward());
    if (spectatorCamera)
        spectatorCamera->SnapToGoal();
    time = engine::Random::Shared().Range(6.f, 8.f);
    if (SwitcherKind() != CameraType::Spectator)
        VirtualCameraActivator::SetCameraType(CameraType::Spectator);
}

void SpectatorCamera::StartTransitionTimelineToCabinView(float duration) {
    StartRoutine(TransitionTimelineAnchorsToCabinView(duration));
}

// Needs the two points stored by a timeline activation; without them or a car camera it goes to
// the cabin view at once. The points themselves are moved, so the camera following them glides
// along.
engine::Routine SpectatorCamera::TransitionTimelineAnchorsToCabinView(float duration) {
    const auto switcher = VirtualCameraActivator::Instance();
    if (switcher)
        switcher->ApplyCurrentPreset();
    const auto carView = VirtualCameraActivator::GetCamera();
    if (!timelineTarget || !timelineFollow || !carView) {
        VirtualCameraActivator::SetCameraType(CameraType::Cabin);
        co_return;
    }
    const Vector3 targetStart = timelineTarget->Position();
    const Vector3 followStart = timelineFollow->Position();
    // Worked out anew on each step because the car keeps moving during the glide. A car view with
    // nothing to look at leaves the target where it is.
    const auto goals = [carView, this] {
        const Vector3 look = carView->lookAt ? carView->lookAt->Position() : timelineTarget->Position();
        return std::pair{look, carView->GoalPosition()};
    };
    float progress = 0;
    while (progress < duration) {
        progress += engine::Time::Delta();
        // Checked again after each wait, as any of the three may have been destroyed between
        // frames.
        if (!timelineTarget || !timelineFollow || !carView) {
            VirtualCameraActivator::SetCameraType(CameraType::Cabin);
            co_return;
        }
        // A zero duration never enters the loop, so there is no division by zero. The clamp
        // absorbs the last frame's overshoot.
        const float t = AutoEase::QuadInOut(std::clamp(progress / duration, 0.f, 1.f));
        const auto [look, camera] = goals();
        timelineTarget->SetPosition(engine::Slerp(targetStart, look, t));
        timelineFollow->SetPosition(engine::Slerp(followStart, camera, t));
        co_await engine::NextFrame();
    }
    // The car may have moved since the last step, so the points are set on the current goal before
    // the switch.
    if (timelineTarget && timelineFollow && carView) {
        const auto [look, camera] = goals();
        timelineTarget->SetPosition(look);
        timelineFollow->SetPosition(camera);
    }
    VirtualCameraActivator::SetCameraType(CameraType::Cabin);
}

void SpectatorCamera::Describe(engine::TypeBuilder<SpectatorCamera>& type) {
    type.Base<engine::Component>();
    type.Field("spectatorCamera", &SpectatorCamera::spectatorCamera);
    type.Field("sensor", &SpectatorCamera::sensor);
    type.Field("spectatorTarget", &SpectatorCamera::spectatorTarget);
    type.Field("hudCanvas", &SpectatorCamera::hudCanvas);
}

void SpectatorOverrideView::OnStart() {
    LevelElement::OnStart();
    engine::LogInfo("Anchors: {}", anchors.size());
    // An empty list leaves the rig's own views in use.
    if (!anchors.empty())
        SpectatorCamera::Override(anchors);
}

void SpectatorOverrideView::OnDestroy() {
    SpectatorCamera::ClearOverride();
    LevelElement::OnDestroy();
}

void SpectatorOverrideView::Describe(engine::TypeBuilder<SpectatorOverrideView>& type) {
    type.Base<LevelElement>();
    type.Field("anchors", &SpectatorOverrideView::anchors);
}

} // namespace holdvane
