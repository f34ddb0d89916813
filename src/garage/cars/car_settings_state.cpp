/*
 * Keeps one car's worn items and bought stat stages in stored properties, and derives from them
 * the garage's stat values and prices and the record a match gets. The constructor binds each
 * property under a key ending in the car id and puts default items in place of lost ones before
 * anything else reads them. The stat code goes from a kind through small lookups to its upgrade
 * list, stage property and event. An upgrade is first checked and priced, then paid through the
 * store or by a video, and only then is the stage raised and the event sent. Previews change a
 * plain member and leave the stored choice alone.
 */
#include "garage/cars/car_settings_state.h"

#include "ads/policy/video_behaviour.h"
#include "data/service/data_service_interface.h"
#include "data/service/stored_property.h"
#include "engine/core/log.h"
#include "framework/core/core.h"
#include "garage/cars/car_settings_handler.h"
#include "garage/cars/currency_helper.h"
#include "garage/cars/item_usage_manager.h"
#include "garage/cars/voxel_model_divider_data.h"
#include "garage/scene/garage_manager.h"
#include "progression/items/item_data.h"
#include "progression/items/randomized_item_data_base.h"
#include "progression/items/wheels_handler.h"
#include "progression/live/features.h"
#include "services/analytics/exponea_wrapper.h"
#include "store/store_service_interface.h"
#include "tutorial/tutorial_handler.h"

#include <algorithm>
#include <numeric>

