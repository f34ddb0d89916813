#include "garage/screens/unlock_car_popup.h"

#include "engine/canvas/controls.h"
#include "engine/canvas/image.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "framework/core/core.h"
#include "framework/logging/log.h"
#include "garage/cars/car_settings_state.h"
#include "garage/cars/currency_helper.h"
#include "garage/cars/vehicle_info.h"
#include "garage/cars/voxel_model_divider_data.h"
#include "garage/scene/garage_manager.h"
#include "menus/carousel/vehicle_scroll_rect_snap.h"
#include "services/analytics/exponea_wrapper.h"
#include "store/store_service_interface.h"
#include "ui/controls/label.h"

#include <string>

namespace holdvane {

namespace {

void ShowButton(const engine::Ref<engine::Button>& button, bool shown) {
    if (button)
        button->Object().SetActive(shown);
}

void ShowPrice(const engine::Ref<Velmoran::UI::Label>& label, int price) {
    if (label && price > 0)
        label->SetTextDirectly(std::to_string(price), {});
}

} // namespace

void UnlockCarPopup::Initialize() {
    ModalWindow::Initialize();
    if (vehicleList)
        return;
    vehicleList = engine::Scenes::FindComponent<VehicleScrollRectSnap>(engine::Inactive::Include);
    Velmoran::Log::Error("UnlockCarPopup LOST LIST REFERENCE: set the vehicle list in the popup's template instead");
}

void UnlockCarPopup::OnWillShow() {
    const CarSettingsState* car = GarageManager::CurrentCar();
    const std::shared_ptr<VoxelModelDividerDataEntry> entry = car ? car->VoxelModel() : nullptr;
    const int soft = entry ? entry->GetSoftCurrencyPrice() : 0;
    const int hard = entry ? entry->GetHardCurrencyPrice() : 0;
    ShowButton(SoftCurrencyButton, soft > 0);
    ShowButton(HardCurrencyButton, hard > 0);
    if (MissingPartsLabel)
        MissingPartsLabel->SetText("mPopupDesc_UnlockCar", {std::to_string(entry ? entry->MissingChunksCount() : 0)});
    ShowPrice(SoftCurrencyPrice, soft);
    ShowPrice(HardCurrencyPrice, hard);
    if (CarImage && car && vehicleList)
        if (std::shared_ptr<engine::Sprite> sprite = vehicleList->GetVehicleSprite(car->ID()))
            CarImage->SetSprite(std::move(sprite));
    ModalWindow::OnWillShow();
}

void UnlockCarPopup::TryToUnlockForSoftCurrency() {
    TryToUnlock(std::string(CurrencyHelper::SoftCurrency), false);
}

void UnlockCarPopup::TryToUnlockForHardCurrency() {
    TryToUnlock(std::string(CurrencyHelper::HardCurrency), true);
}

void UnlockCarPopup::TryToUnlock(const std::string& currencyID, bool hard) {
    CarSettingsState* car = GarageManager::CurrentCar();
    const std::shared_ptr<VoxelModelDividerDataEntry> entry = car ? car->VoxelModel() : nullptr;
    if (!car || !entry)
        return;
    const int price = hard ? entry->GetHardCurrencyPrice() : entry->GetSoftCurrencyPrice();
    // A car without a price on this route is not given away: its button is hidden, and a call from elsewhere is too.
    if (price <= 0)
        return;
    const std::string& item = car->Info().vehicleStoreItemKey;
    using namespace ExponeaImplementation;
    ExponeaWrapper::SetRewardName(item);
    ExponeaWrapper::SetRewardSource(RewardSources::GaragePurchase);
    ExponeaWrapper::SetSpendingSource(SpendingSources::CarPurchase);
    ExponeaWrapper::SetSpendingLocation(SpendingLocations::GarageScreen);
    if (!CurrencyHelper::TryPayWithCurrencyAndOpenStoreIfFailed(currencyID, price, {}))
        return;
    Hide();
    if (Velmoran::Core::Store)
        Velmoran::Core::Store->UnlockStoreItem(item);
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
    type.Field("handler", &UnlockCarPopup::handler);
    type.Command("TryToUnlockForSoftCurrency", &UnlockCarPopup::TryToUnlockForSoftCurrency);
    type.Command("TryToUnlockForHardCurrency", &UnlockCarPopup::TryToUnlockForHardCurrency);
}

} // namespace holdvane
