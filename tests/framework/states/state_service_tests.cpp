/*
 * Runs the state machine and the activity service against a small config and tiny scene files, and
 * checks the order in which states and scenes come and go. The fixture writes the content, starts
 * the core and records scene events, while the journaled states write their hooks to one shared
 * journal. Switches take several frames, so a test asks for a change, checks what must hold at
 * once, then runs frames until the service has settled. Expected errors and warnings are taken
 * from the log and compared as text.
 */
#include "engine/io/crypto.h"
#include "engine/scene/command_binding.h"
#include "engine/scene/scene.h"
#include "framework/config/config_tools.h"
#include "framework/core/core.h"
#include "framework/framework_types.h"
#include "framework/offline_config.h"
#include "framework/states/activity_service.h"
#include "framework/states/activity_substate.h"
#include "framework/states/state_service.h"
#include "support/engine_test.h"

#include <gmock/gmock.h>

namespace Velmoran {

// One journal serves all states, so that hooks of different objects appear in a single sequence.
// It lives as long as the process, which is why SetUp has to empty it for each test.
std::vector<std::string>& StateJournal() {
    static std::vector<std::string> journal;
    return journal;
}

/// Writes its hooks to the journal, and takes a few frames to load and to unload.
class JournaledState : public States::State {
public:
    // The base hook runs before the journal entry in the hooks of this class, so an entry means
    // that the base part has already returned.
    void OnEntered(State* previous) override {
        State::OnEntered(previous);
        StateJournal().push_back("enter " + Identifier);
    }
    void OnExited(State* next) override {
        State::OnExited(next);
        StateJournal().push_back("exit " + Identifier);
    }
    void OnLoaded() override {
        State::OnLoaded();
        StateJournal().push_back("loaded " + Identifier);
    }
    void OnUnloaded() override {
        State::OnUnloaded();
        StateJournal().push_back("unloaded " + Identifier);
    }
    void OnDestroyed() override {
        State::OnDestroyed();
        StateJournal().push_back("destroyed " + Identifier);
    }
    // Loading and unloading spread over frames keep IsSwitchingState true for a while. Tests need
    // that window to try a second switch and to see the transition state.
    engine::Routine ProcessLoad() override { return Frames(3); }
    engine::Routine ProcessUnload(State*) override { return Frames(2); }

private:
    // Static, with the count passed by value: the coroutine keeps no pointer to the state, so it
    // does not depend on how long that object lives.
    static engine::Routine Frames(int count) {
        for (int i = 0; i < count; ++i)
            co_await engine::NextFrame();
    }
};

// Journals aborting and exiting but not entering or loading, so a journal without an entry for a
// sub-state does not show that it was never entered.
class JournaledSubState : public States::SubState {
public:
    void Aborted() override { StateJournal().push_back("aborted " + Identifier); }
    void OnExited(State* next) override {
        SubState::OnExited(next);
        StateJournal().push_back("exit " + Identifier);
    }
};

// Stands in the namespace of the described type, outside the unnamed one, where argument-dependent
// lookup can find it through the template argument of TypeBuilder.
void Describe(engine::TypeBuilder<JournaledState>& type) {
    type.Base<States::State>();
}
void Describe(engine::TypeBuilder<JournaledSubState>& type) {
    type.Base<States::SubState>();
}

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// The records overlap on purpose for the tests below: "sky" is shared by menu and gameplay, "menu"
// is the key of two states and of a sub-state, and "broken" names a type that is not registered.
// Adding a scene or changing the order of records changes the expected lists of several tests.
constexpr std::string_view StatesConfig = R"({
    "servicesFacade": {"initializeCoreAutomatically": false},
    "states": {
        "initialState": "menu",
        "states": [
            {"type": "Velmoran.JournaledState", "identifier": "menu", "scenes": ["menu", "sky"]},
            {"type": "Velmoran.JournaledState", "identifier": "gameplay", "scenes": ["game", "sky"]},
            {"type": "Velmoran.JournaledState", "identifier": "lobby", "scenes": ["menu"],
             "releaseScenesBeforeLoadingNewState": true, "reuseInstanceObject": true},
            {"type": "Velmoran.Nothing", "identifier": "broken"},
            {"type": "Velmoran.JournaledState", "identifier": "menu", "scenes": ["second"]}
        ],
        "subStates": [
            {"type": "Velmoran.JournaledSubState", "key": "overlay", "scenes": ["popup"]},
            {"type": "Velmoran.JournaledSubState", "key": "menu"},
            {"type": "Velmoran.ActivitySubstate", "key": "activity"}
        ]
    }
})";

