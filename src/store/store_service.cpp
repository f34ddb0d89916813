/*
 * Keeps the player's currency balances and item counts in saved properties and sells catalogue
 * items for currency or real money. Start-up reads the catalogue from the configuration and links
 * every currency and item to its saved value. Currency purchases finish within the call;
 * real-money ones wait for the in-app purchase service and end in `RealMoneyPurchaseEnded`. The
 * shared `state` admits one purchase at a time, and a balance changes only through
 * `ChangeBalance`. Bindings carry out what an item does once it is unlocked or consumed.
 */
#include "store/store_service.h"

#include "data/service/data_service_interface.h"
#include "engine/math/number_text.h"
#include "engine/reflect/type_builder.h"
#include "framework/config/config.h"
#include "framework/core/core.h"
#include "framework/logging/log.h"
#include "garage/widgets/store_item_displays.h"
#include "store/in_app_purchases_service.h"
#include "store/special_offer_config.h"

#include <fmt/format.h>

#include <algorithm>
#include <limits>

namespace Velmoran {

// A result of -1 means that the item has no price in this currency, which differs from a price of
// 0. If a currency is listed twice, the first entry counts.
std::int64_t StoreItem::GetCurrencyCost(const std::string& currencyID) const {
    for (const CurrencyCost& cost : costs)
        if (cost.currencyID == currencyID)
            return cost.amount;
    return -1;
}

void BindingParameter::Describe(engine::TypeBuilder<BindingParameter>& type) {
    type.Name("Velmoran.Store.BindingParameter");
    type.Field("name", &BindingParameter::name);
    type.Field("value", &BindingParameter::value);
}

void CurrencyCost::Describe(engine::TypeBuilder<CurrencyCost>& type) {
    type.Name("Velmoran.Store.CurrencyCost");
    type.Field("currencyID", &CurrencyCost::currencyID);
    type.Field("amount", &CurrencyCost::amount);
}

void Currency::Describe(engine::TypeBuilder<Currency>& type) {
    type.Name("Velmoran.Store.Currency");
    type.Field("id", &Currency::id);
    type.Field("nameLocaleKey", &Currency::nameLocaleKey);
    type.Field("initialCount", &Currency::initialCount);
}

void StoreItem::Describe(engine::TypeBuilder<StoreItem>& type) {
    type.Name("Velmoran.Store.StoreItem");
    type.Field("itemID", &StoreItem::itemID);
    type.Field("nameLocaleKey", &StoreItem::nameLocaleKey);
    type.Field("consumable", &StoreItem::consumable);
    type.Field("costs", &StoreItem::costs);
    type.Field("dependentItems", &StoreItem::dependentItems);
    type.Field("bindingClassName", &StoreItem::bindingClassName);
    type.Field("bindingParameters", &StoreItem::bindingParameters);
    type.Field("realMoneyPrice", &StoreItem::realMoneyPrice);
    type.Field("autoconsumeOnPurchase", &StoreItem::autoconsumeOnPurchase);
}

void IStoreService::AddCurrency(std::int64_t amount) {
    if (DefaultCurrency().empty()) {
        Log::Error("Default Currency is undefined");
        return;
    }
    AddCurrency(DefaultCurrency(), amount);
}

} // namespace Velmoran

