/*
 * Runs the engine and checks what it calls, and in which order. A system and a component append
 * the names of their callbacks to one shared list, so their order relative to each other can be
 * compared as plain text; waits for workers are counted through an event instead. Some tests drive
 * a set number of frames, others let Run() go until a signal or a quit ends it. The last test
 * needs no engine and checks the folder lookup by changing environment variables.
 */
#include "engine/core/time.h"
#include "engine/scene/scene.h"
#include "support/engine_test.h"

#include <chrono>
#include <csignal>
#include <cstdlib>

using ::testing::ElementsAre;

namespace engine {
namespace {

std::vector<std::string> calls;

class PhaseRecorder : public EngineSystem {
    void BeginFrame() override { calls.push_back("BeginFrame"); }
    void DispatchInput() override { calls.push_back("DispatchInput"); }
    // The step length goes into the text, so one string comparison covers both the call and its
    // argument; fmt prints the shortest form that reads back the same, hence "0.02".
    void Simulate(float seconds) override { calls.push_back(fmt::format("Simulate {}", seconds)); }
    void Interpolate() override { calls.push_back("Interpolate"); }
    void Animate() override { calls.push_back("Animate"); }
    void PrepareDraw() override { calls.push_back("PrepareDraw"); }
    void Draw() override { calls.push_back("Draw"); }
    void EndFrame() override { calls.push_back("EndFrame"); }
};

class Caller : public Component {
public:
    std::function<void()> onFrame;

protected:
    void OnPause(bool paused) override { calls.push_back(paused ? "OnPause" : "OnResume"); }
    void OnQuit() override { calls.push_back("OnQuit"); }

private:
    void OnStep() override { calls.push_back("OnStep"); }
    void OnFrame() override {
        calls.push_back("OnFrame");
        // Calling an empty std::function throws, and the first test leaves this one unset.
        if (onFrame)
            onFrame();
    }
    void OnLateFrame() override { calls.push_back("OnLateFrame"); }
};

class EngineLoopTest : public EngineTest {
protected:
    // The list outlives a test, while gtest builds a new fixture for each one, so clearing here
    // drops what the test before left.
    EngineLoopTest() { calls.clear(); }
};

TEST_F(EngineLoopTest, SystemsAndComponentsTakeTheirTurnsInTheFrame) {
    Engine::System<PhaseRecorder>();
    SceneObject::Create("Caller").AddComponent<Caller>();
    // This frame is thrown away. Simulated frames last 1/60 s and steps 0.02 s: after one frame
    // (0.017 s) no step is due, after two (0.033 s) exactly one is, so the second frame shows
    // every phase once.
    RunFrames(1);
    calls.clear();
    RunFrames(1);
    EXPECT_THAT(calls, ElementsAre("BeginFrame", "DispatchInput", "OnStep", "Simulate 0.02", "Interpolate", "OnFrame",
                                   "Animate", "OnLateFrame", "PrepareDraw", "Draw", "EndFrame"));
}

TEST_F(EngineLoopTest, SimulatedTimeWaitsForWorkersAfterEachStepAndFrame) {
    struct Counter : Tracked {
    } counter;
    int waits = 0;
    Engine::AwaitingWorkers.Add(&counter, [&] { ++waits; });
    RunFrames(3);
    // Three frames make 0.05 s, which holds the steps at 0.02 and 0.04.
    EXPECT_EQ(waits, 3 + 2) << "three frames, two steps";
    EXPECT_DOUBLE_EQ(Time::Realtime(), 3.0 / 60);
}

TEST_F(EngineLoopTest, OnTheRealClockAPacedFrameKeepsToTheTargetRateAndWaitsForNoWorker) {
    options.simulatedTime = false;
    StartEngine();
    struct Counter : Tracked {
    } counter;
    int waits = 0;
    Engine::AwaitingWorkers.Add(&counter, [&] { ++waits; });
    const auto start = std::chrono::steady_clock::now();
    for (int frame = 0; frame < 12; ++frame)
        running->RunPacedFrame();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Only a lower bound, with half a frame of slack, so a slow machine cannot fail it. At 60
    // frames a second it would be about 0.19 s.
    EXPECT_GE(seconds, 11.5 / Time::TargetFrameRate());
    EXPECT_EQ(waits, 0);
    EXPECT_NEAR(Time::Realtime(), seconds, 0.1) << "game time follows the wall clock";
}

TEST_F(EngineLoopTest, ASignalEndsTheLoopAfterPauseAndQuit) {
    for (const int signal : {SIGTERM, SIGINT}) {
        calls.clear();
        StartEngine();
        struct Listener : Tracked {
        } listener;
        // A resume would leave "?" in the list and fail the comparison below.
        Engine::PauseChanged.Add(&listener, [](bool paused) { calls.push_back(paused ? "PauseChanged" : "?"); });
        Engine::Quitting.Add(&listener, [] { calls.push_back("Quitting"); });
        Caller& caller = SceneObject::Create("Caller").AddComponent<Caller>();
        int frames = 0;
        // raise() returns only after the handler has run, so the signal has arrived before the
        // third OnFrame ends; a fourth frame would show in the count.
        caller.onFrame = [&, signal] {
            if (++frames == 3)
                std::raise(signal);
        };
        running->Run();
        EXPECT_EQ(frames, 3);
        // Drops OnStep, OnFrame and OnLateFrame, as the number of steps depends on timing.
        // PauseChanged and Quitting do not begin with "On" and stay.
        std::erase_if(calls, [](const std::string& call) {
            return call.starts_with("On") && call != "OnPause" && call != "OnQuit";
        });
        EXPECT_THAT(calls, ElementsAre("OnPause", "PauseChanged", "OnQuit", "Quitting"));
        running.reset();
        EXPECT_EQ(calls.size(), 4u) << "nothing is delivered twice";
    }
}

TEST_F(EngineLoopTest, QuitEndsTheLoopAfterThisFrame) {
    Caller& caller = SceneObject::Create("Caller").AddComponent<Caller>();
    caller.onFrame = [] { Engine::Quit(); };
    running->Run();
    EXPECT_TRUE(Engine::IsQuitting());
    // OnLateFrame comes after the OnFrame that quits: one call shows that the frame was finished
    // and that no other followed.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "OnLateFrame"), 1);
    EXPECT_EQ(calls.back(), "OnQuit");
}

TEST(EngineFoldersTest, TheDataFolderFollowsXdg) {
    const char* home = std::getenv("HOME");
    // Copied, because setenv may invalidate the pointer getenv returned. Further down, dataHome
    // itself only tells whether the variable was set.
    const std::string savedHome = home ? home : "";
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    const std::string savedDataHome = dataHome ? dataHome : "";

    setenv("XDG_DATA_HOME", "/tmp/xdg", 1);
    EXPECT_EQ(DefaultDataFolder("holdvane"), "/tmp/xdg/holdvane");
    setenv("XDG_DATA_HOME", "relative", 1);
    setenv("HOME", "/home/player", 1);
    EXPECT_EQ(DefaultDataFolder("holdvane"), "/home/player/.local/share/holdvane") << "a relative one is ignored";
    unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(DefaultDataFolder("holdvane"), "/home/player/.local/share/holdvane");
    EXPECT_EQ(DefaultContentFolder().filename(), "content");

    setenv("HOME", savedHome.c_str(), 1);
    if (dataHome)
        setenv("XDG_DATA_HOME", savedDataHome.c_str(), 1);
}

} // namespace
} // namespace engine
