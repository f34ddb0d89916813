#pragma once

#include <optional>
#include <vector>

namespace QORVX {

/// The stake mode's manager. The game reaches it for the league bands that the server sends with its settings.
class BettingManager {
public:
    /// Sets the player levels that each league spans from the server's thresholds: league i ends one level below
    /// threshold i, and the next begins there. Leagues beyond the thresholds keep their configured bands.
    static void UpdateLeagueThresholds(const std::optional<std::vector<int>>& leagueThresholds);
};

} // namespace QORVX
