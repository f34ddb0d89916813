/*
 * Scraps items the player no longer wants and pays a refund for them. A click starts DestroyItem,
 * which first lets Confirmed ask through a popup and then runs the derived button's Scrap. Scrap
 * finds the item, has CollectRefund draw and pay a currency entry of the refund crate, and removes
 * the item from the inventory. The popup's answers travel through the flags cancel and firstTime,
 * which Confirmed polls frame by frame. Refunds that arrive while the refund panel is still
 * playing wait in showQueue. One derived button serves enchantments, the other wheels and hubs.
 */
#include "progression/items/destroy_item_buttons.h"

#include "engine/canvas/canvas.h"
#include "engine/canvas/controls.h"
#include "engine/canvas/image.h"
#include "engine/canvas/sprite.h"
#include "engine/core/log.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene_object.h"
#include "foundation/util/text_utils.h"
#include "framework/core/core.h"
#include "framework/core/service_interfaces.h"
#include "framework/effects/effect.h"
#include "garage/cars/car_settings_state.h"
#include "garage/cars/currency_helper.h"
#include "garage/cars/item_usage_manager.h"
#include "garage/scene/garage_manager.h"
#include "garage/screens/car_upgrade_ui.h"
#include "garage/widgets/garage_item_identifiers.h"
#include "menus/carousel/item_scroll_rect_snap.h"
#include "progression/items/enchantment_manager.h"
#include "progression/items/enchantments_window.h"
#include "progression/items/randomized_item_data.h"
#include "progression/items/randomized_item_data_base.h"
#include "progression/items/wheels_handler.h"
#include "progression/loot/custom_random.h"
#include "progression/loot/loot_crate.h"
#include "progression/loot/loot_crate_item.h"
#include "progression/loot/loot_handler.h"
#include "store/store_service_interface.h"
#include "ui/controls/label.h"
#include "ui/core/window.h"
#include "ui/input/selection_feedback.h"

