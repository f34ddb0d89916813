/*
 * Keeps the health of each car as a count of bricks, together with a list of the bricks it lost,
 * so that damage can be reported and healed in reverse order. CarDamageState guards its list with
 * its own mutex; CarDamageManager maps view IDs to states under statesMutex and queues heals as
 * voxel operations. A car must be registered before its body can be set or a heal can reach it.
 * The manager also bakes one starting state per catalogue vehicle into the preferences.
 */
#include "vehicle/damage/car_damage.h"

#include "engine/core/log.h"
#include "engine/io/preferences.h"
#include "engine/reflect/type_builder.h"
#include "engine/resources/resources.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "foundation/util/object_serializer.h"
#include "framework/config/config.h"
#include "framework/core/core.h"
#include "garage/cars/vehicle_info.h"
#include "multiplayer/multiplayer_car_controller_voxel.h"
#include "multiplayer/multiplayer_init_voxel.h"
#include "multiplayer/network_car.h"
#include "progression/items/player_gameplay_properties.h"
#include "voxel/objects/destruction/damage_report_operations.h"
#include "voxel/objects/general/general.h"
#include "voxel/scheduling/voxel_collector.h"
#include "voxel/storage/chunk.h"
#include "voxel/storage/chunk_data.h"
#include "voxel/storage/volume.h"
#include "voxel/storage/volume_data.h"

#include <algorithm>
#include <cmath>

