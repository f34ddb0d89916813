/*
 * Offers the garage's current car for two currencies and carries out the purchase. When the popup
 * is about to show, it reads the car's chunk entry and fills in prices, missing count and picture.
 * Both purchase commands meet in TryToUnlock, which fetches car and entry afresh, takes the
 * payment and only then unlocks. Opening and buying share the same sale filter and the same rule
 * that a price must be above 0, so a currency whose button was hidden for that car is also refused
 * on purchase.
 */
#include "garage/screens/unlock_car_popup.h"

#include "app/persistence/sprite_handler.h"
#include "engine/canvas/controls.h"
#include "engine/canvas/image.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "framework/logging/log.h"
#include "garage/cars/car_settings_state.h"
#include "garage/cars/currency_helper.h"
#include "garage/cars/vehicle_info.h"
#include "garage/cars/voxel_model_divider_data.h"
#include "garage/scene/garage_manager.h"
#include "menus/carousel/vehicle_scroll_rect_snap.h"
#include "services/analytics/exponea_wrapper.h"
#include "ui/controls/label.h"

#include <string>

namespace holdvane {

namespace {

// Null when there is no chunk data or when GetCar finds no entry for the car's id.
std::shared_ptr<VoxelModelDividerDataEntry> EntryOf(const CarSettingsState& car) {
    const std::shared_ptr<VoxelModelDividerData> data = VoxelModelDividerData::Instance();
    return data ? data->GetCar(car.ID()) : nullptr;
}

/// The entry of a car that may be bought; null for one that may not.
std::shared_ptr<VoxelModelDividerDataEntry> ForSale(std::shared_ptr<VoxelModelDividerDataEntry> entry) {
    // Only an entry whose info says it is not purchasable is turned into null. An entry without
    // info is passed on unchanged, and a null entry stays null.
    const VehicleInfo* info = entry ? entry->Info() : nullptr;
    return info && !info->IsPurchasable() ? nullptr : entry;
}

// A price of 250 shows the button and writes "250"; a price of 0 hides the button and leaves the
// label's text alone.
void ShowPrice(const engine::Ref<engine::Button>& button, const engine::Ref<Velmoran::UI::Label>& label, int price) {
    if (button)
        button->Object().SetActive(price > 0);
    if (label && price > 0)
        label->SetTextDirectly(std::to_string(price));
}

} // namespace

// The scene is searched only while the reference is empty, and a hit is kept for later calls. The
// result can still be null, so callers check it.
VehicleScrollRectSnap* UnlockCarPopup::FindList() {
    if (!vehicleList)
        vehicleList = engine::Scenes::FindComponent<VehicleScrollRectSnap>();
    return vehicleList.Get();
}

void UnlockCarPopup::Initialize() {
    ModalWindow::Initialize();
    // The car row lives on the garage's screen, another window's template, which a reference cannot reach.
    if (!vehicleList && FindList())
        Velmoran::Log::Warning("UnlockCarPopup LOST LIST REFERENCE: found the car carousel in the scene; set it in "
                               "the popup's template instead");
}

void UnlockCarPopup::OnWillShow() {
    // Without a current car the fields keep what they held, but the base class's OnWillShow still
    // runs.
    if (CarSettingsState* car = GarageManager::CurrentCar()) {
        // A car the demo does not sell offers no price at all.
        const std::shared_ptr<VoxelModelDividerDataEntry> entry = ForSale(EntryOf(*car));
        // A null entry becomes price 0, which hides both buttons through ShowPrice.
        ShowPrice(SoftCurrencyButton, SoftCurrencyPrice, entry ? entry->GetSoftCurrencyPrice() : 0);
        ShowPrice(HardCurrencyButton, HardCurrencyPrice, entry ? entry->GetHardCurrencyPrice() : 0);
        if (MissingPartsLabel)
            MissingPartsLabel->SetText("mPopupDesc_UnlockCar",
                                       {std::to_string(entry ? entry->MissingChunksCount() : 0)});
        if (CarImage) {
            // The carousel's own sprite is preferred, with SpriteHandler as the fallback. If
            // neither has one, the image keeps its present sprite.
            const VehicleScrollRectSnap* list = FindList();
            std::shared_ptr<engine::Sprite> sprite = list ? list->GetVehicleSprite(car->ID()) : nullptr;
            if (!sprite)
                sprite = SpriteHandler::GetSprite(car->ID());
            if (sprite)
                CarImage->SetSprite(sprite);
        }
    }
    ModalWindow::OnWillShow();
}

void UnlockCarPopup::TryToUnlockForSoftCurrency() {
    TryToUnlock(false);
}

void UnlockCarPopup::TryToUnlockForHardCurrency() {
    TryToUnlock(true);
}

void UnlockCarPopup::TryToUnlock(bool hard) {
    CarSettingsState* car = GarageManager::CurrentCar();
    // Car and entry are read again at the press instead of being remembered from OnWillShow, so
    // price and unlock belong to the car that is current now.
    const std::shared_ptr<VoxelModelDividerDataEntry> entry = car ? ForSale(EntryOf(*car)) : nullptr;
    if (!car || !entry)
        return;
    const int price = hard ? entry->GetHardCurrencyPrice() : entry->GetSoftCurrencyPrice();
    // A price of 0 means the car cannot be bought this way, not that it is free.
    if (price <= 0)
        return;
    {
        using namespace ExponeaImplementation;
        // These values are set before the payment call, so they are already in place while it
        // runs. They are set even if the payment then fails.
        ExponeaWrapper::SetRewardName(car->Info().vehicleStoreItemKey);
        ExponeaWrapper::SetRewardSource(RewardSources::GaragePurchase);
        ExponeaWrapper::SetSpendingSource(SpendingSources::CarPurchase);
        ExponeaWrapper::SetSpendingLocation(SpendingLocations::GarageScreen);
    }
    const std::string currency(hard ? CurrencyHelper::HardCurrency : CurrencyHelper::SoftCurrency);
    if (!CurrencyHelper::TryPayWithCurrencyAndOpenStoreIfFailed(currency, price, ""))
        return;
    // Reached only after a successful payment. A failed one returns above, with the popup still
    // open, the car locked and its new mark untouched.
    Hide();
    entry->UnlockInStore();
    car->SetIsNew(false);
}

void UnlockCarPopup::Describe(engine::TypeBuilder<UnlockCarPopup>& type) {
    type.Base<Velmoran::UI::ModalWindow>();
    type.Field("SoftCurrencyButton", &UnlockCarPopup::SoftCurrencyButton);
    type.Field("HardCurrencyButton", &UnlockCarPopup::HardCurrencyButton);
    type.Field("SoftCurrencyPrice", &UnlockCarPopup::SoftCurrencyPrice);
    type.Field("HardCurrencyPrice", &UnlockCarPopup::HardCurrencyPrice);
    type.Field("MissingPartsLabel", &UnlockCarPopup::MissingPartsLabel);
    type.Field("CarImage", &UnlockCarPopup::CarImage);
    type.Field("vehicleList", &UnlockCarPopup::vehicleList);
    type.Command("TryToUnlockForSoftCurrency", &UnlockCarPopup::TryToUnlockForSoftCurrency);
    type.Command("TryToUnlockForHardCurrency", &UnlockCarPopup::TryToUnlockForHardCurrency);
}

} // namespace holdvane
