#pragma once

#include "engine/math/quaternion.h"
#include "engine/resources/asset.h"
#include "engine/scene/command_binding.h"

#include <memory>
#include <string>
#include <vector>

namespace engine {

/// A pose at a moment of a transform track.
struct TransformKey {
    float time = 0; ///< s
    Vector3 position;
    Vector3 rotation; ///< Euler angles, degrees
    static void Describe(TypeBuilder<TransformKey>& type);
};

/// A named moment at which a timeline tells its director.
struct SignalKey {
    float time = 0; ///< s
    std::string signal;
    static void Describe(TypeBuilder<SignalKey>& type);
};

/// One line of a timeline: poses for the transform bound to it, or signals.
struct TimelineTrack {
    enum class Interpolation { Linear, Smooth };

    std::string name;
    std::vector<TransformKey> keys; ///< In order of time.
    std::vector<SignalKey> signals; ///< In order of time.
    Interpolation interpolation = Interpolation::Smooth;
    /// Poses are in the bound transform's parent's space, not the world's.
    bool local = true;

    static void Describe(TypeBuilder<TimelineTrack>& type);
};

/// Tracks over time: an intro's camera flight, a cut-scene. Authored as a ".asset" file.
class TimelineAsset : public Asset {
public:
    std::vector<TimelineTrack> tracks;
    /// s; 0 takes the end of the last key or signal.
    float duration = 0;

    float Duration() const;

    static void Describe(TypeBuilder<TimelineAsset>& type);
};

/// What a signal makes a director do.
struct SignalReaction {
    std::string signal;
    std::vector<CommandBinding> calls;
    static void Describe(TypeBuilder<SignalReaction>& type);
};

/// Plays a timeline on the transforms bound to its tracks, in track order, and answers its signals.
class TimelineDirector : public Component {
public:
    enum class WrapMode {
        Hold, ///< Keeps the last pose and goes on playing.
        Loop,
        None, ///< Stops at the end.
    };
    enum class UpdateMode { GameTime, UnscaledGameTime, Manual };
    enum class State { Stopped, Paused, Playing };

    std::shared_ptr<TimelineAsset> timeline;
    std::vector<Ref<Transform>> bindings; ///< One a track; none for a signal track.
    std::vector<SignalReaction> reactions;
    WrapMode wrapMode = WrapMode::None;
    UpdateMode updateMode = UpdateMode::GameTime;
    bool playOnEnable = false;

    void Play();
    void Pause();
    void Resume();
    /// Raises `Stopped`, also when it is disabled or destroyed while it plays.
    void Stop();
    /// Poses the bound transforms for the current time, without moving on.
    void Evaluate();
    State GetState() const { return state; }
    float Time() const { return time; }
    /// Signals between the old and the new time are skipped.
    void SetTime(float seconds);
    float Duration() const;

    Event<TimelineDirector&> Played;
    Event<TimelineDirector&> Paused;
    Event<TimelineDirector&> Stopped;
    /// Before its reactions run.
    Event<const std::string&> Signalled;

    static void Describe(TypeBuilder<TimelineDirector>& type);

private:
    friend class AnimationSystem;

    void OnEnable() override;
    void OnDisable() override;
    void Advance(float seconds);
    void Fire(float from, float to);

    State state = State::Stopped;
    float time = 0;
};

} // namespace engine
