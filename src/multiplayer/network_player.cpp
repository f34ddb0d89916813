/*
 * Represents one participant, human or bot, on every peer of a session. The local human's car
 * records are built shortly after spawning, sent by the state authority and checked by each
 * receiver before they are stored; the sequence that comes last marks them complete. The same
 * object carries messages, car changes, power-ups and destruction: public methods send or queue a
 * call, and private handlers act on it where it arrives. The list of cars, the sequence and the
 * queued power-up calls are shared between these paths, so their order matters. When the authority
 * moves to another peer, the new holder marks a human as disconnected and asks for the cars.
 */
#include "multiplayer/network_player.h"

#include "combat/powerups/power_up_sync.h"
#include "engine/core/log.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene_object.h"
#include "engine/session/session.h"
#include "engine/session/session_object.h"
#include "garage/cars/car_settings_handler.h"
#include "garage/cars/car_settings_state.h"
#include "level/spawn_manager.h"
#include "match/collections_manager.h"
#include "match/game_manager.h"
#include "match/rules/gameplay_monitor.h"
#include "multiplayer/multiplayer_car_controller_voxel.h"
#include "multiplayer/multiplayer_init_voxel.h"
#include "multiplayer/network_car.h"
#include "multiplayer/network_damage.h"
#include "multiplayer/networking.h"
#include "multiplayer/player_entity.h"
#include "multiplayer/player_manager.h"
#include "multiplayer/pool_container.h"
#include "multiplayer/pool_object.h"
#include "multiplayer/session_manager.h"
#include "multiplayer/single_view.h"
#include "voxel/objects/general/general.h"
#include "voxel/scheduling/voxel_collector.h"
#include "voxel/storage/volume.h"

#include <algorithm>

