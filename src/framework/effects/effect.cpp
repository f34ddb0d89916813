/*
 * Plays visual effects by driving one progress value from 0 to 1 and handing it, split into time
 * segments, to effector components. An independent `Effect` runs its own coroutine on the engine
 * host's service. Effects in the transition modes are moved by an `EffectGroup`, which collects
 * them below its root component and steps them together in one routine. Both paths end in
 * `Effect::SetProgress`, which initializes the effect on first use, resolves its segments and
 * applies one of them. A hide or a reverse play also counts its progress upwards; only the value
 * passed on to the effects is turned round.
 */
#include "framework/effects/effect.h"

#include "engine/core/time.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "framework/core/core.h"
#include "framework/core/exceptions.h"
#include "framework/core/service_interfaces.h"
#include "framework/effects/effect_math.h"
#include "framework/effects/effectors.h"
#include "framework/logging/log.h"
#include "framework/util/engine_host_service.h"
#include "framework/util/reflection_utility.h"

#include <algorithm>
#include <stdexcept>

namespace Velmoran::Effects {

namespace Internal {

void BehaviourData::Describe(engine::TypeBuilder<BehaviourData>& type) {
    type.Field("behaviour", &BehaviourData::behaviour);
    type.Field("lifetimeStart", &BehaviourData::lifetimeStart);
    type.Field("lifetimeEnd", &BehaviourData::lifetimeEnd);
    type.Field("editorPriority", &BehaviourData::editorPriority);
    type.Field("loopCount", &BehaviourData::loopCount);
}

// The old value has to be saved first; after the assignment below, both fields would hold the new
// progress. The clamp holds a segment at 0 or 1 while `p` is outside its lifetime.
void EffectBehaviour::Resolve(float p) {
    lastProgress = Progress;
    Progress = std::clamp(Math::TransformedLerp(Data.lifetimeStart, Data.lifetimeEnd, 0, 1, p, false), 0.0f, 1.0f);
}

// -1 lies outside the 0 to 1 range that `Resolve` yields. The next `Resolve` replaces it with the
// 0 set here. `LoopCount` is not touched.
void EffectBehaviour::Reset() {
    Progress = 0;
    lastProgress = -1;
}

EffectData EffectData::MemberwiseClone() const {
    EffectData copy;
    copy.mainEffectCurve =
        engine::Curve(std::vector<engine::Keyframe>(mainEffectCurve.Keys().begin(), mainEffectCurve.Keys().end()));
    copy.ignoreTimeScale = ignoreTimeScale;
    for (const BehaviourData& segment : behaviour) {
        BehaviourData kept;
        kept.behaviour = segment.behaviour;
        kept.lifetimeStart = segment.lifetimeStart;
        kept.lifetimeEnd = segment.lifetimeEnd;
        kept.loopCount = segment.loopCount;
        copy.behaviour.push_back(kept);
    }
    for (const EffectorData& record : effectorData)
        copy.effectorData.emplace_back().InitializeWithData(record);
    return copy;
}

void EffectData::Describe(engine::TypeBuilder<EffectData>& type) {
    type.Field("mainEffectCurve", &EffectData::mainEffectCurve);
    type.Field("ignoreTimeScale", &EffectData::ignoreTimeScale);
    type.Field("durationTime", &EffectData::durationTime);
    type.Field("reverseDurationTimeEqual", &EffectData::reverseDurationTimeEqual);
    type.Field("reverseDurationTime", &EffectData::reverseDurationTime);
    type.Field("effectorData", &EffectData::effectorData);
    type.Field("behaviour", &EffectData::behaviour);
}

void EffectDataContainer::Describe(engine::TypeBuilder<EffectDataContainer>& type) {
    type.Base<engine::Asset>();
    type.Field("data", &EffectDataContainer::data);
}

} // namespace Internal

namespace {

constexpr const char* transitionWarning =
    "Can't execute Effect command for independent effects, because it's a transition effect instance";

} // namespace

void Effect::Describe(engine::TypeBuilder<Effect>& type) {
    type.Base<engine::Component>();
    type.Field("container", &Effect::container);
    type.Field("data", &Effect::data);
    type.Field("controlMode", &Effect::controlMode);
    type.Field("targetObject", &Effect::targetObject);
    type.Field("durationTime", &Effect::durationTime);
    type.Field("reverseDurationTimeEqual", &Effect::reverseDurationTimeEqual);
    type.Field("reverseDurationTime", &Effect::reverseDurationTime);
    type.Field("playAutomatically", &Effect::playAutomatically);
    type.Field("overrideDataTime", &Effect::overrideDataTime);
    type.Field("effectTag", &Effect::effectTag);
}

// The container's data wins when there is a container that holds some; otherwise the effect uses
// the data stored in itself.
const Internal::EffectData& Effect::Data() const {
    return container && container->data ? *container->data : data;
}

// A write through this reference lands in the container's data when that is in use, so it reaches
// each effect that reads the same container.
Internal::EffectData& Effect::Data() {
    return container && container->data ? *container->data : data;
}

float Effect::DurationTime() const {
    return overrideDataTime ? durationTime : Data().durationTime;
}

// Writes to the place that `DurationTime` reads from. Without the override this changes `Data()`,
// which may belong to a container used by other effects too.
void Effect::SetDurationTime(float seconds) {
    if (overrideDataTime)
        durationTime = seconds;
    else
        Data().durationTime = seconds;
}

// The flag and both times come from the same source, never mixed. With the override on,
// `durationTime` 2, `reverseDurationTime` 5 and the equal flag set, the result is 2; with the flag
// cleared it is 5.
float Effect::ReverseDurationTime() const {
    if (overrideDataTime)
        return reverseDurationTimeEqual ? durationTime : reverseDurationTime;
    const Internal::EffectData& own = Data();
    return own.reverseDurationTimeEqual ? own.durationTime : own.reverseDurationTime;
}

float Effect::DeltaTime() const {
    return Data().ignoreTimeScale ? engine::Time::UnscaledDelta() : engine::Time::Delta();
}

// Effectors and the watcher are added to this object, so a target object, when there is one, also
// decides when an independent effect is suspended.
engine::SceneObject& Effect::ExecutingObject() const {
    if (engine::SceneObject* target = targetObject.Get())
        return *target;
    return Object();
}

// Returns the first match in the order of the object's components, or an empty reference. An empty
// tag matches an effect whose tag is empty.
engine::Ref<Effect> Effect::GetEffectWithTag(const engine::SceneObject& object, std::string_view tag) {
    for (const engine::Ref<Effect>& effect : object.GetComponents<Effect>())
        if (effect && effect->effectTag == tag)
            return effect;
    return {};
}

// Guards the commands that belong to independent effects: true means that a warning was logged and
// the caller must return without touching any state.
bool Effect::RefuseIfTransition() const {
    if (controlMode == ControlMode::Independent)
        return false;
    Log::Warning(transitionWarning);
    return true;
}

// Runs its body once. Public entry points call it themselves, so an effect may be driven before
// `OnStart` has run.
void Effect::Initialize() {
    if (isInitialized)
        return;
    if (controlMode == ControlMode::Independent) {
        auto& watcher = ExecutingObject().AddComponent<ComponentWatcher>();
        // Progress and state are left as they are, so that the handler for enabling can go on from
        // the same point.
        watcher.Disabled.Add(this, [this] {
            if (!isPlaying)
                return;
            if (processRoutine)
                processRoutine.Stop();
            isPlaying = false;
            wasPaused = true;
        });
        // `wasPaused` is set only when disabling interrupts a running play. An effect that was
        // already paused through `Pause` therefore stays paused when its object is enabled again.
        watcher.Enabled.Add(this, [this] {
            if (wasPaused && !isPlaying) {
                StartProcessRoutine();
                wasPaused = false;
            }
        });
        watcher.Destroyed.Add(this, [this] { StopProcessRoutine(); });
    }
    // Set before the effectors are built, so that a nested call returns at once.
    isInitialized = true;
    CreateEffectors();
    CreateBehaviours();
    // Gives the object the look of its first segment before anything plays. Transition effects are
    // left alone here, as their group sets their progress.
    if (controlMode == ControlMode::Independent && !behaviours.empty()) {
        Internal::EffectBehaviour& first = behaviours.front();
        first.Resolve(first.Progress);
        Apply(first);
    }
}

// Turns each stored record into a live effector: finds the record's class by its stored name,
// creates a fresh record of that class, fills it from the stored one, and adds the component type
// it names to the executing object.
void Effect::CreateEffectors() {
    effectorsCreated = true;
    effectors.clear();
    for (const Internal::EffectorData& stored : Data().effectorData) {
        const engine::TypeInfo* recordType = ReflectionUtility::GetTypeIncludingFormerNames(stored.instanceTypeClass);
        std::shared_ptr<Internal::EffectorData> record;
        if (recordType)
            record = std::static_pointer_cast<Internal::EffectorData>(
                ReflectionUtility::CreateInstance(*recordType, engine::TypeOf<Internal::EffectorData>()));
        // A record that still names the base `Effector` has no concrete component to add. Such a
        // record is skipped with a warning and the others are still built.
        if (!record || &record->InstanceType() == &engine::TypeOf<Effector>()) {
            Log::Warning("Can't instantiate effector for data. The effector type is not supported.");
            continue;
        }
        // The record is filled before the component receives it, so `AssignData` sees complete
        // data.
        record->InitializeWithData(stored);
        auto& effector = static_cast<Effector&>(ExecutingObject().AddComponent(record->InstanceType()));
        effector.AssignData(record);
        effectors.emplace_back(&effector);
    }
}

// A transition effect gets a single default segment and ignores the stored ones. An independent
// effect without stored segments has nothing to apply, yet its play still runs for its duration.
void Effect::CreateBehaviours() {
    behaviours.clear();
    if (controlMode != ControlMode::Independent) {
        behaviours.emplace_back(Internal::BehaviourData{});
        return;
    }
    for (const Internal::BehaviourData& segment : Data().behaviour)
        behaviours.emplace_back(segment);
}

// Wait and loop segments only take up time or steer the play, so they change nothing on the
// object. The `try` surrounds the whole loop: once one effector throws, the ones after it are not
// processed in this call.
void Effect::Apply(const Internal::EffectBehaviour& segment) {
    if (segment.Data.behaviour == Internal::BehaviourType::Wait ||
        segment.Data.behaviour == Internal::BehaviourType::Loop)
        return;
    const bool transition = controlMode != ControlMode::Independent;
    try {
        for (const engine::Ref<Effector>& effector : effectors)
            if (effector)
                effector->Process(Data().mainEffectCurve, segment, transition);
    } catch (const std::exception& error) {
        Exceptions::Throw(std::runtime_error(error.what()));
    }
}

// Resolves every segment but applies at most one, the first in visiting order that asks for it.
// Reverse play visits from the last segment to the first. Resolving goes on after one was applied,
// so that the progress of the others stays current.
void Effect::SetProgress(float t) {
    Initialize();
    const float clamped = std::clamp(t, 0.0f, 1.0f);
    bool applied = false;
    const bool reverse = state == EffectState::Reverse;
    const std::size_t count = behaviours.size();
    for (std::size_t visit = 0; visit < count; ++visit) {
        Internal::EffectBehaviour& segment = behaviours[reverse ? count - 1 - visit : visit];
        segment.Resolve(clamped);
        if (!applied && segment.ShouldProcess()) {
            applied = true;
            Apply(segment);
        }
        if (segment.Data.behaviour != Internal::BehaviourType::Loop || !triggerLoop)
            continue;
        // Tests the running `progress`, not `t`: it climbs to 1 in both directions, while `t`
        // falls to 0 in reverse. Setting it back to 0 keeps the loop in `ProcessRoutine` going for
        // another pass.
        if (controlMode != ControlMode::Independent || progress < 1)
            continue;
        // A count of 0 loops until `StopLoop` clears `triggerLoop`.
        if (segment.Data.loopCount == 0) {
            progress = 0;
            continue;
        }
        // With `loopCount` 3 and the counter at 0, the first two passes make it 1 and 2 and
        // rewind; the third makes it 3, stores -1 and leaves `progress` at its end. The closing
        // `SetProgress` in `ProcessRoutine` then raises -1 to 0, so the next play counts from 0
        // again; `ResetState` does not do this.
        if (++segment.LoopCount == segment.Data.loopCount)
            segment.LoopCount = -1; // this pass was the last: the play ends
        else
            progress = 0;
    }
}

void Effect::Play() {
    InternalPlay(EffectState::Forward);
}

void Effect::PlayReverse() {
    InternalPlay(EffectState::Reverse);
}

// Playing in the current direction keeps the progress, which is how a paused effect resumes.
// Turning back mirrors it: 0.3 of the way forward becomes 0.7 of the reverse play, with 0.3 left
// to go. `triggerLoop` is set again, which undoes an earlier `StopLoop`.
void Effect::InternalPlay(EffectState target) {
    if (RefuseIfTransition())
        return;
    Initialize();
    if (state == EffectState::Idle)
        progress = 0;
    else if (state != target)
        progress = 1 - progress; // turn back from where it stands
    state = target;
    triggerLoop = true;
    StartProcessRoutine();
}

// Keeps an existing routine and creates one only when there is none. Without a host service
// nothing starts and `isPlaying` stays false, but a later call can try again.
void Effect::StartProcessRoutine() {
    if (!processRoutine)
        processRoutine = ProcessRoutine();
    if (isPlaying)
        return;
    const auto host = Core::GetService<IEngineHostService>();
    if (!host)
        return;
    isPlaying = static_cast<bool>(host->StartRoutine(processRoutine));
}

void Effect::StopProcessRoutine() {
    if (processRoutine) {
        if (const auto host = Core::GetService<IEngineHostService>())
            host->StopRoutine(processRoutine);
        else
            processRoutine.Stop();
    }
    // Dropping the handle makes the next start create a new routine.
    processRoutine = {};
    isPlaying = false;
}

// Leaves the object with the look it has at this moment, and raises no finished event.
void Effect::Stop() {
    if (RefuseIfTransition())
        return;
    StopProcessRoutine();
    ResetState();
}

// Keeps `progress` and `state`, unlike `Stop`.
void Effect::Pause() {
    if (RefuseIfTransition())
        return;
    if (processRoutine)
        processRoutine.Stop();
    isPlaying = false;
}

void Effect::Restart() {
    if (RefuseIfTransition())
        return;
    // `Stop` sets the state to idle, so the direction must be read first.
    const EffectState remembered = state;
    Stop();
    InternalPlay(remembered);
}

// The pass under way runs to its end and the play then finishes as usual, with its event.
void Effect::StopLoop() {
    if (RefuseIfTransition())
        return;
    triggerLoop = false;
}

// Applies each segment at its end, in order, without asking `ShouldProcess`. It raises no event
// itself; a running play finds `progress` at 1 when it next resumes, and finishes then.
void Effect::Skip() {
    if (RefuseIfTransition())
        return;
    Initialize();
    progress = 1;
    for (Internal::EffectBehaviour& segment : behaviours) {
        segment.Resolve(1);
        Apply(segment);
    }
}

// Neither stops a running play nor changes its direction; such a play goes on from progress 0.
void Effect::ResetEffect() {
    if (RefuseIfTransition())
        return;
    Initialize();
    progress = 0;
    for (Internal::EffectBehaviour& segment : behaviours) {
        segment.Resolve(0);
        try {
            for (const engine::Ref<Effector>& effector : effectors)
                if (effector)
                    effector->Reset();
        } catch (const std::exception& error) {
            Exceptions::Throw(std::runtime_error(error.what()));
        }
        Apply(segment);
    }
}

// Drops the routine's handle without stopping it. `Stop` therefore stops the routine beforehand,
// and `ProcessRoutine` calls this only at its own end.
void Effect::ResetState() {
    processRoutine = {};
    progress = 0;
    for (Internal::EffectBehaviour& segment : behaviours)
        segment.Reset();
    state = EffectState::Idle;
    isPlaying = false;
    wasPaused = false;
    triggerLoop = true;
}

engine::Routine Effect::ProcessRoutine() {
    if (!effectorsCreated)
        CreateEffectors();
    SetProgress(DirectedProgress());
    while (progress < 1) {
        // Read anew for each step, so a changed duration or direction takes effect in the middle
        // of a play.
        const float duration = state == EffectState::Reverse ? ReverseDurationTime() : DurationTime();
        // With a duration of 0.5 and a delta of 0.1, a step adds 0.2. A duration of zero or less
        // finishes in one step and avoids the division.
        progress += duration > 0 ? DeltaTime() / duration : 1;
        SetProgress(DirectedProgress());
        co_await engine::NextFrame();
    }
    // Sets the exact end value, whatever the last step overshot.
    SetProgress(state == EffectState::Forward ? 1 : 0);
    // Remembered because `ResetState` clears it. The reset comes before the event, so a handler
    // that calls `Play` finds an idle effect.
    const EffectState finished = state;
    ResetState();
    if (finished == EffectState::Forward)
        PlayFinished.Raise();
    else
        PlayReverseFinished.Raise();
}

void Effect::OnStart() {
    Initialize();
    if (controlMode == ControlMode::Independent && playAutomatically)
        Play();
}

void Effect::OnDestroy() {
    StopProcessRoutine();
}

// The routine shares this flag and checks it before touching the group, so it must be cleared
// before the group's memory goes.
EffectGroup::~EffectGroup() {
    *alive = false;
    if (transitionEnumerator)
        transitionEnumerator.Stop();
}

void EffectGroup::PlayShowTransition(std::function<void()> success, std::function<void()> fail) {
    StartTransition(EffectState::Forward, std::move(success), std::move(fail));
}

void EffectGroup::PlayHideTransition(std::function<void()> success, std::function<void()> fail) {
    StartTransition(EffectState::Reverse, std::move(success), std::move(fail));
}

// The mode must be set before finalizing, since `Drives` picks the effects by it. A success
// callback still waiting from a transition under way is called.
void EffectGroup::PlayImmediateShowTransition() {
    currentTransitionMode = EffectState::Forward;
    RecacheEffects();
    FinalizeEffect(true);
}

void EffectGroup::PlayImmediateHideTransition() {
    currentTransitionMode = EffectState::Reverse;
    RecacheEffects();
    FinalizeEffect(true);
}

// The effects stay where they stand. The waiting success callback is called and the fail callback
// is dropped.
void EffectGroup::StopTransition() {
    if (engine::Component* root = rootBehaviour.Get()) {
        if (transitionEnumerator)
            root->StopRoutine(transitionEnumerator);
    } else {
        WarnMissingRoot();
    }
    transitionEnumerator = {};
    FinalizeEffect(false);
}

// Forgets the callbacks without calling them; progress is kept.
void EffectGroup::ResetStatus() {
    successCallback = nullptr;
    failCallback = nullptr;
    currentTransitionMode = EffectState::Idle;
}

void EffectGroup::WarnMissingRoot() const {
    Log::Warning("The effect group's root component is missing: it was destroyed outside the normal lifetime of its "
                 "effects");
}

// While the group is idle it drives no effect. `Transition` effects follow both directions, the
// other two modes just their own.
bool EffectGroup::Drives(const Effect& effect) const {
    switch (effect.controlMode) {
    case ControlMode::Transition: return currentTransitionMode != EffectState::Idle;
    case ControlMode::TransitionShow: return currentTransitionMode == EffectState::Forward;
    case ControlMode::TransitionHide: return currentTransitionMode == EffectState::Reverse;
    case ControlMode::Independent: break;
    }
    return false;
}

// A call in the direction already running keeps the progress and replaces the callbacks without
// calling the old ones. Turning back mirrors the progress: a show at 0.3 becomes a hide at 0.7,
// which gives the effects 1 - 0.7 = 0.3, so the picture does not jump.
void EffectGroup::StartTransition(EffectState target, std::function<void()> success, std::function<void()> fail) {
    if (currentTransitionMode == EffectState::Idle) {
        progress = 0;
    } else if (currentTransitionMode != target) {
        // Turning back fails the transition that was under way.
        progress = 1 - progress;
        // Moved out and cleared before the call, so that a callback which calls back into the
        // group cannot set it off a second time.
        std::function<void()> oldFail = std::move(failCallback);
        successCallback = nullptr;
        failCallback = nullptr;
        if (oldFail)
            oldFail();
    }
    currentTransitionMode = target;
    RecacheEffects();
    successCallback = std::move(success);
    failCallback = std::move(fail);

    // The running routine reads mode and progress at each step, so it carries on with the new
    // direction by itself.
    if (transitionEnumerator)
        return;
    if (engine::Component* root = rootBehaviour.Get()) {
        transitionEnumerator = root->StartRoutine(TransitionRoutine(this, alive));
        return;
    }
    // Without a root nothing can run. The status is reset before the fail callback is called, so
    // the callback finds the group idle.
    std::function<void()> failNow = std::move(failCallback);
    ResetStatus();
    WarnMissingRoot();
    if (failNow)
        failNow();
}

namespace {

/// What makes an object an element of its own: the class of `type` that derives directly from the plain component,
/// so that a window and the panel inside it count as elements alike.
const engine::TypeInfo& ElementKind(const engine::TypeInfo& type) {
    const engine::TypeInfo& component = engine::TypeOf<engine::Component>();
    const engine::TypeInfo* kind = &type;
    // Climbs one level per round. For A deriving from B, and B from the component, the first round
    // moves to B; the second finds only the plain component and stops there. With several suitable
    // bases, the first listed is followed.
    for (bool climbed = true; climbed;) {
        climbed = false;
        for (const engine::TypeInfo::Base& base : kind->bases)
            if (base.type != &component && base.type->Is(component)) {
                kind = base.type;
                climbed = true;
                break;
            }
    }
    return *kind;
}

} // namespace

void EffectGroup::RecacheEffects() {
    std::vector<engine::Ref<Effect>> found;
    if (engine::Component* root = rootBehaviour.Get()) {
        const engine::TypeInfo& elementKind = ElementKind(root->GetType());
        auto carriesElement = [&elementKind](const engine::SceneObject& object) {
            for (const engine::Ref<engine::Component>& component : object.GetComponents<engine::Component>())
                if (component && component->GetType().Is(elementKind))
                    return true;
            return false;
        };
        // Effects below a nested UI element belong to that element's own group.
        const auto walk = [&](const auto& self, const engine::Transform& parent) -> void {
            for (engine::Transform* child : parent.ChildView()) {
                // Skips the child's own effects and its whole subtree.
                if (carriesElement(child->Object()))
                    continue;
                for (const engine::Ref<Effect>& effect : child->Object().GetComponents<Effect>())
                    found.push_back(effect);
                // The lambda receives itself as an argument because it cannot name itself in its
                // own body.
                self(self, *child);
            }
        };
        for (const engine::Ref<Effect>& effect : root->Object().GetComponents<Effect>())
            found.push_back(effect);
        walk(walk, root->GetTransform());
    }
    // Drops references to effects that have been destroyed since the last call.
    std::erase_if(effects, [](const engine::Ref<Effect>& effect) { return !effect; });
    for (const engine::Ref<Effect>& effect : found) {
        if (!effect || effect->controlMode == ControlMode::Independent)
            continue;
        if (std::find(effects.begin(), effects.end(), effect) != effects.end())
            break;
        effects.push_back(effect);
        effect->Initialize();
    }
}

// Advances the transition by one frame and returns false once there is nothing left to do. On the
// first step the effects this direction does not drive are put at 1, the shown look: a hide effect
// runs from 1 down to 0, so during a show it must rest at 1.
bool EffectGroup::StepTransition(bool first) {
    if (first)
        for (const engine::Ref<Effect>& effect : effects)
            if (effect && !Drives(*effect))
                effect->SetProgress(1);
    // Tested before advancing, so the step that reaches 1 is followed by a frame's wait before the
    // transition is finalized.
    if (progress >= 1)
        return false;
    const float duration = currentTransitionMode == EffectState::Reverse ? HideTransitionTime : ShowTransitionTime;
    // Unscaled time keeps transitions moving while the game's time scale is 0. The cap stops one
    // long frame from swallowing much of the transition.
    const float step = std::min(engine::Time::UnscaledDelta(), maxStep);
    progress += duration > 0 ? step / duration : 1;
    const float p = std::clamp(progress, 0.0f, 1.0f);
    for (const engine::Ref<Effect>& effect : effects)
        if (effect && Drives(*effect))
            effect->SetProgress(currentTransitionMode == EffectState::Forward ? p : 1 - p);
    return true;
}

// Holds its own share of `alive`, which therefore outlives the group. The flag is checked after
// each wait, before `group` is used. The exchange passes true for the first step and false from
// then on.
engine::Routine EffectGroup::TransitionRoutine(EffectGroup* group, std::shared_ptr<bool> alive) {
    bool first = true;
    while (*alive && group->StepTransition(std::exchange(first, false)))
        co_await engine::NextFrame();
    if (*alive)
        group->FinalizeEffect(true);
}

// The end values must be set while the mode still tells which effects are driven. The success
// callback is moved out and the group made idle before the call, so the callback may start the
// next transition; nothing here touches the group afterwards. The fail callback is dropped
// uncalled.
void EffectGroup::FinalizeEffect(bool setProgress) {
    if (setProgress) {
        progress = 1;
        for (const engine::Ref<Effect>& effect : effects)
            if (effect && Drives(*effect))
                effect->SetProgress(currentTransitionMode == EffectState::Forward ? 1 : 0);
    }
    transitionEnumerator = {};
    std::function<void()> success = std::move(successCallback);
    successCallback = nullptr;
    failCallback = nullptr;
    currentTransitionMode = EffectState::Idle;
    if (success)
        success();
}

} // namespace Velmoran::Effects
