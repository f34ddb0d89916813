/*
 * Fills a car's card and a separate name label from the car configuration, the chunk data and the
 * store. Both components subscribe to the garage document's vehicle-type change in OnStart, show
 * the start car at once, and drop the subscription in OnDestroy. Every refresh runs through their
 * Show methods, which look the id up again in the configuration. The card also remembers the car
 * it last showed, so that a later store purchase can be matched to it and switch it to its owned
 * look without a full refresh.
 */
#include "garage/screens/set_vehicle_info.h"

#include "engine/reflect/type_builder.h"
#include "engine/scene/scene_object.h"
#include "foundation/util/text_utils.h"
#include "framework/core/core.h"
#include "garage/cars/garage_config.h"
#include "garage/cars/vehicle_info.h"
#include "garage/cars/vehicles_info.h"
#include "garage/cars/voxel_model_divider_data.h"
#include "match/gameplay_settings.h"
#include "store/store_service_interface.h"
#include "ui/controls/label.h"

#include <fmt/format.h>

namespace holdvane {

namespace {

// Null means either that no configuration is loaded or that it has no such car; callers treat both
// the same way.
const VehicleInfo* Find(const std::string& vehicleType) {
    const VehiclesInfoConfigNode* config = VehiclesInfo::Config();
    return config ? config->Find(vehicleType) : nullptr;
}

GarageConfig* Document() {
    return &GarageConfigDataManager::Instance().Config();
}

void SetActive(const engine::Ref<engine::SceneObject>& object, bool active) {
    if (object)
        object->SetActive(active);
}

} // namespace

// Only the document's id is checked against the configuration. The fallback id is returned as it
// is, so both Show methods must cope with an unknown one.
std::string StartVehicleType() {
    const std::string& current = Document()->CurrentVehicleType();
    return Find(current) ? current : GameplaySettings::VehicleType.Value();
}

// The car's card.

std::string SetVehicleInfo::NameLine(const std::string& displayName, int missing, int chunks) {
    // Nothing missing gives "Name (OWNED)", and the chunk count is then ignored. With 5 of 12
    // chunks missing the line ends in "(7/12)", the collected count being 12 - 5.
    if (missing < 1)
        return fmt::format("{0} ({1})", displayName, "OWNED");
    return fmt::format("{0} ({1}/{2})", displayName, chunks - missing, chunks);
}

void SetVehicleInfo::OnStart() {
    Document()->CurrentGarageVehicleTypeChanged.Add(this, &SetVehicleInfo::Show);
    if (Velmoran::Core::Store)
        Velmoran::Core::Store->ItemPurchaseSuccess.Add(this, &SetVehicleInfo::OnItemPurchased);
    // Fills the card right away, without waiting for the first change of car.
    Show(StartVehicleType());
}

void SetVehicleInfo::OnDestroy() {
    Document()->CurrentGarageVehicleTypeChanged.RemoveAll(this);
    if (Velmoran::Core::Store)
        Velmoran::Core::Store->ItemPurchaseSuccess.RemoveAll(this);
}

void SetVehicleInfo::Show(const std::string& vehicleType) {
    const VehicleInfo* shown = Find(vehicleType);
    // Leaving before any member is written keeps info, storeKey and the labels describing the same
    // earlier car.
    if (!shown)
        return;
    // Kept together for OnItemPurchased, which compares the bought item with storeKey and takes
    // the name from info.
    info = shown;
    storeKey = shown->vehicleStoreItemKey;
    const std::shared_ptr<VoxelModelDividerData> chunks = VoxelModelDividerData::Instance();
    const std::shared_ptr<VoxelModelDividerDataEntry> entry = chunks ? chunks->GetCar(vehicleType) : nullptr;
    // A car without chunk data counts as having none missing, so its name line reads "OWNED" and
    // the 0 passed as its chunk count is never printed.
    const int missing = entry ? entry->MissingChunksCount() : 0;
    if (vehicleName)
        vehicleName->SetTextDirectly(NameLine(shown->DisplayName, missing, entry ? entry->chunksCount : 0));
    const auto& store = Velmoran::Core::Store;
    if (rankLabel && store && store->IsItemDefined(storeKey))
        rankLabel->SetTextDirectly(Velmoran::TextUtils::NumberFormat(
            static_cast<double>(store->GetItemCurrencyCost(storeKey, "Rank")), NUMBERS_FORMAT));
    ShowOwned(shown->IsOwned());
    // Each sticker is compared with a different kind, so at most one of the three is visible.
    SetActive(carSticer, shown->vehicleType == VehicleInfo::VehicleType::Car);
    SetActive(busSticer, shown->vehicleType == VehicleInfo::VehicleType::Bus);
    SetActive(trailerSticer, shown->vehicleType == VehicleInfo::VehicleType::CarAndTriler);
}

// The rank price and the unlocked mark exclude each other: an owned car shows the mark, any other
// car its price.
void SetVehicleInfo::ShowOwned(bool owned) {
    if (rankLabel)
        rankLabel->Object().SetActive(!owned);
    SetActive(unlockedLabel, owned);
}

void SetVehicleInfo::OnItemPurchased(const std::string& itemID) {
    // Purchases of other items are ignored, as is any purchase made before a configured car was
    // shown, while info is still null.
    if (!info || itemID != storeKey)
        return;
    // Zero missing chunks selects the "OWNED" form directly, without asking the chunk data again.
    if (vehicleName)
        vehicleName->SetTextDirectly(NameLine(info->DisplayName, 0, 0));
    ShowOwned(true);
}

void SetVehicleInfo::Describe(engine::TypeBuilder<SetVehicleInfo>& type) {
    type.Base<engine::Component>();
    type.Field("powerLabel", &SetVehicleInfo::powerLabel);
    type.Field("torqueLabel", &SetVehicleInfo::torqueLabel);
    type.Field("tractionLabel", &SetVehicleInfo::tractionLabel);
    type.Field("weightLabel", &SetVehicleInfo::weightLabel);
    type.Field("rankLabel", &SetVehicleInfo::rankLabel);
    type.Field("vehicleName", &SetVehicleInfo::vehicleName);
    type.Field("unlockedLabel", &SetVehicleInfo::unlockedLabel);
    type.Field("carSticer", &SetVehicleInfo::carSticer);
    type.Field("busSticer", &SetVehicleInfo::busSticer);
    type.Field("trailerSticer", &SetVehicleInfo::trailerSticer);
    type.Command("Show", &SetVehicleInfo::Show);
}

// The car's name.

void SetVehicleName::OnCreate() {
    // A label assigned beforehand wins; the object's own is only looked up when there is none.
    if (!label)
        label = GetComponent<Velmoran::UI::Label>();
}

void SetVehicleName::OnStart() {
    Document()->CurrentGarageVehicleTypeChanged.Add(this, &SetVehicleName::Show);
    Show(StartVehicleType());
}

void SetVehicleName::OnDestroy() {
    Document()->CurrentGarageVehicleTypeChanged.RemoveAll(this);
}

void SetVehicleName::Show(const std::string& vehicleType) {
    if (!label)
        return;
    const VehicleInfo* shown = Find(vehicleType);
    // An unknown car has no key, which leads to the last branch below and shows the raw id. A
    // configured car with a missing or empty key shows its DisplayName.
    const std::optional<std::string> key = shown ? shown->DisplayNameKey() : std::nullopt;
    // The cars' store items carry no name of their own as a rule: their plain name stands in.
    if (key && !key->empty())
        label->SetText(*key);
    else
        label->SetTextDirectly(shown ? shown->DisplayName : vehicleType);
}

void SetVehicleName::Describe(engine::TypeBuilder<SetVehicleName>& type) {
    type.Base<engine::Component>();
    type.Field("label", &SetVehicleName::label);
    type.Command("Show", &SetVehicleName::Show);
}

} // namespace holdvane
