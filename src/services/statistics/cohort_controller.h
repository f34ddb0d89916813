#pragma once

#include "foundation/modules/delayed_core_module.h"

#include <memory>
#include <optional>
#include <string>

namespace holdvane::Cohort {

/// Sorts the player into a spending cohort by the real money spent in the store.
class CohortController : public Velmoran::DelayedCoreModule {
public:
    enum class CohortType { None = -1, Fish = 0, Dolphin = 1, Whale = 2 };

    void Initialize() override;
    CohortType CurrentCohortType() const { return currentCohortType; }
    /// Fish up to nothing spent, Dolphin up to 5, Whale above.
    static CohortType CohortOf(float moneySpent);

    /// The run's cohort after a change of the money spent, and what to store as the last cohort (none: unchanged).
    struct Decision {
        CohortType current;
        std::optional<int> store;
    };
    static Decision Decide(float moneySpent, int storedCohort, CohortType current);

    float MoneySpent() const;
    int LastCohortType() const;
    void GetTotalMoneySpend();
    void StoreOnItemPurchaseSuccess(const std::string& itemId);
    void UpdateCohortType();

    static void Describe(engine::TypeBuilder<CohortController>& type);

private:
    void SetMoneySpent(float value);
    void SetLastCohortType(int value);

    CohortType currentCohortType = CohortType::Fish;
};

} // namespace holdvane::Cohort
