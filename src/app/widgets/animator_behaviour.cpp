/*
 * Turns an animator's state notices into events and links the behaviour to the component that
 * drives the state machine. The first state entry searches for that component on the animator's
 * object, then upwards, then below, and the result is reused by later entries. On entry the bound
 * component is told before the event's handlers run. Notices without handlers raise nothing.
 */
#include "app/widgets/animator_behaviour.h"

#include "engine/reflect/type_builder.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "framework/logging/log.h"

#include <vector>

namespace holdvane {

namespace {

/// The first component of the object that drives state machines.
IStateAnimator* FindOn(engine::SceneObject& object, engine::Ref<engine::Component>& component) {
    // An `IStateAnimator` is not itself a component type, so the cast finds it and `component`
    // keeps the reference that can later tell whether it still exists. Without a match `component`
    // is left as it was.
    for (const auto& candidate : object.GetComponents<engine::Component>())
        if (auto* animator = dynamic_cast<IStateAnimator*>(candidate.Get())) {
            component = candidate;
            return animator;
        }
    return nullptr;
}

// Searches breadth first, so a direct child wins over a deeper one. The object itself is not
// examined.
IStateAnimator* FindBelow(engine::SceneObject& object, engine::Ref<engine::Component>& component) {
    std::vector<engine::Ref<engine::Transform>> pending = object.GetTransform().Children();
    // The list grows while it is walked, and growth may move its elements; an index stays valid
    // where an iterator would not.
    for (std::size_t i = 0; i < pending.size(); ++i) {
        if (!pending[i])
            continue;
        if (IStateAnimator* found = FindOn(pending[i]->Object(), component))
            return found;
        for (const auto& child : pending[i]->Children())
            pending.push_back(child);
    }
    return nullptr;
}

} // namespace

void AnimatorBehaviour::Bind(engine::Animator& animator) {
    // Set before the search, so a failed search is not repeated at every state entry.
    initialized = true;
    engine::SceneObject& object = animator.Object();
    animatorObject = object;
    stateObject = FindOn(object, stateComponent);
    // Climbs one parent at a time and stops at the nearest match.
    for (auto parent = object.GetTransform().Parent(); !stateObject && parent; parent = parent->Parent())
        stateObject = FindOn(parent->Object(), stateComponent);
    if (!stateObject)
        stateObject = FindBelow(object, stateComponent);
    if (stateObject)
        stateObject->StateAnimatorInitialized();
    else
        Velmoran::Log::InfoFormat("No IStateAnimator was found on '{0}'", object.Name());
}

void AnimatorBehaviour::OnStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo& state, int) {
    if (!initialized)
        Bind(animator);
    // The raw pointer stays non-null after its component is destroyed; only the reference shows
    // that, so both are tested.
    if (stateObject && stateComponent)
        stateObject->SetAnimatorBehaviour(this);
    if (StateEnter.HasHandlers()) {
        const engine::AnimatorStateInfo copy = state;
        StateEnter.Raise(copy);
    }
}

void AnimatorBehaviour::OnStateUpdate(engine::Animator&, const engine::AnimatorStateInfo&, int) {
    if (StateUpdate.HasHandlers())
        StateUpdate.Raise();
}

void AnimatorBehaviour::OnStateExit(engine::Animator&, const engine::AnimatorStateInfo& state, int) {
    if (StateExit.HasHandlers()) {
        const engine::AnimatorStateInfo copy = state;
        StateExit.Raise(copy);
    }
}

void AnimatorBehaviour::OnStateMove(engine::Animator&, const engine::AnimatorStateInfo&, int) {
    if (StateMove.HasHandlers())
        StateMove.Raise();
}

void AnimatorBehaviour::OnStateIK(engine::Animator&, const engine::AnimatorStateInfo&, int) {
    if (StateIK.HasHandlers())
        StateIK.Raise();
}

// Does not bind, so a handler running before the first `OnStateEnter` finds `StateObject` null.
void AnimatorBehaviour::OnStateMachineEnter(engine::Animator&, int) {
    if (StateMachineEnter.HasHandlers())
        StateMachineEnter.Raise();
}

void AnimatorBehaviour::OnStateMachineExit(engine::Animator&, int) {
    if (StateMachineExit.HasHandlers())
        StateMachineExit.Raise();
}

void AnimatorBehaviour::Describe(engine::TypeBuilder<AnimatorBehaviour>& type) {
    type.Base<engine::AnimatorStateBehaviour>();
}

} // namespace holdvane
