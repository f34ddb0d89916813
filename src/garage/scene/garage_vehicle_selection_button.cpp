/*
 * Keeps the garage's unlock panel in step with the car named in the garage document and with the
 * store. Initialize subscribes to the events; those of the document and the store lead to
 * SetState, which decides between locked and owned, while view changes move the left slide alone.
 * Two flags carry state between calls: lastWasUnlocked holds the last decision, so that the slides
 * play only when it changes, and shown follows the left slide's finished events.
 */
#include "garage/scene/garage_vehicle_selection_button.h"

#include "engine/canvas/canvas.h"
#include "engine/canvas/controls.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene_object.h"
#include "framework/core/core.h"
#include "framework/effects/effect.h"
#include "framework/logging/log.h"
#include "garage/cars/car_settings_handler.h"
#include "garage/cars/car_settings_state.h"
#include "garage/cars/garage_config.h"
#include "garage/cars/vehicle_info.h"
#include "garage/cars/vehicle_param.h"
#include "garage/cars/vehicles_info.h"
#include "garage/cars/voxel_model_divider_data.h"
#include "garage/scene/garage_manager.h"
#include "garage/screens/car_upgrade_ui.h"
#include "store/store_service_interface.h"
#include "ui/controls/label.h"

#include <fmt/format.h>