namespace holdvane {

// Set in OnSpawned for this device's human. It is null before that, which NetworkDamage::Send and
// NetworkAIPlayer::Spawn both test for.
engine::Ref<NetworkPlayer> NetworkPlayer::Local;

namespace {

using engine::CallReceivers;
using engine::CallSenders;

/// Offline (no session) or in the session's single mode, where this device is the only peer.
bool OfflineOrSingle(const engine::Session* session) {
    return !session || session->Mode() == engine::SessionMode::Single;
}

} // namespace

// Each entry names who may send the call, where it runs and its handler. Calls from the state
// authority to the others repeat what the holder has done already. Those open to any sender and
// run by all reach the sender too, so the effect belongs in the handler and not at the place of
// sending. RpcSendSetups goes the other way: any peer may ask, and the holder answers.
NetworkPlayer::NetworkPlayer()
    : RpcShortMessage{this, "RpcShortMessage", CallSenders::Any, CallReceivers::All, &NetworkPlayer::ShortMessage},
      RpcShortMessageToOthers{this, "RpcShortMessageToOthers", CallSenders::StateAuthority, CallReceivers::Others,
                              &NetworkPlayer::ShortMessageToOthers},
      RpcCarCollection{this, "RpcCarCollection", CallSenders::StateAuthority, CallReceivers::Others,
                       &NetworkPlayer::CarCollection},
      RpcNewCarAssigned{this, "RpcNewCarAssigned", CallSenders::StateAuthority, CallReceivers::Others,
                        &NetworkPlayer::NewCarAssigned},
      RpcPowerUpApply{this, "RpcPowerUpApply", CallSenders::StateAuthority, CallReceivers::Others,
                      &NetworkPlayer::ApplyPowerUp},
      RpcPowerUpUse{this, "RpcPowerUpUse", CallSenders::Any, CallReceivers::All, &NetworkPlayer::UsePowerUp},
      RpcMapDamage{this, "RpcMapDamage", CallSenders::StateAuthority, CallReceivers::Others, &NetworkPlayer::MapDamage},
      RpcMapDamageBC{this, "RpcMapDamageBC", CallSenders::StateAuthority, CallReceivers::Others,
                     &NetworkPlayer::MapDamageBC},
      RpcPropDamage{this, "RpcPropDamage", CallSenders::StateAuthority, CallReceivers::Others,
                    &NetworkPlayer::PropDamage},
      RpcSetSequence{this, "RpcSetSequence", CallSenders::StateAuthority, CallReceivers::Others,
                     &NetworkPlayer::SetSequence},
      RpcSetCarSetup{this, "RpcSetCarSetup", CallSenders::StateAuthority, CallReceivers::Others,
                     &NetworkPlayer::SetCarSetup},
      RpcSendSetups{this, "RpcSendSetups", CallSenders::Any, CallReceivers::StateAuthority, &NetworkPlayer::SendSetups},
      RpcPlayerFinished{this, "RpcPlayerFinished", CallSenders::Any, CallReceivers::All,
                        &NetworkPlayer::PlayerFinished} {}

NetworkPlayer::~NetworkPlayer() = default;

// --- Life in the session -------------------------------------------------------------------------------------------

void NetworkPlayer::OnSpawned() {
    // The result is dropped on purpose: values that came with the spawn are the starting state,
    // and OnFrame should react to later changes only.
    TakeChanges();
    CheckMaster();
    engine::Session* session = GetSession();
    if (session)
        Object().GetTransform().SetParent(engine::Ref<engine::Transform>(&session->GetTransform()));
    player = NetworkObject()->StateAuthority();
    // AI must be right by now, or a bot spawned on this device would take the place of its human
    // in Local. NetworkAIPlayer::OnSpawned therefore sets it before it calls this method.
    if (!AI && (HasStateAuthority() || OfflineOrSingle(session))) {
        Local = engine::Ref<NetworkPlayer>(this);
        // Participant ids of peers must not meet: online, each peer counts in a range of its own.
        SingleView::localPlayerID = OfflineOrSingle(session) ? 0 : PlayerId();
        StartRoutine(InitCarWhenReady());
    }
    Object().SetName(player.ToString());
    // Told only after the parent, the player reference, Local and the name are in place, so that
    // the receiver can read them.
    if (const auto networking = Networking::Instance())
        networking->OnPlayerSpawned(*this);
    GameManager::GameStateChangedGlobal.Add(this, &NetworkPlayer::HandleGameState);
}

void NetworkPlayer::OnDespawned() {
    GameManager::GameStateChangedGlobal.Remove(this, &NetworkPlayer::HandleGameState);
}

void NetworkPlayer::OnDestroy() {
    // Repeats the removal in OnDespawned for an object destroyed without a despawn; the global
    // event must not keep a handler on a dead object.
    GameManager::GameStateChangedGlobal.Remove(this, &NetworkPlayer::HandleGameState);
}

engine::Routine NetworkPlayer::InitCarWhenReady() {
    // This first wait is unconditional, so the records are never built inside OnSpawned itself,
    // even when the session manager already exists.
    co_await engine::NextFrame();
    while (!SessionManager::Instance())
        co_await engine::NextFrame();
    InitCarSettings();
}

// Acts on the change, not on the state: BecameMaster runs when the flag turns from false to true,
// and repeated calls do nothing. Losing the role just clears the flag, so that gaining it again
// counts as a new change.
void NetworkPlayer::CheckMaster() {
    const engine::Session* session = GetSession();
    if (!session)
        return;
    const bool master = session->IsMasterClient();
    if (master == wasMaster)
        return;
    wasMaster = master;
    if (master)
        Networking::BecameMaster();
}

void NetworkPlayer::OnFrame() {
    if (!IsSpawned() || OfflineOrSingle(GetSession()))
        return;
    for (const std::string_view name : TakeChanges())
        if (name == "isDisconnected") {
            engine::LogError("DETECTED DISCONNECTED");
            OnDisconnected.Raise();
        } else if (name == "raceFinished" && raceFinished && !HasStateAuthority()) {
            // A racer of another peer crossed the line; only its own peer's referee heard it happen.
            const engine::Session* session = GetSession();
            // The referee gets how long ago the line was crossed. With a simulation time of 95.0
            // and a completion time of 93.5 it is told 1.5 seconds. A completion time of 0 is
            // passed on as no delay, since the difference would then be the whole session clock.
            const float late = session ? static_cast<float>(session->SimulationTime()) - RaceCompletedTime : 0.f;
            if (GameplayMonitor::Exists())
                GameplayMonitor::Instance()->OnRemoteRaceFinished(EntityID, RaceCompletedTime > 0 ? late : 0.f);
        }
}

void NetworkPlayer::OnStateAuthorityChanged() {
    const bool holder = HasStateAuthority();
    engine::LogError("#### STATE AUTHORITY CHANGED {}", holder ? "True" : "False");
    // Raised on every notified peer, holder or not, and before isDisconnected changes.
    StateAuthorityChanged.Raise();
    // The new holder speaks for a human who left; its value reaches every peer.
    if (!AI && holder)
        isDisconnected = true;
    CheckMaster();
    // Only the new holder takes the cars over: were every notified peer to ask, they would race for them.
    if (!holder)
        return;
    // Walks a copy, so that a change to the list during the requests cannot break the loop. This
    // also runs for bots, whose cars need a new simulating peer just as a human's do.
    for (const engine::Ref<NetworkCar>& car : std::vector(cars))
        if (car && car->NetworkObject())
            car->NetworkObject()->RequestStateAuthority();
}

int NetworkPlayer::SpawnIndex() const {
    PlayerManager* players = PlayerManager::Instance();
    return players ? players->GetIndex(*this, true) : 0;
}

// --- Car records -----------------------------------------------------------------------------------------------------

void NetworkPlayer::InitCarSettings() {
    const std::shared_ptr<CarSequence> local = MultiplayerInitVoxel::PreparePlayerCarSequence();
    if (!local)
        return;
    // Slot i holds the record of car i. A shorter sequence or an empty id leaves a default record
    // in its slot, so that the later cars keep their places; cars beyond SetupSlots get no record.
    std::array<CarGameplaySetup, SetupSlots> records{};
    for (int i = 0; i < SetupSlots && i < static_cast<int>(local->Cars.size()); ++i) {
        const std::string& id = local->Cars[static_cast<std::size_t>(i)];
        if (id.empty())
            continue;
        // A car without stored settings still travels with its name, which lets the other peers
        // know which car it is.
        if (const CarSettingsState* state = CarSettingsHandler::GetState(id))
            records[static_cast<std::size_t>(i)] = state->GetCarGameplaySetup();
        else
            records[static_cast<std::size_t>(i)].CarName = id;
    }
    SetSetups(NetworkedCarSequence::Get(*local), records[0], records[1], records[2], records[3]);
}

// The flag is set before the call goes out, because SendSetups refuses to answer without it.
// Before the spawn the records are merely stored here, and nothing is sent.
void NetworkPlayer::SetSetups(const NetworkedCarSequence& networked, const CarGameplaySetup& car0,
                              const CarGameplaySetup& car1, const CarGameplaySetup& car2,
                              const CarGameplaySetup& car3) {
    sequence = std::make_shared<CarSequence>(networked);
    setups = {car0, car1, car2, car3};
    setupsInitialized = true;
    if (IsSpawned())
        RpcSendSetups();
}

void NetworkPlayer::SendSetups() {
    // A peer may ask before the records exist. The request is then dropped without harm, since
    // SetSetups makes a new one as soon as they do.
    if (!setupsInitialized || !sequence)
        return;
    // The sequence goes last: a receiver counts the records complete only with it.
    for (int i = 0; i < SetupSlots; ++i)
        RpcSetCarSetup(i, setups[static_cast<std::size_t>(i)].Encode());
    RpcSetSequence(NetworkedCarSequence::Get(*sequence).Encode());
}

namespace {

/// Car, wheel and modifier names from a peer become parts of template paths: only plain names, never a path.
bool PlainName(std::string_view name) {
    // The list of allowed characters leaves out dots and slashes: "Turbo_2" passes, "../Car" does
    // not. An empty name passes too, because all_of holds for an empty range, so a field left
    // empty does not cost the record.
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
               c == ' ';
    });
}

