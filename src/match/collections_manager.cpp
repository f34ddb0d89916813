/*
 * Keeps the counts of a match in one table per car, each mapping a text key to an integer, and
 * raises events as counts land. NewCollect checks that the match is being played. Apply then runs
 * the key's own rules, stores the result, sends it to the other peers if asked and ends in Raise.
 * ReceiveCollect stores such a sent amount without those rules. Score streaks and kill chains live
 * in monitors beside the tables: Apply advances them, and UpdateMonitors closes them each frame
 * and feeds their results back through NewCollect. The same component settles which car gets a
 * pooled collectible and runs the countdown that follows the last significant one.
 */
#include "match/collections_manager.h"

#include "combat/bots/score_ai.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/math/scalar.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene.h"
#include "foundation/timing/timing_update.h"
#include "hud/panels/kill_multiplier.h"
#include "hud/texts/gameplay_text.h"
#include "hud/texts/screen_position.h"
#include "level/spawn_manager.h"
#include "level/voxel_level_element.h"
#include "level/voxel_level_element_container.h"
#include "match/game_config.h"
#include "match/game_manager.h"
#include "match/level_data_manager.h"
#include "match/rules/collection_object.h"
#include "multiplayer/multiplayer_car_controller_voxel.h"
#include "multiplayer/multiplayer_init_voxel.h"
#include "multiplayer/network_player.h"
#include "multiplayer/networking.h"
#include "multiplayer/player_entity.h"
#include "multiplayer/pool_container.h"
#include "multiplayer/pool_object.h"
#include "progression/live/battle_loop_handler.h"
#include "ui/controls/label.h"

#include <algorithm>
#include <charconv>

