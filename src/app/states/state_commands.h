#pragma once

#include <string_view>

namespace engine {
template <class T>
class TypeBuilder;
}

namespace holdvane::States {

/// The app-state commands that buttons bind to.
class StateCommands {
public:
    /// The stored flag, a bool of the cloud container: true once the game state was entered through this.
    static constexpr std::string_view wasGameStateEnteredKey = "wasGameStateEntered";
    /// The configured state that answers to this name.
    static constexpr std::string_view gameStateName = "game";

    /// Switches to the game state the first time it is called for the player, and never again; the flag reaches
    /// storage with the cloud container's next save.
    static void LoadGameStateIfCalledFirstTime();

    static void Describe(engine::TypeBuilder<StateCommands>& type);
};

} // namespace holdvane::States
