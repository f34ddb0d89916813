#pragma once

#include "engine/core/event.h"
#include "engine/core/routine.h"
#include "engine/math/vector.h"
#include "engine/scene/component.h"
#include "match/rewind/collections_recorder.h"
#include "multiplayer/multiplayer_messages.h"

#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace holdvane {

/// The standard keys of the ledger, for authors to pick from; each enumerator's name is its key's text. The ledger
/// itself takes any text.
enum class CollectionsType : std::int32_t {
    Coins = 0,
    PowerUp = 1,
    DamageDealt = 2,
    DamageTaken = 3,
    KillingBlow = 4,
    Lives = 5,
    Deaths = 6,
    CoinsMultiplier = 7,
    BombsExploded = 8,
    MinesExploded = 9,
    DriftTimeLongest = 10,
    DriftTimeTotal = 11,
    DriftScoreHighest = 12,
    DriftScoreTotal = 13,
    DriftMultiplier = 14,
    MapDamage = 15,
    StuntScoreHighest = 16,
    StuntScoreTotal = 17,
    StuntMultiplier = 18,
    StuntFailed = 19,
    CarResets = 20,
    GenericType1 = 21,
    GenericType2 = 22,
    GenericType3 = 23,
    GenericType4 = 24,
    GenericType5 = 25,
    GenericType6 = 26,
    GenericType7 = 27,
    GenericType8 = 28,
    GenericType9 = 29,
    GenericType10 = 30,
    ProjectileHitsTaken = 31,
    HealingRecieved = 32,
    RaceFinished = 33,
    WaypointsVisited = 34,
    LapsFinished = 35,
    ProjectilePlayerHits = 36,
    LevelStage = 37,
    Score = 38,
    GoldCoin = 39,
    SilverCoin = 40,
    BronzeCoin = 41,
};
void Describe(engine::TypeBuilder<CollectionsType>& type);

class GameManager;
class CollectionObject;
struct ScoreAICollection;
class PlayerEntity;
class TeamEntity;
class MultiplayerCarControllerVoxel;

/// One car's counters of a match, by collection key ("StuntsLanded", "DamageTaken"). An empty key is ignored.
class CarCollection {
public:
    explicit CarCollection(int id = -1) : carID(id) {}

    /// 0 for a key never counted.
    int Get(std::string_view key) const;
    void Add(std::string_view key, int amount);
    /// Keeps the larger of the stored and the new value.
    void Max(std::string_view key, int amount);
    void Set(std::string_view key, int amount);

    int carID = -1; ///< the car's view id
    std::map<std::string, int, std::less<>> collection;
};

/// A car's score streak: each pickup within the streak's time counts once more than the one before.
struct MultiplierMonitor {
    int viewID = -1;
    bool coinsMultiplierActive = false;
    float lastCoinsPickupTime = 0; ///< s of match time
    int currentCoinsMultiplier = 0;
};

/// A car's chain of kills, each within the cool-down of the level before, up to `maxTier`.
struct KillsMonitor {
    static constexpr int maxTier = 5;
    void Reset();

    int viewID = -1;
    bool killsMonitorActive = false;
    float lastKillTime = 0; ///< s of match time
    float duration = 0;     ///< s
    int currentKillMultiplier = 0;
    /// The last chain level already counted.
    int lastKillMultiplier = 0;
};

/// Every count of the running match, one table per car addressed by its view id; a participant's, a team's and the
/// match's counts are sums over their cars. Counting happens only while the match is played, unless forced. Some
/// keys have rules of their own: "DMScore" also counts as "MapDamage" and is scaled for bots offline, "Score" runs
/// in streaks, "KillingBlow" builds kill chains, and the best-of keys keep their maximum.
class CollectionsManager : public engine::Component {
public:
    /// The match's ledger; null outside a match.
    static engine::Ref<CollectionsManager> Instance();
    static bool Exists() { return static_cast<bool>(instance); }

    /// Counts `amount` (whole units, truncated) for the car `playerID` under `type`. With `broadcast` the other
    /// peers count it too.
    void NewCollect(int playerID, const engine::Vector3& position, std::string_view type, float amount, bool broadcast,
                    bool force);
    /// A count that another peer has made final: stored as it is, without running the key's rules again.
    void ReceiveCollect(int playerID, const std::string& type, int amount);

    /// Sets a count back or forth to what it was at a moment of the match that the time rewind shows, and tells
    /// the watchers the difference, as a count of that size would.
    void RestoreCount(int playerID, const std::string& type, int value);
    /// The rewind of the counts that the level's own elements keep.
    CollectionsRecorder& Rewind() { return rewind; }

