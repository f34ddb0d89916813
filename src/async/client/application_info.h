#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace QORVX {

class JsonValue;

/// The server's answer to the application info call: its clock, the league week and the named weekly queues and
/// high-score resets, which the client applies to `MultiplayerState`.
struct GetApplicationInfoArgs {
    /// A named weekly queue ("Config/CustomQueues").
    struct Queue {
        std::string name;
        std::string weekMode;
        std::int32_t week = 0;
        std::int32_t timeLeft = 0; ///< s
    };
    /// The high-score reset ("Config/ResetHighscores").
    struct HighscoreReset {
        std::int32_t week = 0;
        std::int32_t timeLeft = 0; ///< s
        std::int32_t threshold = 0;
    };
    /// A named high-score reset ("Config/ResetHighscoresMulti").
    struct HighscoreResetMulti : HighscoreReset {
        std::string name;
    };

    std::optional<std::string> serverUrl;
    /// "abar" and "abas" turn alternating rounds on.
    std::optional<std::string> playerOrder;
    std::optional<std::string> firebaseDirectory;
    std::map<std::string, std::int32_t> playersCount;
    /// From the comma-separated "Config/Leagues".
    std::vector<int> leagueThresholds;
    std::int32_t endOfTime = 0;      ///< s left in the league week
    std::int32_t endOfTimeDaily = 0; ///< s left in the day
    std::int32_t currentTime = 0;    ///< the server's clock, s
    std::optional<std::string> weekMode;
    std::optional<std::string> dayMode;
    std::int32_t week = 0;
    std::optional<std::string> forcedRegion;
    std::vector<std::map<std::string, std::int32_t>> leagueRewards;
    std::optional<std::vector<Queue>> customQueues;
    std::optional<HighscoreReset> highscoreReset;
    std::optional<std::vector<HighscoreResetMulti>> highscoreResetMulti;

    /// Throws `JsonMappingError` for a value of the wrong kind.
    static GetApplicationInfoArgs FromJson(const JsonValue& data);
};

} // namespace QORVX
