/*
 * Fills the coin store's rows from store items, sells them, and shares one piece of content
 * between the store window and a menu page. The window builds its rows once and afterwards only
 * refreshes them; a row buys its item and turns to its parent window when a currency purchase is
 * refused. While shown, the window listens to the store's purchase events and to the start and end
 * of special offers. The content has one parent at a time: the page takes it into its safe area,
 * and the window takes it back when it opens or the page is destroyed.
 */
#include "store/coin_store_window.h"

#include "engine/canvas/image.h"
#include "engine/canvas/rect_transform.h"
#include "engine/core/time.h"
#include "engine/math/number_text.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene_object.h"
#include "foundation/util/text_utils.h"
#include "framework/core/core.h"
#include "framework/logging/log.h"
#include "garage/cars/currency_helper.h"
#include "progression/live/special_offer_module.h"
#include "services/analytics/exponea_wrapper.h"
#include "store/special_offer_config.h"
#include "store/store_service_interface.h"
#include "ui/controls/label.h"
#include "ui/service/ui_service.h"
#include "worldmap/menu/sliding_window.h"

namespace holdvane {

using namespace Velmoran;

namespace {

/// The currency and amount that a pack grants, from its binding; none for other items.
std::pair<std::string, std::string> Grant(const StoreItem& item) {
    // Parameters are read by position, currency first and amount second, so a binding with fewer
    // than two must not get past this test.
    if (item.bindingClassName != "CurrencyBinding" || item.bindingParameters.size() < 2)
        return {};
    return {item.bindingParameters[0].value, item.bindingParameters[1].value};
}

// Goes through the currencies twice: first for the picture in the "Ui" set, then for the helper's
// own icon when that picture is missing. Any other currency gives null, which both callers check
// for.
std::shared_ptr<engine::Sprite> CurrencySprite(const std::string& currencyID) {
    // The pictures of the balances in the menu's top bar, so that a price looks like what it is paid from.
    if (currencyID == CurrencyHelper::SoftCurrency)
        if (auto sprite = SpriteHandler::GetSprite("Ui", "coin"))
            return sprite;
    if (currencyID == CurrencyHelper::HardCurrency)
        if (auto sprite = SpriteHandler::GetSprite("Ui", "star"))
            return sprite;
    if (currencyID == CurrencyHelper::SoftCurrency)
        return CurrencyHelper::SoftIcon();
    if (currencyID == CurrencyHelper::HardCurrency)
        return CurrencyHelper::HardIcon();
    return nullptr;
}

} // namespace

// One row.

void CoinStoreRow::Describe(engine::TypeBuilder<CoinStoreRow>& type) {
    type.Base<engine::Component>();
    // The price, its currency and the granted amount are not registered, because SetItem derives
    // them from the store item.
    type.Field("itemID", &CoinStoreRow::itemID);
    type.Field("icon", &CoinStoreRow::icon);
    type.Field("nameLabel", &CoinStoreRow::nameLabel);
    type.Field("amountLabel", &CoinStoreRow::amountLabel);
    type.Field("priceLabel", &CoinStoreRow::priceLabel);
    type.Field("currencyIcon", &CoinStoreRow::currencyIcon);
    type.Field("failSound", &CoinStoreRow::failSound);
    type.Field("successSound", &CoinStoreRow::successSound);
    type.Command("Buy", &CoinStoreRow::Buy);
}

void CoinStoreRow::OnCreate() {
    // Undone in OnDestroy, so that the store keeps no handler for a row that is gone.
    if (Core::Store)
        Core::Store->CurrencyCountChanged.Add(this, &CoinStoreRow::OnCurrencyChanged);
}

void CoinStoreRow::OnDestroy() {
    if (Core::Store)
        Core::Store->CurrencyCountChanged.RemoveAll(this);
}

void CoinStoreRow::OnCurrencyChanged(const std::string& currencyID, std::int64_t) {
    // The price colour depends on the balance of one currency only, so changes in the others need
    // no redraw.
    if (currencyID == priceCurrency)
        Refresh();
}

void CoinStoreEntry::Describe(engine::TypeBuilder<CoinStoreEntry>& type) {
    type.Field("itemID", &CoinStoreEntry::itemID);
    type.Field("icon", &CoinStoreEntry::icon);
}

void CoinStoreRow::SetItem(const std::string& id, std::shared_ptr<engine::Sprite> picture) {
    itemID = id;
    // Cleared before the lookup, so that a row filled a second time cannot keep the price of its
    // former item.
    priceCurrency.clear();
    price = 0;
    const StoreItem* item = Core::Store ? Core::Store->GetStoreItem(id) : nullptr;
    if (!item) {
        Log::ErrorFormat("The coin store sells the unknown item '{0}'", id);
        Object().SetActive(false);
        return;
    }
    // Only the first cost becomes the price on the row. An item without costs leaves the currency
    // empty, which Refresh and Buy both take to mean real money.
    if (!item->costs.empty()) {
        priceCurrency = item->costs.front().currencyID;
        price = item->costs.front().amount;
    }
    if (nameLabel)
        nameLabel->SetText(item->nameLocaleKey.empty() ? id : item->nameLocaleKey);
    const auto [grantCurrency, amount] = Grant(*item);
    // An amount of "500" is kept as 500 and shows the label; text that does not parse as a number
    // leaves this empty and hides the label.
    grantAmount = engine::ParseDouble(amount);
    if (amountLabel)
        amountLabel->Object().SetActive(grantAmount.has_value());
    // The row's own picture wins over that of the granted currency. With neither, the image keeps
    // the sprite it already has.
    if (icon)
        if (const auto sprite = picture ? picture : CurrencySprite(grantCurrency))
            icon->SetSprite(sprite);
    Refresh();
}

// Writes what can change after SetItem: number format, price text and price colour. It runs at the
// end of SetItem, when the balance of the price's currency changes, and from PrepareRows. The
// granted amount comes before the store check, so it is written even without a store.
void CoinStoreRow::Refresh() {
    // The amount is grouped as the language of the moment writes it, which may have changed since the row was made.
    if (amountLabel && grantAmount)
        amountLabel->SetTextDirectly(TextUtils::NumberFormat(*grantAmount));
    if (!Core::Store)
        return;
    const bool money = priceCurrency.empty();
    if (currencyIcon) {
        const auto sprite = money ? nullptr : CurrencySprite(priceCurrency);
        // The icon is hidden for real money and also for a currency that has no picture.
        currencyIcon->Object().SetActive(sprite != nullptr);
        if (sprite)
            currencyIcon->SetSprite(sprite);
    }
    if (!priceLabel)
        return;
    if (money) {
        // The platform's price text carries its currency's symbol.
        priceLabel->SetTextDirectly(Core::Store->GetItemFormattedPrice(itemID, "", PriceFormat::Symbol));
        priceLabel->SetColor(engine::Color::white);
        return;
    }
    priceLabel->SetTextDirectly(TextUtils::NumberFormat(static_cast<double>(price)));
    // A balance equal to the price is enough: at a price of 300, 300 coins show white and 299 show
    // red.
    const bool affordable = Core::Store->GetCurrencyCount(priceCurrency) >= price;
    priceLabel->SetColor(affordable ? engine::Color::white : engine::Color{1, 0, 0, 1});
}

// The two kinds of purchase report back differently. A real-money purchase is only started here,
// and its outcome reaches the window through the store's success and fail events. A currency
// purchase answers at once, so its sound is played here and a refusal is passed to the parent
// window, which is searched for even if inactive.
void CoinStoreRow::Buy() {
    if (!Core::Store || itemID.empty())
        return;
    // Runs before the purchase is tried, so the label is also set for one that is then refused.
    ExponeaImplementation::ExponeaWrapper::LabelStorePurchase(itemID);
    if (priceCurrency.empty()) {
        Core::Store->TryItemPurchaseForRealMoney(itemID);
        return;
    }
    const bool bought = Core::Store->TryItemPurchaseForCurrency(itemID, 1);
    if (Core::Audio)
        Core::Audio->Play(bought ? successSound : failSound);
    // A purchase that goes through says so itself, through the store's success event.
    if (!bought)
        if (const auto window = GetComponentInParent<CoinStoreWindow>(engine::Inactive::Include))
            window->ShowRefused(itemID);
}

// The window.

void CoinStoreWindow::Describe(engine::TypeBuilder<CoinStoreWindow>& type) {
    type.Base<UI::ModalWindow>();
    // The four text keys of the notices are not registered here, so they keep the defaults from
    // the class unless code sets them.
    type.Field("content", &CoinStoreWindow::content);
    type.Field("contentParent", &CoinStoreWindow::contentParent);
    type.Field("rowTemplate", &CoinStoreWindow::rowTemplate);
    type.Field("rowsParent", &CoinStoreWindow::rowsParent);
    type.Field("offerPanel", &CoinStoreWindow::offerPanel);
    type.Field("offerTitle", &CoinStoreWindow::offerTitle);
    type.Field("closeBar", &CoinStoreWindow::closeBar);
    type.Field("notice", &CoinStoreWindow::notice);
    type.Field("noticeTime", &CoinStoreWindow::noticeTime);
    type.Field("items", &CoinStoreWindow::items);
    type.Command("Notice", &CoinStoreWindow::Notice);
    type.Command("ReparentContent", &CoinStoreWindow::ReparentContent);
}

// Rows and content come first, because the content may still be lying in the menu page and has to
// be back under this window before it shows.
void CoinStoreWindow::OnWillShow() {
    PrepareRows();
    ReparentContent();
    if (SpecialOfferModule* offers = SpecialOfferModule::Instance()) {
        // Removing before adding keeps one handler per event, even if the window is shown twice
        // without being hidden in between. Otherwise one purchase would be handled twice. The
        // store events below follow the same pattern.
        offers->OfferStarted.RemoveAll(this);
        offers->OfferEnded.RemoveAll(this);
        offers->OfferStarted.Add(this, &CoinStoreWindow::CheckSpecialOffer);
        offers->OfferEnded.Add(this, &CoinStoreWindow::CheckSpecialOffer);
    }
    if (Core::Store) {
        Core::Store->ItemPurchaseSuccess.RemoveAll(this);
        Core::Store->ItemPurchaseFail.RemoveAll(this);
        Core::Store->ItemPurchaseSuccess.Add(this, &CoinStoreWindow::OnPurchased);
        Core::Store->ItemPurchaseFail.Add(this, &CoinStoreWindow::OnPurchaseFailed);
    }
    // A notice from an earlier visit must not greet the player.
    ClearNotice();
    ExponeaImplementation::ExponeaWrapper::ReportStoreOpened();
    ModalWindow::OnWillShow();
}

void CoinStoreWindow::OnHidden() {
    if (SpecialOfferModule* offers = SpecialOfferModule::Instance()) {
        offers->OfferStarted.RemoveAll(this);
        offers->OfferEnded.RemoveAll(this);
    }
    if (Core::Store) {
        Core::Store->ItemPurchaseSuccess.RemoveAll(this);
        Core::Store->ItemPurchaseFail.RemoveAll(this);
    }
    ModalWindow::OnHidden();
}

void CoinStoreWindow::OnFrame() {
    if (noticeLeft <= 0)
        return;
    // Unscaled time lets the notice run out even while game time is slowed or stopped. With the
    // default 2.5 s and frames of 0.016 s, it is cleared in the 157th frame.
    noticeLeft -= engine::Time::UnscaledDelta();
    if (noticeLeft <= 0)
        ClearNotice();
}

std::string CoinStoreWindow::ItemName(const std::string& itemID) const {
    if (const StoreItem* item = Core::Store ? Core::Store->GetStoreItem(itemID) : nullptr)
        if (!item->nameLocaleKey.empty() && Core::Localization)
            return Core::Localization->GetString(item->nameLocaleKey);
    return itemID;
}

void CoinStoreWindow::OnPurchased(const std::string& itemID) {
    ShowNotice(boughtKey, ItemName(itemID), true);
}

void CoinStoreWindow::OnPurchaseFailed(const std::string& itemID) {
    ShowNotice(failedKey, ItemName(itemID), false);
}

// Goes through the costs in order, and the first one the balance cannot pay chooses the text. With
// costs of 100 coins and 5 stars against a balance of 250 coins and 3 stars, the coins pass and 3
// < 5 selects the stars text. If every cost is covered, the refusal had another reason and the
// general failure text stays. The store needs no check inside the loop, since an item can only
// have come from it.
void CoinStoreWindow::ShowRefused(const std::string& itemID) {
    const StoreItem* item = Core::Store ? Core::Store->GetStoreItem(itemID) : nullptr;
    std::string key = failedKey;
    if (item && !item->costs.empty())
        for (const CurrencyCost& cost : item->costs)
            if (Core::Store->GetCurrencyCount(cost.currencyID) < cost.amount) {
                key = cost.currencyID == CurrencyHelper::HardCurrency ? notEnoughStarsKey : notEnoughCoinsKey;
                break;
            }
    ShowNotice(key, ItemName(itemID), false);
}

void CoinStoreWindow::ShowNotice(const std::string& key, const std::string& itemName, bool good) {
    // Starting the full time again lets a new notice replace a running one without inheriting its
    // remaining seconds.
    noticeLeft = noticeTime;
    if (!notice)
        return;
    notice->Object().SetActive(true);
    notice->SetColor(good ? engine::Color{0.45f, 0.9f, 0.45f, 1} : engine::Color{1, 0.42f, 0.36f, 1});
    notice->SetText(key, {itemName});
}

void CoinStoreWindow::ClearNotice() {
    // Zero also stops the countdown in OnFrame, which returns early from then on.
    noticeLeft = 0;
    if (!notice)
        return;
    notice->Object().SetActive(false);
    notice->SetTextDirectly("");
}

std::string CoinStoreWindow::Notice() const {
    return noticeLeft > 0 && notice ? notice->GetText() : std::string();
}

void CoinStoreWindow::BuildRows() {
    // Rows are made once, so a later change to the item list does not reach the shelf after the
    // first build.
    if (!rows.empty() || !rowTemplate)
        return;
    // Without a parent for the rows they go directly under the window.
    const engine::Ref<engine::Transform> parent =
        rowsParent ? rowsParent : engine::Ref<engine::Transform>(&GetTransform());
    for (CoinStoreEntry& entry : items) {
        CoinStoreRow& row = engine::Instantiate(*rowTemplate, {.parent = parent, .active = true});
        row.Object().SetName(entry.itemID);
        // For an unknown item this switches the new row off again. The row still enters the list,
        // so rows and items keep the same indices.
        row.SetItem(entry.itemID, entry.icon.GetSprite());
        rows.emplace_back(&row);
    }
}

void CoinStoreWindow::PrepareRows() {
    BuildRows();
    for (const auto& row : rows)
        if (row)
            row->Refresh();
}

void CoinStoreWindow::ReparentContent() {
    // Content that is already at home is left alone, so repeated calls do not disturb its position
    // or its order among its siblings.
    if (content && contentParent && content->Parent().Get() != contentParent.Get()) {
        // The local pose is carried over from the old parent, where it was measured against
        // another frame; position and scale are therefore reset right after the move.
        content->SetParent(contentParent, engine::Keep::LocalPose);
        if (auto* rect = dynamic_cast<engine::RectTransform*>(content.Get()))
            rect->SetAnchoredPosition({0, 0});
        content->SetLocalScale({1, 1, 1});
        content->SetAsLastSibling();
    }
    // Done even when the content did not move, since the page hides this bar when it borrows the
    // content.
    if (closeBar)
        closeBar->SetActive(true);
    CheckSpecialOffer();
}

// The argument is ignored and the current offer is read from the module. One handler can thus
// serve both the start and the end event as well as plain calls. Without the module the panel is
// hidden, just as without an offer.
void CoinStoreWindow::CheckSpecialOffer(const std::shared_ptr<ActiveSpecialOffer>&) {
    SpecialOfferModule* offers = SpecialOfferModule::Instance();
    const auto data = offers ? offers->GetOfferData() : nullptr;
    if (offerPanel)
        offerPanel->SetActive(data != nullptr);
    if (data && offerTitle && Core::Store)
        if (const StoreItem* item = Core::Store->GetStoreItem(data->storeKey))
            offerTitle->SetText(item->nameLocaleKey);
}

// The menu's coin store page.

void CoinStoreWindowSlidingButton::OnStart() {
    ReparentStoreWindowContent();
    // The first call above fills the page at once; this one takes the content again each time the
    // slider is entered, as the store window may have claimed it since.
    SlidingWindows::SlidingWindowManager::OnSliderEnter.Add(this,
                                                            &CoinStoreWindowSlidingButton::ReparentStoreWindowContent);
}

void CoinStoreWindowSlidingButton::OnDestroy() {
    // The event is static and outlives the page, so its handler has to go first.
    SlidingWindows::SlidingWindowManager::OnSliderEnter.RemoveAll(this);
    auto* ui = Velmoran::UI::UIService::Current();
    // The window is looked up anew instead of through the stored reference, and a missing UI
    // service simply means there is nothing to hand back.
    if (CoinStoreWindow* store = ui ? ui->GetWindow<CoinStoreWindow>() : nullptr) {
        try {
            // Otherwise the content would stay under a page that is being destroyed.
            store->ReparentContent();
            store->Hidden.RemoveAll(this);
        } catch (const std::exception&) {
        }
    }
}

void CoinStoreWindowSlidingButton::ReparentStoreWindowContent() {
    // The handler for the window's hiding is added inside this lookup, so later calls that find
    // the reference set do not add it again.
    if (!window) {
        auto* ui = Velmoran::UI::UIService::Current();
        window = engine::Ref<CoinStoreWindow>(ui ? ui->GetWindow<CoinStoreWindow>() : nullptr);
        // Opened on its own and hidden again, the store gives its content back to the page at once.
        if (window)
            window->Hidden.Add(this, &CoinStoreWindowSlidingButton::ReparentStoreWindowContent);
    }
    if (!window) {
        Log::Error("StoreCoin window returned null");
        return;
    }
    if (!window->content) {
        Log::Error("StoreCoin window content returned null");
        return;
    }
    // Checked before anything is moved, so a page without a safe area leaves the content and the
    // close bar as they are.
    if (!slidingWindow || !slidingWindow->safeArea)
        return;
    window->content->SetParent(slidingWindow->safeArea->Object().GetTransform(), engine::Keep::LocalPose);
    // The same reset as in ReparentContent: the offset and scale used under the window do not
    // apply under the safe area.
    if (const engine::Ref<engine::RectTransform> rect = window->content->Object().GetComponent<engine::RectTransform>())
        rect->SetAnchoredPosition({0, 0});
    window->content->SetLocalScale({1, 1, 1});
    if (window->closeBar)
        window->closeBar->SetActive(false);
    // The window's own opening code may not have run yet, so rows and offer are brought up to date
    // from here.
    window->PrepareRows();
    window->CheckSpecialOffer();
    window->FocusOnRow(0);
}

void CoinStoreWindowSlidingButton::Describe(engine::TypeBuilder<CoinStoreWindowSlidingButton>& type) {
    type.Name("Holdvane.UI.CoinStoreWindowSlidingButton");
    type.Base<engine::Component>();
    type.Field("slidingWindow", &CoinStoreWindowSlidingButton::slidingWindow);
    type.Field("window", &CoinStoreWindowSlidingButton::window);
    type.Command("ReparentStoreWindowContent", &CoinStoreWindowSlidingButton::ReparentStoreWindowContent);
}

} // namespace holdvane
