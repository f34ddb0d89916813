/*
 * Carries what happens to a car, such as damage, healing, resets, moves and death, between the
 * peers of a session. The methods the car calls are entry points: once spawned they send a
 * networked call, and the body bound to it in the constructor runs on the receivers named there.
 * Without a session object some run the body directly and the others do nothing. The bodies hand
 * their values on to the car controller, the voxel collision or the damage manager. Meanwhile the
 * frame update looks for the owning player until it is found, and then adds the car to it.
 */
#include "multiplayer/network_car.h"

#include "engine/core/log.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene_object.h"
#include "engine/session/pose_sync.h"
#include "engine/session/session.h"
#include "engine/session/session_object.h"
#include "match/game_manager.h"
#include "multiplayer/multiplayer_car_controller_voxel.h"
#include "multiplayer/multiplayer_init_voxel.h"
#include "multiplayer/network_damage.h"
#include "multiplayer/network_player.h"
#include "multiplayer/network_transform_sync.h"
#include "vehicle/control/car_controller.h"
#include "vehicle/damage/car_damage.h"
#include "vehicle/damage/car_voxel_collision.h"
#include "vehicle/drivetrain/drivetrain.h"
#include "vehicle/dynamics/car_dynamics.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace holdvane {

namespace {

using engine::CallReceivers;
using engine::CallSenders;

// An id of 0 stands for no player. The result is also empty while the session cannot find the
// object, so callers must be ready to ask again later, as OnFrame does.
engine::Ref<NetworkPlayer> PlayerOf(const engine::Session* session, engine::SessionObjectRef reference) {
    if (!session || reference.id == 0)
        return {};
    const engine::Ref<engine::SessionObject> object = session->FindObject(reference.id);
    return object ? object->GetComponent<NetworkPlayer>() : engine::Ref<NetworkPlayer>();
}

// Clamps before narrowing, because a bare cast would wrap: 40000 becomes 32767 here instead of
// -25536.
std::int16_t ToSize(int size) {
    return static_cast<std::int16_t>(std::clamp(size, static_cast<int>(std::numeric_limits<std::int16_t>::min()),
                                                static_cast<int>(std::numeric_limits<std::int16_t>::max())));
}

} // namespace

// Binds each call to its permitted senders, its receivers and its body. With All the sending peer
// runs the body too, which is why SetActive and CarDied change nothing themselves on a spawned
// car. With Others the sender is left out, so whoever calls HealCar, MoveCar or ResettingCar has
// to make the change on its own peer.
NetworkCar::NetworkCar()
    : RpcApplyDamageToCar{this, "RpcApplyDamageToCar", CallSenders::Any, CallReceivers::All, &NetworkCar::DamageToCar},
      RpcApplyBoxDamageToCar{this, "RpcApplyBoxDamageToCar", CallSenders::StateAuthority, CallReceivers::Others,
                             &NetworkCar::BoxDamageToCar},
      RpcHealCar{this, "RpcHealCar", CallSenders::StateAuthority, CallReceivers::Others, &NetworkCar::Heal},
      RpcSetActive{this, "RpcSetActive", CallSenders::StateAuthority, CallReceivers::All, &NetworkCar::Activate},
      // Only a peer that does not simulate the car pushes it; the engine refuses the call from anyone else.
      RpcOnNetworkCollision{this, "RpcOnNetworkCollision", CallSenders::Any, CallReceivers::StateAuthority,
                            &NetworkCar::NetworkCollision},
      RpcResettingCar{this, "RpcResettingCar", CallSenders::StateAuthority, CallReceivers::Others,
                      &NetworkCar::Resetting},
      RpcMoveCar{this, "RpcMoveCar", CallSenders::StateAuthority, CallReceivers::Others, &NetworkCar::Moved},
      RpcCarDied{this, "RpcCarDied", CallSenders::StateAuthority, CallReceivers::All, &NetworkCar::Died},
      RpcApplyEMP{this, "RpcApplyEMP", CallSenders::Any, CallReceivers::StateAuthority, &NetworkCar::EMP},
      RpcSendPlayer{this, "RpcSendPlayer", CallSenders::Any, CallReceivers::StateAuthority,
                    &NetworkCar::SendPlayerHere},
      RpcSetPlayer{this, "RpcSetPlayer", CallSenders::StateAuthority, CallReceivers::Others,
                   &NetworkCar::PlayerArrived} {}

NetworkCar::~NetworkCar() = default;

