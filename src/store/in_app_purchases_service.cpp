/*
 * Turns requests to buy into calls on the native store plug-in and turns its events back into
 * records, notifications and callbacks. Start-up collects the catalogue items that have a
 * real-money price, seeds the records with what is already owned and hands the ids to the plug-in.
 * A purchase parks its callback under the item id; the plug-in's success or failure event later
 * reaches `Finished`, which updates the record first and then answers the parked callbacks. The
 * store service must be ready before this one starts, because the catalogue and the ownership come
 * from it.
 */
#include "store/in_app_purchases_service.h"

#include "devtools/testplugins/store_native.h"
#include "devtools/testplugins/test_plugins_service.h"
#include "engine/reflect/type_builder.h"
#include "framework/core/core.h"
#include "framework/logging/log.h"
#include "store/store_service.h"

#include <algorithm>
#include <memory>

namespace holdvane {

using namespace Velmoran;

namespace {

// Looked up anew on each call, so no pointer into the plug-in service is kept. The result is null
// when there is no plug-in service or it has another type, and every caller checks for that.
TestPlugins::Store::StoreNative* Native() {
    auto* plugins = dynamic_cast<TestPlugins::TestPluginsService*>(Core::Plugins.get());
    return plugins ? &plugins->Store() : nullptr;
}

} // namespace

void Describe(engine::TypeBuilder<IInAppPurchasesService>& type) {
    type.Base<ICoreService>();
    type.Attribute(ServiceIdentifyingType{});
}

void InAppPurchasesService::Describe(engine::TypeBuilder<InAppPurchasesService>& type) {
    type.Name("OstivStore.InAppPurchasesService");
    type.Base<CoreService, IInAppPurchasesService>();
    type.Attribute(InitializeAfterServices{{"Velmoran.TestPlugins.TestPluginsService", "OstivStore.StoreService"}});
}

void InAppPurchasesService::OnInitialize() {
    auto* native = Native();
    if (!native) {
        Log::Warning("In-app purchases: no store plug-in, purchases will fail");
        return;
    }
    native->Initialize();
    std::vector<std::string> ids;
    purchases.clear();
    if (Core::Store)
        for (const StoreItem& item : Core::Store->GetAllItems())
            if (!item.realMoneyPrice.empty()) {
                ids.push_back(item.itemID);
                // The store keeps what was bought for good; the platform reports those products owned at start.
                if (!item.consumable && Core::Store->IsItemPurchased(item.itemID))
                    purchases.push_back({item.itemID, PurchaseState::Succeeded});
            }
    // Subscribed before `InitItems`, so that an answer given during that call is not missed.
    native->InitItemsSuccess.Add(this, [this] { productsInitialized = true; });
    native->InitItems(ids);
    native->PurchaseSuccess.Add(this, [this](const std::string& itemID, bool) { Finished(itemID, true); });
    native->PurchaseFail.Add(this, [this](const std::string& itemID) { Finished(itemID, false); });
}

void InAppPurchasesService::OnDeinitialize() {
    if (auto* native = Native()) {
        native->PurchaseSuccess.RemoveAll(this);
        native->PurchaseFail.RemoveAll(this);
        native->InitItemsSuccess.RemoveAll(this);
    }
    // Callbacks still waiting are dropped without being called, since the handlers that would
    // answer them were just removed.
    pending.clear();
    productsInitialized = false;
}

void InAppPurchasesService::Purchase(const std::string& itemID, bool consumable, std::function<void(bool)> done) {
    auto* native = Native();
    if (!native) {
        auto report = std::make_shared<std::function<void()>>([done] {
            if (done)
                done(false);
        });
        if (Core::EngineHost)
            Core::EngineHost->InvokeAfterRealtime(report, 0);
        return;
    }
    // Parked before the plug-in is asked, so an outcome raised inside `PurchaseItem` already finds
    // it. Several requests for one item share a list.
    pending[itemID].push_back(std::move(done));
    native->PurchaseItem(itemID, consumable);
}

std::string InAppPurchasesService::GetFormattedPrice(const std::string& itemID) const {
    auto* native = Native();
    return native && native->IsItemInitialized(itemID) ? native->GetItemFormattedPrice(itemID) : std::string();
}

std::string InAppPurchasesService::GetPrice(const std::string& itemID) const {
    auto* native = Native();
    return native && native->IsItemInitialized(itemID) ? native->GetItemPrice(itemID) : std::string();
}

void InAppPurchasesService::Purchase(const std::string& productId) {
    // A catalogue item goes through the store, which comes back to the other overload with the
    // item's own consumable flag and then unlocks or adds it. An unknown id goes straight to the
    // plug-in as a non-consumable.
    if (Core::Store && Core::Store->GetStoreItem(productId)) {
        Core::Store->TryItemPurchaseForRealMoney(productId, {});
        return;
    }
    Purchase(productId, false, {});
}

bool InAppPurchasesService::ProductsInitialized(std::string_view providerId) const {
    return productsInitialized && providerId == ProviderID;
}

void InAppPurchasesService::Record(const std::string& productId, PurchaseState state) {
    const auto found = std::ranges::find(purchases, productId, &InAppPurchase::productId);
    InAppPurchase& record = found != purchases.end() ? *found : purchases.emplace_back(InAppPurchase{productId});
    record.State = state;
    // Listeners get a copy: one that causes another record to be added could make the vector
    // reallocate and leave `record` dangling.
    const InAppPurchase reported = record;
    PurchaseUpdated.Raise(reported);
}

void InAppPurchasesService::Finished(const std::string& itemID, bool success) {
    Record(itemID, success ? PurchaseState::Succeeded : PurchaseState::Failed);
    const auto found = pending.find(itemID);
    if (found == pending.end())
        return;
    // The list is taken out of the map before any callback runs, so a callback that buys the same
    // item again starts a new list instead of changing the one being walked. One outcome answers
    // every callback in it.
    auto callbacks = std::move(found->second);
    pending.erase(found);
    for (auto& callback : callbacks)
        if (callback)
            callback(success);
}

} // namespace holdvane
