#pragma once

#include "services/gameservices/game_services_service.h"

#include <cstdint>
#include <optional>
#include <string>

namespace holdvane {

/// The game's leaderboards: reports the player's total best score and opens the leaderboard screens, through the
/// plug-in service's games services. The game has one leaderboard for now, whatever the level or car.
class LeaderboardManager {
public:
    enum class LeaderboardName {
        leaderboard_Normal = 0,
        leaderboard_Kids = 1,
        leaderboard_Fun = 2,
        leaderboard_Baby = 3
    };

    /// A range of values, both ends included.
    struct IntConstrains {
        std::int32_t min = 0;
        std::int32_t max = 0;
        bool IsConstrained(std::int32_t value) const { return min <= value && value <= max; }
    };

    static LeaderboardManager& Instance();

    void RegisterScore(const std::string& levelGroup, const std::string& gameDifficulty, const std::string& carType,
                       const std::string& levelName, int score);
    /// "leaderboard_Normal" for any arguments, with an error that the ids want configuring.
    std::string CreateLeaderboardID(const std::string& levelGroup, const std::string& gameDifficulty,
                                    const std::string& carType, const std::string& levelName);
    std::string CreateLeaderboardID(const std::string& gameDifficulty, const std::string& carType);
    std::string GetCurrentLeaderboardID();

    /// All leaderboards, of all time.
    void ShowLeaderboard();
    /// All leaderboards when the id is absent.
    void ShowLeaderboard(const std::optional<std::string>& leaderboardID);
    void ShowLeaderboard(const std::string& levelGroup, const std::string& gameDifficulty, const std::string& carType,
                         const std::string& levelName);

    std::string GetSectionName(const std::string& levelName, const std::string& levelGroup) const;
    bool IsLeaderboardsAvailable() const;

private:
    LeaderboardManager() = default;
};

} // namespace holdvane
