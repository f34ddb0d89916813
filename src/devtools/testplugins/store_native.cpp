/*
 * Answers store calls from the configured node instead of a real shop. A request to initialize,
 * restore or buy returns at once and leaves a delayed call with Utils::InvokeAfterRealtimeRandom;
 * when that runs, the result then set in the node picks a success or fail action, which raises the
 * matching event. Initialize has to come first, since it fetches the shared node and fills the
 * outcome records that the delayed calls use. Without a node, initialization and purchases
 * succeed, a restore fails and prices fall back to fixed texts.
 */
#include "devtools/testplugins/store_native.h"

#include "framework/core/core.h"
#include "framework/localization/localized_text.h"
#include "platform/stand_in.h"
#include "store/store_service_interface.h"
#include "ui/pools/predefined_windows.h"

#include <fmt/format.h>

#include <algorithm>

namespace Velmoran::TestPlugins::Store {

namespace {

// The search resumes behind the inserted text, so a value that itself contains {0} cannot keep the
// loop going for ever. With "{0} USD" and "1.99", the three characters at 0 are replaced, the next
// search starts at 4 and the result is "1.99 USD".
std::string Filled(std::string format, const std::string& value) {
    for (std::size_t at = format.find("{0}"); at != std::string::npos; at = format.find("{0}", at + value.size()))
        format.replace(at, 3, value);
    return format;
}

} // namespace

void StoreNative::Initialize() {
    node = SharedNode();
    initialization = TestEvent{[this] { InitItemsSuccess.Raise(); }, [this] { InitItemsFail.Raise(); }, {}};
    // RestoreSuccess goes out before the items do: they follow in a second delayed call, in the
    // order of the configured ids. Together with the delay in RestoreItems, they arrive 0.3 to 0.6
    // after the request.
    restore = TestEvent{[this] {
                            RestoreSuccess.Raise();
                            if (node)
                                Utils::InvokeAfterRealtimeRandom(
                                    [this] {
                                        for (const auto& id : node->store.restoredItemsIds)
                                            Purchased(id, true);
                                    },
                                    0.1f, 0.2f);
                        },
                        [this] { RestoreFail.Raise(); },
                        {}};
}

void StoreNative::Purchased(const std::string& itemId, bool restored) {
    PurchaseSuccess.Raise(itemId, restored);
    // The detailed record is built only if someone listens for it.
    if (!PurchaseSucceeded.HasHandlers())
        return;
    TestPurchaseArgs purchase;
    purchase.ProductInfo = std::make_shared<TestProductInfo>();
    purchase.ProductInfo->ProductId = itemId;
    purchase.BaseCost = "0.99";
    purchase.PurchaseToken = "";
    purchase.Restored = restored;
    purchase.Acknowledged = restored;
    purchase.Sandboxed = true;
    PurchaseSucceeded.Raise(itemId, purchase);
}

void StoreNative::InitItems(const std::vector<std::string>& items) {
    // The list grows while it is checked, so an id given twice in one call is stored once.
    for (const auto& id : items)
        if (!IsItemInitialized(id))
            initializedItems.push_back(id);
    Utils::InvokeAfterRealtimeRandom(
        [this] { initialization.PerformAction(node ? node->store.initItemsResult : ActionResult::Success); }, 0.5f,
        0.8f);
}

bool StoreNative::IsItemInitialized(std::string_view itemId) const {
    return std::find(initializedItems.begin(), initializedItems.end(), itemId) != initializedItems.end();
}

void StoreNative::RestoreItems() {
    Utils::InvokeAfterRealtimeRandom(
        [this] { restore.PerformAction(node ? node->store.restoreItemsResult : ActionResult::Fail); }, 0.2f, 0.4f);
}

void StoreNative::PurchaseItem(const std::string& itemId, bool) {
    UI::IMessageDialog* dialog =
        ::holdvane::platform::StandIn::WindowsShown() ? UI::PredefinedWindowsFinder().MessageDialog() : nullptr;
    if (!dialog)
        return Charge(itemId);
    // Nothing is charged without a press on the sheet's own button; the back key cancels.
    UI::PredefinedWindows::MessageDialogContent sheet;
    sheet.titleContent = Localization::LocalizedText("Confirm purchase", false);
    sheet.textContent = Localization::LocalizedText(
        fmt::format("Buy this for {}? You are charged once you confirm.", GetItemFormattedPrice(itemId)), false);
    sheet.buttonsContent = {Localization::LocalizedText("Buy", false), Localization::LocalizedText("Cancel", false)};
    // An index into buttonsContent. The callback's test for 0 relies on the same order, so the two
    // buttons cannot be swapped on their own.
    sheet.buttonToPressWhenHiding = 1;
    std::weak_ptr<bool> store = alive;
    dialog->Show(sheet, [this, store, itemId](int pressed) {
        // The sheet can outlive the store, so this test must come before any use of the captured
        // this.
        if (store.expired())
            return;
        if (pressed == 0)
            Charge(itemId);
        else
            PurchaseFail.Raise(itemId);
    });
}

// The record is built inside the delayed call because its actions need the item id, unlike the two
// kept as members.
void StoreNative::Charge(const std::string& itemId) {
    Utils::InvokeAfterRealtimeRandom(
        [this, itemId] {
            const TestEvent purchase{
                [this, itemId] { Purchased(itemId, false); }, [this, itemId] { PurchaseFail.Raise(itemId); }, {}};
            purchase.PerformAction(node ? node->store.purchaseItemResult : ActionResult::Success);
        },
        0.2f, 0.4f);
}

// Needs a node, which both callers test first. The first configured entry with this key wins; a
// catalogue item with an empty price falls through to the default.
std::string StoreNative::ItemPrice(std::string_view itemId) const {
    for (const auto& entry : node->store.inappPrices)
        if (entry.key == itemId)
            return entry.price;
    // Without a price of its own, a product costs what the game's catalogue asks for it.
    if (const auto& catalogue = ::Velmoran::Core::Store)
        if (const StoreItem* item = catalogue->GetStoreItem(std::string(itemId)); item && !item->realMoneyPrice.empty())
            return item->realMoneyPrice;
    return node->store.defaultPrice;
}

std::string StoreNative::GetItemFormattedPrice(std::string_view itemId) const {
    return node ? Filled(node->store.defaultFormattedPriceFormat, ItemPrice(itemId)) : "$0.99";
}

std::string StoreNative::GetItemFormattedPriceWithName(std::string_view itemId) const {
    return node ? Filled(node->store.defaultFormattedNamePriceFormat, ItemPrice(itemId)) : "0.99 USD";
}

std::string StoreNative::GetItemPrice(std::string_view) const {
    return node ? node->store.defaultPrice : "0.99";
}

void StoreNative::OpenApplicationStorePage(std::string_view appId) {
    Log::Info(fmt::format("OpenApplicationStorePage for {}", appId));
}

void StoreNative::OpenApplicationStorePage() {
    Log::Info("OpenApplicationStorePage");
}

void StoreNative::OpenSubscriptionManagementScreen() {
    Log::Info("OpenSubscriptionManagementScreen without parameters.");
}

void StoreNative::OpenSubscriptionManagementScreen(std::string_view inAppId) {
    Log::Info(fmt::format("OpenSubscriptionManagementScreen with inapp '{}'", inAppId));
}

bool StoreNative::IsSubscriptionsActive(std::string_view itemId) const {
    if (!node)
        return false;
    const auto& active = node->store.activeSubscriptionItems;
    return std::find(active.begin(), active.end(), itemId) != active.end();
}

// One state for all items, read apart from the list behind IsSubscriptionsActive, so the two have
// to be configured together to agree.
SubscriptionState StoreNative::GetSubscriptionState(std::string_view) const {
    return node ? node->store.defaultSubscriptionState : SubscriptionState::Inactive;
}

} // namespace Velmoran::TestPlugins::Store