// One bad name refuses the whole record, so a car is never stored with some of its parts missing.
bool PlainNames(const CarGameplaySetup& setup) {
    if (!PlainName(setup.CarName) || !PlainName(setup.WheelID) || !PlainName(setup.WheelHubsID))
        return false;
    return std::all_of(std::begin(setup.Mods), std::end(setup.Mods),
                       [](const auto& modifier) { return PlainName(modifier.ID); });
}

} // namespace

void NetworkPlayer::SetCarSetup(int index, SetupBytes car) {
    // The index comes from another peer and is used to address the array below, so it is tested
    // first.
    if (index < 0 || index >= SetupSlots) {
        engine::LogWarning("A car record for slot {} of {} was dropped", index, Object().Name());
        return;
    }
    const auto decoded = CarGameplaySetup::Decode(car);
    if (!decoded || !PlainNames(*decoded)) {
        engine::LogError("A car record for slot {} of {} that does not read as one was ignored", index,
                         Object().Name());
        return;
    }
    // setupsInitialized stays as it is here; SetSequence sets it once the last part has arrived. A
    // refused record leaves the slot's earlier content in place.
    setups[static_cast<std::size_t>(index)] = *decoded;
}

void NetworkPlayer::SetSequence(SequenceBytes bytes) {
    const auto decoded = NetworkedCarSequence::Decode(bytes);
    if (!decoded || !std::all_of(decoded->Cars.begin(), decoded->Cars.end(),
                                 [](const std::string& name) { return PlainName(name); })) {
        engine::LogError("A car sequence of {} that does not read as one was ignored", Object().Name());
        return;
    }
    // A new object replaces the old one, so code that still holds the earlier sequence keeps it
    // unchanged.
    sequence = std::make_shared<CarSequence>(*decoded);
    setupsInitialized = true;
}