class StateServiceTest : public engine::EngineTest {
protected:
    // Types, config and scene files are in place before the base SetUp runs. A test that rewrites
    // the config later has to call StartEngine again before Start.
    void SetUp() override {
        RegisterFrameworkTypes();
        engine::TypeRegistry::Add<JournaledState, JournaledSubState>();
        WriteConfig(StatesConfig);
        for (const char* scene : {"menu", "sky", "game", "popup", "second"})
            WriteContent(std::string("Scenes/") + scene + ".scene", R"({"children": [{"name": "Thing"}]})");
        EngineTest::SetUp();
        StateJournal().clear();
        // The watcher is the owner under which these listeners are added. They fill loads and
        // unloads from here on, so the scenes of the initial state are included unless a test
        // clears the lists.
        engine::Scenes::Loaded.Add(&watcher, [this](engine::Scene& scene) { loads.push_back(scene.Name()); });
        engine::Scenes::Unloaded.Add(&watcher, [this](engine::Scene& scene) { unloads.push_back(scene.Name()); });
    }
    // The fixture gives up its share of the service before the core is reset. The config cache is
    // dropped too, since some tests use a config of their own.
    void TearDown() override {
        service.reset();
        Core::Reset();
        Config::ConfigTools::ResetConfigCache();
        EngineTest::TearDown();
    }
    void WriteConfig(std::string_view text) {
        WriteContent("Core/config.json", WithoutOutsideTimeServers(text));
        WriteContent("Core/ConfigHash.txt", engine::Md5Hex(text));
    }
    // Returns as soon as the core is initialised, while the switch to the initial state is still
    // under way. Tests that need that state wait with Settled first.
    void Start() {
        Core::Setup();
        // An empty optional means that the callback has not run yet, which keeps a late answer
        // apart from a failed one.
        std::optional<bool> started;
        Core::Initialize([&](bool success) { started = success; });
        ASSERT_TRUE(RunUntil([&] { return started.has_value(); }));
        ASSERT_EQ(started, true);
        service = States::StateService::Current();
        ASSERT_TRUE(service);
    }
    // Gives false if the switch has not ended when RunUntil gives up, so callers assert the
    // result. It says nothing about which state was reached.
    bool Settled() {
        return RunUntil([&] { return !service->IsSwitchingState(); });
    }
    std::string ActiveKey() const { return service->Active() ? service->Active()->Identifier : "none"; }
    // Leaves out the core's own scene, compared by address rather than by name, and sorts the rest
    // so that expectations do not depend on load order.
    std::vector<std::string> Loaded() const {
        std::vector<std::string> names;
        for (const auto& scene : engine::Scenes::All())
            if (&*scene != &Core::Scene())
                names.push_back(scene->Name());
        std::sort(names.begin(), names.end());
        return names;
    }

    engine::Tracked watcher;
    std::vector<std::string> loads, unloads;
    std::shared_ptr<States::StateService> service;
};

TEST_F(StateServiceTest, StartsInTheInitialStateWithItsScenesInOrder) {
    Start();
    // Being started does not mean having arrived: until the first switch ends, the transition
    // state is the active one.
    EXPECT_EQ(ActiveKey(), "CoreTransition");
    EXPECT_TRUE(service->IsStarted());
    ASSERT_TRUE(Settled());
    EXPECT_EQ(ActiveKey(), "menu");
    // CurrentState is the full state and Active the top of the stack; they are the same as long as
    // no sub-state is entered.
    EXPECT_EQ(service->CurrentState(), service->Active());
    EXPECT_EQ(loads, (std::vector<std::string>{"menu", "sky"}));
    // The scene listed first in the config becomes the active one.
    EXPECT_EQ(engine::Scenes::Active().Name(), "menu");
    EXPECT_THAT(StateJournal(), ElementsAre("loaded menu", "enter menu"));
    EXPECT_EQ(service->StateStack().size(), 1u);
}

