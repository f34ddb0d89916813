#pragma once

#include "engine/core/event.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/math/color.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector.h"
#include "engine/scene/component.h"
#include "garage/cars/car_gameplay_setup.h"
#include "presentation/cameras/car_cameras.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {
template <class T>
class TypeBuilder;
class Transform;
struct Collision;
} // namespace engine

namespace holdvane {

class CarSequence;
class NetworkCar;
class NetworkPlayer;
class PlayerEntity;
class PlayerGameplayProperties;
class PlayerResetModifications;
class Vehicle;

/// A car's match state: its ids, the participant that owns it, whether it lives, resets and may be driven, and its
/// entry in the match's registry while it exists. Every car of a match carries one, on its body object.
class MultiplayerCarControllerVoxel : public engine::Component {
public:
    MultiplayerCarControllerVoxel();
    ~MultiplayerCarControllerVoxel() override;

    /// The car's place in its owner's first four setups, as a peer sends it: anything outside 0 to 3 counts as 0.
    static int ClampCarSequenceIndex(int index);

    int networkingID() const { return myID; }
    int OwnerID() const { return ownerID; }
    int EntityID() const { return entityID; }
    const std::shared_ptr<PlayerEntity>& Entity() const { return entity; }
    void SetEntity(std::shared_ptr<PlayerEntity> owner) { entity = std::move(owner); }
    void SetEntityID(int id) { entityID = id; }
    const std::shared_ptr<CarSequence>& GetCarSequence() const { return carSequence; }
    /// Stores the sequence back at its first car.
    void SetCarSequence(std::shared_ptr<CarSequence> sequence);

    /// The car is its participant's current car.
    bool IsCurrentCar() const;
    bool IsLocalPlayersCurrentCar() const { return IsLocalPlayersCar && IsCurrentCar(); }
    /// This device simulates the car: it holds its networked object's state authority. Every car of a battle
    /// against bots is local, and so is a car without a networked object.
    bool IsLocalCar() const;
    /// The participant's networked object that owns the car; null offline or until it is known.
    engine::Ref<NetworkPlayer> Player() const;
    /// Alive, not resetting, and the current car.
    bool IsPlaying() const { return isAlive && !IsResetting && IsCurrentCar(); }
    bool IsFinished() const;
    /// Turns the chase camera of the local player's car world- or car-relative and puts it behind the car; any
    /// other car ignores it.
    void SetCameraMode(CarCameras::CameraMode mode);
    /// Logs at error level what the car is: bot or not and its kind, whose car, local, current, playing, finished.
    void DebugStates() const;
    /// A networked car whose owner's record has not been taken yet: its stats are not known.
    bool AwaitsCarRecord() const;
    PlayerGameplayProperties& GetPlayerProperties() const { return *playerProperties; }
    /// The car's description as its owner sent it: stages, wheels and modifiers. Empty for a car that came with
    /// none.
    const CarGameplaySetup& GetCarSetup() const { return carGameplaySetup; }
    /// The tier of the wheels the car's record names.
    std::int32_t WheelTier() const;

    /// Shows or hides the car's body on every peer of the match; without a networked car, on this device.
    void SetActive(bool val);
    /// Makes the car drivable; one not yet initialized is activated as soon as it is.
    void ActivateCar();
    /// The car's marker on the minimap, outlined for the local player's; kept until the car is taken out of play.
    void CreateMarker();
    /// Stops the car where it is; at the end of a match (`gameOver`) it keeps its wheels.
    void DeactivateCar(bool gameOver);
    /// Control on; a bot's driver, or any car with `forceAI`, drives again.
    void EnablePlayerControl(bool forceAI = false);
    void DisablePlayerControl();
    /// Marks the car ready and raises `CarInitialized`.
    void OnCarInitialized();

    /// Velocity at the start of a reset to the velocity the car leaves it with.
    using MomentumFunction = std::function<engine::Vector3(const engine::Vector3&)>;

