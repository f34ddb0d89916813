#pragma once

#include "framework/states/state.h"

#include <functional>

namespace Velmoran {

/// The sub-state that sits on top of the stack while an activity blocks input. It refuses the back key.
class ActivitySubstate : public States::SubState {
public:
    void BecameActive(States::State* previousActiveState) override;
    void ProcessBackRequest() override;

    /// Shortcuts to `Core::Activity` that do nothing without it: `success` hears a true result, `cancel` a false one.
    static void Enter(bool withTransition = true, std::function<void()> success = {},
                      std::function<void()> cancel = {});
    static void Exit(bool withTransition = true, std::function<void()> success = {}, std::function<void()> cancel = {});

    static void Describe(engine::TypeBuilder<ActivitySubstate>& type);
};

} // namespace Velmoran