TEST_F(StateServiceTest, ASwitchSwapsOnlyTheScenesThatDifferAndRefusesASecondOne) {
    Start();
    ASSERT_TRUE(Settled());
    loads.clear();
    StateJournal().clear();
    std::vector<float> progress;
    service->ProgressChangedTo.Add(&watcher, [&](float value) { progress.push_back(value); });
    std::string entered;
    service->SwitchState("gameplay", [&](States::State* state) { entered = state->Identifier; });
    // A switch asked for during another is refused and not queued, and the running one goes on to
    // gameplay undisturbed.
    service->SwitchState("lobby");
    EXPECT_THAT(log.Take(engine::LogLevel::Error),
                ElementsAre("Can't switch state to 'lobby', because is currently in state switching progress"));
    ASSERT_TRUE(Settled());

    EXPECT_EQ(entered, "gameplay");
    // Menu has {menu, sky} and gameplay has {game, sky}. The shared "sky" stays loaded and so
    // appears in neither list.
    EXPECT_EQ(unloads, (std::vector<std::string>{"menu"}));
    EXPECT_EQ(loads, (std::vector<std::string>{"game"}));
    EXPECT_EQ(Loaded(), (std::vector<std::string>{"game", "sky"}));
    EXPECT_EQ(engine::Scenes::Active().Name(), "game");
    // In a switch the old state is destroyed before it is unloaded; a reload, tested further down,
    // does it the other way round.
    EXPECT_THAT(StateJournal(),
                ElementsAre("exit menu", "destroyed menu", "unloaded menu", "loaded gameplay", "enter gameplay"));
    ASSERT_FALSE(progress.empty());
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    EXPECT_FLOAT_EQ(progress.back(), 1.f);
    // Progress is a sum of scaled float shares, so the marks are looked for within a small
    // distance instead of exactly.
    const auto reached = [&](float mark) {
        return std::ranges::any_of(progress, [&](float value) { return std::fabs(value - mark) < 1e-4f; });
    };
    // The marks fit shares of 0.3, 0.4 and 0.3 for the three parts of a switch, the same split as
    // in the tracker test.
    EXPECT_TRUE(reached(0.3f));
    EXPECT_TRUE(reached(0.7f));
    // The value goes back to 0 after the switch without a report, as the last value heard was 1.
    EXPECT_FLOAT_EQ(service->Progress(), 0.f);
}

TEST_F(StateServiceTest, AnEarlyReleaseUnloadsASharedSceneBeforeTheNextLoads) {
    Start();
    ASSERT_TRUE(Settled());
    service->SwitchState("lobby");
    ASSERT_TRUE(Settled());
    // Cleared once lobby is reached, so the lists hold just the way back to menu.
    unloads.clear();
    loads.clear();
    StateJournal().clear();
    service->SwitchState("menu");
    ASSERT_TRUE(Settled());
    // Both states use the "menu" scene, which an ordinary switch would keep. The release flag of
    // lobby makes it leave first and load again.
    EXPECT_EQ(unloads, (std::vector<std::string>{"menu"}));
    EXPECT_EQ(loads, (std::vector<std::string>{"menu", "sky"}));
    // The lobby keeps its object, so it is unloaded but not destroyed.
    EXPECT_THAT(StateJournal(), ElementsAre("exit lobby", "unloaded lobby", "loaded menu", "enter menu"));
    // A value of 1 shows that the claim of lobby on the scene is gone and that of the menu state
    // remains.
    EXPECT_EQ(service->RequiredScenes().at("menu").semaphore->Value(), 1);
    // "sky" is second in the scene list of menu, and its priority of 1 matches that place counted
    // from 0.
    EXPECT_EQ(service->RequiredScenes().at("sky").lastAssignedPriority, 1);
}