// Spawns the car in the owner's session and returns its match controller. An empty result means no
// session, a failed spawn, or an object that was spawned but carries no controller; only the last
// is logged here.
engine::Ref<holdvane::MultiplayerCarControllerVoxel> NetworkCar::Spawn(NetworkPlayer& owner, const std::string& path,
                                                                       const engine::Vector3& position,
                                                                       const engine::Quaternion& rotation, int index) {
    engine::Session* session = owner.GetSession();
    if (!session)
        return {};
    // The callback captures the index and the owner by reference, so it must run before Spawn
    // returns.
    const engine::Ref<engine::SessionObject> spawned =
        session->Spawn(path, position, rotation, {}, [&](engine::SessionObject& object) {
            if (const auto networked = object.Object().GetComponent<NetworkCar>()) {
                networked->SetCarSequenceIndex(index);
                networked->SetPlayer(owner);
            }
        });
    if (!spawned)
        return {};
    const auto car =
        spawned->Object().GetComponentInChildren<holdvane::MultiplayerCarControllerVoxel>(engine::Inactive::Include);
    if (!car)
        engine::LogError("The networked car '{}' has no match car controller", path);
    return car;
}

// The car's own reference comes first; the one received through PlayerArrived serves only while
// the own id is 0.
engine::Ref<NetworkPlayer> NetworkCar::Player() const {
    return PlayerOf(GetSession(), player.Get().id != 0 ? player.Get() : sentPlayer);
}

void NetworkCar::SetPlayer(NetworkPlayer& owner) {
    // An owner without a session object is stored as id 0, which Player reads as no player.
    const engine::Ref<engine::SessionObject> object = owner.NetworkObject();
    player = engine::SessionObjectRef{object ? object->Id() : 0u};
    ApplyOwnership();
}

int NetworkCar::CarSequenceIndex() const {
    // Clamped on each read, so callers get an index in range whatever value is stored.
    return MultiplayerCarControllerVoxel::ClampCarSequenceIndex(carSequenceIndex.Get());
}

// Once OnSpawned has detached the follower, a search among the children no longer finds it, so the
// kept reference is asked first. The search serves a car that is not spawned yet, or whose
// follower sits on the car's own object.
engine::Ref<NetworkTransformSync> NetworkCar::SyncFollower() const {
    if (syncObject)
        return syncObject->GetComponent<NetworkTransformSync>();
    return GetComponentInChildren<NetworkTransformSync>(engine::Inactive::Include);
}

// A car outside a session counts as local, so offline play takes the same path as the simulating
// peer.
bool NetworkCar::IsLocal() const {
    return !IsSpawned() || HasStateAuthority();
}

// The owner is looked up on each call, so the answer can turn false again when the player's object
// can no longer be found.
bool NetworkCar::FullyInitialized() const {
    const engine::Ref<NetworkPlayer> owner = Player();
    return initialized && owner && owner->SetupsInitialized();
}

void NetworkCar::ApplyOwnership() {
    if (IsLocal()) {
        if (controller)
            controller->SetEnabled(true);
        return;
    }
    // On a peer that does not simulate the car, its own driving physics would work against the
    // pose received from the simulating peer.
    if (const auto drivetrain = GetComponent<Drivetrain>())
        drivetrain->SetEnabled(false);
    if (const auto dynamics = GetComponent<CarDynamics>())
        dynamics->SetEnabled(false);
}

// --- Life in the session -------------------------------------------------------------------------------------------

void NetworkCar::OnSpawned() {
    const engine::Ref<engine::SessionObject> object = NetworkObject();
    engine::LogInfo("[NetworkCar] Spawned for {}", object->InputAuthority().ToString());
    // The car's id is its object's on every peer, before anything registers the car under it.
    if (const engine::Ref<holdvane::MultiplayerCarControllerVoxel> car = MultiplayerCarControllerVoxel) {
        car->myID = static_cast<int>(object->Id());
        if (const auto collision = car->GetComponent<CarVoxelCollision>())
            collision->viewID = car->myID;
    }
    // The sync object follows the received pose on its own; under the body it would be moved by the body.
    if (const auto follower = GetComponentInChildren<NetworkTransformSync>(engine::Inactive::Include);
        follower && &follower->Object() != &Object()) {
        // Detaching takes the follower out of the car's hierarchy. This reference is then how
        // SyncFollower finds it and how OnDestroy removes it.
        syncObject = engine::Ref<engine::SceneObject>(&follower->Object());
        follower->GetTransform().SetParent({});
        if (!follower->Car)
            follower->Car = MultiplayerCarControllerVoxel;
    }
    // Raised after the ids are set and the follower is detached, so listeners can rely on both.
    // The initialized flag is still down at this point, so FullyInitialized answers false to them
    // on a first spawn.
    SpawnCompleted.Raise();
    MultiplayerInitVoxel::MultiplayerGameReady.Add(this, &NetworkCar::GameReady);
    initialized = true;
}

void NetworkCar::OnDespawned() {
    MultiplayerInitVoxel::MultiplayerGameReady.Remove(this, &NetworkCar::GameReady);
    destroyed = true;
}

