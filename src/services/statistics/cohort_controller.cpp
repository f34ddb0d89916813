#include "services/statistics/cohort_controller.h"

#include "data/service/data_service_interface.h"
#include "framework/core/core.h"
#include "store/store_service_interface.h"

#include <charconv>

namespace holdvane::Cohort {

namespace {

constexpr const char* MoneySpendKey = "moneySpend";
constexpr const char* LastCohortKey = "lastCohortType";

std::shared_ptr<Velmoran::IStoreService> StoreService() {
    return Velmoran::Core::Store;
}

/// The item's real-money price in the store's raw units; none for an item without one, or one that does not parse.
std::optional<float> RawPrice(const Velmoran::IStoreService& store, const std::string& itemId) {
    const std::string text = store.GetItemFormattedPrice(itemId, "", Velmoran::PriceFormat::Raw);
    float value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

} // namespace

CohortController::CohortType CohortController::CohortOf(float moneySpent) {
    if (moneySpent <= 0)
        return CohortType::Fish;
    if (moneySpent <= 5.0f)
        return CohortType::Dolphin;
    return CohortType::Whale;
}

void CohortController::Initialize() {
    if (DelayInit())
        return;
    if (const auto store = StoreService())
        store->ItemPurchaseSuccess.Add(this, &CohortController::StoreOnItemPurchaseSuccess);
    if (LastCohortType() == -1)
        GetTotalMoneySpend();
    UpdateCohortType();
    SetIsInitialized(true);
}

// The data service answers no property when there is none, or when the key holds a value of another type; the
// registry reports the clash. Reading then gives the default, and writing leaves the stored value as it is.

float CohortController::MoneySpent() const {
    const auto& data = Velmoran::Core::Data;
    const auto property = data ? data->GetProperty<float>(MoneySpendKey, 0.f) : nullptr;
    return property ? property->Value() : 0.f;
}

int CohortController::LastCohortType() const {
    const auto& data = Velmoran::Core::Data;
    const auto property = data ? data->GetProperty<int>(LastCohortKey, -1) : nullptr;
    return property ? property->Value() : -1;
}

void CohortController::SetMoneySpent(float value) {
    const auto& data = Velmoran::Core::Data;
    if (const auto property = data ? data->GetProperty<float>(MoneySpendKey, 0.f) : nullptr) {
        property->SetValue(value);
        data->SaveProperty(MoneySpendKey);
    }
}

void CohortController::SetLastCohortType(int value) {
    const auto& data = Velmoran::Core::Data;
    if (const auto property = data ? data->GetProperty<int>(LastCohortKey, -1) : nullptr) {
        property->SetValue(value);
        data->SaveProperty(LastCohortKey);
    }
}

void CohortController::GetTotalMoneySpend() {
    float total = 0;
    if (const auto store = StoreService())
        for (const std::string& itemID : store->GetAllItemIDs())
            if (store->IsItemPurchasedForRealMoney(itemID))
                if (const auto price = RawPrice(*store, itemID))
                    total += *price;
    SetMoneySpent(total);
}

void CohortController::StoreOnItemPurchaseSuccess(const std::string& itemId) {
    const auto store = StoreService();
    if (!store)
        return;
    // A consumable used up on purchase never shows as purchased: its purchase counts all the same.
    const auto* item = store->GetStoreItem(itemId);
    const bool consumedAtOnce = item && item->IsInapp() && item->AutoconsumeOnPurchase();
    if (!store->IsItemPurchasedForRealMoney(itemId) && !consumedAtOnce)
        return;
    if (const auto price = RawPrice(*store, itemId))
        SetMoneySpent(MoneySpent() + *price);
    UpdateCohortType();
}

CohortController::Decision CohortController::Decide(float moneySpent, int storedCohort, CohortType current) {
    const CohortType cohort = CohortOf(moneySpent);
    if (static_cast<int>(cohort) == storedCohort)
        return {cohort, std::nullopt};
    if (static_cast<int>(cohort) > storedCohort)
        return {cohort, static_cast<int>(cohort)};
    // Spending never falls; a lower cohort means the stored one is ahead of this run's, which is kept and stored.
    return {current, static_cast<int>(current)};
}

void CohortController::UpdateCohortType() {
    const Decision decision = Decide(MoneySpent(), LastCohortType(), currentCohortType);
    currentCohortType = decision.current;
    if (decision.store)
        SetLastCohortType(*decision.store);
}

} // namespace holdvane::Cohort
