/*
 * Runs the camera move after a match around one flag, `animate`: Play saves the time scale, starts
 * the slow-down and sets the flag, OnFrame moves the camera while it is set, and Stop clears it
 * and restores the saved scale. The time limit and a lifted finger both lead to Finish, which
 * calls Stop and then hands back the free camera. The time scale is global, so an ending that did
 * not restore it would leave the whole game slowed.
 */
#include "worldmap/endscreens/end_game_animation.h"

#include "engine/core/time.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene_object.h"
#include "match/game_manager.h"
#include "presentation/cameras/camera_free_move.h"
#include "presentation/cameras/camera_settings_manager.h"
#include "presentation/cameras/car_cameras.h"
#include "vehicle/car_proximity_sensor.h"
#include "vehicle/vehicle.h"

#include <algorithm>

namespace holdvane {

namespace {

float Now() {
    return engine::Time::UnscaledNow();
}

void SetFreeCameraDisabled(bool disabled) {
    if (const auto freeMove = CameraFreeMove::Instance())
        freeMove->disabled = disabled;
}

} // namespace

void EndGameAnimation::OnStart() {
    // Play may have run before this start, and then the tap area has to stay on to catch the
    // finger.
    if (!animate)
        ShowTapArea(false);
    carCamera = CameraSettingsManager::Instance().CarCamera();
    if (const auto manager = GameManager::Instance())
        manager->LevelLoaded.Add(this, &EndGameAnimation::OnLevelLoaded);
}

void EndGameAnimation::OnDestroy() {
    if (const auto manager = GameManager::Instance())
        manager->LevelLoaded.RemoveAll(this);
    if (animate)
        engine::Time::SetScale(preAnimationTimeScale);
}

void EndGameAnimation::ShowTapArea(bool show) {
    if (tapArea)
        tapArea->SetActive(show);
}

void EndGameAnimation::OnLevelLoaded() {
    SetFreeCameraDisabled(false);
}

void EndGameAnimation::Play() {
    lastTime = finishAnimationStartTime = Now();
    // Read before the slow-down starts, because ReduceTimeScale blends from this value and Stop
    // returns to it.
    preAnimationTimeScale = engine::Time::Scale();
    // Covers a camera that was not there yet when the object started.
    if (!carCamera)
        carCamera = CameraSettingsManager::Instance().CarCamera();
    StartRoutine(ReduceTimeScale(finishAnimationTimeLimit * animationTimeScaleReductionTimeMultiplier));
    SetFreeCameraDisabled(true);
    animate = true;
    ShowTapArea(true);
    // The camera turns around the first sensor marked Center, or around the vehicle itself if it
    // has none. Without a manager, camera or vehicle the old target stays and the animation still
    // runs.
    if (const auto manager = GameManager::Instance(); manager && carCamera)
        if (const engine::Ref<Vehicle> vehicle = manager->Vehicle()) {
            const auto& sensors = vehicle->Sensors();
            const auto center = std::ranges::find_if(sensors, [](const engine::Ref<CarProximitySensor>& sensor) {
                return sensor && sensor->relativePosition == RelativeCameraPosition::Center;
            });
            carCamera->target =
                center != sensors.end() ? (*center)->Object().GetTransform() : vehicle->Object().GetTransform();
        }
    AnimationStarted.Raise();
}

// Blends the scale linearly over real time. With the defaults it lasts 2.25 * 0.2 = 0.45 s, and
// from a scale of 1 it stands at 1 + 0.5 * (0.2 - 1) = 0.6 after 0.225 s.
engine::Routine EndGameAnimation::ReduceTimeScale(float duration) {
    if (duration <= 0)
        co_return;
    const float start = Now();
    for (float t = 0; t < duration; t = Now() - start) {
        engine::Time::SetScale(preAnimationTimeScale + std::clamp(t / duration, 0.f, 1.f) *
                                                           (animationRequiredTimeScale - preAnimationTimeScale));
        co_await engine::NextFrame();
    }
    // The loop ends once `t` reaches the duration, so its last step falls short of the target;
    // this sets it exactly.
    engine::Time::SetScale(animationRequiredTimeScale);
}

void EndGameAnimation::OnFrame() {
    if (!animate || IsPaused)
        return;
    const float now = Now();
    const float dt = now - lastTime;
    // Each step is a rate times the elapsed real time, so frame rate does not change the path:
    // 2.25 s at the default rates adds about 13.5 m, 33.75 degrees of yaw and 13.5 of pitch.
    if (carCamera) {
        carCamera->distance += animationDistanceChange * dt;
        carCamera->yawAngle += animationYawChange * dt;
        carCamera->pitchAngle += animationPitchChange * dt;
    }
    if (now - finishAnimationStartTime > finishAnimationTimeLimit)
        Finish();
    lastTime = now;
}

void EndGameAnimation::OnPointerUp(engine::PointerEventData&) {
    if (animate)
        Finish();
}

void EndGameAnimation::Finish() {
    Stop();
    SetFreeCameraDisabled(false);
    StopRoutine("ReduceTimeScale");
    engine::Time::SetScale(preAnimationTimeScale);
    AnimationFinished.Raise();
}

void EndGameAnimation::Stop() {
    if (animate) {
        StopRoutine("ReduceTimeScale");
        engine::Time::SetScale(preAnimationTimeScale);
        // Cleared before the event is raised, so a handler that calls Stop again does not raise it
        // twice.
        animate = false;
        ShowTapArea(false);
        AnimationCanceled.Raise();
    }
    lastTime = Now();
}

void EndGameAnimation::Describe(engine::TypeBuilder<EndGameAnimation>& type) {
    type.Base<engine::Component>();
    type.Field("tapArea", &EndGameAnimation::tapArea);
    type.Field("carCamera", &EndGameAnimation::carCamera);
    type.Field("animationPitchChange", &EndGameAnimation::animationPitchChange);
    type.Field("animationYawChange", &EndGameAnimation::animationYawChange);
    type.Field("animationDistanceChange", &EndGameAnimation::animationDistanceChange);
    type.Field("finishAnimationTimeLimit", &EndGameAnimation::finishAnimationTimeLimit);
    type.Field("animationRequiredTimeScale", &EndGameAnimation::animationRequiredTimeScale);
    type.Field("animationTimeScaleReductionTimeMultiplier",
               &EndGameAnimation::animationTimeScaleReductionTimeMultiplier);
    type.Field("IsPaused", &EndGameAnimation::IsPaused);
    type.Command("IsPlaying", &EndGameAnimation::IsPlaying);
    type.Command("Play", &EndGameAnimation::Play);
    type.Command("Stop", &EndGameAnimation::Stop);
}

} // namespace holdvane
