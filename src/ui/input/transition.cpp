/*
 * Moves a value between 0 and 1 over time, passes it through a curve and hands the result to
 * listeners in code and in content. A play request goes through InternalPlay, which sets the
 * direction and starts or keeps one routine on the engine host; PlayRoutine then advances progress
 * frame by frame and reports through SetProgressInternal. Progress counts from 0 to 1 in both
 * directions, so a reverse play shows 1 minus progress. The routine rereads state and progress on
 * each step, which is how a change of direction or a skip reaches it.
 */
#include "ui/input/transition.h"

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/reflect/boxed.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene_object.h"
#include "framework/core/core.h"
#include "progression/loot/custom_random.h"

#include <limits>

namespace Velmoran {

void TransitionData::Describe(engine::TypeBuilder<TransitionData>& type) {
    type.Base<engine::Asset>();
    type.Field("ignoreTimeScale", &TransitionData::ignoreTimeScale);
    type.Field("durationTime", &TransitionData::durationTime);
    type.Field("reverseDurationTimeEqual", &TransitionData::reverseDurationTimeEqual);
    type.Field("reverseDurationTime", &TransitionData::reverseDurationTime);
    type.Field("curve", &TransitionData::curve);
    type.Field("playAutomatically", &TransitionData::playAutomatically);
    type.Field("loop", &TransitionData::loop);
    type.Field("randomDelay", &TransitionData::randomDelay);
}

float Transition::Duration() const {
    // Zero and negative overrides count as unset; without data either, a play takes 1 s.
    if (OverrideDuration > 0)
        return OverrideDuration;
    return Data ? Data->DurationTime() : 1.f;
}

float Transition::ReverseDuration() const {
    // The forward override has no say here: with OverrideDuration 2 and shared data of 0.5 s both
    // ways, forward takes 2 s and reverse 0.5 s.
    if (OverrideReverseDuration > 0)
        return OverrideReverseDuration;
    return Data ? Data->ReverseDurationTime() : 1.f;
}

float Transition::DeltaTime() const {
    return Data && Data->ignoreTimeScale ? engine::Time::UnscaledDelta() : engine::Time::Delta();
}

float Transition::CurveAt(float t) const {
    return Data ? Data->curve.Evaluate(t) : t;
}

void Transition::Initialize() {
    // Runs once, from whichever entry point comes first. A second run would add SetActive to the
    // event again and jump back to the start progress.
    if (isInitialized)
        return;
    isInitialized = true;
    // Bound before the start progress is raised, so that this first value already sets the
    // target's activity.
    if (ControlActivity)
        ProgressChanged.Add(this, &Transition::SetActive);
    SetProgressInternal(StartProgress);
}

void Transition::OnStart() {
    Initialize();
    if (Data && Data->playAutomatically)
        InternalPlay(TransitionState::Forward);
}

// The host runs the routine, not this object, so it has to be taken off there by hand.
void Transition::OnDestroy() {
    StopRoutine();
}

void Transition::SetProgressInternal(float t) {
    // Keeps the value before the curve, since DirectionLock compares it with exact ends that a
    // curve might not give.
    LastProgress = t;
    const float shown = CurveAt(t);
    ProgressChanged.Raise(shown);
    engine::InvokeAll(onProgressChanged, engine::Boxed::Of(shown));
}

void Transition::SetActive(float value) {
    const bool on = value > std::numeric_limits<float>::denorm_min();
    // An empty active equals neither true nor false, so the first value gets through whatever it
    // is.
    if (active == on)
        return;
    active = on;
    engine::SceneObject& target = ActivityTarget ? *ActivityTarget : Object();
    target.SetActive(on);
}

void Transition::InternalPlay(TransitionState target) {
    Initialize();
    const bool forward = target == TransitionState::Forward;
    // Returns before the start events, so listeners hear nothing of a play that is locked out.
    if (DirectionLock && LastProgress == (forward ? 1.f : 0.f))
        return;
    PlayStarted.Raise();
    engine::InvokeAll(onPlayStarted);
    (forward ? PlayForwardStarted : PlayReverseStarted).Raise();
    engine::InvokeAll(forward ? onPlayForwardStarted : onPlayReverseStarted);
    // Turning round mirrors the progress so that the shown value doesn't jump: forward at 0.3
    // becomes reverse at 0.7, which shows 1 - 0.7 = 0.3. The same direction again leaves it alone.
    if (state == TransitionState::Idle)
        progress = 0;
    else if (state != target)
        progress = 1 - progress;
    state = forward ? TransitionState::Forward : TransitionState::Reverse;
    // Undoes an earlier CancelLoop, also when the play is already running.
    triggerLoop = true;
    // The running routine picks up the new state on its next step; a second one would advance
    // progress twice a frame.
    if (isPlaying)
        return;
    if (ControlActivity) {
        active = true;
        if (!Object().ActiveSelf())
            Object().SetActive(true);
    }
    // A paused play keeps its routine, which takes up again where it stopped, delay included.
    if (!processRoutine || processRoutine.IsFinished())
        processRoutine = PlayRoutine(engine::Ref<Transition>(*this));
    if (Core::EngineHost)
        Core::EngineHost->StartRoutine(processRoutine);
    isPlaying = processRoutine.IsRunning();
}

// Static and given a Ref, because the transition may be destroyed while the routine waits; the Ref
// is tested again after a wait.
engine::Routine Transition::PlayRoutine(engine::Ref<Transition> transition) {
    {
        Transition& self = *transition;
        // Shows the first value before the random delay, so a fresh reverse play stands at 1 while
        // it waits.
        self.SetProgressInternal(self.state == TransitionState::Reverse ? 1 - self.progress : self.progress);
    }
    if (transition->Data && transition->Data->randomDelay > 0) {
        const float delay = holdvane::CustomRandom::FloatBaked() * transition->Data->randomDelay;
        co_await engine::Seconds(delay);
    }
    // Both durations are read once, after the delay, as the direction may still change; edits to
    // them during a play count from the next routine.
    const float forwardDuration = transition ? transition->Duration() : 1.f;
    const float reverseDuration = transition ? transition->ReverseDuration() : 1.f;
    while (transition && transition->progress < 1) {
        co_await engine::NextFrame();
        if (!transition)
            co_return;
        Transition& self = *transition;
        const bool reverse = self.state == TransitionState::Reverse;
        const float duration = reverse ? reverseDuration : forwardDuration;
        // With 0.5 s and a frame of 0.1 s this adds 0.2. A duration of 0 completes in one step.
        self.progress += duration > 0 ? self.DeltaTime() / duration : 1.f;
        self.SetProgressInternal(reverse ? 1 - self.progress : self.progress);
        if (self.Data && self.Data->loop && self.triggerLoop && self.progress >= 1)
            self.progress = 0;
    }
    if (!transition)
        co_return;
    Transition& self = *transition;
    const bool forward = self.state != TransitionState::Reverse;
    // The last step can carry progress past 1, so the exact end is set here; DirectionLock relies
    // on it.
    self.SetProgressInternal(forward ? 1.f : 0.f);
    self.lastForward = forward;
    // Cleared before the finish events, so that a listener can start a new play: InternalPlay
    // would otherwise find isPlaying set and return.
    self.processRoutine = {};
    self.ResetState();
    if (forward) {
        self.PlayFinished.Raise();
        engine::InvokeAll(self.onPlayFinished);
    } else {
        self.PlayReverseFinished.Raise();
        engine::InvokeAll(self.onPlayReverseFinished);
    }
}

void Transition::ResetState() {
    progress = 0;
    state = TransitionState::Idle;
    isPlaying = false;
    triggerLoop = true;
}

void Transition::StopRoutine() {
    if (processRoutine.IsRunning() && Core::EngineHost)
        Core::EngineHost->StopRoutine(processRoutine);
    processRoutine = {};
}

void Transition::Restart() {
    // Read first, because ResetState sets the state to Idle.
    const TransitionState remembered = state;
    StopRoutine();
    ResetState();
    InternalPlay(remembered);
}

void Transition::Stop() {
    StopRoutine();
    ResetState();
}

void Transition::ResetEffect() {
    Initialize();
    Stop();
    SetProgressInternal(StartProgress);
}

// The routine sees this on its next step. A loop only begins its next round, and a skip during the
// random delay still waits the delay out.
void Transition::Skip() {
    Initialize();
    progress = 1;
}

void Transition::Pause() {
    // Only taken off the host: the routine and the progress stay, so that the next play resumes them.
    if (processRoutine.IsRunning() && Core::EngineHost)
        Core::EngineHost->StopRoutine(processRoutine);
    isPlaying = false;
}

// Changes only what is shown: progress stays, so a running play overwrites the value on its next
// step.
void Transition::SetProgress(float t) {
    Initialize();
    SetProgressInternal(t);
}

void Transition::DebugFloat(float value) {
    engine::LogError("prog {}", value);
}

void Transition::Describe(engine::TypeBuilder<Transition>& type) {
    type.Base<engine::Component>();
    type.Field("Data", &Transition::Data);
    type.Field("OverrideDuration", &Transition::OverrideDuration);
    type.Field("OverrideReverseDuration", &Transition::OverrideReverseDuration);
    type.Field("StartProgress", &Transition::StartProgress);
    type.Field("EditorStartProgress", &Transition::EditorStartProgress);
    type.Field("DirectionLock", &Transition::DirectionLock);
    type.Field("ControlActivity", &Transition::ControlActivity);
    type.Field("ActivityTarget", &Transition::ActivityTarget);
    type.Field("onPlayStarted", &Transition::onPlayStarted);
    type.Field("onPlayForwardStarted", &Transition::onPlayForwardStarted);
    type.Field("onPlayReverseStarted", &Transition::onPlayReverseStarted);
    type.Field("onPlayFinished", &Transition::onPlayFinished);
    type.Field("onPlayReverseFinished", &Transition::onPlayReverseFinished);
    type.Field("onProgressChanged", &Transition::onProgressChanged);
    type.Command("Play", &Transition::Play);
    type.Command("PlayReverse", &Transition::PlayReverse);
    type.Command("PlayDirection", &Transition::PlayDirection);
    type.Command("Restart", &Transition::Restart);
    type.Command("Stop", &Transition::Stop);
    type.Command("Skip", &Transition::Skip);
    type.Command("CancelLoop", &Transition::CancelLoop);
    type.Command("SetProgress", &Transition::SetProgress);
    type.Command("DebugFloat", &Transition::DebugFloat);
}

} // namespace Velmoran
