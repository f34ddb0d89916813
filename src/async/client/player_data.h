#pragma once

#include "async/client/user_data.h"

#include <optional>
#include <string>

namespace QORVX {

/// A player as other players see him: an opponent, a friend, or the local player himself.
struct PlayerData {
    std::string id;
    std::string name;
    /// Counted from 0.
    std::optional<int> level;
    std::string facebookId;
    std::optional<int> league;
    std::string country;
    UserData userData;
    std::string clanName;
    std::string clanBadge;

    /// The level that players see, from 1.
    std::optional<int> visibleLevel() const { return level ? std::optional(*level + 1) : std::nullopt; }
    bool isFacebook() const { return !id.empty() && !facebookId.empty(); }
};

} // namespace QORVX
