#pragma once

#include "engine/core/event.h"
#include "engine/resources/asset.h"
#include "engine/scene/component.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {

class Animator;

/// Where an animator is in one state.
struct AnimatorStateInfo {
    int shortNameHash = 0;
    int fullPathHash = 0; ///< Of "Base." and the state's name.
    /// Passes through the state: 0 at its start, 1 at its end, on past 1 and below 0 as it keeps running.
    float normalizedTime = 0;
    float length = 1; ///< s
    float speed = 1;
    bool loop = false;

    /// By short name or by "Base.Name".
    bool IsName(std::string_view name) const;
};

/// Something that a state runs, told when its animator enters, updates and leaves the state. Authored in the
/// controller, and so shared by every animator that uses it.
class AnimatorStateBehaviour {
public:
    virtual ~AnimatorStateBehaviour() = default;
    virtual void OnStateEnter(Animator& /*animator*/, const AnimatorStateInfo& /*state*/, int /*layer*/) {}
    virtual void OnStateUpdate(Animator& /*animator*/, const AnimatorStateInfo& /*state*/, int /*layer*/) {}
    virtual void OnStateExit(Animator& /*animator*/, const AnimatorStateInfo& /*state*/, int /*layer*/) {}
    virtual void OnStateMove(Animator& /*animator*/, const AnimatorStateInfo& /*state*/, int /*layer*/) {}
    virtual void OnStateIK(Animator& /*animator*/, const AnimatorStateInfo& /*state*/, int /*layer*/) {}
    virtual void OnStateMachineEnter(Animator& /*animator*/, int /*pathHash*/) {}
    virtual void OnStateMachineExit(Animator& /*animator*/, int /*pathHash*/) {}

    static void Describe(TypeBuilder<AnimatorStateBehaviour>& type);
};

struct AnimatorParameter {
    enum class Kind { Float, Int, Bool, Trigger };
    std::string name;
    Kind kind = Kind::Float;
    float defaultFloat = 0;
    int defaultInt = 0;
    bool defaultBool = false;
    static void Describe(TypeBuilder<AnimatorParameter>& type);
};

struct AnimatorCondition {
    enum class Mode { If, IfNot, Greater, Less, Equals, NotEqual };
    std::string parameter;
    Mode mode = Mode::If;
    float threshold = 0;
    static void Describe(TypeBuilder<AnimatorCondition>& type);
};

struct AnimatorTransition {
    std::string destination;
    std::vector<AnimatorCondition> conditions; ///< All must hold; a trigger used here is spent.
    bool hasExitTime = false;
    float exitTime = 1; ///< Normalised time from which it may be taken.
    static void Describe(TypeBuilder<AnimatorTransition>& type);
};

struct AnimatorState {
    std::string name;
    float length = 1; ///< s
    float speed = 1;
    std::string speedParameter; ///< A float that multiplies `speed`, if named.
    bool loop = false;
    std::vector<AnimatorTransition> transitions;
    std::vector<std::shared_ptr<AnimatorStateBehaviour>> behaviours;
    static void Describe(TypeBuilder<AnimatorState>& type);
};

/// States, the ways between them and the parameters that choose the way. One layer, "Base". A ".asset" file.
class AnimatorController : public Asset {
public:
    std::vector<AnimatorParameter> parameters;
    std::vector<AnimatorState> states;
    std::vector<AnimatorTransition> anyStateTransitions;
    std::string defaultState; ///< Empty for the first.

    static void Describe(TypeBuilder<AnimatorController>& type);
};

/// Runs a controller: one current state whose normalised time moves at `speed`, backwards when that is negative, and
/// transitions, taken at once, when their conditions hold. It moves on after the routines, before the late callbacks.
class Animator : public Component {
public:
    std::shared_ptr<AnimatorController> controller;
    float speed = 1;

    /// The same number for the same text, in every run.
    static int StringToHash(std::string_view name);

    void SetFloat(std::string_view name, float value);
    float GetFloat(std::string_view name) const;
    void SetInteger(std::string_view name, int value);
    int GetInteger(std::string_view name) const;
    void SetBool(std::string_view name, bool value);
    bool GetBool(std::string_view name) const;
    /// Stays set until a transition uses it or it is reset.
    void SetTrigger(std::string_view name);
    void ResetTrigger(std::string_view name);

    /// Goes to the state at once; without a time it starts at 0.
    void Play(std::string_view state, int layer = 0, std::optional<float> normalizedTime = {});
    /// By the hash of its short name or of "Base.Name".
    void Play(int stateHash, int layer = 0, std::optional<float> normalizedTime = {});
    AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer = 0) const;
    /// Transitions are taken at once, so this is always false.
    bool IsInTransition(int /*layer*/ = 0) const { return false; }

    /// For components that follow the states.
    Event<const AnimatorStateInfo&> StateEntered;
    Event<const AnimatorStateInfo&> StateExited;

    static void Describe(TypeBuilder<Animator>& type);

private:
    friend class AnimationSystem;

    void OnEnable() override;
    void OnDisable() override;
    void Advance(float seconds);
    void Enter(int state, float normalizedTime);
    void Go(int index, std::optional<float> normalizedTime);
    void Leave();
    bool Holds(const AnimatorTransition& transition) const;
    void Spend(const AnimatorTransition& transition);
    int StateIndex(std::string_view name) const;
    struct Value {
        float number = 0;
        bool flag = false;
    };
    Value* Find(std::string_view name, AnimatorParameter::Kind kind);
    const Value* Find(std::string_view name, AnimatorParameter::Kind kind) const;
    void EnsureParameters();

    std::vector<Value> values;
    int current = -1;
    float normalizedTime = 0;
    bool parametersReady = false;
};

} // namespace engine