// A car may be announced more than once. A second entry would make the count in CanRegister reach
// the sequence's length while a car is still lacking.
void NetworkPlayer::AddCar(NetworkCar& car) {
    const engine::Ref<NetworkCar> added(&car);
    if (std::find(cars.begin(), cars.end(), added) == cars.end())
        cars.push_back(added);
}

// Lets the cars of one participant register one after the other in the order of their session
// object ids. With ids 12, 9 and 15, the car 9 may go at once, 12 waits until 9 is initialized,
// and 15 waits for 12. The answer is false until all cars of the sequence are listed, so callers
// have to ask again.
bool NetworkPlayer::CanRegister(const NetworkCar& car) {
    // Cars that were destroyed keep their places, so that the count and the order stay those of the sequence.
    if (!sequence || static_cast<int>(cars.size()) < sequence->GetCount())
        return false;
    if (!carsSorted) {
        carsSorted = true;
        const auto id = [](const engine::Ref<NetworkCar>& known) {
            // A car that is gone or has no session object gets the largest id and sorts to the
            // end; the stable sort keeps such cars in the order in which they were added.
            return known && known->NetworkObject() ? known->NetworkObject()->Id() : ~0u;
        };
        std::stable_sort(cars.begin(), cars.end(), [&](const auto& a, const auto& b) { return id(a) < id(b); });
    }
    // The const is cast away just to build a reference for the comparison; the car is not changed.
    const auto found = std::find(cars.begin(), cars.end(), engine::Ref<NetworkCar>(const_cast<NetworkCar*>(&car)));
    if (found == cars.end())
        return false;
    if (found == cars.begin())
        return true;
    // A car before it that is gone will never finish, and holds nobody up.
    const engine::Ref<NetworkCar>& before = *(found - 1);
    if (!before)
        return true;
    return before->MultiplayerCarControllerVoxel && before->MultiplayerCarControllerVoxel->IsCarInitialized();
}

// --- Calls
// ------------------------------------------------------------------------------------------------------------

void NetworkPlayer::ShortMessage(int message) {
    onMessageRecived.Raise(message);
    if (const auto session = SessionManager::Instance())
        session->ShortMessageReceived(message, CallSender());
}

void NetworkPlayer::ShortMessageToOthers(int message) {
    if (HasStateAuthority())
        return;
    // Called directly and not sent again, so CallSender still names the peer that sent the running
    // call.
    ShortMessage(message);
}

void NetworkPlayer::CarCollection(int playerID, std::string collection, int amount) {
    // If the call should run on the holder itself, the collection must not be counted a second
    // time there.
    if (HasStateAuthority())
        return;
    // The sender has applied the key's rules already; its result is taken as it is.
    if (const auto collections = CollectionsManager::Instance())
        collections->ReceiveCollect(playerID, collection, amount);
}

