#pragma once

#include "engine/core/event.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/math/vector.h"
#include "engine/scene/component.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
template <class T>
class TypeBuilder;
}

namespace holdvane {

class Volume;
class VolumeData;

/// One destroyed body voxel: the chunk's index in the body volume and the voxel's flat index in that chunk.
struct CarDamageInstance {
    std::int32_t chunkIndex = 0;
    std::int32_t voxelIndex = 0;

    static void Describe(engine::TypeBuilder<CarDamageInstance>& type);
};

/// A car damage state as it is stored: its health counts and its stack of lost voxels, oldest first.
struct StoredCarDamageState {
    int carMaxHealth = -1;
    int carCurrHealth = -1;
    std::vector<CarDamageInstance> damageQueue;
    CarDamageInstance newDamage;

    static void Describe(engine::TypeBuilder<StoredCarDamageState>& type);
};

/// A car's health, counted in body voxels, and the voxels it has lost, latest on top so that healing puts back the
/// most recent losses first. A car whose body is made of several volumes loses voxels on several voxel workers at
/// once, and healing pops on yet another, so the stack is locked; the counters are atomic for the main thread.
class CarDamageState {
public:
    CarDamageState() = default;
    /// Maximum and current health are `maxHP`; room is kept for heavy damage so play never grows the stack.
    explicit CarDamageState(int maxHP);
    /// Maximum and current health are the body's solid voxels.
    explicit CarDamageState(const Volume& volume);
    CarDamageState(const CarDamageState& other);
    CarDamageState& operator=(const CarDamageState& other);

    void CacheVolumeState(const Volume& volume);
    StoredCarDamageState Stored() const;
    explicit CarDamageState(const StoredCarDamageState& stored);
    /// One voxel lost; current health may fall below 0.
    void NewDamageEntry(int chunkIndex, int voxelIndex);
    /// Hands `damageCnt` lost voxels, dealt by `ownerID` around `position` (voxel units), to the main thread.
    void ReportDamage(int ownerID, const engine::Vector3& position, std::shared_ptr<VolumeData> volume,
                      int damageCnt) const;
    /// Current over maximum health, never below 0; 0 while no maximum is known.
    float GetPercentageHealth() const;
    bool IsDamaged() const;
    void ResetDamage();

    /// Takes the most recent loss off the stack; false when there is none.
    bool PopDamage(CarDamageInstance& entry);
    /// The most recent loss, left on the stack; false when there is none.
    bool PeekDamage(CarDamageInstance& entry) const;
    /// Restores one voxel of health, never above the maximum.
    void Heal();
    int DamageCount() const;

    int carMaxHealth = -1;
    std::atomic<int> carCurrHealth{-1};
    CarDamageInstance newDamage;

private:
    mutable std::mutex damageLock; ///< guards `newDamage` and `damageQueue`
    std::vector<CarDamageInstance> damageQueue;
};

/// The match's register of car health. A car registers once at start; its body's destructions record and report
/// the voxels it loses here, and everything that shows or reacts to health listens to `CarHealthChange`.
class CarDamageManager : public engine::Component {
public:
    /// The registered manager; without one it looks for one in the scene and logs the miss (may stay null).
    static engine::Ref<CarDamageManager> Instance();
    static bool Exists();
    /// Takes the share of a car's voxels that counts as its health from the rules' death threshold (0.4 by
    /// default, which leaves 60 % of the body as health).
    static void Init(float deathThreshold);
    static float DamageThreshold();
    /// A bot's health multiplier for a gameplay tier.
    static float BotHealthMultiplier(int tier) { return 0.85f + 0.05f * static_cast<float>(tier); }

    /// Creates the state of a car: health = threshold x `multiplier` x `voxels`, truncated. Refuses and logs a
    /// second registration of a view id, keeping the first state.
    CarDamageState* RegisterMultiplayerCar(int viewID, int voxels, float multiplier);
    void UnregisterMultiplayerCar(int viewID);
    /// Null for an unknown car.
    CarDamageState* GetCarByViewID(int viewID);
    /// The same state, kept alive for a voxel worker even if the car goes meanwhile.
    std::shared_ptr<CarDamageState> ShareCarByViewID(int viewID);
    /// The state of the car registered as the local player's; null without one.
    CarDamageState* GetLocalCar();
    /// Destroyed voxels not yet healed; 0 for an unknown car.
    int GetDamageTaken(int viewID);
    /// Queues the healing of up to `healAmount` voxels of the car's body on its voxel worker; nothing for an
    /// unknown car or a missing body.
    void HealCar(int viewID, int healAmount, bool broadcast, bool awardHealingReceived);
    void HealCar(int healAmount, bool broadcast) { HealCar(localCarViewID, healAmount, broadcast, true); }
    /// `healAmount` through the car's "AllHealingRecieved" modifiers, truncated and never below 0; unchanged for
    /// a car that is not in the match.
    static int ModifiedHealAmount(int viewID, int healAmount);
    /// Where the most recently destroyed voxel of the body's car was (chunk-local voxel coordinates) and its
    /// chunk index; zero and -1 when nothing is destroyed or the car is unknown.
    engine::Vector3 GetNextHealingPosition(const VolumeData& volume, int& chunk);
    void OnCarHealthChange(int ownerID, float health) { CarHealthChange.Raise(ownerID, health); }

    // Maintenance, which no match calls: the whole voxel states of the cars' templates, baked once and kept in the
    // preferences.
    static constexpr std::string_view carsPathPrefix = "Prefabs/PerLevel/Vehicles/";
    static constexpr std::string_view playerPrefsPrefix = "CarDamageEntry_";
    static constexpr std::string_view playerPrefsBaked = "StatesBaked";
    static constexpr std::string_view playerPrefsBakedValue = "TRUE";
    /// Bakes every car of the vehicle catalogue, in a routine of this manager.
    void BakeInitStatesForAllCars();
    /// Bakes these cars, by their catalogue ids in catalogue order: a car already stored is read back, any other is
    /// made from its template, counted and stored. A car's body is made when the car starts, so each car made takes
    /// a frame.
    engine::Routine BakeInitStates(std::vector<std::string> vehicleIDs);
    /// Stores the state of the car being baked under its catalogue index.
    void UpdateCurrentCarInPrefs();
    /// Clears in the body being baked, without a rebuild, every voxel that its baked state lost.
    void ReapplyDamage();

    /// The baked states, by catalogue index.
    std::vector<CarDamageState> CarStates;
    int currentCar = -1;
    engine::Ref<Volume> currentCarVolume;

    /// The local player's current car, set by the match.
    int localCarViewID = -1;
    /// Owner view id and health fraction; raised on the main thread.
    engine::Event<int, float> CarHealthChange;

    static void Describe(engine::TypeBuilder<CarDamageManager>& type);

protected:
    void OnCreate() override;
    void OnDestroy() override;

private:
    struct Entry {
        std::shared_ptr<CarDamageState> state;
        std::weak_ptr<VolumeData> body;
    };
    /// Workers look states up while the main thread registers cars.
    mutable std::mutex statesMutex;
    std::map<int, Entry> multiplayerStates;

public:
    /// The body volume of a registered car, used to heal it.
    void SetCarBody(int viewID, std::shared_ptr<VolumeData> body);
};

/// Marks a car part that stands in for the car body in collisions.
class CarDamageProxy : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<CarDamageProxy>& type);
};

} // namespace holdvane