namespace holdvane {

namespace {

// A local static is built on first use, so the order in which files initialise their globals does
// not matter.
engine::Ref<CarDamageManager>& Singleton() {
    static engine::Ref<CarDamageManager> instance;
    return instance;
}

// With the rules' default death threshold of 0.4.
float threshold = 0.6f;

} // namespace

CarDamageState::CarDamageState(int maxHP) : carMaxHealth(maxHP), carCurrHealth(maxHP) {
    // Reserved ahead, so that the first 4096 hits are recorded without reallocating under the
    // lock.
    damageQueue.reserve(4096);
}

CarDamageState::CarDamageState(const Volume& volume) {
    CacheVolumeState(volume);
}

// The copy gets a mutex of its own; only the source's is locked, since nobody else can see the new
// object yet.
CarDamageState::CarDamageState(const CarDamageState& other)
    : carMaxHealth(other.carMaxHealth), carCurrHealth(other.carCurrHealth.load()) {
    const std::lock_guard lock(other.damageLock);
    newDamage = other.newDamage;
    damageQueue = other.damageQueue;
}

CarDamageState& CarDamageState::operator=(const CarDamageState& other) {
    if (this == &other)
        return *this;
    // Takes both mutexes without risk of deadlock, even if another thread assigns the other way
    // round. The self-assignment test must come first, because one mutex cannot be locked twice
    // here.
    const std::scoped_lock lock(damageLock, other.damageLock);
    carMaxHealth = other.carMaxHealth;
    carCurrHealth = other.carCurrHealth.load();
    newDamage = other.newDamage;
    damageQueue = other.damageQueue;
    return *this;
}

CarDamageState::CarDamageState(const StoredCarDamageState& stored)
    : carMaxHealth(stored.carMaxHealth), carCurrHealth(stored.carCurrHealth), newDamage(stored.newDamage),
      damageQueue(stored.damageQueue) {}

// A plain snapshot for saving or iterating; later hits do not show in it.
StoredCarDamageState CarDamageState::Stored() const {
    const std::lock_guard lock(damageLock);
    return {carMaxHealth, carCurrHealth.load(), damageQueue, newDamage};
}

void CarDamageState::CacheVolumeState(const Volume& volume) {
    // Counted before locking, so the mutex is not held while the volume is walked.
    const int bricks = General::CountBricks(volume);
    const std::lock_guard lock(damageLock);
    damageQueue.clear();
    damageQueue.shrink_to_fit();
    damageQueue.reserve(8);
    carMaxHealth = bricks;
    carCurrHealth = carMaxHealth;
}

// One call stands for one lost brick: an entry at the back of the list and one point of health.
// Health is not stopped at zero here; GetPercentageHealth does that.
void CarDamageState::NewDamageEntry(int chunkIndex, int voxelIndex) {
    const std::lock_guard lock(damageLock);
    newDamage = {chunkIndex, voxelIndex};
    --carCurrHealth;
    damageQueue.push_back(newDamage);
}

void CarDamageState::ReportDamage(int ownerID, const engine::Vector3& position, std::shared_ptr<VolumeData> volume,
                                  int damageCnt) const {
    // A hit that removed nothing produces no report.
    if (damageCnt == 0)
        return;
    auto report = std::make_shared<CarDamageReportOperation>();
    report->SetID(ownerID);
    report->SetVolume(std::move(volume));
    report->damageValue = damageCnt;
    report->position = position;
    // Read when the report is built, so record the hits before reporting them.
    report->currentHP = GetPercentageHealth();
    VoxelCollector::AddMainThreadOperation(report, 0);
}

float CarDamageState::GetPercentageHealth() const {
    if (carMaxHealth <= 0)
        return 0;
    // 150 of 200 gives 0.75, while -5 of 200 gives 0. Both counts are converted first, as an
    // integer division would drop the fraction.
    return std::max(0.f, static_cast<float>(carCurrHealth.load()) / static_cast<float>(carMaxHealth));
}

bool CarDamageState::IsDamaged() const {
    const std::lock_guard lock(damageLock);
    return !damageQueue.empty();
}

int CarDamageState::DamageCount() const {
    const std::lock_guard lock(damageLock);
    return static_cast<int>(damageQueue.size());
}

void CarDamageState::ResetDamage() {
    const std::lock_guard lock(damageLock);
    damageQueue.clear();
    carCurrHealth = carMaxHealth;
}

// Despite its name the queue works as a stack: the brick lost last comes back first. Health is not
// touched here but raised by Heal. On an empty list the entry is left unchanged.
bool CarDamageState::PopDamage(CarDamageInstance& entry) {
    const std::lock_guard lock(damageLock);
    if (damageQueue.empty())
        return false;
    entry = damageQueue.back();
    damageQueue.pop_back();
    return true;
}

bool CarDamageState::PeekDamage(CarDamageInstance& entry) const {
    const std::lock_guard lock(damageLock);
    if (damageQueue.empty())
        return false;
    entry = damageQueue.back();
    return true;
}

void CarDamageState::Heal() {
    if (carCurrHealth.load() < carMaxHealth)
        ++carCurrHealth;
}

engine::Ref<CarDamageManager> CarDamageManager::Instance() {
    // While no manager is found this searches again on each call, and the result can still be
    // empty. Exists only looks at the registered one and does not search.
    if (!Singleton()) {
        // No manager has registered itself: say so, and take the scene's if there is one.
        engine::LogError("FOOOOOT");
        Singleton() = engine::Scenes::FindComponent<CarDamageManager>();
    }
    return Singleton();
}

bool CarDamageManager::Exists() {
    return static_cast<bool>(Singleton());
}

void CarDamageManager::Init(float deathThreshold) {
    // The threshold is the share of bricks a car may lose: a death threshold of 0.25 gives 0.75.
    // Set it before cars register, because a registered state keeps the health it was given.
    threshold = 1.f - deathThreshold;
}

float CarDamageManager::DamageThreshold() {
    return threshold;
}

void CarDamageManager::OnCreate() {
    Singleton() = this;
}

void CarDamageManager::OnDestroy() {
    // A newer manager may have taken the slot in the meantime; it must not be cleared by the old
    // one.
    if (Singleton().Get() == this)
        Singleton() = {};
}

CarDamageState* CarDamageManager::RegisterMultiplayerCar(int viewID, int voxels, float multiplier) {
    const std::lock_guard lock(statesMutex);
    // A duplicate keeps the existing state and its damage; the caller gets null and must check for
    // it.
    if (multiplayerStates.contains(viewID)) {
        engine::LogError("Cant register car, was already registered: {}", viewID);
        return nullptr;
    }
    // Computed in float, as the health fraction is, so that the same car gets the same health everywhere.
    const int health = static_cast<int>(threshold * multiplier * static_cast<float>(voxels));
    auto& entry = multiplayerStates[viewID];
    // The map owns the state, so the returned raw pointer holds only while the car is registered.
    // With a threshold of 0.5, a multiplier of 1.5 and 1001 voxels, health is 750.75, cut to 750.
    entry.state = std::make_shared<CarDamageState>(health);
    return entry.state.get();
}

void CarDamageManager::SetCarBody(int viewID, std::shared_ptr<VolumeData> body) {
    const std::lock_guard lock(statesMutex);
    const auto found = multiplayerStates.find(viewID);
    // Held weakly, so the manager does not keep a car's volume alive. An unknown ID is ignored.
    if (found != multiplayerStates.end())
        found->second.body = body;
}

void CarDamageManager::UnregisterMultiplayerCar(int viewID) {
    const std::lock_guard lock(statesMutex);
    multiplayerStates.erase(viewID);
}

CarDamageState* CarDamageManager::GetCarByViewID(int viewID) {
    // The temporary shared pointer ends with this line. Code that may still use the state after
    // the car is unregistered should hold the result of ShareCarByViewID instead.
    return ShareCarByViewID(viewID).get();
}

std::shared_ptr<CarDamageState> CarDamageManager::ShareCarByViewID(int viewID) {
    const std::lock_guard lock(statesMutex);
    const auto found = multiplayerStates.find(viewID);
    return found == multiplayerStates.end() ? nullptr : found->second.state;
}

CarDamageState* CarDamageManager::GetLocalCar() {
    return GetCarByViewID(localCarViewID);
}

int CarDamageManager::GetDamageTaken(int viewID) {
    const CarDamageState* state = GetCarByViewID(viewID);
    return state ? state->DamageCount() : 0;
}

int CarDamageManager::ModifiedHealAmount(int viewID, int healAmount) {
    const PlayerGameplayProperties* properties = MultiplayerInitVoxel::GetCarProperties(viewID);
    if (!properties)
        return healAmount;
    const float modified = properties->AllHealingRecieved.GetModifiedValue(static_cast<float>(healAmount));
    // Infinity and NaN become 0, since converting them to int is undefined. Fractions are cut, so
    // 7.9 heals 7, and a negative result heals nothing.
    return std::isfinite(modified) ? std::max(0, static_cast<int>(std::trunc(modified))) : 0;
}

void CarDamageManager::HealCar(int viewID, int healAmount, bool broadcast, bool awardHealingReceived) {
    std::shared_ptr<VolumeData> body;
    {
        // The mutex covers only the lookup. The shared pointer taken here keeps the body alive
        // after the lock is released and until the operation takes it over.
        const std::lock_guard lock(statesMutex);
        const auto found = multiplayerStates.find(viewID);
        if (found == multiplayerStates.end())
            return;
        body = found->second.body.lock();
    }
    // An unregistered car or one without a living body ends here, before anything is broadcast.
    if (!body)
        return;
    if (broadcast && MultiplayerInitVoxel::UseMultiplayer())
        if (const auto car = MultiplayerInitVoxel::GetCar(viewID); car && car->networkCar)
            car->networkCar->HealCar(healAmount, awardHealingReceived);
    auto heal = std::make_shared<HealCarOperation>();
    heal->SetVolume(std::move(body));
    // Each peer applies the healed car's own modifiers, so the broadcast carries the amount before them.
    heal->healAmount = ModifiedHealAmount(viewID, healAmount);
    heal->awardHealingReceived = awardHealingReceived;
    heal->localPlayer = viewID == localCarViewID;
    VoxelCollector::AddMultithreadOperation(heal, 0);
}

engine::Vector3 CarDamageManager::GetNextHealingPosition(const VolumeData& volume, int& chunk) {
    // Callers have to test chunk for -1: a returned zero vector alone may also be the brick at the
    // chunk's origin.
    chunk = -1;
    const CarDamageState* state = GetCarByViewID(volume.viewID.load());
    CarDamageInstance top;
    if (!state || !state->PeekDamage(top))
        return engine::Vector3(0);
    // Uses the entry PopDamage would take next, without removing it. The position counts in voxels
    // inside that chunk, not in world units.
    const auto data = volume.ChunkAt(top.chunkIndex);
    if (!data)
        return engine::Vector3(0);
    chunk = top.chunkIndex;
    const auto [x, y, z] = data->Deflatten3DIndex(top.voxelIndex);
    return engine::Vector3(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z));
}