void NetworkPlayer::NewCarAssigned(int entityID, int previousID, int newID) {
    const std::shared_ptr<PlayerEntity> entity = MultiplayerInitVoxel::GetEntity(entityID);
    if (!entity)
        return;
    // A first assignment has no car to leave, so previousID is then a marker and must not be
    // looked up as a car.
    const PlayerEntity::CarRef oldCar =
        previousID == FirstAssignment ? PlayerEntity::CarRef() : entity->GetCar(previousID);
    const PlayerEntity::CarRef newCar = entity->GetCar(newID);
    const auto match = GameManager::Instance();
    // Relies on the order of GameState: every state after Playing counts as over, and the old car
    // then stays as it is. Without a match the game does not count as over.
    const bool gameOver = match && static_cast<int>(match->State()) > static_cast<int>(GameState::Playing);
    if (oldCar && !gameOver)
        oldCar->DeactivateCar(false);
    if (!newCar)
        return;
    entity->SetCarAsCurrent(*newCar);
    // At the start the simulating peer hides every spare of the sequence; the copies here follow suit, or they
    // would stand at the spawn points, and roll about there, all match long.
    if (previousID == FirstAssignment)
        entity->HideSpareCars();
    // Comes last, when the old car is put away and the entity already names the new one as
    // current.
    MultiplayerInitVoxel::NewCarAssigned(*entity, oldCar, newCar);
}

void NetworkPlayer::PowerUpApply(int playerID, const std::string& powerID, bool apply) {
    const auto match = GameManager::Instance();
    // RpcPowerUpApply accepts the state authority alone, so another peer stops here. PowerUpUse
    // has no such test, because its call is open to any sender.
    if (!match || !HasStateAuthority())
        return;
    if (static_cast<int>(match->State()) > static_cast<int>(GameState::RestartingLevel))
        RpcPowerUpApply(playerID, powerID, apply);
    else
        delayedPowerUpCalls.push_back([this, playerID, powerID, apply] { RpcPowerUpApply(playerID, powerID, apply); });
}

void NetworkPlayer::PowerUpUse(int playerID, const std::string& powerID, bool used) {
    const auto match = GameManager::Instance();
    if (!match)
        return;
    // States up to and including RestartingLevel queue the call, later ones send it at once. The
    // queue is shared with PowerUpApply, so mixed calls leave in the order in which they were
    // made.
    if (static_cast<int>(match->State()) > static_cast<int>(GameState::RestartingLevel))
        RpcPowerUpUse(playerID, powerID, used);
    else
        delayedPowerUpCalls.push_back([this, playerID, powerID, used] { RpcPowerUpUse(playerID, powerID, used); });
}

void NetworkPlayer::HandleGameState(GameState state) {
    if (state != GameState::StartLights)
        return;
    // The queue is emptied before the calls run. Each thus goes out once, and one that is added
    // meanwhile waits for the next StartLights instead of disturbing this loop.
    for (const auto& call : std::exchange(delayedPowerUpCalls, {}))
        call();
}

// Decides whether a power-up call may act on a car. When both the car's session object and the
// sender are known, the sender alone counts, not the player object the call came through. A master
// that uses its own object for a bot's car passes, although that car's Player() is the bot.
bool NetworkPlayer::ControlsCar(int viewID) const {
    const auto car = MultiplayerInitVoxel::GetCar(viewID);
    if (!car) {
        engine::LogError("A power-up call for the car {}, which is not in the match, was ignored", viewID);
        return false;
    }
    // The peer that drives a car speaks for it, through its own player's object: a human for their car, the master
    // for the bots' cars. Anyone may call on a player object, so it is the sender that must drive the car.
    const engine::SessionObject* object = car->networkCar ? car->networkCar->NetworkObject().Get() : nullptr;
    const engine::PlayerRef sender = CallSender();
    if (object && sender) {
        if (sender == object->StateAuthority())
            return true;
        engine::LogError("A power-up call for the car {} from {}, who does not drive it, was ignored", viewID,
                         sender.ToString());
        return false;
    }
    // Reached when the car has no session object or the call names no sender, as there is then no
    // peer to compare; the car must belong to this participant instead.
    if (car->Player().Get() != this) {
        engine::LogError("A power-up call of {} for the car {} of another player was ignored", Object().Name(), viewID);
        return false;
    }
    return true;
}

void NetworkPlayer::ApplyPowerUp(int playerID, std::string powerID, bool apply) {
    // A peer speaks only for the cars it drives.
    if (!ControlsCar(playerID))
        return;
    PowerUpSync::Instance();
    PowerUpSync::PowerUpApply(playerID, powerID, apply);
}

void NetworkPlayer::UsePowerUp(int playerID, std::string powerID, bool used) {
    // The call runs on the sending peer as well, and the use takes effect there through this
    // handler, as PowerUpUse itself just sends.
    if (!ControlsCar(playerID))
        return;
    PowerUpSync::Instance();
    PowerUpSync::PowerUpUsed(playerID, powerID, used);
}