void NetworkCar::OnDestroy() {
    // Repeats the removal from OnDespawned for a car destroyed without a despawn. The event was
    // given a plain pointer to this car, which must not outlive it.
    MultiplayerInitVoxel::MultiplayerGameReady.Remove(this, &NetworkCar::GameReady);
    destroyed = true;
    // The detached follower is no child of the car any more and would otherwise be left in the
    // scene.
    if (syncObject)
        engine::Destroy(syncObject);
}

void NetworkCar::OnFrame() {
    // The player may become known some frames after the car, so the search repeats each frame
    // until it succeeds. The flag then keeps the car from being added to its player twice.
    if (playerInitialized)
        return;
    if (const engine::Ref<NetworkPlayer> owner = Player()) {
        playerInitialized = true;
        owner->AddCar(*this);
    }
}

void NetworkCar::GameReady() {
    // Only the simulating peer switches off its pose sync; the other peers leave theirs as it is.
    if (!IsSpawned() || !HasStateAuthority())
        return;
    if (const auto pose = GetComponent<engine::PoseSync>())
        pose->SetEnabled(false);
}

// Acts only on the peer that gains authority. It takes control of the car, and a car driven by AI
// simply goes on under the new peer.
void NetworkCar::OnStateAuthorityChanged() {
    if (!HasStateAuthority())
        return;
    const engine::Ref<holdvane::MultiplayerCarControllerVoxel> car = MultiplayerCarControllerVoxel;
    if (!car)
        return;
    car->GainControll();
    if (car->AI)
        return;
    // A human's car cannot go on without its driver.
    car->SetIsAlive(false);
    // During play the dead car stays active in the scene. In any other state, or with no match at
    // all, it is switched off on every peer.
    const auto match = GameManager::Instance();
    if (!match || match->State() != GameState::Playing)
        RpcSetActive(false);
}

// --- What the car calls --------------------------------------------------------------------------------------------

void NetworkCar::ApplyDamageToCar(const engine::Vector3& position, int size, int damageDealer,
                                  const engine::Vector3& forceDir) {
    // The size is clamped on both routes, so a hit does the same offline as through the session.
    if (IsSpawned())
        RpcApplyDamageToCar(position, ToSize(size), damageDealer, forceDir);
    else
        DamageToCar(position, ToSize(size), damageDealer, forceDir);
}

void NetworkCar::ApplyBoxDamageToCar(const engine::Vector3& position, const engine::Vector3& size,
                                     const engine::Quaternion& rotation, int damageDealer) {
    // Nothing is collapsed here. The call reaches only the other peers, so the sender deals with
    // its own voxels itself.
    if (IsSpawned())
        RpcApplyBoxDamageToCar(position, size, rotation, damageDealer);
}

void NetworkCar::HealCar(int healAmount, bool awardCollection) {
    if (IsSpawned())
        RpcHealCar(healAmount, awardCollection);
}

void NetworkCar::SetActive(bool active) {
    if (IsSpawned())
        RpcSetActive(active);
    else
        Activate(active);
}

void NetworkCar::SendCollision(const engine::Vector3& force, const engine::Vector3& position, int senderId) {
    // The car that was hit is pushed where it is simulated; one simulated here is pushed by the physics itself.
    if (IsSpawned() && !HasStateAuthority())
        RpcOnNetworkCollision(force, position, senderId);
}

void NetworkCar::ResettingCar(bool reset) {
    if (IsSpawned())
        RpcResettingCar(reset);
}

void NetworkCar::MoveCar(const engine::Vector3& position, const engine::Quaternion& rotation) {
    if (IsSpawned())
        RpcMoveCar(position, rotation);
}

void NetworkCar::CarDied() {
    if (IsSpawned())
        RpcCarDied();
    else
        Died();
}

// Any peer may send this, but only the one simulating the car applies it.
void NetworkCar::ApplyEMP(float duration, const std::string& particleID) {
    if (IsSpawned())
        RpcApplyEMP(duration, particleID);
    else
        EMP(duration, particleID);
}

// Asks the simulating peer for the car's owner. That peer answers from SendPlayerHere,
// PlayerArrived stores the answer on the others, and Player falls back on it from then on.
void NetworkCar::SendPlayer() {
    if (IsSpawned())
        RpcSendPlayer();
}

// --- Call bodies ----------------------------------------------------------------------------------------------------

