#pragma once

#include "engine/core/event.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/math/vector.h"
#include "foundation/modules/delayed_core_module.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
template <class T>
class TypeBuilder;
class Camera;
class Transform;
} // namespace engine

namespace holdvane {

class CarSequence;
class GameManager;
class ICameraController;
class MultiplayerCarControllerVoxel;
class MultiplayerSpawnPointVoxel;
class NetworkPlayer;
enum class ConnectionStatus : std::int32_t;
class PlayerEntity;
class PlayerGameplayProperties;
class TeamEntity;

enum class MultiplayerLoadingState : std::int32_t { Lobby = 0, Loading = 1, GameStarted = 2 };
enum class ConnectionType : std::int32_t { Online = 0, Wifi = 1, Bluetooth = 2 };
void Describe(engine::TypeBuilder<ConnectionType>& type);

/// The match's static side: who takes part and which cars they drive, where cars start and are put back, and how a
/// match starts on every peer. A battle against bots and an online room use the same registry; where they differ, the
/// gameplay type decides. Its one instance is a game module, which wires it to the match managers. Main thread.
class MultiplayerInitVoxel : public Velmoran::DelayedCoreModule {
public:
    using CarRef = engine::Ref<MultiplayerCarControllerVoxel>;
    /// The name of the local player's spawned car, whichever car it is, by which scenarios and tools find it.
    static constexpr std::string_view PlayerCarName = "PlayerCar";
    /// The name of the local player's other cars of the line-up while they wait for their turn or once lost, so that
    /// only the car that drives goes by `PlayerCarName`.
    static constexpr std::string_view WaitingCarName = "PlayerCarWaiting";
    static constexpr std::string_view LostCarName = "PlayerCarLost";
    /// m above its spawn point where a line-up's car waits for its turn, and between two waiting cars.
    static constexpr float standbyHeight = 3000;
    static constexpr float standbySpacing = 20;
    /// Where the car at `index` of a line-up is made: the first on its spawn point, the later ones waiting far above
    /// it until their turn, so that they neither stand on the first nor burst apart with it.
    static engine::Vector3 LineUpPosition(const engine::Vector3& spawn, int index) {
        return index == 0 ? spawn
                          : spawn + engine::Vector3(0, standbyHeight + standbySpacing * static_cast<float>(index), 0);
    }

    // --- Registry -------------------------------------------------------------------------------------------------

    /// The gameplay type is Multiplayer; battles against bots in the session's single mode included.
    static bool UseMultiplayer();
    /// Not online, or fewer than two real players in the session.
    static bool PlayerIsAlone();

    /// Lists the car and finds or makes its participant; a car already listed is ignored. Raises
    /// `OnEntityRegistered` for a new participant, `OnNewCarRegistered`, then the event of the car's kind.
    static void RegisterCar(MultiplayerCarControllerVoxel& car);
    /// Raises `OnCarUnregistered` while the car is still listed, then removes it; the participant keeps it.
    static void UnregisterCar(MultiplayerCarControllerVoxel& car);
    /// Activates the new car and raises `OnNewCarAssigned`; nothing without a new car.
    static void NewCarAssigned(PlayerEntity& entity, CarRef oldCar, CarRef newCar);
    static void RemoveCarFromEntity(MultiplayerCarControllerVoxel& car);
    /// Empties the participants, cars and teams, and forgets the local participant.
    static void ClearEntities();

