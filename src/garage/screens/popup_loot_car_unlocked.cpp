/*
 * Shows the popup for an unlocked car and hands control back to the caller through a stored
 * action. ShowPopup looks up the window and the car's state, derives the class from the modifier
 * item, fills the widgets and then shows the window. OnOk ends the exchange by running the action
 * and hiding the popup. The palettes read in Initialize must be there before Fill runs, or the
 * class colours come out white.
 */
#include "garage/screens/popup_loot_car_unlocked.h"

#include "app/persistence/sprite_handler.h"
#include "app/widgets/color_palettes.h"
#include "engine/canvas/image.h"
#include "engine/reflect/type_builder.h"
#include "framework/core/core.h"
#include "framework/effects/effect.h"
#include "framework/logging/log.h"
#include "garage/cars/car_settings_handler.h"
#include "garage/cars/car_settings_state.h"
#include "progression/items/enchantment_manager.h"
#include "progression/items/randomized_item_data.h"
#include "ui/controls/label.h"
#include "ui/service/ui_service.h"

#include <fmt/format.h>

#include <algorithm>

namespace holdvane {

namespace {

PopupLootCarUnlocked* FindPopup() {
    Velmoran::UI::UIService* ui = Velmoran::UI::UIService::Current();
    return ui ? ui->GetWindow<PopupLootCarUnlocked>() : nullptr;
}

/// The colour of a class, or white where the palette has none.
engine::Color ColourOf(const std::vector<engine::Color>& colours, int carClass) {
    // Checks the upper end only, so carClass must not be negative; CarClass guarantees that. With
    // five colours, class 4 takes the last one and class 5 would be white.
    return carClass < static_cast<int>(colours.size()) ? colours[static_cast<std::size_t>(carClass)]
                                                       : engine::Color(1, 1, 1, 1);
}

} // namespace

int PopupLootCarUnlocked::CarClass(int modifierSlots) {
    // No slots and one slot both give class 0, and three slots give class 2. Five slots give 4,
    // the highest; six give 5, which is logged and returned as 4.
    const int carClass = std::max(0, modifierSlots - 1);
    if (carClass > MaxClass) {
        Velmoran::Log::Error("Tier too high.");
        return MaxClass;
    }
    return carClass;
}

PopupLootCarUnlocked* PopupLootCarUnlocked::Shown() {
    PopupLootCarUnlocked* popup = FindPopup();
    // A popup that is still closing counts as gone, the same test OnOk uses to ignore presses.
    return popup && !popup->IsHidden() && !popup->IsHiding() ? popup : nullptr;
}

void PopupLootCarUnlocked::ShowPopup(const std::string& vehicle, std::function<void()> okAction) {
    PopupLootCarUnlocked* popup = FindPopup();
    if (!popup) {
        // Whoever waits on the confirmation would wait for ever: go on without the popup.
        Velmoran::Log::Error("Window not found");
        if (okAction)
            okAction();
        return;
    }
    CarSettingsState* state = CarSettingsHandler::GetState(vehicle);
    if (!state) {
        Velmoran::Log::Error("State not found: " + vehicle);
        if (okAction)
            okAction();
        return;
    }
    // Stored before Show, so that the action is in place by the time the player can confirm.
    popup->OkAction = std::move(okAction);
    const std::shared_ptr<RandomizedItemData> mods = state->GetCarModsItem();
    // A car without a modifier item is treated as having no slots and gets class 0.
    popup->Fill(vehicle, CarClass(mods ? mods->GetModCount() : 0));
    if (Velmoran::Core::Audio)
        Velmoran::Core::Audio->Play(SoundKey);
    popup->Show();
    if (popup->showEffect)
        popup->showEffect->Play();
}

void PopupLootCarUnlocked::Fill(const std::string& vehicle, int carClass) {
    const engine::Color light = ColourOf(lightTier, carClass);
    const engine::Color dark = ColourOf(darkTier, carClass);
    // A missing tier icon leaves the sprite that was there before; the car picture below is
    // handled the same way.
    if (tier)
        if (const std::shared_ptr<engine::Sprite> icon = EnchantmentManager::GetTierICon(carClass))
            tier->SetSprite(icon);
    if (carClassLabel) {
        // With fewer names than classes the label keeps its earlier text but still takes the class
        // colour.
        if (carClass < static_cast<int>(carClassLocales.size()))
            carClassLabel->SetText(carClassLocales[static_cast<std::size_t>(carClass)]);
        carClassLabel->SetColor(dark);
    }
    for (const engine::Ref<engine::Image>& badge : badges)
        if (badge)
            badge->SetColor(dark);
    for (const engine::Ref<engine::Image>& rectangle : bckRectangles)
        if (rectangle)
            rectangle->SetColor(light);
    if (glow)
        glow->SetColor(light);
    if (carIcon)
        if (const std::shared_ptr<engine::Sprite> sprite = SpriteHandler::GetSprite(vehicle))
            carIcon->SetSprite(sprite);
}

void PopupLootCarUnlocked::OnOk() {
    if (IsHidden() || IsHiding())
        return;
    // Taken out first: the action is run once, however often the button is pressed while the popup closes.
    if (std::function<void()> action = std::exchange(OkAction, nullptr))
        action();
    Hide();
}

void PopupLootCarUnlocked::Initialize() {
    // The base class is set up first; the palettes are then copied into members and reused by each
    // later Fill.
    HudWindow::Initialize();
    lightTier = UIColorPaletteConfig::LightTierColors();
    darkTier = UIColorPaletteConfig::DarkTierColors();
}

void PopupLootCarUnlocked::Describe(engine::TypeBuilder<PopupLootCarUnlocked>& type) {
    type.Base<Velmoran::UI::HudWindow>();
    type.Field("bckRectangles", &PopupLootCarUnlocked::bckRectangles);
    type.Field("badges", &PopupLootCarUnlocked::badges);
    type.Field("tier", &PopupLootCarUnlocked::tier);
    type.Field("glow", &PopupLootCarUnlocked::glow);
    type.Field("carIcon", &PopupLootCarUnlocked::carIcon);
    type.Field("carClassLabel", &PopupLootCarUnlocked::carClassLabel);
    type.Field("showEffect", &PopupLootCarUnlocked::showEffect);
    type.Field("carClassLocales", &PopupLootCarUnlocked::carClassLocales);
    type.Command("OnOk", &PopupLootCarUnlocked::OnOk);
    type.Command("ShowPopupDebug", &PopupLootCarUnlocked::ShowPopupDebug);
}

} // namespace holdvane