    /// The car's table, made on first use.
    CarCollection& GetCarCollection(int playerID);
    int GetCarCollectionCount(int playerID, std::string_view key) { return GetCarCollection(playerID).Get(key); }
    /// Over all the participant's cars; 0, logged, for no participant.
    int GetEntityCollectionCount(int entityID, std::string_view key);
    int GetEntityCollectionCount(const PlayerEntity* entity, std::string_view key);
    int GetTeamCollectionCount(int teamID, std::string_view key);
    int GetTotalCollectionCount(std::string_view key);
    /// "Score" of a car that has a table; makes none.
    int GetScore(int playerID) const;
    bool RemoveCollection(int playerID);
    /// Empties every table, the significant collectibles' counts and the bots' targets; the tables stay.
    void ResetCollections();
    /// Every car's counters of the match.
    std::span<const std::unique_ptr<CarCollection>> Collections() const { return collections; }

    /// A significant collectible came into play: one more to collect, and a target for the score bots.
    void NewSignificantCollectible(CollectionObject& collectible);
    /// A significant collectible reached its limit; once every one is collected, `SignificantComplete` follows
    /// 10 s later unless a new one comes meanwhile.
    void SignificantCollected(CollectionObject& collectible);
    void KillSignificantTimeOut();
    bool AICollectionContaines(const CollectionObject& collectible) const;
    void RemoveFromAICollection(const CollectionObject& collectible);
    /// Who takes a pooled collectible that two cars reached: the question (the collector's car view id, the
    /// spawner's id, the copy's index in its pool) is decided on the master, which marks the copy collected and
    /// answers with the collector's view id, or -1 when it was taken already; an answer other than -1 credits the
    /// copy to that car. Values of the wrong kinds are logged and ignored.
    void HandleMessageRecieved(int messageID, const MessageValue& value1, const MessageValue& value2,
                               const MessageValue& value3);
    int SignificantCollectibles() const { return significantCollectibles; }
    int CollectedSignificantCollectibles() const { return collectedSignificantCollectibles; }
    /// The collectibles that score bots may drive to: one list that every bot walks and changes across frames.
    /// Null once a level loads or restarts; the next significant collectible makes a new one.
    const std::shared_ptr<std::vector<ScoreAICollection>>& AICollection() const { return aiCollection; }
    void SetAICollection(std::shared_ptr<std::vector<ScoreAICollection>> list) { aiCollection = std::move(list); }
    std::size_t AICollectionSize() const;

    /// Key, table and the amount counted.
    engine::Event<const std::string&, CarCollection&, int> CarCollected;
    /// Key, the participant that owns the car (null for none) and the amount counted.
    engine::Event<const std::string&, PlayerEntity*, int> EntityCollected;
    engine::Event<const std::string&, TeamEntity*, int> TeamCollected;
    /// Every significant collectible has been collected, and 10 s have passed since.
    engine::Event<> SignificantComplete;

    /// s a score streak lasts after its last pickup; a level may set "ScoreMultiplierTime".
    float coinsMultiplayerDuration = 1;
    /// s a kill chain waits for its next kill.
    float killChainCoolDown = 5;

    static void Describe(engine::TypeBuilder<CollectionsManager>& type);

protected:
    void OnCreate() override;
    void OnStart() override;
    void OnFrame() override;
    void OnDestroy() override;

private:
    void Apply(int playerID, const std::string& type, int amount, bool broadcast);
    void Raise(const std::string& type, CarCollection& table, int amount);
    int ScaleBotScore(int playerID, int amount) const;
    int IncreaseMultiplier(int playerID);
    void IncreaseKillMultiplier(int playerID);
    void UpdateMonitors();
    void OnCarRegistered(MultiplayerCarControllerVoxel& car);
    void OnLevelLoadingStarted();
    /// Follows the match manager's end, so that a match decided meanwhile raises no late `SignificantComplete`.
    void WatchMatch(GameManager& match);
    float MatchClock() const;
    engine::Routine SignificantTimeOut();

    std::vector<std::unique_ptr<CarCollection>> collections;
    std::vector<MultiplierMonitor> multiplierMonitor;
    std::vector<KillsMonitor> killMonitors;
    int significantCollectibles = 0;
    int collectedSignificantCollectibles = 0;
    std::shared_ptr<std::vector<ScoreAICollection>> aiCollection;
    engine::Routine significantTimeOut;
    CollectionsRecorder rewind;
    engine::Ref<GameManager> gameManager;
    static inline engine::Ref<CollectionsManager> instance;
};

} // namespace holdvane
