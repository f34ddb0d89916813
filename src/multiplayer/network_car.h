#pragma once

#include "engine/core/event.h"
#include "engine/core/ref.h"
#include "engine/session/session_behaviour.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace engine {
class SceneObject;
}

namespace holdvane {

class CarController;
class MultiplayerCarControllerVoxel;
class NetworkPlayer;
class NetworkTransformSync;

/// The networked object of one car, on the root of the car's template. The peer holding its state authority
/// simulates the car (the owner's peer for a player's car, the spawning peer for a bot's); every other peer shows a
/// copy that follows. It names the car's owner and its place in the owner's sequence, and carries the calls through
/// which damage, healing, activation, deaths, resets, EMPs and impacts reach the peers that act on them. A car that
/// was never spawned in a session (offline) runs each call here, as a single-mode session would. Main thread.
class NetworkCar : public engine::SessionBehaviour {
public:
    NetworkCar();
    ~NetworkCar() override;

    /// Where the templates of every networked car lie, one folder per car.
    static constexpr std::string_view TemplateFolder = "Prefabs/PerLevel/Vehicles/";
    /// The template of the car named `carName` as a match drives it.
    static std::string TemplatePath(std::string_view carName) {
        return std::string(TemplateFolder).append(carName).append("/Normal/Car");
    }

    /// A car from the template at `path` (whose root must be networked) spawned in `owner`'s session, owned by it
    /// at place `index` of its sequence; null, logged, when it cannot be spawned.
    static engine::Ref<holdvane::MultiplayerCarControllerVoxel> Spawn(NetworkPlayer& owner, const std::string& path,
                                                                      const engine::Vector3& position,
                                                                      const engine::Quaternion& rotation, int index);

    /// The participant, human or bot, who owns the car; null until known here.
    engine::Ref<NetworkPlayer> Player() const;
    /// Set by the spawning peer before the car goes live; a simulating peer drives it, the others only show it.
    void SetPlayer(NetworkPlayer& player);
    /// The car's place in the owner's sequence and setups; a peer's value outside 0 to 3 reads as 0.
    int CarSequenceIndex() const;
    void SetCarSequenceIndex(int index) { carSequenceIndex = static_cast<std::uint8_t>(index); }

    /// This device simulates the car: it holds the car's state authority, or the car is not networked at all.
    bool IsLocal() const;
    /// Spawned, its owner known, and the owner's setups arrived.
    bool FullyInitialized() const;
    bool Initialized() const { return initialized; }
    bool Destroyed() const { return destroyed; }

    // What the car's own code calls; each runs where its receivers are, also offline.

    /// Knocks voxels off the car's body around `position` (body voxel coordinates), on every peer.
    void ApplyDamageToCar(const engine::Vector3& position, int size, int damageDealer, const engine::Vector3& forceDir);
    /// Repeats the simulating peer's box damage on the other peers.
    void ApplyBoxDamageToCar(const engine::Vector3& position, const engine::Vector3& size,
                             const engine::Quaternion& rotation, int damageDealer);
    /// Repeats the simulating peer's healing on the other peers.
    void HealCar(int healAmount, bool awardCollection);
    /// Shows or hides the car on every peer.
    void SetActive(bool active);
    /// A push from a car simulated here onto this car, simulated elsewhere.
    void SendCollision(const engine::Vector3& force, const engine::Vector3& position, int senderId);
    void ResettingCar(bool reset);
    void MoveCar(const engine::Vector3& position, const engine::Quaternion& rotation);
    /// The car dies on every peer.
    void CarDied();
    /// Takes the driver's inputs away for `duration` seconds, on the simulating peer.
    void ApplyEMP(float duration, const std::string& particleID);
    /// Asks the simulating peer to send the car's owner to every peer again.
    void SendPlayer();

    /// The follower on the car's sync object, which may have left the car's hierarchy; null without one.
    engine::Ref<NetworkTransformSync> SyncFollower() const;

    /// The match is about to start: the simulating peer stops the engine's own pose replication of the car's root.
    void GameReady();

    /// The transform-following and control side of the car, set by it when it is created.
    engine::Ref<holdvane::MultiplayerCarControllerVoxel> MultiplayerCarControllerVoxel;
    /// The car's driver-input controller; on the simulating peer it is switched on with the owner.
    engine::Ref<CarController> controller;

    engine::Event<> SpawnCompleted;

    // Replicated state, then the calls, in the order that every peer declares them.
    engine::Replicated<engine::SessionObjectRef> player{this, "Player"};
    engine::Replicated<std::uint8_t> carSequenceIndex{this, "CarSequenceIndex"};

    engine::RemoteCall<engine::Vector3, std::int16_t, int, engine::Vector3> RpcApplyDamageToCar;
    engine::RemoteCall<engine::Vector3, engine::Vector3, engine::Quaternion, int> RpcApplyBoxDamageToCar;
    engine::RemoteCall<int, bool> RpcHealCar;
    engine::RemoteCall<bool> RpcSetActive;
    engine::RemoteCall<engine::Vector3, engine::Vector3, int> RpcOnNetworkCollision;
    engine::RemoteCall<bool> RpcResettingCar;
    engine::RemoteCall<engine::Vector3, engine::Quaternion> RpcMoveCar;
    engine::RemoteCall<> RpcCarDied;
    engine::RemoteCall<float, std::string> RpcApplyEMP;
    engine::RemoteCall<> RpcSendPlayer;
    engine::RemoteCall<engine::SessionObjectRef> RpcSetPlayer;

    static void Describe(engine::TypeBuilder<NetworkCar>& type);

protected:
    void OnSpawned() override;
    void OnDespawned() override;
    void OnStateAuthorityChanged() override;
    void OnDestroy() override;

private:
    void OnFrame() override;

    void DamageToCar(engine::Vector3 position, std::int16_t size, int damageDealer, engine::Vector3 forceDir);
    void BoxDamageToCar(engine::Vector3 position, engine::Vector3 size, engine::Quaternion rotation, int damageDealer);
    void Heal(int healAmount, bool awardCollection);
    void Activate(bool active);
    void NetworkCollision(engine::Vector3 force, engine::Vector3 position, int senderId);
    void Resetting(bool reset);
    void Moved(engine::Vector3 position, engine::Quaternion rotation);
    void Died();
    void EMP(float duration, std::string particleID);
    void SendPlayerHere();
    void PlayerArrived(engine::SessionObjectRef owner);

    /// Remote copies are not simulated.
    void ApplyOwnership();

    /// The car's sync object, which leaves the car's hierarchy when the car goes live and is destroyed with it.
    engine::Ref<engine::SceneObject> syncObject;
    /// The owner as the simulating peer last sent it, for a copy whose replicated value has not arrived.
    engine::SessionObjectRef sentPlayer;
    bool initialized = false;
    bool destroyed = false;
    bool playerInitialized = false;
};

} // namespace holdvane
