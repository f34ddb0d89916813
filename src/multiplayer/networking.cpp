/*
 * Runs this device's connection to a match: one instance starts a session through a
 * SessionLauncher, and the static calls reach it through `instance`, falling back to a default
 * without one. SharedModeConnection gives the launcher four callbacks, and from then on control
 * comes back through them: status changes, the session's start, which spawns the session object on
 * the master, and players arriving and leaving. Later match calls go through that session object
 * or the local player's object, so they need these to exist first. ConnectFindRegion borrows the
 * launcher for a brief session whose only result is bestRegion.
 */
#include "multiplayer/networking.h"

#include "async/client/multiplayer_state.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/engine.h"
#include "engine/reflect/type_builder.h"
#include "engine/resources/resources.h"
#include "engine/scene/scene.h"
#include "engine/scene/transform.h"
#include "engine/session/session_object.h"
#include "framework/logging/log.h"
#include "match/game_manager.h"
#include "multiplayer/multiplayer_config_node.h"
#include "multiplayer/multiplayer_init_voxel.h"
#include "multiplayer/network_player.h"
#include "multiplayer/player_manager.h"
#include "multiplayer/session_manager.h"

#include <chrono>

namespace holdvane {

namespace {

// Matches and region searches carry the same version and differ only in mode, "Race" or
// "FindRegion".
engine::wire::Properties SessionProperties(std::string_view mode) {
    return {{"version", "1"}, {"mode", std::string(mode)}};
}

std::string_view TargetName(NetworkTargets targets) {
    return targets == NetworkTargets::All ? "All" : "Others";
}

} // namespace

Networking::Networking() = default;

Networking::~Networking() {
    // An instance that has already been replaced leaves the shared state alone, or its end would
    // cut off its successor.
    if (instance.Get() != this)
        return;
    instance = {};
    // With the facade gone there is no connection, whatever the last status said.
    launcherState = SessionLauncher::ConnectionStatus::Disconnected;
    legacyState = ConnectionStatus::NotConnected;
}

void Networking::Initialize() {
    // When DelayInit answers true, nothing below runs: the instance, the configuration and the
    // player manager stay as they were.
    if (DelayInit())
        return;
    instance = this;
    if (!config)
        config = MultiplayerConfigNode::Get();
    // The manager of the last launch goes, and its subscriptions with it.
    playerManager = std::make_unique<PlayerManager>(*this);
    engine::LogError("###### Networking.Initialize");
    SetIsInitialized(true);
}

void Networking::Deinitialize() {
    // The manager was built with a reference to this object, so it is destroyed while the module
    // is still in place.
    playerManager.reset();
    if (instance.Get() == this)
        instance = {};
    SetIsInitialized(false);
}

std::shared_ptr<MultiplayerConfigNode> Networking::Config() {
    return instance && instance->config ? instance->config : MultiplayerConfigNode::Get();
}

// --- Sessions ---------------------------------------------------------------------------------------------------

void Networking::InitSingle() {
    // Single mode takes the same launch path as a shared match, with a fixed room name, so both
    // are served by the same callbacks.
    if (instance)
        instance->SharedModeConnection(std::string(SingleRoom), engine::SessionMode::Single);
}

void Networking::Connect(const std::string& roomID) {
    if (instance)
        instance->SharedModeConnection(roomID, engine::SessionMode::Shared);
}

void Networking::Disconnect() {
    if (instance)
        instance->TryDisconnect();
}

void Networking::TryDisconnect() {
    engine::LogError("TryDisconnect");
    // This only asks for the shutdown. The state change, the events and the clearing of the player
    // list follow in OnConnectionStatusUpdate once the launcher reports Disconnected. Before the
    // session object exists the call has no effect.
    if (SessionManager* current = Session())
        current->Shutdown(engine::ShutdownReason::Ok);
}

bool Networking::IsConnected() {
    // Being connected means that the session object is known here. A peer that has joined the room
    // but not yet received that object still gets false, whatever launcherState says.
    return instance && Session();
}

bool Networking::OfflineOrSingle() {
    // gameMode is the mode last asked for, so the answer holds from the moment of launching,
    // before a session exists.
    return !MultiplayerInitVoxel::UseMultiplayer() || gameMode == engine::SessionMode::Single;
}

bool Networking::IsQORVXInitialized() {
    return QORVX::MultiplayerState::isInitialized;
}

// Tries the held launcher, then the one found in the scene or through Instance(), and creates one
// only when both are absent or closing. The result is therefore a launcher that was not closing
// when it was checked.
SessionLauncher& Networking::FindLauncher(bool searchScene) {
    if (!launcher || launcher->IsClosing()) {
        launcher = searchScene ? engine::Scenes::FindComponent<SessionLauncher>() : SessionLauncher::Instance();
        // The search can return the very launcher that was just rejected, so the closing test is
        // repeated.
        if (launcher && launcher->IsClosing())
            launcher = {};
    }
    if (!launcher) {
        auto& object = engine::SceneObject::Create("SessionLauncher");
        // Without this, a scene load would take the launcher away together with the scene it was
        // created in.
        engine::Scenes::KeepAcrossLoads(object);
        launcher = object.AddComponent<SessionLauncher>();
    }
    return *launcher;
}

// Everything that the callbacks read is set before Launch. Initialize comes early because it
// replaces the player manager, so players of the new session land in the new list. Clearing
// wasMaster makes this peer start the session as one that was not master at the last check.
void Networking::SharedModeConnection(const std::string& roomID, engine::SessionMode mode) {
    givingUpMaster = false;
    Initialize();
    gameMode = mode;
    NetworkPlayer::wasMaster = false;
    engine::LogError("SharedModeConnection 0, room {}", roomID);
    SessionLauncher& chosen = FindLauncher(false);
    engine::LogError("SharedModeConnection 1");
    // The launcher may keep the callbacks longer than this object lives, so each one holds a
    // reference and tests it before calling.
    engine::Ref<Networking> self(this);
    chosen.Launch(
        mode, roomID, SessionProperties("Race"),
        [self](engine::Session* runner, SessionLauncher::ConnectionStatus status, const std::string& reason) {
            if (self)
                self->OnConnectionStatusUpdate(runner, status, reason);
        },
        [self](engine::Session& runner) {
            if (self)
                self->OnSessionStart(runner);
        },
        [self](engine::Session& runner, engine::PlayerRef player) {
            if (self)
                self->OnSpawnPlayer(runner, player);
        },
        [self](engine::Session& runner, engine::PlayerRef player) {
            if (self)
                self->OnDespawnPlayer(runner, player);
        });
}

// Folds the launcher's statuses into fewer states. Starting from NotConnected, the run Connecting,
// Connected, Loading, Loaded becomes InLobby, InRoom, InRoom, InGame, so listeners hear three
// changes for four statuses. Whatever is not listed, such as Failed, counts as NotConnected.
ConnectionStatus Networking::ToLegacyStatus(SessionLauncher::ConnectionStatus status) {
    using Status = SessionLauncher::ConnectionStatus;
    switch (status) {
    case Status::Connecting: return ConnectionStatus::InLobby;
    case Status::Connected:
    case Status::Loading: return ConnectionStatus::InRoom;
    case Status::Loaded: return ConnectionStatus::InGame;
    default: return ConnectionStatus::NotConnected;
    }
}

void Networking::OnConnectionStatusUpdate(engine::Session* /*runner*/, SessionLauncher::ConnectionStatus status,
                                          const std::string& reason) {
    engine::LogInfo("Connection status {}", engine::EnumName(status));
    // This test guards only the stored states and the change event. The handling of Disconnected
    // below stands outside it and runs for each such report, even a repeated one.
    if (status != launcherState) {
        launcherState = status;
        const ConnectionStatus legacy = ToLegacyStatus(status);
        if (legacy != legacyState) {
            // The new state is stored before the event is raised, so a handler that reads
            // legacyState already sees it, while the old one travels as the argument.
            const ConnectionStatus old = std::exchange(legacyState, legacy);
            ConnectionStateChangedEvent.Raise(old, legacy);
        }
    }
    if (status == SessionLauncher::ConnectionStatus::Disconnected) {
        engine::LogInfo("Disconnected!{}", reason);
        // A connection can also end without TryDisconnect, and then the session object may still
        // be there and has to be shut down here.
        if (SessionManager* current = Session())
            current->Shutdown(engine::ShutdownReason::Ok);
        // The pending start is cancelled first, then the listeners are told, and the player list
        // is reset last so that handlers can still look players up.
        DisconnectedEvent(reason);
        Disconnected.Raise(reason);
        DisconectedEvent.Raise();
        if (playerManager)
            playerManager->Reset();
    } else if (status == SessionLauncher::ConnectionStatus::Failed) {
        // A failure raises no disconnection event and leaves the player list as it is. Listeners
        // notice it through the change to NotConnected, if the state was a different one before.
        engine::LogInfo("Error!{}", reason);
    }
}

void Networking::DisconnectedEvent(const std::string& /*reason*/) {
    engine::LogInfo("### DisconnectedEvent");
    // Neither a handover of the master role nor a waiting start may carry over into the next
    // connection.
    givingUpMaster = false;
    MultiplayerInitVoxel::CancelPendingStart();
}

void Networking::OnSessionStart(engine::Session& runner) {
    // One session object per room: in a shared session only its master spawns it, whatever the gameplay type says
    // yet, and the others receive that one.
    if ((!runner.IsServer() && !runner.IsMasterClient()) || Session())
        return;
    engine::LogError("#### OnSessionStart");
    engine::Ref<Networking> self(this);
    TrySpawn<SessionManager>(
        SessionTemplate, {}, engine::Quaternion(1, 0, 0, 0), {}, [self, &runner](engine::SessionObject& object) {
            engine::LogError("#### InitSession");
            object.GetTransform().SetParent(engine::Ref<engine::Transform>(&runner.GetTransform()));
            // Session() is what the check at the top tests, so storing the component here keeps a
            // second start from spawning another object.
            if (self)
                self->session = object.Object().GetComponent<SessionManager>();
        });
}

void Networking::OnSpawnPlayer(engine::Session& runner, engine::PlayerRef player) {
    engine::LogError(" ############## Spawning player {}", player.ToString());
    // A missing template ends here with an error in the log, before anything is spawned or
    // announced.
    if (!engine::Resources::LoadTemplate(PlayerTemplate)) {
        Velmoran::Log::ErrorFormat("Can't load prefab at path: {0}", PlayerTemplate);
        return;
    }
    const engine::Ref<engine::SessionObject> object = runner.Spawn(
        PlayerTemplate, {}, engine::Quaternion(1, 0, 0, 0), player, [&runner](engine::SessionObject& spawned) {
            spawned.GetTransform().SetParent(engine::Ref<engine::Transform>(&runner.GetTransform()));
            // The parent is set before the listeners hear of the player, so they receive an object
            // that already has its place under the runner.
            if (const auto networked = spawned.Object().GetComponent<NetworkPlayer>())
                PlayerConnectedEvent.Raise(*networked);
        });
    // Spawn can return an empty reference, and then no object is bound to the player.
    if (object)
        runner.SetPlayerObject(player, *object);
}

void Networking::OnDespawnPlayer(engine::Session& /*runner*/, engine::PlayerRef player) {
    // In any state past Playing a departure is ignored: the authority stays where it is and no
    // event is raised. Without a match the departure is handled in full.
    if (const auto match = GameManager::Instance();
        match && static_cast<int>(match->State()) > static_cast<int>(GameState::Playing))
        return;
    engine::LogError(" ############## Despawn Player {}", player.ToString());
    NetworkPlayer* found = playerManager ? playerManager->Get(player) : nullptr;
    // Only the holder of the state authority writes a participant's match state, so the master
    // asks for it when the player goes. Otherwise nobody could record the disconnection.
    if (found && IsMaster())
        if (const auto object = found->NetworkObject())
            object->RequestStateAuthority();
    // `found` is null when the list does not know the player, so handlers of this event must
    // accept null. The id is reported in both cases.
    PlayerDisconectedEvent.Raise(found);
    PlayerLeftRoom.Raise(static_cast<int>(player.id));
}

// --- Region search ----------------------------------------------------------------------------------------------

void Networking::ConnectFindRegion() {
    if (!instance)
        return;
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    // The room name is the millisecond within the current second, 0 to 999: a clock reading of
    // 12345678 ms gives room "678". This spreads simultaneous searches over a thousand rooms.
    const auto millisecond = std::chrono::duration_cast<std::chrono::milliseconds>(now).count() % 1000;
    engine::LogError("ConnectFindRegion 0 ");
    // The search hands the launcher its own callbacks, which bypass OnConnectionStatusUpdate, so
    // launcherState and the connection events are untouched by it.
    SessionLauncher& chosen = instance->FindLauncher(true);
    engine::LogError("ConnectFindRegion 1");
    // Clearing the old result keeps it from being taken for this search's answer. testingRegions
    // has to be true before Launch, because the status callback and DisconnectFindRegion both do
    // nothing without it.
    bestRegion.clear();
    testingRegions = true;
    engine::Ref<Networking> self(instance);
    // Two players who search at the same millisecond share the room; only its master is told that the session
    // started, so the other learns the region from its connection, or would wait out the whole search.
    chosen.Launch(
        engine::SessionMode::Shared, std::to_string(millisecond), SessionProperties("FindRegion"),
        [self](engine::Session* runner, SessionLauncher::ConnectionStatus status, const std::string&) {
            if (self && runner && status == SessionLauncher::ConnectionStatus::Connected && testingRegions)
                self->OnRegionSessionStart(*runner);
        },
        [self](engine::Session& runner) {
            if (self)
                self->OnRegionSessionStart(runner);
        },
        [](engine::Session&, engine::PlayerRef) {}, [](engine::Session&, engine::PlayerRef) {});
}

void Networking::OnRegionSessionStart(engine::Session& runner) {
    // The region is read before the shutdown, while the session is certainly still there to
    // answer. On the master both callbacks can lead here; the second visit writes the region again
    // and ends at the testingRegions check.
    bestRegion = runner.Region();
    engine::LogError("BEEEST REGION {}", bestRegion);
    DisconnectFindRegion();
}

void Networking::DisconnectFindRegion() {
    if (!testingRegions)
        return;
    // Cleared before the shutdown, so that a status reported during it cannot set off a second
    // one.
    testingRegions = false;
    if (instance && instance->launcher)
        if (engine::Session* runner = instance->launcher->Runner())
            runner->Shutdown(engine::ShutdownReason::Ok);
}

// --- Master client ----------------------------------------------------------------------------------------------

bool Networking::IsMaster() {
    // Answers true unless a running session says otherwise: in single mode, without an instance,
    // and before the session object or its runner exists. Code reserved for the master therefore
    // also runs on a device that is not connected yet.
    if (gameMode == engine::SessionMode::Single || !instance)
        return true;
    SessionManager* current = Session();
    engine::Session* runner = current ? current->GetSession() : nullptr;
    return !runner || runner->IsMasterClient();
}

// Passes the role to the first listed player who is neither finished, disconnected nor this
// device's own. Without such a player the role stays here and givingUpMaster is not set.
void Networking::GiveUpMaster() {
    if (!IsMaster() || !instance || !instance->playerManager)
        return;
    SessionManager* current = Session();
    engine::Session* runner = current ? current->GetSession() : nullptr;
    if (!runner)
        return;
    for (const auto& player : instance->playerManager->AllPlayers()) {
        // A bot that this device held when it spawned is skipped too, because its Player() is the
        // local player.
        if (!player || player->IsFinished() || player->Player() == runner->LocalPlayer())
            continue;
        // Marked before the request, so that code reacting to the change of master can already
        // tell it was intended. SharedModeConnection and DisconnectedEvent clear the mark.
        givingUpMaster = true;
        runner->SetMasterClient(player->Player());
        return;
    }
}

// --- Players ----------------------------------------------------------------------------------------------------

PlayerManager* Networking::Players() {
    return instance ? instance->playerManager.get() : nullptr;
}

int Networking::PlayerCount() {
    const PlayerManager* players = Players();
    // This is the size of the whole list, so bots in it count as well, unlike in realPlayerCount.
    return players ? static_cast<int>(players->AllPlayers().size()) : 0;
}

void Networking::StartGame() {
    // Counted afresh at each start and not adjusted when players leave later. Two humans and three
    // bots in the list give 2 here, while PlayerCount gives 5.
    realPlayerCount = 0;
    if (const PlayerManager* players = Players())
        for (const auto& player : players->AllPlayers())
            if (player && !player->AI.Get())
                ++realPlayerCount;
    engine::LogError("REAL PLAYER COUNT : {}", realPlayerCount);
}

void Networking::ResendSetups() {
    if (PlayerManager* players = Players())
        players->ResendSetups();
}

int Networking::myID() {
    // Local outlives its object's despawn until the player list is reset, so the id can still be
    // read in between. 0 means that there is no local player.
    return NetworkPlayer::Local ? NetworkPlayer::Local->PlayerId() : 0;
}

// --- Match ------------------------------------------------------------------------------------------------------

void Networking::PlayGame() {
    if (SessionManager* current = Session())
        current->LoadGame();
}

float Networking::timestamp() {
    const SessionManager* current = instance ? Session() : nullptr;
    // 0 stands for a missing session object as well as for a session that has just begun.
    return current ? current->SessionTime() : 0.f;
}

SessionManager* Networking::Session() {
    if (!instance)
        return nullptr;
    // Null both without an instance and without a session object, so one check by the caller
    // covers the two cases.
    return instance->session.Get();
}

void Networking::SetSession(SessionManager& current) {
    // OnSessionStart stores only an object spawned on this device. A peer that receives the
    // session object from the master needs this call, or IsConnected would stay false.
    if (instance)
        instance->session = &current;
}

// --- Messages ---------------------------------------------------------------------------------------------------

void Networking::ShortMessage(NetworkTargets targets, int code) {
    engine::LogError("SendMessage {} // {} // frame {}", TargetName(targets), code, engine::Time::FrameCount());
    const engine::Ref<NetworkPlayer> local = NetworkPlayer::Local;
    // The call travels on the local player's object. Since Local is kept after the despawn, a set
    // reference is not enough and IsSpawned is tested too. A message that cannot go out is
    // dropped, not queued.
    if (!local || !local->IsSpawned())
        return;
    if (targets == NetworkTargets::All)
        local->RpcShortMessage(code);
    else
        local->RpcShortMessageToOthers(code);
}

void Networking::SendMessage(NetworkTargets targets, int code, const MessageValue& value1, const MessageValue& value2,
                             const MessageValue& value3) {
    engine::LogError("BROKEN SendMessage {} // {}", TargetName(targets), code);
    // This route uses the session object, so it needs no local player. Without a session the
    // message is dropped.
    SessionManager* current = Session();
    if (!current)
        return;
    if (targets == NetworkTargets::All)
        current->RpcSendMessage(code, value1, value2, value3);
    else
        current->RpcSendMessageToOthers(code, value1, value2, value3);
}

bool Networking::SetRoomProperty(const std::string& key, const std::string& /*value*/) {
    engine::LogError("SetRoomProperty {}", key);
    return true;
}

std::optional<std::string> Networking::GetRoomProperty(const std::string& key) {
    engine::LogError("GetRoomProperty {}", key);
    return std::nullopt;
}

// --- Spawning ---------------------------------------------------------------------------------------------------

engine::Ref<engine::SessionObject> Networking::Spawn(std::string_view path, engine::Vector3 position,
                                                     engine::Quaternion rotation,
                                                     const std::function<void(engine::SessionObject&)>& beforeSpawn) {
    // Unlike FindLauncher, this never creates a launcher, since a new one would have no session to
    // spawn into. Each failure returns an empty reference, which the caller has to test.
    if (!launcher || launcher->IsClosing())
        return {};
    if (!engine::Resources::LoadTemplate(path)) {
        Velmoran::Log::ErrorFormat("Can't load prefab at path: '{0}'", path);
        return {};
    }
    return launcher->Spawn(path, position, rotation, false, beforeSpawn);
}

void Networking::LogMissingComponent(std::string_view typeName) {
    engine::LogError("FAILED TO GET {}", typeName);
}

void Networking::Describe(engine::TypeBuilder<Networking>& type) {
    type.Name("Holdvane.Multiplayer.Networking");
    type.Base<Velmoran::DelayedCoreModule>();
    type.Command("InitSingle", &Networking::InitSingle);
    type.Command("Disconnect", &Networking::Disconnect);
    type.Command("IsConnected", &Networking::IsConnected);
    type.Command("IsMaster", &Networking::IsMaster);
    type.Command("PlayerCount", &Networking::PlayerCount);
    type.Command("RealPlayerCount", &Networking::RealPlayerCount);
    type.Command("BotPlayerCount", &Networking::BotPlayerCount);
    type.Command("connectionState", &Networking::connectionState);
    // The plus sign turns the lambda into a plain function pointer, the same form as the static
    // functions registered above. This command and the two after it read the session's runner and
    // answer 0 or an empty string without one, so they can be called at any time.
    type.Command(
        "RoomTime", +[]() -> double {
            SessionManager* current = Session();
            engine::Session* runner = current ? current->GetSession() : nullptr;
            return runner ? runner->SimulationTime() : 0.0;
        });
    type.Command(
        "BytesSent", +[]() -> double {
            SessionManager* current = Session();
            engine::Session* runner = current ? current->GetSession() : nullptr;
            return runner ? static_cast<double>(runner->BytesSent()) : 0.0;
        });
    type.Command(
        "RoomName", +[]() -> std::string {
            SessionManager* current = Session();
            engine::Session* runner = current ? current->GetSession() : nullptr;
            return runner ? runner->RoomName() : std::string();
        });
}

void Describe(engine::TypeBuilder<ConnectionStatus>& type) {
    type.Name("Holdvane.ConnectionStatus");
    type.Value("NotConnected", ConnectionStatus::NotConnected)
        .Value("InLobby", ConnectionStatus::InLobby)
        .Value("InRoom", ConnectionStatus::InRoom)
        .Value("InGame", ConnectionStatus::InGame)
        .Value("Pinging", ConnectionStatus::Pinging);
}

void Describe(engine::TypeBuilder<NetworkTargets>& type) {
    type.Name("Holdvane.NetworkTargets");
    type.Value("Others", NetworkTargets::Others).Value("All", NetworkTargets::All);
}

} // namespace holdvane
