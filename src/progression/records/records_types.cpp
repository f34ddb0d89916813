/*
 * Adds the reflected types for scores, experience, mission counters, achievements, notifications
 * and statistics to the engine's type registry, in one function and grouped by subject.
 */
#include "engine/reflect/type_builder.h"
#include "progression/progression_types.h"
#include "progression/records/achievement_ui.h"
#include "progression/records/achievements.h"
#include "progression/records/achievements_buttom_animation.h"
#include "progression/records/achievements_manager.h"
#include "progression/records/experience_module.h"
#include "progression/records/level_score.h"
#include "progression/records/level_score_data_manager.h"
#include "progression/records/mission_counters.h"
#include "progression/records/notification.h"
#include "progression/records/statistics_manager.h"

namespace holdvane {

// Types are listed by hand, so a new record type with a `Describe` of its own has to be added to
// one of these calls to be registered here.
void RegisterRecordsTypes() {
    engine::TypeRegistry::Add<AchievementsButtomAnimation, ExperienceConfigNode, ExperienceModule, GameProgress,
                              PlayerNameGeneratorConfigNode, Scoring::LevelScore, Scoring::LevelScoreData,
                              Scoring::ScoresData>();
    engine::TypeRegistry::Add<MissionCountForCurrentGameMode, MissionCountForAllGameModes,
                              MissionCountForSpecifiedVehicle>();
    engine::TypeRegistry::Add<VoxelAchievements::AchievementPrize, VoxelAchievements::Tier,
                              VoxelAchievements::Achievement, AchievementsConfigNode, AchievementsHandler,
                              VoxelAchievements::AchievementUI, AchievementsButton,
                              VoxelAchievements::AchievementsManager, Notification>();
    // `StatisticsData` refers to the four types before it, so they are registered along with it.
    // `FinishedRun` is absent because it has no `Describe`: it only carries a run into
    // `RegisterLevel` and is not part of the stored record.
    engine::TypeRegistry::Add<Statistics::LevelHistoryData, Statistics::VehicleStats, Statistics::LevelStatTotals,
                              Statistics::GameStatTotals, Statistics::StatisticsData>();
}

} // namespace holdvane
