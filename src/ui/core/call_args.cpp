#include "ui/core/call_args.h"

#include "engine/reflect/type_builder.h"
#include "ui/core/window.h"

namespace Velmoran::UI {

namespace {
// A callback may add callbacks or end the call again, so each list is taken before it runs.
void RunOnce(std::vector<UICallArgs::Callback>& callbacks) {
    for (const UICallArgs::Callback& callback : std::exchange(callbacks, {}))
        callback();
}
} // namespace

void UICallArgs::Terminate() {
    if (wasTerminated)
        return;
    wasTerminated = true;
    IsTerminated = true;
    OnFailCallback();
}

void UICallArgs::OnSuccessCallback() {
    RunOnce(SuccessCallback);
}

void UICallArgs::OnFailCallback() {
    RunOnce(FailCallback);
}

void Describe(engine::TypeBuilder<CallType>& type) {
    type.Value("Manual", CallType::Manual).Value("History", CallType::History);
}

void Describe(engine::TypeBuilder<EnableCallType>& type) {
    type.Value("Manual", EnableCallType::Manual)
        .Value("UiLock", EnableCallType::UiLock)
        .Value("History", EnableCallType::History);
}

} // namespace Velmoran::UI
