#pragma once

#include "engine/core/event.h"
#include "engine/core/routine.h"
#include "engine/math/curve.h"
#include "engine/resources/asset.h"
#include "engine/scene/command_binding.h"
#include "engine/scene/component.h"

#include <optional>

namespace Velmoran {

/// How a transition plays, shared by the windows that use it.
class TransitionData : public engine::Asset {
public:
    float DurationTime() const { return durationTime; }
    /// The forward duration unless the reverse has its own.
    float ReverseDurationTime() const { return reverseDurationTimeEqual ? durationTime : reverseDurationTime; }

    bool ignoreTimeScale = false;
    float durationTime = 1; ///< s
    bool reverseDurationTimeEqual = true;
    float reverseDurationTime = 1; ///< s
    /// From progress to shown value.
    engine::Curve curve = engine::Curve::EaseInOut(0, 0, 1, 1);
    bool playAutomatically = false;
    bool loop = false;
    /// s, at most, of scaled time before a play begins.
    float randomDelay = 0;

    static void Describe(engine::TypeBuilder<TransitionData>& type);
};

enum class TransitionState : std::int32_t { Idle = 0, Forward = 1, Reverse = 2 };

/// Plays a window's showing forward and its hiding in reverse, and tells when each starts and ends. A reverse begun
/// during a forward play goes on from the value shown. It runs on the engine host, so it keeps going while its
/// object is inactive.
class Transition : public engine::Component {
public:
    void Play() { InternalPlay(TransitionState::Forward); }
    void PlayReverse() { InternalPlay(TransitionState::Reverse); }
    void PlayDirection(bool forward) { InternalPlay(forward ? TransitionState::Forward : TransitionState::Reverse); }
    void Restart();
    /// Stops without any event.
    void Stop();
    /// Stops and shows the start progress.
    void ResetEffect();
    /// A running play ends on its next step.
    void Skip();
    /// Stops where it is; the next play goes on from there.
    void Pause();
    /// A looping play ends at its next end.
    void CancelLoop() { triggerLoop = false; }
    void SetProgress(float progress);
    /// Logs a value that a bound event passes, to follow a transition while it is being set up.
    void DebugFloat(float value);

    /// s
    float Duration() const;
    float ReverseDuration() const;
    /// This frame's time, unscaled where the data says so.
    float DeltaTime() const;
    bool IsPlaying() const { return isPlaying; }
    TransitionState State() const { return state; }
    /// 0 to 1 in the current direction.
    float Progress() const { return progress; }
    float GetStartProgress() const { return StartProgress; }

    std::shared_ptr<TransitionData> Data;
    float OverrideDuration = 0;        ///< s; 0 takes the data's
    float OverrideReverseDuration = 0; ///< s; 0 takes the data's
    float StartProgress = 0;
    float EditorStartProgress = 1;
    /// A play towards the end it already stands at does nothing.
    bool DirectionLock = false;
    /// The target is active exactly while the shown value is above 0.
    bool ControlActivity = false;
    engine::Ref<engine::SceneObject> ActivityTarget;

    engine::Event<> PlayStarted, PlayForwardStarted, PlayReverseStarted, PlayFinished, PlayReverseFinished;
    /// The shown value: the curve at the progress.
    engine::Event<float> ProgressChanged;
    /// The same moments as the events above, for listeners set in content.
    std::vector<engine::CommandBinding> onPlayStarted, onPlayForwardStarted, onPlayReverseStarted, onPlayFinished,
        onPlayReverseFinished, onProgressChanged;

    static void Describe(engine::TypeBuilder<Transition>& type);

private:
    void OnStart() override;
    void OnDestroy() override;

    void Initialize();
    void InternalPlay(TransitionState target);
    void SetProgressInternal(float t);
    void SetActive(float value);
    void ResetState();
    void StopRoutine();
    static engine::Routine PlayRoutine(engine::Ref<Transition> transition);
    bool Step();
    float CurveAt(float t) const;

    bool triggerLoop = true;
    bool isPlaying = false;
    TransitionState state = TransitionState::Idle;
    float progress = 0;
    engine::Routine processRoutine;
    bool isInitialized = false;
    std::optional<bool> active;
    float LastProgress = 0;
    bool lastForward = true;
};

} // namespace Velmoran