namespace holdvane {

namespace {

using View = CarUpgradeUI::View;

// Besides blocking input, an unusable button is dimmed to half opacity; one without a CanvasGroup
// is blocked but looks the same.
void SetButtonUsable(const engine::Ref<engine::Button>& button, bool usable) {
    if (!button)
        return;
    button->SetInteractable(usable);
    if (auto group = button->Object().GetComponent<engine::CanvasGroup>())
        group->SetAlpha(usable ? 1.f : 0.5f);
}

} // namespace

// The shared part.

std::shared_ptr<RandomizedItemData> ItemScrapButton::GetRandomizedItem(const std::string& id) {
    // The inventory reports an absent id itself.
    return RandomizedItemDataBase::GetItem(id, false, std::string(RandomizedItemDataBase::PlayerContainer));
}

// Draws one entry of the refund crate at random, pays it and returns the amount that arrives. The
// drawn value is multiplied by tier + 1, so a value of 50 gives 50 at tier 0 and 150 at tier 2. An
// empty entry, or one that is not a currency, pays nothing and returns 0.
int ItemScrapButton::CollectRefund(int tier) {
    const LootCrateConfig* crate = LootHandler::GetLootCrateConfig(std::string(ScrapRewardCrate));
    // Without a refund entry there is nothing to pay; the item is scrapped all the same.
    if (!crate || crate->items.empty()) {
        engine::LogError("No refund for scrapped items: \"{}\" has no entries.", ScrapRewardCrate);
        return 0;
    }
    const auto& drawn =
        crate->items[static_cast<std::size_t>(CustomRandom::Int(static_cast<int>(crate->items.size())))];
    if (!drawn || !dynamic_cast<const LootCrateItemCurrency*>(drawn.get())) {
        engine::LogError("Parse error.");
        return 0;
    }
    // Every refund works on its own copy, so that the configured entry never changes.
    const auto copy = std::dynamic_pointer_cast<LootCrateItemCurrency>(drawn->Clone());
    if (!copy)
        return 0;
    copy->CalculateReward(0, tier);
    // The plain amount goes to the store, which doubles it itself while a booster of its currency runs; the panel
    // shows what arrives, as the game's other rewards do.
    const int amount = copy->CalculatedValue() * (tier + 1);
    if (Velmoran::Core::Store)
        Velmoran::Core::Store->AddCurrency(copy->CurrencyID, amount);
    const int arriving = static_cast<int>(CurrencyHelper::AmountArriving(copy->CurrencyID, amount));
    auto sprite = copy->GetVisual2DInstance();
    // One refund is shown at a time. A second one that comes during the effect is queued and shown
    // by Effect_PlayFinished, though its currency has already been added.
    if (!isVisible)
        ShowBig(std::move(sprite), arriving);
    else
        showQueue.emplace_back(std::move(sprite), arriving);
    return arriving;
}

void ItemScrapButton::ShowBig(std::shared_ptr<engine::Sprite> spr, int amount) {
    isVisible = true;
    if (currencyIcon)
        currencyIcon->SetSprite(std::move(spr));
    if (currenctyLabel)
        currenctyLabel->SetTextDirectly(Velmoran::TextUtils::NumberFormat(amount));
    // Without an effect no finish event would come and isVisible would stay true, leaving later
    // refunds stuck in the queue. Calling the handler directly resets the flag and moves on to the
    // next one.
    if (effect)
        effect->Play();
    else
        Effect_PlayFinished();
}

// Runs when the panel's effect ends. The queue is served first in, first out, and ShowBig sets
// isVisible again for the next entry.
void ItemScrapButton::Effect_PlayFinished() {
    isVisible = false;
    if (showQueue.empty())
        return;
    // The entry is moved into locals before pop_front destroys it.
    auto [sprite, amount] = std::move(showQueue.front());
    showQueue.pop_front();
    ShowBig(std::move(sprite), amount);
}

void ItemScrapButton::SetUpRefundPanel() {
    if (!effect)
        return;
    // Keeps the panel invisible until its effect plays for the first time.
    if (auto group = effect->Object().GetComponent<engine::CanvasGroup>())
        group->SetAlpha(0);
    effect->Initialize();
    effect->PlayFinished.Add(this, &ItemScrapButton::Effect_PlayFinished);
}

void ItemScrapButton::OnStart() {
    SetUpRefundPanel();
    // A popup set on the component wins; the key is looked up only when there is none. In the same
    // way the tick image is searched for inside the popup only when okSprite was not set.
    if (!popupWindow && !popupKey.empty() && Velmoran::Core::UI)
        if (Velmoran::UI::Window* popup = Velmoran::Core::UI->GetWindow(popupKey)) {
            popupWindow = *popup;
            if (!okSprite)
                if (auto tick = popup->GetTransform().Find("Window/DontAsk/Box/Check"))
                    okSprite = tick->Object().GetComponent<engine::Image>();
        }
    if (popupWindow) {
        // Remembers the very window that was subscribed to, so that OnDestroy unsubscribes from it
        // even if popupWindow has been changed since.
        subscribedPopup = popupWindow;
        popupWindow->Hidden.Add(this, &ItemScrapButton::OnPopupHidden);
    }
}

void ItemScrapButton::OnDestroy() {
    if (effect)
        effect->PlayFinished.RemoveAll(this);
    if (subscribedPopup)
        subscribedPopup->Hidden.RemoveAll(this);
}

// The popup can also close without an answer, and this turns such a closing into a cancel. After
// PopupOK firstTime is already false, and a button that is not waiting ignores the event.
void ItemScrapButton::OnPopupHidden() {
    if (waiting && Confirm().firstTime)
        cancel = true;
}

// The routine runs on the engine host and not on this component, whose object may be switched off
// before the scrapping ends. Without a host the click does nothing.
void ItemScrapButton::OnClick() {
    if (Velmoran::Core::EngineHost)
        Velmoran::Core::EngineHost->StartRoutine(DestroyItem());
}

// Asks for confirmation and reports through the shared flag, since a routine has no return value
// here. When showAgain is already false, no popup opens and the answer is yes at once.
engine::Routine ItemScrapButton::Confirmed(std::shared_ptr<bool> confirmed) {
    Confirmation& confirm = Confirm();
    if (confirm.showAgain) {
        // The flags are set before the popup opens, which clears an answer or a cancel left over
        // from an earlier question.
        confirm.firstTime = true;
        cancel = false;
        waiting = true;
        ShowPopup();
    }
    while (confirm.showAgain && confirm.firstTime) {
        // A cancel leaves *confirmed false, so DestroyItem stops before Scrap.
        if (cancel) {
            cancel = false;
            waiting = false;
            co_return;
        }
        // Gives the frame back between two looks at the flags; the answer comes from the popup's
        // commands in the meantime.
        co_await engine::NextFrame();
    }
    waiting = false;
    *confirmed = true;
}

// The flag is held by shared ownership, so it stays valid for both routines however long the
// question is open.
engine::Routine ItemScrapButton::DestroyItem() {
    const auto confirmed = std::make_shared<bool>(false);
    // This local is the question's routine and hides the member of the same name, which holds the
    // asking button.
    engine::Routine asking = Confirmed(confirmed);
    co_await asking;
    if (!*confirmed)
        co_return;
    engine::Routine scrapping = Scrap();
    co_await scrapping;
}

void ItemScrapButton::PopupOK() {
    // Answered before the popup goes, so that its hiding is not read as a cancel.
    Confirm().firstTime = false;
    HidePopup();
}

// Sets the flag itself instead of relying on the Hidden event, so cancelling also works when no
// popup window was found.
void ItemScrapButton::PopupCancel() {
    cancel = true;
    HidePopup();
}

void ItemScrapButton::ShowPopup() {
    // Records which button asked, so that the Answer commands reach it and not another button
    // using the same popup.
    asking = *this;
    // The tick stands for "do not show again" and is therefore the opposite of showAgain.
    if (okSprite)
        okSprite->Object().SetActive(!Confirm().showAgain);
    if (popupWindow)
        popupWindow->Show();
}

// Passed on to the button that opened the question; before any has asked, nothing happens. The
// other two Answer commands work alike.
void ItemScrapButton::AnswerOK() {
    if (asking)
        asking->PopupOK();
}

void ItemScrapButton::AnswerCancel() {
    if (asking)
        asking->PopupCancel();
}

void ItemScrapButton::AnswerDontShowAgain() {
    if (asking)
        asking->DontShowAgain();
}

// Returns true only if a question was on the screen and has now been cancelled. A popup that is
// hidden or already closing counts as no question, so a caller can tell whether its request was
// used up here.
bool ItemScrapButton::CancelOpenQuestion() {
    if (!asking || !asking->popupWindow || asking->popupWindow->IsHidden() || asking->popupWindow->IsHiding())
        return false;
    asking->PopupCancel();
    return true;
}

void ItemScrapButton::HidePopup() {
    if (popupWindow)
        popupWindow->Hide();
}

void ItemScrapButton::DontShowAgain() {
    Confirmation& confirm = Confirm();
    // The tick takes the old value, and the flip comes after it: with showAgain true the tick
    // appears and showAgain becomes false. This agrees with what ShowPopup displays; flipping
    // first would turn the tick around.
    if (okSprite)
        okSprite->Object().SetActive(confirm.showAgain);
    confirm.showAgain = !confirm.showAgain;
}

// Both derived buttons name this type as their base and add just their own fields. Of the fields
// here, waitForFrames is read by the wheels and hubs button alone.
void ItemScrapButton::Describe(engine::TypeBuilder<ItemScrapButton>& type) {
    type.Base<engine::Component>();
    type.Field("currencyIcon", &ItemScrapButton::currencyIcon);
    type.Field("currenctyLabel", &ItemScrapButton::currenctyLabel);
    type.Field("effect", &ItemScrapButton::effect);
    type.Field("popupWindow", &ItemScrapButton::popupWindow);
    type.Field("popupKey", &ItemScrapButton::popupKey);
    type.Field("okSprite", &ItemScrapButton::okSprite);
    type.Field("waitForFrames", &ItemScrapButton::waitForFrames);
    type.Command("OnClick", &ItemScrapButton::OnClick);
    type.Command("PopupOK", &ItemScrapButton::PopupOK);
    type.Command("PopupCancel", &ItemScrapButton::PopupCancel);
    type.Command("Cancel", &ItemScrapButton::Cancel);
    type.Command("DontShowAgain", &ItemScrapButton::DontShowAgain);
    type.Command("AnswerOK", &ItemScrapButton::AnswerOK);
    type.Command("AnswerCancel", &ItemScrapButton::AnswerCancel);
    type.Command("AnswerDontShowAgain", &ItemScrapButton::AnswerDontShowAgain);
}

// Modifiers.

void DestroyModifierButton::OnStart() {
    ItemScrapButton::OnStart();
    EnchantmentManager::SelectedEnchantmentChanged.Add(
        this, &DestroyModifierButton::EnchantmentManager_SelectedEnchantmentChanged);
    // The event reports later changes only, so the handler is called once by hand to bring the
    // buttons in line with the present selection.
    EnchantmentManager_SelectedEnchantmentChanged(EnchantmentManager::SelectedEnchantment());
}

void DestroyModifierButton::OnDestroy() {
    EnchantmentManager::SelectedEnchantmentChanged.RemoveAll(this);
    ItemScrapButton::OnDestroy();
}

// Cancelling also gives up the selection, unlike the shared version, which leaves it untouched.
void DestroyModifierButton::PopupCancel() {
    ItemScrapButton::PopupCancel();
    EnchantmentManager::SetSelectedEnchantment(nullptr);
}

// Both buttons are usable just while an enchantment is selected.
void DestroyModifierButton::EnchantmentManager_SelectedEnchantmentChanged(Enchantment* enchantment) {
    SetButtonUsable(scrapButton, enchantment != nullptr);
    SetButtonUsable(selectButton, enchantment != nullptr);
    if (enchantment && selectButton)
        if (auto select = selectButton->Object().GetComponent<Velmoran::SelectEffect>())
            select->SelectNextFrame();
}

// The selection is read here, after the confirmation, so it is the enchantment selected at this
// moment that goes. With none selected, or with an id the inventory does not hold, nothing is paid
// or removed.
engine::Routine DestroyModifierButton::Scrap() {
    const Enchantment* picked = EnchantmentManager::SelectedEnchantment();
    randomizedItemUniqueID = picked ? picked->ID : std::string();
    if (randomizedItemUniqueID.empty())
        co_return;
    const auto item = GetRandomizedItem(randomizedItemUniqueID);
    if (!item)
        co_return;
    CollectRefund(item->Tier);
    RemoveItemFromDataBase(item);
}

// Expects the selection to be still in place, as it supplies the enchantment to take out of the
// window.
void DestroyModifierButton::RemoveItemFromDataBase(const std::shared_ptr<RandomizedItemData>& item) {
    Enchantment* picked = EnchantmentManager::SelectedEnchantment();
    if (!picked) {
        engine::LogError("Selected enchantment was null");
        return;
    }
    // The window lets go of the enchantment first, then the inventory entry is destroyed, and the
    // selection is cleared last. The raw pointer is not used after this call.
    EnchantmentsWindow::RemoveEnchantmentCompletly(picked);
    RandomizedItemDataBase::DestroyItem(item->ItemUniqueID());
    EnchantmentManager::SetSelectedEnchantment(nullptr);
}

void DestroyModifierButton::Describe(engine::TypeBuilder<DestroyModifierButton>& type) {
    type.Base<ItemScrapButton>();
    type.Field("selectButton", &DestroyModifierButton::selectButton);
    type.Field("scrapButton", &DestroyModifierButton::scrapButton);
}

// Wheels and hubs.

void DestroyRandomizedItemButton::OnStart() {
    WheelsHandler::GarageWheelsChanged.Add(this, &DestroyRandomizedItemButton::WheelsHandler_GarageWheelsChanged);
    WheelsHandler::GarageWHeelHubsChanged.Add(this, &DestroyRandomizedItemButton::WheelsHandler_GarageWHeelHubsChanged);
    GarageManager::PreviewItemChanged.Add(this, [this](std::shared_ptr<RandomizedItemData> item) {
        // At most one of the two acts on an item: Show returns on the same conditions under which
        // Hide switches the button off.
        Hide(item);
        Show(item);
    });
    CarUpgradeUI::ViewChanged.Add(this, [this](View view) { CarUpgradeUIChanged(static_cast<int>(view)); });
    // The shared setup is done before the object is switched off, so the popup and the refund
    // panel are ready when the button first appears.
    ItemScrapButton::OnStart();
    Object().SetActive(false);
}

void DestroyRandomizedItemButton::OnDestroy() {
    WheelsHandler::GarageWheelsChanged.RemoveAll(this);
    WheelsHandler::GarageWHeelHubsChanged.RemoveAll(this);
    GarageManager::PreviewItemChanged.RemoveAll(this);
    CarUpgradeUI::ViewChanged.RemoveAll(this);
    ItemScrapButton::OnDestroy();
}

// Nothing can be scrapped in the car view, without an item, or while the item is in use.
void DestroyRandomizedItemButton::Hide(const std::shared_ptr<RandomizedItemData>& item) {
    if (CarUpgradeUI::CurrentView() == View::CarView || !item || ItemUsageManager::IsInUse(item->ItemUniqueID()))
        Object().SetActive(false);
}

// Switches the button on if the open view's carousel has an enabled entry selected. A missing
// carousel or a disabled entry leaves the button as it was.
void DestroyRandomizedItemButton::Show(const std::shared_ptr<RandomizedItemData>& item) {
    const View view = CarUpgradeUI::CurrentView();
    if (view == View::CarView || !item || ItemUsageManager::IsInUse(item->ItemUniqueID()))
        return;
    // The two carousels are different types, so both are cast to their common base to fit one
    // expression; any other view gives null.
    ScrollRectSnap* carousel = view == View::WheelHubsView ? static_cast<ScrollRectSnap*>(hubsRectSnap.Get())
                               : view == View::WheelsView  ? static_cast<ScrollRectSnap*>(wheelsRectSnap.Get())
                                                           : nullptr;
    if (!carousel)
        return;
    const GarageItemTypeID* selected = carousel->Selected();
    if (selected && !selected->Disabled())
        Object().SetActive(true);
}

void DestroyRandomizedItemButton::CarUpgradeUIChanged(int view) {
    if (static_cast<View>(view) == View::CarView)
        Object().SetActive(false);
}

// This handler and the one for hubs write the same id field, so each writes it only while its own
// view is open. Hiding happens in any view.
void DestroyRandomizedItemButton::WheelsHandler_GarageWheelsChanged(const std::string& id, CarSettingsState*) {
    if (CarUpgradeUI::CurrentView() == View::WheelsView)
        randomizedItemUniqueID = id;
    Object().SetActive(false);
}

void DestroyRandomizedItemButton::WheelsHandler_GarageWHeelHubsChanged(const std::string& id, CarSettingsState*) {
    if (CarUpgradeUI::CurrentView() == View::WheelHubsView)
        randomizedItemUniqueID = id;
    Object().SetActive(false);
}

// The result tells whether the open view has a row to remove from, not whether an entry was found:
// it is true even with no carousel at hand. The upgrade screen's carousel is preferred, with this
// button's own as the fallback.
bool DestroyRandomizedItemButton::RemoveFromScrollRect() {
    CarUpgradeUI* screen = CarUpgradeUI::Instance().Get();
    switch (CarUpgradeUI::CurrentView()) {
    case View::WheelHubsView:
        if (HubsRectSnap* hubs = screen && screen->hubsRectSnap ? screen->hubsRectSnap.Get() : hubsRectSnap.Get())
            hubs->RemoveHub(randomizedItemUniqueID);
        return true;
    case View::WheelsView:
        if (WheelsScrollRectSnap* wheels =
                screen && screen->wheelsRectSnap ? screen->wheelsRectSnap.Get() : wheelsRectSnap.Get())
            wheels->RemoveWheel(randomizedItemUniqueID);
        return true;
    case View::CarView: break;
    }
    return false;
}

// Takes the item the car is trying on, and falls back to the id noted by the change handlers when
// there is no car. The checks that can refuse all come before the refund, so an item that is in
// use or a closed screen costs and pays nothing.
engine::Routine DestroyRandomizedItemButton::Scrap() {
    const CarSettingsState* car = GarageManager::CurrentCar();
    if (car && CarUpgradeUI::CurrentView() == View::WheelsView)
        randomizedItemUniqueID = car->GetPreviewWheelsID();
    else if (car && CarUpgradeUI::CurrentView() == View::WheelHubsView)
        randomizedItemUniqueID = car->GetPreviewWheelHubsID();
    if (randomizedItemUniqueID.empty())
        co_return;
    const auto item = GetRandomizedItem(randomizedItemUniqueID);
    // The row offered something the inventory no longer holds: the entry is dropped from the row
    // and no refund is paid.
    if (!item) {
        RemoveFromScrollRect();
        co_return;
    }
    if (ItemUsageManager::IsInUse(item->ItemUniqueID()) || !CarUpgradeUI::Instance())
        co_return;
    // False means the car view, where the scrapping ends before any payment.
    if (!RemoveFromScrollRect())
        co_return;
    // The car stops trying on what is gone: it stands on what it wears again, and the row shows that.
    if (CarSettingsState* shown = GarageManager::CurrentCar()) {
        // After the check above the view is either wheels or hubs, so "not wheels" can be read as
        // hubs below.
        const bool wheels = CarUpgradeUI::CurrentView() == View::WheelsView;
        if (wheels)
            shown->ResetWheelsToSelected();
        else
            shown->ResetWheelHubsToSelected();
        if (const engine::Ref<CarUpgradeUI> screen = CarUpgradeUI::Instance()) {
            ItemScrollRectSnap* row = wheels ? static_cast<ItemScrollRectSnap*>(screen->wheelsRectSnap.Get())
                                             : static_cast<ItemScrollRectSnap*>(screen->hubsRectSnap.Get());
            if (row)
                row->MoveToWorn();
        }
    }
    // The tier is read from the item held here, before the routine started next destroys the
    // inventory entry.
    CollectRefund(item->Tier);
    if (Velmoran::Core::EngineHost)
        Velmoran::Core::EngineHost->StartRoutine(RemoveItemFromDataBase(item));
}

// Takes the item by value, because the routine outlives the caller's variable; a reference could
// dangle across the waits.
engine::Routine DestroyRandomizedItemButton::RemoveItemFromDataBase(std::shared_ptr<RandomizedItemData> item) {
    // The button stays blocked until the entry is destroyed, so that a press during the waiting
    // frames cannot start a second scrapping.
    if (button)
        button->SetInteractable(false);
    // With waitForFrames at 3 the entry is destroyed after the third end of frame; at 0 it goes
    // without waiting.
    for (int frame = 0; frame < waitForFrames; ++frame)
        co_await engine::EndOfFrame();
    RandomizedItemDataBase::DestroyItem(item->ItemUniqueID());
    if (button)
        button->SetInteractable(true);
}

void DestroyRandomizedItemButton::Describe(engine::TypeBuilder<DestroyRandomizedItemButton>& type) {
    type.Base<ItemScrapButton>();
    type.Field("wheelsRectSnap", &DestroyRandomizedItemButton::wheelsRectSnap);
    type.Field("hubsRectSnap", &DestroyRandomizedItemButton::hubsRectSnap);
    type.Field("button", &DestroyRandomizedItemButton::button);
}

} // namespace holdvane