void NetworkPlayer::MapDamage(engine::Vector3 position, std::int16_t size) {
    // The holder destroyed these voxels before sending; a second collapse there would take out
    // more than on the other peers.
    if (HasStateAuthority())
        return;
    if (const engine::Ref<Volume> map = VoxelCollector::MainMapVolume())
        NetworkDamage::CollapseSphere(*map, position, size, false);
}

// Differs from MapDamage in the flag alone: the choice travels as the name of the call and not as
// an argument.
void NetworkPlayer::MapDamageBC(engine::Vector3 position, std::int16_t size) {
    if (HasStateAuthority())
        return;
    if (const engine::Ref<Volume> map = VoxelCollector::MainMapVolume())
        NetworkDamage::CollapseSphere(*map, position, size, true);
}

void NetworkPlayer::PropDamage(engine::Vector3 position, std::int16_t size, std::string propID, int index) {
    if (HasStateAuthority())
        return;
    // The prop is found in two steps, the manager by its ID and then the object by its index in
    // that manager's pool. If either is unknown on this peer, the damage is dropped without a
    // message.
    const engine::Ref<SpawnManager> manager = SpawnManager::FindSpawnManager(propID);
    if (!manager || !manager->GetPoolContainer())
        return;
    const engine::Ref<IPoolObject> prop = manager->GetPoolContainer()->GetWithIndex(index);
    if (!prop)
        return;
    // Props are always collapsed with the flag for below the centre set, as RpcPropDamage carries
    // no such choice.
    if (const engine::Ref<Volume> volume = prop->PoolSceneObject().GetComponentInChildren<Volume>())
        NetworkDamage::CollapseSphere(*volume, position, size, true);
}

void NetworkPlayer::PlayerFinished(int index) {
    // The holder alone writes the flag, while every peer that runs the call tells its own monitor.
    if (HasStateAuthority())
        isFinished = true;
    if (GameplayMonitor::Exists())
        GameplayMonitor::Instance()->OnPlayerEliminated(index);
}

void NetworkPlayer::Describe(engine::TypeBuilder<NetworkPlayer>& type) {
    type.Base<engine::SessionBehaviour>();
    type.Command("IsFinished", &NetworkPlayer::IsFinished);
    type.Command("SetupsInitialized", &NetworkPlayer::SetupsInitialized);
    type.Command("PlayerId", &NetworkPlayer::PlayerId);
}

// Creates a bot in the session of the local human, so it returns null while there is no such
// player. It is also null when the spawn fails or the template's root lacks the component.
engine::Ref<NetworkAIPlayer> NetworkAIPlayer::Spawn(int entityID, int aiType, int spawnIndex,
                                                    const NetworkedCarSequence& sequence,
                                                    const std::array<CarGameplaySetup, SetupSlots>& setups) {
    const engine::Ref<NetworkPlayer> local = Local;
    engine::Session* session = local ? local->GetSession() : nullptr;
    if (!session)
        return {};
    // The callback gives the bot its identity while Spawn is still running. The records follow
    // after Spawn has returned, because SetSetups sends them only for a spawned object.
    const engine::Ref<engine::SessionObject> object =
        session->Spawn(TemplatePath, {}, engine::Quaternion(1, 0, 0, 0), {}, [&](engine::SessionObject& spawned) {
            if (const auto bot = spawned.Object().GetComponent<NetworkAIPlayer>()) {
                bot->EntityID = entityID;
                bot->AI = true;
                bot->AIType = aiType;
                bot->AssignedSpawnIndex = spawnIndex;
            }
        });
    const engine::Ref<NetworkAIPlayer> bot = object ? object->Object().GetComponent<NetworkAIPlayer>() : nullptr;
    if (bot)
        bot->SetSetups(sequence, setups[0], setups[1], setups[2], setups[3]);
    return bot;
}

void NetworkAIPlayer::OnSpawned() {
    // Has to precede the base method, which reads AI to decide whether this object becomes Local.
    // On a peer without the authority, the flag is left as it is.
    if (HasStateAuthority())
        AI = true;
    NetworkPlayer::OnSpawned();
}

void NetworkAIPlayer::Describe(engine::TypeBuilder<NetworkAIPlayer>& type) {
    type.Base<NetworkPlayer>();
}

} // namespace holdvane
