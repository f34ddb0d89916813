/*
 * Leaves the garage in one step: it stores the chosen car for the match settings, winds the
 * screen's effects back, returns the upgrade screen to its car view and then announces the exit.
 * The scene references are optional, and a missing one skips just its own part. The event comes
 * last, so its listeners find the saved car and the reset view already in place.
 */
#include "garage/widgets/garage_back_button.h"

#include "engine/core/time.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "framework/core/core.h"
#include "framework/effects/effect.h"
#include "garage/cars/car_settings_commands.h"
#include "garage/cars/car_settings_handler.h"
#include "garage/cars/car_settings_state.h"
#include "garage/scene/garage_vehicles_list.h"
#include "garage/screens/car_upgrade_ui.h"
#include "match/gameplay_settings.h"
#include "ui/input/selection_feedback.h"

namespace holdvane {

using Velmoran::Core;

void GarageBackButton::GarageExit() {
    LastExitTime = static_cast<float>(engine::Time::Realtime());
    // StartVehicleType falls back to this setting when the garage document's current car is not
    // configured. Without a current car the earlier value stays.
    if (const CarSettingsState* car = CarSettingsHandler::CurrentCar())
        GameplaySettings::VehicleType.SetValue(car->ID());
    // The two panels run in opposite directions: this effect is reversed, while the parent of the
    // rects plays forward.
    if (viewButtonsPanelEffect)
        viewButtonsPanelEffect->PlayReverse();
    if (rectsParentEffect)
        rectsParentEffect->Play();
    for (const auto& effect : {hideWheelsEffect, showCarsEffect, showHubsEffect, carSequenceEffect, infoEffect})
        if (effect)
            effect->PlayReverse();
    // The hover button is looked up on the info effect's object and cleared, so that no hover
    // state outlasts the exit.
    if (infoEffect)
        if (const engine::Ref<Velmoran::HoveredTrackingButton> hover =
                infoEffect->GetComponent<Velmoran::HoveredTrackingButton>())
            hover->Clear();
    if (const engine::Ref<GarageVehiclesList> list = GarageVehiclesList::Instance())
        list->PreviousIndex.clear();
    CarSettingsCommands::ResetCarWheels();
    if (Core::UI)
        Core::UI->HideWindow(CarUpgradeUI::UpgradesWindowKey);
    CarUpgradeUI::SetCurrentView(CarUpgradeUI::View::CarView);
    if (carUpgradesUI)
        carUpgradesUI->SetActive(true);
    if (wheelsUpgradesUI)
        wheelsUpgradesUI->SetActive(false);
    // Unlike the wheels panel, which is switched off directly, the hubs panel is closed by
    // reversing its effect.
    if (hubsUpgradeUI)
        if (const engine::Ref<Velmoran::Effects::Effect> effect =
                hubsUpgradeUI->GetComponent<Velmoran::Effects::Effect>())
            effect->PlayReverse();
    // Inactive objects are included in the search, so the screen is found even while a parent is
    // switched off.
    if (carUpgradesUI)
        if (const engine::Ref<CarUpgradeUI> screen =
                carUpgradesUI->GetComponentInParent<CarUpgradeUI>(engine::Inactive::Include))
            screen->CarlView();
    if (const engine::Ref<Velmoran::Effects::Effect> own = GetComponent<Velmoran::Effects::Effect>())
        own->PlayReverse();
    GarageExitEvent.Raise();
}

void GarageBackButton::Describe(engine::TypeBuilder<GarageBackButton>& type) {
    type.Base<engine::Component>();
    type.Field("hideWheelsEffect", &GarageBackButton::hideWheelsEffect);
    type.Field("showCarsEffect", &GarageBackButton::showCarsEffect);
    type.Field("showHubsEffect", &GarageBackButton::showHubsEffect);
    type.Field("viewButtonsPanelEffect", &GarageBackButton::viewButtonsPanelEffect);
    type.Field("rectsParentEffect", &GarageBackButton::rectsParentEffect);
    type.Field("carSequenceEffect", &GarageBackButton::carSequenceEffect);
    type.Field("infoEffect", &GarageBackButton::infoEffect);
    type.Field("carUpgradesUI", &GarageBackButton::carUpgradesUI);
    type.Field("wheelsUpgradesUI", &GarageBackButton::wheelsUpgradesUI);
    type.Field("hubsUpgradeUI", &GarageBackButton::hubsUpgradeUI);
    type.Command("GarageExit", &GarageBackButton::GarageExit);
}

} // namespace holdvane
