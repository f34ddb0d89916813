/*
 * Runs a visit to the garage, from the window's show and hide steps to the way back to the menu.
 * Initialize borrows the car list, back button and unlock panel from the upgrade screen, and the
 * later steps work without whichever of them is absent. Showing locks banners, lights the scene
 * and moves the list to the current car; hiding undoes the lock and light, saves, and may end in
 * an interstitial. Leaving goes from ProcessBackRequest through BackToMainMenu, which waits for
 * the garage camera, to GoBack.
 */
#include "garage/screens/garage_window.h"

#include "ads/policy/banner_behaviour.h"
#include "ads/policy/interstitial_behaviour.h"
#include "data/service/data_service_interface.h"
#include "engine/canvas/rect_transform.h"
#include "engine/core/time.h"
#include "engine/reflect/type_builder.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/scene/scene_object.h"
#include "framework/core/core.h"
#include "framework/effects/effect.h"
#include "framework/logging/log.h"
#include "framework/util/semaphore.h"
#include "framework/util/smart_property.h"
#include "garage/cars/car_settings_commands.h"
#include "garage/cars/car_settings_handler.h"
#include "garage/cars/car_settings_state.h"
#include "garage/cars/vehicles_info.h"
#include "garage/scene/garage_manager.h"
#include "garage/scene/garage_vehicle_selection_button.h"
#include "garage/screens/car_upgrade_ui.h"
#include "garage/widgets/garage_back_button.h"
#include "match/gameplay_settings.h"
#include "menus/carousel/vehicle_scroll_rect_snap.h"
#include "menus/main/menu_window.h"
#include "presentation/cameras/camera_render_host.h"
#include "progression/items/enchantments_window.h"
#include "services/remoteconfig/remote_parameters.h"
#include "store/store_service_interface.h"
#include "tutorial/tutorial_handler.h"
#include "ui/input/ui_scaling.h"
#include "ui/service/ui_service.h"

