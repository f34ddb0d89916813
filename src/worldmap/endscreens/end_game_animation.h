#pragma once

#include "engine/canvas/event_system.h"
#include "engine/core/event.h"
#include "engine/core/routine.h"
#include "engine/scene/component.h"

namespace engine {
class SceneObject;
}

namespace holdvane {

class CarCameras;

/// The short camera move that closes every match: game time slows to a fifth while the chase camera circles and
/// backs away from the player's car; after `finishAnimationTimeLimit` of real time, or as soon as a finger is lifted
/// over the object, time and camera control come back and `AnimationFinished` is raised. The match manager finds the
/// one of its scene and plays it. All times are unscaled, so the slow-down does not stretch the animation.
class EndGameAnimation : public engine::Component,
                         public engine::IPointerDownHandler,
                         public engine::IPointerUpHandler {
public:
    void Play();
    /// Cancels a playing animation: the time scale comes back and `AnimationCanceled` is raised. The free camera
    /// control stays off until the next level has loaded.
    void Stop();
    /// Suspends the frame steps; the slow-down goes on, and the paused time counts against the limit.
    void Pause(bool pause) { IsPaused = pause; }
    bool IsPlaying() const { return animate; }

    /// A press is taken so that its release comes back here.
    void OnPointerDown(engine::PointerEventData&) override {}
    void OnPointerUp(engine::PointerEventData& data) override;

    void OnAnimationStarted() { AnimationStarted.Raise(); }
    void OnAnimationFinished() { AnimationFinished.Raise(); }
    void OnAnimationCanceled() { AnimationCanceled.Raise(); }

    engine::Event<> AnimationStarted;
    /// The animation ran to its end or was tapped away; `AnimationCanceled` came just before.
    engine::Event<> AnimationFinished;
    engine::Event<> AnimationCanceled;

    /// The screen-wide part of the object that catches the finger; active only while playing, so that it never
    /// covers the match's controls.
    engine::Ref<engine::SceneObject> tapArea;
    /// Taken from the camera settings manager when the object starts.
    engine::Ref<CarCameras> carCamera;
    float animationPitchChange = 6;          ///< degrees per s
    float animationYawChange = 15;           ///< degrees per s
    float animationDistanceChange = 6;       ///< m per s
    float finishAnimationTimeLimit = 2.25f;  ///< s of real time
    float animationRequiredTimeScale = 0.2f; ///< reached by the slow-down
    /// The slow-down lasts this share of the animation.
    float animationTimeScaleReductionTimeMultiplier = 0.2f;
    bool IsPaused = false;

    static void Describe(engine::TypeBuilder<EndGameAnimation>& type);

protected:
    void OnStart() override;
    void OnDestroy() override;
    void OnFrame() override;

private:
    engine::Routine ReduceTimeScale(float duration);
    void Finish();
    void OnLevelLoaded();
    void ShowTapArea(bool show);

    float finishAnimationStartTime = 0; ///< s of real time
    float lastTime = 0;                 ///< s of real time
    float preAnimationTimeScale = 1;
    bool animate = false;
};

} // namespace holdvane
