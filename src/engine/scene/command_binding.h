#pragma once

#include "engine/reflect/boxed.h"
#include "engine/scene/component.h"

namespace engine {

/// A call written in content, such as what a button does:
///
///     {"target": "@Menu:MenuWindow", "command": "ShowPage", "argument": 2}
///     {"type": "GameRulesCommands", "command": "StartBattle"}
///
/// A command that does not exist, or that cannot take the argument, is refused when the content is read.
struct CommandBinding {
    Ref<Component> target;
    std::string type; ///< For a static command, in place of the target.
    std::string command;
    Boxed argument; ///< Without one, the command gets the event's value if it has a parameter for it.

    /// Does nothing when the target is gone.
    void Invoke(const Boxed& passed = {}) const;

    static void Describe(TypeBuilder<CommandBinding>& type);

private:
    void Validate() const;
};

/// Invokes them in order.
void InvokeAll(std::vector<CommandBinding> bindings, const Boxed& passed = {});

} // namespace engine