void CarDamageManager::BakeInitStatesForAllCars() {
    const auto catalogue =
        Velmoran::Core::Config
            ? Velmoran::Core::Config->GetConfigNode<VehiclesInfoConfigNode>(VehiclesInfoConfigNode::ConfigKey)
            : nullptr;
    if (!catalogue) {
        engine::LogWarning("No vehicle catalogue: no car states baked");
        return;
    }
    StartRoutine(BakeInitStates(catalogue->GetAllIDs()));
}

// The IDs are taken by value, because the routine is suspended between frames and a reference
// could dangle.
engine::Routine CarDamageManager::BakeInitStates(std::vector<std::string> vehicleIDs) {
    constexpr std::string_view none = "NeedNewOne";
    engine::Preferences& preferences = engine::Preferences::Shared();
    // One default state per vehicle keeps indices aligned with vehicleIDs, even for cars that fail
    // to load below.
    CarStates.assign(vehicleIDs.size(), CarDamageState());
    for (std::size_t i = 0; i < vehicleIDs.size(); ++i) {
        // The key holds the index, not the ID, so stored states match only while the catalogue
        // keeps its order.
        const std::string key = fmt::format("{}{}", carsPathPrefix, i);
        const std::string stored = preferences.GetString(key, none);
        if (stored != none) {
            try {
                CarStates[i] =
                    CarDamageState(Velmoran::ObjectSerializer::DeserializeBinary<StoredCarDamageState>(stored));
            } catch (const std::exception& error) {
                engine::LogError("The baked state of car {} cannot be read: {}", i, error.what());
            }
            // A state that cannot be read is skipped too: the default one stays in the list and
            // the car is not baked again in this run.
            continue;
        }
        const engine::Ref<engine::SceneObject> original =
            engine::Resources::LoadTemplate(fmt::format("{}{}/Normal/Car", carsPathPrefix, vehicleIDs[i]));
        if (!original)
            continue;
        engine::Ref<engine::SceneObject> car;
        try {
            car = &engine::Instantiate(*original);
        } catch (const std::exception& error) {
            engine::LogError("Failed to instantiate: {}", error.what());
            continue;
        }
        // The new car gets a frame before its bricks are counted. It may be destroyed during that
        // wait, hence the test that follows.
        co_await engine::NextFrame();
        if (!car)
            continue;
        // UpdateCurrentCarInPrefs takes its index from this member, so it has to be set before
        // that call.
        currentCar = static_cast<int>(i);
        currentCarVolume = car->GetComponentInChildren<Volume>(engine::Inactive::Include);
        if (currentCarVolume) {
            engine::LogError("Car {}", i);
            CarStates[i] = CarDamageState(*currentCarVolume);
            UpdateCurrentCarInPrefs();
        }
        // Removed before the next car is created, so the routine has one car in the scene at a
        // time. Clearing the volume also makes ReapplyDamage return early.
        engine::DestroyImmediately(car);
        currentCarVolume = {};
    }
    // Written only after the loop has gone through the whole list; a routine stopped earlier does
    // not set it.
    preferences.SetString(playerPrefsBaked, playerPrefsBakedValue);
}

