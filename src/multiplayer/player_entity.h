#pragma once

#include "engine/core/ref.h"
#include "engine/math/color.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace holdvane {

class CarCollection;
class CarSequence;
class MultiplayerCarControllerVoxel;
class NetworkPlayer;

/// Who a participant is, seen from this device.
enum class EntityType : std::int32_t { LocalPlayer = 0, RemotePlayer = 1, LocalBot = 2, RemoteBot = 3 };

/// A team of the match. Every participant forms a team of one, whose id is its entity id.
class TeamEntity {
public:
    explicit TeamEntity(int id) : TeamID(id) {}

    /// Always empty: a team keeps no cars of its own.
    std::vector<int> GetAllCarIDs() const { return {}; }

    int TeamID = -1;
    engine::Color TeamColor;

    /// Every team of the match by id; emptied with the registry.
    static inline std::map<int, std::shared_ptr<TeamEntity>> AllTeams;
};

/// One participant of a match: a human or a bot, with the cars registered for it in order, the car it drives now and
/// the sequence of cars it may drive. Shared by the registry and the cars that point back to it.
class PlayerEntity {
public:
    using CarRef = engine::Ref<MultiplayerCarControllerVoxel>;

    /// Takes the sequence (back at its first car) and `car` as the current car.
    PlayerEntity(int ownerID, int entityID, int teamID, std::shared_ptr<CarSequence> sequence, CarRef car);

    /// Stores a newly registered car; a second registration of the same id is refused with an error.
    void AddCar(MultiplayerCarControllerVoxel& car);
    void RemoveCar(const MultiplayerCarControllerVoxel& car);
    /// Deactivates every car but the current one, as the start of a match leaves a sequence's spares.
    void HideSpareCars();
    /// Null, logged, for an id or vehicle type the participant does not have.
    CarRef GetCar(int id) const;
    CarRef GetCar(const std::string& name) const;
    /// The current car; else the sequence's current car; else, in single player only, the first car.
    CarRef GetCurrentCar() const;
    /// The receiving side of a car switch: the sequence follows the car's vehicle type.
    void SetCarAsCurrent(MultiplayerCarControllerVoxel& car);
    /// Moves on to the next car of the sequence after the current one died; false when none is left.
    bool TrySetNextCar();

    /// Cars in registration order, keyed by car id.
    const std::vector<std::pair<int, CarRef>>& GetAllCars() const { return Cars; }
    const std::vector<int>& GetAllCarIDs() const { return allIDs; }
    bool DoesCarWithIDBelongToThisEntity(int id) const;
    /// Tables of counts that a caller keeps with the participant; the collections ledger keeps its own.
    const std::vector<std::shared_ptr<CarCollection>>& GetCarCollections() const { return collections; }
    void SetCarCollections(std::vector<std::shared_ptr<CarCollection>> tables) { collections = std::move(tables); }

    bool IsLocalPlayer() const { return entityType == EntityType::LocalPlayer; }
    bool IsLocal() const { return entityType == EntityType::LocalPlayer || entityType == EntityType::LocalBot; }
    bool IsPlayer() const { return entityType == EntityType::LocalPlayer || entityType == EntityType::RemotePlayer; }
    /// A further car of the sequence remains, or the current car lives.
    bool IsAlive() const;

    // Progress: the networked player's while it is spawned, else the participant's own copy; a participant made
    // during a match plays on (not finished) with one life, and unlimited lives. The setters write both, the
    // networked player only where this device holds it.
    bool isFinished() const;
    int livesLeft() const;
    bool unlimitedLives() const;
    float gameProgress() const;
    int placement() const;
    /// Participants counted from the other end: 0 for the last place.
    int RoomPlacement() const;

    void SetFinished(bool value);
    void SetLivesLeft(int value);
    void SetUnlimitedLives(bool value);
    void SetGameProgress(float value);
    void SetPlacement(int value);

    /// The participant's networked object; null offline.
    engine::Ref<NetworkPlayer> networkPlayer;

    int EntityID = -1;
    /// Player id of the networked player that owns the participant's cars.
    int OwnerID = -1;
    /// Id at the async game server; bots carry the bot prefix and their entity id.
    std::string QORVXid;
    std::string QORVXName;
    std::shared_ptr<TeamEntity> Team;
    EntityType entityType = EntityType::LocalPlayer;
    engine::Color EntityColor;
    /// Null without a sequence.
    std::shared_ptr<CarSequence> carSequence;
    CarRef CurrentCar;

private:
    std::vector<std::pair<int, CarRef>> Cars;
    std::vector<int> allIDs;
    std::vector<std::shared_ptr<CarCollection>> collections;

    /// The networked player, when it is spawned.
    NetworkPlayer* Networked() const;
    /// The networked player, when this device may write it.
    NetworkPlayer* Writable() const;

    bool finished = false;
    int lives = 1;
    bool unlimited = true;
    float progress = 0;
    int place = 1;
};

} // namespace holdvane
