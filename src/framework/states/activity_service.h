#pragma once

#include "framework/config/config_node.h"
#include "framework/core/service_interfaces.h"
#include "framework/util/semaphore.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Velmoran {

namespace States {
class State;
}
namespace UI {
class Window;
}

/// Settings of the activity service: the node "activityConfig".
class ActivityConfig : public Config::ConfigNode {
public:
    static constexpr std::string_view ConfigKey = "activityConfig";
    static constexpr std::string_view DefaultNodeFileName = "Activity Config Node";

    std::string Key() const override { return std::string(ConfigKey); }

    /// The sub-state record of the activity state.
    std::string activityStateKey = "activity";

    static void Describe(engine::TypeBuilder<ActivityConfig>& type);
};

/// Counted activities that block input: the first `Enter` puts the activity sub-state on top of the state stack and
/// shows the activity window, the matching last `Exit` hides it and leaves the state. An activity survives state
/// switches: the switch drops the sub-state, and it is entered again once the switch is over.
class ActivityService : public IActivityService, public AsyncCoreService {
public:
    using Callback = std::function<void(bool)>;

    bool IsEntered() const { return entered && entered->IsLocked(); }
    /// The callback hears true once the activity is shown; later entries hear at once, or with the first.
    void Enter(bool withTransition = true, Callback callback = {});
    void Enter(Callback callback) { Enter(true, std::move(callback)); }
    /// The callback hears the result when the last exit has completed.
    void Exit(bool withTransition = true, Callback callback = {});
    void Exit(Callback callback) { Exit(true, std::move(callback)); }

    static void Describe(engine::TypeBuilder<ActivityService>& type);

protected:
    void OnInitialize(std::function<void(bool)> done) override;
    void OnDeinitialize(std::function<void()> done) override;

private:
    void EnterActivityState();
    void OnStateMachineStarted();
    void OnActiveStateChanged(States::State* previous, States::State* current);
    void ActivityStateBecameActive(States::State* state);
    void OnActivityStateExited();
    void HideWindowAndLeaveState(bool withTransition);
    void ShowWindow(std::function<void()> success, std::function<void()> failure);
    void HideWindow(bool withTransition, std::function<void()> success, std::function<void()> failure);
    void OnShowCancelled();
    /// The UI service's predefined activity window; null without one.
    static UI::Window* ActivityWindow();
    void FinishEntering(bool result);
    void CallExitCallbacks(bool result);

    std::shared_ptr<ActivityConfig> config;
    engine::Ref<States::State> activityState;
    std::vector<Callback> enterCallback;
    bool enterWithTransition = true;
    std::vector<Callback> exitCallback;
    bool isAwaitingStateTransition = false;
    bool isAwaitingStateMachineStartup = false;
    bool isAwaitingStateTransitionDuringExit = false;
    bool lastExitStateWithTransition = true;
    bool wasActivityStateAborted = false;
    std::unique_ptr<Semaphore> entered;
    bool isEntering = false;
};

} // namespace Velmoran
