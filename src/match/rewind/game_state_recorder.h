#pragma once

#include "engine/core/event.h"
#include "engine/core/routine.h"
#include "engine/scene/component.h"

#include <cstdint>
#include <vector>

namespace holdvane {

class GameManager;
class IObjectStateRecorder;

/// The time rewind of a match: after every frame of a running match each registered object recorder takes a sample at
/// the match clock; a rewind pauses the match and lets the player scrub the clock back through the recorded window,
/// every recorder showing its object as it was; resuming goes on from the chosen moment and overwrites the abandoned
/// future. One lives in a match scene. It stays disabled until a recorder registers.
class GameStateRecorder : public engine::Component {
public:
    enum class RecorderState : std::int32_t { Idle = 0, Recording = 1, Rewinding = 2, ForcingRewind = 3 };

    /// The registered recorder; when none is, it logs and looks for one in the scene. Null when there is none.
    static engine::Ref<GameStateRecorder> Instance();
    static bool Exists() { return static_cast<bool>(instance); }
    /// The remote switch "ENABLE_TIME_REWIND": on when absent, empty or "true" in any case.
    static bool RecordingEnabled();
    static bool CheckRecordingActive() { return RecordingEnabled(); }
    /// Devices of the `Medium_Slow` class or slower record less, less often.
    static bool RunInLowPerformanceMode();

    RecorderState State() const { return recorderState; }
    /// Raises `StateChanged` on every assignment.
    void SetState(RecorderState state);
    bool RewindOnDemandActive() const { return rewindOnDemandActive; }
    /// Raises `RewindOnDemandStateChanged` on a change only.
    void SetRewindOnDemandActive(bool active);
    bool HasRecording() const { return !objectStateRecorders.empty(); }
    std::size_t RecorderCount() const { return objectStateRecorders.size(); }

    /// Initialises the recorder with the depth and adds it; the first one enables this component.
    void RegisterRecorder(IObjectStateRecorder& recorder);
    /// The last one going disables this component.
    void DeregisterRecorder(IObjectStateRecorder& recorder);

    /// Pauses the match and opens the window from at most `bufferLengthSeconds` ago to now.
    void StartRewind();
    /// Only while rewinding: the match clock goes to `time` within the window and every object follows.
    void SetTime(float time);
    /// Tells every recorder where play goes on, unpauses the match and records again.
    void StopRewind();
    /// A later rewind's window then ends there, reached by an animated jump when `forcedTimeRewind` is above 0.
    void SetTimeEndLimit(float time) { rewindTimeEndLimit = time; }
    void ResetTimeEndLimit() { rewindTimeEndLimit = -1; }
    void StartRecording() { SetState(RecorderState::Recording); }
    /// Ends the rewind-on-demand offer and goes idle.
    void StopRecording();
    /// As at a level load: no window, every recorder reset, recording.
    void ResetRecorderState();
    /// Depth by the device's class.
    void InitParameters();

    float RecordingStartTime() const { return recordingStartTime; }
    float RecordingEndTime() const { return recordingEndTime; }
    float RewindTimeEndLimit() const { return rewindTimeEndLimit; }
    float WindowLength() const { return recordingEndTime - recordingStartTime; }

    engine::Event<RecorderState> StateChanged;
    engine::Event<bool> RewindOnDemandStateChanged;
    /// The match clock after a step of the slider.
    engine::Event<float> TimeSet;

    float bufferLengthSeconds = 30;                ///< s of match time; set from the two below on creation
    float bufferLengthSecondsHighPerformance = 30; ///< s
    float bufferLengthSecondsLowPerformance = 10;  ///< s
    /// Above 0, a window cut short by an end limit is reached by an animated jump.
    float forcedTimeRewind = 0.2f;
    float forceRewindAnimationDuration = 0.5f; ///< s of real time

    static void Describe(engine::TypeBuilder<GameStateRecorder>& type);

protected:
    void OnCreate() override;
    void OnDestroy() override;

private:
    void OnLateFrame() override;
    void Subscribe(GameManager& manager);
    void Unsubscribe();
    void OnLevelLoaded() { ResetRecorderState(); }
    void OnMatchOver();
    void ApplyTime(float time);
    /// Every recorder shows its object at `time`.
    void ShowMoment(float time);
    engine::Routine ForceRewind(float from, float to);

    float recordingStartTime = -1;
    float recordingEndTime = 0;
    float rewindTimeEndLimit = -1;
    std::vector<IObjectStateRecorder*> objectStateRecorders; ///< not owned; each deregisters as it goes
    RecorderState recorderState = RecorderState::Idle;
    bool rewindOnDemandActive = false;
    engine::Ref<GameManager> subscribed;
    engine::Routine forcing;

    static inline engine::Ref<GameStateRecorder> instance;
};

void Describe(engine::TypeBuilder<GameStateRecorder::RecorderState>& type);

} // namespace holdvane
