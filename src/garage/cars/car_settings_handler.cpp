/*
 * Owns the state of each configured car and the stored car sequences, and carries out selecting,
 * buying, unlocking and sorting cars. Initialize builds the states, binds the stored properties
 * and then picks the current car from the first sequence; Deinitialize drops all of it again. A
 * store purchase comes back through Store_ItemPurchaseSuccess to OnCarUnlocked, which may add the
 * car to the first sequence before telling listeners. Everything is shared static state, so
 * methods check for missing services, cars and sequences themselves.
 */
#include "garage/cars/car_settings_handler.h"

#include "data/service/data_service_interface.h"
#include "engine/reflect/type_builder.h"
#include "foundation/util/object_serializer.h"
#include "framework/config/config.h"
#include "framework/core/core.h"
#include "framework/logging/log.h"
#include "garage/cars/car_sequence.h"
#include "garage/cars/car_settings_state.h"
#include "garage/cars/track_last_unlocked_car_and_scenery.h"
#include "garage/cars/vehicle_info.h"
#include "garage/cars/vehicles_info.h"
#include "garage/cars/voxel_model_divider_data.h"
#include "garage/scene/garage_vehicles_list.h"
#include "hud/panels/car_gui_panel.h"
#include "match/gameplay_settings.h"
#include "progression/live/features.h"
#include "store/store_service_interface.h"
#include "tutorial/tutorial_handler.h"

#include <algorithm>

