/*
 * Switches the garage's upgrade screen between car, wheels and wheel hubs, and keeps its stat
 * panels and colours in step with the shown car and the current sequence slot. The Show methods
 * swap the panel roots, while SwitchView changes the carousel, records the view and raises the
 * events. News of another car or slot closes open panels, then or beforehand refreshing their
 * content. TireUpgradeUI does the like for the wheels of the car it follows, and HubsUpgradeUI
 * recolours when the hubs change. The three share two colours: currentSelectedColor for what is in
 * use, garageSeletedColor for what is merely looked at.
 */
#include "garage/screens/car_upgrade_ui.h"

#include "engine/canvas/canvas.h"
#include "engine/canvas/controls.h"
#include "engine/canvas/image.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "framework/effects/effect.h"
#include "framework/logging/log.h"
#include "garage/cars/car_settings_handler.h"
#include "garage/cars/car_settings_state.h"
#include "garage/scene/garage_manager.h"
#include "garage/scene/garage_vehicle.h"
#include "garage/screens/car_sequence_ui.h"
#include "garage/screens/car_stat_upgrade_panel.h"
#include "garage/widgets/garage_carousel_commands.h"
#include "garage/widgets/tire_stat_upgrade_panel.h"
#include "garage/widgets/upgrade_panel.h"
#include "menus/carousel/item_scroll_rect_snap.h"
#include "menus/carousel/vehicle_scroll_rect_snap.h"
#include "menus/commands/common_commands.h"
#include "progression/items/enchantment_manager.h"
#include "progression/items/randomized_item_counter_label.h"
#include "progression/items/randomized_item_data.h"
#include "progression/items/wheels_handler.h"

#include <exception>