    bool IsAlive() const { return isAlive; }
    /// Death or revival. A death is scored, credits the killing blow to a dealer that hit the car in the last 8 s,
    /// stops the car and either respawns the participant's next car after 3 s or puts the participant out. A death
    /// while the car resets is carried out when the reset ends.
    void SetIsAlive(bool alive);
    /// Puts the car back after `time` seconds of game time with a healing reset; ignored while one is pending.
    void RespawnOnDeath(float time);
    /// Lifts the car out of play, places it on `resetPoint` (a chosen spawn point without one, where it stands
    /// without any), optionally heals it, and hands it back. Refused while a reset runs or once the match has left
    /// play. `skipTimer` has no effect.
    void ResetToSpawnPoint(bool healToFull, bool skipTimer, bool carMaterialAnim,
                           engine::Ref<engine::Transform> resetPoint, MomentumFunction momentumOnExit, bool usePlatform,
                           bool enableControl);
    bool Resetting() const { return IsResetting; }
    /// Starts a routine of a car's on the loaded level, else on the match manager, else on `owner`: routines that
    /// must go on while the car's object is inactive, as a respawning spare car is. They check the car after every
    /// wait, since it may go before they end.
    static engine::Routine StartOnMatchHost(engine::Routine routine, engine::Component& owner);
    bool ResetRunning() const { return resetCoroutineInstance && !resetCoroutineInstance.IsFinished(); }
    bool RespawnPending() const { return respawnOnDeath && !respawnOnDeath.IsFinished(); }
    /// An extra life: the participant is back in and the car respawns after 1 s.
    void BonusLifeGranted();
    void PlayOnDeathParticle();
    void PlaySpawnParticle();
    void SetDeathParticleEnabled(bool enabled) { deathParticleEnabled = enabled; }
    void BindToPoint(int index) { spawnPointBind = index; }
    int GetSpawnPointBinding() const { return spawnPointBind; }
    /// The template's drags while alive; 1 and 1 for a wreck.
    void SetDrag(bool alive);
    /// Clears the skid marks that the car's wheels are laying.
    void ResetSkidmarks();
    PlayerResetModifications* GetModifications() const;

    // Across peers.

    /// This device has just been handed the car: it simulates it from now on, as a bot's car.
    void GainControll();
    /// A reset of the car as another peer runs it: the copy hides while it lasts.
    void NetworkingCarReset(bool start);
    /// The simulating peer put the car here during a reset; the copy goes there at once.
    void NetworkingCarMoved(const engine::Vector3& position, const engine::Quaternion& rotation);

    // Race progress, EMP and impacts.

    /// The car reached the waypoint it was due at: counts it into the owner's progress, finishes laps and, with
    /// the last lap of a race, the race. On the simulating peer, while the match plays.
    void WaypointReached();
    void OnWaypointVisited() { WaypointVisited.Raise(); }
    /// Takes the driver's inputs away for `duration` s of game time, less the car's EMP resistance; `particle`
    /// names a gameplay particle to show meanwhile, or is empty. An EMP that would end before the running one
    /// changes nothing.
    void ApplyEMP(float duration, const std::string& particle);
    /// A car simulated on another peer hit this one: `force` is applied at `position` as an impulse, at most once
    /// per sender every 0.4 s of session time, and not while this car is fast.
    void OnNetworkCollision(const engine::Vector3& force, const engine::Vector3& position, int senderId);
    /// The sending side of an impact: a local car that hits a remote one pushes it through the network.
    void OnCollisionEnter(const engine::Collision& collision) override;

    /// Every car controller that exists, in creation order.
    static const std::vector<engine::Ref<MultiplayerCarControllerVoxel>>& AllCars() { return allCars; }
    /// Readied for the match: registered, its sound and skid marks set up. Cars wait hidden here until assigned.
    bool IsCarInitialized() const { return carInitialized; }
    /// How far the readying has come; 122 when it is done.
    int InitState() const { return initState; }
    engine::Ref<holdvane::Vehicle> Vehicle() const;

