#pragma once

#include "engine/core/ref.h"
#include "engine/session/player_ref.h"

#include <memory>
#include <string>
#include <vector>

namespace engine {
template <class T>
class TypeBuilder;
class Sprite;
} // namespace engine

namespace holdvane {

class Networking;
class NetworkPlayer;

/// The player objects of the running session in two lists, in the same order on every peer: all participants and the
/// humans alone, each ascending by the network object id of the player's object. A position in these lists is a
/// participant's spawn index. The session facade makes a new one at each launch; the manager lists the players but
/// does not own them. Main thread.
class PlayerManager : public engine::Tracked {
public:
    using PlayerRef = engine::Ref<NetworkPlayer>;

    /// Listens to the facade's player spawns and despawns for as long as it lives.
    explicit PlayerManager(Networking& networking);
    ~PlayerManager() override;
    PlayerManager(const PlayerManager&) = delete;
    PlayerManager& operator=(const PlayerManager&) = delete;

    /// The newest manager; null once it is gone.
    static PlayerManager* Instance() { return instance; }

    const std::vector<PlayerRef>& AllPlayers() const { return allPlayers; }
    const std::vector<PlayerRef>& RealPlayers() const { return realPlayers; }

    /// Lists a player object that spawned here; nothing stops a second entry of the same one.
    void AddPlayer(NetworkPlayer& player);
    void RemovePlayer(NetworkPlayer* player);
    /// Drops the entries whose object has gone or is no longer networked, logging each.
    void Maintenance();
    /// The player's position among the humans (`realOnly`) or all; 0 when it is not listed, as for the first.
    int GetIndex(const NetworkPlayer& player, bool realOnly);
    /// The human whose object's input is held by `player`; never a bot.
    NetworkPlayer* Get(engine::PlayerRef player);
    /// Null, logged with every listed id, when none has that id. Lists no maintenance.
    NetworkPlayer* GetPlayerFromID(int id) const;
    /// Every player's car records once more: this peer's own are sent again, the others' asked for.
    void ResendSetups();
    /// Empties both lists and forgets the local player's object.
    void Reset();

private:
    static void Insert(std::vector<PlayerRef>& list, NetworkPlayer& player);
    static void Clean(std::vector<PlayerRef>& list);

    static inline PlayerManager* instance = nullptr;

    engine::Ref<Networking> networking;
    std::vector<PlayerRef> allPlayers;
    std::vector<PlayerRef> realPlayers;
};

/// Room for the overlap tests of the spawn check; nothing uses it.
struct MultiplayerSpawnHelper {
    static constexpr int overlapCapacity = 50;
    static constexpr float overlapRadius = 4.0f;
    static constexpr int overlapMask = 0;
};

/// A name paired with a picture, for scene data.
struct NameToImageMap {
    std::string name;
    std::shared_ptr<engine::Sprite> image;

    static void Describe(engine::TypeBuilder<NameToImageMap>& type);
};

} // namespace holdvane
