#pragma once

#include <cstdint>
#include <string>

namespace QORVX {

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
};

} // namespace QORVX
