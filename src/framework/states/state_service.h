#pragma once

#include "engine/core/event.h"
#include "engine/core/ordered_map.h"
#include "engine/core/routine.h"
#include "engine/reflect/type_builder.h"
#include "framework/core/service_interfaces.h"
#include "framework/logging/log.h"
#include "framework/states/operations_progress_tracker.h"
#include "framework/states/state.h"
#include "framework/states/states_config.h"
#include "framework/util/semaphore.h"

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <type_traits>
#include <vector>

namespace Velmoran::UI {
class Window;
}

namespace Velmoran::States {

/// A scene that states hold: it stays loaded while anyone holds it. Entries are never removed.
struct SceneLoadData {
    static constexpr int DefaultPriority = 100;

    std::string name;
    /// The number of holders.
    std::shared_ptr<Semaphore> semaphore = std::make_shared<Semaphore>();
    /// Scenes load in ascending order of this.
    int lastAssignedPriority = DefaultPriority;

    void ResetPriority() { lastAssignedPriority = DefaultPriority; }
};

/// How a switch treats the loading window.
enum class LoadingWindowBehaviour : std::int32_t {
    Default = 0, ///< The new state's record decides.
    ForceShow = 1,
    ForceDontShow = 2,
};

/// (previous active state, new active state); either may be null.
using StateSwitchAction = engine::Event<State*, State*>;

/// The app's state machine: a stack with one full state at the bottom and any number of sub-states above it. A
/// switch of the full state is a routine on the engine host that unloads the old state, swaps the scenes that the
/// two require, loads the new one with the sub-states it preloads, and activates it; a second switch is refused
/// while one runs. Scenes are counted by holders, so that scenes shared by the old and the new state stay loaded.
class StateService : public IStateService, public AsyncCoreService {
public:
    using StateCallback = std::function<void(State*)>;

    StateService();
    ~StateService() override;

    /// The framework's state machine, `Core::States`, when it is of this class; null before it is made, after it is
    /// dropped, and when another implementation is configured.
    static std::shared_ptr<StateService> Current();

    State* Active() const { return active.get(); }
    /// The full state last made current, never a sub-state.
    State* CurrentState() const { return currentState.get(); }
    const std::vector<std::shared_ptr<State>>& StateStack() const { return stateStack; }
    bool IsStarted() const { return isStarted; }
    bool IsShuttingDown() const { return isShuttingDown; }
    /// While a switch or a sub-state entry runs.
    bool IsSwitchingState() const { return isSwitchingState; }
    /// 0 to 1 over the running operations; 0 while idle.
    float Progress() const { return progressTracker ? progressTracker->Progress() : 0.f; }
    const ConfigReader& Reader() const { return *configReader; }

    engine::Event<> StartSucceeded;
    StateSwitchAction ActiveStateWillChange;
    StateSwitchAction ActiveStateChanged;
    /// After a scene update that loaded at least one scene.
    engine::Event<> ScenesWereUpdated;
    /// A state's or sub-state's load routine has finished; memory is freed after this.
    engine::Event<> StateWasLoaded;
    engine::Event<float> ProgressChangedTo;
    engine::Event<> OperationCompleted;

    void Run() { StartUp(); }
    void StartUp() override;

    /// A sub-state when the key names one (the callback runs when it leaves), else a switch of the full state.
    void EnterState(std::string_view stateIdentifier, StateCallback enterStateCallback = {},
                    LoadingWindowBehaviour behaviour = LoadingWindowBehaviour::Default);
    /// Returns at once; the switch runs as a routine and calls back with the new state once it is active.
    void SwitchState(std::string_view stateIdentifier, StateCallback enterStateCallback = {},
                     LoadingWindowBehaviour behaviour = LoadingWindowBehaviour::Default);
    /// The same by class: the first record that names `T` gives the key. The object, or null when it was refused.
    template <class T>
    T* EnterState(StateCallback enterStateCallback = {},
                  LoadingWindowBehaviour behaviour = LoadingWindowBehaviour::Default) {
        if constexpr (std::is_base_of_v<SubState, T>)
            return dynamic_cast<T*>(
                EnterSubstateOfType(engine::TypeOf<T>(), WhenLeaving(std::move(enterStateCallback))));
        else
            return SwitchState<T>(std::move(enterStateCallback), behaviour);
    }
    template <class T>
    T* SwitchState(StateCallback enterStateCallback = {},
                   LoadingWindowBehaviour behaviour = LoadingWindowBehaviour::Default) {
        return dynamic_cast<T*>(SwitchStateOfType(engine::TypeOf<T>(), std::move(enterStateCallback), behaviour,
                                                  [](State& state) { return dynamic_cast<T*>(&state) != nullptr; }));
    }
    template <class T>
    T* EnterSubstate(std::function<void(SubState*)> leaveSubstateCallback = {}) {
        return dynamic_cast<T*>(EnterSubstateOfType(engine::TypeOf<T>(), std::move(leaveSubstateCallback)));
    }
    /// The callback runs when that sub-state leaves. The sub-state, or null when it was refused.
    State* EnterSubstate(std::string_view stateKey, std::function<void(SubState*)> leaveSubstateCallback = {});
    /// Drops a loaded sub-state and releases its scenes; it stays on the stack.
    void UnloadSubstate(std::string_view key);
    void UnloadSubstate(State* subState);
    /// The active state leaves and comes back, with its scenes released and updated in between.
    void ReloadCurrentState(LoadingWindowBehaviour behaviour = LoadingWindowBehaviour::Default,
                            StateCallback callback = {});
    void ProcessBackRequest() override;
    /// Unloads everything and stops the machine; the callback is required.
    void ShutDown(std::function<void()> callback) override;
    void Shutdown(std::function<void()> callback) { ShutDown(std::move(callback)); }
    /// Leaves the top entry: a sub-state is taken off, a full state is switched to again, the last one gives idle.
    void ExitCurrentState();
    /// Leaves the top entry when it is the one named; an error for any other.
    void ExitState(std::string_view identifier);
    void ExitState(const State* state);
    template <class T>
    void ExitState();

