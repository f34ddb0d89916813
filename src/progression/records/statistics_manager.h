#pragma once

#include "app/persistence/docs_data_manager.h"
#include "engine/core/event.h"
#include "engine/core/ref.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace holdvane {
class GameManager;
namespace Scoring {
class LevelScore;
struct LevelScoreData;
} // namespace Scoring
} // namespace holdvane

namespace holdvane::Statistics {

/// One finished level run.
struct LevelHistoryData {
    bool PlayedFirstTime = false;
    bool WasHighscore = false;
    std::int32_t StarCount = 0;
    std::int32_t Score = 0;
    std::string LevelName;
    std::string GameDifficulty;
    std::string Vehicle;

    static void Describe(engine::TypeBuilder<LevelHistoryData>& type);
};

/// The distances driven with one vehicle type, in m.
struct VehicleStats {
    std::string VehicleType;
    float Distance = 0;
    float DistanceReverse = 0;
    float DistanceClean = 0;

    static void Describe(engine::TypeBuilder<VehicleStats>& type);
};

/// The runs of one level, difficulty and vehicle type: the failed ones, and the finished ones by their stars.
struct LevelStatTotals {
    std::string LevelName;
    std::string GameDifficulty;
    std::string VehicleType;
    std::int32_t FailsCount = 0;
    std::int32_t StarCount0Runs = 0;
    std::int32_t StarCount1Runs = 0;
    std::int32_t StarCount2Runs = 0;
    std::int32_t StarCount3Runs = 0;

    static void Describe(engine::TypeBuilder<LevelStatTotals>& type);
};

/// Game-wide totals. The star figures are those of the default difficulty and the vehicle type last played.
struct GameStatTotals {
    std::int32_t Collisions = 0;
    std::int32_t GamesFinished = 0;
    std::int32_t runs3Stars = 0;
    std::int32_t runs2Stars = 0;
    std::int32_t levels3Stars = 0;
    std::int32_t levelsMin1Stars = 0;
    std::int32_t levelsGolden = 0;
    std::int32_t totalModeScore = 0;
    std::int32_t starCount = 0;

    static void Describe(engine::TypeBuilder<GameStatTotals>& type);
};

/// The stored record of the player's level results.
struct StatisticsData {
    static constexpr std::size_t maxHistoryCount = 50;

    std::vector<std::shared_ptr<Statistics::VehicleStats>> VehicleStats;
    std::shared_ptr<GameStatTotals> GameStatTotal = std::make_shared<GameStatTotals>();
    std::vector<std::shared_ptr<LevelStatTotals>> LevelsStats;
    /// Oldest first, never more than `maxHistoryCount`.
    std::vector<std::shared_ptr<LevelHistoryData>> LevelHistory;
    std::int32_t maxConsecutiveHits = 0;
    std::int32_t lastConsecutiveHits = 0;
    std::shared_ptr<LevelStatTotals> currentLevelStats = std::make_shared<LevelStatTotals>();
    std::shared_ptr<Statistics::VehicleStats> currentCarStats = std::make_shared<Statistics::VehicleStats>();
    /// The score of the level before; nothing writes it yet, so it keeps what was stored.
    std::shared_ptr<Scoring::LevelScore> previousLevel;

    /// Appends the run and drops the oldest beyond the limit.
    void AddScoreToHistory(std::shared_ptr<LevelHistoryData> score);
    /// Null with an empty history.
    std::shared_ptr<LevelHistoryData> GetLastScore() const;
    /// The newest run before the last one with that vehicle type; null when there is none.
    std::shared_ptr<LevelHistoryData> GetSecondLastScore(const std::string& vehicleType) const;

    static void Describe(engine::TypeBuilder<StatisticsData>& type);
};

/// What a finished level run brings to the record.
struct FinishedRun {
    std::string levelName;
    std::string difficulty;
    std::string vehicleType;
    std::string defaultDifficulty;
    bool finished = true; ///< false for a failed run
    int score = 0;
    int stars = 0;
    bool isFirst = false;
    bool isHighscore = false;
};

/// Keeps the player's level statistics: loaded when a level has loaded, updated and saved when it finishes, under
/// the document "Statistics/statistics".
class StatisticsManager : public DocsDataManager, public engine::Tracked {
public:
    static StatisticsManager& Instance();
    /// Whether anything asked for the manager yet: the game itself never does.
    static bool Exists() { return static_cast<bool>(instance); }
    /// Forgets the manager, for a restart of the framework.
    static void Reset();
    /// Follows every match from now on: each new match manager is handed to `InitGameManager`.
    static void Start();

    StatisticsData& Stats() { return *statistics; }
    void Init() {}
    void InitGameManager(GameManager& manager);
    void LoadStatistics();
    bool SaveStatistics();
    void HandleLevelLoaded() { LoadStatistics(); }
    /// Takes the run from the match manager and the current selection, and records it.
    void HandleLevelFinished();
    /// Records a run; `currentGroup` holds the results of the level group played, `allGroups` those of every
    /// group at the default difficulty for the run's vehicle type.
    void RegisterLevel(const FinishedRun& run, std::span<const std::shared_ptr<Scoring::LevelScoreData>> currentGroup,
                       std::span<const std::shared_ptr<Scoring::LevelScoreData>> allGroups);
    void HandleCarStatMeterObstacleCollision() { ++statistics->GameStatTotal->Collisions; }
    void RegisterCollision(const std::string& obstacle) { CollisionRegistered.Raise(obstacle); }
    void RegisterLevelStats() { LevelStatsRegistered.Raise(); }

    std::string directoryPath = "Statistics/";
    std::string fileName = "statistics";
    float startTime = 0;

    engine::Event<const std::string&> CollisionRegistered;
    /// A finished run has been recorded and saved.
    engine::Event<> LevelStatsRegistered;

private:
    std::string DocumentPath() const { return directoryPath + fileName; }
    LevelStatTotals& LevelEntry(const FinishedRun& run);
    void RecountTotals(const FinishedRun& run, std::span<const std::shared_ptr<Scoring::LevelScoreData>> currentGroup,
                       std::span<const std::shared_ptr<Scoring::LevelScoreData>> allGroups);

    std::shared_ptr<StatisticsData> statistics = std::make_shared<StatisticsData>();
    static inline std::unique_ptr<StatisticsManager> instance;
};

} // namespace holdvane::Statistics
