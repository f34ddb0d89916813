/*
 * Animates an object's position, rotation or scale, or moves it along a spline, with one routine
 * per start. ApplyModification goes through StartAnim, which picks a host, builds the shared
 * easing, progress and clock functions and launches Animate; that routine fixes its range once in
 * Prepare and then calls Write at each step. Routines of one action share those functions as well
 * as the stop state, which ClearModification sets and the routines poll. A timed run draws its
 * timer from a pool and gives it back on each way out. AnimationTransformOverride can redirect the
 * motion to another transform, whose starting pose it restores on enable.
 */
#include "level/scripting/actions/animation_modification.h"

#include "engine/core/log.h"
#include "engine/physics/rigidbody.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene_object.h"
#include "foundation/timing/timing_fixed_update.h"
#include "foundation/timing/timing_update.h"
#include "foundation/util/bezier_spline.h"
#include "foundation/util/unclamped_eulers.h"
#include "level/scripting/custom_object.h"
#include "multiplayer/networking.h"
#include "voxel/scheduling/voxel_collector.h"

#include <cmath>

namespace holdvane {

namespace {

// A null timer marks an untimed animation, which has nothing to give back.
void ReturnTimer(std::unique_ptr<Velmoran::ProgressOverTime>& timer) {
    if (timer)
        VoxelCollector::TimerPool().Store(std::move(timer));
}

} // namespace

// Stored form.

void AnimationModification::Serialize() {
    // Saving changes the live object too: a spline left over from an earlier animType is dropped,
    // so only Spline actions keep one.
    if (animType == AnimationModTypes::Spline) {
        if (animationSpline)
            animationSpline->Serialize();
    } else {
        animationSpline.reset();
    }
}

void AnimationModification::Deserialize() {
    CustomAction::Deserialize();
    if (animationSpline)
        animationSpline->Deserialize();
}

void AnimationModification::ReattachTransform() {
    if (animationSpline && mySpawner)
        animationSpline->parent = mySpawner->GetTransform();
}

// Applying and clearing.

engine::Ref<engine::Transform> AnimationModification::AnimatedTransform(engine::SceneObject& target) const {
    // The override counts only when it has a target and its flag for this animType is set;
    // otherwise the object's own transform moves.
    if (const auto override = target.GetComponent<AnimationTransformOverride>();
        override && override->target && CheckTransformOverride(*override))
        return override->target;
    return target.GetTransform();
}

bool AnimationModification::CheckTransformOverride(const AnimationTransformOverride& override) const {
    switch (animType) {
    case AnimationModTypes::Rotation: return override.applyForRotation;
    case AnimationModTypes::Scale: return override.applyForScale;
    // The three position types and Spline all move the object, so they share one flag.
    default: return override.applyForPosition;
    }
}

void AnimationModification::ApplyModification(TargetObject target, const std::shared_ptr<CustomElementParameters>&) {
    // Lifts a stop still pending from ClearModification, which could otherwise end the new routine
    // at its first check.
    forceStop = false;
    if (!target)
        return;
    PreApplied.Raise(target);
    StartAnim(AnimatedTransform(*target));
    PostApplied.Raise(target);
}

// Runs on the caller's host, which stays in targetHost for later starts. This path does not look
// for an AnimationTransformOverride and raises no events.
void AnimationModification::ApplyModification(TargetObject target, Velmoran::TimingHost& host) {
    targetHost = host;
    if (target)
        StartAnim(target->GetTransform());
}

// Ends no routine directly; it leaves a mark that Animate finds at its next check. A target marks
// just its animated transform. A null target while the set is empty stops every running routine of
// this action.
void AnimationModification::ClearModification(TargetObject target, const std::shared_ptr<CustomElementParameters>&) {
    if (target) {
        PreCleared.Raise(target);
        if (!stopTransforms)
            stopTransforms.emplace();
        stopTransforms->insert(AnimatedTransform(*target).Get());
        PostCleared.Raise(target);
    }
    forceStop = true;
}

// The host is chosen once and kept, so a later change of timeType does not move the action to
// another one.
bool AnimationModification::TakeHost() {
    if (targetHost)
        return true;
    if (!mySpawner) {
        engine::LogError("Failed to start animation, coroutine host missing");
        return false;
    }
    if (timeType == Velmoran::TimeSourceType::FixedTime)
        targetHost = mySpawner->GetPhysicsHost();
    else
        targetHost = mySpawner->GetUpdateHost();
    return true;
}

void AnimationModification::StartAnim(engine::Ref<engine::Transform> transform) {
    if (!TakeHost())
        return;
    InitSharedDelegates();
    std::unique_ptr<Velmoran::ProgressOverTime> timer;
    if (timerData)
        timer = timerData->GetTimer(VoxelCollector::TimerPool());
    // The routine takes the current appliedOffset as its phase before the offset grows. From
    // zeroed counters, with offset 0.1 and interval 2, successive starts get 0, 0.1, 0.1, 0.2 and
    // 0.2.
    targetHost->RunCoroutineOnInstance(Animate(std::move(transform), std::move(timer), appliedOffset));
    if (intervalCnt == 0)
        appliedOffset += offset;
    intervalCnt = (intervalCnt + 1) % offsetApplicationInterval;
}

// Each helper is built on first need and then kept, so later edits to easeType, moveType or
// timeType do not reach one that already exists.
void AnimationModification::InitSharedDelegates() {
    // StartAnim takes a remainder by this interval, and zero there would be a division by zero.
    if (offsetApplicationInterval == 0)
        offsetApplicationInterval = 1;
    if (!sharedEaser)
        sharedEaser = easeType ? easeType->GetEaser() : std::function<float(float)>([](float t) { return t; });
    if (!sharedProgressHandler)
        sharedProgressHandler = Velmoran::ProgressHandlers::FromType(
            moveType == MoveType::Wave ? Velmoran::ProgressHandlerType::Wave : Velmoran::ProgressHandlerType::Loop);
    if (!sharedTimeSource) {
        // Online, every peer animates from the session's clock.
        Velmoran::TimeSourceType clock = timeType;
        if (clock == Velmoran::TimeSourceType::Time && !Networking::OfflineOrSingle())
            clock = Velmoran::TimeSourceType::Multiplayer;
        sharedTimeSource = Velmoran::TimeSources::FromType(clock, cacheStartTime);
    }
}

const std::function<float(float)>& AnimationModification::Easer() {
    if (!sharedEaser)
        sharedEaser = easeType ? easeType->GetEaser() : std::function<float(float)>([](float t) { return t; });
    return sharedEaser;
}

// The fallback to Loop serves calls made before a start has built the shared handler.
float AnimationModification::ContinuousProgress(float t, float phase) const {
    return (sharedProgressHandler ? sharedProgressHandler : &Velmoran::ProgressHandlers::Loop)(duration, phase, t);
}

bool AnimationModification::AnimationShouldStop(const engine::Ref<engine::Transform>& transform) {
    if (!forceStop)
        return false;
    // A stop without marked transforms applies to whichever routine asks, and forceStop stays set
    // so that the others see it too.
    if (!stopTransforms || stopTransforms->empty())
        return true;
    if (const auto found = stopTransforms->find(transform.Get()); found != stopTransforms->end()) {
        // One mark ends one routine. With A and B marked, A's check removes A and leaves forceStop
        // set for B, whose check empties the set and clears the flag.
        stopTransforms->erase(found);
        if (stopTransforms->empty())
            forceStop = false;
        return true;
    }
    return false;
}

// The routine.

AnimationModification::Span AnimationModification::Prepare(engine::Transform& transform, float phase) {
    Span span;
    const engine::Vector3& local = transform.LocalPosition();
    const engine::Vector3 from = fromVec.ToVector3();
    const engine::Vector3 to = toVec.ToVector3();
    switch (animType) {
    case AnimationModTypes::Position:
        // Both ends are relative to where the object stands now: local x 2 with from 0 and to 3
        // runs from 2 to 5.
        span.start = local + from;
        span.end = local + to;
        break;
    case AnimationModTypes::Rotation:
        span.startRotation = transform.LocalRotation() * engine::FromEuler(from);
        // Kept as a difference of Euler angles because an end quaternion would lose whole turns.
        span.turn = to - from;
        break;
    case AnimationModTypes::Scale:
        // Scale takes both ends as absolute values; the current scale plays no part.
        span.start = from;
        span.end = to;
        break;
    case AnimationModTypes::PositionTargetRelative:
        span.start = transform.Rotation() * (local + from);
        span.end = transform.Rotation() * (local + to);
        break;
    case AnimationModTypes::PositionScaling:
        // Here fromVec is unused and toVec is a factor: local x 2 with to 1.5 runs from 2 to 3.
        span.start = local;
        span.end = local * to;
        break;
    case AnimationModTypes::Spline: {
        const float at = offsetSplineStart ? phase : 0.f;
        // Shifts the path so that its point at `at` falls on the object's current local position.
        span.origin = local - animationSpline->GetPointUnclamped(at, true);
        break;
    }
    }
    // Only fixed-time motion goes through a Rigidbody, and a body has no scale to drive, so these
    // cases keep local values.
    if (timeType != Velmoran::TimeSourceType::FixedTime || animType == AnimationModTypes::Scale)
        return span;
    span.body = transform.Object().GetComponent<engine::Rigidbody>();
    if (!span.body) {
        // The span stays in local space with no body, so Write falls back to moving the transform.
        engine::LogError("Failed to initialize Physics Synced animation, Rigidbody missing from object");
        return span;
    }
    const engine::Ref<engine::Transform> parent = transform.Parent();
    if (!parent)
        return span;
    // MovePosition and MoveRotation expect world space, so the local range is converted here. The
    // parent's pose is read once, so its later movement does not shift the range.
    const engine::Vector3 at = parent->Position();
    const engine::Quaternion turn = parent->Rotation();
    span.parentRotation = turn;
    span.start = at + turn * span.start;
    span.end = at + turn * span.end;
    span.origin = at + turn * span.origin;
    span.startRotation = turn * span.startRotation;
    span.turn = turn * span.turn;
    return span;
}

void AnimationModification::Write(engine::Transform& transform, const Span& span, float eased) {
    // The progress is not clamped, so an easing that overshoots carries on past the end: 2 to 5 at
    // 1.2 gives 5.6.
    engine::Vector3 value = span.start + (span.end - span.start) * eased;
    switch (animType) {
    case AnimationModTypes::Scale: transform.SetLocalScale(value); return;
    case AnimationModTypes::Rotation: {
        const engine::Quaternion rotation =
            Velmoran::UnclampedEulers::Lerp(span.startRotation, Velmoran::UnclampedEulers{span.turn}, eased);
        if (span.body)
            span.body->MoveRotation(rotation);
        else
            transform.SetLocalRotation(rotation);
        return;
    }
    case AnimationModTypes::Spline: {
        engine::Vector3 point = animationSpline->GetPointUnclamped(eased, true);
        // The origin is already in world space for a body, so the spline point must be turned by
        // the parent's rotation before the two are added.
        if (span.body)
            point = span.parentRotation * point;
        value = span.origin + point;
        break;
    }
    default: break;
    }
    if (span.body)
        span.body->MovePosition(value);
    else
        transform.SetLocalPosition(value);
}

// The transform reference and the timer are passed by value so that they live in the coroutine
// across its waits. The action itself is reached through `this` and must outlive the routine.
engine::Routine AnimationModification::Animate(engine::Ref<engine::Transform> transform,
                                               std::unique_ptr<Velmoran::ProgressOverTime> timer, float phase) {
    if (!transform) {
        ReturnTimer(timer);
        co_return;
    }
    if (animType == AnimationModTypes::Spline && !animationSpline) {
        engine::LogError("Spline animation canceled, because Spline was null");
        ReturnTimer(timer);
        co_return;
    }
    // The pose at this moment is the base of the whole run, so a relative animation started during
    // another one builds on the already moved pose.
    const Span span = Prepare(*transform, phase);
    const auto owner = [&]() -> TargetObject {
        if (span.body)
            return span.body ? TargetObject(span.body->Object()) : TargetObject();
        return transform ? TargetObject(transform->Object()) : TargetObject();
    };
    if (timer) {
        timer->StartTimer();
        Write(*transform, span, sharedEaser(timer->ProgressOffset(phase)));
        if (AnimationShouldStop(transform)) {
            ReturnTimer(timer);
            co_return;
        }
        co_yield 0.f;
    }
    for (;;) {
        // Looked up afresh at each step, since the object may have gone or been switched off while
        // the routine waited.
        const TargetObject object = owner();
        if (!transform || !object || !object->ActiveInHierarchy()) {
            if (timer && transform)
                Write(*transform, span, sharedEaser(timer->ProgressOffset(phase)));
            ReturnTimer(timer);
            // The object can be empty here, so handlers of both events must cope with an empty
            // target.
            PreCleared.Raise(object);
            PostCleared.Raise(object);
            co_return;
        }
        if (timer) {
            timer->CalculateProgress();
            Write(*transform, span, sharedEaser(timer->ProgressOffset(phase)));
            // Tested after the write, so the pose for the final progress is applied before the
            // routine ends.
            if (timer->IsFinished()) {
                ReturnTimer(timer);
                PreCleared.Raise(object);
                PostCleared.Raise(object);
                co_return;
            }
        } else {
            // Without a timer the run has no end of its own: it lasts until it is stopped or its
            // object goes away or becomes inactive.
            Write(*transform, span, sharedEaser(ContinuousProgress(sharedTimeSource(), phase)));
        }
        // No events are raised on this way out, because ClearModification already raised them for
        // the target it was given.
        if (AnimationShouldStop(transform)) {
            ReturnTimer(timer);
            co_return;
        }
        co_yield 0.f;
    }
}

// The override.

void AnimationTransformOverride::OnCreate() {
    if (!target)
        return;
    // Records the pose before an animation alters it. Channels whose flag is off are neither
    // recorded here nor restored in OnEnable.
    if (applyForPosition)
        localPosition = target->LocalPosition();
    if (applyForRotation)
        localRotation = target->LocalRotation();
    if (applyForScale)
        localScale = target->LocalScale();
}

// Puts the target back to the recorded pose each time the component is enabled, so what an earlier
// animation left behind does not become the base of the next.
void AnimationTransformOverride::OnEnable() {
    if (!target)
        return;
    if (applyForPosition)
        target->SetLocalPosition(localPosition);
    if (applyForRotation)
        target->SetLocalRotation(localRotation);
    if (applyForScale)
        target->SetLocalScale(localScale);
}

// Descriptions.

void Describe(engine::TypeBuilder<AnimationModTypes>& type) {
    type.Name("Holdvane.AnimationModTypes");
    type.Value("Position", AnimationModTypes::Position)
        .Value("Rotation", AnimationModTypes::Rotation)
        .Value("Scale", AnimationModTypes::Scale)
        .Value("PositionTargetRelative", AnimationModTypes::PositionTargetRelative)
        .Value("PositionScaling", AnimationModTypes::PositionScaling)
        .Value("Spline", AnimationModTypes::Spline);
}

void Describe(engine::TypeBuilder<MoveType>& type) {
    type.Name("Holdvane.MoveType");
    type.Value("Loop", MoveType::Loop).Value("Wave", MoveType::Wave);
}

// Registers the settings alone; run state such as appliedOffset, intervalCnt, forceStop and the
// shared functions is left out.
void AnimationModification::Describe(engine::TypeBuilder<AnimationModification>& type) {
    type.Name("Holdvane.AnimationModification");
    type.Base<CustomAction>();
    type.Field("animType", &AnimationModification::animType);
    type.Field("moveType", &AnimationModification::moveType);
    type.Field("timeType", &AnimationModification::timeType);
    type.Field("duration", &AnimationModification::duration);
    type.Field("cacheStartTime", &AnimationModification::cacheStartTime);
    type.Field("offset", &AnimationModification::offset);
    type.Field("offsetApplicationInterval", &AnimationModification::offsetApplicationInterval);
    type.Field("fromVec", &AnimationModification::fromVec);
    type.Field("toVec", &AnimationModification::toVec);
    type.Field("easeType", &AnimationModification::easeType);
    type.Field("offsetSplineStart", &AnimationModification::offsetSplineStart);
    type.Field("animationSpline", &AnimationModification::animationSpline);
    type.Field("timerData", &AnimationModification::timerData);
}

void AnimationTransformOverride::Describe(engine::TypeBuilder<AnimationTransformOverride>& type) {
    type.Base<engine::Component>();
    type.Field("target", &AnimationTransformOverride::target);
    type.Field("applyForPosition", &AnimationTransformOverride::applyForPosition);
    type.Field("applyForRotation", &AnimationTransformOverride::applyForRotation);
    type.Field("applyForScale", &AnimationTransformOverride::applyForScale);
}

} // namespace holdvane