TEST_F(StateServiceTest, SubStatesLoadTheirScenesLeaveWithTheirCallbackAndAreAbortedByASwitch) {
    Start();
    ASSERT_TRUE(Settled());
    std::vector<std::string> left;
    // This callback belongs to leaving, not to entering: it is still silent once the sub-state is
    // active.
    service->EnterState("overlay", [&](States::State* state) { left.push_back(state->Identifier); });
    ASSERT_TRUE(Settled());
    EXPECT_EQ(ActiveKey(), "overlay");
    EXPECT_EQ(service->CurrentState()->Identifier, "menu");
    EXPECT_TRUE(engine::Scenes::Find("popup"));
    EXPECT_TRUE(left.empty());

    auto* overlay = dynamic_cast<States::SubState*>(service->Active());
    ASSERT_TRUE(overlay);
    // Leave takes effect within the call. The callback and the new active state are checked
    // without running a frame.
    overlay->Leave();
    EXPECT_EQ(left, (std::vector<std::string>{"overlay"}));
    EXPECT_EQ(ActiveKey(), "menu");

    service->EnterSubstate("overlay");
    ASSERT_TRUE(Settled());
    // Uses the pointer taken at the first entry, so the test counts on the service keeping the
    // same sub-state object between entries.
    overlay->Leave();
    EXPECT_EQ(left.size(), 1u); // the callback went with the first leave

    service->EnterSubstate("overlay");
    ASSERT_TRUE(Settled());
    StateJournal().clear();
    service->SwitchState("gameplay");
    // The stack is taken down from the top inside SwitchState itself, before any frame runs: first
    // the sub-state is aborted and exited, then the full state exits.
    EXPECT_THAT(StateJournal(), ElementsAre("aborted overlay", "exit overlay", "exit menu"));
    ASSERT_TRUE(Settled());
    EXPECT_FALSE(engine::Scenes::Find("popup"));
    EXPECT_EQ(service->StateStack().size(), 1u);
}

TEST_F(StateServiceTest, StatesAreFoundByClassAndReloadedInPlace) {
    Start();
    ASSERT_TRUE(Settled());
    loads.clear();
    // The first record of the class is the current state: switching to it again keeps its shared scenes.
    auto* menu = service->SwitchState<JournaledState>();
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu->Identifier, "menu");
    ASSERT_TRUE(Settled());
    EXPECT_TRUE(loads.empty());

    auto* overlay = service->EnterSubstate<JournaledSubState>();
    ASSERT_TRUE(overlay);
    // Two sub-state records have this class, and the first in the config is taken.
    EXPECT_EQ(overlay->Identifier, "overlay");
    ASSERT_TRUE(Settled());
    // Refused because the overlay lies on top. It has to leave before the same call works below.
    service->ReloadCurrentState();
    EXPECT_THAT(log.Take(engine::LogLevel::Error),
                ElementsAre("Can't reload state, as the current active state is a substate"));
    overlay->Leave();

    StateJournal().clear();
    loads.clear();
    service->ReloadCurrentState();
    ASSERT_TRUE(Settled());
    EXPECT_THAT(StateJournal(),
                ElementsAre("exit menu", "unloaded menu", "destroyed menu", "loaded menu", "enter menu"));
    // A reload lets go of the scenes and loads both again, whereas the switch to the same state
    // above loaded none.
    EXPECT_EQ(loads, (std::vector<std::string>{"menu", "sky"}));
    EXPECT_EQ(ActiveKey(), "menu");
}

TEST_F(StateServiceTest, ContentCanSwitchStatesAndEnterSubStates) {
    Start();
    ASSERT_TRUE(Settled());
    // Class and method are given as strings, which the compiler can't check. Renaming
    // StateCommands or its methods means changing these bindings and any content that uses the
    // names.
    engine::CommandBinding enter{{}, "Velmoran.States.StateCommands", "EnterSubstate", engine::Boxed::Of("overlay")};
    enter.Invoke();
    ASSERT_TRUE(Settled());
    EXPECT_EQ(ActiveKey(), "overlay");
    engine::CommandBinding change{{}, "Velmoran.States.StateCommands", "SwitchState", engine::Boxed::Of("gameplay")};
    change.Invoke();
    ASSERT_TRUE(Settled());
    EXPECT_EQ(ActiveKey(), "gameplay");
}

