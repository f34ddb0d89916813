/*
 * Records the outcome of each match in the player's stored statistics. `Start` ties the single
 * manager to the match managers; from then on a loaded level reads the document into `statistics`,
 * and a finished one turns the match state into a `FinishedRun`. `RegisterLevel` brings that run
 * into the vehicle, level and game totals and the history, raises an event and writes the
 * document. Loading replaces the whole record in memory, so changes not yet saved are gone after
 * it.
 */
#include "progression/records/statistics_manager.h"

#include "engine/reflect/type_builder.h"
#include "match/difficulty.h"
#include "match/game_manager.h"
#include "match/gameplay_settings.h"
#include "match/level_groups.h"
#include "progression/records/level_score.h"
#include "progression/records/level_score_data_manager.h"

#include <algorithm>

namespace holdvane::Statistics {

using Scoring::LevelScoreData;

void StatisticsData::AddScoreToHistory(std::shared_ptr<LevelHistoryData> score) {
    // Appended first and trimmed from the front afterwards, so the new run is kept. With 50
    // entries the 51st pushes out one; a list of 60 from a stored document would grow to 61 and
    // lose its 11 oldest at once.
    LevelHistory.push_back(std::move(score));
    if (LevelHistory.size() > maxHistoryCount)
        LevelHistory.erase(LevelHistory.begin(),
                           LevelHistory.begin() + static_cast<std::ptrdiff_t>(LevelHistory.size() - maxHistoryCount));
}

// Hands out the stored entry itself, so a change made through the pointer changes the history.
std::shared_ptr<LevelHistoryData> StatisticsData::GetLastScore() const {
    return LevelHistory.empty() ? nullptr : LevelHistory.back();
}

std::shared_ptr<LevelHistoryData> StatisticsData::GetSecondLastScore(const std::string& vehicleType) const {
    // Also guards the loop below: on an empty list, `rbegin() + 1` would step past the end.
    if (LevelHistory.size() < 2)
        return nullptr;
    // Walks from new to old and leaves out the newest run even when its vehicle matches. With the
    // vehicles A, B, A, oldest first, asking for A gives the first entry and asking for B the
    // second; with only A, B, asking for B gives null.
    for (auto it = LevelHistory.rbegin() + 1; it != LevelHistory.rend(); ++it)
        if (*it && (*it)->Vehicle == vehicleType)
            return *it;
    return nullptr;
}

// Made on first use. `Reset` destroys it, so a reference kept across a reset dangles; the next
// call makes a new manager with an empty record, which stays empty until something loads the
// document.
StatisticsManager& StatisticsManager::Instance() {
    if (!instance)
        instance = std::make_unique<StatisticsManager>();
    return *instance;
}

void StatisticsManager::Reset() {
    instance.reset();
}

void StatisticsManager::Start() {
    StatisticsManager& manager = Instance();
    // Removed before adding, so that a repeated `Start` leaves a single `InstanceInit` handler.
    GameManager::InstanceInit.RemoveAll(&manager);
    GameManager::InstanceInit.Add(&manager, &StatisticsManager::InitGameManager);
    // A match that is already running had its manager announced before this handler existed, so it
    // is handed over directly.
    if (const auto running = GameManager::Instance())
        manager.InitGameManager(*running);
}

void StatisticsManager::InitGameManager(GameManager& manager) {
    manager.LevelLoaded.Add(this, &StatisticsManager::HandleLevelLoaded);
    manager.GameFinished.Add(this, &StatisticsManager::HandleLevelFinished);
}

// Puts a new object in place of the old record, so a reference taken from `Stats()` earlier no
// longer refers to the current one. When nothing can be loaded the player starts with an empty
// record.
void StatisticsManager::LoadStatistics() {
    auto loaded = LoadData<std::shared_ptr<StatisticsData>>(DocumentPath());
    statistics = loaded ? std::move(loaded) : std::make_shared<StatisticsData>();
    // A loaded record may lack these objects. `RecountTotals` and the collision counter
    // dereference `GameStatTotal` without a check, so it must exist after every load.
    if (!statistics->GameStatTotal)
        statistics->GameStatTotal = std::make_shared<GameStatTotals>();
    if (!statistics->currentLevelStats)
        statistics->currentLevelStats = std::make_shared<LevelStatTotals>();
    if (!statistics->currentCarStats)
        statistics->currentCarStats = std::make_shared<Statistics::VehicleStats>();
    // Entries lost from a damaged list are dropped rather than read as empty runs.
    std::erase(statistics->VehicleStats, nullptr);
    // `LevelEntry`, `RegisterLevel` and `RecountTotals` dereference the list entries unchecked and
    // rely on the nulls being gone.
    std::erase(statistics->LevelsStats, nullptr);
    std::erase(statistics->LevelHistory, nullptr);
}

bool StatisticsManager::SaveStatistics() {
    return SaveData(DocumentPath(), statistics);
}

void StatisticsManager::HandleLevelFinished() {
    const auto manager = GameManager::Instance();
    // Without a match manager or its score there is nothing to record: no history entry, no event
    // and no save.
    if (!manager || !manager->Score)
        return;
    FinishedRun run;
    run.levelName = GameplaySettings::LevelName.Value();
    run.difficulty = GameplaySettings::Difficulty.Value();
    run.vehicleType = GameplaySettings::VehicleType.Value();
    run.defaultDifficulty = Difficulties::DefaultID();
    // Any result other than `Finished` counts as a failed run.
    run.finished = manager->Result == GameResult::Finished;
    run.score = manager->Score->finalScore;
    run.stars = manager->Score->StarCount;
    run.isFirst = manager->Score->isFirst;
    run.isHighscore = manager->Score->isHighscore;
    std::vector<std::shared_ptr<LevelScoreData>> allGroups;
    // Only a finished run at the default difficulty makes `RecountTotals` read these results, so
    // the scores of all groups are not gathered for other runs and the empty list goes unused.
    if (run.finished && run.difficulty == run.defaultDifficulty)
        for (const std::string& group : LevelGroups::GetAllIDs()) {
            auto& raw = Scoring::LevelScoreDataManager::Instance().LoadModeScoresRaw(group, run.defaultDifficulty);
            for (auto& result : Scoring::ScoreRules::ExtractScores(run.vehicleType, &raw))
                allGroups.push_back(std::move(result));
        }
    RegisterLevel(run, manager->CurrentModeScoreData, allGroups);
}

// Finds the entry by level, difficulty and vehicle together, so the same level played with another
// vehicle has its own counts. A missing entry is added with zero counts. The reference stays good
// when the list grows, since the entries live behind shared pointers.
LevelStatTotals& StatisticsManager::LevelEntry(const FinishedRun& run) {
    for (const auto& entry : statistics->LevelsStats)
        if (entry->LevelName == run.levelName && entry->GameDifficulty == run.difficulty &&
            entry->VehicleType == run.vehicleType)
            return *entry;
    auto& made = statistics->LevelsStats.emplace_back(std::make_shared<LevelStatTotals>());
    made->LevelName = run.levelName;
    made->GameDifficulty = run.difficulty;
    made->VehicleType = run.vehicleType;
    return *made;
}

void StatisticsManager::RegisterLevel(const FinishedRun& run,
                                      std::span<const std::shared_ptr<LevelScoreData>> currentGroup,
                                      std::span<const std::shared_ptr<LevelScoreData>> allGroups) {
    auto car = std::ranges::find_if(statistics->VehicleStats,
                                    [&](const auto& stats) { return stats->VehicleType == run.vehicleType; });
    if (car == statistics->VehicleStats.end()) {
        auto made = std::make_shared<Statistics::VehicleStats>();
        made->VehicleType = run.vehicleType;
        statistics->VehicleStats.push_back(made);
        // Adding to the vector may move its elements and invalidate `car`, so it is pointed at the
        // new last element.
        car = statistics->VehicleStats.end() - 1;
    }
    // Shares the list's entry rather than copying it, so distances added through `currentCarStats`
    // count for this vehicle in the list too.
    statistics->currentCarStats = *car;
    LevelStatTotals& level = LevelEntry(run);
    if (!run.finished) {
        ++level.FailsCount;
    } else {
        // Maps a star count to its counter: 2 stars raise `StarCount2Runs`. A count outside 0 to 3
        // raises none of them, though the history below still stores it as given.
        std::int32_t* const starRuns[] = {&level.StarCount0Runs, &level.StarCount1Runs, &level.StarCount2Runs,
                                          &level.StarCount3Runs};
        if (run.stars >= 0 && run.stars <= 3)
            ++*starRuns[run.stars];
        // Called after the counter above has gone up, because the totals are summed from the
        // entries and must include this run.
        RecountTotals(run, currentGroup, allGroups);
    }
    // `LevelEntry` returns a plain reference, so the owning pointer is looked up by address to let
    // `currentLevelStats` share the entry.
    for (const auto& entry : statistics->LevelsStats)
        if (entry.get() == &level)
            statistics->currentLevelStats = entry;
    // Failed runs enter the history as well, and the entry itself has no field that tells them
    // apart.
    auto history = std::make_shared<LevelHistoryData>();
    history->PlayedFirstTime = run.isFirst;
    history->WasHighscore = run.isHighscore;
    history->StarCount = run.stars;
    history->Score = run.score;
    history->LevelName = run.levelName;
    history->GameDifficulty = run.difficulty;
    history->Vehicle = run.vehicleType;
    statistics->AddScoreToHistory(std::move(history));
    // Raised before the save: handlers see the updated record in memory, and what they change in
    // it goes into the document too.
    LevelStatsRegistered.Raise();
    SaveStatistics();
}

// Rebuilds the sums from the entries and results instead of adding to the old figures, so
// recounting does not count a run twice. Called for finished runs only.
void StatisticsManager::RecountTotals(const FinishedRun& run,
                                      std::span<const std::shared_ptr<LevelScoreData>> currentGroup,
                                      std::span<const std::shared_ptr<LevelScoreData>> allGroups) {
    GameStatTotals& totals = *statistics->GameStatTotal;
    const auto atDefault = [&](const LevelStatTotals& entry) {
        return entry.VehicleType == run.vehicleType && entry.GameDifficulty == run.defaultDifficulty;
    };
    totals.runs3Stars = totals.runs2Stars = 0;
    // Counts runs, not levels: two levels of this vehicle with 2 and 1 three-star runs give
    // `runs3Stars` 3. Entries of other vehicles or difficulties are left out.
    for (const auto& entry : statistics->LevelsStats)
        if (atDefault(*entry)) {
            totals.runs3Stars += entry->StarCount3Runs;
            totals.runs2Stars += entry->StarCount2Runs;
        }
    totals.levels3Stars = totals.starCount = 0;
    if (run.difficulty != run.defaultDifficulty)
        return;
    // Adds up the best scores of the group just played only, not of all groups.
    totals.totalModeScore = 0;
    for (const auto& result : currentGroup)
        if (result)
            totals.totalModeScore += result->ScoreBest;
    totals.levelsMin1Stars = 0;
    // A comparison adds 0 or 1, and one result can count in several figures: results with 0, 1 and
    // 3 stars give `levelsMin1Stars` 2, `levels3Stars` 1 and `starCount` 4.
    for (const auto& result : allGroups) {
        if (!result)
            continue;
        totals.levelsMin1Stars += result->StarCount >= 1;
        totals.levels3Stars += result->StarCount >= 3;
        totals.starCount += result->StarCount;
    }
    // Counted over the entries as they are after this run, so that a level's first golden run counts at once.
    totals.levelsGolden = static_cast<std::int32_t>(std::ranges::count_if(
        statistics->LevelsStats, [&](const auto& entry) { return atDefault(*entry) && entry->StarCount3Runs >= 1; }));
}

void LevelHistoryData::Describe(engine::TypeBuilder<LevelHistoryData>& type) {
    using T = LevelHistoryData;
    // The strings are the names known to the type builder and are independent of the C++
    // identifiers: renaming a member alone leaves its registered name unchanged.
    type.Name("Holdvane.Statistics.LevelHistoryData");
    type.Field("PlayedFirstTime", &T::PlayedFirstTime);
    type.Field("WasHighscore", &T::WasHighscore);
    type.Field("StarCount", &T::StarCount);
    type.Field("Score", &T::Score);
    type.Field("LevelName", &T::LevelName);
    type.Field("GameDifficulty", &T::GameDifficulty);
    type.Field("Vehicle", &T::Vehicle);
}

void VehicleStats::Describe(engine::TypeBuilder<VehicleStats>& type) {
    type.Name("Holdvane.Statistics.VehicleStats");
    type.Field("VehicleType", &VehicleStats::VehicleType);
    type.Field("Distance", &VehicleStats::Distance);
    type.Field("DistanceReverse", &VehicleStats::DistanceReverse);
    type.Field("DistanceClean", &VehicleStats::DistanceClean);
}

void LevelStatTotals::Describe(engine::TypeBuilder<LevelStatTotals>& type) {
    using T = LevelStatTotals;
    type.Name("Holdvane.Statistics.LevelStatTotals");
    type.Field("LevelName", &T::LevelName);
    type.Field("GameDifficulty", &T::GameDifficulty);
    type.Field("VehicleType", &T::VehicleType);
    type.Field("FailsCount", &T::FailsCount);
    type.Field("StarCount0Runs", &T::StarCount0Runs);
    type.Field("StarCount1Runs", &T::StarCount1Runs);
    type.Field("StarCount2Runs", &T::StarCount2Runs);
    type.Field("StarCount3Runs", &T::StarCount3Runs);
}

void GameStatTotals::Describe(engine::TypeBuilder<GameStatTotals>& type) {
    using T = GameStatTotals;
    type.Name("Holdvane.Statistics.GameStatTotals");
    type.Field("Collisions", &T::Collisions);
    type.Field("GamesFinished", &T::GamesFinished);
    type.Field("runs3Stars", &T::runs3Stars);
    type.Field("runs2Stars", &T::runs2Stars);
    type.Field("levels3Stars", &T::levels3Stars);
    type.Field("levelsMin1Stars", &T::levelsMin1Stars);
    type.Field("levelsGolden", &T::levelsGolden);
    type.Field("totalModeScore", &T::totalModeScore);
    type.Field("starCount", &T::starCount);
}

void StatisticsData::Describe(engine::TypeBuilder<StatisticsData>& type) {
    using T = StatisticsData;
    type.Name("Holdvane.Statistics.StatisticsData");
    type.Field("VehicleStats", &T::VehicleStats);
    type.Field("GameStatTotal", &T::GameStatTotal);
    type.Field("LevelsStats", &T::LevelsStats);
    type.Field("LevelHistory", &T::LevelHistory);
    type.Field("maxConsecutiveHits", &T::maxConsecutiveHits);
    type.Field("lastConsecutiveHits", &T::lastConsecutiveHits);
    // Registered as fields of their own, next to the lists whose entries they share after a run
    // has been recorded.
    type.Field("currentLevelStats", &T::currentLevelStats);
    type.Field("currentCarStats", &T::currentCarStats);
    type.Field("previousLevel", &T::previousLevel);
}

} // namespace holdvane::Statistics
