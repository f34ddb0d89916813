#pragma once

#include <string>

namespace engine {
template <class T>
class TypeBuilder;
}

namespace holdvane {

/// What buttons and scenarios call on the running match.
class GameplayCommands {
public:
    static void RestartGameplay();
    /// Not offered yet: logs so.
    static void LoadNextLevel();
    /// Makes "group/level" the level of the next match.
    static void UseLevel(std::string category);
    /// Ends the running match as its time running out would: what a level's finish line binds.
    static void EndMatch();

    static void Describe(engine::TypeBuilder<GameplayCommands>& type);
};

} // namespace holdvane