TEST_F(StateServiceTest, LeavingASubStateThatWasNeverEnteredIsAnError) {
    // Built directly and never handed to a service, so there is nothing to remove it from.
    // WillLeave is still raised.
    JournaledSubState loose;
    bool heard = false;
    loose.WillLeave.Add(&watcher, [&] { heard = true; });
    loose.Leave();
    EXPECT_TRUE(heard);
    EXPECT_THAT(log.Take(engine::LogLevel::Error),
                ElementsAre("This substate was not initialised yet, but Leave was called!"));
}

TEST_F(StateServiceTest, ExitingTheLastFullStateGoesIdleAndShutDownCallsEveryWaiter) {
    Start();
    ASSERT_TRUE(Settled());
    service->ExitState("gameplay");
    EXPECT_THAT(log.Take(engine::LogLevel::Error), ElementsAre("Cannot exit inactive State 'gameplay'"));
    // With no full state left the service falls back to its idle state, and the scenes of the old
    // one are unloaded.
    service->ExitCurrentState();
    ASSERT_TRUE(Settled());
    EXPECT_EQ(ActiveKey(), "CoreIdle");
    EXPECT_TRUE(Loaded().empty());

    int called = 0;
    service->ShutDown([&] { ++called; });
    // The second call logs a warning and does not begin another shutdown, but its callback is kept
    // and runs along with the first.
    service->ShutDown([&] { ++called; });
    EXPECT_THAT(log.Take(engine::LogLevel::Warning),
                ElementsAre("State machine is already shutting down. Redundant call."));
    ASSERT_TRUE(RunUntil([&] { return called == 2; }));
    EXPECT_FALSE(service->IsStarted());
    // An empty callback is rejected by an exception, even when the machine has already stopped.
    EXPECT_THROW(service->ShutDown({}), std::invalid_argument);
    // On a stopped machine the callback runs inside the call, so the count is 3 without another
    // frame.
    service->ShutDown([&] { ++called; });
    EXPECT_EQ(called, 3);
}

TEST_F(StateServiceTest, RecordsThatCannotBeMadeAreRefused) {
    Start();
    ASSERT_TRUE(Settled());
    // Takes away what was logged during startup, so that the list below holds just the three
    // refusals.
    log.Take(engine::LogLevel::Error);
    service->SwitchState("broken");
    service->SwitchState("nowhere");
    // A state key is no sub-state key: each kind is looked up among its own records.
    service->EnterSubstate("gameplay");
    EXPECT_THAT(log.Take(engine::LogLevel::Error),
                ElementsAre("Can't create state instance of type: 'Velmoran.Nothing'",
                            "Can't find state with key in StateConfig ('nowhere')",
                            "Can't find substate with key in StateConfig ('gameplay')"));
    // Checked without waiting, which shows that none of the refused calls began a switch.
    EXPECT_EQ(ActiveKey(), "menu");
}

TEST_F(StateServiceTest, TheReaderAnswersByKeyTypeAndLaunchScene) {
    Start();
    const States::ConfigReader& reader = service->Reader();
    // CoreIdle is not in the config, yet the reader knows it, with an empty type.
    ASSERT_TRUE(reader.GetStateData("CoreIdle"));
    EXPECT_TRUE(reader.GetStateData("CoreIdle")->type.empty());
    EXPECT_EQ(reader.GetStateData("menu")->scenes, (std::vector<std::string>{"menu", "sky"})); // the first wins
    EXPECT_TRUE(reader.GetSubstateData("menu")); // a sub-state may share a state's key
    // With true the sub-states are searched. JournaledSubState gives "overlay", the first of its
    // two records, while JournaledState, a class of full states, gives an empty key and an error
    // below.
    EXPECT_EQ(reader.GetStateKeyForType("Velmoran.JournaledSubState", true), "overlay");
    // The path is matched by its file name without folder and extension: "game" is listed by
    // gameplay alone.
    EXPECT_EQ(reader.GetStateKeyForLaunchScene("content/scenes/game.json"), "gameplay");
    EXPECT_EQ(reader.GetStateKeyForType("Velmoran.JournaledState", true), "");
    EXPECT_EQ(reader.GetStateKeyForLaunchScene("content/scenes/nowhere.json"), "");
    EXPECT_THAT(log.Take(engine::LogLevel::Error),
                ElementsAre("Can't find state key corresponding type ('Velmoran.JournaledState')"));
    EXPECT_THAT(log.Take(engine::LogLevel::Warning),
                ElementsAre("Can't find scene in StateConfig ('content/scenes/nowhere.json')"));
}

