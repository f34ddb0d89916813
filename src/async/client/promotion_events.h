#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace QORVX {

/// The player's weekly league changed: after a league management answer or a direct promotion.
struct PromotedToLeagueEventArgs {
    std::int32_t newLeague = 0;
    std::int32_t oldLeague = 0;
    std::int32_t previousLeagueWeek = 0;
};

/// A clan's league changed, as the player-data answer lists it.
struct PromotedToClanLeagueEventArgs {
    std::optional<std::int32_t> newLeague;
    std::optional<std::int32_t> oldLeague;
    std::string category;
    std::int32_t lastClanPoints = 0;
    std::int32_t lastPlayerPoints = 0;
};

} // namespace QORVX
