/*
 * Plays keyed poses and named signals along one clock, `time`, which runs only while the state is
 * Playing. Each step moves the clock, poses the bound transforms through `Evaluate` and hands the
 * stretch of time just crossed to `Fire`, which raises the signals in it and runs their reactions.
 * Enabling enlists the director with the animation system, which drives `Advance`; disabling
 * removes it and stops playback.
 */
#include "engine/animation/timeline.h"

#include "engine/animation/internal/animation_system.h"
#include "engine/scene/scene_object.h"

namespace engine {

// Reads only the last key and signal of a track, so both lists must be sorted by time. With no
// explicit duration and nothing on the tracks it is 0.
float TimelineAsset::Duration() const {
    if (duration > 0)
        return duration;
    float end = 0;
    for (const TimelineTrack& track : tracks) {
        if (!track.keys.empty())
            end = std::max(end, track.keys.back().time);
        if (!track.signals.empty())
            end = std::max(end, track.signals.back().time);
    }
    return end;
}

float TimelineDirector::Duration() const {
    return timeline ? timeline->Duration() : 0.f;
}

void TimelineDirector::Play() {
    if (!timeline || !IsActiveAndEnabled())
        return;
    if (state == State::Playing)
        return;
    // Only a stopped director rewinds; a paused one carries on from its kept time.
    if (state == State::Stopped)
        time = 0;
    state = State::Playing;
    Evaluate();
    // Signals at the very start fire as it begins.
    Fire(-1, 0);
    Played.Raise(*this);
}

void TimelineDirector::Pause() {
    if (state != State::Playing)
        return;
    state = State::Paused;
    Paused.Raise(*this);
}

void TimelineDirector::Resume() {
    if (state == State::Paused) {
        state = State::Playing;
        Played.Raise(*this);
    }
}

void TimelineDirector::Stop() {
    if (state == State::Stopped)
        return;
    state = State::Stopped;
    // The clock rewinds but nothing is posed, so the transforms stay where playback left them.
    time = 0;
    Stopped.Raise(*this);
}

void TimelineDirector::SetTime(float seconds) {
    // There is no upper limit: past the last key, `Evaluate` holds that key's pose.
    time = std::max(seconds, 0.f);
    Evaluate();
}

void TimelineDirector::Evaluate() {
    if (!timeline)
        return;
    for (std::size_t t = 0; t < timeline->tracks.size() && t < bindings.size(); ++t) {
        const TimelineTrack& track = timeline->tracks[t];
        const Ref<Transform>& bound = bindings[t];
        if (!bound || track.keys.empty())
            continue;
        const auto& keys = track.keys;
        // Finds the first key strictly later than `time`. Of two keys at the same time the later
        // in the list therefore wins, which makes a hard cut possible.
        const auto after = std::upper_bound(keys.begin(), keys.end(), time,
                                            [](float at, const TransformKey& key) { return at < key.time; });
        Vector3 position;
        Quaternion rotation;
        if (after == keys.begin() || after == keys.end()) {
            const TransformKey& key = after == keys.begin() ? keys.front() : keys.back();
            position = key.position;
            rotation = FromEuler(key.rotation);
        } else {
            const TransformKey& a = *(after - 1);
            const TransformKey& b = *after;
            // With keys at 1 s and 3 s, 1.5 s gives 0.25, which Smooth eases to about 0.156.
            float u = b.time > a.time ? (time - a.time) / (b.time - a.time) : 1;
            if (track.interpolation == TimelineTrack::Interpolation::Smooth)
                u = u * u * (3 - 2 * u);
            position = LerpUnclamped(a.position, b.position, u);
            rotation = Slerp(FromEuler(a.rotation), FromEuler(b.rotation), u);
        }
        if (track.local) {
            bound->SetLocalPosition(position);
            bound->SetLocalRotation(rotation);
        } else {
            bound->SetPose(position, rotation);
        }
    }
}

// The window excludes `from` and includes `to`, so back-to-back steps don't repeat a signal on
// their shared edge. Passing -1 lets signals at 0 through.
void TimelineDirector::Fire(float from, float to) {
    if (!timeline)
        return;
    // Gathered first, since a reaction may stop or change this director.
    std::vector<std::string> fired;
    for (const TimelineTrack& track : timeline->tracks)
        for (const SignalKey& key : track.signals)
            if (key.time > from && key.time <= to)
                fired.push_back(key.signal);
    const LifeToken alive = Life();
    for (const std::string& signal : fired) {
        if (!alive.IsAlive())
            return;
        Signalled.Raise(signal);
        for (const SignalReaction& reaction : reactions)
            if (reaction.signal == signal)
                InvokeAll(reaction.calls);
    }
}

void TimelineDirector::Advance(float seconds) {
    if (state != State::Playing || !timeline)
        return;
    const float duration = Duration();
    const float from = time;
    time += seconds;
    if (time >= duration) {
        switch (wrapMode) {
        case WrapMode::Hold:
            // Once the clock rests at the end, later steps pass an empty window here, so the last
            // signals don't repeat.
            Fire(from, duration);
            time = duration;
            Evaluate();
            return;
        case WrapMode::Loop:
            Fire(from, duration);
            // Keeps the overshoot: with a duration of 4 s, a step from 3.9 to 4.2 fires what is
            // left up to 4, then resumes at about 0.2 and fires from the start up to there.
            time = duration > 0 ? std::fmod(time, duration) : 0;
            Fire(-1, time);
            Evaluate();
            return;
        case WrapMode::None:
            time = duration;
            // The final pose is set before the last signals go out, and `Stop` comes after them
            // because it resets the time.
            Evaluate();
            Fire(from, duration);
            Stop();
            return;
        }
    }
    Evaluate();
    Fire(from, time);
}

void TimelineDirector::OnEnable() {
    Enlist(Engine::System<AnimationSystem>().directors, *this, true);
    if (playOnEnable)
        Play();
}

void TimelineDirector::OnDisable() {
    Enlist(Engine::System<AnimationSystem>().directors, *this, false);
    Stop();
}

} // namespace engine
