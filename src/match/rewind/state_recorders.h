#pragma once

#include "engine/core/routine.h"
#include "engine/scene/component.h"
#include "foundation/properties/property_state_tracker.h"
#include "match/rewind/object_state_recorder.h"

#include <cstddef>
#include <memory>
#include <string>

namespace engine {
class Animator;
}

namespace holdvane {

class Checkpoint;
class GameManager;
class Waypoint;

/// The checkpoint's enabled state over time, and when it was visited.
class CheckpointState : public IObjectState {
public:
    CheckpointState() { scriptEnabledChanges.AddChange(0, false); }
    Velmoran::ValueChangeTracker<bool> scriptEnabledChanges;
    float waypointChangeTime = 0; ///< match s of the visit
};

class WaypointState : public IObjectState {
public:
    float waypointChangeTime = 0; ///< match s of the visit
};

/// One change of a zone animation: opening or closing, from a match time on.
struct AnimState {
    bool animStat = false; ///< true while opening
    float time = 0;        ///< match s

    bool operator==(const AnimState&) const = default;
    std::size_t Hash() const;
};

class AnimationState : public IObjectState {
public:
    Velmoran::ValueChangeTracker<AnimState> list;
};

/// A sample that holds nothing but its time, for recorders whose state lies in their own timelines.
struct EmptyStateRecord : public IFrameRecord {
    float FrameTime() const override { return frameTime; }
    void SetFrameTime(float time) override { frameTime = time; }

    float frameTime = -1; ///< match s; -1 while empty
};

/// What the recorders below share: they register with the match's recorder while it records, go off it when their
/// object goes, and keep the depth of the recording it gives them.
class RegisteredStateRecorder : public engine::Component, public IObjectStateRecorder {
public:
    float BufferLengthSeconds() const override { return bufferLengthSeconds; }

protected:
    /// Registers once, when the match records; false when it does not.
    bool RegisterWhileRecording();
    void OnDestroy() override;

    float bufferLengthSeconds = 0;

private:
    bool registered = false;
};

/// The time rewind of a race checkpoint: when it was visited and when it was switched on or off.
class CheckpointStateRecorder : public RegisteredStateRecorder {
public:
    IObjectState* ObjectState() override { return checkpointState.get(); }
    void InitObject(float depth) override;
    void StartRewind(float time) override { RecordFrame(time); }
    void StopRewind(float time) override;
    void RecordFrame(float time) override;
    void SetFrame(float time) override;
    void Reset() override;
    const CheckpointState* State() const { return checkpointState.get(); }

    static void Describe(engine::TypeBuilder<CheckpointStateRecorder>& type);

protected:
    void OnCreate() override;

private:
    std::unique_ptr<CheckpointState> checkpointState = std::make_unique<CheckpointState>();
    engine::Ref<Checkpoint> checkpoint;
    bool checkpointVisitRecorded = false;
    bool lastEnabledValue = false;
};

/// The time rewind of a waypoint: when it was visited.
class WaypointStateRecorder : public RegisteredStateRecorder {
public:
    IObjectState* ObjectState() override { return &waypointState; }
    void InitObject(float depth) override;
    void StartRewind(float time) override { RecordFrame(time); }
    void StopRewind(float time) override;
    void RecordFrame(float time) override;
    void SetFrame(float time) override;
    void Reset() override { waypointVisitRecorded = false; }
    bool VisitRecorded() const { return waypointVisitRecorded; }

    static void Describe(engine::TypeBuilder<WaypointStateRecorder>& type);

protected:
    void OnCreate() override;

private:
    WaypointState waypointState;
    engine::Ref<Waypoint> waypoint;
    bool waypointVisitRecorded = false;
};

/// The time rewind of an object that opens while something is in its zone, such as a crane. The zone's bindings call
/// `AnimationStart` and `AnimationBack`; each change is kept, and a moment is shown by replaying the chain of full
/// length openings and closings that led to it.
class AnimationStateRecorder : public RegisteredStateRecorder {
public:
    IObjectState* ObjectState() override { return &animationStart; }
    void InitObject(float depth) override;
    void StartRewind(float) override {}
    void StopRewind(float time) override;
    void RecordFrame(float) override {}
    void SetFrame(float time) override;
    void Reset() override;

    /// Something entered the zone.
    void AnimationStart();
    /// Something left it.
    void AnimationBack();
    /// The change that began the run of overlapping changes ending with `change`.
    AnimState CalculateDifferences(const AnimState& change) const;
    int InZone() const { return inZone; }
    const AnimationState& Timeline() const { return animationStart; }
    float AnimationLength() const { return animLenght; }

    std::string startState = "Start";
    std::string open = "Otwieranie";
    std::string close = "Zamykanie";
    std::string onEntry = "OnEntry";
    std::string onExit = "OnExit";

    static void Describe(engine::TypeBuilder<AnimationStateRecorder>& type);

protected:
    void OnCreate() override;
    void OnDestroy() override;

private:
    void Init(GameManager& manager);
    void Record(bool opening);
    /// Trims the abandoned future once the resumed frames have settled.
    engine::Routine UsunPoCzasie(float time);

    engine::Ref<engine::Animator> craneAnim;
    float animLenght = 1; ///< s of the first clip
    int inZone = 0;
    AnimationState animationStart;
};

} // namespace holdvane
