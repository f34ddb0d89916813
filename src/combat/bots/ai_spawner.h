#pragma once

#include "combat/bots/ai_config.h"
#include "engine/core/ref.h"
#include "engine/math/vector.h"
#include "match/level_element.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace engine {
class Transform;
}

namespace holdvane {

class MultiplayerCarControllerVoxel;
class MultiplayerSpawnPointVoxel;
enum class AIType : std::int32_t;

/// The level's bot settings, placed by the level file: the number of participants (humans included) and a vehicle
/// set. When the match has spawned the player's cars it fills the remaining places with bots, each on a spawn point
/// of its own, driving cars near the player's own.
class AISpawner : public LevelElement {
public:
    /// The cars of one bot, in order; at most four.
    struct BotSequence {
        BotSequence() = default;
        /// Up to `carCount` cars drawn from the unlock-order numbers `possibleCars` (shuffled in place), or from
        /// every drivable car when the list is empty.
        BotSequence(int carCount, std::vector<int>& possibleCars);
        /// A random wheel of the game.
        static std::string GetWheels();

        std::vector<AICarID> cars;
        int index = -1;
    };

    /// The spawner of the running level; null without one.
    static AISpawner* Instance() { return instance; }

    /// Fills the match with bots, once per call. Returns how many were spawned.
    int SpawnBots();
    /// Spawns one bot participant with the cars of `sequence` on `spawnPoint`; `onInitialized` hears each of its
    /// cars as it is readied.
    static void SpawnAIEntity(const BotSequence& sequence, MultiplayerSpawnPointVoxel& spawnPoint, AIType type,
                              std::function<void(MultiplayerCarControllerVoxel&)> onInitialized);
    /// Where a participant past the room's size starts, sharing `point` with an earlier one: ahead of the point along
    /// its facing, `placeStep` at a time from `placeStep` on, on the first spot whose ground is clear by `placeClear`
    /// of every spot in `taken` (the spawn points and the places given so far), which it joins; the farthest tried
    /// when none is. Only a configured participant count goes past the room's size.
    static engine::Vector3 PlaceAhead(const engine::Transform& point, std::vector<engine::Vector3>& taken);
    static constexpr float placeStep = 6;  ///< m
    static constexpr float placeClear = 6; ///< m
    static constexpr int placeTries = 4;
    /// The drivable cars by unlock order; of two with the same order, the later in the catalogue.
    static std::map<int, std::string> GetCars();
    /// Unlock-order numbers around the player's own cars, widened ring by ring to at least 15 where the catalogue
    /// allows.
    static std::vector<int> GetCarPossibilities(int minMaxSpread);
    /// The same from a given window of the player's cars in a catalogue of `total` cars.
    static std::vector<int> CarPossibilities(int min, int max, int total, int minMaxSpread, int league,
                                             bool difficultyRework);

    /// The level's participant count, humans included.
    int maxPlayers = 4;
    std::string carSetName;
    int BotsCount() const { return _botsCount; }
    /// How many bots the last spawn brought into the match.
    int SpawnedBots() const { return spawnedBots; }
    const std::vector<BotSequence>& BotSequences() const { return botSequences; }

    static inline std::map<int, std::string> carsList;

    static void Describe(engine::TypeBuilder<AISpawner>& type);

protected:
    void OnCreate() override;
    void OnStart() override;
    void OnDestroy() override;
    void ElementParametersLoaded() override;
    void ElementParametersSaving() override;

private:
    void HandleSpawnBots() { SpawnBots(); }
    /// Online, the master tells every peer how many bots it spawned; loading waits for that number.
    static void ReportBotCount(int count);
    static void SpawnAIEntity(const BotSequence& sequence, MultiplayerSpawnPointVoxel& spawnPoint,
                              const engine::Vector3& start, AIType type,
                              std::function<void(MultiplayerCarControllerVoxel&)> onInitialized);

    int _botsCount = 0;
    int spawnedBots = 0;
    std::string _carSetName;
    bool eventAdded = false;
    std::vector<BotSequence> botSequences;

    static inline AISpawner* instance = nullptr;
};

} // namespace holdvane
