#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {
struct RegionAddress;
}

namespace holdvane {

/// What the command line says of online play. With a room, the battle button takes the player straight into that
/// room's shared session, with no matchmaking on the way; every player who names the same room meets there.
struct LaunchOptions {
    std::string room;
    /// "HOST:PORT" of the relay that serves the room; empty for the configured regions.
    std::string relay;
    /// The game server's address, such as "http://127.0.0.1:8080/": leagues, server-filled rooms and the daily
    /// challenge go through it. Empty for none, which leaves everything as configured.
    std::string asyncServer;
    /// "KEY=VALUE" texts that stand for a remote configuration's values, as a device would receive them: the way to
    /// switch a remote parameter on a desktop, which has no remote configuration.
    std::vector<std::string> remoteParameters;
};

/// "HOST:PORT" with a port from 1 to 65535; none for anything else.
std::optional<engine::RegionAddress> ParseRelayAddress(std::string_view text);

/// An "http://" or "https://" address with a host; false for anything else.
bool IsServerAddress(std::string_view text);

/// "KEY=VALUE" with a key of letters, digits, underscores and slashes ("FTRADS/Banner") and any value; none for
/// anything else.
std::optional<std::pair<std::string, std::string>> ParseRemoteParameter(std::string_view text);

/// Brings the game up inside a running engine, as the player's launch does: the boot scene first, then the service
/// framework, which starts every configured service and enters the start-up state. `holdvane` and `holdvane-drive`
/// both start this way. Throws, and starts nothing, when the content lacks the game's configuration or holds a boot
/// scene that cannot be read.
void LaunchGame(const LaunchOptions& options = {});

} // namespace holdvane
