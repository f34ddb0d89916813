/*
 * Registers the reward tier type together with the window and panel forms of the basic
 * leaderboards, listing each base control before the extension that derives from it.
 */
#include "async/async_types.h"
#include "async/screens/basic_leaderboards/basic_leaderboards_hud_control.h"
#include "async/screens/basic_leaderboards/basic_leaderboards_window.h"
#include "engine/reflect/type_builder.h"

namespace QORVX {

void RegisterBasicLeaderboardsTypes() {
    engine::TypeRegistry::Add<LeaderBoardChallengeReward, BasicLeaderboardsWindowControl,
                              BasicLeaderboardsWindowControlExtension, BasicLeaderboardsHudControl,
                              LeaderBoardsExtension>();
}

} // namespace QORVX