TEST_F(StateServiceTest, WithoutAnInitialStateTheMachineRestsIdle) {
    WriteConfig(R"({"servicesFacade": {"initializeCoreAutomatically": false}})");
    // The engine was already started with the config from SetUp, so it is started again to work
    // with the new one.
    StartEngine();
    int changes = 0;
    std::string from;
    Start();
    EXPECT_EQ(ActiveKey(), "CoreIdle");
    // Added after idle is reached, so the count covers just the following frames, in which nothing
    // may move.
    service->ActiveStateChanged.Add(&watcher, [&](States::State*, States::State*) { ++changes; });
    RunFrames(5);
    EXPECT_EQ(changes, 0);
    EXPECT_TRUE(loads.empty());
    EXPECT_THAT(log.Take(engine::LogLevel::Warning),
                testing::Contains("Could not resolve state identifier for startup. The initial state key is not set "
                                  "in the config."));
}

// Adds the activity service to the started state machine. An activity is shown by a sub-state on
// top of the stack, so these tests look at the service and the stack together.
class ActivityServiceTest : public StateServiceTest {
protected:
    void StartActivity() {
        Start();
        ASSERT_TRUE(Settled());
        activity = std::dynamic_pointer_cast<ActivityService>(Core::Activity);
        ASSERT_TRUE(activity);
    }
    // Asks for the class of the top state, so it is false while a transition or another sub-state
    // is active.
    bool OnTop() const { return dynamic_cast<ActivitySubstate*>(service->Active()) != nullptr; }
    std::shared_ptr<ActivityService> activity;
};

TEST_F(ActivityServiceTest, NestedEntriesNeedAsManyExitsAndBlockTheBackKey) {
    StartActivity();
    std::vector<std::string> heard;
    activity->Enter(true, [&](bool result) { heard.push_back(result ? "enter 1" : "enter 1 failed"); });
    // Counts as a second entry although the activity sub-state is entered once.
    activity->Enter(true, [&](bool result) { heard.push_back(result ? "enter 2" : "enter 2 failed"); });
    ASSERT_TRUE(Settled());
    EXPECT_TRUE(activity->IsEntered());
    EXPECT_TRUE(OnTop());
    // The second entry joined the first, which was still under way.
    EXPECT_EQ(heard, (std::vector<std::string>{"enter 1", "enter 2"}));

    Core::RequestBack();
    EXPECT_TRUE(log.Contains("ActivitySubstate blocking back requests during activity"));

    activity->Exit(true, [&](bool result) { heard.push_back(result ? "exit 1" : "exit 1 failed"); });
    // One of two entries is still open. The first exit reports success at once but leaves the
    // activity where it is.
    EXPECT_TRUE(OnTop());
    EXPECT_EQ(heard.size(), 2u);
    activity->Exit(true, [&](bool result) { heard.push_back(result ? "exit 2" : "exit 2 failed"); });
    EXPECT_FALSE(activity->IsEntered());
    EXPECT_EQ(ActiveKey(), "menu");
    EXPECT_EQ(heard, (std::vector<std::string>{"enter 1", "enter 2", "exit 1", "exit 2"}));
}