namespace holdvane {

namespace {

/// Plays the stat panels after `startIndex` in, or back out.
template <class Panels>
void PlayPanelsAfter(const Panels& statPanels, bool forward, int startIndex) {
    // The start is clamped before the cast, because a negative int would turn into a huge size_t.
    // A startIndex of 2 begins at panel 3, -1 or less begins at panel 0, and one past the end
    // plays nothing.
    for (std::size_t i = static_cast<std::size_t>(std::max(startIndex + 1, 0)); i < statPanels.size(); ++i)
        if (statPanels[i]) {
            if (forward)
                statPanels[i]->PlayAnimations();
            else
                statPanels[i]->PlayAnimationsReverse();
        }
}

// Compares the squared distance over four channels, alpha included, with a limit that allows a
// distance of about 0.00001. One channel off by 0.000005 gives 2.5e-11 and still matches; off by
// 0.001 gives 1e-6 and does not.
bool SameColor(const engine::Color& a, const engine::Color& b) {
    const float dr = a.r - b.r, dg = a.g - b.g, db = a.b - b.b, da = a.a - b.a;
    return dr * dr + dg * dg + db * db + da * da < 9.9999994e-11f;
}

void Paint(const engine::Ref<engine::Image>& image, const engine::Color& color) {
    if (image)
        image->SetColor(color);
}

// A missing item yields an empty id, so two missing items compare as equal.
std::string UniqueID(const std::shared_ptr<RandomizedItemData>& item) {
    return item ? item->ItemUniqueID() : std::string();
}

void SetGroupInteractable(engine::SceneObject* object, bool interactable) {
    if (!object)
        return;
    if (const engine::Ref<engine::CanvasGroup> group = object->GetComponent<engine::CanvasGroup>())
        group->interactable = interactable;
}

} // namespace

void Describe(engine::TypeBuilder<CarUpgradeUI::View>& type) {
    type.Name("Holdvane.CarUpgradeUI.View");
    type.Value("CarView", CarUpgradeUI::View::CarView)
        .Value("WheelsView", CarUpgradeUI::View::WheelsView)
        .Value("WheelHubsView", CarUpgradeUI::View::WheelHubsView);
}

void CarUpgradeUI::OnCreate() {
    HudWindow::OnCreate();
    instance = *this;
}

void CarUpgradeUI::Initialize() {
    HudWindow::Initialize();
    // The window is made with the interface, before the garage scene and its manager exist, and outlives a
    // manager that a reload of the garage replaces.
    GarageManager::FollowShownCar(this,
                                  [this](GarageVehicle& vehicle) { CarSettingsHandler_SelectedCarChanged(&vehicle); });
}

void CarUpgradeUI::OnStart() {
    HudWindow::OnStart();
    // Tells each assigned panel its place and its screen. Gaps in the list are skipped but still
    // counted, so index stays the position in statPanels.
    for (std::size_t i = 0; i < statPanels.size(); ++i)
        if (statPanels[i]) {
            statPanels[i]->index = static_cast<int>(i);
            statPanels[i]->ui = *this;
        }
    for (const engine::Ref<RandomizedItemCounterLabel>& counter : randomizedItemCounterLabels)
        if (counter)
            counter->Initialize();
    if (tiresUpgradeUI)
        tireUI = tiresUpgradeUI->GetComponent<TireUpgradeUI>();
    CarSequenceUI::CurrentChanged.Add(this, &CarUpgradeUI::OnCurrentChanged);
    // Uses the view's number as an index into viewButtons, whereas the view methods pass 0, 1 and
    // 2 themselves. The two agree only while the enum numbers car, wheels and hubs in that order.
    HighlightButton(static_cast<int>(currentView));
}

void CarUpgradeUI::OnEnable() {
    HudWindow::OnEnable();
    CloseAll.Add(this, &CarUpgradeUI::CloseAllPanels);
    ShowCarUpgrades();
}

void CarUpgradeUI::OnDisable() {
    CloseAll.RemoveAll(this);
    HudWindow::OnDisable();
}

void CarUpgradeUI::OnDestroy() {
    GarageManager::StopFollowingShownCar(this);
    CarSequenceUI::CurrentChanged.RemoveAll(this);
    CloseAll.RemoveAll(this);
    // A newer screen may already have put itself here in its OnCreate, so the pointer is cleared
    // only when it is still this one.
    if (instance.Get() == this)
        instance = {};
    HudWindow::OnDestroy();
}

void CarUpgradeUI::OnWillShow() {
    for (const auto& effect : {slideInEffect, viewButtonsPanelEffect, carSequenceSlideInEffect})
        if (effect)
            effect->Play();
    UpdatePanelsContentWhileHidden();
    if (tireUI)
        tireUI->UpdatePanelsContentWhileHidden();
    HudWindow::OnWillShow();
}

// Falls back to the current car's mods item while nothing has been selected, and keeps that item
// for later calls. Without a car the result is null and the next call tries again.
std::shared_ptr<RandomizedItemData> CarUpgradeUI::CurrentSelectedItem() {
    if (!currentSelected)
        if (CarSettingsState* car = CarSettingsHandler::CurrentCar())
            currentSelected = car->GetCarModsItem();
    return currentSelected;
}

// The event passes the member, since the parameter has been moved from. Selecting null makes the
// next CurrentSelectedItem fall back to the car's item.
void CarUpgradeUI::OnItemSelected(std::shared_ptr<RandomizedItemData> item) {
    currentSelected = std::move(item);
    SelectedItemChanged.Raise(currentSelected);
}

engine::SceneObject* CarUpgradeUI::CarouselObject(View view) const {
    switch (view) {
    case View::CarView: return vehicleRectSnap ? &vehicleRectSnap->Object() : nullptr;
    case View::WheelsView: return wheelsRectSnap ? &wheelsRectSnap->Object() : nullptr;
    case View::WheelHubsView: return hubsRectSnap ? &hubsRectSnap->Object() : nullptr;
    }
    return nullptr;
}

// The shared path of the three views. The carousel is activated and made the interactable one even
// if its view is already current, which repairs a carousel that was switched off meanwhile. The
// new view is stored before the events are raised, so listeners read it from currentView.
void CarUpgradeUI::SwitchView(engine::SceneObject* carousel, View view, int button, engine::Event<>& entered,
                              bool always) {
    if (carousel && !carousel->ActiveInHierarchy())
        carousel->SetActive(true);
    SetViewInteractable(carousel);
    previousView = currentView;
    currentView = view;
    // previousView was overwritten just above, so a second WheelView in a row leaves both fields
    // at WheelsView and stops here without events. With always set, the car view goes on
    // regardless.
    if (!always && previousView == currentView)
        return;
    HighlightButton(button);
    entered.Raise();
    OnViewChanged();
}

// Asking for the car view while it is current still closes the panels and raises OnCarView and
// ViewChanged.
void CarUpgradeUI::CarlView() {
    SwitchView(CarouselObject(View::CarView), View::CarView, 0, OnCarView, true);
}

void CarUpgradeUI::WheelView() {
    SwitchView(CarouselObject(View::WheelsView), View::WheelsView, 1, OnWheelView, false);
}

void CarUpgradeUI::OnHubView() {
    SwitchView(CarouselObject(View::WheelHubsView), View::WheelHubsView, 2, HubView, false);
}

// Panels are closed first, so listeners to ViewChanged find no stat of the former view still open.
void CarUpgradeUI::OnViewChanged() {
    CloseAllPanels();
    ViewChanged.Raise(currentView);
}

// Swaps the panel roots only; the carousel and currentView are CarlView's part. Tires and hubs are
// switched through their parent objects, the car panel directly.
void CarUpgradeUI::ShowCarUpgrades() {
    if (tiresUpgradeUI && tiresUpgradeUI->GetTransform().Parent())
        tiresUpgradeUI->GetTransform().Parent()->Object().SetActive(false);
    if (carUpgradeUI)
        carUpgradeUI->SetActive(true);
    if (wheelHubs && wheelHubs->GetTransform().Parent())
        wheelHubs->GetTransform().Parent()->Object().SetActive(false);
    CarUpgradesShown.Raise();
}

// Does nothing for an empty slot, which has no car to put wheels on. WheelView comes first because
// it activates the carousel whose list is then moved to the actual wheels.
void CarUpgradeUI::ShowWheels() {
    const CarSequenceSlot* slot = CarSequenceUI::Current();
    if (!slot || slot->Empty())
        return;
    WheelView();
    if (engine::SceneObject* carousel = CarouselObject(View::WheelsView))
        if (const auto refresh = carousel->GetComponent<RefreshCurrentGarageWheelOnSlideListWhenItWasChangedOutside>())
            refresh->ChangeElementOnSlideListToAcctual();
    if (tiresUpgradeUI) {
        if (const engine::Ref<Velmoran::Effects::Effect> effect =
                tiresUpgradeUI->GetComponent<Velmoran::Effects::Effect>())
            effect->Play();
        // Parent and panel are both activated: ShowCarUpgrades and ShowWheelHubs switch off the
        // parent, and an active child under an inactive parent stays hidden.
        if (tiresUpgradeUI->GetTransform().Parent())
            tiresUpgradeUI->GetTransform().Parent()->Object().SetActive(true);
        tiresUpgradeUI->SetActive(true);
    }
    if (carUpgradeUI)
        carUpgradeUI->SetActive(false);
    if (wheelHubs && wheelHubs->GetTransform().Parent())
        wheelHubs->GetTransform().Parent()->Object().SetActive(false);
    WheelsUpgradesShown.Raise();
}

// Like ShowWheels, but the panels are swapped and WheelHubsUpgradesShown is raised before
// OnHubView, so at that event currentView has not yet been changed to the hubs.
void CarUpgradeUI::ShowWheelHubs() {
    const CarSequenceSlot* slot = CarSequenceUI::Current();
    if (!slot || slot->Empty())
        return;
    if (carUpgradeUI)
        carUpgradeUI->SetActive(false);
    if (tiresUpgradeUI && tiresUpgradeUI->GetTransform().Parent())
        tiresUpgradeUI->GetTransform().Parent()->Object().SetActive(false);
    if (wheelHubs) {
        if (wheelHubs->GetTransform().Parent())
            wheelHubs->GetTransform().Parent()->Object().SetActive(true);
        wheelHubs->SetActive(true);
    }
    WheelHubsUpgradesShown.Raise();
    OnHubView();
    if (engine::SceneObject* carousel = CarouselObject(View::WheelHubsView))
        if (const auto refresh = carousel->GetComponent<RefreshCurrentGarageHubOnSlideListWhenItWasChangedOutside>())
            refresh->ChangeElementOnSlideListToAcctual();
    if (wheelHubs)
        if (const engine::Ref<Velmoran::Effects::Effect> effect = wheelHubs->GetComponent<Velmoran::Effects::Effect>())
            effect->Play();
}

// Returns to the car view as if its button had been pressed, including the two click components,
// which are invoked explicitly. Without a button the two steps are called directly.
void CarUpgradeUI::ShowVehiclesRect() {
    if (currentView == View::CarView)
        return;
    if (!carButtonCollider) {
        CarlView();
        ShowCarUpgrades();
        return;
    }
    carButtonCollider->Press();
    if (const engine::Ref<SetActiveOnClick> setActive = carButtonCollider->GetComponent<SetActiveOnClick>())
        setActive->Invoke();
    if (const engine::Ref<PlayEffectsOnClick> effects = carButtonCollider->GetComponent<PlayEffectsOnClick>())
        effects->Invoke();
}

// The car becomes current even when the carousel has no element for it; then just the scrolling is
// left out.
void CarUpgradeUI::SetToVehicle(const std::string& vehicleType) {
    if (vehicleRectSnap)
        if (engine::RectTransform* rect = vehicleRectSnap->GetRect(vehicleType))
            vehicleRectSnap->SetCurrentElementAndMove(*rect);
    CarSettingsHandler::SetCurrent(vehicleType);
}

bool CarUpgradeUI::ShowsCurrentSlotColor() const {
    const CarSequenceSlot* slot = CarSequenceUI::Current();
    const CarSettingsState* shown = GarageManager::CurrentCar();
    return CarSequenceUI::Instance() && slot && shown && slot->vehicleType == shown->ID();
}

// Paints the screen in the given colour, with one exception: in the wheels and hubs views the
// enchantment image gets it only if the shown car wears the item now looked at in the garage.
// Otherwise, or with no car, that image takes garageSeletedColor. Exceptions are logged and end
// the painting midway.
void CarUpgradeUI::UpdateColors(engine::Color color) {
    try {
        Paint(topBar, color);
        const CarSettingsState* shown = GarageManager::CurrentCar();
        switch (currentView) {
        case View::CarView: Paint(currentSelectedEnchantmentImage, color); break;
        case View::WheelsView:
            Paint(currentSelectedEnchantmentImage,
                  shown && shown->GetWheelsID() == UniqueID(WheelsHandler::CurrentGarageWheels()) ? color
                                                                                                  : garageSeletedColor);
            break;
        case View::WheelHubsView:
            Paint(currentSelectedEnchantmentImage,
                  shown && shown->GetWheelHubsID() == UniqueID(WheelsHandler::CurrentGarageWheelHubs())
                      ? color
                      : garageSeletedColor);
            break;
        default: Velmoran::Log::Warning("View not implemented");
        }
        if (enchantmentManager)
            enchantmentManager->ChangeHighlightColor(color);
        // The colour itself serves as the state here: slot label and frames appear only when it
        // matches currentSelectedColor. The two configured colours must therefore differ, or the
        // label would show for cars outside the slot as well.
        const bool current = SameColor(color, currentSelectedColor);
        if (leftSlotLabel)
            leftSlotLabel->SetActive(current);
        if (slotFrames)
            slotFrames->SetActive(current);
        for (const engine::Ref<engine::Image>& button : viewButtons)
            Paint(button, color);
    } catch (const std::exception& error) {
        Velmoran::Log::Error(std::string("CarUpgradeUI.UpdateColors ERROR: ") + error.what());
    }
}

// Chooses the colour by whether the shown car is the one in the current slot, then repaints and
// resets the stat panels. The reset marks open rows closed but leaves the shared UpgradePanel
// alone.
void CarUpgradeUI::UpdatePanelsContentWhileHidden() {
    currentSelectionColor = ShowsCurrentSlotColor() ? currentSelectedColor : garageSeletedColor;
    UpdateColors(currentSelectionColor);
    for (const engine::Ref<CarStatUpgradePanel>& panel : statPanels) {
        if (!panel)
            continue;
        panel->RefreshContentWhileHidden();
        if (panel->highlight)
            if (const engine::Ref<engine::Image> image = panel->highlight->GetComponent<engine::Image>())
                image->SetColor(currentSelectionColor);
    }
}

void CarUpgradeUI::UpdateStats() {
    UpdatePanelsContentWhileHidden();
    if (tireUI)
        tireUI->UpdatePanelsContentWhileHidden();
}

void CarUpgradeUI::UpdatePanelButtonStates() {
    for (const engine::Ref<CarStatUpgradePanel>& panel : statPanels)
        if (panel)
            panel->UpdateContent();
}

// The shared panel is hidden here too, since a row reset by DefaultUpgradeLayout counts as closed
// and no longer hides it itself.
void CarUpgradeUI::CloseAllPanels() {
    for (const engine::Ref<CarStatUpgradePanel>& panel : statPanels)
        if (panel)
            panel->HideUpgradeOptions();
    if (const engine::Ref<UpgradePanel> panel = UpgradePanel::Panel())
        panel->Hide();
}

void CarUpgradeUI::PlayEffect(bool forward, int startIndex) {
    PlayPanelsAfter(statPanels, forward, startIndex);
}

// Turns off the assigned button images, then turns on the one at index. An index out of range
// leaves them off; the test for a negative value must precede the cast.
void CarUpgradeUI::HighlightButton(int index) {
    for (const engine::Ref<engine::Image>& button : viewButtons)
        if (button)
            button->SetEnabled(false);
    if (index >= 0 && static_cast<std::size_t>(index) < viewButtons.size() &&
        viewButtons[static_cast<std::size_t>(index)])
        viewButtons[static_cast<std::size_t>(index)]->SetEnabled(true);
}

void CarUpgradeUI::SetViewInteractable(engine::SceneObject* carousel) {
    for (View view : {View::CarView, View::WheelHubsView, View::WheelsView})
        SetGroupInteractable(CarouselObject(view), false);
    SetGroupInteractable(carousel, true);
}

// The vehicle argument is not needed, as the panels read GarageManager::CurrentCar themselves.
// Without a ParentHierarchy the refresh is skipped, and OnWillShow makes up for it.
void CarUpgradeUI::CarSettingsHandler_SelectedCarChanged(GarageVehicle*) {
    for (const engine::Ref<CarStatUpgradePanel>& panel : statPanels)
        if (panel)
            panel->HideUpgradeOptions();
    if (ParentHierarchy())
        UpdateStats();
}

// The refresh marks open rows closed, so CloseAllPanels afterwards clears their highlight and
// title and hides the shared panel through its own last step.
void CarUpgradeUI::OnCurrentChanged(CarSequenceSlot* slot) {
    if (!slot || slot->Empty())
        UpdateColors(garageSeletedColor);
    UpdatePanelsContentWhileHidden();
    CloseAllPanels();
}

void CarUpgradeUI::Describe(engine::TypeBuilder<CarUpgradeUI>& type) {
    type.Base<Velmoran::UI::HudWindow>();
    type.Field("slideInEffect", &CarUpgradeUI::slideInEffect);
    type.Field("vehicleRectSnap", &CarUpgradeUI::vehicleRectSnap);
    type.Field("wheelsRectSnap", &CarUpgradeUI::wheelsRectSnap);
    type.Field("hubsRectSnap", &CarUpgradeUI::hubsRectSnap);
    type.Field("currentSelectedColor", &CarUpgradeUI::currentSelectedColor);
    type.Field("garageSeletedColor", &CarUpgradeUI::garageSeletedColor);
    type.Field("topBar", &CarUpgradeUI::topBar);
    type.Field("currentSelectedEnchantmentImage", &CarUpgradeUI::currentSelectedEnchantmentImage);
    type.Field("enchantmentManager", &CarUpgradeUI::enchantmentManager);
    type.Field("viewButtons", &CarUpgradeUI::viewButtons);
    type.Field("leftSlotLabel", &CarUpgradeUI::leftSlotLabel);
    type.Field("slotFrames", &CarUpgradeUI::slotFrames);
    type.Field("viewButtonsPanelEffect", &CarUpgradeUI::viewButtonsPanelEffect);
    type.Field("carSequenceSlideInEffect", &CarUpgradeUI::carSequenceSlideInEffect);
    type.Field("carButtonCollider", &CarUpgradeUI::carButtonCollider);
    type.Field("randomizedItemCounterLabels", &CarUpgradeUI::randomizedItemCounterLabels);
    type.Field("statPanels", &CarUpgradeUI::statPanels);
    type.Field("tiresUpgradeUI", &CarUpgradeUI::tiresUpgradeUI);
    type.Field("carUpgradeUI", &CarUpgradeUI::carUpgradeUI);
    type.Field("wheelHubs", &CarUpgradeUI::wheelHubs);
    type.Command("CarlView", &CarUpgradeUI::CarlView);
    type.Command("ShowCarUpgrades", &CarUpgradeUI::ShowCarUpgrades);
    type.Command("ShowWheels", &CarUpgradeUI::ShowWheels);
    type.Command("ShowWheelHubs", &CarUpgradeUI::ShowWheelHubs);
    type.Command("ShowVehiclesRect", &CarUpgradeUI::ShowVehiclesRect);
    // The command's name is bound to UpdateColorsToSelected, not to the UpdateColors that takes a
    // colour.
    type.Command("UpdateColors", &CarUpgradeUI::UpdateColorsToSelected);
    type.Command("CloseAllPanels", &CarUpgradeUI::CloseAllPanels);
}

void TireUpgradeUI::OnEnable() {
    CarUpgradeUI::CloseAll.Add(this, &TireUpgradeUI::CloseAllPanels);
    // Runs on the first enabling only. The subscriptions to the shown car and its wheels then last
    // until OnDestroy, through any disabling, while CloseAll is joined and left each time.
    // OnWheelsChanged is called by hand to bring the display up to date.
    if (!isInitialized) {
        OnWheelsChanged();
        Follow(GarageManager::CurrentCar());
        GarageManager::FollowShownCar(this, &TireUpgradeUI::OnCarChanged);
        isInitialized = true;
        for (std::size_t i = 0; i < statPanels.size(); ++i)
            if (statPanels[i]) {
                statPanels[i]->index = static_cast<int>(i);
                statPanels[i]->ui = *this;
            }
    }
    if (carUpgradeUI) {
        carUpgradeUI->CloseAllPanels();
        carUpgradeUI->UpdatePanelButtonStates();
    }
}

// The reset of the wheels comes last. The WheelsChanged subscription made in Follow is still in
// force then, so a change raised by the reset reaches OnWheelsChanged.
void TireUpgradeUI::OnDisable() {
    CarUpgradeUI::CloseAll.RemoveAll(this);
    CloseAllPanels();
    UpdatePanelButtonStates();
    if (CarSettingsState* car = GarageManager::CurrentCar())
        car->ResetWheelsToSelected();
}

void TireUpgradeUI::OnDestroy() {
    GarageManager::StopFollowingShownCar(this);
    if (lastCar)
        lastCar->WheelsChanged.RemoveAll(this);
    CarUpgradeUI::CloseAll.RemoveAll(this);
}

// Leaves the old car before joining the new one, so at most one car is followed and following the
// same car again does not subscribe twice. Null just stops following.
void TireUpgradeUI::Follow(CarSettingsState* car) {
    if (lastCar)
        lastCar->WheelsChanged.RemoveAll(this);
    lastCar = car ? engine::Ref<CarSettingsState>(*car) : engine::Ref<CarSettingsState>{};
    if (lastCar)
        lastCar->WheelsChanged.Add(this, &TireUpgradeUI::OnWheelsChanged);
}

// Closes the car's stat rows before the refresh, because the refresh would mark them closed and
// keep their highlight. CheckIfOnesOpen then does the same service for the tire rows.
void TireUpgradeUI::OnWheelsChanged() {
    if (carUpgradeUI)
        for (const engine::Ref<CarStatUpgradePanel>& panel : carUpgradeUI->statPanels)
            if (panel)
                panel->HideUpgradeOptions();
    if (carUpgradeUI && carUpgradeUI->ParentHierarchy())
        carUpgradeUI->UpdateStats();
    CheckIfOnesOpen();
}

// Only moves the subscription, using the state of the vehicle passed in. The repaint comes from
// CarUpgradeUI, whose own handler for the shown car calls UpdateStats and through it this panel.
void TireUpgradeUI::OnCarChanged(GarageVehicle& vehicle) {
    Follow(CarSettingsHandler::GetState(vehicle.vehicleType));
}

void TireUpgradeUI::UpdatePanelsContentWhileHidden() {
    const engine::Ref<CarUpgradeUI> screen = CarUpgradeUI::Instance();
    const CarSettingsState* shown = GarageManager::CurrentCar();
    // The wheels count as in use when the car's own id equals its preview id; a different preview,
    // or no car, gives garageSeletedColor. Without a screen the last colour is kept.
    if (screen)
        currentColor = shown && shown->GetWheelsID() == shown->GetPreviewWheelsID() ? screen->currentSelectedColor
                                                                                    : screen->garageSeletedColor;
    Paint(topBar, currentColor);
    if (enchantmentManager)
        enchantmentManager->ChangeHighlightColor(currentColor);
    for (const engine::Ref<TireStatUpgradePanel>& panel : statPanels) {
        if (!panel)
            continue;
        panel->RefreshContentWhileHidden();
        if (panel->highlight)
            if (const engine::Ref<engine::Image> image = panel->highlight->GetComponent<engine::Image>())
                image->SetColor(currentColor);
    }
}

void TireUpgradeUI::CloseAllPanels() {
    for (const engine::Ref<TireStatUpgradePanel>& panel : statPanels)
        if (panel)
            panel->HideUpgradeOptions();
}

void TireUpgradeUI::UpdatePanelButtonStates() {
    for (const engine::Ref<TireStatUpgradePanel>& panel : statPanels)
        if (panel)
            panel->UpdateContent();
}

// Once an open panel is found, reset stays true, so that panel and those after it are reset. With
// panel 1 of 0 to 3 open, 0 is left alone, being closed, and 1, 2 and 3 are reset. The shared
// panel is hidden in any case, as the reset does not do it.
void TireUpgradeUI::CheckIfOnesOpen() {
    bool reset = false;
    for (const engine::Ref<TireStatUpgradePanel>& panel : statPanels) {
        if (!panel)
            continue;
        reset = reset || panel->IsOpened();
        if (reset)
            panel->DefaultUpgradeLayout();
    }
    if (const engine::Ref<UpgradePanel> panel = UpgradePanel::Panel())
        panel->Hide();
}

void TireUpgradeUI::PlayEffect(bool forward, int startIndex) {
    PlayPanelsAfter(statPanels, forward, startIndex);
}

void TireUpgradeUI::Describe(engine::TypeBuilder<TireUpgradeUI>& type) {
    type.Base<engine::Component>();
    type.Field("carUpgradeUI", &TireUpgradeUI::carUpgradeUI);
    type.Field("statPanels", &TireUpgradeUI::statPanels);
    type.Field("topBar", &TireUpgradeUI::topBar);
    type.Field("enchantmentManager", &TireUpgradeUI::enchantmentManager);
}

void HubsUpgradeUI::OnStart() {
    WheelsHandler::WheelHubsChanged.Add(
        this, [this](const std::string&, CarSettingsState*) { UpdatePanelsContentWhileHidden(); });
}

void HubsUpgradeUI::OnDestroy() {
    WheelsHandler::WheelHubsChanged.RemoveAll(this);
}

// Compares the hubs looked at in the garage with the current ones; if both are missing they count
// as the same. Nothing is painted unless the bar, the enchantment manager and the screen, which
// supplies the colours, are all there.
void HubsUpgradeUI::UpdatePanelsContentWhileHidden() {
    const engine::Ref<CarUpgradeUI> screen = CarUpgradeUI::Instance();
    if (!topBar || !enchantmentManager || !screen)
        return;
    const bool same = UniqueID(WheelsHandler::CurrentGarageWheelHubs()) == UniqueID(WheelsHandler::CurrentWheelHubs());
    currentColor = same ? screen->currentSelectedColor : screen->garageSeletedColor;
    topBar->SetColor(currentColor);
    enchantmentManager->ChangeHighlightColor(currentColor);
}

void HubsUpgradeUI::Describe(engine::TypeBuilder<HubsUpgradeUI>& type) {
    type.Base<engine::Component>();
    type.Field("topBar", &HubsUpgradeUI::topBar);
    type.Field("enchantmentManager", &HubsUpgradeUI::enchantmentManager);
}

} // namespace holdvane