namespace holdvane {

using Velmoran::Core;

// The body resumes a frame after the call. A car change during that frame is not lost, because the
// closing RefreshDocumentVehicle reads the document's current car.
engine::Routine GarageVehicleSelectionButton::Initialize() {
    co_await engine::NextFrame();
    if (slideLeft) {
        // The panel takes touches once it has slid in fully and gives them up once it is fully
        // out; shown flips at the same moments, so during a slide it still holds the old value.
        slideLeft->PlayFinished.Add(this, [this] {
            shown = true;
            SetSlideInteractable(true);
        });
        slideLeft->PlayReverseFinished.Add(this, [this] {
            shown = false;
            SetSlideInteractable(false);
        });
    }
    CarUpgradeUI::ViewChanged.Add(this, [this](CarUpgradeUI::View view) { OnViewChanged(static_cast<int>(view)); });
    GarageConfigDataManager::Instance().Config().CurrentGarageVehicleTypeChanged.Add(
        this, [this](const std::string& vehicleType) { SetState(vehicleType); });
    if (Core::Store) {
        Core::Store->CurrencyCountChanged.Add(this, &GarageVehicleSelectionButton::RefreshDocumentVehicle);
        Core::Store->ItemPurchaseSuccess.Add(this, &GarageVehicleSelectionButton::RefreshDocumentVehicle);
    }
    // This comes before the first refresh, which may already play the effects: lastWasUnlocked
    // starts true, so a locked car slides the panel in at once.
    for (const auto& effect : {slideTop, slideLeft, padlockSlide})
        if (effect)
            effect->Initialize();
    RefreshDocumentVehicle();
}

void GarageVehicleSelectionButton::OnDestroy() {
    if (Core::Store) {
        Core::Store->CurrencyCountChanged.RemoveAll(this);
        Core::Store->ItemPurchaseSuccess.RemoveAll(this);
    }
    // This event and the document are reached without an instance of this component and can
    // outlive it, so a handler left behind would run on a destroyed object.
    CarUpgradeUI::ViewChanged.RemoveAll(this);
    GarageConfigDataManager::Instance().Config().CurrentGarageVehicleTypeChanged.RemoveAll(this);
}

void GarageVehicleSelectionButton::RefreshDocumentVehicle() {
    SetState(GarageConfigDataManager::Instance().Config().CurrentVehicleType());
}

void GarageVehicleSelectionButton::HideOnGarageEnter() {
    if (!slideLeft)
        return;
    slideLeft->PlayReverse();
    slideLeft->SetProgress(0);
    slideLeft->Stop();
}

void GarageVehicleSelectionButton::SetSlideInteractable(bool interactable) {
    if (slideLeft)
        if (const engine::Ref<engine::CanvasGroup> group = slideLeft->GetComponent<engine::CanvasGroup>()) {
            // Away, the panel lets touches through to the turntable beneath it.
            group->interactable = interactable;
            group->blocksRaycasts = interactable;
        }
    // The button's look follows the groups above it only when asked.
    if (unlockButton)
        unlockButton->RefreshState();
}

void GarageVehicleSelectionButton::PlayAll(bool forward) {
    for (const auto& effect : {slideTop, slideLeft, padlockSlide})
        if (effect) {
            if (forward)
                effect->Play();
            else
                effect->PlayReverse();
        }
    if (unlockButton)
        unlockButton->SetInteractable(forward);
}

// A car counts as locked when it is in the config, a store exists, and that store defines its item
// but has not sold it. Everything else, an unknown id included, falls through to the owned case at
// the end.
void GarageVehicleSelectionButton::SetState(const std::string& vehicleType) {
    if (selectButtonVehicleParam)
        selectButtonVehicleParam->vehicle = vehicleType;
    const VehiclesInfoConfigNode* cars = VehiclesInfo::Config();
    const VehicleInfo* info = cars ? cars->Find(vehicleType) : nullptr;
    const std::shared_ptr<VoxelModelDividerData> divided = VoxelModelDividerData::Instance();
    const std::shared_ptr<VoxelModelDividerDataEntry> entry = divided ? divided->GetCar(vehicleType) : nullptr;
    if (info && Core::Store) {
        const bool purchased = Core::Store->IsItemPurchased(info->vehicleStoreItemKey);
        Velmoran::Log::Info(fmt::format("Core.Store.IsItemPurchased({}) = {}", info->vehicleStoreItemKey, purchased));
        if (Core::Store->IsItemDefined(info->vehicleStoreItemKey) && !purchased) {
            // Collected is the total less the missing: 40 chunks with 15 missing read 25/40.
            // Without an entry the label keeps its previous text.
            if (missingPartsCount && entry)
                missingPartsCount->SetTextDirectly(
                    fmt::format("{}/{}", entry->chunksCount - entry->MissingChunksCount(), entry->chunksCount));
            if (lastWasUnlocked)
                PlayAll(true);
            if (canvasGroup) {
                // A nonzero price in either currency is enough. This is worked out on each call
                // for a locked car, even when no slide plays, so browsing between locked cars
                // still updates the button.
                const bool priced = entry && (entry->GetSoftCurrencyPrice() != 0 || entry->GetHardCurrencyPrice() != 0);
                canvasGroup->SetAlpha(priced ? 1.f : 0.3f);
                canvasGroup->interactable = priced;
                canvasGroup->blocksRaycasts = priced;
                if (unlockButton)
                    unlockButton->RefreshState();
            }
            lastWasUnlocked = false;
            return;
        }
    }
    if (!lastWasUnlocked)
        PlayAll(false);
    lastWasUnlocked = true;
}

void GarageVehicleSelectionButton::OnViewChanged(int view) {
    if (!slideLeft)
        return;
    if (view == static_cast<int>(CarUpgradeUI::View::CarView)) {
        const CarSettingsState* car = GarageManager::CurrentCar();
        if (car && !CarSettingsHandler::IsCarObtained(car->ID()) && !shown)
            slideLeft->Play();
    } else if (shown) {
        slideLeft->PlayReverse();
    }
}

void GarageVehicleSelectionButton::Describe(engine::TypeBuilder<GarageVehicleSelectionButton>& type) {
    type.Base<engine::Component>();
    type.Field("selectButtonVehicleParam", &GarageVehicleSelectionButton::selectButtonVehicleParam);
    type.Field("missingPartsCount", &GarageVehicleSelectionButton::missingPartsCount);
    type.Field("slideTop", &GarageVehicleSelectionButton::slideTop);
    type.Field("slideLeft", &GarageVehicleSelectionButton::slideLeft);
    type.Field("padlockSlide", &GarageVehicleSelectionButton::padlockSlide);
    type.Field("unlockButton", &GarageVehicleSelectionButton::unlockButton);
    type.Field("canvasGroup", &GarageVehicleSelectionButton::canvasGroup);
}

} // namespace holdvane
