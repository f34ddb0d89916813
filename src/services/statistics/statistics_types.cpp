/*
 * Gives the engine's reflection the two statistics controllers: `RegisterStatisticsTypes` adds
 * both to the type registry, and each `Describe` names the base class, with commands for the
 * tracking one.
 */
#include "engine/reflect/type_builder.h"
#include "services/services_types.h"
#include "services/statistics/cohort_controller.h"
#include "services/statistics/stats_tracking_controller.h"

namespace holdvane {

namespace Statistics {
void StatsTrackingController::Describe(engine::TypeBuilder<StatsTrackingController>& type) {
    type.Base<Velmoran::DelayedCoreModule>();
    // All four are static methods over state shared by the whole run, so their answers do not
    // depend on a particular controller.
    type.Command("LastSentEvent", &StatsTrackingController::LastSentEvent)
        .Command("TimesLastSent", &StatsTrackingController::TimesLastSent)
        .Command("LastHandedOnEvent", &StatsTrackingController::LastHandedOnEvent)
        .Command("TimesLastHandedOn", &StatsTrackingController::TimesLastHandedOn);
}
} // namespace Statistics

namespace Cohort {
void CohortController::Describe(engine::TypeBuilder<CohortController>& type) {
    type.Base<Velmoran::DelayedCoreModule>();
}
} // namespace Cohort

void RegisterStatisticsTypes() {
    engine::TypeRegistry::Add<Statistics::StatsTrackingController, Cohort::CohortController>();
}

} // namespace holdvane