namespace holdvane {

using namespace Velmoran;

namespace {

/// Saturates rather than wraps, so a huge grant cannot turn a balance negative.
std::int64_t AddSaturated(std::int64_t a, std::int64_t b) {
    std::int64_t sum = 0;
    // An overflow needs two operands of the same sign, so the sign of `b` alone tells which limit
    // was passed: the maximum plus 1 stays at the maximum.
    if (__builtin_add_overflow(a, b, &sum))
        return b > 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
    return sum;
}

// Matches the configured class name exactly. Null stands for both an empty and an unknown name;
// `OnInitialize` tells them apart and logs only the unknown one. A new kind of binding has to be
// added here to take effect.
std::unique_ptr<IStoreItemBinding> MakeBinding(const std::string& className) {
    if (className == "CurrencyBinding")
        return std::make_unique<CurrencyBinding>();
    if (className == "RentCarItemBinding")
        return std::make_unique<RentCarItemBinding>();
    if (className == "SpecialOfferItemBinding")
        return std::make_unique<SpecialOfferItemBinding>();
    return nullptr;
}

} // namespace

void StoreConfigNode::Describe(engine::TypeBuilder<StoreConfigNode>& type) {
    type.Name("OstivStore.StoreConfigNode");
    type.Base<Config::ConfigNode>();
    type.Field("defaultCurrency", &StoreConfigNode::defaultCurrency);
    type.Field("currencies", &StoreConfigNode::currencies);
    type.Field("items", &StoreConfigNode::items);
}

void CurrencyBinding::ItemPurchased(const StoreItem& item) {
    // The parameters are read by position, the currency id first and the amount second; their
    // names play no part.
    if (item.bindingParameters.size() < 2 || !Core::Store) {
        Log::ErrorFormat("Currency binding of '{0}' needs a currency and an amount", item.itemID);
        return;
    }
    const auto amount = engine::ParseDouble(item.bindingParameters[1].value);
    if (!amount) {
        Log::ErrorFormat("Currency binding of '{0}' has no amount", item.itemID);
        return;
    }
    // The fraction is cut off, so an amount of "100.9" adds 100.
    Core::Store->AddCurrency(item.bindingParameters[0].value, static_cast<std::int64_t>(*amount));
}

void StoreService::Describe(engine::TypeBuilder<StoreService>& type) {
    type.Name("OstivStore.StoreService");
    type.Base<CoreService, IStoreService>();
    // The saved balances and counts are fetched in `OnInitialize`, which uses the data service
    // without a null check, so that service has to come first.
    type.Attribute(InitializeAfterServices{{"Velmoran.Data.DataService"}});
}

void StoreService::OnInitialize() {
    state = StoreState::Initializing;
    node = Core::Config ? Core::Config->GetConfigNode<StoreConfigNode>(StoreConfigNode::ConfigKey) : nullptr;
    // An empty node stands in for a missing configuration, so the service still starts, with
    // nothing to sell.
    if (!node)
        node = std::make_shared<StoreConfigNode>();
    defaultCurrency = node->defaultCurrency;
    if (defaultCurrency.empty() && !node->currencies.empty())
        defaultCurrency = node->currencies.front().id;
    // The id is part of the saved key, so renaming a currency in the configuration starts a new
    // balance and leaves the old one unread. The same holds for the items below.
    for (const Currency& currency : node->currencies)
        balances[currency.id] =
            Core::Data->GetProperty<std::int64_t>("Store_Currency_" + currency.id, currency.initialCount);
    for (const StoreItem& item : node->items) {
        // One counter serves both kinds of item: units in stock for a consumable, and 0 or 1 for
        // an item that is owned for good.
        items[item.itemID] = Core::Data->GetProperty<std::int32_t>("Store_Item_" + item.itemID, 0);
        if (auto binding = MakeBinding(item.bindingClassName)) {
            binding->Bind(item);
            bindings[item.itemID] = std::move(binding);
        } else if (!item.bindingClassName.empty()) {
            Log::ErrorFormat("Store item '{0}' names the unknown binding '{1}'", item.itemID, item.bindingClassName);
        }
    }
    // Set before the event, since a listener that buys something at once would be refused in any
    // state but idle.
    state = StoreState::Idle;
    StoreInitializationSuccess.Raise();
}

void StoreService::OnDeinitialize() {
    // Bindings are released while the catalogue can still be searched, as `Unbind` needs the item
    // itself.
    for (auto& [id, binding] : bindings)
        if (const StoreItem* item = GetStoreItem(id))
            binding->Unbind(*item);
    bindings.clear();
    balances.clear();
    items.clear();
    state = StoreState::NotInitialized;
}

// An unknown currency gives -1, so callers must test for a negative result before they calculate
// with it.
std::int64_t StoreService::GetCurrencyCount(const std::string& currencyID) const {
    const auto found = balances.find(currencyID);
    return found == balances.end() || !found->second ? -1 : found->second->Value();
}

// Every balance change ends here. The new value is stored and a save requested before the events
// are raised, so listeners that ask for the balance see the new one.
void StoreService::ChangeBalance(const std::string& currencyID, std::int64_t count) {
    const auto found = balances.find(currencyID);
    if (found == balances.end() || !found->second) {
        Log::ErrorFormat("Currency with identifier '{0}' not found", currencyID);
        return;
    }
    // A balance below zero is a charge that nobody could pay: whoever asks for one is refused.
    if (count < 0) {
        Log::ErrorFormat("The balance of '{0}' cannot become {1}: it stays {2}", currencyID, count,
                         found->second->Value());
        return;
    }
    const std::int64_t previous = found->second->Value();
    found->second->SetValue(count);
    Save();
    CurrencyCountChanged.Raise(currencyID, count);
    CurrencyCountChangedFrom.Raise(currencyID, count, previous);
}

void StoreService::SetCurrencyCount(const std::string& currencyID, std::int64_t count) {
    ChangeBalance(currencyID, count);
}

void StoreService::AddCurrency(const std::string& currencyID, std::int64_t amount) {
    const std::int64_t count = GetCurrencyCount(currencyID);
    // The -1 of an unknown currency must not enter the sum; that case goes on to `ChangeBalance`,
    // which logs it. A negative amount may be added, but not below zero: 50 plus -80 would be -30,
    // so the change is refused and 50 stays.
    ChangeBalance(currencyID, count < 0 ? amount : AddSaturated(count, amount));
}

bool StoreService::TryReduceCurrency(const std::string& currencyID, std::int64_t amount) {
    const std::int64_t count = GetCurrencyCount(currencyID);
    // A negative amount is refused because subtracting it would add money. Taking exactly the
    // whole balance is allowed: 100 less 100 leaves 0.
    if (count < 0 || amount < 0 || count < amount)
        return false;
    ChangeBalance(currencyID, count - amount);
    return true;
}

const Currency* StoreService::GetCurrency(const std::string& currencyID) const {
    if (!node)
        return nullptr;
    const auto found = std::ranges::find(node->currencies, currencyID, &Currency::id);
    return found == node->currencies.end() ? nullptr : &*found;
}

// The pointer leads into the configuration node's list and is not a copy. Null means that the id
// is unknown or that the service has no catalogue yet.
const StoreItem* StoreService::GetStoreItem(const std::string& itemID) const {
    if (!node)
        return nullptr;
    const auto found = std::ranges::find(node->items, itemID, &StoreItem::itemID);
    return found == node->items.end() ? nullptr : &*found;
}

const std::vector<StoreItem>& StoreService::GetAllItems() const {
    // A static empty list gives the returned reference something that outlives the call when there
    // is no catalogue.
    static const std::vector<StoreItem> none;
    return node ? node->items : none;
}

bool StoreService::IsItemPurchased(const std::string& itemID) const {
    const StoreItem* item = GetStoreItem(itemID);
    // Consumables are never reported as owned, however many units are in stock;
    // `GetConsumableCount` answers for those.
    if (!item || item->consumable)
        return false;
    const auto found = items.find(itemID);
    return found != items.end() && found->second && found->second->Value() > 0;
}

bool StoreService::IsItemUnlockDependent(const std::string& itemID, const std::string& dependencyItemID) const {
    const StoreItem* item = GetStoreItem(itemID);
    return item && std::ranges::find(item->dependentItems, dependencyItemID) != item->dependentItems.end();
}

bool StoreService::IsItemConsumable(const std::string& itemID) const {
    const StoreItem* item = GetStoreItem(itemID);
    return item && item->consumable;
}

std::int64_t StoreService::GetItemCurrencyCost(const std::string& itemID, const std::string& currencyID) const {
    const StoreItem* item = GetStoreItem(itemID);
    return item ? item->GetCurrencyCost(currencyID) : -1;
}

std::string StoreService::GetItemFormattedPrice(const std::string& itemID, const std::string& currencyID,
                                                PriceFormat format) const {
    const StoreItem* item = GetStoreItem(itemID);
    if (!item)
        return {};
    // An empty currency id selects the real-money price. The plug-in's own price wins, and the
    // catalogue's is used when the plug-in has none.
    if (currencyID.empty()) {
        // A raw price is the bare number, which a caller may parse; the formatted ones carry the currency.
        if (auto purchases = Core::GetService<InAppPurchasesService>())
            if (std::string price =
                    format == PriceFormat::Raw ? purchases->GetPrice(itemID) : purchases->GetFormattedPrice(itemID);
                !price.empty())
                return price;
        // The catalogue's own prices are in dollars; they show with the currency as the platform's would.
        if (item->realMoneyPrice.empty() || format == PriceFormat::Raw)
            return item->realMoneyPrice;
        // A catalogue price of 4.99 becomes "4.99 USD" by name and "$4.99" by symbol.
        return format == PriceFormat::Name ? item->realMoneyPrice + " USD" : "$" + item->realMoneyPrice;
    }
    const std::int64_t cost = item->GetCurrencyCost(currencyID);
    // Only a missing price gives empty text; a cost of 0 is a valid price and is printed.
    if (cost < 0)
        return {};
    if (format == PriceFormat::Raw)
        return fmt::format("{}", cost);
    const Currency* currency = GetCurrency(currencyID);
    // The name falls back in steps: the translated key, then the currency id if the currency is
    // unknown or its name turns out empty.
    std::string name = currency ? currency->nameLocaleKey : currencyID;
    if (currency && !name.empty() && Core::Localization)
        name = Core::Localization->GetString(name);
    if (name.empty())
        name = currencyID;
    return format == PriceFormat::Name ? fmt::format("{} {}", cost, name)
                                       : fmt::format("{}{}", cost, name.substr(0, 1));
}

// No value is returned both for an unknown item and for one without parameters. If a name occurs
// twice, the later value replaces the earlier one.
std::optional<std::map<std::string, std::string>> StoreService::GetItemParameters(const std::string& itemID) const {
    const StoreItem* item = GetStoreItem(itemID);
    if (!item || item->bindingParameters.empty())
        return std::nullopt;
    std::map<std::string, std::string> parameters;
    for (const BindingParameter& parameter : item->bindingParameters)
        parameters[parameter.name] = parameter.value;
    return parameters;
}

// Guards the changes to item counts, so that nothing is written before the saved values have been
// loaded. `what` is the verb put into the log message.
bool StoreService::DataReady(std::string_view what, const std::string& itemID) const {
    const std::string container = Core::Data ? Core::Data->DefaultContainerKey() : std::string();
    if (Core::Data && Core::Data->IsContainerInitialized(container))
        return true;
    Log::ErrorFormat("Cannot {0} item '{1}' until data container '{2}' is initialized.", what, itemID, container);
    return false;
}

void StoreService::Save() {
    // Does nothing while the data service is absent or not ready; the value already set in the
    // property stays.
    if (Core::Data && Core::Data->IsInitialized())
        Core::Data->Save(Core::Data->DefaultContainerKey());
}

// Items without a binding pass through silently. A permanent item gets here once, on its first
// unlock, and a consumable once for each unit consumed.
void StoreService::RunBinding(const StoreItem& item) {
    if (const auto found = bindings.find(item.itemID); found != bindings.end())
        found->second->ItemPurchased(item);
}

void StoreService::UnlockStoreItem(const std::string& itemID) {
    const StoreItem* item = GetStoreItem(itemID);
    if (!item) {
        Log::ErrorFormat("Item with identifier '{0}' not found", itemID);
        ItemPurchaseFail.Raise(itemID);
        return;
    }
    if (item->consumable) {
        Log::Error("Cannot Unlock consumable items. Use AddConsumableItems instead");
        ItemPurchaseFail.Raise(itemID);
        return;
    }
    if (!DataReady("unlock", itemID)) {
        ItemPurchaseFail.Raise(itemID);
        return;
    }
    // Unlocking an owned item again still reports success but skips the binding, so what it grants
    // is not granted twice.
    if (!IsItemPurchased(itemID)) {
        Log::InfoFormat("Unlock Store Item '{0}'", itemID);
        items[itemID]->SetValue(1);
        Save();
        RunBinding(*item);
    }
    ItemPurchaseSuccess.Raise(itemID);
}

bool StoreService::AddConsumableItems(const std::string& itemID, int count) {
    const StoreItem* item = GetStoreItem(itemID);
    // Stock is added without raising an event or running the binding: the purchase methods
    // announce success themselves, and the effect comes with `ConsumeItem`.
    if (!item || !item->consumable || count <= 0 || !DataReady("add", itemID))
        return false;
    auto& units = items[itemID];
    units->SetValue(static_cast<std::int32_t>(AddSaturated(units->Value(), count) & 0x7fffffff));
    Save();
    return true;
}

int StoreService::GetConsumableCount(const std::string& itemID) const {
    if (!IsItemConsumable(itemID))
        return 0;
    const auto found = items.find(itemID);
    return found != items.end() && found->second ? found->second->Value() : 0;
}

bool StoreService::ConsumeItem(const std::string& itemID, int count) {
    const StoreItem* item = GetStoreItem(itemID);
    // The stock is checked as a whole, so asking for 3 with 2 in stock takes none.
    if (!item || !item->consumable || count <= 0 || GetConsumableCount(itemID) < count || !DataReady("consume", itemID))
        return false;
    items[itemID]->SetValue(GetConsumableCount(itemID) - count);
    Save();
    // The reduced stock is stored before the effects run, so a binding or listener that looks at
    // the count sees what is left. Consuming 3 units runs the binding three times but raises
    // `ItemConsumed` once, with 3.
    for (int unit = 0; unit < count; ++unit)
        RunBinding(*item);
    ItemConsumed.Raise(itemID, count);
    return true;
}

bool StoreService::TryItemPurchaseForCurrency(const std::string& itemID, int amount) {
    const StoreItem* item = GetStoreItem(itemID);
    if (!item || amount <= 0 || item->costs.empty() || state != StoreState::Idle)
        return false;
    if (!item->consumable && IsItemPurchased(itemID))
        return false;
    // Every price is checked before anything is taken, so a refusal leaves all balances untouched.
    // A cost of 30 for 4 units needs 120, and a balance of 100 refuses it. An unknown currency
    // counts as -1 and fails even for a cost of 0.
    for (const CurrencyCost& cost : item->costs) {
        std::int64_t total = 0;
        if (cost.amount < 0 || __builtin_mul_overflow(cost.amount, std::int64_t(amount), &total) ||
            GetCurrencyCount(cost.currencyID) < total)
            return false;
    }
    if (!DataReady("purchase", itemID))
        return false;
    // Charging raises balance events; a listener that tries to buy something in response is turned
    // away because the state is no longer idle.
    state = StoreState::Purchasing;
    // The multiplication cannot overflow here, as the same product was tested in the loop above.
    for (const CurrencyCost& cost : item->costs)
        TryReduceCurrency(cost.currencyID, cost.amount * amount);
    // Idle again before delivery, so that a listener to the purchase's success may start the next
    // one.
    state = StoreState::Idle;
    if (item->consumable) {
        AddConsumableItems(itemID, amount);
        ItemPurchaseSuccess.Raise(itemID);
    } else {
        // Raises the success event itself, which is why only the consumable branch raises it here.
        UnlockStoreItem(itemID);
    }
    return true;
}

void StoreService::TryItemPurchaseForRealMoney(const std::string& itemID, std::function<void(bool)> callback) {
    const StoreItem* item = GetStoreItem(itemID);
    auto purchases = Core::GetService<InAppPurchasesService>();
    // A refused request raises no start event and leaves the state alone, so a purchase already
    // running is not disturbed.
    if (!item || state != StoreState::Idle || !purchases || !purchases->IsInitialized()) {
        Log::ErrorFormat("Cannot start the purchase of '{0}'", itemID);
        // Callers wait for the outcome, so it comes on a later frame like every other answer.
        auto report = std::make_shared<std::function<void()>>([this, itemID, callback] {
            ItemPurchaseFail.Raise(itemID);
            if (callback)
                callback(false);
        });
        if (Core::EngineHost)
            Core::EngineHost->InvokeAfterRealtime(report, 0);
        return;
    }
    // Stays set until the platform answers, which blocks currency purchases too in the meantime.
    // It is set before the event so that listeners cannot start a second purchase.
    state = StoreState::Purchasing;
    ItemPurchaseStart.Raise(itemID);
    // The answer may come much later, so the callback holds a reference it can test, not a bare
    // `this`.
    engine::Ref<StoreService> self(this);
    purchases->Purchase(itemID, item->consumable, [self, itemID, callback](bool success) {
        if (self)
            self->RealMoneyPurchaseEnded(itemID, success, callback);
    });
}

void StoreService::RealMoneyPurchaseEnded(const std::string& itemID, bool success,
                                          const std::function<void(bool)>& callback) {
    // Released first, because the events and the callback below may start another purchase.
    state = StoreState::Idle;
    // Looked up again by id, as a pointer from the start of the purchase need not be valid after
    // the wait. A paid item that the catalogue does not hold is reported as failed.
    const StoreItem* item = GetStoreItem(itemID);
    if (success && item && item->consumable) {
        // The unit is added even when it is consumed at once: with 2 in stock the count goes to 3
        // and back to 2, and the binding runs through the same path as any other consumption.
        AddConsumableItems(itemID, 1);
        if (item->AutoconsumeOnPurchase())
            ConsumeItem(itemID, 1);
        ItemPurchaseSuccess.Raise(itemID);
    } else if (success && item) {
        UnlockStoreItem(itemID);
    } else {
        ItemPurchaseFail.Raise(itemID);
    }
    // Called last, when the unlock has been stored and the events raised. A special offer relies
    // on this order: its contents are granted in this callback, after the item is owned.
    if (callback)
        callback(success && item);
}

} // namespace holdvane
