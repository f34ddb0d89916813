#pragma once

#include "engine/animation/animator.h"
#include "engine/core/event.h"
#include "engine/core/ref.h"

namespace engine {
class SceneObject;
}

namespace holdvane {

class AnimatorBehaviour;

/// What drives a state machine whose states carry `AnimatorBehaviour`s: it is told which behaviour entered a state
/// last, and once by each behaviour that found it.
class IStateAnimator {
public:
    virtual ~IStateAnimator() = default;
    virtual AnimatorBehaviour* CurrentAnimatorBehaviour() const = 0;
    virtual void SetAnimatorBehaviour(AnimatorBehaviour* behaviour) = 0;
    virtual void StateAnimatorInitialized() = 0;
};

/// The base of behaviours on animator states: every notice of the state machine becomes an event of its own. At the
/// first state entry it binds to the `IStateAnimator` on the animator's object, else on its parents, else on its
/// children, and keeps that binding for good, found or not.
class AnimatorBehaviour : public engine::AnimatorStateBehaviour, public engine::Tracked {
public:
    engine::Event<const engine::AnimatorStateInfo&> StateEnter;
    engine::Event<> StateUpdate;
    engine::Event<const engine::AnimatorStateInfo&> StateExit;
    engine::Event<> StateMove;
    engine::Event<> StateIK;
    engine::Event<> StateMachineEnter;
    engine::Event<> StateMachineExit;

    void OnStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo& state, int layer) override;
    void OnStateUpdate(engine::Animator& animator, const engine::AnimatorStateInfo& state, int layer) override;
    void OnStateExit(engine::Animator& animator, const engine::AnimatorStateInfo& state, int layer) override;
    void OnStateMove(engine::Animator& animator, const engine::AnimatorStateInfo& state, int layer) override;
    void OnStateIK(engine::Animator& animator, const engine::AnimatorStateInfo& state, int layer) override;
    void OnStateMachineEnter(engine::Animator& animator, int pathHash) override;
    void OnStateMachineExit(engine::Animator& animator, int pathHash) override;

    /// The bound state animator; null before the first entry, or when none was found.
    IStateAnimator* StateObject() const { return stateObject; }

    static void Describe(engine::TypeBuilder<AnimatorBehaviour>& type);

private:
    void Bind(engine::Animator& animator);

    engine::Ref<engine::SceneObject> animatorObject;
    IStateAnimator* stateObject = nullptr;
    /// The component behind `stateObject`, so that a destroyed one is not called.
    engine::Ref<engine::Component> stateComponent;
    bool initialized = false;
};

} // namespace holdvane
