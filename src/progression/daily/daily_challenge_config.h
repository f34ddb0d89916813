#pragma once

#include "framework/config/config_node.h"
#include "match/level_groups.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace holdvane {

/// How a challenge's result ranks: by score, by time (shorter or longer is better), or by score with time deciding
/// between equal scores.
enum class ChallengeScoreType : std::int32_t {
    Score = 0,
    TimeIncreasing = 1,
    TimeDecreasing = 2,
    ScoreAndTimeIncreasing = 3,
    ScoreAndTimeDecreasing = 4
};
void Describe(engine::TypeBuilder<ChallengeScoreType>& type);

/// A challenge result as one number that ranks higher the better the run was.
struct ChallengeScoreValue {
    static constexpr float MaxTime = 10000; ///< s

    std::int32_t Score = 0;
    float Time = 0; ///< s

    static float GetUnifiedValue(std::int32_t score, float time, ChallengeScoreType type);
    /// The score and time that `GetUnifiedValue` folded into `value`; both 0 for a type it does not know.
    static ChallengeScoreValue ParseUnifiedValue(float value, ChallengeScoreType type);
};

/// An amount of one store currency.
struct CurrencyReward {
    std::string Currency;
    std::int32_t Amount = 0;

    static void Describe(engine::TypeBuilder<CurrencyReward>& type);
};

/// One tier of a reward table: what a placement up to `ScoreThreshold` (the worst place that still earns it) pays.
struct ChallengeEventReward {
    std::int32_t ScoreThreshold = 0;
    /// A crate of the loot configuration; empty for none.
    std::string LootBoxID;
    std::vector<CurrencyReward> CurrencyRewards;

    static void Describe(engine::TypeBuilder<ChallengeEventReward>& type);
};

/// A reward table, best tier first.
struct ChallengeEventRewards {
    std::string ID;
    /// For the tools that author the tables; the game counts the tiers themselves.
    std::int32_t tiersCount = 3;
    std::vector<ChallengeEventReward> challengeRewards;

    /// The first tier whose threshold is at least `rank`; the number of tiers when none is.
    std::size_t TierOfRank(std::int32_t rank) const;

    static void Describe(engine::TypeBuilder<ChallengeEventRewards>& type);
};

/// A level that the server may name as the day's challenge, and how its results rank.
struct DailyChallengeSettings {
    LevelGroupAndName level;
    ChallengeScoreType scoreType = ChallengeScoreType::Score;

    /// "group/level", as the server names the day's challenge.
    std::string ID() const { return level.ID(); }

    static void Describe(engine::TypeBuilder<DailyChallengeSettings>& type);
};

/// The daily challenge's levels and its reward tables for the world and the country ranking.
class DailyChallengeLoopConfigNode : public Velmoran::Config::ConfigNode {
public:
    static constexpr std::string_view ConfigKey = "holdvane_ChallengeLoopSettings";
    static constexpr std::string_view DefaultFileName = "DailyChallengeLoopSettingsConfig";
    static constexpr std::string_view WorldRewardsID = "DailyReward_World";
    static constexpr std::string_view CountryRewardsID = "DailyReward_Country";
    std::string Key() const override { return std::string(ConfigKey); }

    std::vector<std::shared_ptr<DailyChallengeSettings>> levelsList;
    std::vector<std::shared_ptr<ChallengeEventRewards>> challengeRewards;
    /// Kept for the authoring tools; nothing in the game reads it.
    std::shared_ptr<ChallengeEventReward> reward;

    /// The first configured level with this id; null, with an error line, when none has it.
    std::shared_ptr<DailyChallengeSettings> FindChallengeByID(const std::string& id) const;
    /// The first table with this id, or null.
    const ChallengeEventRewards* FindRewards(std::string_view id) const;

    /// The choices of an editor: every configured level group, and the levels of one.
    static std::vector<std::string> GetLevelGroupIDs();
    static std::vector<std::string> GetLevelNamesInGroup(const std::string& group);

    static void Describe(engine::TypeBuilder<DailyChallengeLoopConfigNode>& type);
};

} // namespace holdvane
