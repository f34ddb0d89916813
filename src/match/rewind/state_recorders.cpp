/*
 * Rewinds things that change seldom, by keeping the times of their changes instead of regular
 * samples. Checkpoints and waypoints keep the time of a visit, noticed by polling each frame, and
 * a checkpoint also keeps its enabled changes. The zone animation is driven by calls instead:
 * entering and leaving add changes, and showing a moment works out from them which clip was
 * playing and how far it had got. Registration comes first, since it sets up the state that these
 * steps use; stopping a rewind drops what lies after the resume time.
 */
#include "match/rewind/state_recorders.h"

#include "engine/animation/animator.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene_object.h"
#include "match/game_manager.h"
#include "match/rewind/game_state_recorder.h"
#include "match/waypoints/checkpoint.h"
#include "match/waypoints/waypoint.h"
#include "match/waypoints/waypoint_manager.h"

#include <algorithm>
#include <functional>

namespace holdvane {

namespace {

bool Recording() {
    return GameStateRecorder::Exists() && GameStateRecorder::RecordingEnabled();
}

void NotifyWaypointManager(Waypoint& waypoint) {
    if (WaypointManager::Exists())
        WaypointManager::Instance()->WaypointStateChanged(waypoint);
}

/// Sets the visit back or forth across the moment it was recorded.
void ShowVisit(Waypoint& waypoint, float visitTime, float time) {
    // For a visit at 40 s, a scrub to 35 clears it and one to 40 or later sets it again. The
    // waypoint manager hears of it only when the flag really flips, not on every slider step.
    if (waypoint.IsVisited() && time < visitTime) {
        waypoint.SetIsVisited(false);
        NotifyWaypointManager(waypoint);
    } else if (!waypoint.IsVisited() && time >= visitTime) {
        waypoint.SetIsVisited(true);
        NotifyWaypointManager(waypoint);
    }
}

} // namespace

bool RegisteredStateRecorder::RegisterWhileRecording() {
    if (registered || !Recording())
        return false;
    GameStateRecorder::Instance()->RegisterRecorder(*this);
    registered = true;
    return true;
}

void RegisteredStateRecorder::OnDestroy() {
    // The match's recorder may be destroyed before this object, so its existence is checked again.
    if (registered && GameStateRecorder::Exists())
        GameStateRecorder::Instance()->DeregisterRecorder(*this);
    registered = false;
}

std::size_t AnimState::Hash() const {
    // Uses the same two fields as the equality operator, so equal states hash alike.
    return 8993 + 23 * static_cast<std::size_t>(animStat) + std::hash<float>{}(time);
}

// Checkpoint.

void CheckpointStateRecorder::OnCreate() {
    if (!Recording())
        return;
    checkpoint = Object().GetComponent<Checkpoint>();
    // Matches the disabled entry that a new timeline starts with, so a checkpoint already enabled
    // gets a change on the first recorded frame.
    lastEnabledValue = false;
    RegisterWhileRecording();
}

void CheckpointStateRecorder::InitObject(float depth) {
    bufferLengthSeconds = depth;
    checkpointState = std::make_unique<CheckpointState>();
}

void CheckpointStateRecorder::Reset() {
    checkpointVisitRecorded = false;
    lastEnabledValue = false;
    checkpointState->scriptEnabledChanges.RemoveToTime(0);
}

void CheckpointStateRecorder::RecordFrame(float time) {
    if (!checkpoint)
        return;
    // Only the first frame that sees the visit sets its time; the flag then holds that time until
    // a reset or a rewind to before the visit.
    if (!checkpointVisitRecorded && checkpoint->IsVisited()) {
        checkpointState->waypointChangeTime = time;
        checkpointVisitRecorded = true;
    }
    if (const bool enabled = checkpoint->Enabled(); enabled != lastEnabledValue) {
        lastEnabledValue = enabled;
        checkpointState->scriptEnabledChanges.AddChange(time, enabled);
    }
}

void CheckpointStateRecorder::SetFrame(float time) {
    if (!checkpoint || !checkpointVisitRecorded)
        return;
    ShowVisit(*checkpoint, checkpointState->waypointChangeTime, time);
    checkpoint->SetEnabled(checkpointState->scriptEnabledChanges.GetValue(time));
}

void CheckpointStateRecorder::StopRewind(float time) {
    if (!checkpoint)
        return;
    // Still unvisited when play resumes means that the visit lies in the abandoned future.
    // Forgetting it lets RecordFrame note the time of the next one.
    if (!checkpoint->IsVisited() && checkpointVisitRecorded)
        checkpointVisitRecorded = false;
    checkpointState->scriptEnabledChanges.RemoveToTime(time);
    // Read again from the object, because the rewind may have switched it; a stale value would add
    // a change on the next frame that never happened.
    lastEnabledValue = checkpoint->Enabled();
}

// Waypoint.

void WaypointStateRecorder::OnCreate() {
    if (!Recording())
        return;
    waypoint = Object().GetComponent<Waypoint>();
    RegisterWhileRecording();
}

void WaypointStateRecorder::InitObject(float depth) {
    bufferLengthSeconds = depth;
    waypointState = WaypointState();
}

void WaypointStateRecorder::RecordFrame(float time) {
    if (waypoint && !waypointVisitRecorded && waypoint->IsVisited()) {
        waypointState.waypointChangeTime = time;
        waypointVisitRecorded = true;
    }
}

void WaypointStateRecorder::SetFrame(float time) {
    if (waypoint && waypointVisitRecorded)
        ShowVisit(*waypoint, waypointState.waypointChangeTime, time);
}

void WaypointStateRecorder::StopRewind(float) {
    // As with the checkpoint, a visit that was rewound away is dropped so that a new one can be
    // timed.
    if (waypoint && !waypoint->IsVisited() && waypointVisitRecorded)
        waypointVisitRecorded = false;
}

// Zone animation.

void AnimationStateRecorder::OnCreate() {
    // Registration waits for the game manager: at once if there is one, otherwise when its init
    // event fires.
    if (const auto manager = GameManager::Instance())
        Init(*manager);
    else
        GameManager::InstanceInit.Add(this, &AnimationStateRecorder::Init);
}

void AnimationStateRecorder::Init(GameManager&) {
    RegisterWhileRecording();
}

void AnimationStateRecorder::OnDestroy() {
    RegisteredStateRecorder::OnDestroy();
    // Without this the event could still call into a destroyed object.
    GameManager::InstanceInit.RemoveAll(this);
}

void AnimationStateRecorder::InitObject(float depth) {
    bufferLengthSeconds = depth;
    animationStart = AnimationState();
    inZone = 0;
    craneAnim = Object().GetComponent<engine::Animator>();
    // The first state's clip stands for both directions in the replay; without a controller or
    // states the length keeps its earlier value.
    if (craneAnim && craneAnim->controller && !craneAnim->controller->states.empty())
        animLenght = craneAnim->controller->states.front().length;
}

void AnimationStateRecorder::Reset() {
    if (craneAnim)
        craneAnim->Play(startState, 0, 0.f);
    animationStart.list.RemoveToTime(0);
    inZone = 0;
}

void AnimationStateRecorder::Record(bool opening) {
    const auto manager = GameManager::Instance();
    const float now = manager ? manager->ElapsedTime : 0.f;
    animationStart.list.AddChange(now, AnimState{opening, now});
}

void AnimationStateRecorder::AnimationStart() {
    // Only the first object in starts an opening. With two inside, the first to leave just lowers
    // the count and the second starts the closing.
    if (inZone == 0) {
        if (craneAnim)
            craneAnim->SetTrigger(onEntry);
        Record(true);
    }
    ++inZone;
}

void AnimationStateRecorder::AnimationBack() {
    const int before = inZone;
    inZone = std::max(inZone - 1, 0);
    if (before <= 1) {
        Record(false);
        if (craneAnim)
            craneAnim->SetTrigger(onExit);
    }
}

AnimState AnimationStateRecorder::CalculateDifferences(const AnimState& change) const {
    // Walked as a loop: a long chain would otherwise recurse once per change.
    AnimState current = change;
    // Steps back from change to change while the gaps are no longer than one clip. With a 2 s clip
    // and changes at 3, 10, 11 and 12.5, it goes from 12.5 to 11 and 10 and stops there, as the
    // gap to 3 is 7 s. The guard bounds the walk by the number of changes.
    for (std::size_t guard = 0; guard <= animationStart.list.Changes().size() + 1; ++guard) {
        // Time 0 stands for no change yet, which counts as closed.
        if (current.time == 0)
            return AnimState{false, 0};
        const AnimState previous = animationStart.list.GetValue(current.time - 0.0001f);
        if (current.time - previous.time > animLenght)
            return current;
        current = previous;
    }
    return current;
}

void AnimationStateRecorder::SetFrame(float t) {
    const float length = animLenght;
    const AnimState a = animationStart.list.GetValue(t);
    // Example with a 2 s clip, opening at 10 and closing at 11. At 11.5 the opening is still
    // running, at 0.75 of its length. At 12.5 the loop has moved on to a closing that began at 12,
    // shown at 0.25. At 15 it stays with that closing, since it is the last one asked for, and
    // shows its end.
    const AnimState start = CalculateDifferences(a);
    float b = start.time;
    bool c = start.animStat;
    // Each animation of the chain runs its full length before the next, reversed, one begins.
    while (b + length < t && b != 0 && b < a.time + length && !(b >= a.time && c == a.animStat)) {
        b += length;
        c = !c;
    }
    if (!craneAnim)
        return;
    if (b != 0 && (t - b) / length <= 1) {
        if (b <= t)
            craneAnim->Play(c ? open : close, 0, (t - b) / length);
        return;
    }
    // Past the end of the last clip the object rests in its final pose; with no change before this
    // moment that is the closed one.
    craneAnim->Play(b != 0 && c ? open : close, 0, 1.f);
}

void AnimationStateRecorder::StopRewind(float time) {
    StartRoutine(UsunPoCzasie(time));
}

engine::Routine AnimationStateRecorder::UsunPoCzasie(float time) {
    // The time is a by-value parameter, so the coroutine keeps its own copy across both waits.
    // Until they are over, the timeline still holds the later changes.
    co_await engine::NextFrame();
    co_await engine::NextFrame();
    animationStart.list.RemoveToTime(time);
}

// Descriptions.

void CheckpointStateRecorder::Describe(engine::TypeBuilder<CheckpointStateRecorder>& type) {
    type.Base<engine::Component>();
}

void WaypointStateRecorder::Describe(engine::TypeBuilder<WaypointStateRecorder>& type) {
    type.Base<engine::Component>();
    type.Command("VisitRecorded", &WaypointStateRecorder::VisitRecorded);
}

void AnimationStateRecorder::Describe(engine::TypeBuilder<AnimationStateRecorder>& type) {
    type.Base<engine::Component>();
    // The exposed names are separate strings, so renaming a member does not rename its entry here.
    type.Field("startState", &AnimationStateRecorder::startState);
    type.Field("open", &AnimationStateRecorder::open);
    type.Field("close", &AnimationStateRecorder::close);
    type.Field("onEntry", &AnimationStateRecorder::onEntry);
    type.Field("onExit", &AnimationStateRecorder::onExit);
    type.Command("AnimationStart", &AnimationStateRecorder::AnimationStart);
    type.Command("AnimationBack", &AnimationStateRecorder::AnimationBack);
    type.Command("InZone", &AnimationStateRecorder::InZone);
}

} // namespace holdvane
