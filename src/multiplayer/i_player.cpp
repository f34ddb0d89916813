/*
 * Answers the older property calls without storage: both log the key alone at error level, and a
 * set value is dropped.
 */
#include "multiplayer/i_player.h"

#include "engine/core/log.h"

namespace holdvane {

bool IPlayer::SetPlayerProperty(const std::string& key, const std::string& /*value*/) {
    engine::LogError("SetPlayerProperty {}", key);
    return true;
}

std::optional<std::string> IPlayer::GetPlayerProperty(const std::string& key) const {
    engine::LogError("GetPlayerProperty {}", key);
    return std::nullopt;
}

} // namespace holdvane
