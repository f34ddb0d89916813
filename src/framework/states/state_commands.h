#pragma once

#include <string>

namespace engine {
template <class T>
class TypeBuilder;
}

namespace Velmoran::States {

/// What content may call on the state machine, as a button does:
///
///     {"type": "Velmoran.States.StateCommands", "command": "SwitchState", "argument": "gameplay"}
class StateCommands {
public:
    static void SwitchState(std::string state);
    static void EnterSubstate(std::string subState);

    static void Describe(engine::TypeBuilder<StateCommands>& type);
};

} // namespace Velmoran::States
