/*
 * Shows how many items of one type the player holds against a maximum, and warns with a popup when
 * the store is nearly or completely full. Entering the garage recounts, updates the label and
 * starts a delayed routine, which waits until no warning is up and then decides by the count of
 * that moment. The flags that tell whether a popup is up are shared by the counters, and each
 * popup's `Hidden` event clears its flag. A second, simpler counter shows the unlocked cars.
 */
#include "progression/items/randomized_item_counter_label.h"

#include "app/persistence/sprite_handler.h"
#include "data/service/data_service_interface.h"
#include "engine/canvas/image.h"
#include "engine/canvas/sprite.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene_object.h"
#include "framework/core/core.h"
#include "framework/core/service_interfaces.h"
#include "garage/cars/car_settings_handler.h"
#include "garage/scene/garage_manager.h"
#include "progression/items/randomized_item_data_base.h"
#include "services/analytics/exponea_wrapper.h"
#include "ui/controls/label.h"
#include "ui/core/window.h"

#include <fmt/format.h>

namespace holdvane {

namespace {

// False means that the warning still appears. The keys matter too: `SetRadial` ignores a type that
// has no entry, so a new type needs one here before players can silence it.
const RandomizedItemCounterLabel::Choices DefaultChoices{{RandomizedItemTypes::Modifier, false},
                                                         {RandomizedItemTypes::Wheel, false},
                                                         {RandomizedItemTypes::WheelHub, false}};

} // namespace

// Fetches the stored choices on first success and keeps them. Without a data service it returns
// null and tries again at the next call, so callers have to test the result.
std::shared_ptr<Velmoran::SmartProperty<RandomizedItemCounterLabel::Choices>>
RandomizedItemCounterLabel::DontShowAgain() {
    if (!dontShowAgain && Velmoran::Core::Data)
        dontShowAgain = Velmoran::Core::Data->GetProperty<Choices>(std::string(DontShowAgainKey), DefaultChoices,
                                                                   Velmoran::Core::Data->CloudOrDefaultContainer());
    return dontShowAgain;
}

// Puts the warning state back to its start; the choices are fetched again at the next
// `DontShowAgain`.
void RandomizedItemCounterLabel::Reset() {
    dontShowAgain.reset();
    maxReachedPopupShown = false;
    runningOutOfSlotsPopupShown = false;
    currentType = RandomizedItemTypes::Wheel;
}

void RandomizedItemCounterLabel::OnStart() {
    Initialize();
}

void RandomizedItemCounterLabel::Initialize() {
    // `Initialize` is a command as well as the start step; the guard keeps a second call from
    // adding every subscription twice.
    if (initialized)
        return;
    initialized = true;
    // Has to precede the `Hidden` subscriptions below, which need the popups it finds.
    FindPopups();
    // Called for its effect alone: the choices are fetched now if the data service is there.
    DontShowAgain();
    RandomizedItemDataBase::ItemRemovedFromPlayer.Add(this, &RandomizedItemCounterLabel::Refresh);
    // An item won while the count shows (a crate opened over the garage) counts at once; it warns at the next entry.
    RandomizedItemDataBase::ItemGrantedToPlayer.Add(this, &RandomizedItemCounterLabel::Refresh);
    // Counters of other types take the current view once, on the next step, and do not follow
    // later changes.
    if (type == RandomizedItemTypes::Wheel || type == RandomizedItemTypes::WheelHub)
        CarUpgradeUI::ViewChanged.Add(this, &RandomizedItemCounterLabel::ApplyView);
    ApplyView(CarUpgradeUI::CurrentView());
    GarageManager::GarageEntered.Add(this, &RandomizedItemCounterLabel::CheckItemsCountOnEnter);
    if (hudMaxSlotsReached) {
        // Remembers the very window subscribed to, so that `OnDestroy` unsubscribes from it even
        // if the field refers to another by then.
        subscribedFull = hudMaxSlotsReached;
        // Clearing the shared flag also releases the checks of other counters that wait for this
        // popup to close.
        hudMaxSlotsReached->Hidden.Add(this, [] { maxReachedPopupShown = false; });
    }
    if (hudRuningOutOfSlots) {
        subscribedRunningOut = hudRuningOutOfSlots;
        hudRuningOutOfSlots->Hidden.Add(this, [] { runningOutOfSlotsPopupShown = false; });
    }
    // Resolved before the first check is scheduled, because the check puts this sprite on the
    // popup.
    spr = icon.empty() ? nullptr : SpriteHandler::GetSprite(icon);
    CheckItemsCountOnEnter();
}

// Fills the gaps left by the scene: a popup already assigned is kept, and then its label and
// images are not searched for either. Parts are found by fixed paths, so renaming a child such as
// "Window/Body" leaves its field empty, and `Check` shows no popup without its label.
void RandomizedItemCounterLabel::FindPopups() {
    if (!Velmoran::Core::UI)
        return;
    // Gives null for a missing popup as well as for a missing child, so the callers need one test.
    const auto part = [](Velmoran::UI::Window* popup, std::string_view path) -> engine::SceneObject* {
        auto found = popup ? popup->GetTransform().Find(path) : engine::Ref<engine::Transform>();
        return found ? &found->Object() : nullptr;
    };
    if (!hudMaxSlotsReached && !maxReachedKey.empty())
        if (Velmoran::UI::Window* popup = Velmoran::Core::UI->GetWindow(maxReachedKey)) {
            hudMaxSlotsReached = *popup;
            if (auto* body = part(popup, "Window/Body"); body && !maxReachedLabel)
                maxReachedLabel = body->GetComponent<Velmoran::UI::Label>();
            if (auto* picture = part(popup, "Window/Icon"); picture && !imageWarning1)
                imageWarning1 = picture->GetComponent<engine::Image>();
        }
    if (!hudRuningOutOfSlots && !runningOutKey.empty())
        if (Velmoran::UI::Window* popup = Velmoran::Core::UI->GetWindow(runningOutKey)) {
            hudRuningOutOfSlots = *popup;
            if (auto* body = part(popup, "Window/Body"); body && !runningOutOfSlotsLabel)
                runningOutOfSlotsLabel = body->GetComponent<Velmoran::UI::Label>();
            if (auto* picture = part(popup, "Window/Icon"); picture && !imageWarning2)
                imageWarning2 = picture->GetComponent<engine::Image>();
            if (auto* check = part(popup, "Window/DontShow/Box/Check"); check && !radial)
                radial = check->GetComponent<engine::Image>();
        }
}

// Flips the stored choice and the tick together. The tick is flipped on the counter that opened
// the popup, which need not be the one this is called on.
void RandomizedItemCounterLabel::ToggleShownChoice() {
    SetRadial();
    if (shownBy)
        shownBy->SetRadialDisplay();
}

// Undoes what `Initialize` subscribed, using the remembered windows for the popups.
void RandomizedItemCounterLabel::OnDestroy() {
    RandomizedItemDataBase::ItemRemovedFromPlayer.RemoveAll(this);
    RandomizedItemDataBase::ItemGrantedToPlayer.RemoveAll(this);
    CarUpgradeUI::ViewChanged.RemoveAll(this);
    GarageManager::GarageEntered.RemoveAll(this);
    if (subscribedFull)
        subscribedFull->Hidden.RemoveAll(this);
    if (subscribedRunningOut)
        subscribedRunningOut->Hidden.RemoveAll(this);
    // The routine was started on the engine host and not on this object, so it has to be stopped
    // here; resumed later, it would use a destroyed counter.
    if (pendingCheck.IsRunning())
        pendingCheck.Stop();
}

void RandomizedItemCounterLabel::ApplyView(CarUpgradeUI::View current) {
    Object().SetActive(current == view);
}

// The result is cached in `count`, which the label and the checks read without asking the data
// base again.
void RandomizedItemCounterLabel::Recount() {
    count = static_cast<int>(
        RandomizedItemDataBase::GetAllItemsOfType(type, std::string(RandomizedItemDataBase::PlayerContainer)).size());
}

void RandomizedItemCounterLabel::SetLabel() {
    if (!label)
        return;
    label->SetTextDirectly(fmt::format("{}/{}", count, max));
    // The test on `max` avoids a division by zero. With a maximum of 20 and a factor of 0.75, 15
    // items count as near and 14 do not.
    const bool nearMax = max > 0 && static_cast<float>(count) / static_cast<float>(max) >= nearMaxFactor;
    // Full is tested first, since a full store is usually near its maximum too. A maximum of 0
    // counts as full.
    label->SetColor(count >= max ? maxColor : nearMax ? nearMaxColor : engine::Color{1, 1, 1, 1});
}

void RandomizedItemCounterLabel::CheckItemsCountOnEnter() {
    // The count comes first: both the label and the decision whether to schedule a check depend on
    // it.
    Recount();
    SetLabel();
    ScheduleCheck(delayFrames);
}

// Uses the count as last refreshed and starts the check without a delay.
void RandomizedItemCounterLabel::CheckItemsCountOnExit() {
    ScheduleCheck(0);
}

// Starts a check only when there may be something to warn about. The early return leaves a check
// already waiting alone; that one judges the count again when it wakes.
void RandomizedItemCounterLabel::ScheduleCheck(int delay) {
    const bool nearMax = max > 0 && static_cast<float>(count) / static_cast<float>(max) >= nearMaxFactor;
    if (count < max && !nearMax)
        return;
    // A newer check replaces the waiting one, so a counter does not queue several warnings.
    if (pendingCheck.IsRunning())
        pendingCheck.Stop();
    if (Velmoran::Core::EngineHost)
        pendingCheck = Velmoran::Core::EngineHost->StartRoutine(Check(delay));
}

engine::Routine RandomizedItemCounterLabel::Check(int delay) {
    // Waits while another counter's popup is up, so that only one warns at a time.
    while (delay > 0 || maxReachedPopupShown || runningOutOfSlotsPopupShown) {
        // A delay of 2 waits for two frame ends. While a popup is up the number may fall below
        // zero, which just means that the delay is over.
        --delay;
        co_await engine::EndOfFrame();
    }
    // `count` is read after the wait, so items gained or removed meanwhile are taken into account.
    // In this branch `max` exceeds a count of at least 0, which keeps the division below defined.
    if (count < max) {
        const auto choices = DontShowAgain();
        // `contains` goes first because `at` throws for a missing key; a type without an entry is
        // not skipped.
        const bool skipped = choices && choices->Value().contains(type) && choices->Value().at(type);
        if (static_cast<float>(count) / static_cast<float>(max) >= nearMaxFactor && !skipped && hudRuningOutOfSlots &&
            runningOutOfSlotsLabel) {
            // Set before the popup opens: `SetRadial` flips the choice of this type and
            // `ToggleShownChoice` redraws the tick through `shownBy`.
            currentType = type;
            shownBy = *this;
            if (imageWarning2)
                imageWarning2->SetSprite(spr);
            // The popup appears only while the choice is not set, so the tick has to start
            // switched off to match it.
            if (radial)
                radial->SetEnabled(false);
            runningOutOfSlotsLabel->SetText(runningOutOfSlotsText, {std::to_string(count), std::to_string(max)});
            hudRuningOutOfSlots->Show();
            runningOutOfSlotsPopupShown = true;
        }
    } else if (hudMaxSlotsReached && maxReachedLabel) {
        // The full warning ignores the stored choice, which silences only the near-full one.
        maxReachedLabel->SetText(outOfSlotsText, {std::to_string(count), std::to_string(max)});
        if (imageWarning1)
            imageWarning1->SetSprite(spr);
        hudMaxSlotsReached->Show();
        maxReachedPopupShown = true;
    }
    pendingCheck = {};
}

// Brings the label up to date for an item of this counter's type. It schedules no check, but one
// already waiting will use the new count.
void RandomizedItemCounterLabel::Refresh(const std::shared_ptr<RandomizedItemData>& item) {
    if (!item || item->Type != type)
        return;
    Recount();
    SetLabel();
}

// Leaves the shared flag to the `Hidden` subscription, so closing the popup in another way has the
// same effect.
void RandomizedItemCounterLabel::HidePopupMax() {
    if (hudMaxSlotsReached)
        hudMaxSlotsReached->Hide();
}

void RandomizedItemCounterLabel::HideRuningOutOfSlotsHUD() {
    if (hudRuningOutOfSlots)
        hudRuningOutOfSlots->Hide();
}

// Works on `currentType`, the type last warned about, which may differ from this counter's own.
void RandomizedItemCounterLabel::SetRadial() {
    const auto choices = DontShowAgain();
    if (!choices || !choices->Value().contains(currentType))
        return;
    // The map is copied, changed and set as a whole, so the change goes through the property's
    // `SetValue`; the save that follows writes it without waiting.
    Choices flipped = choices->Value();
    flipped[currentType] = !flipped[currentType];
    choices->SetValue(std::move(flipped));
    if (Velmoran::Core::Data)
        Velmoran::Core::Data->SavePropertyImmediately(std::string(DontShowAgainKey));
}

// Flips only the picture. It stays in step with the stored choice as long as each call is paired
// with one of `SetRadial`, as in `ToggleShownChoice`.
void RandomizedItemCounterLabel::SetRadialDisplay() {
    if (radial)
        radial->SetEnabled(!radial->Enabled());
}

// Commands are registered by string, so renaming a method leaves its command name as it is.
// Running state such as `count` is left out.
void RandomizedItemCounterLabel::Describe(engine::TypeBuilder<RandomizedItemCounterLabel>& type) {
    type.Base<engine::Component>();
    type.Field("max", &RandomizedItemCounterLabel::max);
    type.Field("type", &RandomizedItemCounterLabel::type);
    type.Field("label", &RandomizedItemCounterLabel::label);
    type.Field("view", &RandomizedItemCounterLabel::view);
    type.Field("nearMaxColor", &RandomizedItemCounterLabel::nearMaxColor);
    type.Field("maxColor", &RandomizedItemCounterLabel::maxColor);
    type.Field("nearMaxFactor", &RandomizedItemCounterLabel::nearMaxFactor);
    type.Field("hudMaxSlotsReached", &RandomizedItemCounterLabel::hudMaxSlotsReached);
    type.Field("hudRuningOutOfSlots", &RandomizedItemCounterLabel::hudRuningOutOfSlots);
    type.Field("maxReachedLabel", &RandomizedItemCounterLabel::maxReachedLabel);
    type.Field("runningOutOfSlotsLabel", &RandomizedItemCounterLabel::runningOutOfSlotsLabel);
    type.Field("runningOutOfSlotsText", &RandomizedItemCounterLabel::runningOutOfSlotsText);
    type.Field("outOfSlotsText", &RandomizedItemCounterLabel::outOfSlotsText);
    type.Field("delayFrames", &RandomizedItemCounterLabel::delayFrames);
    type.Field("imageWarning1", &RandomizedItemCounterLabel::imageWarning1);
    type.Field("imageWarning2", &RandomizedItemCounterLabel::imageWarning2);
    type.Field("icon", &RandomizedItemCounterLabel::icon);
    type.Field("radial", &RandomizedItemCounterLabel::radial);
    type.Field("maxReachedKey", &RandomizedItemCounterLabel::maxReachedKey);
    type.Field("runningOutKey", &RandomizedItemCounterLabel::runningOutKey);
    type.Command("Initialize", &RandomizedItemCounterLabel::Initialize);
    type.Command("Count", &RandomizedItemCounterLabel::Count);
    type.Command("CheckItemsCountOnEnter", &RandomizedItemCounterLabel::CheckItemsCountOnEnter);
    type.Command("HidePopupMax", &RandomizedItemCounterLabel::HidePopupMax);
    type.Command("HideRuningOutOfSlotsHUD", &RandomizedItemCounterLabel::HideRuningOutOfSlotsHUD);
    type.Command("SetRadial", &RandomizedItemCounterLabel::SetRadial);
    type.Command("SetRadialDisplay", &RandomizedItemCounterLabel::SetRadialDisplay);
    type.Command("ToggleShownChoice", &RandomizedItemCounterLabel::ToggleShownChoice);
}

// Cars.

void VehiclesUnlockedCounterLabel::OnStart() {
    // From here on `Refresh` keeps the number, which is taken in full just once below.
    CarSettingsHandler::CarUnlocked.Add(this, &VehiclesUnlockedCounterLabel::Refresh);
    CarUpgradeUI::ViewChanged.Add(this, [this](CarUpgradeUI::View current) { Object().SetActive(current == view); });
    // The subscription reports later changes only, so the view already open is applied by hand.
    Object().SetActive(CarUpgradeUI::CurrentView() == view);
    const auto& cars = CarSettingsHandler::SortedCarsList();
    // Without a car list the configured `max` stays in use.
    max = cars ? static_cast<int>(cars->size()) : max;
    // Without the wrapper the count starts at 0 and grows with each unlock.
    count = ExponeaImplementation::ExponeaWrapper::Instance()
                ? ExponeaImplementation::ExponeaWrapper::Instance()->GetCarCount()
                : 0;
    SetLabel(count);
}

void VehiclesUnlockedCounterLabel::OnDestroy() {
    CarSettingsHandler::CarUnlocked.RemoveAll(this);
    CarUpgradeUI::ViewChanged.RemoveAll(this);
}

// Adds one per event instead of asking for the total again: 7/30 becomes 8/30. The event must
// therefore come once for each newly unlocked car.
void VehiclesUnlockedCounterLabel::Refresh(const VehicleInfo&) {
    ++count;
    SetLabel(count);
}

void VehiclesUnlockedCounterLabel::SetLabel(int shown) {
    if (label)
        label->SetTextDirectly(fmt::format("{}/{}", shown, max));
}

// `max` is registered as the fallback for a missing car list; `count` is not, since `OnStart`
// works it out.
void VehiclesUnlockedCounterLabel::Describe(engine::TypeBuilder<VehiclesUnlockedCounterLabel>& type) {
    type.Base<engine::Component>();
    type.Field("max", &VehiclesUnlockedCounterLabel::max);
    type.Field("label", &VehiclesUnlockedCounterLabel::label);
    type.Field("view", &VehiclesUnlockedCounterLabel::view);
}

} // namespace holdvane
