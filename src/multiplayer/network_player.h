#pragma once

#include "engine/core/event.h"
#include "engine/core/ref.h"
#include "engine/session/session_behaviour.h"
#include "garage/cars/car_gameplay_setup.h"
#include "garage/cars/car_sequence.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace holdvane {

enum class GameState : std::int32_t;
class NetworkCar;

/// The networked object of one match participant: every human player of the session has one, spawned from
/// "Prefabs/Multiplayer/Player", and every bot one of the bot kind (`NetworkAIPlayer`, "Prefabs/Multiplayer/AIPlayer").
/// The peer holding its state authority writes the participant's match state (identity, loading, lives, race
/// progress, place, finish and disconnection) and every peer reads it. It also carries the participant's cars as the
/// other peers must build them, and the calls that keep a match in step: short messages, collections, car switches,
/// power-ups, voxel damage and eliminations. A battle against bots runs it in the session's single mode, where this
/// device holds everything and nothing travels. Main thread.
class NetworkPlayer : public engine::SessionBehaviour {
public:
    NetworkPlayer();
    ~NetworkPlayer() override;

    using SetupBytes = std::array<std::uint8_t, CarGameplaySetup::Size>;
    using SequenceBytes = std::array<std::uint8_t, NetworkedCarSequence::Size>;
    static constexpr int SetupSlots = 4;
    /// The old car's id of a participant's first car assignment.
    static constexpr int FirstAssignment = -999;

    // Replicated state, in the order that every peer declares it.
    engine::Replicated<int> EntityID{this, "EntityID", 0};
    engine::Replicated<bool> AI{this, "AI"};
    engine::Replicated<int> AIType{this, "AIType"};
    /// The game server's player id ("g_" and 16 hexadecimal digits): the room's score report names each player by
    /// it, so it must arrive whole.
    engine::Replicated<std::string> QORVXPlayerID{this, "QORVXPlayerID", "", 64};
    engine::Replicated<std::string> QORVXName{this, "QORVXName", "", 16};
    engine::Replicated<bool> SceneLoaded{this, "SceneLoaded"};
    engine::Replicated<bool> CarsLoaded{this, "CarsLoaded"};
    engine::Replicated<bool> isFinished{this, "isFinished"};
    engine::Replicated<bool> isDisconnected{this, "isDisconnected"};
    engine::Replicated<bool> isMaster{this, "isMaster"};
    engine::Replicated<bool> leftEarly{this, "leftEarly"};
    /// Set from the rules when the participant's cars are brought up.
    engine::Replicated<int> livesLeft{this, "livesLeft"};
    engine::Replicated<bool> unlimitedLives{this, "unlimitedLives"};
    engine::Replicated<float> gameProgress{this, "gameProgress"};
    engine::Replicated<int> placement{this, "placement"};
    engine::Replicated<int> currentWaypoint{this, "currentWaypoint"};
    engine::Replicated<int> currentLap{this, "currentLap"};
    engine::Replicated<int> totalWaypoints{this, "totalWaypoints"};
    engine::Replicated<int> totalLaps{this, "totalLaps"};
    engine::Replicated<bool> raceFinished{this, "raceFinished"};
    engine::Replicated<int> AssignedSpawnIndex{this, "AssignedSpawnIndex"};
    engine::Replicated<float> RaceStartTime{this, "RaceStartTime"};
    engine::Replicated<float> RaceCompletedTime{this, "RaceCompletedTime"};
    engine::Replicated<engine::SessionObjectRef> Car{this, "Car"};

    /// Finished, or gone from the session.
    bool IsFinished() const { return isFinished || isDisconnected; }
    /// The player's place among the session's humans ordered by object id: where its cars start. 0 without a
    /// player list.
    int SpawnIndex() const;

    /// Builds the local player's car records from the cars it takes into the match and sends them to the others.
    void InitCarSettings();
    /// Stores the participant's sequence and its four records, marks them complete and sends them on.
    void SetSetups(const NetworkedCarSequence& sequence, const CarGameplaySetup& car0, const CarGameplaySetup& car1,
                   const CarGameplaySetup& car2, const CarGameplaySetup& car3);
    /// Once per car, when the car first knows its owner.
    void AddCar(NetworkCar& car);
    /// Whether `car` may register with the match now. The owner's cars register one after the other, ordered by
    /// their object ids, so that every peer lists them alike; false until all the sequence's cars are known.
    bool CanRegister(const NetworkCar& car);

    /// A power-up event of a car that this device controls reaches the other peers; before the start lights it
    /// waits for them, in order.
    void PowerUpApply(int playerID, const std::string& powerID, bool apply);
    void PowerUpUse(int playerID, const std::string& powerID, bool used);

