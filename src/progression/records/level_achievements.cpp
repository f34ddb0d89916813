/*
 * Turns player statistics into percentages and completions for the games service. A check takes a
 * statistic, zero when its group is absent, and either reports how far it has come or hands it to
 * a comparer that answers yes or no. Both ways end in `RegisterAchievement`, which holds the
 * service's reached state and a stored per-achievement mark against the new figure and sends only
 * the difference. Comparers also set `wasAchieved` on the record they are given, so a check can
 * change its achievement, while the measuring checks leave that flag alone.
 */
#include "progression/records/level_achievements.h"

#include "data/service/data_service_interface.h"
#include "engine/core/log.h"
#include "framework/core/core.h"
#include "framework/util/smart_property.h"
#include "match/game_manager.h"
#include "progression/records/level_score_data_manager.h"
#include "progression/records/statistics_manager.h"
#include "services/gameservices/game_services_service.h"

#include <fmt/format.h>

#include <algorithm>

namespace holdvane::Achievements {

using Statistics::StatisticsData;

namespace {

/// The check's parameter as the type its statistic has; a parameter of another type meets nothing.
template <class T>
const T* Parameter(const Achievement& achievement) {
    // The match is by exact variant type, without conversion: an aim stored as int gives null to a
    // check that asks for float, and that check then neither reports nor completes.
    return std::get_if<T>(&achievement.completionConditionParameter);
}

/// How far `value` is towards `aim`, in percent; an aim of 0 counts as reached.
float Percent(float value, float aim) {
    // The zero case is split off to avoid dividing by zero. A value of 30 towards 120 gives 25,
    // and 150 towards 100 is held at 100.
    const float ratio = aim == 0 ? (value >= 0 ? 1.f : 0.f) : value / aim;
    return 100.f * std::clamp(ratio, 0.f, 1.f);
}

/// Reports the progress of a measured statistic on every call; never completes the achievement by itself.
template <class T>
bool ReportOnly(Achievement& achievement, T statistic) {
    // With a positive aim, a statistic of 0 gives 0 percent, which `RegisterAchievement` drops
    // because it is no rise.
    if (const T* aim = Parameter<T>(achievement))
        AchievementManager::RegisterAchievement(achievement,
                                                Percent(static_cast<float>(statistic), static_cast<float>(*aim)));
    return false;
}

// Looked up anew on each call and possibly null, so callers test the result before using it.
std::shared_ptr<IGameServicesService> GamesService() {
    return Velmoran::Core::GetService<IGameServicesService>();
}

} // namespace

// The enum counts from 0 and the names from 1, so the position in the enum decides the id: value 8
// becomes "Achievement09". Inserting an enumerator in the middle would shift the ids of those
// after it.
std::string NameOf(AchievementName name) {
    return fmt::format("Achievement{:02}", static_cast<int>(name) + 1);
}

// Calling an empty `std::function` throws, hence the test. The checker receives this very object,
// not a copy, so a comparer can set `wasAchieved` on it.
bool Achievement::WasAchievementCompleted(const StatisticsData& stats) {
    return completionChecker ? completionChecker(*this, stats) : false;
}

AchievementManager& AchievementManager::Instance() {
    if (!instance) {
        // The pointer is assigned before the set-up calls, so code reached from them that asks for
        // the instance gets this one instead of building another.
        instance = std::make_unique<AchievementManager>();
        instance->InitAchievements();
        Statistics::StatisticsManager::Instance().LevelStatsRegistered.Add(
            instance.get(), &AchievementManager::HandleStatisticsManagerInstanceLevelStatsRegistered);
    }
    return *instance;
}

// The next `Instance()` call builds a new manager and subscribes it again. The reported marks kept
// by the data service are not touched here.
void AchievementManager::Reset() {
    instance.reset();
}

// Nothing registers achievements of this older model, nor runs its checks when a level is recorded: the tiered
// achievements are the ones the game reports. A use would build `Achievement` records and run their checks itself.
void AchievementManager::InitAchievements() {}

void AchievementManager::HandleStatisticsManagerInstanceLevelStatsRegistered() {}

// `progress` is the total reached so far, not an increment. The steps run from cheapest refusal to
// report: no service, already reached, no rise over the stored mark.
void AchievementManager::RegisterAchievement(const Achievement& achievement, float progress) {
    const auto games = GamesService();
    if (!games)
        return;
    const std::string id = achievement.GetAchievementID();
    if (games->IsAchievementReached(id))
        return;
    // The games service adds what it is given to the steps it holds, while a check states how far the achievement
    // has come; only the rise over what was reported before is sent, so that repeated checks do not add up.
    const auto reported =
        Velmoran::Core::Data ? Velmoran::Core::Data->GetProperty<float>("GamesPlatform_Reported_" + id, 0.f,
                                                                        Velmoran::Core::Data->CloudOrDefaultContainer())
                             : nullptr;
    // Without the data service there is no mark to read, so the whole progress counts as the rise.
    const float before = reported ? reported->Value() : 0.f;
    // The mark only goes up: a statistic that falls back sends nothing and leaves the mark as it
    // was.
    if (progress <= before)
        return;
    if (reported)
        reported->SetValue(progress);
    // With 40 stored and a progress of 55, 55 becomes the new mark and 15 is sent.
    games->ReportAchievement(id, progress - before);
}

void AchievementManager::ShowAchievements() {
    if (const auto games = GamesService())
        games->ShowAchievements();
}

// Passes the percentage on as given, without the reached test or the stored mark. A later
// `RegisterAchievement` for the same id therefore does not count what was sent here.
void AchievementManager::ReportAchievement(const std::string& achievementID, float percent) {
    if (const auto games = GamesService())
        games->ReportAchievement(achievementID, percent);
}

namespace {

// Shared end of the comparers. True comes back once per record, on the call that first finds the
// condition met, and says nothing about whether a games service was there to take the report of
// 100 percent.
template <class Met>
bool Compare(Achievement& achievement, Met met) {
    if (achievement.wasAchieved)
        return false;
    if (!met())
        return false;
    achievement.wasAchieved = true;
    AchievementManager::RegisterAchievement(achievement);
    return true;
}

} // namespace

// Needs an exact match, for floats too; a value that has passed the aim does not meet it.
template <class T>
bool AchievementManager::ValueEqualComparer(Achievement& achievement, T val) {
    const T* aim = Parameter<T>(achievement);
    return Compare(achievement, [&] { return aim && val == *aim; });
}

// The aim itself is enough: with an aim of 3, a value of 3 completes.
template <class T>
bool AchievementManager::ValueGreaterComparer(Achievement& achievement, T val) {
    const T* aim = Parameter<T>(achievement);
    return Compare(achievement, [&] { return aim && val >= *aim; });
}

// Here too the aim itself is enough, so with an aim of 3 both 3 and 2 complete.
template <class T>
bool AchievementManager::ValueLesserComparer(Achievement& achievement, T val) {
    const T* aim = Parameter<T>(achievement);
    return Compare(achievement, [&] { return aim && val <= *aim; });
}

// Both ends belong to the range: {100, 200} is met by 100 and by 200, but not by 201. The bounds
// are ints whatever `T` is, and are cast to `T` for the comparison.
template <class T>
bool AchievementManager::ValueInRangeComparer(Achievement& achievement, T val) {
    const auto* range = Parameter<std::array<int, 2>>(achievement);
    return Compare(achievement,
                   [&] { return range && static_cast<T>((*range)[0]) <= val && val <= static_cast<T>((*range)[1]); });
}

// The comparer bodies live in this source file, so other sources can link only against the types
// instantiated here. A comparer for a further type needs its own line.
template bool AchievementManager::ValueEqualComparer<int>(Achievement&, int);
template bool AchievementManager::ValueEqualComparer<float>(Achievement&, float);
template bool AchievementManager::ValueEqualComparer<bool>(Achievement&, bool);
template bool AchievementManager::ValueGreaterComparer<int>(Achievement&, int);
template bool AchievementManager::ValueGreaterComparer<float>(Achievement&, float);
template bool AchievementManager::ValueLesserComparer<int>(Achievement&, int);
template bool AchievementManager::ValueLesserComparer<float>(Achievement&, float);
template bool AchievementManager::ValueInRangeComparer<int>(Achievement&, int);
template bool AchievementManager::ValueInRangeComparer<float>(Achievement&, float);

// Reports a share, 9 levels of 10 giving 90 percent, then answers by equality. `wasAchieved` is
// neither read nor set, so the answer stays true on repeated calls while the count equals the aim.
bool AchievementManager::CompletedLevelsCheck(Achievement& a, const StatisticsData& s) {
    const int levels = s.GameStatTotal ? s.GameStatTotal->levelsMin1Stars : 0;
    ReportOnly(a, levels);
    const int* aim = Parameter<int>(a);
    return aim && levels == *aim;
}

bool AchievementManager::ThreeStarLevelsCountCheck(Achievement& a, const StatisticsData& s) {
    return ReportOnly(a, s.GameStatTotal ? s.GameStatTotal->levels3Stars : 0);
}

bool AchievementManager::GoldenLevelsCountCheck(Achievement& a, const StatisticsData& s) {
    return ReportOnly(a, s.GameStatTotal ? s.GameStatTotal->levelsGolden : 0);
}

bool AchievementManager::StarCountCheck(Achievement& a, const StatisticsData& s) {
    const int stars = s.GameStatTotal ? s.GameStatTotal->starCount : 0;
    ReportOnly(a, stars);
    const int* aim = Parameter<int>(a);
    return aim && stars == *aim;
}

// Judges a single run, so there is no partial progress: either the comparer reports 100 percent or
// nothing is sent. Without a last score the comparer is not reached.
bool AchievementManager::LastLevelStarCountCheck(Achievement& a, const StatisticsData& s) {
    const auto last = s.GetLastScore();
    return last && ValueGreaterComparer<int>(a, last->StarCount);
}

bool AchievementManager::LevelScoreCheck(Achievement& a, const StatisticsData& s) {
    const auto last = s.GetLastScore();
    return last && ValueGreaterComparer<int>(a, last->Score);
}

// The statistics are not used; the scores come from the game manager. Without one an empty list is
// judged, which for a positive count comes to 0 percent.
bool AchievementManager::LevelsScoreCheck(Achievement& a, const StatisticsData&) {
    const auto manager = GameManager::Instance();
    if (!manager)
        return LevelsScoreCheck(a, std::span<const std::shared_ptr<Scoring::LevelScoreData>>());
    return LevelsScoreCheck(a, manager->CurrentModeScoreData);
}

bool AchievementManager::LevelsScoreCheck(Achievement& a,
                                          std::span<const std::shared_ptr<Scoring::LevelScoreData>> results) {
    const auto* pair = Parameter<std::array<int, 2>>(a);
    if (!pair)
        return false;
    const auto [minimum, count] = *pair;
    int counter = 0;
    for (const auto& result : results) {
        // Stopping at the count keeps further good results from pushing the counter past it, which
        // the equality at the end relies on. With {500, 3} and bests of 600, 400 and 700 the
        // counter ends at 2, about 67 percent and false; one more best of 500 makes it 3 and true.
        if (counter >= std::max(count, 1))
            break;
        if (result && result->ScoreBest >= minimum)
            ++counter;
    }
    RegisterAchievement(a, Percent(static_cast<float>(counter), static_cast<float>(count)));
    return counter == count;
}

// The parameter holds the score that counts as a failed run, matched exactly.
bool AchievementManager::LevelFailCheck(Achievement& a, const StatisticsData& s) {
    const auto last = s.GetLastScore();
    return last && ValueEqualComparer<int>(a, last->Score);
}

// The parameter is the flag to match: true asks for a high score on a level played before. A first
// run is left out even when it is a high score.
bool AchievementManager::ImprovemenetCheck(Achievement& a, const StatisticsData& s) {
    const auto last = s.GetLastScore();
    return last && ValueEqualComparer<bool>(a, last->WasHighscore && !last->PlayedFirstTime);
}

bool AchievementManager::ImprovemenetImmediateCheck(Achievement& a, const StatisticsData& s) {
    // With fewer than two runs, the unsigned `size() - 2` below would wrap around.
    if (s.LevelHistory.size() < 2)
        return false;
    const auto& last = s.LevelHistory.back();
    const auto& before = s.LevelHistory[s.LevelHistory.size() - 2];
    // The two latest runs must share level, difficulty and vehicle; a missing entry is ruled out
    // before its fields are read.
    if (!last || !before || last->LevelName != before->LevelName || last->GameDifficulty != before->GameDifficulty ||
        last->Vehicle != before->Vehicle)
        return false;
    return ValueEqualComparer<bool>(a, last->WasHighscore && !last->PlayedFirstTime);
}

bool AchievementManager::FailCountCheck(Achievement& a, const StatisticsData& s) {
    return s.currentLevelStats && ValueGreaterComparer<int>(a, s.currentLevelStats->FailsCount);
}

bool AchievementManager::LastScoreRangeCheck(Achievement& a, const StatisticsData& s) {
    const auto last = s.GetLastScore();
    // A score of 0 is refused even where the range includes it, as {0, 50} does.
    return last && last->Score != 0 && ValueInRangeComparer<int>(a, last->Score);
}

bool AchievementManager::ModeTotalScoreCheck(Achievement& a, const StatisticsData& s) {
    return ReportOnly(a, s.GameStatTotal ? s.GameStatTotal->totalModeScore : 0);
}

bool AchievementManager::Runs3StarsCheck(Achievement& a, const StatisticsData& s) {
    return ReportOnly(a, s.GameStatTotal ? s.GameStatTotal->runs3Stars : 0);
}

bool AchievementManager::Runs2StarsCheck(Achievement& a, const StatisticsData& s) {
    return ReportOnly(a, s.GameStatTotal ? s.GameStatTotal->runs2Stars : 0);
}

// The distances are floats, so the parameter must be stored as a float for anything to be
// reported.
bool AchievementManager::ReverseDriveCheck(Achievement& a, const StatisticsData& s) {
    return ReportOnly(a, s.currentCarStats ? s.currentCarStats->DistanceReverse : 0.f);
}

bool AchievementManager::ForwardsDriveCheck(Achievement& a, const StatisticsData& s) {
    const float distance = s.currentCarStats ? s.currentCarStats->Distance : 0.f;
    // The logged percentage is the total towards the aim, not the rise that is sent.
    if (const float* aim = Parameter<float>(a))
        engine::LogInfo("{}:{}", distance, Percent(distance, *aim));
    return ReportOnly(a, distance);
}

bool AchievementManager::CleanDriveCheck(Achievement& a, const StatisticsData& s) {
    return ReportOnly(a, s.currentCarStats ? s.currentCarStats->DistanceClean : 0.f);
}

bool AchievementManager::HitsCheck(Achievement& a, const StatisticsData& s) {
    return ReportOnly(a, s.GameStatTotal ? s.GameStatTotal->Collisions : 0);
}

// The longest series must reach the aim in full; shorter ones report no share.
bool AchievementManager::ConsecutiveHitsCheck(Achievement& a, const StatisticsData& s) {
    return ValueGreaterComparer<int>(a, s.maxConsecutiveHits);
}

} // namespace holdvane::Achievements
