#pragma once

#include <string>
#include <vector>

namespace engine {
template <class T>
class TypeBuilder;
}

namespace holdvane {

/// What menu buttons and the lobby call to choose the game mode and its level.
class GameRulesCommands {
public:
    /// A new player's first three deathmatches, in this order.
    static const std::vector<std::string>& IntroLevels();
    /// Played when the mode's group offers no level.
    static constexpr const char* FallbackLevel = "level01";

    /// Takes the mode's name: "DeathMatch".
    static void SetGameModeType(std::string mode);
    /// Writes the battle level of the active mode into the gameplay settings: a random one of the mode's group
    /// for the player's tier, after the introduction levels in a deathmatch. The count of deathmatch picks is kept
    /// with the player's data, so the introduction runs once per profile.
    static void PickRandomBattleLevel(bool withBots, int playerTier, bool isLowMemory);

    static void Describe(engine::TypeBuilder<GameRulesCommands>& type);
};

} // namespace holdvane
