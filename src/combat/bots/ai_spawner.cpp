/*
 * Fills a match with bots: it works out how many are needed, draws a line-up of cars for each,
 * gives each a spawn point and creates the cars. The start fixes the participant count and then
 * waits for `OnSpawnBots`, or reports 0 at once when bots are off. `SpawnBots` does its work on
 * the master, reading the drivable cars into `carsList` first, because the `BotSequence`
 * constructor looks cars up there. Each sequence then goes to `SpawnAIEntity`, which makes
 * networked cars in a session and local ones otherwise. The number of bots is reported to the
 * session on each path the master takes, failures included.
 */
#include "combat/bots/ai_spawner.h"

#include "combat/bots/ai_builder.h"
#include "combat/bots/ai_manager_handler.h"
#include "engine/core/log.h"
#include "engine/math/random.h"
#include "engine/reflect/type_builder.h"
#include "engine/resources/resources.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "framework/config/config.h"
#include "framework/core/core.h"
#include "framework/logging/log.h"
#include "framework/util/extension_methods.h"
#include "garage/cars/car_sequence.h"
#include "garage/cars/car_settings_handler.h"
#include "garage/cars/car_settings_state.h"
#include "garage/cars/vehicle_info.h"
#include "garage/cars/wheel_data_config_node.h"
#include "level/multiplayer_spawn_point_voxel.h"
#include "match/game_rules_manager.h"
#include "multiplayer/automated_lobby.h"
#include "multiplayer/multiplayer_car_controller_voxel.h"
#include "multiplayer/multiplayer_init_voxel.h"
#include "multiplayer/network_car.h"
#include "multiplayer/network_player.h"
#include "multiplayer/networking.h"
#include "multiplayer/session_manager.h"
#include "multiplayer/single_view.h"
#include "progression/items/wheels_handler.h"
#include "progression/live/battle_loop_handler.h"
#include "services/remoteconfig/remote_parameters.h"
#include "vehicle/damage/car_voxel_collision.h"

#include <algorithm>
#include <cmath>