    static std::shared_ptr<PlayerEntity> GetEntity(int entityID);
    static std::shared_ptr<PlayerEntity> GetLocalEntity() { return GetEntity(localEntityID); }
    static CarRef GetCar(int viewID);
    /// The local participant's current car; without one, the registered car `localCarViewID`.
    static CarRef GetLocalCar();
    static CarRef GetCurrentLocalCar();
    static PlayerGameplayProperties* GetLocalPlayersProperties();
    static PlayerGameplayProperties* GetCarProperties(int viewID);
    static int GetLocalPlayersEntityID() { return localEntityID; }
    /// -1 without a local participant.
    static int GetLocalPlayersTeamID();
    static int GetLocalCarViewID() { return localCarViewID; }
    static std::vector<int> GetAllEntityIDs();
    static int EntityCount() { return static_cast<int>(PlayerEntities.size()); }
    /// Match cars in the scenes that are active and alive, registered or not: one per participant in play.
    static int LiveCarCount();
    /// The spawn points registered now.
    static int SpawnPointCount();
    /// One line per participant in id order, "id lives place car x y z speed resetting" with its current car's id,
    /// position (to 0.1 m), ground speed (m/s) and 1 while the car is being reset (put back on a spawn point, where
    /// its copies follow it a moment later), so that the peers of a match can be compared.
    static std::string MatchSummary();
    /// "entity name;" for every participant, by entity id: the names that the end screen shows.
    static std::string ParticipantNames();
    /// "id remote x y z;" per participant in id order: where its current car is drawn (to the millimetre), and 1 for
    /// a car that another peer simulates, so that the smoothness of remote cars can be followed frame by frame.
    static std::string CarPoses();
    /// "solid digest": how many voxels of the arena's map are solid, and a digest of which, so that the peers of a
    /// match can compare their craters; "none" without a map.
    static std::string MapSummary();
    /// "x y z0-z1 z2-z3;" for each row of the map along z that holds a solid voxel: its solid runs, each from its
    /// first voxel to the one past its last, so that the peers can tell voxel by voxel where their maps differ;
    /// "none" without a map.
    static std::string MapSolidRuns();
    /// Distinct, in order of first appearance.
    static std::vector<int> GetAllTeamIDs();
    static std::vector<std::shared_ptr<PlayerEntity>> GetAllTeamEntities(int teamID);
    /// Participant by participant, each in registration order.
    static std::vector<int> GetAllCarIDs();
    static int GetEntityIDFromCarID(int carID);
    static int GetTeamIDFromCarID(int carID);
    static std::shared_ptr<TeamEntity> GetTeamEntityFromCarID(int carID);
    static std::shared_ptr<PlayerEntity> GetEntityFromCarID(int carID);
    /// The participant's own list; null for an unknown participant.
    static const std::vector<int>* GetAllEntityCarIDs(int entityID);
    static std::vector<int> GetAllTeamCarIDs(int teamID);
    /// The car's position in `cars`; 0 when it is not listed.
    static int GetCarsRoomID(int viewID);
    /// Empty for an unknown participant.
    static std::string EntityToQORVXid(int entityID);
    static std::string EntityToQORVXName(int entityID);

    /// The session counts at least one bot among its players.
    static bool DoBotsExist();
    /// Players' names are no longer looked up by view id: "Player" and the id, with an error.
    static std::string GetPlayerName(int id);

    /// Runs `action` now with the local car, or once at the next registration of the local player's car.
    static void GetLocalCarNowOrWhenRegisters(std::function<void(MultiplayerCarControllerVoxel&)> action);

    static const std::string& QORVXPlayerID() { return qorvxPlayerID; }
    static const std::string& QORVXRoomID() { return qorvxRoomID; }
    static bool QORVXGame() { return qorvxGame; }
    static void SetQORVXPlayerID(std::string id) { qorvxPlayerID = std::move(id); }
    static void SetQORVXRoomID(std::string id) { qorvxRoomID = std::move(id); }
    /// Off empties both ids.
    static void SetQORVXGame(bool value);

    static constexpr std::string_view QORVXBotPrefix = "__BOT_";
    /// The named random stream whose seed shuffles the bots' names of an online match.
    static constexpr std::string_view BotNamesStream = "BotNames";

    /// Participants in order of creation. Shared records: cars point back to theirs.
    static inline std::vector<std::shared_ptr<PlayerEntity>> PlayerEntities;
    /// Registered cars in order of registration.
    static inline std::vector<CarRef> cars;
    static inline int localEntityID = -1;
    static inline int localCarViewID = -1;

