#include "engine/animation/animator.h"

#include "engine/animation/internal/animation_system.h"
#include "engine/core/log.h"
#include "engine/scene/scene_object.h"

namespace engine {

namespace {

constexpr std::string_view layerName = "Base";

} // namespace

int Animator::StringToHash(std::string_view name) {
    std::uint32_t hash = 2166136261u;
    for (char c : name)
        hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
    return static_cast<int>(hash);
}

bool AnimatorStateInfo::IsName(std::string_view name) const {
    const int hash = Animator::StringToHash(name);
    return hash == shortNameHash || hash == fullPathHash;
}

void Animator::EnsureParameters() {
    if (parametersReady || !controller)
        return;
    parametersReady = true;
    values.clear();
    for (const AnimatorParameter& parameter : controller->parameters)
        values.push_back({parameter.kind == AnimatorParameter::Kind::Int ? static_cast<float>(parameter.defaultInt)
                                                                         : parameter.defaultFloat,
                          parameter.defaultBool});
}

const Animator::Value* Animator::Find(std::string_view name, AnimatorParameter::Kind kind) const {
    if (!controller)
        return nullptr;
    const auto& parameters = controller->parameters;
    for (std::size_t i = 0; i < parameters.size() && i < values.size(); ++i)
        if (parameters[i].name == name) {
            const bool isFlag = kind == AnimatorParameter::Kind::Bool || kind == AnimatorParameter::Kind::Trigger;
            const bool hasFlag = parameters[i].kind == AnimatorParameter::Kind::Bool ||
                                 parameters[i].kind == AnimatorParameter::Kind::Trigger;
            return isFlag == hasFlag ? &values[i] : nullptr;
        }
    return nullptr;
}

Animator::Value* Animator::Find(std::string_view name, AnimatorParameter::Kind kind) {
    EnsureParameters();
    auto* found = const_cast<Value*>(std::as_const(*this).Find(name, kind));
    if (!found)
        LogWarning("{}: the animator has no parameter \"{}\" of that kind", Object().Path(), name);
    return found;
}

void Animator::SetFloat(std::string_view name, float value) {
    if (Value* found = Find(name, AnimatorParameter::Kind::Float))
        found->number = value;
}
float Animator::GetFloat(std::string_view name) const {
    const Value* found = Find(name, AnimatorParameter::Kind::Float);
    return found ? found->number : 0.f;
}
void Animator::SetInteger(std::string_view name, int value) {
    if (Value* found = Find(name, AnimatorParameter::Kind::Int))
        found->number = static_cast<float>(value);
}
int Animator::GetInteger(std::string_view name) const {
    const Value* found = Find(name, AnimatorParameter::Kind::Int);
    return found ? static_cast<int>(found->number) : 0;
}
void Animator::SetBool(std::string_view name, bool value) {
    if (Value* found = Find(name, AnimatorParameter::Kind::Bool))
        found->flag = value;
}
bool Animator::GetBool(std::string_view name) const {
    const Value* found = Find(name, AnimatorParameter::Kind::Bool);
    return found && found->flag;
}
void Animator::SetTrigger(std::string_view name) {
    SetBool(name, true);
}
void Animator::ResetTrigger(std::string_view name) {
    SetBool(name, false);
}

int Animator::StateIndex(std::string_view name) const {
    if (!controller)
        return -1;
    if (name.starts_with(layerName) && name.size() > layerName.size() && name[layerName.size()] == '.')
        name.remove_prefix(layerName.size() + 1);
    for (std::size_t i = 0; i < controller->states.size(); ++i)
        if (controller->states[i].name == name)
            return static_cast<int>(i);
    return -1;
}

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int /*layer*/) const {
    AnimatorStateInfo info;
    if (!controller || current < 0)
        return info;
    const AnimatorState& state = controller->states[static_cast<std::size_t>(current)];
    info.shortNameHash = StringToHash(state.name);
    info.fullPathHash = StringToHash(std::string(layerName) + "." + state.name);
    info.normalizedTime = normalizedTime;
    info.length = state.length;
    info.loop = state.loop;
    info.speed = state.speed;
    return info;
}

void Animator::Play(std::string_view state, int /*layer*/, std::optional<float> time) {
    const int index = StateIndex(state);
    if (index < 0) {
        LogWarning("{}: the animator has no state \"{}\"", Object().Path(), state);
        return;
    }
    Go(index, time);
}

void Animator::Play(int stateHash, int /*layer*/, std::optional<float> time) {
    if (controller)
        for (std::size_t i = 0; i < controller->states.size(); ++i) {
            const std::string& name = controller->states[i].name;
            if (StringToHash(name) == stateHash || StringToHash(std::string(layerName) + "." + name) == stateHash) {
                Go(static_cast<int>(i), time);
                return;
            }
        }
    LogWarning("{}: the animator has no state of hash {}", Object().Path(), stateHash);
}

