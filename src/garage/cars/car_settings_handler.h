#pragma once

#include "engine/core/event.h"
#include "engine/core/ref.h"
#include "engine/io/bytes.h"
#include "foundation/modules/delayed_core_module.h"
#include "garage/cars/car_settings_state.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Velmoran {
template <class T>
class SmartProperty;
}

namespace holdvane {

class LootPowerUpSlot;
class ModifiablePropertyInstance;

class CarSequence;
class GarageVehicle;

/// The player's cars: one stored state per configured car, the selected car and the car sequences that matches take.
/// A car is owned when the store does not define its item or holds it as purchased; every unlock of a car item puts
/// the car into the first empty slot of the first sequence, unless the sequence holds it already.
class CarSettingsHandler : public Velmoran::DelayedCoreModule {
public:
    static constexpr std::string_view DEFAULT_VEHICLE = "StarterCoupe";
    static constexpr std::string_view HealthCurrencyID = "CarUpgrades_Health";
    static constexpr std::string_view PerformanceCurrencyID = "CarUpgrades_Performance";
    static constexpr std::string_view ArmorCurrencyID = "CarUpgrades_Armor";
    static constexpr std::string_view DamageCurrencyID = "CarUpgrades_Damage";
    static constexpr std::string_view NitroCurrencyID = "CarUpgrade_Nitro";
    /// Tuning times of the performance stat, in seconds; nothing reads them yet.
    static constexpr float performanceMinTime = 20.0f;
    static constexpr float performanceMaxTime = 37.0f;

    void Initialize() override;
    void Deinitialize() override;

    static CarSettingsState* CurrentCar() { return currentCar; }
    static CarSettingsState* LastCar() { return lastCar; }
    static const std::vector<std::unique_ptr<CarSettingsState>>& CarStates() { return carStates; }
    /// The stored selected id; empty before the start.
    static std::string SelectedCarID();

    /// Selects the car and stores its id; null, with the id stored all the same, for an id without a state.
    static CarSettingsState* SetCurrent(const std::string& id);
    /// `SetCurrent` as a command for scenarios, and the battle sequence holds this car alone: the next match spawns
    /// it, and its wreck leaves the player without a car.
    static void SelectCar(std::string id);
    /// Logs and gives null for an id without a state.
    static CarSettingsState* GetState(const std::string& id);
    static bool IsCarObtained(const std::string& carID);
    /// How many of the cars the player has.
    static int ObtainedCarCount();
    static bool IsAnyCarNew();
    /// Buys the current car for the coin price of its missing chunks (its store price when it has no chunks) when
    /// the player can pay; otherwise nothing happens.
    static bool TryPurchaseCurrentCarWithSoftCurrency();
    /// Obtains every chunk of the current car and unlocks it, for nothing.
    static void UnlockCurrentCar();
    /// 0 for a car without a chunk entry.
    static int CarChunksLeftCount(const std::string& id);
    /// A chunk is obtained, or the car has no chunk entry.
    static bool CarChunksCollectingStarted(const std::string& id);
    /// Null when no sequence has that id.
    static std::shared_ptr<CarSequence> GetCarSequence(const std::string& id);
    static const std::vector<std::shared_ptr<CarSequence>>& CarSequences() { return carSequences; }
    /// That sequence in the binary form of stored objects; nothing when there is no such sequence.
    static std::optional<engine::Bytes> GetCarSequenceSerialized(const std::string& id);
    /// Position in the configured order; 0 when absent.
    static int GetCarUnlockOrderIndex(const std::string& carID);

    /// The offered cars as the garage lists them: owned ones first, then the cheapest to complete, the configured
    /// order kept among equals. The garage's display cars follow the new order.
    static void SortCars();
    /// Ids in the sorted order; none before the first `SortCars` of the services that run.
    static const std::optional<std::vector<std::string>>& SortedCarsList() { return sortedCarsList; }
    /// -1 when absent, or before the first `SortCars`.
    static int GetIndexFromSortedList(const std::string& carID);
    /// The first car of the sorted list that the player does not own can be paid for, in coins or else in gems.
    static bool CanAffordANewCar();
    static std::string GetStatCurrencyID(CarUpgradeType type);

    /// The display car that the garage shows, and the one it showed before.
    static engine::Ref<GarageVehicle> CurrentGarageVehicle() { return currentGarageVehicle; }
    static engine::Ref<GarageVehicle> LastGarageVehcile() { return lastGarageVehicle; }
    /// The one shown until now becomes the last.
    static void SetCurrentGarageVehicle(engine::Ref<GarageVehicle> vehicle) {
        lastGarageVehicle = std::exchange(currentGarageVehicle, vehicle);
    }

    /// The stored driving camera of matches; selecting the first one also locks the car panel's camera position.
    static int SelectedCameraIndex();
    static void SetSelectedCameraIndex(int index);

    /// The garage document's car became another one: it is selected. Nothing subscribes it yet.
    static void OnCurrentGarageVehicleTypeChanged(const std::string& vehicleID) { SetCurrent(vehicleID); }

    static inline engine::Event<CarSettingsState*> SelectedCarChanged;
    static void OnSelectedCarChanged(CarSettingsState* state) { SelectedCarChanged.Raise(state); }
    static inline engine::Event<const VehicleInfo&> CarUnlocked;
    /// A modifier put on one of the player's cars.
    static inline engine::Event<const ModifiablePropertyInstance&> ModifierAdded;
    static void OnModifierAdded(const ModifiablePropertyInstance& modifier) { ModifierAdded.Raise(modifier); }

    /// The player's pre-match power-up slots in slot order, as the power-up selection window lists them; the car
    /// preparation reads and empties them.
    static inline std::vector<engine::Ref<LootPowerUpSlot>> powerUpSlots;

    static void Describe(engine::TypeBuilder<CarSettingsHandler>& type);

private:
    static void InitCarSequences();

    static inline std::optional<std::vector<std::string>> sortedCarsList;
    void Store_ItemPurchaseSuccess(const std::string& itemID);
    static void OnCarUnlocked(const VehicleInfo& vehicle);

    static inline std::vector<std::unique_ptr<CarSettingsState>> carStates;
    static inline std::vector<std::shared_ptr<CarSequence>> carSequences;
    static inline CarSettingsState* currentCar = nullptr;
    static inline CarSettingsState* lastCar = nullptr;
    static inline engine::Ref<GarageVehicle> currentGarageVehicle;
    static inline engine::Ref<GarageVehicle> lastGarageVehicle;
    static inline std::shared_ptr<Velmoran::SmartProperty<std::string>> selectedCarID;
    static inline std::shared_ptr<Velmoran::SmartProperty<std::int32_t>> selectedCameraIndex;
};

} // namespace holdvane
