#pragma once

#include "engine/core/ref.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace engine {
template <class T>
class TypeBuilder;
}

namespace Velmoran::UI {

class Window;

/// Whether a call came from code or from the history moving windows about.
enum class CallType : std::int32_t { Manual = 0, History = 1 };
/// Who asked to enable or disable: code, the modal lock, or the history.
enum class EnableCallType : std::int32_t { Manual = 0, UiLock = 1, History = 2 };

/// The record that travels with one show, hide, enable or disable and collects its callbacks. It is shared by every
/// stage that the call passes, which may add callbacks or stop it; each list runs at most once.
class UICallArgs {
public:
    using Callback = std::function<void()>;

    virtual ~UICallArgs() = default;

    /// Aborts the call once: every later stage ignores it, and the failure callbacks run now.
    void Terminate();
    void OnSuccessCallback();
    void OnFailCallback();
    void AddSuccess(Callback callback) {
        if (callback)
            SuccessCallback.push_back(std::move(callback));
    }
    void AddFail(Callback callback) {
        if (callback)
            FailCallback.push_back(std::move(callback));
    }

    bool IsTerminated = false;
    std::vector<Callback> SuccessCallback;
    std::vector<Callback> FailCallback;
    /// The window whose action caused this call, for calls made by the history.
    engine::Ref<Window> CallSourceWindow;

private:
    bool wasTerminated = false;
};

class ShowHideCallArgs : public UICallArgs {
public:
    /// A show may interrupt a running hide of the same element (and a hide a show) instead of waiting in the queue.
    bool OverrideCall = true;
    /// Set by the element when the call was taken while it ran the opposite transition.
    bool CausedCallOverride = false;
    /// Jumps to the transition's end state.
    bool SkipTransition = false;
    /// Runs at once instead of through the request queue.
    bool SkipQueue = false;
    CallType callType = CallType::Manual;
};

class ShowCallArgs : public ShowHideCallArgs {
public:
    bool CallWillShow = false;
    /// Once shown, the window is all that the history holds.
    bool ClearHistoryWhenShown = false;
};

class HideCallArgs : public ShowHideCallArgs {
public:
    /// The window leaves the focus stack when its hide starts rather than when it ends.
    bool unfocusAtStart = false;
    /// The hide takes part in the history's bookkeeping and events; off for drops.
    bool TriggerHierarchyEvents = true;
};

class EnableCallArgs : public UICallArgs {
public:
    EnableCallType CallType = EnableCallType::Manual;
    /// Enables even while the modal lock is raised.
    bool OverrideHierarchyLock = false;
};

class DisableCallArgs : public UICallArgs {
public:
    EnableCallType CallType = EnableCallType::Manual;
};

using ShowArgs = std::shared_ptr<ShowCallArgs>;
using HideArgs = std::shared_ptr<HideCallArgs>;
using EnableArgs = std::shared_ptr<EnableCallArgs>;
using DisableArgs = std::shared_ptr<DisableCallArgs>;

void Describe(engine::TypeBuilder<CallType>& type);
void Describe(engine::TypeBuilder<EnableCallType>& type);

} // namespace Velmoran::UI
