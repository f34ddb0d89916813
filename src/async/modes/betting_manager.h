#pragma once

#include <optional>
#include <string>
#include <vector>

namespace QORVX {

/// The stake mode's manager. The game reaches it for the league bands that the server sends with its settings.
class BettingManager {
public:
    /// At the client's start: loads the competitive settings and their pictures, and the levelling settings when
    /// levelling is on; level-ups reached from then on are collected.
    static void Init();
    /// Reads the competitive settings anew and loads the pictures that they name.
    static void LoadConfig();
    /// Sets the player levels that each league spans from the server's thresholds: league i ends one level below
    /// threshold i, and the next begins there. Leagues beyond the thresholds keep their configured bands.
    static void UpdateLeagueThresholds(const std::optional<std::vector<int>>& leagueThresholds);
    /// Takes new stake amounts from text such as "small,200;big,900": a level id and its amount per part. Parts
    /// that name no stake level, lack an amount or give 0 change nothing.
    static void UpdateStakes(const std::string& updatedStakes);
};

} // namespace QORVX