namespace holdvane {

using namespace Velmoran;

void CarSettingsHandler::Describe(engine::TypeBuilder<CarSettingsHandler>& type) {
    type.Name("Holdvane.CarSettingsHandler");
    type.Base<DelayedCoreModule>();
    type.Command("SelectCar", &CarSettingsHandler::SelectCar);
    type.Command("ObtainedCarCount", &CarSettingsHandler::ObtainedCarCount);
    // Cars wear items of the player's inventory, the loot module makes the wheels handler they ask, which cars
    // can be won in chunks depends on the running special event, and the first slots are filled only once the
    // level sequences have decided whether the tutorial is done.
    type.Attribute(
        InitializeAfterServices{{"OstivStore.StoreService", "Holdvane.VehiclesInfo", "RandomizedItemDataBase",
                                 "LootHandler", "SpecialEventModule", "LevelSequencesHandler"}});
}

void CarSettingsHandler::Initialize() {
    // Nothing has been touched yet when start-up is put off, so this must stay the first step.
    if (DelayInit())
        return;
    carStates.clear();
    carSequences.clear();
    currentCar = lastCar = nullptr;
    auto cars = Core::Config->GetConfigNode<VehiclesInfoConfigNode>(VehiclesInfoConfigNode::ConfigKey);
    // Without a configuration an empty one stands in: no states are made and the current car stays
    // null.
    if (!cars)
        cars = std::make_shared<VehiclesInfoConfigNode>();
    if (Core::Store)
        Core::Store->ItemPurchaseSuccess.Add(this, &CarSettingsHandler::Store_ItemPurchaseSuccess);
    // States keep the configuration's order, which GetCarUnlockOrderIndex reports and the tutorial
    // step below relies on. Each is allocated on its own, so pointers such as currentCar survive
    // growth of the vector.
    for (const VehicleInfo& vehicle : cars->items)
        carStates.push_back(std::make_unique<CarSettingsState>(vehicle));
    selectedCarID = Core::Data->GetProperty<std::string>("selectedCarID", std::string(DEFAULT_VEHICLE),
                                                         Core::Data->CloudOrDefaultContainer());
    selectedCameraIndex =
        Core::Data->GetProperty<std::int32_t>("selectedCameraIndex2", 0, Core::Data->CloudOrDefaultContainer());
    GameplaySettings::VehicleType.SetValue(selectedCarID ? selectedCarID->Value() : std::string(DEFAULT_VEHICLE));
    // Must run before the first slot is read below, as it fills that slot when it is empty.
    InitCarSequences();
    if (carSequences.empty() || carSequences.front()->Cars.empty())
        Log::Error("No car sequence to take the first car from");
    else if (const std::string& first = carSequences.front()->Cars.front(); !first.empty())
        currentCar = GetState(first);
    // Covers a missing sequence as well as a first slot naming a car that is no longer configured,
    // for which GetState returned null.
    if (!currentCar && !carStates.empty())
        currentCar = carStates.front().get();
    lastCar = currentCar;
    // These unlocks can report back through the purchase handler added above, which puts cars into
    // the first sequence. They therefore come after the states and sequences exist.
    if (Features::State(Features::TutorialV2ID) && Core::Store) {
        for (const char* item : {"vehicle01", "vehicle02", "vehicle03"})
            Core::Store->UnlockStoreItem(item);
        for (std::size_t i = 0; i < std::min<std::size_t>(4, carStates.size()); ++i)
            carStates[i]->SetIsNew(false);
    }
    SetIsInitialized(true);
}

void CarSettingsHandler::Deinitialize() {
    // Matches the Add in Initialize; without it the store would go on calling this handler, and a
    // restart would add it a second time.
    if (Core::Store)
        Core::Store->ItemPurchaseSuccess.RemoveAll(this);
    if (lastCar && selectedCarID)
        selectedCarID->SetValue(lastCar->ID());
    if (lastCar)
        if (auto* tracker = TrackLastUnlockedCarAndScenery::Instance())
            tracker->SetLastCar(lastCar->Info().vehicleStoreItemKey);
    // Both point at objects owned by carStates, so they are reset before the states are destroyed.
    currentCar = lastCar = nullptr;
    carStates.clear();
    carSequences.clear();
    // The order was of these cars; the next services sort their own.
    sortedCarsList.reset();
    selectedCarID.reset();
    selectedCameraIndex.reset();
    SetIsInitialized(false);
}

void CarSettingsHandler::InitCarSequences() {
    auto config = Core::Config->GetConfigNode<CarSequenceConfig>(CarSequenceConfig::ConfigKey);
    // The list then stays empty, which is why users of the first sequence test for that before
    // calling front().
    if (!config)
        return;
    for (const CarSequenceData& data : config->carSequenceData) {
        // The id forms the storage key, so a record without one has no key of its own.
        if (data.ID.empty())
            continue;
        // Shared, so that slots filled in place are written by the next save.
        auto property = Core::Data->GetProperty<std::shared_ptr<CarSequence>>(
            "CarSequence_" + data.ID, std::make_shared<CarSequence>(data), Core::Data->CloudOrDefaultContainer());
        if (!property)
            continue;
        // A property can exist and still hold a null pointer; it gets a fresh sequence before
        // anything below dereferences it.
        if (!property->Value())
            property->SetValue(std::make_shared<CarSequence>(data));
        std::shared_ptr<CarSequence> sequence = property->Value();
        // A stored sequence keeps at least the configured slots.
        if (sequence->Cars.size() < static_cast<std::size_t>(std::max(data.Count, 0)))
            sequence->Cars.resize(static_cast<std::size_t>(data.Count));
        // The first slot is given the default car so that a match has one to start with. Growing
        // the list above adds empty slots and leaves the count right, but this step changes it.
        if (!sequence->Cars.empty() && sequence->Cars.front().empty()) {
            sequence->Cars.front() = DEFAULT_VEHICLE;
            sequence->CalculateCount();
        }
        // The list and the property share one object, so a change made through either is seen by
        // both.
        carSequences.push_back(sequence);
    }
}

std::string CarSettingsHandler::SelectedCarID() {
    return selectedCarID ? selectedCarID->Value() : std::string();
}

namespace {

// Matches read the camera before or without the garage's start-up, so the stored value is reached either way.
std::shared_ptr<SmartProperty<std::int32_t>>
CameraIndexProperty(const std::shared_ptr<SmartProperty<std::int32_t>>& bound) {
    if (bound || !Core::Data)
        return bound;
    // Key and default must equal those in Initialize, or the index read before start-up would
    // differ from the one read after it.
    return Core::Data->GetProperty<std::int32_t>("selectedCameraIndex2", 0, Core::Data->CloudOrDefaultContainer());
}

} // namespace

int CarSettingsHandler::SelectedCameraIndex() {
    const auto property = CameraIndexProperty(selectedCameraIndex);
    return property ? property->Value() : 0;
}

void CarSettingsHandler::SetSelectedCameraIndex(int index) {
    if (const auto property = CameraIndexProperty(selectedCameraIndex))
        property->SetValue(index);
    // Index 0 locks the camera position and any other index releases it, even when there is no
    // property to store the index in.
    CarGUIPanel::CameraPositionLock = index == 0;
}

// The id is taken by value because the slots are emptied below: a reference to one of them would
// be empty by the time it is stored again.
void CarSettingsHandler::SelectCar(std::string id) {
    SetCurrent(id);
    if (id.empty() || carSequences.empty() || carSequences.front()->Cars.empty())
        return;
    const std::shared_ptr<CarSequence>& sequence = carSequences.front();
    // Selecting a car replaces the whole first sequence: {"a", "b", ""} with "c" selected becomes
    // {"c", "", ""} and the count 1.
    std::fill(sequence->Cars.begin(), sequence->Cars.end(), std::string());
    sequence->Cars.front() = id;
    sequence->CalculateCount();
    // The slots were changed behind a pointer that stays the same, so the update event is sent
    // explicitly.
    if (Core::Data)
        if (auto property = Core::Data->GetProperty<std::shared_ptr<CarSequence>>(
                "CarSequence_" + sequence->data.ID, sequence, Core::Data->CloudOrDefaultContainer()))
            property->SendUpdateEvent(sequence);
}

CarSettingsState* CarSettingsHandler::SetCurrent(const std::string& id) {
    // An unknown id makes the current car null, yet it is still stored and passed on below, and
    // listeners receive the null.
    currentCar = GetState(id);
    if (selectedCarID)
        selectedCarID->SetValue(id);
    GameplaySettings::VehicleType.SetValue(id);
    OnSelectedCarChanged(currentCar);
    return currentCar;
}

CarSettingsState* CarSettingsHandler::GetState(const std::string& id) {
    for (const auto& state : carStates)
        if (state->ID() == id)
            return state.get();
    Log::ErrorFormat("Requested Car State for ID {0} not found, returning NULL", id);
    return nullptr;
}

int CarSettingsHandler::ObtainedCarCount() {
    return static_cast<int>(std::count_if(carStates.begin(), carStates.end(),
                                          [](const auto& state) { return state && state->Info().IsOwned(); }));
}

// Searches by itself instead of calling GetState, so an unknown id answers false without logging
// an error.
bool CarSettingsHandler::IsCarObtained(const std::string& carID) {
    for (const auto& state : carStates)
        if (state->ID() == carID)
            return state->Info().IsOwned();
    return false;
}

bool CarSettingsHandler::IsAnyCarNew() {
    return std::ranges::any_of(carStates, [](const auto& state) { return state->IsNew(); });
}

bool CarSettingsHandler::TryPurchaseCurrentCarWithSoftCurrency() {
    if (!currentCar || !Core::Store)
        return false;
    const std::string& item = currentCar->Info().vehicleStoreItemKey;
    // A car that cannot be collected in chunks has no chunk price: it is sold at its store price, never for free.
    const auto entry = currentCar->VoxelModel();
    if (!entry || !entry->obtainedChunks)
        return Core::Store->TryItemPurchaseForCurrency(item);
    // Undefined and already owned items are turned away before any currency is taken.
    if (!Core::Store->IsItemDefined(item) || Core::Store->IsItemPurchased(item))
        return false;
    // Payment comes first and the unlock follows only when it succeeded, with no exit between the
    // two.
    if (!Core::Store->TryReduceCurrency(currentCar->SoftCurrencyPrice()))
        return false;
    Core::Store->UnlockStoreItem(item);
    return true;
}

void CarSettingsHandler::UnlockCurrentCar() {
    if (!currentCar)
        return;
    // The chunks are completed even when the car's item is already owned, so both records of
    // ownership agree afterwards.
    if (const auto entry = currentCar->VoxelModel())
        entry->ObtainAll(true);
    // Unlocked once: a second unlock would report the purchase again.
    const std::string& item = currentCar->Info().vehicleStoreItemKey;
    if (Core::Store && !Core::Store->IsItemPurchased(item))
        Core::Store->UnlockStoreItem(item);
}

void CarSettingsHandler::SortCars() {
    std::vector<const VehicleInfo*> cars;
    // Without a configuration the result is an empty list, which still counts as sorted, unlike
    // the unset list before the first call.
    if (const VehiclesInfoConfigNode* config = VehiclesInfo::Config())
        for (const VehicleInfo& car : config->items)
            if (car.IsAvailable())
                cars.push_back(&car);
    const auto data = VoxelModelDividerData::Instance();
    const auto sortingValue = [&data](const VehicleInfo* car) {
        const auto entry = data ? data->GetCar(car->ID()) : nullptr;
        // Cars without chunk data, or all cars when the data is absent, sort as 0.
        return entry ? entry->GetSortingValue() : 0;
    };
    // Owned cars come first, and within each group the lower sorting value. Owned 5, not owned 2
    // and owned 3 end as owned 3, owned 5, not owned 2. Being stable, the sort leaves equal cars
    // in configuration order.
    std::ranges::stable_sort(cars, [&](const VehicleInfo* a, const VehicleInfo* b) {
        if (a->IsOwned() != b->IsOwned())
            return a->IsOwned();
        return sortingValue(a) < sortingValue(b);
    });
    std::vector<std::string> ids;
    ids.reserve(cars.size());
    for (const VehicleInfo* car : cars)
        ids.push_back(car->ID());
    // Stored before the garage's list is told, so a lookup made during those two calls finds the
    // new order.
    sortedCarsList = std::move(ids);
    if (const engine::Ref<GarageVehiclesList> list = GarageVehiclesList::Instance()) {
        list->SortVehiclesOrder();
        list->ShowTurntableCar();
    }
}

// The answer -1 covers two cases: no sorting has happened yet, or the car was not available when
// it did.
int CarSettingsHandler::GetIndexFromSortedList(const std::string& carID) {
    if (!sortedCarsList)
        return -1;
    const auto found = std::ranges::find(*sortedCarsList, carID);
    return found == sortedCarsList->end() ? -1 : static_cast<int>(found - sortedCarsList->begin());
}

bool CarSettingsHandler::CanAffordANewCar() {
    if (!sortedCarsList)
        return false;
    for (const std::string& id : *sortedCarsList) {
        if (IsCarObtained(id))
            continue;
        CarSettingsState* state = GetState(id);
        // The first car not yet owned decides alone. If it is too expensive the answer is false,
        // even when a later car in the order would be affordable.
        return state && (state->CanAffordForSoftCurrency() || state->CanAffordForHardCurrency());
    }
    return false;
}

int CarSettingsHandler::CarChunksLeftCount(const std::string& id) {
    const auto data = VoxelModelDividerData::Instance();
    const auto entry = data ? data->GetCar(id) : nullptr;
    // Zero means either that all chunks are collected or that the car has no chunk data.
    return entry ? entry->MissingChunksCount() : 0;
}

bool CarSettingsHandler::CarChunksCollectingStarted(const std::string& id) {
    const auto data = VoxelModelDividerData::Instance();
    const auto entry = data ? data->GetCar(id) : nullptr;
    // With 20 chunks, 20 missing gives false and 19 missing gives true. A car without chunk data
    // counts as started.
    return !entry || entry->MissingChunksCount() != entry->chunksCount;
}

std::shared_ptr<CarSequence> CarSettingsHandler::GetCarSequence(const std::string& id) {
    for (const auto& sequence : carSequences)
        if (sequence->data.ID == id)
            return sequence;
    return nullptr;
}

std::optional<engine::Bytes> CarSettingsHandler::GetCarSequenceSerialized(const std::string& id) {
    const std::shared_ptr<CarSequence> sequence = GetCarSequence(id);
    if (!sequence)
        return std::nullopt;
    return Velmoran::ObjectSerializer::SerializeBinary(*sequence);
}

int CarSettingsHandler::GetCarUnlockOrderIndex(const std::string& carID) {
    for (std::size_t i = 0; i < carStates.size(); ++i)
        if (carStates[i]->ID() == carID)
            return static_cast<int>(i);
    // An unknown car yields 0, the same answer as the first car in the configuration.
    return 0;
}

std::string CarSettingsHandler::GetStatCurrencyID(CarUpgradeType type) {
    switch (type) {
    case CarUpgradeType::Health: return std::string(HealthCurrencyID);
    case CarUpgradeType::Performance: return std::string(PerformanceCurrencyID);
    case CarUpgradeType::Armor: return std::string(ArmorCurrencyID);
    case CarUpgradeType::Damage: return std::string(DamageCurrencyID);
    case CarUpgradeType::Nitro: return std::string(NitroCurrencyID);
    }
    // Reached for a value outside the listed stats. The switch has no default, which lets a
    // compiler warn when a new stat is left out.
    return {};
}

void CarSettingsHandler::Store_ItemPurchaseSuccess(const std::string& itemID) {
    // A cheap filter for the many items that are no cars. It also sets a rule for the
    // configuration: a car's item key has to contain "vehicle" for its unlock to be noticed.
    if (itemID.find("vehicle") == std::string::npos)
        return;
    // The loop goes on after a match, so cars sharing one item key are all reported.
    for (const auto& state : carStates)
        if (state->Info().vehicleStoreItemKey == itemID)
            OnCarUnlocked(state->Info());
}

void CarSettingsHandler::OnCarUnlocked(const VehicleInfo& vehicle) {
    // Until one of these holds, an unlock leaves the sequence alone and only raises the event.
    const bool fill = Features::State(Features::TutorialV2ID) || TutorialHandler::TutorialCompleted();
    // A car already in the sequence keeps its one slot: the unlock reports repeat at every start.
    if (fill && !carSequences.empty() && !carSequences.front()->Contains(vehicle.id))
        carSequences.front()->FillFirstEmptySlot(vehicle.id);
    // Raised whether or not a slot was filled, for instance when the sequence is full, and after
    // the filling, so listeners see the updated slots.
    CarUnlocked.Raise(vehicle);
}

} // namespace holdvane
