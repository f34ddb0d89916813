#pragma once

#include "engine/math/quaternion.h"
#include "engine/math/vector.h"
#include "engine/scene/component.h"
#include "engine/session/player_ref.h"
#include "engine/session/session.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class SessionObject;
}

namespace holdvane {

/// Owns the session of the real-time layer on its own object, which lives across scene loads: it starts a session
/// with a mode, a name and properties, turns everything the session reports into a status with a message for the
/// session facade, spawns networked objects, and when the session shuts down takes every networked object and
/// itself away at the end of that frame. One launcher serves the region search and the matches one after the other;
/// each launch replaces the four callbacks.
class SessionLauncher : public engine::Component {
public:
    enum class ConnectionStatus : std::int32_t {
        Disconnected = 0,
        Connecting = 1,
        Failed = 2,
        Connected = 3,
        Loading = 4, ///< never reported
        Loaded = 5,  ///< never reported
    };

    using StatusCallback = std::function<void(engine::Session*, ConnectionStatus, const std::string&)>;
    using RunnerCallback = std::function<void(engine::Session&)>;
    using PlayerCallback = std::function<void(engine::Session&, engine::PlayerRef)>;

    /// The launcher made last; none once it is shutting down or gone.
    static engine::Ref<SessionLauncher> Instance();

    /// Starts a session. Every outcome arrives through the callbacks on later frames: the world callback (at most
    /// once, on the master) and the player callback before Connected, or Failed, or Disconnected.
    void Launch(engine::SessionMode mode, std::string sessionName, engine::wire::Properties properties,
                StatusCallback onConnect, RunnerCallback onSpawnWorld, PlayerCallback onSpawnPlayer,
                PlayerCallback onDespawnPlayer);
    /// A networked copy of the template at `path`, the local player holding its input authority when asked; null
    /// when the session refuses.
    engine::Ref<engine::SessionObject> Spawn(std::string_view path, engine::Vector3 position,
                                             engine::Quaternion rotation, bool localPlayerInputAuthority,
                                             const std::function<void(engine::SessionObject&)>& beforeSpawn = {});
    /// The relays that shared sessions go through from now on, in place of the configured regions; empty for those.
    static void SetRelays(std::vector<engine::RegionAddress> addresses) { relays = std::move(addresses); }
    static const std::vector<engine::RegionAddress>& Relays() { return relays; }

    /// Whether the session is listed to searching players, and whether it takes new ones: both at once.
    void SetRoomOpen(bool state);

    /// Null before the first launch.
    engine::Session* Runner() const { return runner.Get(); }
    ConnectionStatus Status() const { return status; }
    /// The session has shut down, and the launcher goes at the end of this frame.
    bool IsClosing() const { return closing; }

    /// The message that a shut-down reason is reported with.
    static std::string ShutdownMessage(engine::ShutdownReason reason);

    static void Describe(engine::TypeBuilder<SessionLauncher>& type);

protected:
    void OnCreate() override;
    void OnDestroy() override;

private:
    void InstantiatePlayer(engine::Session& session, engine::PlayerRef player);
    void Report(ConnectionStatus newStatus, const std::string& message);
    void HandleConnected();
    void HandleConnectFailed(engine::ShutdownReason reason, const std::string& text);
    void HandlePlayerJoined(engine::PlayerRef player);
    void HandlePlayerLeft(engine::PlayerRef player);
    void HandleShutdown(engine::ShutdownReason reason);

    static inline engine::Ref<SessionLauncher> instance;
    static inline std::vector<engine::RegionAddress> relays;

    engine::Ref<engine::Session> runner;
    ConnectionStatus status = ConnectionStatus::Disconnected;
    StatusCallback connectionCallback;
    RunnerCallback spawnWorldCallback;
    PlayerCallback spawnPlayerCallback;
    PlayerCallback despawnPlayerCallback;
    bool closing = false;
};

void Describe(engine::TypeBuilder<SessionLauncher::ConnectionStatus>& type);

} // namespace holdvane
