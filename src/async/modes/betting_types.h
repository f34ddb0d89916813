#pragma once

#include <cstdint>
#include <string>

namespace QORVX {

/// Who won a finished stake game, from the player's side.
enum class EloWinner : std::int32_t { Player = 0, Opponent = 1, Draw = 2 };

/// Who left a stake game before its end, if anyone.
enum class RageQuit : std::int32_t { None = 0, Player = 1, Opponent = 2, ConnectionLost = 3 };

/// A normal stake game or a tournament.
enum class BettingMode : std::int32_t { Normal = 0, Tournament = 1 };

/// Where the player finished a tournament, counted from 1.
struct TournamentPlace {
    std::int32_t place = 0;
};

/// One listed entry of a tournament's results.
struct TournamentResult {
    std::string playerId;
    std::int32_t score = 0;
};

} // namespace QORVX