void CarDamageManager::UpdateCurrentCarInPrefs() {
    if (currentCar < 0 || currentCar >= static_cast<int>(CarStates.size()))
        return;
    // If serialisation yields nothing, the stored value stays as it was.
    if (const auto text =
            Velmoran::ObjectSerializer::SerializeToString(CarStates[static_cast<std::size_t>(currentCar)].Stored()))
        engine::Preferences::Shared().SetString(fmt::format("{}{}", carsPathPrefix, currentCar), *text);
}

void CarDamageManager::ReapplyDamage() {
    if (!currentCarVolume || currentCar < 0 || currentCar >= static_cast<int>(CarStates.size()))
        return;
    // Walks a snapshot, so the state's lock is not held while bricks are cleared; the temporary
    // lives until the loop ends. Entries whose chunk or data is gone are skipped.
    for (const CarDamageInstance& lost : CarStates[static_cast<std::size_t>(currentCar)].Stored().damageQueue)
        if (const engine::Ref<Chunk> chunk = currentCarVolume->ChunkAt(lost.chunkIndex); chunk && chunk->Data())
            chunk->Data()->SetBrickClean(lost.voxelIndex, 0);
}

void CarDamageInstance::Describe(engine::TypeBuilder<CarDamageInstance>& type) {
    type.Field("chunkIndex", &CarDamageInstance::chunkIndex);
    type.Field("voxelIndex", &CarDamageInstance::voxelIndex);
}

void StoredCarDamageState::Describe(engine::TypeBuilder<StoredCarDamageState>& type) {
    type.Field("carMaxHealth", &StoredCarDamageState::carMaxHealth);
    type.Field("carCurrHealth", &StoredCarDamageState::carCurrHealth);
    type.Field("damageQueue", &StoredCarDamageState::damageQueue);
    type.Field("newDamage", &StoredCarDamageState::newDamage);
}

void CarDamageManager::Describe(engine::TypeBuilder<CarDamageManager>& type) {
    type.Base<engine::Component>();
    // Only the local car's ID is registered; the states, bodies and baked list exist at run time
    // alone.
    type.Field("localCarViewID", &CarDamageManager::localCarViewID);
}

void CarDamageProxy::Describe(engine::TypeBuilder<CarDamageProxy>& type) {
    type.Base<engine::Component>();
}

} // namespace holdvane
