#include "async/async_types.h"
#include "async/screens/leaderboards/leaderboards_info_window.h"
#include "engine/reflect/type_builder.h"

namespace QORVX {

void RegisterLeaderboardsTypes() {
    engine::TypeRegistry::Add<LeaderboardsInfoWindowControl::TabType, LeaderboardsInfoWindowControl::Tab,
                              LeaderboardsInfoPanel, LeaderboardsInfoPanelExtension, LeaderboardsInfoWindowControl,
                              LeaderboardsInfoWindowControlExtension>();
}

} // namespace QORVX