TEST_F(ActivityServiceTest, AnActivityComesBackAfterAStateSwitch) {
    StartActivity();
    activity->Enter();
    ASSERT_TRUE(Settled());
    ASSERT_TRUE(OnTop());
    service->SwitchState("gameplay");
    EXPECT_EQ(ActiveKey(), "CoreTransition");
    // Waits for the activity itself, since Settled would tell that no switch is running but not
    // which state is on top.
    ASSERT_TRUE(RunUntil([&] { return OnTop(); }));
    EXPECT_EQ(service->CurrentState()->Identifier, "gameplay");
    ASSERT_EQ(service->StateStack().size(), 2u);
    EXPECT_EQ(service->StateStack()[0]->Identifier, "gameplay");

    bool exited = false;
    // One exit balances the one Enter made before the switch; coming back by itself did not count
    // as another entry.
    activity->Exit([&](bool result) { exited = result; });
    EXPECT_TRUE(exited);
    EXPECT_EQ(ActiveKey(), "gameplay");
}

TEST_F(ActivityServiceTest, WhatFinishesEnteringDuringAnActivityWaitsBelowIt) {
    StartActivity();
    activity->Enter();
    ASSERT_TRUE(Settled());
    int changes = 0;
    service->ActiveStateChanged.Add(&watcher, [&] { ++changes; });
    service->EnterSubstate("overlay");
    ASSERT_TRUE(Settled());
    EXPECT_TRUE(OnTop());
    // The top of the stack stays the activity, so listeners hear of no change although the overlay
    // was added below it. The stack is then menu, overlay, activity.
    EXPECT_EQ(changes, 0);
    ASSERT_EQ(service->StateStack().size(), 3u);
    EXPECT_EQ(service->StateStack()[1]->Identifier, "overlay");

    activity->Exit();
    EXPECT_EQ(ActiveKey(), "overlay");
}

TEST_F(ActivityServiceTest, AnEntryWaitsForTheStateMachineToStart) {
    StartActivity();
    bool stopped = false;
    service->ShutDown([&] { stopped = true; });
    ASSERT_TRUE(RunUntil([&] { return stopped; }));

    std::vector<std::string> heard;
    activity->Enter([&](bool result) { heard.push_back(result ? "entered" : "entry cancelled"); });
    RunFrames(3);
    EXPECT_TRUE(heard.empty());
    // The exit takes back the entry that is still waiting. Its callback hears false first, then
    // the exit reports success.
    activity->Exit([&](bool result) { heard.push_back(result ? "exited" : "exit failed"); });
    EXPECT_EQ(heard, (std::vector<std::string>{"entry cancelled", "exited"}));

    heard.clear();
    activity->Enter([&](bool result) { heard.push_back(result ? "entered" : "entry cancelled"); });
    // The waiting entry is carried out once the machine has started, on top of the initial state.
    service->StartUp();
    ASSERT_TRUE(RunUntil([&] { return OnTop(); }));
    EXPECT_EQ(service->CurrentState()->Identifier, "menu");
    EXPECT_EQ(heard, (std::vector<std::string>{"entered"}));
    EXPECT_EQ(service->StateStack().size(), 2u);
    EXPECT_TRUE(log.Take(engine::LogLevel::Error).empty());
}

TEST_F(ActivityServiceTest, AnExitWithoutEntryFails) {
    StartActivity();
    std::optional<bool> result;
    activity->Exit([&](bool success) { result = success; });
    // The optional is empty until the callback runs, so this fails both for a wrong result and for
    // a callback that never came.
    EXPECT_EQ(result, false);
    EXPECT_THAT(log.Take(engine::LogLevel::Error),
                testing::Contains(HasSubstr("Trying to exit Activity when it was not entered.")));
}

TEST_F(ActivityServiceTest, WithoutAnActivityStateKeyTheEntryNeverCompletes) {
    std::string text(StatesConfig);
    // Puts a further section at the front of the shared config: the first brace is replaced by a
    // brace, the new section and a comma.
    text.replace(text.find('{'), 1, R"({"activityConfig": {"activityStateKey": ""},)");
    WriteConfig(text);
    StartEngine();
    StartActivity();
    bool called = false;
    activity->Enter([&](bool) { called = true; });
    RunFrames(10);
    EXPECT_FALSE(called);
    EXPECT_FALSE(OnTop());
    EXPECT_THAT(log.Take(engine::LogLevel::Error),
                ElementsAre("Activity State in activity config is not configured. Check ActivityConfig."));
}

} // namespace
} // namespace Velmoran
