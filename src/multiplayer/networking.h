#pragma once

#include "engine/core/event.h"
#include "engine/core/ref.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector.h"
#include "engine/reflect/type_info.h"
#include "engine/scene/scene_object.h"
#include "engine/session/session.h"
#include "engine/session/session_object.h"
#include "foundation/modules/delayed_core_module.h"
#include "multiplayer/multiplayer_messages.h"
#include "multiplayer/session_launcher.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace engine {
class SessionObject;
}

namespace holdvane {

class MultiplayerConfigNode;
class NetworkPlayer;
class PlayerManager;
class SessionManager;

/// The connection status that the lobby, the connection widgets and the match listen to.
enum class ConnectionStatus : std::int32_t { NotConnected = 0, InLobby = 1, InRoom = 2, InGame = 3, Pinging = 4 };
/// Who receives a message.
enum class NetworkTargets : std::int32_t { Others = 0, All = 1 };

/// The game's one way into the real-time layer. Every match runs through it: a battle against bots in the session's
/// single mode under the name "single", an online battle in its shared mode in a session named after its room. It
/// starts sessions through the launcher, spawns the session object and the local player's object when one starts,
/// follows the connection status, tells whether this peer is the master, counts players and bots, and carries short
/// messages to every peer and the older four-value messages, which stay on this peer. It also finds the region for
/// the lobby with a short region session. A game module; nearly everything is static. Main thread.
class Networking : public Velmoran::DelayedCoreModule {
public:
    Networking();
    ~Networking() override;

    static constexpr std::string_view SessionTemplate = "Prefabs/Multiplayer/Session";
    static constexpr std::string_view PlayerTemplate = "Prefabs/Multiplayer/Player";
    static constexpr std::string_view SingleRoom = "single";

    static engine::Ref<Networking> Instance() { return instance; }

    /// The module's start, and again at every launch: a new, empty player manager each time.
    void Initialize() override;
    void Deinitialize() override;

    // --- Sessions ---------------------------------------------------------------------------------------------------

    /// A battle against bots: the session "single" in single mode.
    static void InitSingle();
    /// The shared session named `roomID`.
    static void Connect(const std::string& roomID);
    static void Disconnect();
    /// A session object exists.
    static bool IsConnected();
    /// Not a multiplayer match, or one in single mode.
    static bool OfflineOrSingle();
    static bool IsQORVXInitialized();

    void SharedModeConnection(const std::string& roomID, engine::SessionMode mode);
    void TryDisconnect();

    /// The launcher's status in the five-state form; every value outside 1 to 5 is NotConnected.
    static ConnectionStatus ToLegacyStatus(SessionLauncher::ConnectionStatus status);
    static SessionLauncher::ConnectionStatus ConnectionState() { return launcherState; }
    static ConnectionStatus connectionState() { return legacyState; }

    // --- Region search ----------------------------------------------------------------------------------------------

    /// A short session whose only purpose is the region that the service connects it to.
    static void ConnectFindRegion();
    /// Ends the region session; nothing unless one runs.
    static void DisconnectFindRegion();
    /// Empty while a search runs or when none found anything.
    static const std::string& BestRegion() { return bestRegion; }
    static bool TestingRegions() { return testingRegions; }

    // --- Master client ----------------------------------------------------------------------------------------------

    /// True in single mode and without a running shared session; otherwise whether this peer is its master.
    static bool IsMaster();
    static void BecameMaster() { becameMasterClient.Raise(); }
    /// Hands the master role to the first player, in list order, who has not finished; nothing when all have.
    static void GiveUpMaster();
    static bool GivingUpMaster() { return givingUpMaster; }
    static void SetGivingUpMaster(bool value) { givingUpMaster = value; }

    // --- Players ----------------------------------------------------------------------------------------------------

    /// Humans and bots of the session; 0 without a player manager.
    static int PlayerCount();
    static int RealPlayerCount() { return realPlayerCount; }
    static void SetRealPlayerCount(int count) { realPlayerCount = count; }
    static int BotPlayerCount() { return PlayerCount() - realPlayerCount; }
    /// The match scene is launched on this peer: counts the human players.
    static void StartGame();
    static void ResendSetups();
    /// The player manager of the current launch; null before the module starts.
    static PlayerManager* Players();
    /// The local networked player's id; 0 without one.
    static int myID();
    void OnPlayerSpawned(NetworkPlayer& player) { PlayerSpawned.Raise(player); }
    void OnPlayerDespawned(NetworkPlayer& player) { PlayerDespawned.Raise(player); }

    // --- Match ------------------------------------------------------------------------------------------------------

    /// Loads the level of the gameplay settings through the session object.
    static void PlayGame();
    /// The match clock of this peer: real seconds since its session object spawned; 0 without one.
    static float timestamp();
    /// The current session object; null without one.
    static SessionManager* Session();
    /// The session object announces itself when it spawns, on every peer.
    static void SetSession(SessionManager& session);

    // --- Messages ---------------------------------------------------------------------------------------------------