    static inline engine::Event<PlayerEntity&> OnEntityRegistered;
    static inline engine::Event<MultiplayerCarControllerVoxel&> OnNewCarRegistered;
    /// Participant, old car (may be null), new car.
    static inline engine::Event<PlayerEntity&, CarRef, CarRef> OnNewCarAssigned;
    static inline engine::Event<MultiplayerCarControllerVoxel&> OnLocalPlayerCarRegistered;
    static inline engine::Event<MultiplayerCarControllerVoxel&> OnRemotePlayerCarRegistered;
    static inline engine::Event<MultiplayerCarControllerVoxel&> OnLocalBotCarRegistered;
    static inline engine::Event<MultiplayerCarControllerVoxel&> OnCarUnregistered;
    static inline engine::Event<MultiplayerCarControllerVoxel&> OnLocalCarUnregistered;
    static inline engine::Event<> DespawningCar;
    static inline engine::Event<> LocalPlayerSpawned;
    static inline engine::Event<> OnSpawnBots;
    /// The match may start: the start lights begin.
    static inline engine::Event<> MultiplayerGameReady;
    static inline engine::Event<> GameRestart;
    static inline engine::Event<> LevelLoaded;
    static inline engine::Event<> GameFinished;

    // --- Spawn points ---------------------------------------------------------------------------------------------

    /// Once per point.
    static void RegisterSpawnPoint(MultiplayerSpawnPointVoxel& point);
    static void UnregisterSpawnPoint(MultiplayerSpawnPointVoxel& point);
    /// By the points' own index, stably; shuffled for a solo player outside challenges once the tutorial is done.
    static void SortSpawnPoints();
    /// Online the point carrying `index` (the first point when none does); alone the point at list position `index`.
    /// Null without points or for a position out of range.
    static engine::Ref<MultiplayerSpawnPointVoxel> GetSpawnPoint(int index);
    /// Where a reset puts the car: its bound point, else the next dynamic point, else the waypoint before the current
    /// one in a race, else the next spawn point in rotation. Null, logged, without any spawn point.
    static engine::Ref<engine::Transform> FindUnusedSpawnPoint(MultiplayerCarControllerVoxel& car);
    /// Whether a car other than `except` stands within a car's length of the position: a wrecked one that still lies
    /// there as well as a live one.
    static bool CarStandsAt(const engine::Vector3& position, const MultiplayerCarControllerVoxel& except);
    /// Where on the reset point the car is put. A race gate is as wide as the road, and every car that passed it
    /// last comes back to it: the car goes to its middle, or else to the nearest spot across its opening where no
    /// car stands (the car itself neither, as a reset that leaves a stuck car where it stands frees nothing) and
    /// whose ground, from the nose to the tail of a car put there, has not been broken away below the gate's foot.
    /// A start point is treated the same way, across two spots to either side of it, as the cars leaving a grid
    /// tear its lawn up: its ground is the highest found across it, and where every spot is taken or sunk the car
    /// keeps to the point itself. Any other point (a level's own respawn points) is used as it stands.
    static engine::Vector3 ResetSpot(const engine::Transform& point, const MultiplayerCarControllerVoxel& car);
    /// Duplicates are allowed. `clearPrevious` is not read: the caller clears the points itself when it wants them
    /// gone.
    static void NewDynamicRespawnPoint(engine::Ref<engine::Transform> point, bool clearPrevious = false);
    static void RemoveDynamicRespawnPoint(const engine::Ref<engine::Transform>& point);
    static void ClearDynamicRespawnPoints();

    /// True without a player camera; otherwise true when the position lies behind the camera, more than a tenth of
    /// the viewport beyond any of its four edges, or farther than `maxDistance`.
    static bool IsPositionOutsidePlayersViewport(const engine::Vector3& position, float maxDistance);
    /// From the player camera's position; 99999 without one.
    static float DistanceFromCamera(const engine::Vector3& position);

    static inline std::vector<engine::Ref<MultiplayerSpawnPointVoxel>> spawnPoints;
    static inline std::vector<engine::Ref<engine::Transform>> dynamicSpawnPoints;
    static inline int lastPointUsed = 0;
    static inline int lastDynamicPointUsed = 0;
    /// The player camera of the match; none outside one.
    static inline engine::Ref<engine::Camera> GameplayCamera;
    /// What moves that camera; the car reset turns it off while the screen is faded.
    static inline engine::Ref<ICameraController> GameplayCameraController;

