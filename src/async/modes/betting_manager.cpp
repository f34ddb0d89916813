#include "async/modes/betting_manager.h"

#include "async/modes/qorvx_config.h"

#include <cstddef>

namespace QORVX {

void BettingManager::UpdateLeagueThresholds(const std::optional<std::vector<int>>& leagueThresholds) {
    const BettingConfig& config = Betting::Config();
    if (!leagueThresholds || !config.isLevellingEnabled || !config.leagues || config.leagues->empty())
        return;
    const std::vector<std::shared_ptr<League>>& leagues = *config.leagues;
    if (leagues[0])
        leagues[0]->minLevel = 0;
    const std::vector<int>& thresholds = *leagueThresholds;
    for (std::size_t i = 0; i < thresholds.size() && i < leagues.size(); ++i) {
        if (!leagues[i])
            continue;
        leagues[i]->index = static_cast<std::int32_t>(i);
        if (i + 1 < leagues.size() && leagues[i + 1])
            leagues[i + 1]->minLevel = thresholds[i];
        leagues[i]->maxLevel = thresholds[i] - 1;
    }
}

} // namespace QORVX
