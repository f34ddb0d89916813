/*
 * Adds the career screens' enums, the colour scheme struct and the components to the engine's type
 * registry: the plain value types in the first call, then the components that use them as fields
 * in the second.
 */
#include "async/async_types.h"
#include "async/screens/career/career_window_view.h"
#include "async/screens/career/challenge_mode_screen_control.h"
#include "async/screens/career/challenge_ranking_panel.h"
#include "async/screens/career/ranking_panel_base.h"
#include "engine/reflect/type_builder.h"

namespace QORVX {

void RegisterCareerTypes() {
    engine::TypeRegistry::Add<ChallengeRankingType, ChallengeRankingFilter, ChallengeModeScreenControl::RankingMode,
                              CareerWindowView::LeaderboardWindowState, CareerWindowView::ModeColorScheme>();
    engine::TypeRegistry::Add<RankingPanelBase, ChallengeRankingPanel, ChallengeRankingPanelExtension,
                              ChallengeModeScreenControl, LoadingSpinner, CareerTab, CareerWindowView>();
}

} // namespace QORVX