    // The participant's cars as other peers build them.
    const std::shared_ptr<CarSequence>& Sequence() const { return sequence; }
    const std::array<CarGameplaySetup, SetupSlots>& Setups() const { return setups; }
    bool SetupsInitialized() const { return setupsInitialized; }
    /// In the order they became known; sorted once all are known.
    const std::vector<engine::Ref<NetworkCar>>& Cars() const { return cars; }

    /// The state authority when the object spawned.
    engine::PlayerRef Player() const { return player; }
    int PlayerId() const { return static_cast<int>(player.id); }

    /// The local human player's object; kept after it despawns, until the player list is reset.
    static engine::Ref<NetworkPlayer> Local;
    /// This peer was the master client at the last check.
    static inline bool wasMaster = false;

    engine::Event<> OnDisconnected;
    /// The holder of the object changed (raised on every peer that is told).
    engine::Event<> StateAuthorityChanged;
    engine::Event<int> onMessageRecived;

    // Remote calls, in the order that every peer declares them.
    engine::RemoteCall<int> RpcShortMessage;
    engine::RemoteCall<int> RpcShortMessageToOthers;
    engine::RemoteCall<int, std::string, int> RpcCarCollection;
    engine::RemoteCall<int, int, int> RpcNewCarAssigned;
    engine::RemoteCall<int, std::string, bool> RpcPowerUpApply;
    engine::RemoteCall<int, std::string, bool> RpcPowerUpUse;
    engine::RemoteCall<engine::Vector3, std::int16_t> RpcMapDamage;
    engine::RemoteCall<engine::Vector3, std::int16_t> RpcMapDamageBC;
    engine::RemoteCall<engine::Vector3, std::int16_t, std::string, int> RpcPropDamage;
    engine::RemoteCall<SequenceBytes> RpcSetSequence;
    engine::RemoteCall<int, SetupBytes> RpcSetCarSetup;
    engine::RemoteCall<> RpcSendSetups;
    engine::RemoteCall<int> RpcPlayerFinished;

    static void Describe(engine::TypeBuilder<NetworkPlayer>& type);

protected:
    void OnSpawned() override;
    void OnDespawned() override;
    void OnStateAuthorityChanged() override;
    void OnDestroy() override;

private:
    void OnFrame() override;

    void ShortMessage(int message);
    void ShortMessageToOthers(int message);
    void CarCollection(int playerID, std::string collection, int amount);
    void NewCarAssigned(int entityID, int previousID, int newID);
    /// Whether the car of that id is in the match and driven by the peer whose call is being handled (its own car or
    /// a bot it runs); logs why not.
    bool ControlsCar(int viewID) const;
    void ApplyPowerUp(int playerID, std::string powerID, bool apply);
    void UsePowerUp(int playerID, std::string powerID, bool used);
    void MapDamage(engine::Vector3 position, std::int16_t size);
    void MapDamageBC(engine::Vector3 position, std::int16_t size);
    void PropDamage(engine::Vector3 position, std::int16_t size, std::string propID, int index);
    void SetSequence(SequenceBytes sequence);
    void SetCarSetup(int index, SetupBytes car);
    void SendSetups();
    void PlayerFinished(int index);

    void CheckMaster();
    void HandleGameState(GameState state);
    engine::Routine InitCarWhenReady();

    engine::PlayerRef player;
    std::shared_ptr<CarSequence> sequence;
    std::array<CarGameplaySetup, SetupSlots> setups{};
    bool setupsInitialized = false;
    std::vector<engine::Ref<NetworkCar>> cars;
    bool carsSorted = false;
    std::vector<std::function<void()>> delayedPowerUpCalls;
};

/// The networked participant of a bot: marked as AI when it spawns, and otherwise a `NetworkPlayer`.
class NetworkAIPlayer : public NetworkPlayer {
public:
    static constexpr std::string_view TemplatePath = "Prefabs/Multiplayer/AIPlayer";

    /// A bot's participant, spawned in the local player's session with its entity id, driving type and spawn
    /// point, and with the records of its cars, which go on to the other peers. Null without a session.
    static engine::Ref<NetworkAIPlayer> Spawn(int entityID, int aiType, int spawnIndex,
                                              const NetworkedCarSequence& sequence,
                                              const std::array<CarGameplaySetup, SetupSlots>& setups);

    static void Describe(engine::TypeBuilder<NetworkAIPlayer>& type);

protected:
    void OnSpawned() override;
};

} // namespace holdvane
