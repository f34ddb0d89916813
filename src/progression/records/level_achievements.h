#pragma once

#include "engine/core/event.h"

#include <array>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace holdvane::Statistics {
struct StatisticsData;
}
namespace holdvane::Scoring {
struct LevelScoreData;
}

namespace holdvane::Achievements {

/// The games service's achievements decided by the player statistics.
enum class AchievementName {
    Achievement01,
    Achievement02,
    Achievement03,
    Achievement04,
    Achievement05,
    Achievement06,
    Achievement07,
    Achievement08,
    Achievement09,
    Achievement10,
    Achievement11,
    Achievement12,
    Achievement13,
    Achievement14,
    Achievement15,
    Achievement16,
    Achievement17,
    Achievement18,
    Achievement19,
    Achievement20,
    Achievement21,
    Achievement22,
    Achievement23,
    Achievement24,
    Achievement25,
    Achievement26,
    Achievement27,
    Achievement28,
    Achievement29,
    Achievement30,
    Achievement31,
    Achievement32,
    Achievement33,
    Achievement34,
    Achievement35,
    Achievement36,
    Achievement37,
    Achievement38,
    Achievement39,
    Achievement40,
    Achievement41,
    Achievement42,
    Achievement43,
    Achievement44,
    Achievement45,
    Achievement46,
    Achievement47,
    Achievement48,
    Achievement49,
    Achievement50,
    Achievement51,
    Achievement52,
    Achievement53,
    Achievement54,
    Achievement55,
    Achievement56,
    Achievement57,
    Achievement58
};
/// "Achievement01" to "Achievement58".
std::string NameOf(AchievementName name);

class Achievement;
/// Decides whether the statistics meet the achievement's condition.
using CompletionCheckDelegate = std::function<bool(Achievement&, const Statistics::StatisticsData&)>;
/// A check's parameter: a whole number, a number, a flag, or a range or a {minimum, count} pair.
using CompletionParameter = std::variant<std::monostate, int, float, bool, std::array<int, 2>>;

/// One games-service achievement with the check that completes it. Once a comparison has found it met, later ones
/// answer false; that mark lives in memory only, since the games service keeps what was reported.
class Achievement {
public:
    explicit Achievement(AchievementName name) : name(name) {}
    Achievement(AchievementName name, CompletionParameter completionParam, CompletionCheckDelegate checker)
        : name(name), completionConditionParameter(completionParam), completionChecker(std::move(checker)) {}

    /// "achievement_" followed by the name, as the games service knows it.
    std::string GetAchievementID() const { return achievementPrefix + NameOf(name); }
    /// False without a check.
    bool WasAchievementCompleted(const Statistics::StatisticsData& stats);

    AchievementName name;
    bool wasAchieved = false;
    CompletionParameter completionConditionParameter;
    CompletionCheckDelegate completionChecker;
    std::string achievementPrefix = "achievement_";
};

/// The older model of the games service's achievements, decided by checks over the player statistics: a check reports
/// how far its achievement has come where it has a measure, and completes it once its condition holds. Nothing in the
/// game registers achievements with it or runs its checks; the tiered achievements are the ones the game reports.
class AchievementManager : public engine::Tracked {
public:
    /// Made on first use, listening to the statistics, with no achievements registered.
    static AchievementManager& Instance();
    static void Reset();

    /// Registers nothing.
    void InitAchievements();
    /// Runs no check: a level recorded in the statistics decides nothing here.
    void HandleStatisticsManagerInstanceLevelStatsRegistered();
    const std::vector<Achievement>& Registered() const { return achievements; }

    /// Reports `progress` percent unless the games service already has the achievement completed, or the player's
    /// earlier reports came as far.
    static void RegisterAchievement(const Achievement& achievement, float progress = 100);
    static void ShowAchievements();
    static void ReportAchievement(const std::string& achievementID, float percent);

    template <class T>
    static bool ValueEqualComparer(Achievement& achievement, T val);
    template <class T>
    static bool ValueGreaterComparer(Achievement& achievement, T val);
    template <class T>
    static bool ValueLesserComparer(Achievement& achievement, T val);
    template <class T>
    static bool ValueInRangeComparer(Achievement& achievement, T val);

    static bool CompletedLevelsCheck(Achievement& a, const Statistics::StatisticsData& s);
    static bool ThreeStarLevelsCountCheck(Achievement& a, const Statistics::StatisticsData& s);
    static bool GoldenLevelsCountCheck(Achievement& a, const Statistics::StatisticsData& s);
    static bool StarCountCheck(Achievement& a, const Statistics::StatisticsData& s);
    static bool LastLevelStarCountCheck(Achievement& a, const Statistics::StatisticsData& s);
    static bool LevelScoreCheck(Achievement& a, const Statistics::StatisticsData& s);
    static bool LevelsScoreCheck(Achievement& a, const Statistics::StatisticsData& s);
    static bool LevelFailCheck(Achievement& a, const Statistics::StatisticsData& s);
    static bool ImprovemenetCheck(Achievement& a, const Statistics::StatisticsData& s);
    static bool ImprovemenetImmediateCheck(Achievement& a, const Statistics::StatisticsData& s);
    static bool FailCountCheck(Achievement& a, const Statistics::StatisticsData& s);
    static bool LastScoreRangeCheck(Achievement& a, const Statistics::StatisticsData& s);
    static bool ModeTotalScoreCheck(Achievement& a, const Statistics::StatisticsData& s);
    static bool Runs3StarsCheck(Achievement& a, const Statistics::StatisticsData& s);
    static bool Runs2StarsCheck(Achievement& a, const Statistics::StatisticsData& s);
    static bool ReverseDriveCheck(Achievement& a, const Statistics::StatisticsData& s);
    static bool ForwardsDriveCheck(Achievement& a, const Statistics::StatisticsData& s);
    static bool CleanDriveCheck(Achievement& a, const Statistics::StatisticsData& s);
    static bool HitsCheck(Achievement& a, const Statistics::StatisticsData& s);
    static bool ConsecutiveHitsCheck(Achievement& a, const Statistics::StatisticsData& s);

    /// `LevelsScoreCheck` over these results of the level group played.
    static bool LevelsScoreCheck(Achievement& a, std::span<const std::shared_ptr<Scoring::LevelScoreData>> results);

private:
    std::vector<Achievement> achievements;
    static inline std::unique_ptr<AchievementManager> instance;
};

} // namespace holdvane::Achievements