    /// Through the local networked player to every addressed peer, this one included with All. Nothing without a
    /// local networked player.
    static void ShortMessage(NetworkTargets targets, int code);
    /// Delivered on this peer only (All), or on no peer when this one is the master (Others).
    static void SendMessage(NetworkTargets targets, int code, const MessageValue& value1, const MessageValue& value2,
                            const MessageValue& value3);
    static void MessageReceived(int code, const MessageValue& value1, const MessageValue& value2,
                                const MessageValue& value3) {
        onMessageRecived.Raise(code, value1, value2, value3);
    }
    static void ShortMessageReceived(int code) { onShortMessageRecived.Raise(code); }
    /// The older room properties: nothing is stored.
    static bool SetRoomProperty(const std::string& key, const std::string& value);
    static std::optional<std::string> GetRoomProperty(const std::string& key);

    // --- Spawning ---------------------------------------------------------------------------------------------------

    /// A networked copy of the template at `path` without input authority, its component `T` handed to `callback`.
    /// Null, logged, without a launcher, a template or the component; the object stays spawned in the last case.
    template <class T>
    static engine::Ref<T> TrySpawn(std::string_view path, engine::Vector3 position, engine::Quaternion rotation,
                                   const std::function<void(T&)>& callback = {},
                                   const std::function<void(engine::SessionObject&)>& beforeSpawn = {});
    engine::Ref<engine::SessionObject> Spawn(std::string_view path, engine::Vector3 position,
                                             engine::Quaternion rotation,
                                             const std::function<void(engine::SessionObject&)>& beforeSpawn);

    /// The mode of the last launch.
    static engine::SessionMode GameMode() { return gameMode; }
    /// The mode that the next connection would set, as it sets it.
    static void SetGameMode(engine::SessionMode mode) { gameMode = mode; }
    /// The settings read at the module's start.
    static std::shared_ptr<MultiplayerConfigNode> Config();

    engine::Event<const std::string&> Disconnected;
    engine::Event<NetworkPlayer&> PlayerSpawned;
    engine::Event<NetworkPlayer&> PlayerDespawned;

    static inline engine::Event<> becameMasterClient;
    static inline engine::Event<ConnectionStatus, ConnectionStatus> ConnectionStateChangedEvent;
    static inline engine::Event<const std::string&, const std::string&> RoomPropertyChangedEvent;
    static inline engine::Event<int, const MessageValue&, const MessageValue&, const MessageValue&> onMessageRecived;
    static inline engine::Event<int> onShortMessageRecived;
    static inline engine::Event<NetworkPlayer&> PlayerConnectedEvent;
    /// The leaving player, when it is known.
    static inline engine::Event<NetworkPlayer*> PlayerDisconectedEvent;
    /// A player left the room during the match or before it, by his id in the room; his player object may be gone.
    static inline engine::Event<int> PlayerLeftRoom;
    static inline engine::Event<> DisconectedEvent;

    static void Describe(engine::TypeBuilder<Networking>& type);

private:
    void OnConnectionStatusUpdate(engine::Session* runner, SessionLauncher::ConnectionStatus status,
                                  const std::string& reason);
    void OnSessionStart(engine::Session& runner);
    void OnSpawnPlayer(engine::Session& runner, engine::PlayerRef player);
    void OnDespawnPlayer(engine::Session& runner, engine::PlayerRef player);
    void OnRegionSessionStart(engine::Session& runner);
    void DisconnectedEvent(const std::string& reason);
    static void LogMissingComponent(std::string_view typeName);
    /// The launcher of the last launch, else the registered one, else a new one on an object of its own.
    SessionLauncher& FindLauncher(bool searchScene);

    static inline engine::Ref<Networking> instance;
    static inline int realPlayerCount = 0;
    /// Shared until the first launch, so that before one only the gameplay type decides `OfflineOrSingle`.
    static inline engine::SessionMode gameMode = engine::SessionMode::Shared;
    static inline std::string bestRegion;
    static inline bool testingRegions = false;
    static inline bool givingUpMaster = false;
    static inline SessionLauncher::ConnectionStatus launcherState = SessionLauncher::ConnectionStatus::Disconnected;
    static inline ConnectionStatus legacyState = ConnectionStatus::NotConnected;

    engine::Ref<SessionLauncher> launcher;
    std::unique_ptr<PlayerManager> playerManager;
    engine::Ref<SessionManager> session;
    std::shared_ptr<MultiplayerConfigNode> config;
};

void Describe(engine::TypeBuilder<ConnectionStatus>& type);
void Describe(engine::TypeBuilder<NetworkTargets>& type);

template <class T>
engine::Ref<T> Networking::TrySpawn(std::string_view path, engine::Vector3 position, engine::Quaternion rotation,
                                    const std::function<void(T&)>& callback,
                                    const std::function<void(engine::SessionObject&)>& beforeSpawn) {
    if (!instance)
        return {};
    const engine::Ref<engine::SessionObject> object = instance->Spawn(path, position, rotation, beforeSpawn);
    if (!object)
        return {};
    const engine::Ref<T> component = object->Object().template GetComponent<T>();
    if (!component) {
        LogMissingComponent(engine::TypeOf<T>().name);
        return {};
    }
    if (callback)
        callback(*component);
    return component;
}

} // namespace holdvane
