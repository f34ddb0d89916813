#pragma once

#include "app/persistence/docs_data_manager.h"
#include "engine/core/event.h"
#include "engine/core/ordered_map.h"

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace holdvane::Scoring {

enum class LevelState { Locked = 0, Unlocked = 1, Gold = 2 };

/// The stored record of one level for one vehicle type.
struct LevelScoreData {
    Scoring::LevelState LevelState = Scoring::LevelState::Locked;
    std::int32_t ScoreBest = 0;
    std::int32_t StarCount = 0;
    float TimeBest = 0; ///< s
    bool IsReplay = false;
    static void Describe(engine::TypeBuilder<LevelScoreData>& type);
};

/// The records of one level group and difficulty: per level, in level-list order, vehicle id to record. Each level
/// keeps its records in the order they came, since the first one speaks for the level.
struct ScoresData {
    using Records = engine::OrderedMap<std::string, std::shared_ptr<LevelScoreData>>;
    std::vector<Records> ModeScores;
    static void Describe(engine::TypeBuilder<ScoresData>& type);
};

/// How records are read out of and written into a document.
class ScoreRules {
public:
    /// Each level's first record, the stored object itself, or a new locked one for a level without records.
    static std::vector<std::shared_ptr<LevelScoreData>> ExtractScores(const std::string& vehicleType,
                                                                      const ScoresData* loadedScores);
    /// Each record goes under its level's first vehicle id, or under `vehicleType` for a level without records.
    static void ApplyScores(const std::string& vehicleType, const std::vector<std::shared_ptr<LevelScoreData>>& saved,
                            ScoresData& scores);
    /// Every configured vehicle, whatever the type.
    static std::vector<std::string> GetVehiclesForLevelUnlock(const std::string& vehicleType);
};

/// The stored level records of every level group and difficulty, one document each under "Scores/" + group + "_" +
/// difficulty. A document is built on its first read, with the group's first levels unlocked, grows with the
/// group's level list, and is written at once on every change.
class LevelScoreDataManager : public DocsDataManager {
public:
    static constexpr std::string_view scorePath = "Scores/";
    static constexpr std::string_view UnlockAllItem = "unlockAllMisions";

    /// Made on first use; kept for the run.
    static LevelScoreDataManager& Instance();
    /// Forgets the manager, for a restart of the framework; services that start do so too.
    static void Reset();

    std::vector<std::shared_ptr<LevelScoreData>>
    LoadModeScores(const std::string& levelGroup, const std::string& gameDifficulty, const std::string& vehicleType);
    ScoresData& LoadModeScoresRaw(const std::string& levelGroup, const std::string& gameDifficulty);
    /// Only for a document read in this run; otherwise nothing is stored.
    void SaveModeScores(const std::vector<std::shared_ptr<LevelScoreData>>& scoreList, const std::string& levelGroup,
                        const std::string& gameDifficulty, const std::string& vehicleType);
    void SaveModeScores(const ScoresData& modeScores, const std::string& levelGroup, const std::string& gameDifficulty);
    static std::string CreateScoreFilePath(const std::string& levelGroup, const std::string& gameDifficulty);
    ScoresData InitModeScoreData(const std::string& levelGroup, const std::string& gameDifficulty);
    ScoresData& MatchScoresWithLevelCount(ScoresData& scores, const std::string& levelGroup,
                                          const std::string& difficulty);

    /// Raises a locked level to unlocked for every vehicle; gold and unlocked levels stay. An index outside the
    /// group changes nothing.
    void UnlockLevel(const std::string& levelGroup, const std::string& gameDifficulty, const std::string& vehicleType,
                     int levelIndex);
    void UnlockAllLevels();
    void UnlockLevelsWithVehicleType(const std::string& vehicleType);

    engine::Event<const std::string&, const std::string&, const std::string&, int> LevelUnlocked;
    engine::Event<> AllLevelsUnlocked;

    LevelScoreDataManager();
    ~LevelScoreDataManager() override;

private:
    using CacheKey = std::pair<std::string, std::string>;

    static void RaiseRecord(ScoresData::Records& records, const std::string& vehicleID);
    std::vector<std::string> Difficulties() const;
    void OnItemPurchased(const std::string& itemID);

    engine::Tracked owner;
    std::map<CacheKey, ScoresData> scoresCache;
    static inline std::unique_ptr<LevelScoreDataManager> instance;
};

} // namespace holdvane::Scoring
