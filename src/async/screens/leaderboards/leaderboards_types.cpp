/*
 * Registers the leaderboards' classes and enums with the engine's type registry in a single call.
 */
#include "async/async_types.h"
#include "async/screens/leaderboards/leaderboards_info_window.h"
#include "async/screens/leaderboards/leaderboards_panel.h"
#include "async/screens/leaderboards/leaderboards_window.h"
#include "engine/reflect/type_builder.h"

namespace QORVX {

// Each type listed brings its own Describe, as a static member for the classes and structs and as
// a free overload for the two enums. A new leaderboards type needs both a Describe and an entry
// here.
void RegisterLeaderboardsTypes() {
    engine::TypeRegistry::Add<BettingRankingType, LeaderboardsRewardRangeIndicator,
                              LeaderboardsRewardRangeIndicatorExtension, LeaderboardsWindowControl,
                              LeaderboardsWindowControlExtension>();
    engine::TypeRegistry::Add<LeaderboardsPanel, LeaderboardsPanelExtension, UserLeaderboardsPanelExtension>();
    engine::TypeRegistry::Add<LeaderboardsInfoWindowControl::TabType, LeaderboardsInfoWindowControl::Tab,
                              LeaderboardsInfoPanel, LeaderboardsInfoPanelExtension, LeaderboardsInfoWindowControl,
                              LeaderboardsInfoWindowControlExtension>();
}

} // namespace QORVX
