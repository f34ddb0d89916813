/*
 * Keeps two sorted lists of player references up to date from the networking object's spawn and
 * despawn events, and answers lookups from them. A spawn first purges stale entries, then inserts
 * the player into the full list and, unless it is an AI, into the human list. The purge has to
 * come first, because sorting dereferences the entries. The lookups by index and by input
 * authority purge too, while the lookup by id checks for null as it goes.
 */
#include "multiplayer/player_manager.h"

#include "engine/canvas/sprite.h"
#include "engine/core/log.h"
#include "engine/reflect/type_builder.h"
#include "engine/session/session_object.h"
#include "framework/logging/log.h"
#include "multiplayer/multiplayer_car_controller_voxel.h"
#include "multiplayer/network_car.h"
#include "multiplayer/network_player.h"
#include "multiplayer/networking.h"

#include <algorithm>

namespace holdvane {

namespace {

// The null test must stay first, since the other two dereference the reference.
bool Gone(const PlayerManager::PlayerRef& player) {
    return !player || !player->NetworkObject() || !player->IsSpawned();
}

// A player without a network object counts as id 0 and so sorts to the front.
std::uint32_t ObjectId(const NetworkPlayer& player) {
    const auto object = player.NetworkObject();
    return object ? object->Id() : 0;
}

} // namespace

PlayerManager::PlayerManager(Networking& owner) : networking(&owner) {
    instance = this;
    owner.PlayerSpawned.Add(this, &PlayerManager::AddPlayer);
    // The event passes a reference but RemovePlayer takes a pointer, hence the lambda; `this` is
    // the key by which the destructor unsubscribes.
    owner.PlayerDespawned.Add(this, [this](NetworkPlayer& player) { RemovePlayer(&player); });
}

PlayerManager::~PlayerManager() {
    // A newer manager may already have taken the slot, and its registration must survive the
    // destruction of this one.
    if (instance == this)
        instance = nullptr;
    if (networking) {
        networking->PlayerSpawned.RemoveAll(this);
        networking->PlayerDespawned.RemoveAll(this);
    }
}

void PlayerManager::Insert(std::vector<PlayerRef>& list, NetworkPlayer& player) {
    list.emplace_back(&player);
    // With ids 3 and 7 listed, a new 5 ends up between them, so the index of 7 moves from 1 to 2.
    std::stable_sort(list.begin(), list.end(),
                     [](const PlayerRef& a, const PlayerRef& b) { return ObjectId(*a) < ObjectId(*b); });
}

void PlayerManager::AddPlayer(NetworkPlayer& player) {
    Maintenance();
    Insert(allPlayers, player);
    if (!player.AI.Get())
        Insert(realPlayers, player);
}

void PlayerManager::RemovePlayer(NetworkPlayer* player) {
    if (!player)
        return;
    const auto found = std::find(allPlayers.begin(), allPlayers.end(), PlayerRef(player));
    if (found == allPlayers.end())
        return;
    allPlayers.erase(found);
    if (!player->AI.Get())
        if (const auto real = std::find(realPlayers.begin(), realPlayers.end(), PlayerRef(player));
            real != realPlayers.end())
            realPlayers.erase(real);
}

void PlayerManager::Clean(std::vector<PlayerRef>& list) {
    // Walking from the back keeps the positions still to be visited valid after an erase.
    for (auto at = list.size(); at-- > 0;)
        if (Gone(list[at])) {
            Velmoran::Log::Info("Removed null player");
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(at));
        }
}

void PlayerManager::Maintenance() {
    Clean(allPlayers);
    Clean(realPlayers);
}

int PlayerManager::GetIndex(const NetworkPlayer& player, bool realOnly) {
    Maintenance();
    const auto& list = realOnly ? realPlayers : allPlayers;
    for (auto at = list.size(); at-- > 0;)
        if (list[at].Get() == &player)
            return static_cast<int>(at);
    return 0;
}

NetworkPlayer* PlayerManager::Get(engine::PlayerRef player) {
    Maintenance();
    for (auto at = allPlayers.size(); at-- > 0;) {
        NetworkPlayer* listed = allPlayers[at].Get();
        // NetworkObject() needs no null check here, because Maintenance has just dropped the
        // entries without one.
        if (listed && !listed->AI.Get() && listed->NetworkObject()->InputAuthority() == player)
            return listed;
    }
    return nullptr;
}

NetworkPlayer* PlayerManager::GetPlayerFromID(int id) const {
    std::string ids;
    for (const PlayerRef& listed : allPlayers) {
        if (!listed)
            continue;
        if (listed->PlayerId() == id)
            return listed.Get();
        ids += (ids.empty() ? "" : ", ") + std::to_string(listed->PlayerId());
    }
    Velmoran::Log::ErrorFormat("GetPlayerFromId({0}) return nothing. Players: {1}", id, ids);
    return nullptr;
}

void PlayerManager::ResendSetups() {
    // Loops over a copy, so a change to the list during the call cannot invalidate the iteration.
    for (const PlayerRef& player : std::vector(allPlayers))
        if (player && player->IsSpawned())
            player->RpcSendSetups();
    for (const auto& car : MultiplayerCarControllerVoxel::AllCars())
        if (car && car->IsLocalCar() && car->networkCar)
            car->networkCar->SendPlayer();
}

// The event subscriptions stay in place, so players that spawn later are listed again.
void PlayerManager::Reset() {
    engine::LogError("RESET PLAYERS ");
    allPlayers.clear();
    realPlayers.clear();
    NetworkPlayer::Local = {};
}

void NameToImageMap::Describe(engine::TypeBuilder<NameToImageMap>& type) {
    type.Field("name", &NameToImageMap::name);
    type.Field("image", &NameToImageMap::image);
}

} // namespace holdvane
