/*
 * Binds events to commands by class and method name and checks which calls arrive, in what order
 * and with which arguments. Actions are filled in first, then Initialize resolves their names
 * against the registered types, and Execute runs them. Recorder notes its calls as text, so one
 * comparison covers order and arguments together. Typed events can also hand on a value given to
 * Execute.
 */
#include "engine/scene/scene_object.h"
#include "framework/events/inspector_event.h"
#include "framework/framework_types.h"
#include "support/engine_test.h"

namespace Velmoran {

// Mark takes this derived type, while an action stores its component argument in one general
// field. The tag shows that the right object arrived.
class Marker : public Events::EventParameterComponent {
public:
    int tag = 0;
    static void Describe(engine::TypeBuilder<Marker>& type) { type.Base<Events::EventParameterComponent>(); }
};

/// Records what the actions did to it.
class Recorder : public engine::Component {
public:
    std::vector<std::string> calls;

    void Hit() { calls.push_back("Hit"); }
    void Count(std::int32_t n) { calls.push_back(fmt::format("Count {}", n)); }
    void Level(float value) { calls.push_back(fmt::format("Level {}", value)); }
    void Say(std::string text) { calls.push_back("Say " + text); }
    void Flag(bool on) { calls.push_back(on ? "Flag on" : "Flag off"); }
    void Mark(engine::Ref<Marker> marker) { calls.push_back(fmt::format("Mark {}", marker->tag)); }
    void Fail() { throw std::runtime_error("failed on purpose"); }
    static void Ping() { ++pings; }
    // Ping has no instance to write to, so it counts here. The counter outlives a single test,
    // which is why SetUp sets it back to 0.
    static inline int pings = 0;

    // Commands are found by the names given here, so a method left out could not be bound. The
    // former name lets actions that still carry the old class name find this class.
    static void Describe(engine::TypeBuilder<Recorder>& type) {
        type.Base<engine::Component>();
        type.FormerName("Velmoran.OldRecorder");
        type.Command("Hit", &Recorder::Hit);
        type.Command("Count", &Recorder::Count);
        type.Command("Level", &Recorder::Level);
        type.Command("Say", &Recorder::Say);
        type.Command("Flag", &Recorder::Flag);
        type.Command("Mark", &Recorder::Mark);
        type.Command("Fail", &Recorder::Fail);
        type.Command("Ping", &Recorder::Ping);
    }
};

namespace {

using Events::EventAction;
using Events::ParameterType;

class InspectorEventTest : public engine::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        RegisterFrameworkTypes();
        engine::TypeRegistry::Add<Recorder, Marker>();
        recorder = &engine::SceneObject::Create("Target").AddComponent<Recorder>();
        Recorder::pings = 0;
    }

    // Builds an action bound to the shared recorder but not yet resolved. Tests change its
    // arguments or clear its component before calling Initialize.
    EventAction Action(std::string method, ParameterType kind = ParameterType::Void,
                       std::string type = "Velmoran.Recorder") {
        EventAction action;
        action.classType = std::move(type);
        action.classMethod = std::move(method);
        action.parameterType = kind;
        action.actionComponent = recorder;
        return action;
    }

    Recorder* recorder = nullptr;
};

// The parameter type of an action decides which stored field becomes its argument. One Initialize
// serves both Execute calls, so the full list of calls must appear twice.
TEST_F(InspectorEventTest, RunsTheBoundActionsInOrderWithTheirStoredArguments) {
    Marker& marker = engine::SceneObject::Create("Marker").AddComponent<Marker>();
    marker.tag = 9;
    Events::Event event;
    event.Execute(); // nothing bound, nothing done
    event.actions = {Action("Hit"),
                     Action("Count", ParameterType::Int),
                     Action("Say", ParameterType::String),
                     Action("Flag", ParameterType::Bool),
                     Action("Mark", ParameterType::Component),
                     Action("Ping", ParameterType::Void, "Velmoran.OldRecorder")};
    event.actions[1].parameters.intParameter = 4;
    event.actions[2].parameters.stringParameter = "hi";
    event.actions[3].parameters.boolParameter = true;
    event.actions[4].parameters.parametersComponent = &marker;
    // Ping is static and runs without a component. The member commands need theirs.
    event.actions[5].actionComponent = {};
    event.Initialize();
    event.Execute();
    event.Execute();
    const std::vector<std::string> once{"Hit", "Count 4", "Say hi", "Flag on", "Mark 9"};
    std::vector<std::string> twice = once;
    twice.insert(twice.end(), once.begin(), once.end());
    EXPECT_EQ(recorder->calls, twice);
    EXPECT_EQ(Recorder::pings, 2) << "a static command needs no component, and a former class name serves";
}

// Each action fails for another reason: an unknown method, a string where Count takes an integer,
// an unknown class, and a component argument with no component set. Unresolved actions are passed
// over without an exception, and the four together leave one error in the log.
TEST_F(InspectorEventTest, NamesThatDoNotResolveDoNothing) {
    Events::Event event;
    event.actions = {Action("Missing"), Action("Count", ParameterType::String),
                     Action("Hit", ParameterType::Void, "Velmoran.Nobody"), Action("Mark", ParameterType::Component)};
    event.Initialize();
    for (const EventAction& action : event.actions)
        EXPECT_FALSE(action.IsResolved()) << action.classMethod;
    event.Execute();
    EXPECT_TRUE(recorder->calls.empty());
    EXPECT_THAT(log.Take(engine::LogLevel::Error),
                ::testing::ElementsAre("Event definition error. Event cannot be initialized"));
}

// An exception from a command leaves Execute at once, so the second Hit never runs and the list
// holds a single entry.
TEST_F(InspectorEventTest, AThrowingActionStopsTheRest) {
    Events::Event event;
    event.actions = {Action("Hit"), Action("Fail"), Action("Hit")};
    event.Initialize();
    EXPECT_THROW(event.Execute(), std::runtime_error);
    EXPECT_EQ(recorder->calls, std::vector<std::string>{"Hit"});

    Events::Event unbound;
    unbound.actions = {Action("Hit")};
    // Hit is a member command, so its name resolves but it has nothing to run on. The failure
    // comes as an exception from Execute, not from Initialize.
    unbound.actions[0].actionComponent = {};
    unbound.Initialize();
    EXPECT_THROW(unbound.Execute(), std::invalid_argument);
}

// EventDefined asks for the value given to Execute, while Float uses the stored number, here 2.
// Count cannot take the value because its parameter is an integer. Two actions bind Level to the
// value, yet Level 0.5 is expected once: the one with the former class name adds no call.
TEST_F(InspectorEventTest, TypedEventsPassTheirValueWhereBoundToIt) {
    Events::TypedEvent<float> slider;
    slider.actions = {Action("Level", ParameterType::EventDefined), Action("Level", ParameterType::Float),
                      Action("Count", ParameterType::EventDefined),
                      Action("Level", ParameterType::EventDefined, "Velmoran.OldRecorder")};
    slider.actions[1].parameters.floatParameter = 2;
    slider.Initialize();
    slider.Initialize(); // once more: still one copy of each action
    EXPECT_THAT(log.Take(engine::LogLevel::Warning), ::testing::ElementsAre("Undefined action", "Undefined action"));
    slider.Execute(0.5f);
    // The qualified name picks the base version, which takes no value. After both calls the list
    // still holds just two entries, so neither bound action has run twice.
    slider.Event::Execute();
    EXPECT_EQ(recorder->calls, (std::vector<std::string>{"Level 0.5", "Level 2"}));
}

} // namespace
} // namespace Velmoran
