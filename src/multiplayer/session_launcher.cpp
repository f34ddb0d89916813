#include "multiplayer/session_launcher.h"

#include "engine/core/log.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "engine/session/session_object.h"
#include "framework/logging/log.h"
#include "framework/states/state_service.h"
#include "multiplayer/network_car.h"
#include "multiplayer/network_player.h"
#include "multiplayer/networking.h"
#include "multiplayer/session_manager.h"

namespace holdvane {

engine::Ref<SessionLauncher> SessionLauncher::Instance() {
    return instance && !instance->closing ? instance : engine::Ref<SessionLauncher>();
}

void SessionLauncher::OnCreate() {
    instance = this;
}

void SessionLauncher::OnDestroy() {
    if (instance.Get() == this)
        instance = {};
}

void SessionLauncher::Launch(engine::SessionMode mode, std::string sessionName, engine::wire::Properties properties,
                             StatusCallback onConnect, RunnerCallback onSpawnWorld, PlayerCallback onSpawnPlayer,
                             PlayerCallback onDespawnPlayer) {
    connectionCallback = std::move(onConnect);
    spawnWorldCallback = std::move(onSpawnWorld);
    spawnPlayerCallback = std::move(onSpawnPlayer);
    despawnPlayerCallback = std::move(onDespawnPlayer);
    engine::LogError("SessionLauncher.Launch 0");
    Report(ConnectionStatus::Connecting, {});
    engine::Scenes::KeepAcrossLoads(Object());
    if (!runner) {
        runner = Object().AddComponent<engine::Session>();
        runner->Connected.Add(this, &SessionLauncher::HandleConnected);
        runner->ConnectFailed.Add(this, &SessionLauncher::HandleConnectFailed);
        runner->PlayerJoined.Add(this, &SessionLauncher::HandlePlayerJoined);
        runner->PlayerLeft.Add(this, &SessionLauncher::HandlePlayerLeft);
        runner->ShutDown.Add(this, &SessionLauncher::HandleShutdown);
        // On a slow line the master's cars can arrive while this peer still leaves the menu for the match; made then,
        // they would go with the menu's scene.
        runner->HoldArrivalsWhile([] {
            const auto states = Velmoran::States::StateService::Current();
            return states && states->IsSwitchingState();
        });
    }
    engine::LogError("SessionLauncher.Launch 1 ");
    engine::SessionOptions options;
    options.mode = mode;
    options.room = std::move(sessionName);
    options.properties = std::move(properties);
    if (!relays.empty())
        options.regions = relays;
    // Each peer has one player object, and the master the session object and an object for each bot; a car for each
    // slot of a sequence, the master's also for its bots. More from one peer would be players that nobody plays, or
    // cars that never get ready, and would hold up the match for them.
    constexpr std::size_t carsOfOneDriver = NetworkPlayer::SetupSlots;
    options.spawnLimits = {
        {std::string(Networking::PlayerTemplate), 1},
        {std::string(Networking::SessionTemplate), 1},
        {std::string(NetworkAIPlayer::TemplatePath), SessionManager::MaxBots},
        {std::string(NetworkCar::TemplateFolder), carsOfOneDriver * (1 + SessionManager::MaxBots)},
    };
    runner->Start(std::move(options));
    engine::LogError("SessionLauncher.Launch 2 ");
}

engine::Ref<engine::SessionObject>
SessionLauncher::Spawn(std::string_view path, engine::Vector3 position, engine::Quaternion rotation,
                       bool localPlayerInputAuthority, const std::function<void(engine::SessionObject&)>& beforeSpawn) {
    if (!runner)
        return {};
    const engine::PlayerRef input = localPlayerInputAuthority ? runner->LocalPlayer() : engine::PlayerRef{};
    return runner->Spawn(path, position, rotation, input, beforeSpawn);
}

void SessionLauncher::SetRoomOpen(bool state) {
    if (!runner)
        return;
    runner->SetVisible(state);
    runner->SetOpen(state);
}

void SessionLauncher::Report(ConnectionStatus newStatus, const std::string& message) {
    status = newStatus;
    if (connectionCallback)
        connectionCallback(runner.Get(), newStatus, message);
}

void SessionLauncher::InstantiatePlayer(engine::Session& session, engine::PlayerRef player) {
    if (spawnWorldCallback && (session.IsServer() || session.IsMasterClient())) {
        // Once per launch: cleared before the call, which may launch again.
        const RunnerCallback spawnWorld = std::exchange(spawnWorldCallback, {});
        spawnWorld(session);
    }
    if (spawnPlayerCallback)
        spawnPlayerCallback(session, player);
}

void SessionLauncher::HandleConnected() {
    Velmoran::Log::Info("Connected to server");
    if (runner && runner->Mode() == engine::SessionMode::Shared) {
        Velmoran::Log::Info("Shared Mode - Spawning Player");
        InstantiatePlayer(*runner, runner->LocalPlayer());
    }
    Report(ConnectionStatus::Connected, {});
}

void SessionLauncher::HandlePlayerJoined(engine::PlayerRef player) {
    Velmoran::Log::Info("############# OnPlayerJoined ##############");
    if (runner && runner->IsServer())
        InstantiatePlayer(*runner, player);
}

void SessionLauncher::HandlePlayerLeft(engine::PlayerRef player) {
    Velmoran::Log::Info("Player Left");
    if (despawnPlayerCallback && runner)
        despawnPlayerCallback(*runner, player);
    Report(status, "Player Left");
}

void SessionLauncher::HandleConnectFailed(engine::ShutdownReason reason, const std::string& text) {
    Velmoran::Log::InfoFormat("Connect failed {0}", text);
    Report(ConnectionStatus::Failed, std::string(engine::wire::NameOf(reason)));
}

void SessionLauncher::HandleShutdown(engine::ShutdownReason reason) {
    Velmoran::Log::ErrorFormat("OnShutdown {0}", engine::wire::NameOf(reason));
    const std::string message = ShutdownMessage(reason);
    // The next launch makes a new launcher; this one only finishes its report.
    closing = true;
    if (instance.Get() == this)
        instance = {};
    Report(ConnectionStatus::Disconnected, message);
    Velmoran::Log::Info(message);
    // The session has destroyed its networked objects. This object goes with the session at the end of the frame,
    // after the call that shut it down has returned.
    engine::Destroy(engine::Ref<engine::SceneObject>(&Object()));
}

std::string SessionLauncher::ShutdownMessage(engine::ShutdownReason reason) {
    switch (reason) {
    case engine::ShutdownReason::Ok: return "User terminated network session!";
    case engine::ShutdownReason::Error: return "Unknown network error!";
    case engine::ShutdownReason::IncompatibleConfiguration: return "This room already exist in a different game mode!";
    case engine::ShutdownReason::ServerInRoom: return "There is already a server/host in this room";
    case engine::ShutdownReason::DisconnectedByPluginLogic: return "The server plugin terminated network session!";
    default: return std::string(engine::wire::NameOf(reason));
    }
}

void SessionLauncher::Describe(engine::TypeBuilder<SessionLauncher>& type) {
    type.Base<engine::Component>();
    type.Command("Status", &SessionLauncher::Status);
}

void Describe(engine::TypeBuilder<SessionLauncher::ConnectionStatus>& type) {
    type.Name("Holdvane.SessionLauncher.ConnectionStatus");
    using Status = SessionLauncher::ConnectionStatus;
    type.Value("Disconnected", Status::Disconnected)
        .Value("Connecting", Status::Connecting)
        .Value("Failed", Status::Failed)
        .Value("Connected", Status::Connected)
        .Value("Loading", Status::Loading)
        .Value("Loaded", Status::Loaded);
}

} // namespace holdvane
