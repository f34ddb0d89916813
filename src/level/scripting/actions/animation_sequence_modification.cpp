/*
 * Plays a chain of timed segments on a target, borrowing the motion of each segment from
 * AnimationModification actions looked up by key. InitModification has to run first: it resolves
 * those keys, sums the durations and sets the flag without which ApplyModification does nothing.
 * Each application then starts its own PerformSequence routine with its own controllers, so two
 * applications share no start or end values. One timer for the whole pass chooses the segment, and
 * the segment's own timer gives the progress that its controllers ease and write. Start and end
 * values are read on entering a segment, which is what joins the segments into a path.
 */
#include "level/scripting/actions/animation_sequence_modification.h"

#include "engine/core/log.h"
#include "engine/physics/rigidbody.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene_object.h"
#include "foundation/timing/timing_fixed_update.h"
#include "foundation/timing/timing_update.h"
#include "foundation/util/bezier_spline.h"
#include "foundation/util/unclamped_eulers.h"
#include "level/scripting/actions/animation_modification.h"
#include "level/scripting/custom_object.h"
#include "voxel/scheduling/voxel_collector.h"

namespace holdvane {

namespace {

// Spline is left out on purpose of this test, which only picks the wording of the error in
// CustomAnimationController::Step. It does not decide how a value is written.
bool IsPosition(AnimationModTypes type) {
    return type == AnimationModTypes::Position || type == AnimationModTypes::PositionTargetRelative ||
           type == AnimationModTypes::PositionScaling;
}

/// The transform a segment animates on `target` for one animation: the first override at or below it that takes
/// this kind of motion, else the target itself.
engine::Ref<engine::Transform> ControllerTarget(engine::SceneObject& target, const AnimationModification& animation) {
    // Inactive children are searched too, so an override on a hidden part is still found.
    const auto override =
        target.GetTransform().GetComponentInChildren<AnimationTransformOverride>(engine::Inactive::Include);
    // Only the one override found above is asked. If it has no target or declines this kind of
    // motion, the search does not go on to another override and the object's own transform is
    // used.
    if (override && override->target) {
        // Everything other than rotation and scale falls to applyForPosition, so that flag covers
        // the spline and the three position kinds alike.
        const bool takes = animation.animType == AnimationModTypes::Rotation ? override->applyForRotation
                           : animation.animType == AnimationModTypes::Scale  ? override->applyForScale
                                                                             : override->applyForPosition;
        if (takes)
            return override->target;
    }
    return target.GetTransform();
}

} // namespace

// Controllers.

void CustomAnimationController::Reset() {
    // Once locked, start and finish stay as first read, and a later Reset changes nothing.
    if (animationLocked || !target || !animationParent)
        return;
    const bool reversed = parent && parent->reversed;
    const engine::Vector3 to = animationParent->toVec.ToVector3();
    engine::Transform& transform = *target;
    // Both ends come from the current pose, so toVec is a change and not a destination. Offsets
    // are added and factors multiplied, and the reversed form is the inverse: a scale of 2 with a
    // factor of 1.5 ends at 3, and reversed from 3 it ends at 2 again.
    switch (animationParent->animType) {
    case AnimationModTypes::Position:
        start = transform.LocalPosition();
        finish = reversed ? start - to : start + to;
        break;
    case AnimationModTypes::Rotation:
        startR = transform.LocalRotation();
        finishR = reversed ? -to : to;
        break;
    case AnimationModTypes::Scale:
        start = transform.LocalScale();
        finish = reversed ? start / to : start * to;
        break;
    case AnimationModTypes::PositionTargetRelative:
        // The offset is turned by the transform's own rotation, so the object moves along its own
        // axes, as they stand when the segment begins.
        start = transform.LocalPosition();
        finish = reversed ? start - transform.Rotation() * to : start + transform.Rotation() * to;
        break;
    case AnimationModTypes::PositionScaling:
        start = transform.LocalPosition();
        finish = reversed ? start / to : start * to;
        break;
    // No finish is needed here, since Step asks the spline for the offset from start.
    case AnimationModTypes::Spline: start = transform.LocalPosition(); break;
    }
    // The values read above are local, while a rigid body is moved in world space, so the parent's
    // position and rotation are applied. The parent is read once per Reset: if it moves during the
    // segment, the ends do not follow it. Without a parent, local and world are the same and
    // nothing is converted.
    if (physicsSynced)
        if (const engine::Ref<engine::Transform> parentTransform = transform.Parent()) {
            const engine::Vector3 at = parentTransform->Position();
            const engine::Quaternion turn = parentTransform->Rotation();
            if (animationParent->animType == AnimationModTypes::Rotation) {
                startR = turn * startR;
                finishR = turn * finishR;
            } else if (animationParent->animType != AnimationModTypes::Scale) {
                start = at + turn * start;
                finish = at + turn * finish;
            }
        }
    // In Loop the first reading is kept for later passes. With a start of 2 and an offset of 3,
    // each pass runs from 2 to 5. Unlocked, the second pass would read 5 and run on to 8.
    if (loopEnabled)
        animationLocked = true;
}

// Turns raw segment progress into a pose. The value is computed from start each time, not added to
// the last one, so a skipped or repeated step does no harm, and Step(1) lands on the end of the
// easing curve whatever came before.
void CustomAnimationController::Step(float progress) {
    if (stopped || !target || !animationParent)
        return;
    const float eased = animationParent->Easer()(progress);
    const AnimationModTypes type = animationParent->animType;
    engine::Ref<engine::Rigidbody> body;
    // Scale is exempt because it is written to the transform even with the physics clock, so it
    // needs no rigid body.
    if (physicsSynced && type != AnimationModTypes::Scale) {
        body = target->Object().GetComponent<engine::Rigidbody>();
        if (!body) {
            const std::string owner = animationParent->mySpawner ? animationParent->mySpawner->IdKey() : std::string();
            if (IsPosition(type))
                engine::LogError(
                    "{} - {}: Failed to initialize Physics Synced animation, Rigidbody missing from object "
                    "{}",
                    owner, animationParent->idKey, target->Object().Name());
            else
                engine::LogError("Failed to initialize Physics Synced animation, Rigidbody missing from object");
            // Ends this controller for the rest of the routine, so the error is logged once and
            // not on each step. The other controllers of the segment carry on.
            stopped = true;
            return;
        }
    }
    if (type == AnimationModTypes::Scale) {
        target->SetLocalScale(start + (finish - start) * eased);
        return;
    }
    // The end is kept as degrees and not as a quaternion, because a quaternion cannot tell a turn
    // of 720 degrees from no turn at all.
    if (type == AnimationModTypes::Rotation) {
        const engine::Quaternion rotation =
            Velmoran::UnclampedEulers::Lerp(startR, Velmoran::UnclampedEulers{finishR}, eased);
        if (body)
            body->MoveRotation(rotation);
        else
            target->SetLocalRotation(rotation);
        return;
    }
    // The eased value is not clamped, so an easing that overshoots carries the target past finish.
    // An eased 1.1 between 0 and 10 gives 11.
    engine::Vector3 value = start + (finish - start) * eased;
    if (type == AnimationModTypes::Spline) {
        // Without a spline the target is left where it is.
        if (!animationParent->animationSpline)
            return;
        value = start + animationParent->animationSpline->GetPointUnclamped(eased, true);
    }
    // The body takes the world values that Reset prepared and the transform takes local ones. The
    // choice here has to match the conversion in Reset, and both hang on physicsSynced.
    if (body)
        body->MovePosition(value);
    else
        target->SetLocalPosition(value);
}

// Rewinds the segment's timer and has its controllers read their ends. Called on entering the
// segment, after the previous one has written its last value.
void AnimationSequenceModification::SequenceController::Reset() {
    timer->ResetRepeats();
    timer->StartTimer();
    for (SequenceEntry& entry : animations)
        for (CustomAnimationController& controller : entry.controllers)
            controller.Reset();
}

// Steps the controllers in list order. When two of them write the same property of the same
// transform, the later one wins, because each writes a whole value and not a difference.
void AnimationSequenceModification::SequenceController::Move(float progress) {
    for (SequenceEntry& entry : animations)
        for (CustomAnimationController& controller : entry.controllers)
            controller.Step(progress);
}

// The action.

bool AnimationSequenceModification::TakeHost() {
    // The host is chosen once. A change of timeType after that does not move the action to the
    // other host.
    if (targetHost)
        return true;
    if (!mySpawner) {
        engine::LogError("Failed to start animation, coroutine host missing");
        return false;
    }
    // The physics clock needs the physics host, so that the routine steps together with the rigid
    // bodies it moves.
    if (timeType == Velmoran::TimeSourceType::FixedTime)
        targetHost = mySpawner->GetPhysicsHost();
    else
        targetHost = mySpawner->GetUpdateHost();
    return true;
}

// Null entries count as 0 s, which agrees with the boundaries worked out in
// GetSequenceIndexBasedOnProgress.
float AnimationSequenceModification::GetTotalDuration() const {
    float total = 0;
    if (sequenceEntries)
        for (const auto& entry : *sequenceEntries)
            if (entry)
                total += entry->duration;
    return total;
}

// Needs sequenceEntries to be set, which InitModification checks before calling.
void AnimationSequenceModification::FindAnimModifications() {
    for (const auto& entry : *sequenceEntries) {
        if (!entry || !entry->animations)
            continue;
        for (const auto& animation : *entry->animations) {
            if (!animation)
                continue;
            // Emptied first so that a second initialization does not list the same actions twice.
            animation->animationData.clear();
            if (!animation->animationIDs)
                continue;
            // A key that finds nothing, or finds an action of another kind, is passed over without
            // a message, so the segment plays with the rest.
            for (const std::string& key : *animation->animationIDs)
                if (auto found =
                        std::dynamic_pointer_cast<AnimationModification>(FindModificationByKey(mySpawner, key)))
                    animation->animationData.push_back(std::move(found));
        }
    }
}

void AnimationSequenceModification::InitModification() {
    if (!sequenceEntries || sequenceEntries->empty()) {
        engine::LogError("InitSequences interrupted");
        return;
    }
    if (!TakeHost())
        return;
    // Replaces whatever totalDuration was loaded, so the segments' own durations are what counts.
    totalDuration = GetTotalDuration();
    FindAnimModifications();
    // Set last: the routine dereferences sequenceEntries and relies on this flag to know that it
    // holds something.
    prepared = true;
}

void AnimationSequenceModification::ApplyModification(TargetObject target,
                                                      const std::shared_ptr<CustomElementParameters>&) {
    // Both early returns come before the events, so listeners hear nothing of an application that
    // starts no chain.
    if (!target || !prepared)
        return;
    if (!TakeHost())
        return;
    PreApplied.Raise(target);
    targetHost->RunCoroutineOnInstance(PerformSequence(target));
    // Does not wait for the chain to end. The end is announced by the cleared events, which the
    // routine raises itself.
    PostApplied.Raise(target);
}

// PerformSequence calls this when it ends. A clear from outside during play therefore raises the
// cleared events once now and once more at the end of the chain.
void AnimationSequenceModification::ClearModification(TargetObject target,
                                                      const std::shared_ptr<CustomElementParameters>&) {
    PreCleared.Raise(target);
    PostCleared.Raise(target);
}

// Walks the running sum of the duration shares. Durations of 1, 2 and 1 s put the boundaries at
// 0.25, 0.75 and 1: a progress of 0.25 still belongs to segment 0, 0.5 to segment 1 and 0.9 to
// segment 2. A segment of no length between two others is stepped over.
int AnimationSequenceModification::GetSequenceIndexBasedOnProgress(float progress) const {
    // Also keeps the divisions below from dividing by zero.
    if (!sequenceEntries || sequenceEntries->empty() || totalDuration <= 0)
        return 0;
    const auto& entries = *sequenceEntries;
    const int last = static_cast<int>(entries.size()) - 1;
    int index = 0;
    float boundary = (entries[0] ? entries[0]->duration : 0.f) / totalDuration;
    // The test against last holds the index in range when rounding leaves the final boundary just
    // under 1.
    while (progress > boundary && index < last) {
        ++index;
        boundary +=
            (entries[static_cast<std::size_t>(index)] ? entries[static_cast<std::size_t>(index)]->duration : 0.f) /
            totalDuration;
    }
    return index;
}

std::vector<AnimationSequenceModification::SequenceController>
AnimationSequenceModification::GetSequenceControllers(engine::SceneObject& target) const {
    std::vector<SequenceController> segments;
    // A null or empty entry still gets a segment, so that positions in this list match the index
    // from GetSequenceIndexBasedOnProgress.
    for (const auto& entry : *sequenceEntries) {
        SequenceController& segment = segments.emplace_back();
        segment.timer = std::make_unique<Velmoran::ProgressOverTime>();
        // One run from 0 to 1 over the segment's own duration. Repeats are the business of the
        // pass timer, and Reset starts this one again.
        segment.timer->timerType = Velmoran::TimerType::FiniteLoop;
        segment.timer->finiteRepeats = 1;
        segment.timer->duration = entry ? entry->duration : 0.f;
        segment.timer->timeSourceType = timeType;
        if (!entry || !entry->animations)
            continue;
        for (const auto& animation : *entry->animations) {
            if (!animation)
                continue;
            SequenceEntry& lane = segment.animations.emplace_back();
            for (const auto& action : animation->animationData) {
                CustomAnimationController& controller = lane.controllers.emplace_back();
                controller.animationParent = action;
                // A plain pointer into sequenceEntries, so the entries must stay in place while a
                // routine runs. The action above is shared and kept alive by the controller.
                controller.parent = animation.get();
                controller.target = ControllerTarget(target, *action);
            }
        }
    }
    return segments;
}

std::unique_ptr<Velmoran::ProgressOverTime> AnimationSequenceModification::GetSequenceTimer() const {
    std::unique_ptr<Velmoran::ProgressOverTime> timer = VoxelCollector::TimerPool().New();
    timer->duration = totalDuration;
    timer->timeSourceType = timeType;
    // Continuous gets the same timer as Loop. The two differ only in loopEnabled, which decides
    // whether the ends are frozen.
    const bool wave = moveType == SequenceMoveType::Wave;
    if (moveTypeRepetition == MoveTypeRepetition::Infinite) {
        timer->timerType = wave ? Velmoran::TimerType::InfiniteWave : Velmoran::TimerType::InfiniteLoop;
    } else {
        timer->timerType = wave ? Velmoran::TimerType::FiniteWave : Velmoran::TimerType::FiniteLoop;
        timer->finiteRepeats = moveRepeats;
    }
    return timer;
}

// Runs one application from start to end. The segments live in the routine's own frame, while this
// action is read throughout and has to outlive it.
engine::Routine AnimationSequenceModification::PerformSequence(TargetObject target) {
    std::vector<SequenceController> segments = GetSequenceControllers(*target);
    std::unique_ptr<Velmoran::ProgressOverTime> timer = GetSequenceTimer();
    const bool wave = moveType == SequenceMoveType::Wave;
    for (SequenceController& segment : segments)
        for (SequenceEntry& entry : segment.animations)
            for (CustomAnimationController& controller : entry.controllers) {
                controller.loopEnabled = moveType == SequenceMoveType::Loop;
                controller.physicsSynced = timeType == Velmoran::TimeSourceType::FixedTime;
            }
    const auto toggleAll = [&segments] {
        for (SequenceController& segment : segments)
            for (SequenceEntry& entry : segment.animations)
                entry.reversed = !entry.reversed;
    };
    // The timer comes from a pool, so the repeats of an earlier use are reset before it starts.
    timer->ResetRepeats();
    timer->StartTimer();
    // No segment yet: the first step differs from any index and so enters a segment through Reset.
    int current = -1;
    const int count = static_cast<int>(segments.size());
    for (;;) {
        // Writes the end value of the current segment, since the last regular step will as a rule
        // have fallen short of it.
        if (timer->IsFinished()) {
            if (current >= 0)
                segments[static_cast<std::size_t>(current)].Move(1);
            break;
        }
        // A target that is gone or switched off ends the chain where it stands, without the
        // closing write.
        if (!target || !target->ActiveInHierarchy())
            break;
        timer->CalculateProgress();
        // Goes back to the top at once, so the closing write happens in this same step and not one
        // later.
        if (timer->IsFinished())
            continue;
        const bool inPass = timer->InProgress() == true;
        const int index = GetSequenceIndexBasedOnProgress(timer->Progress());
        // Stay in the segment, or enter one. With several segments a new pass shows as a change of
        // index, so the end of a pass needs no special care. With a single segment the index stays
        // 0, and only the pass flag tells that it has to be entered again. A wave enters its
        // segment anew at the turn as well.
        if (index == current && (inPass || (!wave && count > 1))) {
            SequenceController& segment = segments[static_cast<std::size_t>(current)];
            if (!segment.timer->IsFinished()) {
                segment.timer->CalculateProgress();
                segment.Move(segment.timer->Progress());
            }
        } else {
            // The segment's timer started on the step that entered it, a little after the
            // boundary, so it may not have reached 1 yet. The end value is written before the next
            // segment reads its start, or a directly written target would lose the remainder at
            // each joint.
            if (current >= 0)
                segments[static_cast<std::size_t>(current)].Move(1);
            if (!inPass && wave)
                toggleAll();
            current = index;
            segments[static_cast<std::size_t>(current)].Reset();
        }
        // A due time of 0 has already passed, so the routine goes on at the host's next step.
        co_yield 0.f;
    }
    if (wave)
        toggleAll();
    // Reached by both ways out of the loop, so the pooled timer goes back in either case. The
    // segments' timers are not pooled and go with the list.
    VoxelCollector::TimerPool().Store(std::move(timer));
    ClearModification(target, nullptr);
}

// Descriptions.

void Describe(engine::TypeBuilder<SequenceMoveType>& type) {
    type.Name("Holdvane.SequenceMoveType");
    type.Value("Loop", SequenceMoveType::Loop)
        .Value("Wave", SequenceMoveType::Wave)
        .Value("Continuous", SequenceMoveType::Continuous);
}

void Describe(engine::TypeBuilder<MoveTypeRepetition>& type) {
    type.Name("Holdvane.MoveTypeRepetition");
    type.Value("Finite", MoveTypeRepetition::Finite).Value("Infinite", MoveTypeRepetition::Infinite);
}

// animationData is left out because FindAnimModifications fills it from the keys.
void CustomAnimation::Describe(engine::TypeBuilder<CustomAnimation>& type) {
    type.Name("Holdvane.CustomAnimation");
    type.Field("animationIDs", &CustomAnimation::animationIDs);
    type.Field("reversed", &CustomAnimation::reversed);
}

void CustomAnimationSequenceEntry::Describe(engine::TypeBuilder<CustomAnimationSequenceEntry>& type) {
    type.Name("Holdvane.CustomAnimationSequenceEntry");
    type.Field("animations", &CustomAnimationSequenceEntry::animations);
    type.Field("duration", &CustomAnimationSequenceEntry::duration);
}

// The prepared flag is not described, so a loaded sequence has to be initialized before it can be
// applied.
void AnimationSequenceModification::Describe(engine::TypeBuilder<AnimationSequenceModification>& type) {
    type.Name("Holdvane.AnimationSequenceModification");
    type.Base<CustomAction>();
    type.Field("sequenceEntries", &AnimationSequenceModification::sequenceEntries);
    type.Field("moveType", &AnimationSequenceModification::moveType);
    type.Field("timeType", &AnimationSequenceModification::timeType);
    type.Field("moveTypeRepetition", &AnimationSequenceModification::moveTypeRepetition);
    type.Field("moveRepeats", &AnimationSequenceModification::moveRepeats);
    type.Field("totalDuration", &AnimationSequenceModification::totalDuration);
}

} // namespace holdvane