    /// The car's view id; -2 while unset.
    int myID = -2;
    int ownerID = -1;
    int entityID = -1;
    /// The car id of the car template, used by car sequences.
    std::string vehicleType;
    /// A bot drives the car.
    bool AI = false;
    /// The car belongs to this device's human player; the spawner marks it.
    bool IsLocalPlayersCar = false;
    /// The participant's colour, taken when the car registers; its map marker wears it.
    engine::Color PlayerColor = engine::Color::white;
    bool isAlive = false;
    bool playerControlEnabled = false;
    bool steeringInverted = false;
    /// View id of the last car that damaged this one, -1 for none, and when that was (s of game time).
    int lastDamageDealer = -1;
    float lastDamageTime = 0;
    /// The spawn point this car is always reset to; -1 for none.
    int spawnPointBind = -1;
    /// The body's worth in voxels that its health is taken from; -1 counts the body's solid voxels. A finely
    /// built body sets it, so that its health answers to rams as a coarser body of the same size would.
    int totalHP = -1;
    /// The point of the running or last reset.
    engine::Ref<engine::Transform> spawnPoint;
    bool deathParticleEnabled = true;
    bool empApplied = false;
    /// s of game time at which the running EMP ends.
    float empReleaseTime = 0;
    /// The owner's record has been copied into `carGameplaySetup`.
    bool carRecordTaken = false;
    /// Copied from the owner's setups when the car takes its identity from its networked object.
    CarGameplaySetup carGameplaySetup;
    /// The car's networked object; null for a car that was never spawned in a session.
    engine::Ref<NetworkCar> networkCar;
    bool IsResetting = false;
    bool KillAfterReset = false;
    bool SetAliveAfterReset = false;
    bool SetActiveAfterReset = false;
    /// The rigid body's drags as the template set them.
    float defaultDrag = 0;
    float defaultAngularDrag = 0;

    engine::Event<MultiplayerCarControllerVoxel&> CarInitialized;
    engine::Event<MultiplayerCarControllerVoxel&> GainedControl;
    engine::Event<MultiplayerCarControllerVoxel&> CarReset;
    engine::Event<MultiplayerCarControllerVoxel&> CarResetDone;
    engine::Event<> WaypointVisited;
    /// Once per finished lap.
    engine::Event<> OnLapFinished;

    static void Describe(engine::TypeBuilder<MultiplayerCarControllerVoxel>& type);

protected:
    void OnCreate() override;
    void OnStart() override;
    void OnDestroy() override;

private:
    engine::Routine Initialize();
    /// Ids, owner, sequence and car type from the networked car and its owner; false without an owner.
    bool TakeNetworkIdentity();
    /// The owner's lives are the rules' limit; unlimited when that limit is -1.
    void TakeLivesFromRules();
    /// The parts that drive and steady a car on the road, and the player's touch controls.
    void SetDrivingParts(bool enabled);
    void SetupSound();
    void EnableSkidmarks();
    void CarryOutDeath();
    engine::Routine Respawn(float time);
    engine::Routine ResetSequence(bool healToFull, bool carMaterialAnim, engine::Ref<engine::Transform> resetPoint,
                                  MomentumFunction momentumOnExit, bool usePlatform, bool enableControl);

    std::shared_ptr<PlayerEntity> entity;
    std::shared_ptr<CarSequence> carSequence;
    std::unique_ptr<PlayerGameplayProperties> playerProperties;
    bool activateWhenInitialized = false;
    bool carInitialized = false;
    bool isActive = false;
    int initState = 0;

    /// Session time (s) before which each sender's next push is ignored, in the order the senders first pushed.
    std::vector<std::pair<int, double>> collisionTimes;

    static inline std::vector<engine::Ref<MultiplayerCarControllerVoxel>> allCars;
    engine::Routine resetCoroutineInstance;
    engine::Routine respawnOnDeath;
};

} // namespace holdvane
