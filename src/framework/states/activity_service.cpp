/*
 * Keeps an activity window and a state of the state machine in step with a count of entries: the
 * first entry brings them up and the last exit takes them down. An entry asks for the state, whose
 * activation then shows the window; without a state service the window is shown directly. While
 * the state machine is not started or is switching, flags hold the request until one of its events
 * picks it up again. An exit hides the window first and leaves the state once that has ended.
 * Callers' callbacks wait in two lists, which are emptied as a whole when an entry or exit is
 * settled.
 */
#include "framework/states/activity_service.h"

#include "engine/reflect/type_builder.h"
#include "framework/config/config.h"
#include "framework/core/core.h"
#include "framework/logging/log.h"
#include "framework/states/state_service.h"
#include "ui/pools/predefined_windows.h"
#include "ui/service/ui_service.h"

#include <stdexcept>

namespace Velmoran {

namespace {

// Takes the list by value, and callers swap the member out for it, so a callback may call `Enter`
// or `Exit` and add to the member without disturbing this loop. Empty callbacks are stored as well
// and skipped here.
void CallAll(std::vector<ActivityService::Callback> callbacks, bool result) {
    for (const auto& callback : callbacks)
        if (callback)
            callback(result);
}

} // namespace

void ActivityConfig::Describe(engine::TypeBuilder<ActivityConfig>& type) {
    type.Base<Config::ConfigNode>();
    type.Field("activityStateKey", &ActivityConfig::activityStateKey);
}

void ActivityService::Describe(engine::TypeBuilder<ActivityService>& type) {
    type.Base<IActivityService, AsyncCoreService>();
    type.Attribute(RequiredServices{});
    // `OnInitialize` looks up the state service once to subscribe; run earlier, it would find none
    // and miss its events.
    type.Attribute(InitializeAfterServices{
        {"Velmoran.ILoggerConfiguratorService", "Velmoran.IStateService", "Velmoran.IUIService"}});
}

void ActivityService::OnInitialize(std::function<void(bool)> done) {
    if (Core::Config)
        config = Core::Config->GetConfigNode<ActivityConfig>(ActivityConfig::ConfigKey);
    // The state handling reads `config` without a null test, so a default one stands in when no
    // node is found.
    if (!config)
        config = std::make_shared<ActivityConfig>();
    // Made before the subscriptions below, whose handlers use it.
    entered = std::make_unique<Semaphore>();
    if (const auto states = States::StateService::Current()) {
        states->ActiveStateChanged.Add(this, &ActivityService::OnActiveStateChanged);
        states->StartSucceeded.Add(this, &ActivityService::OnStateMachineStarted);
    }
    if (Core::Plugins) {
        ISystem& system = Core::Plugins->System();
        // A touch lock counts as an entry like any other, so each disable needs its matching
        // enable before the activity can end.
        system.DisableAllTouches.Add(this, [this] { Enter(); });
        system.EnableAllTouches.Add(this, [this] { Exit(); });
    }
    done(true);
}

void ActivityService::OnDeinitialize(std::function<void()> done) {
    if (const auto states = States::StateService::Current()) {
        states->ActiveStateChanged.RemoveAll(this);
        states->StartSucceeded.RemoveAll(this);
    }
    // Still held if the activity is running; its handler captures this service and has to go too.
    if (activityState)
        activityState->Exited.RemoveAll(this);
    if (Core::Plugins) {
        ISystem& system = Core::Plugins->System();
        system.DisableAllTouches.RemoveAll(this);
        system.EnableAllTouches.RemoveAll(this);
    }
    done();
}

void ActivityService::Enter(bool withTransition, Callback callback) {
    Log::Info("Activity Enter");
    enterWithTransition = withTransition;
    // Raised ahead of all branches, so that every call to `Enter` needs one `Exit`, whichever way
    // it is answered.
    entered->Raise();
    // Enter, an exit held back by a state switch, and enter again take the count through 1, 0 and
    // 1. Nothing had been hidden yet, so the new caller gets true at once and the waiting exits
    // get false.
    if (isAwaitingStateTransitionDuringExit) {
        // The pending exit is cancelled by this entry, so the activity simply goes on.
        isAwaitingStateTransitionDuringExit = false;
        CallExitCallbacks(false);
        if (callback)
            callback(true);
        return;
    }
    // Somebody else holds the activity already. While the window is still coming up the callback
    // joins the queue; afterwards it is answered at once.
    if (entered->Value() >= 2) {
        Log::InfoFormat("Activity was already entered. Raising entered state to '{0}'", entered->Value());
        if (isEntering)
            enterCallback.push_back(std::move(callback));
        else if (callback)
            callback(true);
        return;
    }
    // Has to be set before the state is asked for: `OnActiveStateChanged` takes the state as the
    // activity's own just while this is true.
    isEntering = true;
    enterCallback.push_back(std::move(callback));
    if (States::StateService::Current())
        EnterActivityState();
    else
        ShowWindow([this] { FinishEntering(true); }, [this] { OnShowCancelled(); });
}

// Goes on only if the state machine can switch now. Otherwise it sets the flag for the event to
// wait for and returns, leaving the callbacks queued.
void ActivityService::EnterActivityState() {
    const auto states = States::StateService::Current();
    if (!states)
        return;
    if (states->IsShuttingDown()) {
        Log::Warning("Activity attempting to enter activity state while state machine is shutting down. This is a "
                     "prohibited action.");
        isAwaitingStateMachineStartup = true;
        return;
    }
    if (!states->IsStarted()) {
        Log::Info("Activity awaiting for state machine startup.");
        isAwaitingStateMachineStartup = true;
        return;
    }
    if (states->IsSwitchingState()) {
        Log::Info("Activity awaiting for end of state transition.");
        isAwaitingStateTransition = true;
        return;
    }
    if (config->activityStateKey.empty()) {
        Log::Error("Activity State in activity config is not configured. Check ActivityConfig.");
        return;
    }
    Log::InfoFormat("Enter ActivityState '{0}'", config->activityStateKey);
    // The result does not come back here but through `OnActiveStateChanged`.
    states->EnterState(config->activityStateKey);
}

void ActivityService::OnStateMachineStarted() {
    if (!isAwaitingStateMachineStartup)
        return;
    // Cleared before the retry, which may set this or the other waiting flag again.
    isAwaitingStateMachineStartup = false;
    EnterActivityState();
}

void ActivityService::OnActiveStateChanged(States::State* previous, States::State* current) {
    const auto states = States::StateService::Current();
    // A change reported in the middle of a switch is passed over; the work waits for one reported
    // after the switch has ended.
    if (!states || states->IsSwitchingState() || Core::IsDeinitializing())
        return;
    if (isAwaitingStateTransition) {
        isAwaitingStateTransition = false;
        if (wasActivityStateAborted) {
            wasActivityStateAborted = false;
            // Back at once: the switch hid it without a transition, and the activity never ended for the player.
            if (UI::Window* window = ActivityWindow(); window && !window->IsVisible())
                window->ShowWithoutTransition({}, {});
        }
        // The entry runs again, so that the state it makes active is taken as the activity's own and is left by
        // the last exit.
        isEntering = true;
        // The activity's state may not be active yet. When it is, the next change event passes
        // this block and reaches the comparison below.
        EnterActivityState();
        return;
    }
    if (current && isEntering && current->Identifier == config->activityStateKey) {
        Log::InfoFormat("ActivityState became active over '{0}'",
                        previous ? previous->Identifier : std::string("null"));
        ActivityStateBecameActive(current);
    }
}

void ActivityService::ActivityStateBecameActive(States::State* state) {
    // Nobody holds the activity and no exit is waiting, so the state was not reached through
    // `Enter` and is left alone.
    if (entered->IsUnlocked() && !isAwaitingStateTransitionDuringExit) {
        Log::Warning("Activity State became active without use of Core.Activity service. This is not "
                     "recommended.Use 'Core.Activity.Enter' instead of manipulating ActivityState yourself.");
        return;
    }
    // Stored and subscribed once, so that one exit of the state calls the handler once.
    if (!activityState) {
        activityState = state;
        state->Exited.Add(this, [this] { OnActivityStateExited(); });
    }
    // The last exit came while the state was still being switched to. It is carried out now, with
    // the transition that exit asked for.
    if (isAwaitingStateTransitionDuringExit) {
        isAwaitingStateTransition = false;
        isEntering = false;
        HideWindowAndLeaveState(lastExitStateWithTransition);
        return;
    }
    ShowWindow([this] { FinishEntering(true); },
               [this] {
                   // The service clears `activityState` before it hides the window itself, so a
                   // show cancelled by its own hide stops here and is not reported as
                   // interference.
                   if (!activityState)
                       return;
                   OnShowCancelled();
                   const engine::Ref<States::State> state = std::exchange(activityState, {});
                   if (const auto states = States::StateService::Current(); states && state)
                       states->ExitState(&*state);
               });
}

// Handles a state that was left from outside. `HideWindowAndLeaveState` unsubscribes first, so the
// exits it makes do not come here.
void ActivityService::OnActivityStateExited() {
    if (activityState)
        activityState->Exited.RemoveAll(this);
    activityState = {};
    if (entered->IsLocked()) {
        Log::Info("ActivityState exited. It will be resumed once next state is loaded.");
        // The first flag has the window shown again, the second has the state entered again. Both
        // are read by `OnActiveStateChanged` after the switch.
        wasActivityStateAborted = true;
        isAwaitingStateTransition = true;
        HideWindow(false, {}, {});
    }
}

void ActivityService::Exit(bool withTransition, Callback callback) {
    Log::Info("Activity Exit");
    // Queued before anything can return, so that every path answers through `CallExitCallbacks`.
    exitCallback.push_back(std::move(callback));
    // Read before the release, which changes the count.
    const bool wasEntered = entered->IsLocked();
    std::string failure;
    try {
        entered->Release();
    } catch (const std::exception& error) {
        failure = error.what();
    }
    if (!wasEntered) {
        // With the exceptions switch off the release only logs; an exit without entry fails either way.
        CallExitCallbacks(false);
        Log::ErrorFormat("Trying to exit Activity when it was not entered.\n {0}",
                         failure.empty() ? "Semaphore exception: Value is 0 when trying to release" : failure);
        return;
    }
    // With two holders the first exit takes the count from 2 to 1 and returns. Its callback stays
    // queued and is answered together with that of the last exit.
    if (entered->IsLocked()) {
        Log::InfoFormat("Activity entered state released. Current entered state is '{0}'", entered->Value());
        return;
    }
    lastExitStateWithTransition = withTransition;
    // The entry was still waiting for the state machine, so it is simply dropped: callers waiting
    // to enter get false, those exiting get true.
    if (isAwaitingStateMachineStartup || isAwaitingStateTransition) {
        Log::Info(isAwaitingStateMachineStartup ? "Exit Activity during state during state machine startup wait"
                                                : "Exit Activity during state transition wait");
        isAwaitingStateMachineStartup = false;
        isAwaitingStateTransition = false;
        if (isEntering)
            FinishEntering(false);
        CallExitCallbacks(true);
        return;
    }
    if (activityState) {
        HideWindowAndLeaveState(withTransition);
        return;
    }
    // No state is held, but the running switch may be the one to the activity's state. Leaving now
    // would miss it, so `ActivityStateBecameActive` finishes the exit.
    if (const auto states = States::StateService::Current(); states && states->IsSwitchingState()) {
        isAwaitingStateTransitionDuringExit = true;
        return;
    }
    HideWindowAndLeaveState(withTransition);
}

void ActivityService::HideWindowAndLeaveState(bool withTransition) {
    // The member is emptied at once, and the handlers below keep their own reference for the time
    // the hide takes. Unsubscribing keeps `ExitState` from being taken for an interruption.
    const engine::Ref<States::State> state = std::exchange(activityState, {});
    if (state)
        state->Exited.RemoveAll(this);
    HideWindow(
        withTransition,
        [this, state] {
            Log::InfoFormat("Hide Activity Window Success. Leaving ActivityState '{0}'",
                            state ? state->Identifier : std::string("null"));
            if (const auto states = States::StateService::Current(); states && state)
                states->ExitState(&*state);
            CallExitCallbacks(true);
        },
        [this, state] {
            Log::Info("Hide Activity Window Fail.");
            // A new entry may have interrupted the hide. The count is then above 0 and the state
            // stays active; with no holder left it is left even though the hide failed.
            if (entered->IsUnlocked() && state) {
                Log::Info("Leaving ActivityState on exit cancel");
                if (const auto states = States::StateService::Current())
                    states->ExitState(&*state);
            }
            CallExitCallbacks(false);
        });
}

void ActivityService::ShowWindow(std::function<void()> success, std::function<void()> failure) {
    UI::Window* window = ActivityWindow();
    // A window that is up already needs no show: asking it would refuse the call and fail the activity.
    if (!window || window->IsVisible()) {
        Log::Info("Activity cannot show ActivityWindow. Reporting successful show anyways.");
        if (success)
            success();
        return;
    }
    Log::Info("Activity show ActivityWindow");
    // Holds the choice of the latest `Enter`, including one that just raised the count. The
    // qualified call runs `UIElement`'s own version, whatever `Window` declares.
    if (enterWithTransition)
        window->UIElement::Show(std::move(success), std::move(failure));
    else
        window->ShowWithoutTransition(std::move(success), std::move(failure));
}

void ActivityService::HideWindow(bool withTransition, std::function<void()> success, std::function<void()> failure) {
    UI::Window* window = ActivityWindow();
    // A missing window counts as hidden, so the exit still goes on to leave the state. Unlike
    // `ShowWindow`, this does not ask whether the window is visible.
    if (!window) {
        Log::Info("Activity cannot hide ActivityWindow. Reporting successful hide anyways.");
        if (success)
            success();
        return;
    }
    Log::Info("Activity hide ActivityWindow");
    if (withTransition)
        window->UIElement::Hide(std::move(success), std::move(failure));
    else
        window->HideWithoutTransition(std::move(success), std::move(failure));
}

// Looked up on each use and not kept, so callers must allow for null when there is no UI service.
UI::Window* ActivityService::ActivityWindow() {
    UI::UIService* ui = UI::UIService::Current();
    return ui ? ui->PredefinedWindows().ActivityWindow() : nullptr;
}

void ActivityService::OnShowCancelled() {
    // With no holder left a cancelled show is expected, as the exit hides the window.
    if (entered->IsUnlocked())
        return;
    Log::Error("Something is interfering with ActivityWindow while Activity is using it. This should never happen!");
    FinishEntering(false);
}

void ActivityService::FinishEntering(bool result) {
    // Cleared before the callbacks run, so that one calling `Enter` again is answered at once
    // instead of being queued with no show under way.
    isEntering = false;
    Log::InfoFormat("Activity finish entering with result '{0}'", result ? "True" : "False");
    CallAll(std::exchange(enterCallback, {}), result);
}

void ActivityService::CallExitCallbacks(bool result) {
    Log::InfoFormat("Activity call exit callback with result '{0}'", result ? "True" : "False");
    CallAll(std::exchange(exitCallback, {}), result);
}

} // namespace Velmoran
