#pragma once

#include <optional>
#include <string>

namespace holdvane {

/// The player half of the older property interface. Peers share their values through the networked player's own
/// properties now, so this keeps nothing: a set is logged and reported as done, a get is logged and finds nothing.
class IPlayer {
public:
    bool SetPlayerProperty(const std::string& key, const std::string& value);
    std::optional<std::string> GetPlayerProperty(const std::string& key) const;
};

} // namespace holdvane
