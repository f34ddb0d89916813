/*
 * Keeps the level records of each group and difficulty and unlocks levels in them. Reads go
 * through LoadModeScoresRaw, which builds or lengthens a document on its first use, caches it and
 * hands out a reference into the cache. Changes are made to the cached records in place and then
 * written with SaveModeScores, which stores the whole document. The unlocking methods save before
 * they raise their event, so a listener that reads the records sees the new state.
 */
#include "progression/records/level_score_data_manager.h"

#include "engine/reflect/type_builder.h"
#include "framework/core/core.h"
#include "framework/logging/log.h"
#include "garage/cars/vehicle_info.h"
#include "garage/cars/vehicles_info.h"
#include "match/difficulty.h"
#include "match/game_config.h"
#include "match/level_data_manager.h"
#include "match/level_groups.h"
#include "store/store_service_interface.h"
#include "worldmap/progress/level_config.h"

#include <algorithm>
#include <utility>

namespace holdvane::Scoring {

namespace {

// Without a vehicle configuration the list is empty, and the loops that unlock levels per vehicle
// then add no records.
std::vector<std::string> VehicleIDs() {
    const VehiclesInfoConfigNode* vehicles = VehiclesInfo::Config();
    return vehicles ? vehicles->GetAllIDs() : std::vector<std::string>{};
}

/// The configured level groups, those of the scenery and level lists among them, then the world map's that they do
/// not name.
std::vector<std::string> AllLevelGroups() {
    std::vector<std::string> groups = LevelGroups::GetAllIDs();
    for (const auto& group : VoxelLevel::LevelConfig::Instance().groups)
        if (std::ranges::find(groups, group.name) == groups.end())
            groups.push_back(group.name);
    return groups;
}

// Makes a new object on each call. Records are held by shared pointer, so one object put under
// several vehicles would let a change for one show up in all of them.
std::shared_ptr<LevelScoreData> Unlocked() {
    auto record = std::make_shared<LevelScoreData>();
    record->LevelState = LevelState::Unlocked;
    return record;
}

/// The levels unlocked at once in a new document.
int UnlockInterval(const std::string& levelGroup) {
    engine::Boxed value;
    if (!GameConfigDataManager::Instance().Config().TryGetGroupViewParameter(
            levelGroup, std::string(SimpleConfigurationParameters::LevelUnlockInterval), value))
        return 1;
    // A value that holds no int, or one below 2, falls back to 1, just as a missing setting does.
    // Zero or a negative number therefore cannot leave a new document without an open level, and
    // the later cast to an unsigned size cannot wrap.
    const int* interval = value.As<int>();
    return interval && *interval > 1 ? *interval : 1;
}

} // namespace

// The result has one entry per level, at the level's own index. A record made here for a level
// without any is not put into the document, so a change to it is kept only once ApplyScores writes
// the list back. A null document gives an empty list.
std::vector<std::shared_ptr<LevelScoreData>> ScoreRules::ExtractScores(const std::string&,
                                                                       const ScoresData* loadedScores) {
    std::vector<std::shared_ptr<LevelScoreData>> scores;
    if (!loadedScores)
        return scores;
    for (const ScoresData::Records& records : loadedScores->ModeScores)
        scores.push_back(records.empty() ? std::make_shared<LevelScoreData>() : records.begin()->second);
    return scores;
}

void ScoreRules::ApplyScores(const std::string& vehicleType, const std::vector<std::shared_ptr<LevelScoreData>>& saved,
                             ScoresData& scores) {
    // Entries are matched by index up to the shorter of the two lists: with 5 saved records and 8
    // levels, the last 3 levels keep what they have.
    for (std::size_t i = 0; i < saved.size() && i < scores.ModeScores.size(); ++i) {
        ScoresData::Records& records = scores.ModeScores[i];
        // Writing under the first id puts the record back where ExtractScores took it from. The
        // key is a copy, since it comes out of the container that the next line changes.
        const std::string key = records.empty() ? vehicleType : records.begin()->first;
        records.insert_or_assign(key, saved[i]);
    }
}

std::vector<std::string> ScoreRules::GetVehiclesForLevelUnlock(const std::string&) {
    return VehicleIDs();
}

LevelScoreDataManager& LevelScoreDataManager::Instance() {
    if (!instance) {
        // The records and the store it listens to are those of the services that run. Services started anew (a
        // profile switch, the player's data cleared) read them anew, so the manager goes before they start.
        static bool watchesStarts = false;
        // The flag outlives the instance, so a manager made again after a Reset does not register
        // the handler a second time.
        if (!std::exchange(watchesStarts, true))
            Velmoran::Core::WillInitialize.AddStatic(&Reset);
        instance = std::make_unique<LevelScoreDataManager>();
    }
    return *instance;
}

// The cache and the manager's events go with it. References got from Instance() or
// LoadModeScoresRaw must not be kept across this call, and listeners of LevelUnlocked or
// AllLevelsUnlocked have to subscribe again on the new manager.
void LevelScoreDataManager::Reset() {
    instance.reset();
}

LevelScoreDataManager::LevelScoreDataManager() {
    // The store is looked up only here, so purchases reach the manager only if the store exists by
    // the time it is made.
    if (Velmoran::Core::Store)
        Velmoran::Core::Store->ItemPurchaseSuccess.Add(&owner,
                                                       [this](const std::string& itemID) { OnItemPurchased(itemID); });
}

LevelScoreDataManager::~LevelScoreDataManager() = default;

void LevelScoreDataManager::OnItemPurchased(const std::string& itemID) {
    if (itemID == UnlockAllItem)
        UnlockAllLevels();
}

// Group "City" with difficulty "Easy" gives "Scores/City_Easy". Loading and saving both build the
// path here, and documents already stored are found only as long as the format stays the same.
std::string LevelScoreDataManager::CreateScoreFilePath(const std::string& levelGroup,
                                                       const std::string& gameDifficulty) {
    return std::string(scorePath) + levelGroup + "_" + gameDifficulty;
}

std::vector<std::shared_ptr<LevelScoreData>> LevelScoreDataManager::LoadModeScores(const std::string& levelGroup,
                                                                                   const std::string& gameDifficulty,
                                                                                   const std::string& vehicleType) {
    // The vehicle type does not change the result, because ExtractScores ignores it. The list
    // shares its records with the cached document, so editing one edits the cache as well.
    return ScoreRules::ExtractScores(vehicleType, &LoadModeScoresRaw(levelGroup, gameDifficulty));
}

// The reference points into a std::map, so it stays valid while other documents are loaded and
// lasts as long as the manager does.
ScoresData& LevelScoreDataManager::LoadModeScoresRaw(const std::string& levelGroup, const std::string& gameDifficulty) {
    const CacheKey key{levelGroup, gameDifficulty};
    // A cached document is returned as it is; its length is compared with the level list only on
    // the first read.
    if (const auto found = scoresCache.find(key); found != scoresCache.end())
        return found->second;
    // Older installations kept their documents as files in this folder.
    Velmoran::IOUtils::CreateDirectoryInDataPath(std::string(scorePath));
    auto stored = LoadData<std::shared_ptr<ScoresData>>(CreateScoreFilePath(levelGroup, gameDifficulty));
    ScoresData document;
    // A stored document without levels is treated like a missing one and built anew, since it has
    // no last level to continue from.
    if (stored && !stored->ModeScores.empty()) {
        document = std::move(*stored);
        MatchScoresWithLevelCount(document, levelGroup, gameDifficulty);
    } else {
        document = InitModeScoreData(levelGroup, gameDifficulty);
    }
    return scoresCache[key] = std::move(document);
}

ScoresData LevelScoreDataManager::InitModeScoreData(const std::string& levelGroup, const std::string& gameDifficulty) {
    ScoresData scores;
    const auto& levels = LevelDataManager::Instance().GetLevelList(levelGroup);
    scores.ModeScores.resize(levels.size());
    // Capped at the number of levels: an interval of 3 in a group of 2 levels opens both and stays
    // inside the table. Later levels keep an empty record set, which ExtractScores reports as
    // locked.
    const std::size_t unlocked =
        std::min<std::size_t>(static_cast<std::size_t>(UnlockInterval(levelGroup)), levels.size());
    for (const std::string& vehicle : VehicleIDs())
        for (std::size_t level = 0; level < unlocked; ++level)
            scores.ModeScores[level].insert_or_assign(vehicle, Unlocked());
    // Saved through the overload that takes the document itself, because the cache does not hold
    // it yet and the list overload would refuse it.
    SaveModeScores(scores, levelGroup, gameDifficulty);
    return scores;
}

ScoresData& LevelScoreDataManager::MatchScoresWithLevelCount(ScoresData& scores, const std::string& levelGroup,
                                                             const std::string& difficulty) {
    const std::size_t stored = scores.ModeScores.size();
    const std::size_t levels = LevelDataManager::Instance().GetLevelList(levelGroup).size();
    // The zero check also keeps stored - 1 below from wrapping around. A document longer than the
    // level list is left alone, so the records of levels no longer listed are not lost.
    if (stored == 0 || stored >= levels)
        return scores;
    // Growing comes before the loop, because a resize may move the record sets and would break an
    // iteration over one of them. With 10 stored levels and 12 listed, stars at index 9 open index
    // 10, and index 11 stays empty.
    scores.ModeScores.resize(levels);
    // A player who had stars on the last old level may go on to the first new one.
    for (const auto& [vehicle, record] : scores.ModeScores[stored - 1]) {
        if (record && record->StarCount >= 1) {
            scores.ModeScores[stored].insert_or_assign(vehicle, Unlocked());
            SaveModeScores(scores, levelGroup, difficulty);
        }
    }
    return scores;
}

void LevelScoreDataManager::SaveModeScores(const std::vector<std::shared_ptr<LevelScoreData>>& scoreList,
                                           const std::string& levelGroup, const std::string& gameDifficulty,
                                           const std::string& vehicleType) {
    const auto found = scoresCache.find({levelGroup, gameDifficulty});
    if (found == scoresCache.end()) {
        Velmoran::Log::Error("<<<<>>>> NOT FOUND IN CACHE");
        return;
    }
    // Applied to the cached document rather than a copy, so that later reads in this run see the
    // saved records.
    ScoreRules::ApplyScores(vehicleType, scoreList, found->second);
    SaveModeScores(found->second, levelGroup, gameDifficulty);
}

// Writes the given document without touching the cache. The copy made for storing is shallow: it
// has its own tables but points to the same record objects.
void LevelScoreDataManager::SaveModeScores(const ScoresData& modeScores, const std::string& levelGroup,
                                           const std::string& gameDifficulty) {
    SaveData(CreateScoreFilePath(levelGroup, gameDifficulty), std::make_shared<ScoresData>(modeScores));
}

void LevelScoreDataManager::RaiseRecord(ScoresData::Records& records, const std::string& vehicleID) {
    // Must stay a reference, so that a record made below lands in the table. A vehicle seen for
    // the first time gets a locked record, which the next check raises, so new and locked records
    // end up the same.
    auto& record = records[vehicleID];
    if (!record)
        record = std::make_shared<LevelScoreData>();
    if (record->LevelState == LevelState::Locked)
        record->LevelState = LevelState::Unlocked;
}

void LevelScoreDataManager::UnlockLevel(const std::string& levelGroup, const std::string& gameDifficulty,
                                        const std::string& vehicleType, int levelIndex) {
    ScoresData& scores = LoadModeScoresRaw(levelGroup, gameDifficulty);
    // Checked while the index is still signed, since a negative one would become a huge position
    // in the cast below. An index out of range neither saves nor raises the event.
    if (levelIndex < 0 || levelIndex >= static_cast<int>(scores.ModeScores.size()))
        return;
    // A gold level stays gold: unlocking only ever raises a locked record. Setting it back to unlocked would take
    // from the player the gold that he earned, when he buys a skip or an unlock of a level already played.
    for (const std::string& vehicle : ScoreRules::GetVehiclesForLevelUnlock(vehicleType))
        RaiseRecord(scores.ModeScores[static_cast<std::size_t>(levelIndex)], vehicle);
    SaveModeScores(scores, levelGroup, gameDifficulty);
    // Raised even if the records were already unlocked or gold, so listeners cannot take it as
    // proof that something changed.
    LevelUnlocked.Raise(levelGroup, gameDifficulty, vehicleType, levelIndex);
}

std::vector<std::string> LevelScoreDataManager::Difficulties() const {
    // The configured difficulties, and any other whose documents were read in this run.
    std::vector<std::string> difficulties = holdvane::Difficulties::GetAllIDs();
    for (const auto& [key, scores] : scoresCache)
        if (std::ranges::find(difficulties, key.second) == difficulties.end())
            difficulties.push_back(key.second);
    return difficulties;
}

void LevelScoreDataManager::UnlockAllLevels() {
    const auto difficulties = Difficulties();
    for (const std::string& group : AllLevelGroups())
        for (const std::string& difficulty : difficulties) {
            // Loading also creates documents that did not exist yet, so afterwards each group has
            // one for each listed difficulty: 4 groups and 3 difficulties make 12.
            ScoresData& scores = LoadModeScoresRaw(group, difficulty);
            for (ScoresData::Records& records : scores.ModeScores)
                for (const std::string& vehicle : VehicleIDs())
                    RaiseRecord(records, vehicle);
            SaveModeScores(scores, group, difficulty);
        }
    // Raised once after the last write, so listeners do not refresh for each document.
    AllLevelsUnlocked.Raise();
}

void LevelScoreDataManager::UnlockLevelsWithVehicleType(const std::string& vehicleType) {
    const GameConfig& config = GameConfigDataManager::Instance().LoadGameConfig();
    const auto difficulties = Difficulties();
    for (const std::string& group : AllLevelGroups()) {
        const GameModeConfig* mode = config.Group(group);
        // The levels' settings by level key, which is how the stored tables are ordered too.
        std::vector<std::pair<std::string, const ModeLevelConfig*>> levels;
        if (mode)
            for (const auto& [key, level] : mode->LevelsConfig)
                levels.emplace_back(key, level.get());
        // Position i in this list must mean the same level as ModeScores[i], so the order matters.
        // Keys compare as text, which puts "Level10" before "Level2".
        std::sort(levels.begin(), levels.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        for (const std::string& difficulty : difficulties) {
            ScoresData& scores = LoadModeScoresRaw(group, difficulty);
            // The configuration and the stored table can differ in length, so only positions
            // present in both are visited. A group without a configuration gives a count of 0 and
            // unlocks nothing.
            const std::size_t count = std::min(levels.size(), scores.ModeScores.size());
            for (std::size_t i = 0; i < count; ++i) {
                if (!levels[i].second || levels[i].second->VehicleType != vehicleType)
                    continue;
                ScoresData::Records& records = scores.ModeScores[i];
                // Raises only the level's first record, the one that ExtractScores reads, whereas
                // UnlockLevel raises the records of all configured vehicles.
                RaiseRecord(records, records.empty() ? vehicleType : records.begin()->first);
            }
            SaveModeScores(scores, group, difficulty);
        }
    }
    AllLevelsUnlocked.Raise();
}

void LevelScoreData::Describe(engine::TypeBuilder<LevelScoreData>& type) {
    type.Field("LevelState", &LevelScoreData::LevelState);
    type.Field("ScoreBest", &LevelScoreData::ScoreBest);
    type.Field("StarCount", &LevelScoreData::StarCount);
    type.Field("TimeBest", &LevelScoreData::TimeBest);
    type.Field("IsReplay", &LevelScoreData::IsReplay);
}

void ScoresData::Describe(engine::TypeBuilder<ScoresData>& type) {
    type.Field("ModeScores", &ScoresData::ModeScores);
}

} // namespace holdvane::Scoring