void NetworkCar::DamageToCar(engine::Vector3 position, std::int16_t size, int damageDealer, engine::Vector3 forceDir) {
    // Checked before the values reach the voxel grid, since a position that is not a number has no
    // place in it.
    if (!NetworkDamage::Finite(position) || !NetworkDamage::Finite(forceDir)) {
        engine::LogWarning("Damage to {} with values that are not finite was dropped", Object().Name());
        return;
    }
    if (!NetworkDamage::PlausibleSize(size))
        return;
    // The body's walk stays inside its own grid, so every peer knocks off the same voxels.
    if (const auto collision = GetComponent<CarVoxelCollision>())
        collision->ApplyDamageToCar(damageDealer, position, size, forceDir);
}

void NetworkCar::BoxDamageToCar(engine::Vector3 position, engine::Vector3 size, engine::Quaternion rotation,
                                int damageDealer) {
    // The sender is the authority and no receiver of its own call, so this matters only to a peer
    // that holds authority when the call arrives.
    if (HasStateAuthority())
        return;
    const auto collision = GetComponent<CarVoxelCollision>();
    // The body is tested before it is dereferenced, and the hit is counted only when the collapse
    // reports true.
    if (collision && collision->carBody &&
        NetworkDamage::CollapseRotatedBox(*collision->carBody, position, size, rotation, damageDealer))
        collision->CountBoxHit(position, size, rotation);
}

void NetworkCar::Heal(int healAmount, bool awardCollection) {
    // Healing goes through the damage manager by car id, so Exists is asked before Instance, and a
    // peer without a manager ignores the call.
    if (HasStateAuthority() || !MultiplayerCarControllerVoxel || !CarDamageManager::Exists())
        return;
    CarDamageManager::Instance()->HealCar(MultiplayerCarControllerVoxel->myID, healAmount, false, awardCollection);
}

// Switches the controller's object and this behaviour together. Without a controller only the
// behaviour changes.
void NetworkCar::Activate(bool active) {
    const engine::Ref<holdvane::MultiplayerCarControllerVoxel> car = MultiplayerCarControllerVoxel;
    if (car)
        car->Object().SetActive(active);
    SetEnabled(active);
}

// Runs on the peer that simulates the car, where the push can take effect; the resulting motion
// comes back to the others as pose.
void NetworkCar::NetworkCollision(engine::Vector3 force, engine::Vector3 position, int senderId) {
    if (!NetworkDamage::Finite(force) || !NetworkDamage::Finite(position)) {
        engine::LogWarning("A collision with {} with values that are not finite was dropped", Object().Name());
        return;
    }
    if (MultiplayerCarControllerVoxel)
        MultiplayerCarControllerVoxel->OnNetworkCollision(force, position, senderId);
}

void NetworkCar::Resetting(bool reset) {
    if (MultiplayerCarControllerVoxel)
        MultiplayerCarControllerVoxel->NetworkingCarReset(reset);
}

void NetworkCar::Moved(engine::Vector3 position, engine::Quaternion rotation) {
    // The rotation is checked as well as the position, because both are handed to the controller
    // together.
    if (!NetworkDamage::Finite(position) || !NetworkDamage::Finite(rotation)) {
        engine::LogWarning("A move of {} to a place that is not finite was dropped", Object().Name());
        return;
    }
    if (MultiplayerCarControllerVoxel)
        MultiplayerCarControllerVoxel->NetworkingCarMoved(position, rotation);
}

// The sender of the call runs this too, so a death takes the same path on every peer, and offline
// CarDied calls it directly.
void NetworkCar::Died() {
    if (MultiplayerCarControllerVoxel)
        MultiplayerCarControllerVoxel->SetIsAlive(false);
}

void NetworkCar::EMP(float duration, std::string particleID) {
    // A duration that is infinite or not a number has no end that a timer could reach. Zero and
    // negative ones are finite and go on to the controller unchanged.
    if (!std::isfinite(duration)) {
        engine::LogWarning("An EMP on {} that lasts no finite time was dropped", Object().Name());
        return;
    }
    if (MultiplayerCarControllerVoxel)
        MultiplayerCarControllerVoxel->ApplyEMP(duration, particleID);
}

void NetworkCar::SendPlayerHere() {
    // With no owner known here nothing is sent, and the peer that asked stays without an answer
    // until it asks again.
    if (player.Get().id != 0)
        RpcSetPlayer(player.Get());
}

void NetworkCar::PlayerArrived(engine::SessionObjectRef owner) {
    // Only stored; if the car has no player yet, the next OnFrame finds it through Player and adds
    // the car.
    sentPlayer = owner;
}

// Exposes one field and two queries under these names. The networked calls are not listed, as they
// get their names in the constructor.
void NetworkCar::Describe(engine::TypeBuilder<NetworkCar>& type) {
    type.Base<engine::SessionBehaviour>();
    type.Field("controller", &NetworkCar::controller);
    type.Command("IsLocal", &NetworkCar::IsLocal);
    type.Command("FullyInitialized", &NetworkCar::FullyInitialized);
}

} // namespace holdvane