    /// Takes a leaving sub-state off the stack and reactivates the entry below. Called by `SubState::Leave`.
    void FinalizeSubstate(SubState& subState);

    // Scene bookkeeping.

    /// Holds each listed scene once more; the first of the list loads first.
    void LockScenes(std::span<const std::string> scenes);
    void ReleaseScenes(std::span<const std::string> scenes);
    /// Unloads the held scenes that nobody holds any more, then loads additively those held and not loaded.
    engine::Routine UpdateScenes(bool releaseMemoryAfterUnloading, std::optional<std::string> sceneNameToActivate);
    /// Holds a list (when given) and runs a scene update that activates its scene at `activeSceneIndex`.
    engine::Routine LoadNewScenes(std::optional<std::vector<std::string>> scenes, int activeSceneIndex);
    engine::Routine TryFreeMemory();
    /// The UI service's predefined loading window; null without one.
    static engine::Ref<UI::Window> LoadingWindow();
    const engine::OrderedMap<std::string, SceneLoadData>& RequiredScenes() const { return requiredScenes; }

    static void Describe(engine::TypeBuilder<StateService>& type);

protected:
    void OnInitialize(std::function<void(bool)> done) override;
    void OnDeinitialize(std::function<void()> done) override;

private:
    State* SwitchStateOfType(const engine::TypeInfo& type, StateCallback callback, LoadingWindowBehaviour behaviour,
                             bool (*fits)(State&));
    State* EnterSubstateOfType(const engine::TypeInfo& type, std::function<void(SubState*)> leaveSubstateCallback);
    static std::function<void(SubState*)> WhenLeaving(StateCallback callback);
    std::shared_ptr<State> GetStateInstance(std::string_view key, bool isSubstate);
    static std::string LookupKey(const State& state);
    void SwitchToIdleState(StateCallback callback);
    void StartRoutine(engine::Routine routine);

    engine::Routine ProcessStateSwitch(std::shared_ptr<State> newState, StateData record, bool releaseScenes,
                                       StateCallback completion, LoadingWindowBehaviour behaviour);
    engine::Routine ProcessStateLoad(std::shared_ptr<State> state, bool freeMemory);
    engine::Routine UnloadSubstates(std::shared_ptr<State> newState, StateData newRecord);
    engine::Routine ProcessSubstatesPreload(StateData newRecord, bool startUp);
    engine::Routine ProcessSubstateEnter(std::shared_ptr<State> subState, SubStateData record);
    engine::Routine UnloadSubstateThenUpdate(std::shared_ptr<State> subState);
    void SwitchActiveState(std::shared_ptr<State> lastState, std::shared_ptr<State> newState, bool deactivateLast,
                           bool callEnter);
    void AbortSubStates();
    void RaiseProgress(const std::shared_ptr<CumulativeProgress>& progress, float amount);

    std::vector<std::shared_ptr<State>> stateStack;
    engine::OrderedMap<std::string, std::shared_ptr<State>> loadedStates;
    engine::OrderedMap<std::string, SceneLoadData> requiredScenes;
    std::shared_ptr<State> transitionState;
    std::unique_ptr<OperationsProgressTracker> progressTracker;
    std::shared_ptr<State> active;
    std::shared_ptr<State> currentState;
    bool isStarted = false;
    bool isShuttingDown = false;
    bool isSwitchingState = false;
    std::vector<std::function<void()>> shutDownCallbacks;
    bool showLoadingWindowOnShutdown = false;
    std::unique_ptr<ConfigReader> configReader;
};

template <class T>
void StateService::ExitState() {
    if (isSwitchingState) {
        Log::ErrorFormat("Can't exit state '{0}', because is currently in state switching progress",
                         engine::TypeOf<T>().name);
        return;
    }
    if (!stateStack.empty() && dynamic_cast<T*>(stateStack.back().get())) {
        ExitCurrentState();
        return;
    }
    for (const auto& entry : stateStack)
        if (dynamic_cast<T*>(entry.get())) {
            Log::ErrorFormat("Cannot exit inactive State '{0}'", entry->Identifier);
            return;
        }
}

} // namespace Velmoran::States