namespace holdvane {

using Velmoran::Core;

namespace {

// Empty when the manager, its camera object or the camera component is absent; callers take that
// as having no camera step to wait for. Inactive children are searched too, so a camera that is
// switched off is still found.
engine::Ref<engine::Camera> GarageCamera() {
    const engine::Ref<GarageManager> manager = GarageManager::Instance();
    if (!manager || !manager->garageCamera)
        return {};
    return manager->garageCamera->GetComponentInChildren<engine::Camera>(engine::Inactive::Include);
}

void SetGarageLight(bool on) {
    if (const engine::Ref<GarageManager> manager = GarageManager::Instance())
        if (manager->garageLight)
            manager->garageLight->SetEnabled(on);
}

float RealNow() {
    return static_cast<float>(engine::Time::Realtime());
}

} // namespace

void GarageWindow::Initialize() {
    StandardWindow::Initialize();
    // The car row, the back button and the unlock panel live on the upgrade screen, a window of its own that the
    // template cannot name.
    if (const engine::Ref<CarUpgradeUI> upgrades = CarUpgradeUI::Instance()) {
        // A reference that is already set wins; the upgrade screen only fills the gaps.
        if (!list)
            list = upgrades->vehicleRectSnap;
        if (!backButtonEffect)
            if (const engine::Ref<GarageBackButton> back =
                    upgrades->GetComponentInChildren<GarageBackButton>(engine::Inactive::Include))
                backButtonEffect = back->GetComponent<Velmoran::Effects::Effect>();
        if (!selectionButton)
            selectionButton = upgrades->GetComponentInChildren<GarageVehicleSelectionButton>(engine::Inactive::Include);
    }
    if (list)
        list->Initialize();
    // The unlock panel's screen is inactive until the garage first shows, so its start-up waits for that.
    if (const engine::Ref<CarUpgradeUI> upgrades = CarUpgradeUI::Instance())
        upgrades->Shown.Add(this, [this] {
            // Shown can be raised on each visit, but the panel must start once. The flag is set
            // only after the panel proves active, so a raise that comes too early leaves the start
            // to a later one.
            if (selectionButtonStarted || !selectionButton || !selectionButton->Object().ActiveInHierarchy())
                return;
            selectionButtonStarted = true;
            selectionButton->StartRoutine(selectionButton->Initialize());
        });
}

void GarageWindow::Deinitialize() {
    // Gives back the banner lock if the window is torn down while still shown; otherwise this does
    // nothing.
    SetLockBanners(false);
    StandardWindow::Deinitialize();
}

void GarageWindow::OnWillShow() {
    SetLockBanners(true);
    SetGarageLight(true);
    if (selectionButton)
        selectionButton->HideOnGarageEnter();
    // Sorting comes before the lookup below, whose index is a place in the sorted list.
    if (list)
        list->SortList();
    for (const auto& effect : {backButtonEffect, infoButtonEffect})
        if (effect)
            effect->Play();
    if (rectsParentEffect)
        rectsParentEffect->PlayReverse();
    StandardWindow::OnWillShow();
    GarageManager::OnGarageEntered();
    if (list)
        if (const CarSettingsState* car = CarSettingsHandler::CurrentCar()) {
            const int index = CarSettingsHandler::GetIndexFromSortedList(car->ID());
            // A negative index means the car has no place in the list, and the carousel then stays
            // where it is.
            if (index >= 0)
                list->SetCurrentElementAndMove(index);
        }
    ShowGarageCamera(true, {});
}

void GarageWindow::OnShown() {
    StandardWindow::OnShown();
    if (Core::UI)
        Core::UI->ShowWindow(UpgradesKey);
    // Changes nothing when OnWillShow has already taken the lock, as SetLockBanners ignores a
    // repeated value.
    SetLockBanners(true);
    // The visit is timed from here, so the show transition does not count towards the
    // interstitial's minimum stay.
    shownTime = RealNow();
}

void GarageWindow::OnWillHide() {
    SetLockBanners(false);
    SetGarageLight(false);
    StandardWindow::OnWillHide();
    // The upgrade screen is a window of its own, opened in OnShown, so it has to be closed by key
    // here.
    if (Core::UI)
        Core::UI->HideWindow(UpgradesKey);
    CarSettingsCommands::ResetCarWheels();
}

void GarageWindow::OnHidden() {
    SetLockBanners(false);
    StandardWindow::OnHidden();
    if (Core::Data)
        Core::Data->SaveAll();
    const float visit = RealNow() - shownTime;
    // A short visit returns before the cooldown is touched, so it does not bring the next
    // interstitial nearer. With a limit of 10 seconds, a visit of exactly 10 is still short.
    if (visit <= static_cast<float>(RemoteParametersUtility::PostGarageInterstitialDuration()))
        return;
    if (ShowPostGarageInterstitial())
        InterstitialBehaviour::ShowPlayInterstitial();
}

void GarageWindow::ShowGarageCamera(bool show, std::function<void()> onComplete) {
    const engine::Ref<engine::Camera> camera = GarageCamera();
    if (!camera) {
        // The callback runs even without a camera, so a caller that continues in it is not left
        // waiting.
        if (onComplete)
            onComplete();
        return;
    }
    CameraRenderHost::SetCamera(camera, show, std::move(onComplete));
}

void GarageWindow::ProcessBackRequest() {
    // The checks run from the most special case down: an unfinished tutorial leaves the game, an
    // open modifiers window takes the request for itself, and only then is the garage left.
    if (!TutorialHandler::TutorialCompleted()) {
        MenuWindow::LeaveGame();
        return;
    }
    // A modifiers window that is already hiding does not take the request, so a second press
    // during its hide goes on to leave the garage.
    if (EnchantmentsWindow* modifiers = EnchantmentsWindow::Instance();
        modifiers && modifiers->IsEnabled() && !modifiers->IsHidden() && !modifiers->IsHiding()) {
        modifiers->Hide();
        return;
    }
    // The button is looked up through its effect because Initialize takes that effect from the
    // button's own object.
    if (backButtonEffect)
        if (const engine::Ref<GarageBackButton> back = backButtonEffect->GetComponent<GarageBackButton>())
            back->GarageExit();
    BackToMainMenu();
}

void GarageWindow::BackToMainMenu() {
    // The callback may run after this window is gone, so it holds a reference it can test instead
    // of a bare this.
    const engine::Ref<GarageWindow> self = *this;
    if (!GarageCamera()) {
        GoBack();
        return;
    }
    ShowGarageCamera(false, [self] {
        if (self)
            self->GoBack();
    });
}

void GarageWindow::GoBack() {
    if (GameplaySettings::GameplayType.Value() == GameplayType::Multiplayer) {
        Core::RequestBack();
        return;
    }
    Velmoran::UI::UIService* ui = Velmoran::UI::UIService::Current();
    MenuWindow* menu = ui ? ui->GetWindow<MenuWindow>() : nullptr;
    // Without a menu the request ends here, and the player stays in the garage.
    if (!menu) {
        Velmoran::Log::Error("GarageWindow: no main menu to go back to");
        return;
    }
    menu->showFade = true;
    menu->Show();
}

void GarageWindow::SetLockBanners(bool value) {
    // DisplayRestrictions is a counter shared with other code, and lockBanners records whether
    // this window holds one count. OnWillShow and OnShown both ask for the lock but raise it once;
    // OnWillHide, OnHidden and Deinitialize all let go but release it once.
    if (value == lockBanners)
        return;
    lockBanners = value;
    if (value)
        BannerBehaviour::DisplayRestrictions().Raise();
    else
        BannerBehaviour::DisplayRestrictions().Release();
}

Velmoran::SmartProperty<std::int32_t>* GarageWindow::CooldownProperty() {
    // Fetched on first use and kept. While the data service is absent nothing is stored, so a
    // later call tries again, and callers must accept null.
    if (!cooldown && Core::Data)
        cooldown = Core::Data->GetProperty<std::int32_t>("PostGarageInterstitialCooldown",
                                                         RemoteParametersUtility::PostGarageInterstitialDelay(),
                                                         Core::Data->CloudOrDefaultContainer());
    return cooldown.get();
}

std::int32_t GarageWindow::InterstitialCooldown() {
    Velmoran::SmartProperty<std::int32_t>* property = CooldownProperty();
    // 0 also stands for a property that could not be fetched.
    return property ? property->Value() : 0;
}

bool GarageWindow::ShowPostGarageInterstitial() {
    if (!TutorialHandler::TutorialCompleted() || !RemoteParametersUtility::PostGarageInterstitialEnabled())
        return false;
    Velmoran::SmartProperty<std::int32_t>* property = CooldownProperty();
    if (!property)
        return false;
    // Asking counts: each call that gets this far uses up one visit, so call it once per visit.
    // With a counter of 3 and an interval of 2, the visits leave 2, then 1, then 0; the third
    // shows the interstitial and puts the counter back to 2, so from then on every second visit
    // shows one.
    property->SetValue(property->Value() - 1);
    if (property->Value() >= 1)
        return false;
    property->SetValue(property->Value() + RemoteParametersUtility::PostGarageInterstitialInterval());
    Velmoran::Log::Error("POST GARAGE INTERSTITIAL");
    return true;
}

// A car counts as bought unless the store can say otherwise: an unknown car, one without a store
// key, an absent store and an undefined item all give true. The store is asked about the purchase
// only once the item is known to be defined.
bool GarageWindow::IsSelectedCarBought(const std::string& carID) {
    const VehiclesInfoConfigNode* cars = VehiclesInfo::Config();
    const VehicleInfo* info = cars ? cars->Find(carID) : nullptr;
    if (!info || info->vehicleStoreItemKey.empty() || !Core::Store ||
        !Core::Store->IsItemDefined(info->vehicleStoreItemKey))
        return true;
    return Core::Store->IsItemPurchased(info->vehicleStoreItemKey);
}

void GarageWindow::Describe(engine::TypeBuilder<GarageWindow>& type) {
    type.Name("Holdvane.GarageWindow");
    type.Base<Velmoran::UI::StandardWindow>();
    type.Field("backButtonEffect", &GarageWindow::backButtonEffect);
    type.Field("infoButtonEffect", &GarageWindow::infoButtonEffect);
    type.Field("rectsParentEffect", &GarageWindow::rectsParentEffect);
    type.Field("list", &GarageWindow::list);
    type.Field("selectionButton", &GarageWindow::selectionButton);
    type.Command("BackToMainMenu", &GarageWindow::BackToMainMenu);
    // Unlike BackToMainMenu, this goes straight to the menu without the camera step.
    type.Command("GoBack", &GarageWindow::GoBack);
    type.Command("ProcessBackRequest", &GarageWindow::ProcessBackRequest);
    type.Command("InterstitialCooldown", &GarageWindow::InterstitialCooldown);
    type.Command("LockBanners", &GarageWindow::LockBanners);
}

void AspectFitter::OnStart() {
    // Only screens longer than 2:1 get the offsets: a ratio of 2.22 does, while 1.78 and exactly 2
    // keep the layout as it is. The test runs once at start, so a later change of screen shape has
    // no effect.
    if (Velmoran::UIScaleHandler::AspectFloat() <= 2.0f)
        return;
    if (const engine::Ref<engine::RectTransform> rect = GetComponent<engine::RectTransform>()) {
        rect->SetOffsetMin(offsetMin);
        rect->SetOffsetMax(offsetMax);
    }
}

void AspectFitter::Describe(engine::TypeBuilder<AspectFitter>& type) {
    type.Base<engine::Component>();
    type.Field("offsetMin", &AspectFitter::offsetMin);
    type.Field("offsetMax", &AspectFitter::offsetMax);
}

} // namespace holdvane
