/*
 * Coordinates the time rewind of a match: it samples all registered recorders while the match
 * runs, then pauses the level and moves the clock and the recorders back together. Recorders join
 * through RegisterRecorder, and OnLateFrame feeds them only in the Recording state. StartRewind
 * fixes the window that can be reached, SetTime moves within it, and StopRewind resumes play from
 * the moment shown. An end limit inside the window first pulls the match back to that limit, at
 * once or as a timed jump. The end or restart of a match returns it to Idle.
 */
#include "match/rewind/game_state_recorder.h"

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene.h"
#include "match/game_manager.h"
#include "match/rewind/object_state_recorder.h"
#include "presentation/cameras/camera_settings_manager.h"
#include "presentation/cameras/car_cameras.h"
#include "presentation/performance/device_performance.h"
#include "services/remoteconfig/plugin_manager_util.h"

#include <algorithm>

namespace holdvane {

// Without a known instance this logs an error and searches the scene, setting up the one it finds
// so that later calls return it directly. The result is still empty when the scene holds none.
engine::Ref<GameStateRecorder> GameStateRecorder::Instance() {
    if (!instance) {
        engine::LogError("FOOOOOT");
        if (engine::Ref<GameStateRecorder> found = engine::Scenes::FindComponent<GameStateRecorder>()) {
            instance = found;
            found->InitParameters();
        }
    }
    return instance;
}

bool GameStateRecorder::RecordingEnabled() {
    return PluginManagerUtil::GetRemoteParamBool(RemoteParamName::ENABLE_TIME_REWIND, true);
}

bool GameStateRecorder::RunInLowPerformanceMode() {
    return DevicePerformance::Instance().ClassSlowerEqual(DevicePerformanceClass::Medium_Slow);
}

void GameStateRecorder::InitParameters() {
    bufferLengthSeconds =
        RunInLowPerformanceMode() ? bufferLengthSecondsLowPerformance : bufferLengthSecondsHighPerformance;
}

// Listeners are told on every call, even when the state stays the same, unlike
// SetRewindOnDemandActive, which reports only a change.
void GameStateRecorder::SetState(RecorderState state) {
    recorderState = state;
    StateChanged.Raise(state);
}

void GameStateRecorder::SetRewindOnDemandActive(bool active) {
    if (active == rewindOnDemandActive)
        return;
    rewindOnDemandActive = active;
    RewindOnDemandStateChanged.Raise(active);
}

// Life.

void GameStateRecorder::OnCreate() {
    if (!instance) {
        instance = this;
        InitParameters();
    }
    // Starts disabled; the first registered recorder enables it and the removal of the last one
    // disables it again.
    SetEnabled(false);
    // The match's manager may be created after this component, in which case subscribing waits for
    // its announcement.
    if (GameManager::Exists())
        Subscribe(*GameManager::Instance());
    else
        GameManager::InstanceInit.Add(this, &GameStateRecorder::Subscribe);
}

void GameStateRecorder::OnDestroy() {
    GameManager::InstanceInit.RemoveAll(this);
    Unsubscribe();
    // Another component may hold the instance, so only the holder clears it.
    if (instance.Get() == this)
        instance = {};
}

void GameStateRecorder::Subscribe(GameManager& manager) {
    // Dropping the earlier handlers first keeps a repeated call from subscribing them twice.
    Unsubscribe();
    subscribed = &manager;
    manager.LevelLoaded.Add(this, &GameStateRecorder::OnLevelLoaded);
    manager.GameRestart.Add(this, &GameStateRecorder::OnMatchOver);
    manager.GameFinished.Add(this, &GameStateRecorder::OnMatchOver);
}

void GameStateRecorder::Unsubscribe() {
    if (!subscribed)
        return;
    subscribed->LevelLoaded.RemoveAll(this);
    subscribed->GameRestart.RemoveAll(this);
    subscribed->GameFinished.RemoveAll(this);
    subscribed = {};
}

void GameStateRecorder::OnMatchOver() {
    // A jump under way ends where it is.
    StopAllRoutines();
    forcing = {};
    StopRecording();
}

// Makes ready for a new recording: -1 marks the end limit and the window's start as unset. The
// recorders are reset from a copy of the list, so one that deregisters itself in Reset doesn't
// upset the loop, and the Recording state is announced only once they have all been reset.
void GameStateRecorder::ResetRecorderState() {
    rewindTimeEndLimit = -1;
    recordingStartTime = -1;
    recordingEndTime = 0;
    for (IObjectStateRecorder* recorder : std::vector(objectStateRecorders))
        recorder->Reset();
    SetState(RecorderState::Recording);
}

void GameStateRecorder::StopRecording() {
    SetRewindOnDemandActive(false);
    SetState(RecorderState::Idle);
}

// Recorders.

void GameStateRecorder::RegisterRecorder(IObjectStateRecorder& recorder) {
    // A second registration must not reach InitObject, which would wipe the history that a
    // recorder such as CollectionsRecorder has gathered.
    if (std::ranges::find(objectStateRecorders, &recorder) != objectStateRecorders.end())
        return;
    recorder.InitObject(bufferLengthSeconds);
    objectStateRecorders.push_back(&recorder);
    SetEnabled(true);
}

void GameStateRecorder::DeregisterRecorder(IObjectStateRecorder& recorder) {
    std::erase(objectStateRecorders, &recorder);
    if (objectStateRecorders.empty())
        SetEnabled(false);
}

void GameStateRecorder::OnLateFrame() {
    const auto manager = GameManager::Instance();
    if (!manager || !manager->IsGameStarted() || recorderState != RecorderState::Recording)
        return;
    const float time = manager->ElapsedTime;
    // A recorder may go while the list is walked.
    for (std::size_t i = 0; i < objectStateRecorders.size(); ++i)
        objectStateRecorders[i]->RecordFrame(time);
}

// The rewind.

void GameStateRecorder::StartRewind() {
    SetRewindOnDemandActive(false);
    const auto manager = GameManager::Instance();
    if (!manager)
        return;
    manager->PauseLevel(true);
    const float clock = manager->ElapsedTime;
    // The start moves up only once the clock has run a full buffer past it. With a buffer of 10 s,
    // a first rewind at 25 s gives a start of 15. After going back to 18 s, another rewind at 20 s
    // keeps 15 rather than reaching for 10, which lies before the earlier window.
    if (recordingStartTime < 0 || clock >= recordingStartTime + bufferLengthSeconds)
        recordingStartTime = std::max(0.f, clock - bufferLengthSeconds);
    recordingEndTime = clock;
    // Recorders get the present moment before any jump, so that the window's end has a sample of
    // its own; CollectionsRecorder records a frame here.
    for (std::size_t i = 0; i < objectStateRecorders.size(); ++i)
        objectStateRecorders[i]->StartRewind(recordingEndTime);

    // Only a limit strictly inside the window counts, and it is used up once applied. In a window
    // from 15 to 25, a limit of 20 makes 20 the new end, so SetTime can't go forward past it.
    if (rewindTimeEndLimit > recordingStartTime && rewindTimeEndLimit < recordingEndTime) {
        const float from = recordingEndTime;
        recordingEndTime = rewindTimeEndLimit;
        rewindTimeEndLimit = -1;
        if (forcedTimeRewind > 0) {
            SetState(RecorderState::ForcingRewind);
            // The Rewinding state is left to the routine, which sets it after the jump; until then
            // SetTime is ignored.
            forcing = StartRoutine(ForceRewind(from, recordingEndTime));
            return;
        }
        ApplyTime(recordingEndTime);
    }
    SetState(RecorderState::Rewinding);
}

engine::Routine GameStateRecorder::ForceRewind(float from, float to) {
    // The match is paused, so the jump runs in real time.
    const float start = engine::Time::UnscaledNow();
    float elapsed = 0;
    while (elapsed < forceRewindAnimationDuration) {
        // Moves evenly from one time to the other: from 25 to 20 over 2 s, half a second in gives
        // 25 + 0.25 * -5 = 23.75. A duration of 0 skips the loop and goes straight to the end.
        const float time = from + std::clamp(elapsed / forceRewindAnimationDuration, 0.f, 1.f) * (to - from);
        if (const auto manager = GameManager::Instance())
            manager->ElapsedTime = time;
        ShowMoment(time);
        co_await engine::NextFrame();
        elapsed = engine::Time::UnscaledNow() - start;
    }
    // Lands exactly on the target whatever the last frame's time was, and raises TimeSet, which
    // the steps of the jump do not.
    ApplyTime(to);
    forcing = {};
    SetState(RecorderState::Rewinding);
}

void GameStateRecorder::SetTime(float time) {
    if (recorderState == RecorderState::Rewinding)
        ApplyTime(time);
}

void GameStateRecorder::ApplyTime(float time) {
    // The inner max keeps the upper bound from falling below the lower one, which std::clamp
    // requires.
    const float clock = std::clamp(time, recordingStartTime, std::max(recordingStartTime, recordingEndTime));
    if (const auto manager = GameManager::Instance())
        manager->ElapsedTime = clock;
    ShowMoment(clock);
    TimeSet.Raise(clock);
}

void GameStateRecorder::ShowMoment(float time) {
    for (std::size_t i = 0; i < objectStateRecorders.size(); ++i)
        objectStateRecorders[i]->SetFrame(time);
    // The match camera follows in game time, which stands still while rewinding, so it is put behind the car.
    if (const auto& camera = CameraSettingsManager::Instance().CarCamera())
        camera->SetInPlaceImmediately();
}

// Play goes on from wherever the clock was left. The recorders are given that time before the
// level is unpaused and before recording resumes, so they handle the end of the rewind ahead of
// any new sample.
void GameStateRecorder::StopRewind() {
    const auto manager = GameManager::Instance();
    const float clock = manager ? manager->ElapsedTime : recordingEndTime;
    for (std::size_t i = 0; i < objectStateRecorders.size(); ++i)
        objectStateRecorders[i]->StopRewind(clock);
    if (manager)
        manager->PauseLevel(false);
    SetState(RecorderState::Recording);
}

void Describe(engine::TypeBuilder<GameStateRecorder::RecorderState>& type) {
    type.Name("GameStateRecorder.RecorderState");
    type.Value("Idle", GameStateRecorder::RecorderState::Idle)
        .Value("Recording", GameStateRecorder::RecorderState::Recording)
        .Value("Rewinding", GameStateRecorder::RecorderState::Rewinding)
        .Value("ForcingRewind", GameStateRecorder::RecorderState::ForcingRewind);
}

// The buffer lengths and the jump's settings are described as fields, while the window and the
// state can be read only through commands.
void GameStateRecorder::Describe(engine::TypeBuilder<GameStateRecorder>& type) {
    type.Base<engine::Component>();
    type.Field("bufferLengthSecondsHighPerformance", &GameStateRecorder::bufferLengthSecondsHighPerformance);
    type.Field("bufferLengthSecondsLowPerformance", &GameStateRecorder::bufferLengthSecondsLowPerformance);
    type.Field("forcedTimeRewind", &GameStateRecorder::forcedTimeRewind);
    type.Field("forceRewindAnimationDuration", &GameStateRecorder::forceRewindAnimationDuration);
    type.Command("State", &GameStateRecorder::State);
    type.Command("RecorderCount", &GameStateRecorder::RecorderCount);
    type.Command("RecordingStartTime", &GameStateRecorder::RecordingStartTime);
    type.Command("RecordingEndTime", &GameStateRecorder::RecordingEndTime);
    type.Command("StartRewind", &GameStateRecorder::StartRewind);
    type.Command("SetTime", &GameStateRecorder::SetTime);
    type.Command("StopRewind", &GameStateRecorder::StopRewind);
    type.Command("SetTimeEndLimit", &GameStateRecorder::SetTimeEndLimit);
    type.Command("ResetTimeEndLimit", &GameStateRecorder::ResetTimeEndLimit);
    type.Command("StartRecording", &GameStateRecorder::StartRecording);
    type.Command("StopRecording", &GameStateRecorder::StopRecording);
}

} // namespace holdvane