namespace holdvane {

namespace {

/// Keys that keep the best value rather than a sum.
/// s of game time between the last significant collect and the end it signals.
constexpr float significantCompleteDelay = 10;

// Matched as whole, case-sensitive text. A car that ends score streaks of 3, 5 and 2 pickups
// therefore holds 5 under "CoinsMultiplier", not 10.
constexpr std::string_view MaxKeys[] = {"CoinsMultiplier",  "DriftMultiplier",   "StuntMultiplier",
                                        "DriftTimeLongest", "DriftScoreHighest", "StuntScoreHighest"};

bool IsMaxKey(std::string_view key) {
    return std::ranges::find(MaxKeys, key) != std::end(MaxKeys);
}

} // namespace

// --- One car ------------------------------------------------------------------------------------------------------

int CarCollection::Get(std::string_view key) const {
    // Looks the key up without inserting it, so asking for a count never adds an entry to the
    // table.
    const auto found = collection.find(key);
    return found == collection.end() ? 0 : found->second;
}

// Amounts may be negative. The first amount for a key creates its entry, and later ones go through
// engine::WrappingAdd, as do the sums over cars, so both treat overflow alike.
void CarCollection::Add(std::string_view key, int amount) {
    if (key.empty())
        return;
    const auto found = collection.find(key);
    if (found == collection.end())
        collection.emplace(std::string(key), amount);
    else
        found->second = engine::WrappingAdd(found->second, amount);
}

// The first value is stored whatever its sign. A first Max of -5 leaves -5, although Get reads 0
// for a missing key.
void CarCollection::Max(std::string_view key, int amount) {
    if (key.empty())
        return;
    const auto found = collection.find(key);
    if (found == collection.end())
        collection.emplace(std::string(key), amount);
    else
        found->second = std::max(found->second, amount);
}

// Overwrites without comparing or adding, so it can also lower a key that otherwise keeps its
// maximum. RestoreCount depends on that.
void CarCollection::Set(std::string_view key, int amount) {
    if (key.empty())
        return;
    collection.insert_or_assign(std::string(key), amount);
}

// Leaves viewID alone: the monitor stays bound to its car and the next kill starts again at level
// 1.
void KillsMonitor::Reset() {
    killsMonitorActive = false;
    lastKillTime = 0;
    duration = 0;
    currentKillMultiplier = 0;
    lastKillMultiplier = 0;
}

// --- Lifetime -----------------------------------------------------------------------------------------------------

engine::Ref<CollectionsManager> CollectionsManager::Instance() {
    // Searches the scene only while no instance is held, which covers callers that come before
    // OnCreate has run.
    if (!instance)
        instance = engine::Scenes::FindComponent<CollectionsManager>();
    return instance;
}

void CollectionsManager::OnCreate() {
    // The first manager keeps the place; one created later does not displace it.
    if (!instance)
        instance = this;
}

void CollectionsManager::OnStart() {
    MultiplayerInitVoxel::OnNewCarRegistered.Add(this, &CollectionsManager::OnCarRegistered);
    LevelDataManager::Instance().LevelLoadingStarted.Add(this, &CollectionsManager::OnLevelLoadingStarted);
    // Either side may come up first. If the match manager is not there yet, WatchMatch runs when
    // it announces itself.
    if (const auto match = GameManager::Instance())
        WatchMatch(*match);
    else
        GameManager::InstanceInit.Add(this, &CollectionsManager::WatchMatch);
    // Cars that registered before the ledger started still get their monitors.
    for (const auto& car : MultiplayerInitVoxel::cars)
        if (car)
            OnCarRegistered(*car);
}

// Undoes the subscriptions made in OnStart and WatchMatch, whose events belong to other objects. A
// new Add there needs its Remove here, or the event would keep calling a destroyed component.
void CollectionsManager::OnDestroy() {
    MultiplayerInitVoxel::OnNewCarRegistered.Remove(this, &CollectionsManager::OnCarRegistered);
    LevelDataManager::Instance().LevelLoadingStarted.Remove(this, &CollectionsManager::OnLevelLoadingStarted);
    GameManager::InstanceInit.Remove(this, &CollectionsManager::WatchMatch);
    if (gameManager)
        gameManager->GameFinished.Remove(this, &CollectionsManager::KillSignificantTimeOut);
    rewind.Deregister();
    CarCollected.Clear();
    EntityCollected.Clear();
    TeamCollected.Clear();
    // Only the manager that holds the place gives it up, so destroying a second one leaves the
    // first reachable.
    if (instance.Get() == this)
        instance = {};
    engine::LogError("CollectionsManager.OnDestroy");
}

void CollectionsManager::WatchMatch(GameManager& match) {
    // Being told of the same match twice must not subscribe twice. For a different match the old
    // subscription is dropped first, so the end of an earlier match cannot stop the countdown of
    // the current one.
    if (gameManager.Get() == &match)
        return;
    if (gameManager)
        gameManager->GameFinished.Remove(this, &CollectionsManager::KillSignificantTimeOut);
    gameManager = &match;
    match.GameFinished.Add(this, &CollectionsManager::KillSignificantTimeOut);
}

// May run several times for one car, from the registration event and from the loops in OnStart and
// OnLevelLoadingStarted. The id check keeps one monitor of each kind per view id; the multiplier
// functions stop at the first match.
void CollectionsManager::OnCarRegistered(MultiplayerCarControllerVoxel& car) {
    const int id = car.networkingID();
    if (std::ranges::none_of(multiplierMonitor, [&](const MultiplierMonitor& m) { return m.viewID == id; }))
        multiplierMonitor.push_back({.viewID = id});
    if (std::ranges::none_of(killMonitors, [&](const KillsMonitor& m) { return m.viewID == id; }))
        killMonitors.push_back({.viewID = id});
}

void CollectionsManager::OnLevelLoadingStarted() {
    ResetCollections();
    // View ids are handed out again from the start at each load, so a streak of the last match must not carry
    // over to the car that takes its id: fresh monitors for the cars there are, and for those that register later.
    killMonitors.clear();
    multiplierMonitor.clear();
    for (const auto& car : MultiplayerInitVoxel::cars)
        if (car)
            OnCarRegistered(*car);
    // Goes back to the default first, so one level's setting does not carry over to the next.
    coinsMultiplayerDuration = 1;
    std::string text;
    if (GameConfigDataManager::TryGetCustomParameterForCurrentLevel("ScoreMultiplierTime", text)) {
        float value = 0;
        const char* end = text.data() + text.size();
        // The whole text has to be a number, because from_chars also succeeds on a leading part.
        // "2.5" gives 2.5 s, while "2.5s" or " 2.5" leaves the default of 1.
        if (const auto [stop, error] = std::from_chars(text.data(), end, value); error == std::errc() && stop == end)
            coinsMultiplayerDuration = value;
    }
}

// --- Counting -----------------------------------------------------------------------------------------------------

float CollectionsManager::MatchClock() const {
    // Reads 0 without a match. The monitors' times are all taken from this clock and may only be
    // compared with it, not with engine::Time::Now().
    const auto match = GameManager::Instance();
    return match ? match->ElapsedTime : 0.f;
}

void CollectionsManager::NewCollect(int playerID, const engine::Vector3&, std::string_view type, float amount,
                                    bool broadcast, bool force) {
    // Negative ids mean no car. Stopping them here keeps GetCarCollection from making a table for
    // -1.
    if (playerID < 0)
        return;
    const auto match = GameManager::Instance();
    // `force` skips the whole test, so a forced count also lands when there is no match manager at
    // all.
    if (!force && !(match && match->State() == GameState::Playing))
        return;
    Apply(playerID, std::string(type), engine::ToInt(amount), broadcast);
}

void CollectionsManager::Apply(int playerID, const std::string& type, int amount, bool broadcast) {
    // The reference outlives the nested NewCollect below even if that adds tables: the vector
    // holds pointers, so growing it does not move the tables themselves.
    CarCollection& table = GetCarCollection(playerID);
    if (type == "DMScore") {
        // Runs before the scaling, so "MapDamage" gets the raw amount. It is a full count with its
        // own broadcast and events, which is why ReceiveCollect must not derive it again.
        NewCollect(playerID, engine::Vector3(0), "MapDamage", static_cast<float>(amount), broadcast, false);
        amount = ScaleBotScore(playerID, amount);
        table.Add(type, amount);
    } else if (type == "Score") {
        int multiplier = 1;
        // Zero and negative scores are stored as they are and neither advance nor prolong the
        // streak. Three quick pickups of 5 count as 5, 10 and 15, which makes 30.
        if (amount > 0) {
            multiplier = IncreaseMultiplier(playerID);
            amount *= multiplier;
        }
        table.Add(type, amount);
        // The text pops up only for the car driven on this machine. The callback holds its own
        // copy of the multiplier, so it does not depend on this call still running.
        const auto local = MultiplayerInitVoxel::GetCurrentLocalCar();
        if (amount > 0 && local && local->networkingID() == playerID)
            GameplayTextManager::ShowScoreText(
                amount, ScreenPosition::ScreenCenterWithAspect(), [multiplier](GameplayText& text) {
                    if (!text.additionalLabel) {
                        engine::LogError("Didn't find label");
                        return;
                    }
                    text.additionalLabel->SetTextDirectly(multiplier > 1 ? fmt::format("x{}", multiplier) : "");
                });
    } else if (IsMaxKey(type)) {
        table.Max(type, amount);
    } else {
        // A peer builds kill chains only for its own car. The resulting "KillMultiplier" counts
        // reach the others by broadcast from UpdateMonitors.
        if (type == "KillingBlow") {
            const auto car = MultiplayerInitVoxel::GetCar(playerID);
            if (car && car->IsLocalCar())
                IncreaseKillMultiplier(playerID);
        }
        table.Add(type, amount);
    }
    // The other peers take the amount as it stands after the key's rules, through their ReceiveCollect.
    if (broadcast)
        if (const engine::Ref<NetworkPlayer> local = NetworkPlayer::Local; local && local->IsSpawned())
            local->RpcCarCollection(playerID, type, amount);
    // Watchers get the amount after the key's rules, not the change in the table. For a best-of
    // key that holds 5, an offer of 3 leaves 5 stored and still raises 3.
    Raise(type, table, amount);
}

// Does not test the match state, touch the monitors or send anything on. Running Apply here
// instead would multiply a streak score twice.
void CollectionsManager::ReceiveCollect(int playerID, const std::string& type, int amount) {
    if (playerID < 0)
        return;
    CarCollection& table = GetCarCollection(playerID);
    // The sender has already applied the key's rules (and sends its "MapDamage" of its own).
    if (IsMaxKey(type))
        table.Max(type, amount);
    else
        table.Add(type, amount);
    Raise(type, table, amount);
}

void CollectionsManager::RestoreCount(int playerID, const std::string& type, int value) {
    CarCollection& table = GetCarCollection(playerID);
    // The table is set before the event, so watchers that read it see the restored value. Going
    // from 12 back to 9 raises -3; an unchanged count raises nothing.
    const int difference = value - table.Get(type);
    if (difference == 0)
        return;
    table.Set(type, value);
    Raise(type, table, difference);
}

// Goes from the car to its participant to the team. A car without a participant still raises all
// three events, the last two with null. The table is read again after CarCollected, so a watcher
// of that event must not remove it.
void CollectionsManager::Raise(const std::string& type, CarCollection& table, int amount) {
    CarCollected.Raise(type, table, amount);
    const auto entity = MultiplayerInitVoxel::GetEntityFromCarID(table.carID);
    EntityCollected.Raise(type, entity.get(), amount);
    TeamCollected.Raise(type, entity ? entity->Team.get() : nullptr, amount);
}

int CollectionsManager::ScaleBotScore(int playerID, int amount) const {
    // Bots' scores are scaled only where no other player's score stands beside them.
    if (MultiplayerInitVoxel::UseMultiplayer() && Networking::PlayerCount() > 1)
        return amount;
    const auto entity = MultiplayerInitVoxel::GetEntityFromCarID(playerID);
    if (!MultiplayerInitVoxel::GetCar(playerID) || !entity || entity->entityType != EntityType::LocalBot)
        return amount;
    const BattleLoopHandler* battles = BattleLoopHandler::Instance();
    // The divisor sets how fast the factor grows with the tier. At tier 3 it is 3 / 4 + 0.75 =
    // 1.5, or 3 / 3 + 0.75 = 1.75 after a won league game, so 10 points become 15 or, with 17.5
    // cut off, 17.
    const float divisor = battles && battles->HasWonLastLeagueGame() ? 3.f : 4.f;
    const float factor = static_cast<float>(MultiplayerInitVoxel::GetGameplayTier()) / divisor + 0.75f;
    return engine::ToInt(std::trunc(factor * static_cast<float>(amount)));
}

int CollectionsManager::IncreaseMultiplier(int playerID) {
    for (MultiplierMonitor& monitor : multiplierMonitor)
        if (monitor.viewID == playerID) {
            monitor.coinsMultiplierActive = true;
            monitor.lastCoinsPickupTime = MatchClock();
            // Incremented before it is returned, so the first pickup of a streak counts once and
            // the second twice. A car without a monitor gets 1, a plain count.
            return ++monitor.currentCoinsMultiplier;
        }
    return 1;
}

void CollectionsManager::IncreaseKillMultiplier(int playerID) {
    for (KillsMonitor& monitor : killMonitors)
        if (monitor.viewID == playerID) {
            monitor.killsMonitorActive = true;
            monitor.lastKillTime = MatchClock();
            // At the top level a further kill only renews lastKillTime. Below it, each kill raises
            // the level and takes that level's cool-down as the time allowed for the next one.
            if (monitor.currentKillMultiplier < KillsMonitor::maxTier) {
                ++monitor.currentKillMultiplier;
                monitor.duration = KillMultiplierConfig::GetCoolDownTimer(monitor.currentKillMultiplier);
            }
            return;
        }
}

namespace {

/// The collectible of the pooled copy `index` of the spawner `spawnerID`; null with `error` set when any step fails.
ICollectionObject* FindPooledCollectible(const std::string& spawnerID, int index, std::string& error) {
    const auto spawner = SpawnManager::FindSpawnManager(spawnerID);
    if (!spawner) {
        error = "no spawner with that id";
        return nullptr;
    }
    const auto& pool = spawner->GetPoolContainer();
    const auto copy = pool ? pool->GetWithIndex(index) : engine::Ref<IPoolObject>{};
    if (!copy) {
        error = pool ? "no pooled copy at that index" : "the spawner has no pool";
        return nullptr;
    }
    // The pointer is borrowed from the pooled object and is meant for use within the current
    // message, not for keeping.
    ICollectionObject* collectible = copy->PoolSceneObject().GetComponent<ICollectionObject>().Get();
    if (!collectible)
        error = "the pooled copy is not a collectible";
    return collectible;
}

} // namespace

void CollectionsManager::HandleMessageRecieved(int messageID, const MessageValue& value1, const MessageValue& value2,
                                               const MessageValue& value3) {
    if (messageID != MultiplayerMessages::AskIfCanBeCollected && messageID != MultiplayerMessages::CanBeCollectedAnswer)
        return;
    const int* collector = std::get_if<int>(&value1);
    const std::string* spawnerID = std::get_if<std::string>(&value2);
    const int* index = std::get_if<int>(&value3);
    if (!collector || !spawnerID || !index) {
        engine::LogError("The collectible message {} without a view id, a spawner id and an index was ignored",
                         messageID);
        return;
    }
    std::string error;
    if (messageID == MultiplayerMessages::AskIfCanBeCollected) {
        // Every peer may receive the question, but only the master answers, so two cars that ask
        // for one copy are judged in a single order.
        if (!Networking::IsMaster())
            return;
        // The answer starts as the collector and becomes -1 only if the copy is found already
        // taken. If the master cannot find the copy, it logs that and still names the collector,
        // and each receiver then does its own lookup.
        int answer = *collector;
        if (ICollectionObject* collectible = FindPooledCollectible(*spawnerID, *index, error)) {
            // Marked before the answer goes out: a second question for the same copy finds it
            // collected and gets -1. The credit itself is given when the answer is handled.
            if (collectible->IsCollected())
                answer = -1;
            else
                collectible->SetCollected(true);
        } else {
            engine::LogError("COLLECTIONS OUT OF SYNC: spawner {} / index {} / collected by {} / error: {}", *spawnerID,
                             *index, *collector, error);
        }
        Networking::SendMessage(NetworkTargets::All, MultiplayerMessages::CanBeCollectedAnswer, answer, *spawnerID,
                                *index);
        return;
    }
    if (*collector == -1)
        return;
    if (ICollectionObject* collectible = FindPooledCollectible(*spawnerID, *index, error))
        collectible->WasCollected(*collector);
    else
        engine::LogError("COLLECTIONS OUT OF SYNC: spawner {} / index {} / collected by {} / error: {}", *spawnerID,
                         *index, *collector, error);
}

void CollectionsManager::OnFrame() {
    // Without a match the clock reads 0 and the times kept in the monitors would mean nothing, so
    // they are left untouched.
    if (GameManager::Exists())
        UpdateMonitors();
}

void CollectionsManager::UpdateMonitors() {
    const float now = MatchClock();
    // Collects below may register nothing new, but index rather than iterate in case a handler adds a car.
    for (std::size_t i = 0; i < multiplierMonitor.size(); ++i) {
        MultiplierMonitor& monitor = multiplierMonitor[i];
        if (!monitor.coinsMultiplierActive || now - monitor.lastCoinsPickupTime <= coinsMultiplayerDuration)
            continue;
        // The monitor is cleared before NewCollect because a watcher may add a car and reallocate
        // the vector. After the call the reference is not used again.
        monitor.coinsMultiplierActive = false;
        const int reached = monitor.currentCoinsMultiplier;
        monitor.currentCoinsMultiplier = 0;
        NewCollect(monitor.viewID, engine::Vector3(0), "CoinsMultiplier", static_cast<float>(reached), true, false);
    }
    for (std::size_t i = 0; i < killMonitors.size(); ++i) {
        KillsMonitor& monitor = killMonitors[i];
        if (!monitor.killsMonitorActive)
            continue;
        bool wroteLevel = false;
        // Compares levels rather than counting kills. Two kills between frames take the chain from
        // 0 to 2 and count "KillMultiplier2" alone.
        if (monitor.lastKillMultiplier < monitor.currentKillMultiplier) {
            monitor.lastKillMultiplier = monitor.currentKillMultiplier;
            wroteLevel = true;
            const int viewID = monitor.viewID;
            NewCollect(viewID, engine::Vector3(0), "KillMultiplier" + std::to_string(monitor.currentKillMultiplier), 1,
                       true, false);
        }
        // Fetched again by index, since the NewCollect above may have reallocated the vector and
        // left `monitor` dangling.
        KillsMonitor& current = killMonitors[i];
        // A chain ends once its top level has been counted, so the next kill starts a new one at
        // level 1. Lower levels end when more than `duration` seconds have passed since the last
        // kill.
        if ((current.currentKillMultiplier >= KillsMonitor::maxTier && wroteLevel) ||
            now - current.lastKillTime > current.duration)
            current.Reset();
    }
}

// --- Tables and sums ----------------------------------------------------------------------------------------------

CarCollection& CollectionsManager::GetCarCollection(int playerID) {
    if (playerID == -1)
        engine::LogError("wrong collection requested");
    for (const auto& table : collections)
        if (table->carID == playerID)
            return *table;
    return *collections.emplace_back(std::make_unique<CarCollection>(playerID));
}

int CollectionsManager::GetEntityCollectionCount(int entityID, std::string_view key) {
    return GetEntityCollectionCount(MultiplayerInitVoxel::GetEntity(entityID).get(), key);
}

// Reads through GetCarCollection, so cars that have counted nothing yet get an empty table here.
int CollectionsManager::GetEntityCollectionCount(const PlayerEntity* entity, std::string_view key) {
    if (!entity) {
        engine::LogError("Entity Collection Error, Entity was null");
        return 0;
    }
    int sum = 0;
    for (const int carID : entity->GetAllCarIDs())
        sum = engine::WrappingAdd(sum, GetCarCollection(carID).Get(key));
    return sum;
}

int CollectionsManager::GetTeamCollectionCount(int teamID, std::string_view key) {
    const auto members = MultiplayerInitVoxel::GetAllTeamEntities(teamID);
    // An unknown team and a team without members look the same here: both are logged and count 0.
    if (members.empty()) {
        engine::LogError("Team with ID {} not found or was empty!", teamID);
        return 0;
    }
    int sum = 0;
    for (const auto& member : members)
        sum = engine::WrappingAdd(sum, GetEntityCollectionCount(member.get(), key));
    return sum;
}

int CollectionsManager::GetTotalCollectionCount(std::string_view key) {
    int sum = 0;
    for (const auto& entity : MultiplayerInitVoxel::PlayerEntities)
        if (entity)
            sum = engine::WrappingAdd(sum, GetEntityCollectionCount(entity.get(), key));
    return sum;
}

// Searches for itself rather than calling GetCarCollection, which could add a table and is not
// const.
int CollectionsManager::GetScore(int playerID) const {
    for (const auto& table : collections)
        if (table->carID == playerID)
            return table->Get("Score");
    return 0;
}

// Destroys the table, so references to it from GetCarCollection end here. Returns whether there
// was one.
bool CollectionsManager::RemoveCollection(int playerID) {
    return std::erase_if(collections, [&](const auto& table) { return table->carID == playerID; }) > 0;
}

void CollectionsManager::ResetCollections() {
    significantCollectibles = 0;
    collectedSignificantCollectibles = 0;
    // Drops only this manager's share of the list; a bot that still holds the pointer keeps the
    // old list alive. The tables below are emptied in place, so references to them stay valid, and
    // no events are raised.
    aiCollection.reset();
    for (const auto& table : collections)
        table->collection.clear();
}

void CollectionsManager::NewSignificantCollectible(CollectionObject& collectible) {
    // A new target means that not everything is collected any more, so a running countdown is
    // called off. If the third of three was taken and a fourth appears 6 s later, the full 10 s
    // start again once that one is collected.
    KillSignificantTimeOut();
    ++significantCollectibles;
    if (!aiCollection)
        aiCollection = std::make_shared<std::vector<ScoreAICollection>>();
    aiCollection->emplace_back(collectible);
}

void CollectionsManager::SignificantCollected(CollectionObject& collectible) {
    ++collectedSignificantCollectibles;
    RemoveFromAICollection(collectible);
    if (collectedSignificantCollectibles != significantCollectibles)
        return;
    // Stops any earlier countdown before its handle is overwritten, so at most one is running.
    KillSignificantTimeOut();
    // It ends with the level when the level has a host.
    const auto container = VoxelLevelElement::container;
    Velmoran::TimingUpdate& host = container ? container->GetUpdateHost() : Velmoran::TimingUpdate::Instance();
    significantTimeOut = host.RunCoroutineOnInstance(SignificantTimeOut());
}

engine::Routine CollectionsManager::SignificantTimeOut() {
    const float start = engine::Time::Now();
    // Checks the time on each resume, so the event comes on the first one at which at least 10 s
    // have passed.
    while (engine::Time::Now() - start < significantCompleteDelay)
        co_yield 0.f;
    // Emptied before the event: a watcher that calls KillSignificantTimeOut, or brings a new
    // significant collectible, then acts on an empty handle and not on the routine that is raising
    // the event.
    significantTimeOut = {};
    SignificantComplete.Raise();
}

void CollectionsManager::KillSignificantTimeOut() {
    // Stopping the handle takes the routine off whichever host runs it.
    significantTimeOut.Stop();
    significantTimeOut = {};
}

bool CollectionsManager::AICollectionContaines(const CollectionObject& collectible) const {
    return aiCollection &&
           std::ranges::any_of(*aiCollection, [&](const ScoreAICollection& target) { return target.Is(collectible); });
}

// Also sweeps out entries that have no transform left, whichever collectible is being removed. The
// shared list changes in place, so everyone who holds it sees the removal, and iterators into it
// become invalid.
void CollectionsManager::RemoveFromAICollection(const CollectionObject& collectible) {
    if (aiCollection)
        std::erase_if(*aiCollection,
                      [&](const ScoreAICollection& target) { return !target.transform || target.Is(collectible); });
}

std::size_t CollectionsManager::AICollectionSize() const {
    return aiCollection ? aiCollection->size() : 0;
}

void CollectionsManager::Describe(engine::TypeBuilder<CollectionsManager>& type) {
    type.Base<engine::Component>();
    type.Field("coinsMultiplayerDuration", &CollectionsManager::coinsMultiplayerDuration);
    type.Field("killChainCoolDown", &CollectionsManager::killChainCoolDown);
    type.Command("SignificantCollectibles", &CollectionsManager::SignificantCollectibles);
    type.Command("CollectedSignificantCollectibles", &CollectionsManager::CollectedSignificantCollectibles);
    type.Command("AICollectionSize", &CollectionsManager::AICollectionSize);
}

// Nothing ties this list to the enum at compile time: a new enumerator needs its own line here,
// with the text spelled exactly like the ledger key it stands for.
void Describe(engine::TypeBuilder<CollectionsType>& type) {
    type.Name("Holdvane.CollectionsType");
    type.Value("Coins", CollectionsType::Coins)
        .Value("PowerUp", CollectionsType::PowerUp)
        .Value("DamageDealt", CollectionsType::DamageDealt)
        .Value("DamageTaken", CollectionsType::DamageTaken)
        .Value("KillingBlow", CollectionsType::KillingBlow)
        .Value("Lives", CollectionsType::Lives)
        .Value("Deaths", CollectionsType::Deaths)
        .Value("CoinsMultiplier", CollectionsType::CoinsMultiplier)
        .Value("BombsExploded", CollectionsType::BombsExploded)
        .Value("MinesExploded", CollectionsType::MinesExploded)
        .Value("DriftTimeLongest", CollectionsType::DriftTimeLongest)
        .Value("DriftTimeTotal", CollectionsType::DriftTimeTotal)
        .Value("DriftScoreHighest", CollectionsType::DriftScoreHighest)
        .Value("DriftScoreTotal", CollectionsType::DriftScoreTotal)
        .Value("DriftMultiplier", CollectionsType::DriftMultiplier)
        .Value("MapDamage", CollectionsType::MapDamage)
        .Value("StuntScoreHighest", CollectionsType::StuntScoreHighest)
        .Value("StuntScoreTotal", CollectionsType::StuntScoreTotal)
        .Value("StuntMultiplier", CollectionsType::StuntMultiplier)
        .Value("StuntFailed", CollectionsType::StuntFailed)
        .Value("CarResets", CollectionsType::CarResets)
        .Value("GenericType1", CollectionsType::GenericType1)
        .Value("GenericType2", CollectionsType::GenericType2)
        .Value("GenericType3", CollectionsType::GenericType3)
        .Value("GenericType4", CollectionsType::GenericType4)
        .Value("GenericType5", CollectionsType::GenericType5)
        .Value("GenericType6", CollectionsType::GenericType6)
        .Value("GenericType7", CollectionsType::GenericType7)
        .Value("GenericType8", CollectionsType::GenericType8)
        .Value("GenericType9", CollectionsType::GenericType9)
        .Value("GenericType10", CollectionsType::GenericType10)
        .Value("ProjectileHitsTaken", CollectionsType::ProjectileHitsTaken)
        .Value("HealingRecieved", CollectionsType::HealingRecieved)
        .Value("RaceFinished", CollectionsType::RaceFinished)
        .Value("WaypointsVisited", CollectionsType::WaypointsVisited)
        .Value("LapsFinished", CollectionsType::LapsFinished)
        .Value("ProjectilePlayerHits", CollectionsType::ProjectilePlayerHits)
        .Value("LevelStage", CollectionsType::LevelStage)
        .Value("Score", CollectionsType::Score)
        .Value("GoldCoin", CollectionsType::GoldCoin)
        .Value("SilverCoin", CollectionsType::SilverCoin)
        .Value("BronzeCoin", CollectionsType::BronzeCoin);
}

} // namespace holdvane
