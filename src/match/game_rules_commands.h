#pragma once

#include "engine/core/routine.h"
#include "match/game_mode_type.h"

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

    static void SetGameModeTypeToChallenges() { SetMode(GameModeType::Challenge); }
    static void SetGameModeTypeToFreedrive() { SetMode(GameModeType::FreeDrive); }
    static void SetGameModeTypeToDailyChallenge() { SetMode(GameModeType::DailyChallenge); }
    static void SetGameModeTypeToMultiScore() { SetMode(GameModeType::Score); }
    static void SetGameModeTypeToMultiRace() { SetMode(GameModeType::Race); }
    static void SetGameModeTypeToMultiDeathMatch() { SetMode(GameModeType::DeathMatch); }
    static void SetGameModeTypeToMultiLMS() { SetMode(GameModeType::LastManStanding); }
    static void SetGameModeTypeToSingleRace() { SetMode(GameModeType::Race); }
    static void SetGameModeTypeToSingleScore() { SetMode(GameModeType::Score); }

    /// The next or previous level of the current group, wrapping round; a level not in the list counts as the
    /// first. Nothing happens in a group without levels.
    static void SwapLevel(bool next);
    /// The next or previous configured group, passing over challenge groups, and its first level. Stays put when
    /// every group is a challenge.
    static void SwapLevelGroup(bool next);
    /// As `SwapLevelGroup`, challenge groups included; the match uses it to go on to the next level.
    static void SwapLevelGroupWithChallenges(bool next);
    static void SwapOutOfChallengeMode();
    /// Out of a challenge group, and "level01" when no level is chosen.
    static void SetMultiplayerDefaultsIfNecessary();

    static void Describe(engine::TypeBuilder<GameRulesCommands>& type);

private:
    static void SetMode(GameModeType mode);
    static void StepGroup(bool next, bool skipChallenges);
};

/// A developer's switch that, while on, plays online deathmatches in an endless loop without anyone at the controls:
/// menu, battle, end screen and back to the menu.
class DeathmatchTest {
public:
    static bool Active() { return active; }
    static void ToggleActive() { active = !active; }
    /// The menu's main window is up: 2 s later the next deathmatch starts through the lobby.
    static void MenuLoaded();
    /// A match has finished: 5 s later the session closes and the menu comes back.
    static void GameOverReached();

    static void Describe(engine::TypeBuilder<DeathmatchTest>& type);

private:
    static engine::Routine StartBattleLater();
    static engine::Routine ReturnToMenuLater();

    static inline bool active = false;
};

} // namespace holdvane
