/*
 * Runs the app's state machine on a stack with a full state at the bottom and sub-states above it.
 * Switches and sub-state entries run as routines over several frames; isSwitchingState is set when
 * one begins and cleared in SwitchActiveState, and public calls check it to refuse overlapping
 * work. Scenes are counted by name: locking and releasing only change the counts, and UpdateScenes
 * then loads and unloads until the loaded scenes match them. The nested steps report through one
 * progress tracker.
 */
#include "framework/states/state_service.h"

#include "engine/resources/resources.h"
#include "engine/scene/scene.h"
#include "framework/core/core.h"
#include "framework/states/activity_substate.h"
#include "framework/util/async_operation_wait.h"
#include "framework/util/reflection_utility.h"
#include "ui/core/window_waits.h"
#include "ui/pools/predefined_windows.h"
#include "ui/service/ui_service.h"

#include <algorithm>
#include <stdexcept>

namespace Velmoran::States {

namespace {

// A null state counts as no sub-state, since dynamic_cast of null gives null.
bool IsSubState(const State* state) {
    return dynamic_cast<const SubState*>(state) != nullptr;
}

std::string TypeNameOf(const State* state) {
    return state ? state->TypeName() : "null";
}

// Compares addresses, not names. The framework's own scene is exempt from unloading and is the
// fallback whenever the active scene has to go.
bool IsCoreScene(const engine::Ref<engine::Scene>& scene) {
    return scene && &*scene == &Core::Scene();
}

} // namespace

// One transition state serves all switches. It stands in as the active state while a switch runs.
StateService::StateService() : transitionState(std::make_shared<CoreTransitionState>()) {}

StateService::~StateService() = default;

// Null when no state service is set, or when the one set is of another class.
std::shared_ptr<StateService> StateService::Current() {
    return std::dynamic_pointer_cast<StateService>(Core::States);
}

void StateService::Describe(engine::TypeBuilder<StateService>& type) {
    type.Base<IStateService, AsyncCoreService>();
    type.FormerName("Velmoran.States.DefaultStateModule");
    type.Attribute(RequiredServices{});
    type.Attribute(InitializeAfterServices{{"Velmoran.ILoggerConfiguratorService"}});
}

void StateService::OnInitialize(std::function<void(bool)> done) {
    configReader = std::make_unique<ConfigReader>();
    // Only the outermost operation reaches these events, so listeners hear one value for a whole
    // switch and not one per nested step.
    progressTracker = std::make_unique<OperationsProgressTracker>(
        [this](float progress) { ProgressChangedTo.Raise(progress); }, [this] { OperationCompleted.Raise(); });
    done(true);
}

void StateService::OnDeinitialize(std::function<void()> done) {
    // Reaches the instances kept in loadedStates. The idle and init states that this class makes
    // directly are not in that map.
    for (const auto& [key, state] : loadedStates) {
        state->OnDestroyed();
        state->Destroyed.Raise();
    }
    done();
}

void StateService::StartRoutine(engine::Routine routine) {
    if (Core::EngineHost)
        Core::EngineHost->StartRoutine(std::move(routine));
    else
        Log::Error("The state machine needs the engine host to run its routines.");
}

void StateService::RaiseProgress(const std::shared_ptr<CumulativeProgress>& progress, float amount) {
    // Adds to the total, capped at 1, and stores the result as own progress. It must be called
    // while no child runs, since SetProgress refuses then.
    progress->SetProgress(std::min(1.f, progress->Progress() + amount));
}

// Objects.

std::string StateService::LookupKey(const State& state) {
    // The prefix lets a full state and a sub-state share a key: "shop" is stored as "shop" for the
    // first and as "sub_shop" for the second.
    return IsSubState(&state) ? "sub_" + state.Identifier : state.Identifier;
}

// Returns the one instance kept for a key, or makes it from the class name in its record. The
// instance stays in loadedStates until a switch or an unload drops it, so repeated calls give the
// same object. Every failure gives null.
std::shared_ptr<State> StateService::GetStateInstance(std::string_view key, bool isSubstate) {
    if (key.empty()) {
        Log::Error("Requested state instance, but the state key can't be empty!");
        return nullptr;
    }
    const std::string lookupKey = isSubstate ? "sub_" + std::string(key) : std::string(key);
    if (const auto found = loadedStates.find(lookupKey); found != loadedStates.end())
        return found->second;
    std::string typeName;
    if (isSubstate) {
        const auto record = configReader->GetSubstateData(key);
        if (!record)
            return nullptr;
        typeName = record->type;
    } else {
        const auto record = configReader->GetStateData(key);
        if (!record)
            return nullptr;
        typeName = record->type;
    }
    const engine::TypeInfo* type = ReflectionUtility::GetTypeIncludingFormerNames(typeName);
    // An unknown class name gives a null type, passes this test and is reported further down,
    // together with a failed creation.
    if (type && !type->Is(engine::TypeOf<State>())) {
        Log::ErrorFormat("Can't create state instance of type: '{0}'! The type can't be casted to State!", typeName);
        return nullptr;
    }
    auto state =
        type ? std::static_pointer_cast<State>(ReflectionUtility::CreateInstance(*type, engine::TypeOf<State>()))
             : nullptr;
    // A sub-state record must name a sub-state class, or the object could not sit above a full state.
    if (!state || IsSubState(state.get()) != isSubstate) {
        Log::ErrorFormat("Can't create state instance of type: '{0}'", typeName);
        return nullptr;
    }
    // The key must be set before the creation hooks, which already log it.
    state->Identifier = std::string(key);
    state->OnCreated();
    state->Created.Raise();
    loadedStates.try_emplace(lookupKey, state);
    return state;
}

// Start and switches.

void StateService::StartUp() {
    if (isStarted) {
        Log::Warning("States Service already started. Redundant StartUp call.");
        return;
    }
    if (isShuttingDown) {
        Log::Warning("State machine cannot be started up while process of shutting it down is in progress.");
        return;
    }
    // A machine that was shut down still holds the start-up state that the shutdown switched to; a new start
    // begins from an empty stack, or the first switch would find two bottom entries.
    stateStack.clear();
    // The scene that the game was launched with: the first one loaded that is not the framework's own.
    std::string firstScene;
    for (const auto& scene : engine::Scenes::All())
        if (scene && !IsCoreScene(scene)) {
            firstScene = scene->Name();
            break;
        }
    engine::Scenes::SetActive(Core::Scene());
    Log::InfoFormat("Starting Core state machine. Current scene: '{0}'", firstScene);
    const std::string initialState = configReader->ConfigNode->initialState;
    // Without an initial state the machine rests in the idle state and no routine is started. Each
    // known scene gets one more count, so a later update does not unload it.
    if (initialState.empty()) {
        Log::Warning("Could not resolve state identifier for startup. The initial state key is not set in the config.");
        active = currentState = std::make_shared<CoreIdleState>();
        stateStack.push_back(active);
        for (auto& [name, scene] : requiredScenes)
            scene.semaphore->Raise();
        isStarted = true;
        StartSucceeded.Raise();
        // This object lives only until the event returns, so a handler must not keep the pointer.
        CoreInitState previous;
        ActiveStateChanged.Raise(&previous, active.get());
        return;
    }
    Log::InfoFormat("Initializing state machine with state ('{1}') for scene '{0}'.", firstScene, initialState);
    // The first switch needs a state to come from: it expects the active state on top of the
    // stack, and recognises a start-up by its being a CoreInitState.
    active = currentState = std::make_shared<CoreInitState>();
    stateStack.push_back(active);
    SwitchState(initialState);
    isStarted = true;
    // Raised without waiting for the switch routine, so the first state may not have been entered
    // yet.
    StartSucceeded.Raise();
}

// A key with a sub-state record goes onto the stack; any other key becomes a full switch. The
// callback differs between the two: after a switch it runs once the new state has been entered,
// but for a sub-state it runs when that sub-state leaves.
void StateService::EnterState(std::string_view stateIdentifier, StateCallback enterStateCallback,
                              LoadingWindowBehaviour behaviour) {
    const bool hasSubstateRecord = std::ranges::any_of(
        configReader->ConfigNode->subStates, [&](const SubStateData& record) { return record.key == stateIdentifier; });
    if (hasSubstateRecord && GetStateInstance(stateIdentifier, true)) {
        EnterSubstate(stateIdentifier, WhenLeaving(std::move(enterStateCallback)));
        return;
    }
    SwitchState(stateIdentifier, std::move(enterStateCallback), behaviour);
}

// A refused call only logs and drops the callback, so a caller cannot count on hearing back. The
// flag tested here is set by the routine, not by this method.
void StateService::SwitchState(std::string_view stateIdentifier, StateCallback enterStateCallback,
                               LoadingWindowBehaviour behaviour) {
    if (isSwitchingState) {
        Log::ErrorFormat("Can't switch state to '{0}', because is currently in state switching progress",
                         stateIdentifier);
        return;
    }
    if (configReader->ConfigNode->IsDefaultConfig) {
        Log::Error("Used config is default config. Please make sure you have a config created, before using State "
                   "Machine.");
        return;
    }
    const auto state = GetStateInstance(stateIdentifier, false);
    if (!state)
        return;
    auto record = configReader->GetStateData(stateIdentifier);
    if (!record)
        return;
    Log::InfoFormat("Will switch state to '{0}'.", state->Identifier);
    StateCallback completion;
    if (enterStateCallback)
        completion = std::move(enterStateCallback);
    StartRoutine(ProcessStateSwitch(state, std::move(*record), false, std::move(completion), behaviour));
}

std::function<void(SubState*)> StateService::WhenLeaving(StateCallback callback) {
    // An empty callback must stay empty. EnterSubstate tests for that, and a wrapper around an
    // empty function would pass the test and throw when called.
    if (!callback)
        return {};
    return [callback = std::move(callback)](SubState* subState) { callback(subState); };
}

// Finds the key by class name and lets the caller's check confirm the object's real type before
// anything starts. The returned state is the target of the switch, which may still be running;
// null means that no switch was started.
State* StateService::SwitchStateOfType(const engine::TypeInfo& type, StateCallback callback,
                                       LoadingWindowBehaviour behaviour, bool (*fits)(State&)) {
    if (isSwitchingState) {
        Log::ErrorFormat("Can't switch state to '{0}', because is currently in state switching progress", type.name);
        return nullptr;
    }
    const std::string key = configReader->GetStateKeyForType(type.name, false);
    if (key.empty())
        return nullptr;
    const auto state = GetStateInstance(key, false);
    if (!state || !fits(*state))
        return nullptr;
    auto record = configReader->GetStateData(key);
    if (!record)
        return nullptr;
    StartRoutine(ProcessStateSwitch(state, std::move(*record), false, std::move(callback), behaviour));
    return state.get();
}

State* StateService::EnterSubstateOfType(const engine::TypeInfo& type,
                                         std::function<void(SubState*)> leaveSubstateCallback) {
    const std::string key = configReader->GetStateKeyForType(type.name, true);
    if (key.empty())
        return nullptr;
    return EnterSubstate(key, std::move(leaveSubstateCallback));
}

void StateService::ReloadCurrentState(LoadingWindowBehaviour behaviour, StateCallback callback) {
    if (isSwitchingState) {
        Log::Error("Can't switch state, because is currently in state switching progress");
        return;
    }
    if (IsSubState(active.get())) {
        Log::Error("Can't reload state, as the current active state is a substate");
        return;
    }
    if (!active)
        return;
    auto record = configReader->GetStateData(active->Identifier);
    if (!record)
        return;
    // Passing true forces the scenes out before the new load. The old and the new scene list are
    // equal here, so releasing and locking them without an update in between would leave them
    // loaded and reload nothing.
    StartRoutine(ProcessStateSwitch(active, std::move(*record), true, std::move(callback), behaviour));
}

void StateService::SwitchToIdleState(StateCallback callback) {
    if (isSwitchingState) {
        Log::Error("Can't switch state to IdleState, because is currently in state switching progress");
        return;
    }
    // The idle state needs no entry in the configuration: the record is filled in here and lists
    // no scenes, so the scenes of the last state are released and none replace them.
    StateData record;
    record.identifier = "CoreIdle";
    record.type = engine::TypeOf<CoreIdleState>().name;
    StartRoutine(ProcessStateSwitch(std::make_shared<CoreIdleState>(), std::move(record), false, std::move(callback),
                                    LoadingWindowBehaviour::ForceShow));
}

// Later callers join the list and all are answered when the one running shutdown ends. A machine
// that is not started answers at once.
void StateService::ShutDown(std::function<void()> callback) {
    if (!callback)
        throw std::invalid_argument("Callback is required when using shutdown method!");
    if (!isStarted) {
        Log::Warning("State machine cannot be shut down while it is not started.");
        callback();
        return;
    }
    shutDownCallbacks.push_back(std::move(callback));
    if (isShuttingDown) {
        Log::Warning("State machine is already shutting down. Redundant call.");
        return;
    }
    isShuttingDown = true;
    showLoadingWindowOnShutdown = configReader->ConfigNode->showLoadingWindowOnShutdown;
    // The flags are cleared and the list is moved out before the callbacks run, so one of them may
    // call StartUp, or add a new entry without disturbing the loop.
    StateCallback completion = [this](State*) {
        isStarted = false;
        isShuttingDown = false;
        for (const auto& waiting : std::exchange(shutDownCallbacks, {}))
            waiting();
    };
    StartRoutine(ProcessStateSwitch(std::make_shared<CoreInitState>(), StateData{}, true, std::move(completion),
                                    showLoadingWindowOnShutdown ? LoadingWindowBehaviour::ForceShow
                                                                : LoadingWindowBehaviour::ForceDontShow));
}

// Takes its arguments by value, because the routine outlives the call that started it. The old
// state is deactivated, exited and unloaded, then the new scenes and the new state are loaded, and
// only at the end does the new state enter the stack and become active. SwitchActiveState clears
// isSwitchingState, so a path that left before it would block all later switches.
engine::Routine StateService::ProcessStateSwitch(std::shared_ptr<State> newState, StateData record, bool releaseScenes,
                                                 StateCallback completion, LoadingWindowBehaviour behaviour) {
    // Must come before active is read: dropping the sub-states makes the full state below them
    // active, and that one is the state to leave.
    AbortSubStates();
    std::shared_ptr<State> lastState = active;
    active = transitionState;
    isSwitchingState = true;
    const auto progress = progressTracker->RegisterOperation();
    bool disableFreeMemory = false;

    if (!stateStack.empty() && stateStack.back() == lastState)
        stateStack.pop_back();
    else
        Log::ErrorFormat("Top state in stack ('{0}') is incorrect.",
                         stateStack.empty() ? std::string("none") : stateStack.back()->Identifier);

    engine::Ref<UI::Window> loadingWindow = LoadingWindow();
    // ForceShow ignores the record, Default follows it, and the remaining choice shows nothing.
    const bool showLoading =
        loadingWindow && (behaviour == LoadingWindowBehaviour::ForceShow ||
                          (behaviour == LoadingWindowBehaviour::Default && record.showLoadingWindow));
    if (showLoading) {
        Log::InfoFormat("Will show loading window '{0}' from ProcessStateSwitch.", loadingWindow->Key());
        // From the init state the window appears at once. Otherwise the routine waits until it is
        // shown, so that it covers the change of scenes. currentState still names the old state
        // here.
        if (dynamic_cast<CoreInitState*>(currentState.get())) {
            loadingWindow->ShowWithoutTransition();
        } else {
            engine::Routine shown = UI::WaitForWindowShow(engine::Ref<UI::UIElement>(loadingWindow));
            co_await shown;
        }
    }

    Log::InfoFormat("Will invoke ActiveStateWillChange event. Last state: '{0}', new state: '{1}'",
                    TypeNameOf(lastState.get()), TypeNameOf(newState.get()));
    ActiveStateWillChange.Raise(lastState.get(), newState.get());

    bool lastStateUnloaded = false;
    if (lastState) {
        // A state without a record, such as the init state, gets an empty one: no scenes to
        // release and default flags.
        const StateData lastRecord = configReader->GetStateData(lastState->Identifier).value_or(StateData{});
        lastState->InternalOnDeactivated(newState.get());
        disableFreeMemory = lastRecord.disableFreeMemoryOnUnload;
        lastState->InternalOnExited(newState.get());
        Log::InfoFormat("Will unload '{0}' state and load '{1}' state.", TypeNameOf(lastState.get()),
                        TypeNameOf(newState.get()));
        engine::Routine unload = lastState->ProcessUnload(newState.get());
        co_await unload;
        for (const std::string& scene : lastRecord.scenes)
            Log::InfoFormat("Will release last state scene: '{0}'", scene);
        // Only lowers the counts. If the old state uses A and B and the new one B and C, then B
        // drops to 0 and is locked again before the next update, so it stays loaded while A goes
        // and C comes. The early update below unloads B as well, and it is loaded afresh.
        ReleaseScenes(lastRecord.scenes);
        if (releaseScenes || lastRecord.releaseScenesBeforeLoadingNewState) {
            progressTracker->SetNextSuboperationMagnitude(0.3f);
            engine::Routine update = UpdateScenes(lastRecord.clearMemoryImmediately, std::nullopt);
            co_await update;
            lastState->InternalOnUnloaded();
            lastStateUnloaded = true;
        } else {
            RaiseProgress(progress, 0.3f);
        }
        // Dropping the instance makes the next visit create a new object. lastState still holds
        // this one until the routine ends.
        if (!lastRecord.reuseInstanceObject) {
            loadedStates.erase(lastState->Identifier);
            lastState->InternalOnDestroyed();
        }
    } else {
        RaiseProgress(progress, 0.3f);
    }

    // Has to run before the new scenes load, because the scenes it releases are unloaded by that
    // same update.
    engine::Routine cleanUp = UnloadSubstates(newState, record);
    co_await cleanUp;

    // The shares of a switch are 0.3 for leaving, 0.4 for the scenes and 0.3 for preloading, which
    // add up to 1. Each one must be set right before the call that registers the nested operation.
    progressTracker->SetNextSuboperationMagnitude(0.4f);
    for (const std::string& scene : record.scenes)
        Log::InfoFormat("Will load scene from the new state: '{0}'.", scene);
    Log::InfoFormat("Scene with index '{0}' will be set as the new active scene.", record.activeSceneIndex);
    engine::Routine load = LoadNewScenes(record.scenes, record.activeSceneIndex);
    co_await load;

    // Coming from the init state skips the memory clean-up and also brings in the sub-states
    // marked for application start.
    const bool fromStartUp = dynamic_cast<CoreInitState*>(lastState.get()) != nullptr;
    // If the scenes were not released early, the old state counts as unloaded only now, after the
    // new scenes are in.
    if (lastState && !lastStateUnloaded)
        lastState->InternalOnUnloaded();
    if (fromStartUp)
        disableFreeMemory = true;
    engine::Routine stateLoad = ProcessStateLoad(newState, !disableFreeMemory);
    co_await stateLoad;

    progressTracker->SetNextSuboperationMagnitude(0.3f);
    engine::Routine preload = ProcessSubstatesPreload(record, fromStartUp);
    co_await preload;

    // The operation ends before the hooks and events below, so work that they start reports as an
    // operation of its own and not as a child of this one.
    progressTracker->UnregisterOperation(progress);
    Log::InfoFormat("Will switch active state from '{0}' to '{1}'", TypeNameOf(lastState.get()),
                    TypeNameOf(newState.get()));
    // If neither condition holds, the window stays up and other code has to hide it.
    if (showLoading && loadingWindow &&
        (record.automaticallyHideLoadingWindow || behaviour == LoadingWindowBehaviour::ForceShow)) {
        Log::InfoFormat("Will hide loading window '{0}' from ProcessStateSwitch.", loadingWindow->Key());
        loadingWindow->Hide();
    }
    // The old state has already heard its deactivation and the event before it, so false keeps
    // both from being sent twice.
    SwitchActiveState(lastState, newState, false, true);
    if (completion)
        completion(newState.get());
}

engine::Ref<UI::Window> StateService::LoadingWindow() {
    UI::UIService* ui = UI::UIService::Current();
    return ui ? dynamic_cast<UI::Window*>(ui->PredefinedWindows().LoadingWindow()) : nullptr;
}

// HasResourcesLoaded turns true only in the last step, after the clean-up, so a state still on its
// way counts as not loaded. StateWasLoaded is raised earlier, before the state's own loaded hooks.
engine::Routine StateService::ProcessStateLoad(std::shared_ptr<State> state, bool freeMemory) {
    engine::Routine load = state->ProcessLoad();
    co_await load;
    StateWasLoaded.Raise();
    if (freeMemory) {
        engine::Routine release = TryFreeMemory();
        co_await release;
    }
    state->InternalOnLoaded();
}

// Drops the sub-states that the new state does not list, except those preloaded at application
// start. The list is copied first and the keys are erased last, because ProcessUnload may take
// several frames and loadedStates must not change under an open iteration.
engine::Routine StateService::UnloadSubstates(std::shared_ptr<State> newState, StateData newRecord) {
    std::vector<std::shared_ptr<State>> subStates;
    for (const auto& [key, state] : loadedStates)
        if (IsSubState(state.get()))
            subStates.push_back(state);
    std::vector<std::string> removed;
    for (const auto& subState : subStates) {
        const auto record = configReader->GetSubstateData(subState->Identifier);
        if (!record || record->preloadOnApplicationStart)
            continue;
        const bool kept =
            std::ranges::any_of(newRecord.substatesConfig, [&](const Internal::PreloadedSubstateInfo& info) {
                return info.key == subState->Identifier;
            });
        if (kept)
            continue;
        Log::InfoFormat("Unloading substate '{0}'", subState->Identifier);
        removed.push_back(LookupKey(*subState));
        ReleaseScenes(record->scenes);
        engine::Routine unload = subState->ProcessUnload(newState.get());
        co_await unload;
    }
    for (const std::string& key : removed)
        loadedStates.erase(key);
}

engine::Routine StateService::ProcessSubstatesPreload(StateData newRecord, bool startUp) {
    std::vector<SubStateData> toPreload;
    for (const SubStateData& record : configReader->ConfigNode->subStates) {
        const bool listed =
            std::ranges::any_of(newRecord.substatesConfig,
                                [&](const Internal::PreloadedSubstateInfo& info) { return info.key == record.key; });
        const bool already =
            std::ranges::any_of(toPreload, [&](const SubStateData& kept) { return kept.key == record.key; });
        // Sub-states for application start join only on the first switch; those listed by the new
        // state join on every switch.
        if (((startUp && record.preloadOnApplicationStart) || listed) && !already)
            toPreload.push_back(record);
    }
    // All scenes are locked before the first load, so the first update below loads them together
    // and the later ones find nothing left to do.
    for (const SubStateData& record : toPreload) {
        const auto subState = GetStateInstance(record.key, true);
        if (subState && !subState->HasResourcesLoaded)
            LockScenes(record.scenes);
    }
    const auto progress = progressTracker->RegisterOperation();
    for (const SubStateData& record : toPreload) {
        const auto subState = GetStateInstance(record.key, true);
        // With four sub-states each covers 0.25 of this step.
        progressTracker->SetNextSuboperationMagnitude(1.f / static_cast<float>(toPreload.size()));
        if (subState && !subState->HasResourcesLoaded) {
            engine::Routine load = LoadNewScenes(std::nullopt, -1);
            co_await load;
            engine::Routine stateLoad = ProcessStateLoad(subState, !startUp);
            co_await stateLoad;
        } else {
            // The share has to be used up even if there is nothing to load, or it would stay set
            // for the next operation.
            RaiseProgress(progress, progressTracker->NextSuboperationMagnitude());
        }
    }
    progressTracker->UnregisterOperation(progress);
}

// The last step of both a switch and a sub-state's entry or exit: it settles the stack, then the
// fields, then tells the listeners. deactivateLast is for callers that have not yet told the old
// state; callEnter is false for a state that is uncovered again, since it was entered earlier.
void StateService::SwitchActiveState(std::shared_ptr<State> lastState, std::shared_ptr<State> newState,
                                     bool deactivateLast, bool callEnter) {
    if (!newState) {
        Log::ErrorFormat("Invalid state type. State is of type '{0}' but only '{1}' is supported.", "null",
                         engine::TypeOf<State>().name);
        return;
    }
    bool becomesActive = true;
    // Already on top: a sub-state above it has just left, so the stack needs no change.
    if (!stateStack.empty() && stateStack.back() == newState) {
    } else if (!stateStack.empty() && dynamic_cast<ActivitySubstate*>(stateStack.back().get())) {
        // The activity overlay stays on top: what finishes entering meanwhile waits below it.
        if (stateStack.size() < 2 || stateStack[stateStack.size() - 2] != newState)
            stateStack.insert(stateStack.end() - 1, newState);
        becomesActive = false;
    } else {
        stateStack.push_back(newState);
    }
    if (becomesActive && deactivateLast) {
        ActiveStateWillChange.Raise(lastState.get(), newState.get());
        if (lastState)
            lastState->InternalOnDeactivated(newState.get());
    }
    // Sub-states do not change currentState, which stays the full state below them.
    if (!IsSubState(newState.get()))
        currentState = newState;
    // Cleared before the events and hooks, so a handler may start the next switch or enter a
    // sub-state.
    isSwitchingState = false;
    if (becomesActive) {
        active = newState;
        ActiveStateChanged.Raise(lastState.get(), newState.get());
    }
    if (callEnter)
        newState->InternalOnEntered(lastState.get());
    if (becomesActive) {
        newState->InternalOnActivated(lastState.get());
        Log::InfoFormat("Switched active state to '{0}'", newState->Identifier);
    }
}

// Works from the top down until a full state or nothing is left. Each sub-state hears WillAbort,
// Aborted and its exit, but not WillLeave, so a callback given for leaving does not run.
void StateService::AbortSubStates() {
    while (!stateStack.empty() && IsSubState(stateStack.back().get())) {
        const auto subState = std::static_pointer_cast<SubState>(stateStack.back());
        // Taken off the stack before its handlers run: a Leave called from one of them finds no
        // entry and does nothing.
        stateStack.pop_back();
        Log::InfoFormat("Will abort substate '{0}'", subState->Identifier);
        subState->WillAbort.Raise(subState.get());
        subState->Aborted();
        const auto top = stateStack.empty() ? nullptr : stateStack.back();
        subState->InternalOnExited(top.get());
        active = top;
    }
    if (stateStack.size() > 1)
        Log::Error("All substates has been aborted, but there is unexpected amount of states left in the stack");
}

// Sub-states.

State* StateService::EnterSubstate(std::string_view stateKey, std::function<void(SubState*)> leaveSubstateCallback) {
    if (isSwitchingState) {
        Log::Error("Can't enter substate, because is currently in state switching progress");
        return nullptr;
    }
    const auto state = GetStateInstance(stateKey, true);
    if (!state)
        return nullptr;
    auto* subState = static_cast<SubState*>(state.get());
    // Leave needs this link, so it is set before the entering routine starts.
    subState->stateService = this;
    if (leaveSubstateCallback) {
        // One-shot: a holder object per call, so that removing it leaves other callers' handlers alone.
        auto once = std::make_shared<engine::Tracked>();
        subState->WillLeave.Add(once.get(), [once, callback = std::move(leaveSubstateCallback)](SubState* leaving) {
            // The handler owns its holder, and RemoveAll drops the handler, so this copy keeps the
            // holder alive for the rest of the call.
            const auto keep = once;
            leaving->WillLeave.RemoveAll(keep.get());
            callback(leaving);
        });
    }
    auto record = configReader->GetSubstateData(stateKey);
    if (!record)
        return nullptr;
    StartRoutine(ProcessSubstateEnter(state, std::move(*record)));
    // The pointer comes back while the sub-state may still be loading; its Entered event tells
    // when it is in.
    return state.get();
}

// Scenes are locked only on the first load. Entering again with resources still present leaves the
// counts alone, so one release is enough to undo them.
engine::Routine StateService::ProcessSubstateEnter(std::shared_ptr<State> subState, SubStateData record) {
    isSwitchingState = true;
    engine::Ref<UI::Window> loadingWindow = record.showLoadingWindow ? LoadingWindow() : nullptr;
    if (loadingWindow) {
        engine::Routine shown = UI::WaitForWindowShow(engine::Ref<UI::UIElement>(loadingWindow));
        co_await shown;
    }
    if (!subState->HasResourcesLoaded) {
        // The index -1 leaves the choice of the active scene as it is.
        engine::Routine load = LoadNewScenes(record.scenes, -1);
        co_await load;
        engine::Routine stateLoad = ProcessStateLoad(subState, true);
        co_await stateLoad;
    }
    if (loadingWindow)
        loadingWindow->Hide();
    SwitchActiveState(active, subState, true, true);
}

// Takes one sub-state out of the stack, wherever it stands, and makes the top one active. Its
// instance and scenes stay loaded, so it can be entered again without loading, until
// UnloadSubstate or a switch drops them.
void StateService::FinalizeSubstate(SubState& subState) {
    if (stateStack.empty())
        return;
    const auto found =
        std::find_if(stateStack.begin(), stateStack.end(), [&](const auto& entry) { return entry.get() == &subState; });
    if (found == stateStack.end())
        return;
    if (found != stateStack.end() - 1)
        Log::Warning("State that is called to leave is not top substate! Make sure it is intended");
    // Holds the object past the erase, as the hooks below still use it. It hears its exit first
    // and its deactivation second, the reverse of a full switch.
    const std::shared_ptr<State> leaving = *found;
    stateStack.erase(found);
    const auto top = stateStack.empty() ? nullptr : stateStack.back();
    leaving->InternalOnExited(top.get());
    if (top)
        SwitchActiveState(leaving, top, true, false);
}

void StateService::UnloadSubstate(std::string_view key) {
    if (const auto found = loadedStates.find("sub_" + std::string(key)); found != loadedStates.end())
        UnloadSubstate(found->second.get());
}

// Releases the counts and drops the instance at once; the scenes themselves go later, in the
// routine. Entering the same key afterwards creates a new object.
void StateService::UnloadSubstate(State* subState) {
    if (!IsSubState(subState)) {
        Log::ErrorFormat("Invalid substate type. Substate has to be of type '{0}'", engine::TypeOf<SubState>().name);
        return;
    }
    Log::InfoFormat("Unloading substate '{0}'", subState->Identifier);
    if (const auto record = configReader->GetSubstateData(subState->Identifier))
        ReleaseScenes(record->scenes);
    const auto found = loadedStates.find(LookupKey(*subState));
    std::shared_ptr<State> kept = found != loadedStates.end() ? found->second : nullptr;
    if (found != loadedStates.end())
        loadedStates.erase(found->first);
    // The routine takes the shared pointer by value, which keeps the object alive now that the map
    // has let go of it.
    if (kept)
        StartRoutine(UnloadSubstateThenUpdate(kept));
}

engine::Routine StateService::UnloadSubstateThenUpdate(std::shared_ptr<State> subState) {
    // Runs before the update, so the sub-state's own unloading work can still use its scenes.
    engine::Routine unload = subState->ProcessUnload(nullptr);
    co_await unload;
    engine::Routine update = UpdateScenes(false, std::nullopt);
    co_await update;
}

// Leaving.

void StateService::ExitCurrentState() {
    if (stateStack.empty())
        return;
    const std::shared_ptr<State> top = stateStack.back();
    if (IsSubState(top.get())) {
        FinalizeSubstate(static_cast<SubState&>(*top));
        return;
    }
    // A single full state has nothing below it to return to, so the machine goes to the idle
    // state.
    if (stateStack.size() == 1)
        SwitchToIdleState({});
    else
        SwitchState(top->Identifier);
}

void StateService::ExitState(std::string_view identifier) {
    // Only the top entry can be exited by key, whether it is a full state or a sub-state.
    if (stateStack.empty() || stateStack.back()->Identifier != identifier) {
        Log::ErrorFormat("Cannot exit inactive State '{0}'", identifier);
        return;
    }
    ExitCurrentState();
}

void StateService::ExitState(const State* state) {
    // The pointer is looked up before it is used, so null or a state that is not on the stack
    // simply returns.
    const auto found =
        std::find_if(stateStack.begin(), stateStack.end(), [&](const auto& entry) { return entry.get() == state; });
    if (found == stateStack.end())
        return;
    if (found == stateStack.end() - 1)
        ExitCurrentState();
    else
        Log::ErrorFormat("Cannot exit inactive State '{0}'", state->Identifier);
}

void StateService::ProcessBackRequest() {
    // While a switch runs this is the transition state, which ignores the back key.
    if (active)
        active->ProcessBackRequest();
}

// Scenes.

void StateService::LockScenes(std::span<const std::string> scenes) {
    // Each call adds one count per listed scene, so each needs a matching release. The position
    // becomes the loading order: for "level" and "hud" it is 0 and 1, and a later lock overwrites
    // it.
    for (std::size_t i = 0; i < scenes.size(); ++i) {
        auto [entry, added] = requiredScenes.try_emplace(scenes[i]);
        if (added)
            entry->second.name = scenes[i];
        entry->second.lastAssignedPriority = static_cast<int>(i);
        entry->second.semaphore->Raise();
    }
}

// The entry stays in the map with a lower count. An unlocked scene goes in the next UpdateScenes,
// unless it is locked again before that.
void StateService::ReleaseScenes(std::span<const std::string> scenes) {
    for (const std::string& name : scenes) {
        const auto found = requiredScenes.find(name);
        if (found == requiredScenes.end()) {
            Log::InfoFormat("Can't release '{0}' scene since it doesn't belong to required scenes in StateService.",
                            name);
            continue;
        }
        found->second.ResetPriority();
        found->second.semaphore->Release();
    }
}

// Brings the loaded scenes in line with the counts, unloading first and loading second. Only
// scenes with an entry in requiredScenes are touched, so a scene loaded by other means stays. Its
// progress is split into 0.4 for unloading, 0.2 after the optional clean-up and 0.4 for loading.
engine::Routine StateService::UpdateScenes(bool releaseMemoryAfterUnloading,
                                           std::optional<std::string> sceneNameToActivate) {
    const auto progress = progressTracker->RegisterOperation();

    std::vector<engine::Ref<engine::Scene>> toUnload;
    for (const auto& [name, entry] : requiredScenes) {
        const auto scene = engine::Scenes::Find(name);
        if (scene && !IsCoreScene(scene) && entry.semaphore->IsUnlocked())
            toUnload.push_back(scene);
    }

    auto unloading = progress->StartSubprogress(0.4f);
    const bool activeGoes = std::ranges::any_of(toUnload, [](const engine::Ref<engine::Scene>& scene) {
        return scene && &*scene == &engine::Scenes::Active();
    });
    // If the active scene is about to go, the framework's scene takes over first and a frame
    // passes before the unloading begins.
    if (activeGoes) {
        engine::Scenes::SetActive(Core::Scene());
        co_await engine::NextFrame();
    }
    for (const auto& scene : toUnload) {
        if (!scene || scene->Name().empty())
            continue;
        Log::InfoFormat("Unloading scene '{0}'", scene->Name());
        // With two scenes to unload, each covers half of 0.4, so 0.2 of this update.
        const auto child = unloading->StartSubprogress(1.f / static_cast<float>(toUnload.size()));
        const auto wait = AsyncOperationWait::WaitForSceneUnload(scene);
        // The handler holds a plain pointer; child keeps the object alive until the wait has
        // ended.
        CumulativeProgress* target = child.get();
        wait->ProgressChangedTo.Add(target, [target](float value) { target->SetProgress(value); });
        engine::Routine waiting = AsyncOperationWait::Run(wait);
        co_await waiting;
        unloading->FinishSubprogress();
    }
    progress->FinishSubprogress();

    if (releaseMemoryAfterUnloading && !toUnload.empty()) {
        engine::Routine release = TryFreeMemory();
        co_await release;
    }
    RaiseProgress(progress, 0.2f);

    std::vector<const SceneLoadData*> toLoad;
    for (const auto& [name, entry] : requiredScenes)
        if (entry.semaphore->IsLocked() && !engine::Scenes::Find(name))
            toLoad.push_back(&entry);
    std::stable_sort(toLoad.begin(), toLoad.end(), [](const SceneLoadData* a, const SceneLoadData* b) {
        return a->lastAssignedPriority < b->lastAssignedPriority;
    });
    // The names are copied because loading waits over frames, during which requiredScenes may
    // change and the collected pointers could go stale.
    std::vector<std::string> names;
    names.reserve(toLoad.size());
    for (const SceneLoadData* entry : toLoad)
        names.push_back(entry->name);

    auto loading = progress->StartSubprogress(0.4f);
    // A scene that is already loaded becomes active now; one that still has to load becomes active
    // in the loop, right after its own load.
    if (sceneNameToActivate)
        if (const auto scene = engine::Scenes::Find(*sceneNameToActivate))
            engine::Scenes::SetActive(*scene);
    for (const std::string& name : names) {
        if (name.empty()) {
            Log::Warning("Core is unable to load the scene since its name is empty.");
            continue;
        }
        Log::InfoFormat("Loading scene '{0}' additively.", name);
        const auto child = loading->StartSubprogress(1.f / static_cast<float>(names.size()));
        const auto wait = AsyncOperationWait::WaitForSceneLoad(name, engine::LoadMode::Additive);
        CumulativeProgress* target = child.get();
        wait->ProgressChangedTo.Add(target, [target](float value) { target->SetProgress(value); });
        engine::Routine waiting = AsyncOperationWait::Run(wait);
        co_await waiting;
        if (sceneNameToActivate && *sceneNameToActivate == name)
            if (const auto scene = engine::Scenes::Find(name))
                engine::Scenes::SetActive(*scene);
        loading->FinishSubprogress();
    }
    progress->FinishSubprogress();
    // Raised only when there was something to load, not after an update that just unloaded scenes.
    if (!names.empty())
        ScenesWereUpdated.Raise();
    progressTracker->UnregisterOperation(progress);
}

// Without a list it locks nothing and only applies the counts as they stand. An index outside the
// list, such as -1, keeps the scene that is active now; if that scene is unloaded by the update,
// the framework's scene remains active.
engine::Routine StateService::LoadNewScenes(std::optional<std::vector<std::string>> scenes, int activeSceneIndex) {
    if (scenes)
        LockScenes(*scenes);
    std::optional<std::string> toActivate = engine::Scenes::Active().Name();
    if (scenes && activeSceneIndex >= 0 && static_cast<std::size_t>(activeSceneIndex) < scenes->size())
        toActivate = (*scenes)[static_cast<std::size_t>(activeSceneIndex)];
    engine::Routine update = UpdateScenes(false, toActivate);
    co_await update;
    if (!toActivate || toActivate->empty())
        engine::Scenes::SetActive(Core::Scene());
}

// Waits three frames in all, which is added to each load that asks for it.
engine::Routine StateService::TryFreeMemory() {
    co_await engine::NextFrame();
    if (UI::UIService* ui = UI::UIService::Current())
        ui->CleanUpCanvases();
    engine::Resources::UnloadUnused();
    co_await engine::NextFrame();
    // Memory is freed as it is let go: there is no collector to run, only the frame to wait.
    co_await engine::NextFrame();
}

} // namespace Velmoran::States
