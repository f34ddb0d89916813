/*
 * Registers the league window, the ranking and battle rows and the battle button's states for
 * reflection.
 */
#include "async/async_types.h"
#include "async/screens/leagues/highscore_league_window.h"
#include "engine/reflect/type_builder.h"

namespace QORVX {

void RegisterLeaguesTypes() {
    engine::TypeRegistry::Add<HighscoreLeagueWindow, RankingPanel, BattlePanel::BattlePanelState, BattlePanel>();
}

} // namespace QORVX