    /// The name whose resolution proves that online play is reachable: the host of the relay that sessions go
    /// through (the one given at launch, else the default region's).
    static std::string ConnectionCheckHost();

    /// True without a test while the first-run tutorial is unfinished, while the disconnected state ignores checks,
    /// when no connection is required remotely, or with the connection feature off; otherwise whether the check
    /// host resolves (on the calling thread). A failure marks the app disconnected, keeps `onReconnected` for the
    /// next return to the menu and logs the reason.
    static bool ValidateConnection(std::function<void()> onReconnected = {});
    /// The same, and a failure switches the app to the disconnected state.
    static bool ValidateConnectionWithAutoUnload(std::function<void()> onReconnected = {});

    // --- Start of a match -----------------------------------------------------------------------------------------

    /// Subscribes to the match managers as they appear.
    void Initialize() override;
    void Deinitialize() override;
    /// On the master only: writes the rules into the session, gives every player its spawn index, sets the bot
    /// count and launches the level of the gameplay settings on every peer with one seed and tier.
    /// A developer's launch of the level for everyone; nothing in the game calls it.
    static void StartCustomGame();
    static void LaunchGameSceneForEveryone();
    /// Loading starts on this device: re-arms the start for a new launch, seeds the match and loads its level.
    static void LoadScene(int tier, int seed);
    /// On the master, while loading: starts the match once every human player has loaded.
    static void CheckIfAllPlayersLoadedTheScene();
    /// The start message goes to everybody a second later.
    static void ForceGameStart();
    static void StartGameForEveryone();
    /// A short message reached this device. The start and the lobby's close are obeyed from the master only.
    static void HandleShortMessageReceived(int code, bool fromMaster);
    /// Starts the match on this device: at once when loaded, else as soon as loading ends. Ignored in the lobby and
    /// once the match has started.
    static void StartGame();
    /// This device has loaded the level; a start that arrived meanwhile goes ahead now.
    static void SignalGameSceneLoaded();
    /// Raises `MultiplayerGameReady`; the match manager calls it in single player when loading has finished.
    static void OnMultiplayerGameReady();
    /// Raise `GameRestart`, `LevelLoaded` and `GameFinished`; the match manager calls them as a match restarts in
    /// place, once its level has loaded, and as it ends.
    static void OnGameRestart();
    static void OnLevelLoaded();
    static void OnGameFinished();
    /// The match's league tier online; the player's own league otherwise.
    static int GetGameplayTier();
    /// The session ended or was launched again: pending start calls are dropped.
    static void CancelPendingStart();

    // --- Cars of this device ---------------------------------------------------------------------------------------

    /// The cars the local player takes into the match: the chosen vehicle, at its first car.
    static std::shared_ptr<CarSequence> PreparePlayerCarSequence();
    /// Spawns the local player's cars on the player's spawn point (the origin without one), then asks for bots.
    static void SpawnPlayerCar();
    /// One car of the player's sequence from "Prefabs/PerLevel/Vehicles/<name>/Normal/Car"; null, logged, when the
    /// template does not load.
    static CarRef InstantiateCar(const std::string& carName, engine::Ref<engine::Transform> spawnPoint, int index,
                                 std::shared_ptr<CarSequence> sequence);
    /// Raises `OnSpawnBots`; the bot spawner decides what comes.
    static void SpawnBots() { OnSpawnBots.Raise(); }
    /// Bots take part, or the level asks for a navigation mesh with its parameter "BuildNavMesh".
    static bool ShouldBuildNavMesh();

