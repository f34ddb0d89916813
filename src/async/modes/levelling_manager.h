#pragma once

#include "async/modes/betting_boosts.h"
#include "async/modes/betting_types.h"
#include "async/modes/qorvx_config.h"
#include "async/modes/stake_level.h"
#include "engine/core/event.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace QORVX {

struct LeagueResult;

/// The player's level in the competitive modes: experience from stake games, the chain of level-ups it causes, a lock
/// and a cap, and the two per-install masking keys of stored values. Levels are 0-based; players see level + 1.
/// Level and experience live in the framework's data container.
class LevellingManager {
public:
    /// Raised once per level gained, with the new 0-based level, in ascending order.
    static inline engine::Event<int> leveledUp;
    /// Raised with an amount before it is added.
    static inline engine::Event<int> experienceGained;
    /// Loaded by `LoadConfig`; none until then.
    static inline std::shared_ptr<LevellingConfig> levellingConfig;
    static inline bool isLevellingLocked = false;
    static inline std::optional<int> maxLevel;

    /// Reads the "Levelling" section.
    static void LoadConfig();

    static int level();
    /// With levelling enabled the level stops at the last threshold and experience is raised to the level's floor;
    /// experience is never lowered here.
    static void SetLevel(int value);
    static int visibleLevel() { return level() + 1; }
    /// The same, as the profile reads it: there is always a level.
    static std::optional<int> VisibleLevel() { return visibleLevel(); }
    static int experience();
    static void SetExperience(int value);

    /// Made once per install, at the first read, as a random int over the whole range, and stored in the framework's
    /// container.
    static int Xor();
    /// Like `Xor`, in 0..65534; decodes older statistics.
    static std::uint16_t SmallXor();

    /// The queries below need a loaded configuration with at least one threshold; without one they answer 0 (and 1
    /// for the experience still required).
    static int currentLevelExperienceAcquired();
    /// 1 at the highest level.
    static int nextLevelExperienceRequired();
    /// 0 at the highest level.
    static float currentLevelProgress();

    /// The experience of a finished game on the stake level, with the prestige and the boost.
    static void AddExperience(const StakeLevel& stakeLevel, EloWinner winner);
    static void AddExperience(int experienceGain);
    /// What a game on the stake level of that id would give, without prestige and boost; -1 for an unknown id.
    static int GetExperienceForLevel(const std::string& levelID, EloWinner winner);
    static void ResetExperience();
    /// Fills the current level up to the next and asks for the level-ups to be shown.
    static void ShowTutorialLevelUpWindow();
    static void LockLevelling(bool shouldLowerExperienceToMinimumOnCurrentLevel);
    static void UnlockLevelling() { isLevellingLocked = false; }
    static void SetMaxLevel(int value) { maxLevel = value; }

    static bool TryLevelUp();
    static void LevelUp();
    static void OnLevelUp(int achievedLevel) { leveledUp.Raise(achievedLevel); }

    /// Forgets the process's state: the configuration, the lock and the cap.
    static void Reset();

    /// The stake levels and the prestige of the stake mode, which `GetExperienceForLevel` and prestige multipliers
    /// read.
    static inline std::vector<StakeLevel> stakeLevels;
    static inline std::string currentPrestige;

private:
    static int ThresholdCount();
    static int Threshold(int level);
    static float ResultMultiplier(EloWinner winner);
};

/// The level-ups reached whose window the game has not shown yet, kept in the order reached without duplicates.
class LevelUpManager {
public:
    static constexpr std::string_view levelUpItemsKey = "BETTING_LEVEL_UP_TO_COLLECT";

    static void AddCollectedLevelUp(int level);
    /// The first waiting level, or 0.
    static int GetCollectedLevelUp();
    /// None while the list was never written.
    static std::optional<std::vector<int>> GetAllCollectedLevelUps();
    static void RemoveCollectedLevelUp(int value);
    static bool IsCollectedLevelUpAvailable();
};

/// Next week's league from last week's result, by the promotion ranges of the "Leagues" section.
class LeagueCalculator {
public:
    /// Read on first use and kept.
    static const LeagueConfig& Config();
    /// Always true unless manual promotion is configured; then a stored one-shot permission.
    static bool promotionAllowed();
    static void SetPromotionAllowed(bool value);
    /// Never below 0 nor above the last league of the longer of the two league lists.
    static int CalculateLeague(const LeagueResult* lastWeekResult);
    static void Reset() { config.reset(); }

private:
    static inline std::shared_ptr<LeagueConfig> config;
};

} // namespace QORVX