void Animator::Go(int index, std::optional<float> time) {
    EnsureParameters();
    if (index == current) {
        normalizedTime = time.value_or(normalizedTime);
        return;
    }
    Leave();
    Enter(index, time.value_or(0));
}

void Animator::Enter(int state, float time) {
    current = state;
    normalizedTime = time;
    const AnimatorStateInfo info = GetCurrentAnimatorStateInfo();
    const auto behaviours = controller->states[static_cast<std::size_t>(state)].behaviours;
    const LifeToken alive = Life();
    for (const auto& behaviour : behaviours)
        if (behaviour && alive.IsAlive())
            behaviour->OnStateEnter(*this, info, 0);
    if (alive.IsAlive())
        StateEntered.Raise(info);
}

void Animator::Leave() {
    if (current < 0)
        return;
    const AnimatorStateInfo info = GetCurrentAnimatorStateInfo();
    const auto behaviours = controller->states[static_cast<std::size_t>(current)].behaviours;
    current = -1;
    const LifeToken alive = Life();
    for (const auto& behaviour : behaviours)
        if (behaviour && alive.IsAlive())
            behaviour->OnStateExit(*this, info, 0);
    if (alive.IsAlive())
        StateExited.Raise(info);
}

bool Animator::Holds(const AnimatorTransition& transition) const {
    if (transition.hasExitTime && normalizedTime < transition.exitTime)
        return false;
    for (const AnimatorCondition& condition : transition.conditions) {
        const Value* flag = Find(condition.parameter, AnimatorParameter::Kind::Bool);
        const Value* number = flag ? nullptr : Find(condition.parameter, AnimatorParameter::Kind::Float);
        if (!flag && !number)
            return false;
        const float value = number ? number->number : 0.f;
        bool holds = false;
        switch (condition.mode) {
        case AnimatorCondition::Mode::If: holds = flag && flag->flag; break;
        case AnimatorCondition::Mode::IfNot: holds = flag && !flag->flag; break;
        case AnimatorCondition::Mode::Greater: holds = number && value > condition.threshold; break;
        case AnimatorCondition::Mode::Less: holds = number && value < condition.threshold; break;
        case AnimatorCondition::Mode::Equals: holds = number && value == condition.threshold; break;
        case AnimatorCondition::Mode::NotEqual: holds = number && value != condition.threshold; break;
        }
        if (!holds)
            return false;
    }
    // One with neither conditions nor exit time would be taken every frame.
    return transition.hasExitTime || !transition.conditions.empty();
}

void Animator::Spend(const AnimatorTransition& transition) {
    for (const AnimatorCondition& condition : transition.conditions) {
        const auto& parameters = controller->parameters;
        for (std::size_t i = 0; i < parameters.size() && i < values.size(); ++i)
            if (parameters[i].name == condition.parameter && parameters[i].kind == AnimatorParameter::Kind::Trigger)
                values[i].flag = false;
    }
}

void Animator::Advance(float seconds) {
    if (!controller || controller->states.empty())
        return;
    EnsureParameters();
    if (current < 0) {
        const int start = controller->defaultState.empty() ? 0 : StateIndex(controller->defaultState);
        Enter(std::max(start, 0), 0);
    }
    const AnimatorState& state = controller->states[static_cast<std::size_t>(current)];
    float rate = speed * state.speed;
    if (!state.speedParameter.empty())
        if (const Value* factor = std::as_const(*this).Find(state.speedParameter, AnimatorParameter::Kind::Float))
            rate *= factor->number;
    normalizedTime += seconds * rate / std::max(state.length, 1e-4f);

    const auto take = [&](const std::vector<AnimatorTransition>& transitions) {
        for (const AnimatorTransition& transition : transitions) {
            if (!Holds(transition))
                continue;
            const int destination = StateIndex(transition.destination);
            if (destination < 0) {
                LogWarning("{}: a transition leads to \"{}\", which is no state", Object().Path(),
                           transition.destination);
                continue;
            }
            Spend(transition);
            Leave();
            Enter(destination, 0);
            return true;
        }
        return false;
    };
    const LifeToken alive = Life();
    const auto transitions = state.transitions;
    if (take(controller->anyStateTransitions) || !alive.IsAlive() || take(transitions) || !alive.IsAlive())
        return;
    const AnimatorStateInfo info = GetCurrentAnimatorStateInfo();
    for (const auto& behaviour : controller->states[static_cast<std::size_t>(current)].behaviours)
        if (behaviour && alive.IsAlive())
            behaviour->OnStateUpdate(*this, info, 0);
}

void Animator::OnEnable() {
    Enlist(Engine::System<AnimationSystem>().animators, *this, true);
}

void Animator::OnDisable() {
    Enlist(Engine::System<AnimationSystem>().animators, *this, false);
}

} // namespace engine