    /// Once loading has finished: each local participant's current car is assigned, its other cars hidden.
    static void ActivateAllLocalCars();
    /// At green: every participant's current car may be driven.
    static void EnableAllPlayersControls();
    static void DisableAllPlayersControls();
    /// The normal end of a match: every car stops where it is, wheels on.
    static void DeactivateAllCarsOnGameFinished();
    /// The end screen is about to show: the cars simulated here are hidden.
    static void DisableAllCarsOnGameHidden();
    /// Destroys the player's car objects, after `DespawningCar`.
    static void DespawnPlayerCar();
    /// After a level: a single-player registry is emptied, and the local car forgotten.
    static void ClearData();
    /// The player gives up the current car, while playing with a life left.
    static void KillYourself();
    /// Puts the local car back on a spawn point, while playing with the car alive.
    static void ResetLocalCarToSpawnPoint();
    /// Online, once the local player's result is decided: the match ends for this device, behind the fade and the
    /// background window when there are those. Nothing in the game calls it.
    static void LeaveEarly();
    /// Remeshes the car's body once it is there and switched on; the car controller runs it when it activates a car.
    static engine::Routine DelayedRebuild(engine::Ref<MultiplayerCarControllerVoxel> car);

    // --- Connection watch -----------------------------------------------------------------------------------------

    /// Joins the shared session `roomID`.
    static void Connect(const std::string& roomID = {});
    /// Gives up a search for a game under way.
    static void CancelConnecting();
    /// Leaves the lobby or the room that the session is in.
    static void LeaveLobby();
    /// The player ends the session: the moment is noted, so that the loss that follows shows no window.
    static void Disconnect();

    /// Offline and in the session's single mode always; online while the session's settings exist.
    static bool ValidateConnectionState();
    /// At each launch and when the match scene has loaded.
    static void ResetConnectionFlags();
    /// The session was cut because the game stayed too long in the background.
    static bool LostConnectionInBG() { return UseMultiplayer() && connectionLostInBG; }
    static ConnectionType connectionType() { return currentConnectionType; }
    /// Raises `ConnectionTypeChanged` on a real change.
    static void SetConnectionType(ConnectionType type);
    /// The session ended or was lost. Online, a match that was loading or being played pauses, and the disconnected
    /// window shows unless the player ended the session himself a moment ago.
    static void HandleSessionLost();
    /// Reports the league result of a match being played and shows "DisconnectedWindow" over the loading screen.
    static void ShowDisconnectedWindow();
    /// The application went to the background or came back, with the unscaled time since start in seconds.
    static void HandlePause(bool paused, float now);

    /// Seconds in the background after which an online match's session is cut.
    static constexpr float backgroundTimeout = 22;
    static inline bool manuallyDisconnected = false;
    static inline bool searchingForGame = false;
    /// Unscaled seconds since start at the player's last own disconnection; none before one.
    static inline std::optional<float> manualyDisconnectedTime;
    static inline bool connectionLostInBG = false;
    static inline engine::Event<ConnectionType> ConnectionTypeChanged;
    /// Player count and whether this device is the master, after a player came or went.
    static inline engine::Event<int, bool> RoomStateChanged;

    static inline MultiplayerLoadingState LoadingState = MultiplayerLoadingState::Lobby;
    static inline int GameplayTier = 0;
    /// This device has finished loading the running launch.
    static inline bool localSceneLoaded = false;

    static void Describe(engine::TypeBuilder<MultiplayerInitVoxel>& type);

private:
    static void AssignCarToEntity(MultiplayerCarControllerVoxel& car);
    static void LocalPlayerCarRegistered(MultiplayerCarControllerVoxel& car);
    static void HandleInstanceInit(GameManager& manager);
    static void HandleEnginePause(bool paused);
    static void HandleLevelPreload();
    static void HandleShortMessage(int code);
    static void HandleConnectionState(ConnectionStatus old, ConnectionStatus now);
    static void HandlePlayerLeft(NetworkPlayer* player);

    static inline std::string qorvxPlayerID;
    static inline std::string qorvxRoomID;
    static inline bool qorvxGame = false;
    static inline std::vector<std::function<void(MultiplayerCarControllerVoxel&)>> localCarActions;
    static inline bool startPending = false;
    /// Counts launches and session ends, so that a delayed start of an earlier one does nothing.
    static inline int launchCount = 0;
    static inline ConnectionType currentConnectionType = ConnectionType::Online;
    /// When the game last went to the background in this match; none once it came back or a new match began.
    static inline std::optional<float> pauseTime;
};

} // namespace holdvane
