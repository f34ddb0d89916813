#pragma once

#include "foundation/util/compare_operators.h"
#include "level/scripting/custom_element.h"

namespace holdvane {

enum class TriggerActionType : std::int32_t { None = 0, Apply = 1, Clear = 2 };

/// Reacts to the health of the cars: at every reported change it compares the health fraction with a threshold
/// and applies, clears or does nothing by the outcome. With `autoStop` it listens only until its first reaction.
class PlayerHealthTrigger : public CustomTrigger {
public:
    void InitTrigger() override;
    void ClearTrigger() override;

    float initDelay = 0;  ///< s
    float clearDelay = 0; ///< s
    float threshold = 0;  ///< health fraction, 0 to 1
    bool autoStop = true;
    Velmoran::CompareOperatorType compareType = Velmoran::CompareOperatorType::GreaterEqual;
    TriggerActionType successCompare = TriggerActionType::None;
    TriggerActionType failCompare = TriggerActionType::None;

    static void Describe(engine::TypeBuilder<PlayerHealthTrigger>& type);

private:
    void HealthChanged(int carID, float health);

    Velmoran::CompareOperators::Comparer comparer = nullptr;
};

void Describe(engine::TypeBuilder<TriggerActionType>& type);

} // namespace holdvane
