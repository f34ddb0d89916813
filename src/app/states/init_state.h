#pragma once

#include "engine/core/routine.h"
#include "framework/states/state.h"

namespace engine {
template <class T>
class TypeBuilder;
}

namespace holdvane {

/// The app's first state, entered once per launch: it carries the game from the splash screen to the menu. It runs
/// the device benchmark, waits for the services, the player's data, cloud save and remote configuration, initializes
/// the game's queued modules once, gives a rewarded video a few seconds to get ready, and switches to "menu" (or
/// loads the next level of an unfinished first-run tutorial).
///
/// `LoadMenu` is the decision point and may be called again at any time, as after a lost connection comes back:
/// the waits and the module start then never run a second time.
class InitState : public Velmoran::States::State {
public:
    void OnEntered(State* previousState) override;

    /// Starts the benchmark; the argument is not used.
    void Init(bool unused);
    static void OnBenchmarkFinished();

    static void LoadMenu();
    /// The quality window's answers: the player's choice of quality, then the way on to the menu.
    static void ChooseLowQuality();
    static void ChooseMediumQuality();
    static void ChooseHighQuality();
    /// Starts the game's modules, once per launch.
    static void HandleInitialization();

    /// Whether the saved game is unreadable: with an error, each container found badly stored is logged and the
    /// save-corrupted window shows what went wrong. Fine when both default containers are open and the platform
    /// reported no data error. The launch does not run it: on this build the cloud container may never open.
    static bool CheckForError();

    /// True once `LoadMenu` has been reached; what warms up shaders waits for it.
    static bool BenchmarkingFinished() { return benchmarkingFinished; }

    /// Forgets the launch's progress, for a process that starts the game again from nothing.
    static void ResetForRestart();

    static void Describe(engine::TypeBuilder<InitState>& type);

private:
    engine::Routine InitAsync();
    engine::Routine RunBenchmarking();
    static engine::Routine LoadAfterDelay();
    static engine::Routine LoadMenuAfterDelay();
    static void ErrorWindowHidden();

    static inline bool delayApplied = false;
    static inline bool benchmarkingFinished = false;
    static inline bool initializeDone = false;
};

} // namespace holdvane
