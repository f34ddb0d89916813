#pragma once

#include "framework/states/state.h"

namespace Velmoran {

/// The sub-state that sits on top of the stack while an activity blocks input. It refuses the back key.
class ActivitySubstate : public States::SubState {
public:
    void BecameActive(States::State* previousActiveState) override;
    void ProcessBackRequest() override;

    static void Describe(engine::TypeBuilder<ActivitySubstate>& type);
};

} // namespace Velmoran