namespace holdvane {

using namespace Velmoran;

namespace {

// Adds the entries from `from` up to but not including `to`, which is cut to the list's length; an
// empty range gives 0. With increases 0.1, 0.2 and 0.3, the range 1 to 3 gives 0.5, and so does 1
// to 9.
float SumIncreases(std::span<const CarUpgradeValues> upgrades, std::size_t from, std::size_t to) {
    float sum = 0;
    for (std::size_t i = from; i < std::min(to, upgrades.size()); ++i)
        sum += upgrades[i].statIncrease;
    return sum;
}

// Forces a stored stage into 0..length: for a list of 5, -1 becomes 0 and 7 becomes 5. The result
// may equal the length, which is fine as the end of a sum but not as an index, so code that
// indexes with it must rule out a full stat first.
std::size_t StageIndex(int stage, std::size_t length) {
    return static_cast<std::size_t>(std::clamp(stage, 0, static_cast<int>(length)));
}

/// A stored item that the player no longer holds (scrapped, or lost with damaged data) would leave the car on no
/// wheels at all; it wears the default ones instead. No hub at all is a choice and stays.
void WearDefaultInsteadOfLostItem(SmartProperty<std::string>& worn, const std::string& defaultID) {
    const std::string& itemID = worn.Value();
    // The default item is accepted without asking the inventory, and an empty default changes
    // nothing, since there would be nothing to put on.
    if (itemID.empty() || defaultID.empty() || itemID == defaultID ||
        RandomizedItemDataBase::DoesItemAlreadyExist(itemID))
        return;
    engine::LogWarning("A car wore the item {}, which the player no longer holds; it wears {} instead", itemID,
                       defaultID);
    worn.SetValue(defaultID);
}

} // namespace

// The keys are built from the car id, as in `carSettings_Health_StarterCoupe`. Changing a prefix
// or an id makes the car read another record, so the player's earlier choice or stage is no longer
// found.
CarSettingsState::CarSettingsState(const VehicleInfo& vehicle) : id(vehicle.id), info(vehicle) {
    selectedWheels =
        StoredProgressProperty<std::string>("carSettings_Wheels_" + id, WheelsHandler::DefaultWheelsItem());
    WearDefaultInsteadOfLostItem(*selectedWheels, WheelsHandler::DefaultWheelsItem());
    // Read after the replacement above, so that a lost item is not previewed and the preview
    // starts out equal to the worn item.
    previewWheels = selectedWheels->Value();
    selectedWheelHubs =
        StoredProgressProperty<std::string>("carSettings_WheelHubs_" + id, WheelsHandler::DefaultWheelHubItem());
    WearDefaultInsteadOfLostItem(*selectedWheelHubs, WheelsHandler::DefaultWheelHubItem());
    previewWheelHubs = selectedWheelHubs->Value();
    SetupCarMods();
    healthStage = StoredProgressProperty<std::int32_t>("carSettings_Health_" + id, 0);
    performanceStage = StoredProgressProperty<std::int32_t>("carSettings_Performance_" + id, 0);
    armorStage = StoredProgressProperty<std::int32_t>("carSettings_Armor_" + id, 0);
    damageStage = StoredProgressProperty<std::int32_t>("carSettings_Damage_" + id, 0);
    nitroStage = StoredProgressProperty<std::int32_t>("carSettings_Nitro_" + id, 0);
    // The default car starts without the mark and the others start with it, owned or not; `IsNew`
    // holds it back until the car is owned.
    isNew = StoredProgressProperty<bool>("isNew_" + id, id != CarSettingsHandler::DEFAULT_VEHICLE);
    // Registered only now, when lost items have been replaced, so the usage manager gets the ids
    // that are really worn.
    ItemUsageManager::AddItem(selectedWheels->Value(), id);
    ItemUsageManager::AddItem(selectedWheelHubs->Value(), id);
    // Called for its side effect: it fills `CachedSoftCurrencyPrice`, which would otherwise stay 0
    // until someone asks for the price.
    SoftCurrencyPrice();
}

void CarSettingsState::SetupCarMods() {
    // A negative slot count is raised to 0 first; cast straight to an unsigned size it would ask
    // for an enormous vector.
    const std::vector<std::optional<ModifiablePropertyInstance>> slots(
        static_cast<std::size_t>(std::max(info.modSlots, 0)));
    carModsID = RandomizedItemDataBase::GenerateItemUniqueID(RandomizedItemTypes::CarSlots, id, 0, slots);
    carMods = RandomizedItemDataBase::GetItem(carModsID, true);
}

// The cached item is kept only while the inventory gives the very same object for the id. Pointers
// are compared, so a rebuilt item with equal content replaces the old one too. `carMods` is
// mutable to let this const getter refresh it.
std::shared_ptr<RandomizedItemData> CarSettingsState::GetCarModsItem() const {
    // Cloud data replaces the inventory's items; the car then takes the new one of its id.
    if (!carMods || !RandomizedItemDataBase::DoesItemAlreadyExist(carModsID) ||
        RandomizedItemDataBase::GetItem(carModsID, false) != carMods)
        carMods = RandomizedItemDataBase::GetItem(carModsID, true);
    return carMods;
}

// Looks up the worn id, not the previewed one, so a preview never reaches the modifiers or the
// match record.
std::shared_ptr<RandomizedItemData> CarSettingsState::GetWheelItem() const {
    return RandomizedItemDataBase::GetItem(GetWheelsID(), false);
}

std::shared_ptr<RandomizedItemData> CarSettingsState::GetWheelHubItem() const {
    return RandomizedItemDataBase::GetItem(GetWheelHubsID(), false);
}

std::vector<ModifiablePropertyInstance> CarSettingsState::GetAllAppliedMods() const {
    std::vector<ModifiablePropertyInstance> mods;
    const auto add = [&](const std::shared_ptr<RandomizedItemData>& item) {
        if (!item)
            return;
        const auto applied = item->GetAllAppliedMods();
        mods.insert(mods.end(), applied.begin(), applied.end());
    };
    // The order matters: `GetCarGameplaySetup` copies from the front and stops when the record is
    // full, so the modifiers of the hubs are the first to be dropped.
    add(GetCarModsItem());
    if (!GetWheelsID().empty())
        add(GetWheelItem());
    if (!GetWheelHubsID().empty())
        add(GetWheelHubItem());
    return mods;
}

std::string CarSettingsState::GetWheelsID() const {
    return selectedWheels->Value();
}

std::string CarSettingsState::GetWheelHubsID() const {
    return selectedWheelHubs->Value();
}

// Compares ids rather than pointers, and gives false while the garage shows no car.
bool CarSettingsState::IsGarageCar() const {
    const CarSettingsState* shown = GarageManager::CurrentCar();
    return shown && shown->ID() == id;
}

// Only the member in memory changes; the stored id stays as what `ResetWheelsToSelected` returns
// to. The member is set before the events, so listeners that read it get the new id.
void CarSettingsState::SetPreviewWheels(const std::string& wheelsID) {
    previewWheels = wheelsID;
    WheelsChanged.Raise();
    WheelsHandler::OnWheelsChanged(wheelsID, this);
}

void CarSettingsState::SetPreviewWheelHubs(const std::string& hubsID) {
    previewWheelHubs = hubsID;
    WheelHubsChanged.Raise();
    WheelsHandler::OnWheelHubsChanged(hubsID, this);
}

// Both the previewed and the stored id are set before anyone is told, so listeners find them in
// agreement. The garage notification goes out only when this is the car on show.
void CarSettingsState::SetWheels(const std::string& wheelsID) {
    previewWheels = wheelsID;
    selectedWheels->SetValue(wheelsID);
    WheelsChanged.Raise();
    WheelsHandler::OnWheelsChanged(wheelsID, this);
    ItemUsageManager::ChangeItemOwner(ItemUsageManager::ItemType::Wheels, wheelsID, id);
    if (IsGarageCar())
        WheelsHandler::OnGarageWheelsChanged(wheelsID, this);
}

void CarSettingsState::SetWheelHubs(const std::string& hubsID) {
    previewWheelHubs = hubsID;
    selectedWheelHubs->SetValue(hubsID);
    // Here the handler is told before the car's own listeners, the reverse of `SetWheels`; both
    // ids are already set by then.
    WheelsHandler::OnWheelHubsChanged(hubsID, this);
    WheelHubsChanged.Raise();
    ItemUsageManager::ChangeItemOwner(ItemUsageManager::ItemType::Hubs, hubsID, id);
    if (IsGarageCar())
        WheelsHandler::OnGarageWheelHubsChagned(hubsID, this);
}

// Goes through `SetWheels` rather than just resetting the member, so that listeners hear of the
// return to the worn wheels. When the ids already agree, no event is raised.
void CarSettingsState::ResetWheelsToSelected() {
    if (previewWheels != GetWheelsID())
        SetWheels(GetWheelsID());
}

void CarSettingsState::ResetWheelHubsToSelected() {
    if (previewWheelHubs != GetWheelHubsID())
        SetWheelHubs(GetWheelHubsID());
}

// The previewed id is left as it was, so a later `ResetWheelHubsToSelected` can find a difference
// and then announce the empty id.
void CarSettingsState::ClearWheelHubs() {
    selectedWheelHubs->SetValue(std::string());
}

// Null also while there is no divider data at all; the price methods turn either case into 0.
std::shared_ptr<VoxelModelDividerDataEntry> CarSettingsState::VoxelModel() const {
    const auto data = VoxelModelDividerData::Instance();
    return data ? data->GetCar(id) : nullptr;
}

// Computed afresh on each call and then cached; the cached number is only as recent as the last
// call.
int CarSettingsState::SoftCurrencyPrice() {
    const auto entry = VoxelModel();
    CachedSoftCurrencyPrice = entry ? entry->GetSoftCurrencyPrice() : 0;
    return CachedSoftCurrencyPrice;
}

int CarSettingsState::HardCurrencyPrice() const {
    const auto entry = VoxelModel();
    return entry ? entry->GetHardCurrencyPrice() : 0;
}

bool CarSettingsState::CanAffordForSoftCurrency() {
    const int price = SoftCurrencyPrice();
    // A price of 0 stands for a car without a chunk entry as well, so it counts as not for sale
    // rather than as free.
    return price >= 1 && CurrencyHelper::CanAfford(std::string(CurrencyHelper::SoftCurrency), price);
}

bool CarSettingsState::CanAffordForHardCurrency() const {
    const int price = HardCurrencyPrice();
    return price >= 1 && CurrencyHelper::CanAfford(std::string(CurrencyHelper::HardCurrency), price);
}

bool CarSettingsState::IsNew() const {
    return isNew->Value() && CarSettingsHandler::IsCarObtained(id);
}

void CarSettingsState::SetIsNew(bool value) {
    isNew->SetValue(value);
}

// A kind added to the enum needs a case here and in the three lookups that follow. Without one it
// falls through to null or 0, which the callers treat as a stat that does not exist.
const std::vector<CarUpgradeValues>* CarSettingsState::Upgrades(CarUpgradeType type) const {
    switch (type) {
    case CarUpgradeType::Health: return &info.healthUpgrades;
    case CarUpgradeType::Performance: return &info.performanceUpgrades;
    case CarUpgradeType::Armor: return &info.armorUpgrades;
    case CarUpgradeType::Damage: return &info.damageUpgrades;
    case CarUpgradeType::Nitro: return &info.nitroUpgrades;
    }
    return nullptr;
}

float CarSettingsState::BaseValue(CarUpgradeType type) const {
    switch (type) {
    case CarUpgradeType::Health: return info.healthBaseValue;
    case CarUpgradeType::Performance: return info.performanceBaseValue;
    case CarUpgradeType::Armor: return info.armorBaseValue;
    case CarUpgradeType::Damage: return info.damageBaseValue;
    case CarUpgradeType::Nitro: return info.nitroBaseValue;
    }
    return 0;
}

// Shared ownership lets a caller keep the property beyond the life of this state; the video
// callback in `TryUpgrade` depends on that.
std::shared_ptr<CarSettingsState::StageProperty> CarSettingsState::StageOf(CarUpgradeType type) const {
    switch (type) {
    case CarUpgradeType::Health: return healthStage;
    case CarUpgradeType::Performance: return performanceStage;
    case CarUpgradeType::Armor: return armorStage;
    case CarUpgradeType::Damage: return damageStage;
    case CarUpgradeType::Nitro: return nitroStage;
    }
    return nullptr;
}

// Points into this object, so the pointer is good only as long as the state lives and must not be
// kept for a later callback.
engine::Event<>* CarSettingsState::UpgradedEvent(CarUpgradeType type) {
    switch (type) {
    case CarUpgradeType::Health: return &HealthUpgraded;
    case CarUpgradeType::Performance: return &PerformanceUpgraded;
    case CarUpgradeType::Armor: return &ArmorUpgraded;
    case CarUpgradeType::Damage: return &DamageUpgraded;
    case CarUpgradeType::Nitro: return &NitroUpgraded;
    }
    return nullptr;
}

int CarSettingsState::Stage(CarUpgradeType type) const {
    const auto stage = StageOf(type);
    return stage ? stage->Value() : 0;
}

// A stage past the end counts as full, and an empty list is full at stage 0. An undefined kind
// gives false, so callers have to check for it separately.
bool CarSettingsState::IsStatMaxLevel(CarUpgradeType type) const {
    const auto* upgrades = Upgrades(type);
    return upgrades && Stage(type) >= static_cast<int>(upgrades->size());
}

bool CarSettingsState::IsStatUpgradable(CarUpgradeType type, UpgradeAquiringCurrencies currency,
                                        std::string& currencyID, std::int64_t& price) const {
    // Both outputs are reset first: an undefined or full stat leaves an empty id and -1. When only
    // the money is lacking, they hold the price that could not be paid.
    currencyID.clear();
    price = -1;
    const auto* upgrades = Upgrades(type);
    if (!upgrades)
        return false;
    // A stage past the list is never sold, not even during the tutorial, whose prices are nominal.
    if (IsStatMaxLevel(type))
        return false;
    // The tutorial price is reported without checking the balance; for a purchase through the
    // store, `TryUpgrade` learns the answer when it tries to pay.
    if (!TutorialHandler::TutorialCompleted()) {
        currencyID = currency == UpgradeAquiringCurrencies::Soft ? std::string(CurrencyHelper::SoftCurrency)
                                                                 : CarSettingsHandler::GetStatCurrencyID(type);
        price = currency == UpgradeAquiringCurrencies::Soft ? 100 : 1;
        return true;
    }
    // The number of bought stages is also the index of the next one: with 2 bought, entry 2 is the
    // third stage. The check for a full stat above keeps the index inside the list.
    return CanBuyStage((*upgrades)[StageIndex(Stage(type), upgrades->size())], currency,
                       CarSettingsHandler::GetStatCurrencyID(type), currencyID, price);
}

bool CanBuyStage(const CarUpgradeValues& stage, UpgradeAquiringCurrencies currency, std::string_view statCurrencyID,
                 std::string& currencyID, std::int64_t& price) {
    switch (currency) {
    case UpgradeAquiringCurrencies::Soft:
        price = stage.SoftCurrencyPrice;
        currencyID = CurrencyHelper::SoftCurrency;
        break;
    case UpgradeAquiringCurrencies::Hard:
        price = stage.HardCurrencyPrice;
        currencyID = CurrencyHelper::HardCurrency;
        break;
    case UpgradeAquiringCurrencies::Upgrade:
        price = stage.UpgradeCurrencyPrice;
        currencyID = statCurrencyID;
        break;
    // Leaves early because no balance is involved; `currencyID` keeps whatever the caller put in
    // it.
    case UpgradeAquiringCurrencies::RV: price = 1; return !Features::State(Features::ADS_VideoRewardForFreeID);
    }
    // A price of 0 or less means that the stage is not sold in this currency. The outputs are
    // filled in even when the answer is false.
    return price > 0 && CurrencyHelper::CanAfford(currencyID, price);
}

bool CarSettingsState::IsStatUpgradable(CarUpgradeType type) const {
    std::string currencyID;
    std::int64_t price = 0;
    // Stops at the first way that works; the currency and price found are thrown away.
    for (auto currency : {UpgradeAquiringCurrencies::RV, UpgradeAquiringCurrencies::Soft,
                          UpgradeAquiringCurrencies::Hard, UpgradeAquiringCurrencies::Upgrade})
        if (IsStatUpgradable(type, currency, currencyID, price))
            return true;
    return false;
}

void CarSettingsState::TryUpgrade(CarUpgradeType type, UpgradeAquiringCurrencies currency,
                                  std::function<void(bool)> callback) {
    ExponeaImplementation::ExponeaWrapper::SetSpendingLocation(ExponeaImplementation::SpendingLocations::GarageScreen);
    std::string currencyID;
    std::int64_t price = 0;
    // Holds `callback` by reference, so it serves only the paths that finish within this call. The
    // video callback runs on its own copy instead.
    auto done = [&](bool success) {
        if (callback)
            callback(success);
    };
    if (!IsStatUpgradable(type, currency, currencyID, price))
        return done(false);
    const auto stage = StageOf(type);
    engine::Event<>* upgraded = UpgradedEvent(type);
    if (!stage || !upgraded)
        return;
    if (currency == UpgradeAquiringCurrencies::RV) {
        // The stage is the reward of a watched video; the state may be gone by the time the video ends.
        const engine::Ref<CarSettingsState> self(*this);
        VideoBehaviour::ShowWithFailInfo(
            "crash", [self, stage, type, callback](const std::string&, VideoBehaviour::Result result) {
                // When the state is gone, even a finished video adds no stage and the caller is
                // told false.
                const bool watched = result == VideoBehaviour::Result::Finished && self;
                if (watched) {
                    stage->SetValue(stage->Value() + 1);
                    self->UpgradedEvent(type)->Raise();
                }
                if (callback)
                    callback(watched);
            });
        return;
    }
    // Payment comes first, and the stage rises only once the store has taken the price; having no
    // store counts as a failed payment.
    if (!Core::Store || !Core::Store->TryReduceCurrency(currencyID, price))
        return done(false);
    // Raised before the event, so that listeners asking for `Stage` get the new count.
    stage->SetValue(stage->Value() + 1);
    upgraded->Raise();
    done(true);
}

CarGameplaySetup CarSettingsState::GetCarGameplaySetup() const {
    CarGameplaySetup setup;
    setup.CarName = id;
    setup.PerformanceUpgrade = Stage(CarUpgradeType::Performance);
    setup.HealthUpgrade = Stage(CarUpgradeType::Health);
    setup.ArmorUpgrade = Stage(CarUpgradeType::Armor);
    setup.DamageUpgrade = Stage(CarUpgradeType::Damage);
    setup.NitroUpgrade = Stage(CarUpgradeType::Nitro);
    // With no wheel item, or one of another kind, the cast gives null and the wheel fields keep
    // the record's initial values.
    if (const auto wheels = std::dynamic_pointer_cast<RandomizedWheelData>(GetWheelItem())) {
        setup.GripUpgrade = wheels->Stage(RandomizedWheelData::GripUpdateKey);
        setup.HealUpgrade = wheels->Stage(RandomizedWheelData::HealUpdateKey);
        setup.JumpUpgrade = wheels->Stage(RandomizedWheelData::JumpUpdateKey);
        if (const auto data = wheels->GetItemData())
            setup.WheelID = data->GetID();
        setup.WheelTier = wheels->Tier;
    }
    if (const auto hubs = GetWheelHubsID().empty() ? nullptr : GetWheelHubItem())
        if (const auto data = hubs->GetItemData())
            setup.WheelHubsID = data->GetID();
    const auto mods = GetAllAppliedMods();
    // Limited by both sizes: modifiers beyond the record's room are left out, and unused places
    // keep their initial values.
    for (std::size_t k = 0; k < std::min(mods.size(), setup.Mods.size()); ++k)
        setup.Mods[k] = {mods[k].ID, mods[k].Value, mods[k].Tier};
    return setup;
}

CarGameplaySetup CarSettingsState::GetAICarGameplaySetup(int gameplayTier) const {
    constexpr int highestBotTier = 3;
    // Only the upper end is limited: tier 2 stays 2, while tier 5 becomes 3.
    const int tier = std::min(gameplayTier, highestBotTier);
    CarGameplaySetup setup;
    setup.CarName = id;
    // One loop writes the same tier through pointers to the fields; a stage field added to the
    // record has to be listed here too, or a bot keeps its initial value.
    for (std::int32_t* stage :
         {&setup.PerformanceUpgrade, &setup.HealthUpgrade, &setup.ArmorUpgrade, &setup.DamageUpgrade,
          &setup.NitroUpgrade, &setup.GripUpgrade, &setup.HealUpgrade, &setup.JumpUpgrade, &setup.WheelTier})
        *stage = tier;
    if (const auto hubs = GetWheelHubsID().empty() ? nullptr : GetWheelHubItem())
        if (const auto data = hubs->GetItemData())
            setup.WheelHubsID = data->GetID();
    return setup;
}

// With base 0.3, increases 0.1, 0.2 and 0.3 and one stage bought, the current value is 0.4, the
// next 0.6 and the maximum 0.9. When all stages are bought, next equals current.
float CarSettingsState::GetStatDisplayUpgradeValue(CarUpgradeType type, UpgradeValueStage stage) const {
    const auto* upgrades = Upgrades(type);
    if (!upgrades)
        return 0;
    const std::size_t length = upgrades->size();
    const std::size_t bought = StageIndex(Stage(type), length);
    std::size_t count = 0;
    switch (stage) {
    case UpgradeValueStage::Current: count = bought; break;
    case UpgradeValueStage::Next: count = std::min(bought + 1, length); break;
    case UpgradeValueStage::Max: count = length; break;
    }
    return std::clamp(BaseValue(type) + SumIncreases(*upgrades, 0, count), 0.f, 1.f);
}

// Here `baseValue` is the value of the fully upgraded stat. With base 1, increases 0.1, 0.2 and
// 0.3 and stage 1, the missing 0.5 is taken off and 0.5 remains; stage 3 gives 1.
float CarSettingsState::GetUpgradeModifierValue(std::span<const CarUpgradeValues> upgrades, float baseValue,
                                                int upgradeStage) {
    return baseValue - SumIncreases(upgrades, StageIndex(upgradeStage, upgrades.size()), upgrades.size());
}

// Here `baseValue` is the value without upgrades: the same list and base give 1.1 at stage 1.
float CarSettingsState::GetUpgradeModifierValue2(std::span<const CarUpgradeValues> upgrades, float baseValue,
                                                 int upgradeStage) {
    return baseValue + SumIncreases(upgrades, 0, StageIndex(upgradeStage, upgrades.size()));
}

// `hp` is the health at full upgrades. With increases 0.1 and 0.25 and stage 1, the factor is
// 0.75, so 1000 becomes 750; 999 gives 749, because the cast drops the fraction.
int CarSettingsState::GetModifiedHealthValue(int hp, int upgradeStage) const {
    const auto& upgrades = info.healthUpgrades;
    const float factor = 1 - SumIncreases(upgrades, StageIndex(upgradeStage, upgrades.size()), upgrades.size());
    return static_cast<int>(factor * static_cast<float>(hp));
}

// Reaches 1 when every stage is bought and falls below it by the increases still missing; the
// configured base value plays no part.
float CarSettingsState::GetPerformanceModifierValue(int upgradeStage) const {
    const auto& upgrades = info.performanceUpgrades;
    return 1 - SumIncreases(upgrades, StageIndex(upgradeStage, upgrades.size()), upgrades.size());
}

float CarSettingsState::GetNitroModifierValue(int upgradeStage) const {
    float value = info.nitroBaseValue;
    const std::size_t count = StageIndex(upgradeStage, info.nitroUpgrades.size());
    // Each step builds on the previous result, so the order of growth is compound: base 2 with two
    // increases of 0.5 goes to 3 and then to 4.5, where plain addition of the shares would give 4.
    for (std::size_t i = 0; i < count; ++i)
        value += value * info.nitroUpgrades[i].statIncrease;
    return value;
}

} // namespace holdvane