namespace holdvane {

namespace {

/// A participant's setup record has room for this many cars.
constexpr int maxCarsPerBot = 4;
/// The widening of the car window stops collecting at this many numbers.
constexpr std::size_t wantedPossibilities = 15;
/// The lobby's participant limit, by which bots wrap around the spawn points.
constexpr int lobbyMaxPlayers = AutomatedLobby::MaxPlayers;

const engine::Boxed& Key(const char* name) {
    // Keys live as long as the program; a handful of them.
    static std::map<std::string, engine::Boxed> keys;
    // The first use of a name creates an empty entry that is filled right after. Map nodes do not
    // move when others are added, so the returned reference stays valid.
    auto& key = keys[name];
    if (!key)
        key = engine::Boxed::Of(std::string(name));
    return key;
}

// Accepts a number in whichever type the level's parameters hold it. Fractions are cut off towards
// zero (6.9 gives 6), and infinities and NaN count as no number.
std::optional<int> AsInt(const engine::Boxed& value) {
    if (const auto* number = value.As<int>())
        return *number;
    if (const auto* number = value.As<std::int64_t>())
        return static_cast<int>(*number);
    if (const auto* number = value.As<float>(); number && std::isfinite(*number))
        return static_cast<int>(*number);
    if (const auto* number = value.As<double>(); number && std::isfinite(*number))
        return static_cast<int>(*number);
    return std::nullopt;
}

// Participants and cars draw from the same ids, so both are searched, and a car is matched by its
// own id as well as by its participant's.
bool IdInUse(int id) {
    if (MultiplayerInitVoxel::GetEntity(id))
        return true;
    for (const auto& car : MultiplayerCarControllerVoxel::AllCars()) {
        if (!car)
            continue;
        if (car->myID == id || car->entityID == id)
            return true;
        // A car still being readied takes its id from its body's collision.
        if (const auto collision = car->GetComponent<CarVoxelCollision>();
            collision && car->myID == -2 && collision->viewID == id)
            return true;
    }
    return false;
}

/// The next view id that no car or participant holds: a car placed in the scene names its own.
int FreshID() {
    int id = SingleView::GetID();
    while (IdInUse(id))
        id = SingleView::GetID();
    return id;
}

} // namespace

// Life cycle ------------------------------------------------------------------------------------------------------

void AISpawner::OnCreate() {
    instance = this;
}

void AISpawner::OnStart() {
    AIManagerHandler* manager = AIManagerHandler::Instance();
    if (manager && manager->UseAI) {
        if (manager->OverrideAllLevels) {
            // This count covers humans and bots together; `SpawnBots` subtracts the humans. It is
            // copied here, so a change to `maxPlayers` after the start does not reach the count
            // used for spawning.
            _botsCount = manager->MaxPlayers();
            _carSetName = manager->CarSetName;
        } else {
            _carSetName = carSetName;
            _botsCount = maxPlayers;
        }
        eventAdded = true;
        MultiplayerInitVoxel::OnSpawnBots.Add(this, &AISpawner::HandleSpawnBots);
        return;
    }
    ReportBotCount(0);
}

void AISpawner::OnDestroy() {
    MultiplayerInitVoxel::OnSpawnBots.Remove(this, &AISpawner::HandleSpawnBots);
    // Another spawner may have registered itself since, and its pointer must stay.
    if (instance == this)
        instance = nullptr;
}

void AISpawner::ElementParametersLoaded() {
    // The test is for presence, not for a value other than zero, so a stored 0 is taken over. A
    // parameter that is absent or of another type leaves the field as it was.
    if (const auto count = AsInt(Parameter(Key("botsCount"))))
        maxPlayers = *count;
    if (const auto* name = Parameter(Key("carSetName")).As<std::string>())
        carSetName = *name;
}

void AISpawner::ElementParametersSaving() {
    if (!elementParameters)
        return;
    (*elementParameters)[Key("botsCount")] = engine::Boxed::Of(maxPlayers);
    (*elementParameters)[Key("carSetName")] = engine::Boxed::Of(carSetName);
}

void AISpawner::ReportBotCount(int count) {
    // The loading waits for this count, so the master reports it whatever it is, 0 included.
    if (const auto session = SessionManager::Instance(); session && Networking::IsMaster())
        session->RpcSetBotCount(std::clamp(count, 0, SessionManager::MaxBots), true);
}

// Spawning --------------------------------------------------------------------------------------------------------

int AISpawner::SpawnBots() {
    // Filled before the sequences are built, since `BotSequence` turns catalogue numbers into car
    // ids through this map.
    carsList = GetCars();
    if (!Networking::IsMaster())
        return 0;
    // The humans counted at the launch; a level opened without one has the local player alone.
    const int humans = std::max(1, Networking::RealPlayerCount());
    // With 8 participants wanted and 2 humans present, 6 bots are made. Once the humans alone fill
    // the match this is 0 or less, and the check below ends the spawning.
    const int bots = _botsCount - humans;
    // Past the room's size, participants share the points round by round (see `PlaceAhead`).
    const int pointsWanted = lobbyMaxPlayers > 0 ? std::min(_botsCount, lobbyMaxPlayers) : _botsCount;
    // Under a lobby limit of 8, for instance, a match of 12 needs 8 points, because the other four
    // share.
    if (bots < 1 || static_cast<int>(MultiplayerInitVoxel::spawnPoints.size()) < pointsWanted) {
        Velmoran::Log::Error("Not enough spawn points or not enough spots for bots.");
        ReportBotCount(0);
        return 0;
    }
    // One list serves all bots. Each sequence shuffles it but takes nothing out, so different bots
    // can end up with the same car.
    std::vector<int> possible = GetCarPossibilities(4);
    int carsPerBot = 1;
    if (const auto rules = GameRulesManager::Instance();
        rules && rules->CurrentRules && rules->CurrentRules->IsCarSequenceBased())
        carsPerBot = std::clamp(rules->CurrentRules->CarSequenceCount(), 1, maxCarsPerBot);
    botSequences.clear();
    for (int j = 0; j < bots; ++j)
        botSequences.emplace_back(carsPerBot, possible);

    std::vector<engine::Vector3> taken;
    // Every point counts as occupied from the start, including those whose participant has not
    // been placed yet, so no shared place lands on one of them.
    for (const auto& point : MultiplayerInitVoxel::spawnPoints)
        if (point)
            taken.push_back(point->GetTransform().Position());
    int spawned = 0;
    for (int j = 0; j < bots; ++j) {
        // Humans hold the first numbers and bots follow. With 1 human and a limit of 8, the first
        // seven bots take points 1 to 7; the eighth has k = 8, wraps to point 0 and is placed
        // ahead of it.
        const int k = humans + j;
        // The case of 0 must be handled before the modulo, which would otherwise divide by zero.
        const int number = lobbyMaxPlayers == 0 ? k : lobbyMaxPlayers == -1 ? 0 : k % lobbyMaxPlayers;
        const engine::Ref<MultiplayerSpawnPointVoxel> point = MultiplayerInitVoxel::GetSpawnPoint(number);
        if (!point) {
            Velmoran::Log::Warning("Didn't find SpawnPoint of index: " + std::to_string(k) + ", skipping spawning.");
            continue;
        }
        // A sequence stays empty when none of its candidate numbers is in `carsList`. Such a bot
        // is skipped and left out of the reported count.
        if (botSequences[static_cast<std::size_t>(j)].cars.empty())
            continue;
        const bool shared = lobbyMaxPlayers > 0 && k >= lobbyMaxPlayers;
        const engine::Vector3 start =
            shared ? PlaceAhead(point->GetTransform(), taken) : point->GetTransform().Position();
        SpawnAIEntity(botSequences[static_cast<std::size_t>(j)], *point, start, AIType::None, {});
        ++spawned;
    }
    spawnedBots = spawned;
    ReportBotCount(spawned);
    return spawned;
}

// Walks forward from the point in steps of `placeStep` until a spot is at least `placeClear` from
// the places taken. With a step of 10, the tries lie 10, 20, 30 and so on ahead. If none is clear,
// the last one tried is used all the same, so a bot always gets a place.
engine::Vector3 AISpawner::PlaceAhead(const engine::Transform& point, std::vector<engine::Vector3>& taken) {
    const auto clear = [&](const engine::Vector3& spot) {
        return std::none_of(taken.begin(), taken.end(), [&](const engine::Vector3& other) {
            // Distance is measured on the ground plane; a difference in height does not make a
            // spot clear.
            return std::hypot(spot.x - other.x, spot.z - other.z) < placeClear;
        });
    };
    engine::Vector3 spot = point.Position();
    for (int step = 1; step <= placeTries; ++step) {
        spot = point.Position() + point.Forward() * (placeStep * static_cast<float>(step));
        if (clear(spot))
            break;
    }
    // Recorded so that the next bot sharing this point, or one nearby, goes elsewhere.
    taken.push_back(spot);
    return spot;
}

void AISpawner::SpawnAIEntity(const BotSequence& botSequence, MultiplayerSpawnPointVoxel& spawnPoint, AIType type,
                              std::function<void(MultiplayerCarControllerVoxel&)> onInitialized) {
    SpawnAIEntity(botSequence, spawnPoint, spawnPoint.GetTransform().Position(), type, std::move(onInitialized));
}

void AISpawner::SpawnAIEntity(const BotSequence& botSequence, MultiplayerSpawnPointVoxel& spawnPoint,
                              const engine::Vector3& start, AIType type,
                              std::function<void(MultiplayerCarControllerVoxel&)> onInitialized) {
    // One id stands for the participant, whatever the number of its cars. Local cars also get a
    // view id each further down.
    const int entityID = FreshID();
    // The bot's cars share this one object, so a change made to the sequence through one car is
    // seen by the others.
    auto sequence = std::make_shared<CarSequence>();
    for (const AICarID& car : botSequence.cars)
        sequence->Cars.push_back(car.name);
    sequence->CalculateCount();
    sequence->Reset();
    const engine::Transform& at = spawnPoint.GetTransform();
    // Cars are created one unit above the chosen place.
    const engine::Vector3 position = start + engine::Vector3(0, 1, 0);
    // With a session the bot is a networked participant, whose cars every peer builds from its records; without
    // one it lives on this device only.
    engine::Ref<NetworkAIPlayer> networked;
    if (const engine::Ref<NetworkPlayer> local = NetworkPlayer::Local; local && local->IsSpawned()) {
        NetworkedCarSequence records;
        std::array<CarGameplaySetup, NetworkPlayer::SetupSlots> setups{};
        // Each car is set up as a bot's car of the match's tier, on the wheels drawn for it.
        const int tier = MultiplayerInitVoxel::GetGameplayTier();
        // Bounded by the record's slots as well as by the line-up, so a shorter line-up leaves the
        // remaining slots at their defaults.
        for (std::size_t i = 0; i < records.Cars.size() && i < sequence->Cars.size(); ++i) {
            const std::string& name = sequence->Cars[i];
            // A car without a settings state keeps a default setup, but its name and wheels are
            // still filled in below.
            if (const CarSettingsState* state = CarSettingsHandler::GetState(name))
                setups[i] = state->GetAICarGameplaySetup(tier);
            records.Cars[i] = setups[i].CarName = name;
            // `SelectedWheels` may store a choice, and the sequence is const here, so it works on
            // a copy. Wheels set by `BotSequence` come back unchanged; an empty id makes it choose
            // now.
            AICarID car = botSequence.cars[i];
            setups[i].WheelID = car.SelectedWheels(engine::Random::Shared());
        }
        networked = NetworkAIPlayer::Spawn(entityID, static_cast<int>(type), spawnPoint.index, records, setups);
    }
    for (std::size_t i = 0; i < botSequence.cars.size() && i < maxCarsPerBot; ++i) {
        const std::string& name = botSequence.cars[i].name;
        // The line-up's later cars wait far above the point until their turn, as the player's do: all made on the
        // point, they burst apart at the start lights and threw the bot's first car up, to come down on the grid
        // hard enough to break it.
        const engine::Vector3 placed = MultiplayerInitVoxel::LineUpPosition(position, static_cast<int>(i));
        if (networked) {
            const auto car = NetworkCar::Spawn(*networked, NetworkCar::TemplatePath(name), placed, at.Rotation(),
                                               static_cast<int>(i));
            if (!car)
                continue;
            car->AI = true;
            car->vehicleType = name;
            car->SetCarSequence(sequence);
            car->Object().GetOrAddComponent<AIBuilder>().requestedType = type;
            // Registered for each car of the line-up, so the callback can run several times for
            // one bot, once for each car that becomes ready.
            if (onInitialized)
                car->CarInitialized.Add(
                    car.Get(), [onInitialized](MultiplayerCarControllerVoxel& ready) { onInitialized(ready); });
            continue;
        }
        const engine::Ref<engine::SceneObject> found = engine::Resources::LoadTemplate(NetworkCar::TemplatePath(name));
        if (!found) {
            Velmoran::Log::Error("The bot car " + name + " could not be loaded");
            continue;
        }
        // Created inactive so that ids, the bot flag, the car sequence and the builder are in
        // place before the car is switched on at the end of the loop body. Anything the car needs
        // on waking has to be set before that `SetActive`.
        engine::SceneObject& made =
            engine::Instantiate(*found, {.position = placed, .rotation = at.Rotation(), .active = false});
        // The object is still inactive, so the search has to include inactive components.
        const auto car = made.GetComponentInChildren<MultiplayerCarControllerVoxel>(engine::Inactive::Include);
        if (!car) {
            Velmoran::Log::Error("The bot car " + name + " has no match car controller");
            // The half-made object is removed, and the bot's other cars are still created.
            engine::DestroyImmediately(made);
            continue;
        }
        // `myID` is the car's own, while `entityID` is shared by the bot's whole line-up. The
        // collision component is given the same `myID` value below.
        car->myID = FreshID();
        car->entityID = entityID;
        car->vehicleType = name;
        car->AI = true;
        car->SetCarSequence(sequence);
        if (const auto collision = car->GetComponent<CarVoxelCollision>())
            collision->viewID = car->myID;
        car->Object().GetOrAddComponent<AIBuilder>().requestedType = type;
        if (onInitialized)
            car->CarInitialized.Add(car.Get(),
                                    [onInitialized](MultiplayerCarControllerVoxel& ready) { onInitialized(ready); });
        made.SetActive(true);
        Velmoran::Log::Info("Bot " + std::to_string(entityID) + " drives " + made.Name());
    }
}

// Choosing cars ---------------------------------------------------------------------------------------------------

std::map<int, std::string> AISpawner::GetCars() {
    std::map<int, std::string> cars;
    const auto vehicles =
        Velmoran::Core::Config
            ? Velmoran::Core::Config->GetConfigNode<VehiclesInfoConfigNode>(VehiclesInfoConfigNode::ConfigKey)
            : nullptr;
    if (!vehicles)
        return cars;
    for (const VehicleInfo& info : vehicles->items)
        // A car whose model is not shipped cannot be driven by anyone.
        if (info.IsAvailable() && engine::Resources::FindFile(NetworkCar::TemplatePath(info.id), ".template"))
            cars[info.unlockOrder] = info.id;
    return cars;
}

std::vector<int> AISpawner::GetCarPossibilities(int minMaxSpread) {
    if (!Networking::OfflineOrSingle())
        engine::LogError("GetCarPossibilities DISABLED");
    const std::shared_ptr<CarSequence> sequence = MultiplayerInitVoxel::PreparePlayerCarSequence();
    // The bounds start crossed over, so the first named car sets both. If they are still crossed
    // after the loop, the player has no named car and the window becomes 0 to 0.
    int min = std::numeric_limits<int>::max();
    int max = std::numeric_limits<int>::min();
    if (sequence)
        for (const std::string& car : sequence->Cars)
            if (!car.empty()) {
                const int order = CarSettingsHandler::GetCarUnlockOrderIndex(car);
                min = std::min(min, order);
                max = std::max(max, order);
            }
    if (min > max)
        min = max = 0;
    const auto vehicles =
        Velmoran::Core::Config
            ? Velmoran::Core::Config->GetConfigNode<VehiclesInfoConfigNode>(VehiclesInfoConfigNode::ConfigKey)
            : nullptr;
    // This is the size of the whole catalogue, cars that cannot be driven included. Numbers
    // without a drivable car are dropped later, when `BotSequence` looks them up.
    const int total = vehicles ? static_cast<int>(vehicles->items.size()) : 0;
    const BattleLoopHandler* battles = BattleLoopHandler::Instance();
    const int league = battles ? battles->GetCurrentLeague() : 0;
    return CarPossibilities(min, max, total, minMaxSpread, league, RemoteParametersUtility::DifficultyRework());
}

std::vector<int> AISpawner::CarPossibilities(int min, int max, int total, int minMaxSpread, int league,
                                             bool difficultyRework) {
    if (league >= 1 && difficultyRework) {
        // From league 1 on, the window moves up to start no lower than 15 per league and keeps its
        // width. A window of 10 to 13 in league 2 becomes 30 to 33. In a catalogue of 32 cars the
        // last number is 31, so the window slides back by 2, to 28 to 31.
        const int width = max - min;
        min = std::max(min, 15 * league);
        max = min + width;
        if (max > total - 1) {
            const int over = max - (total - 1);
            max -= over;
            min -= over;
        }
    }
    std::vector<int> list;
    // Keeps the numbers distinct, which is what stops one bot from getting the same catalogue
    // number twice in its line-up.
    const auto add = [&list](int number) {
        if (std::find(list.begin(), list.end(), number) == list.end())
            list.push_back(number);
    };
    // For a window of 10 to 13 this adds 11 alone, and for a window narrower than 3 it adds
    // nothing.
    for (int number = min + 1; number <= max - 2; ++number)
        add(number);
    if (max < total - 1)
        add(max + 1);
    // Each ring adds one number below and one above the window, as far as the catalogue reaches.
    // The rings go on until `minMaxSpread` of them are done and the list is long enough. For 10 to
    // 13, a spread of 4 and 40 cars, the list starts with 11 and 14; ring 1 adds 9, and rings 2 to
    // 7 add two each, which gives 15 numbers, so ring 8 is not run. A window of 0 to 0 ends up as
    // 1 to 15.
    for (int i = 1;; ++i) {
        if (i > minMaxSpread && list.size() >= wantedPossibilities)
            break;
        // Once both ends have left the catalogue no ring can add anything.
        if (min - i < 0 && max + i >= total)
            break;
        if (min - i >= 0)
            add(min - i);
        if (max + i < total)
            add(max + i);
    }
    return list;
}

// Draws the bot's cars from the candidate numbers, or from all drivable cars when there are no
// candidates. The caller's vector is shuffled in place, so its order changes with each sequence
// built.
AISpawner::BotSequence::BotSequence(int carCount, std::vector<int>& possibleCars) {
    const auto wanted = static_cast<std::size_t>(std::clamp(carCount, 0, maxCarsPerBot));
    const auto addCar = [this](const std::string& id) {
        AICarID car;
        car.name = id;
        car.SetSelectedWheels(GetWheels());
        cars.push_back(std::move(car));
    };
    if (!possibleCars.empty()) {
        Velmoran::Shuffle(std::span<int>(possibleCars));
        for (const int number : possibleCars) {
            // Numbers missing from `carsList` are passed over, so the line-up can end up shorter
            // than wanted.
            if (cars.size() >= wanted)
                break;
            if (const auto found = carsList.find(number); found != carsList.end())
                addCar(found->second);
        }
        // Candidates that yielded too few cars are not topped up from the whole catalogue; that
        // draw is for an empty candidate list.
        return;
    }
    std::vector<std::string> ids;
    ids.reserve(carsList.size());
    for (const auto& [order, id] : carsList)
        ids.push_back(id);
    // Leaves the line-up empty rather than partly filled. It also ensures that the loop below,
    // which removes one id per draw, never draws from an empty list.
    if (ids.size() < wanted) {
        Velmoran::Log::Error("Cars less than sequence");
        return;
    }
    for (std::size_t i = 0; i < wanted; ++i) {
        const auto drawn =
            static_cast<std::size_t>(DrawListIndex(static_cast<int>(ids.size()), engine::Random::Shared()));
        addCar(ids[drawn]);
        ids.erase(ids.begin() + static_cast<std::ptrdiff_t>(drawn));
    }
}

std::string AISpawner::BotSequence::GetWheels() {
    const std::vector<std::string> all = WheelsHandler::WheelConfig().GetAllWheelIDs();
    // An empty id is not final: `SelectedWheels` treats it as not chosen yet, and for these cars,
    // which have no wheel list of their own, it then takes the configured default wheels.
    if (all.empty())
        return {};
    return all[static_cast<std::size_t>(DrawListIndex(static_cast<int>(all.size()), engine::Random::Shared()))];
}

void AISpawner::Describe(engine::TypeBuilder<AISpawner>& type) {
    type.Base<LevelElement>();
    type.Field("maxPlayers", &AISpawner::maxPlayers);
    type.Field("carSetName", &AISpawner::carSetName);
    type.Command("SpawnBots", &AISpawner::SpawnBots);
    type.Command("BotsCount", &AISpawner::BotsCount);
    type.Command("SpawnedBots", &AISpawner::SpawnedBots);
}

} // namespace holdvane
