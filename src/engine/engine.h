#pragma once

#include "engine/core/event.h"
#include "engine/core/frame_pacer.h"

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace engine {

class JobPool;
class RoutineScheduler;

struct EngineOptions {
    /// Folders of baked content; a resource is taken from the first that has it.
    std::vector<std::filesystem::path> contentFolders;
    /// Where everything that the player's game stores is kept. Created when missing.
    std::filesystem::path dataFolder;
    /// The game's own start takes the data folder for itself: a second start on the same folder fails with
    /// `DataFolderInUse`, since two games saving into one folder would each write over what the other earned.
    bool ownDataFolder = false;

    std::string title;
    std::string version;
    int width = 1280; ///< px
    int height = 720; ///< px
    bool fullscreen = false;

    enum class Video {
        Window,
        Offscreen, ///< Draws, but needs no display.
        None,      ///< Nothing is drawn and no GPU is touched; everything else runs as in play.
    };
    enum class Sound {
        Device,
        Loopback, ///< Mixes into memory, for tests and measurements.
        None,     ///< Nothing is mixed; sources still play, advance and end.
    };
    Video video = Video::Window;
    Sound sound = Sound::Device;

    /// Frames of 1/60 s, run as fast as they can, each waiting for the workers: a seeded run repeats.
    bool simulatedTime = false;
    /// Whether content that names an asset which is missing or cannot be read fails to load, as it must when baking
    /// and testing; otherwise it loads with that asset left empty and an error in the log naming file and field, so
    /// that one lost file does not stop the game.
    bool missingAssetsFail = true;
};

/// The content baked beside the running program.
std::filesystem::path DefaultContentFolder();
/// The user's own data folder for an application, by the XDG rules.
std::filesystem::path DefaultDataFolder(std::string_view application);

/// One of the engine's facilities that takes part in the frame, such as physics or sound. It is made on first use by
/// `Engine::System<T>()`, and destroyed after all scene objects, before any system that it used while being made.
/// The calls below come in the order of their declaration; systems that share one are called in the order of making.
class EngineSystem : public Tracked {
public:
    /// Takes in what arrived from outside: window events, devices, packets.
    virtual void BeginFrame() {}
    /// Acts on it, once every system has taken its part in.
    virtual void DispatchInput() {}
    /// Once per physics step, after the components' `OnStep`.
    virtual void Simulate(float /*seconds*/) {}
    /// After the frame's steps, before the components' `OnFrame`.
    virtual void Interpolate() {}
    /// After the routines, before the components' `OnLateFrame`.
    virtual void Animate() {}
    /// After the components' `OnLateFrame`.
    virtual void PrepareDraw() {}
    virtual void Draw() {}
    /// After the frame's destruction.
    virtual void EndFrame() {}
};

/// The frame loop, and the owner of the scenes and systems. One exists at a time.
class Engine : public Tracked {
public:
    explicit Engine(EngineOptions options);
    /// Delivers pause and quit if that has not happened, then destroys every object.
    ~Engine() override;

    static Engine& Instance();
    static bool Exists();
    static const EngineOptions& Options() { return Instance().options; }
    static RoutineScheduler& Routines() { return *Instance().routines; }
    static JobPool& Jobs();

    template <class T>
    static T& System() {
        static Ref<T> system;
        if (!system)
            system = static_cast<T&>(Instance().Adopt(std::make_unique<T>()));
        return *system;
    }

    /// Runs frames until `Quit` is called or SIGTERM or SIGINT arrives, then delivers pause and quit.
    void Run();
    void RunFrame();
    /// One frame of `Run`: on the real clock it then sleeps until the next frame's place in a schedule at the target
    /// frame rate, which makes up for frames that ran late.
    void RunPacedFrame();

    /// Ends the loop after this frame.
    static void Quit();
    static bool IsQuitting();

    /// Work that the quit notice starts and that must end before the game goes, such as the last save, holds the
    /// engine while a hold lives: frames go on after the notice until the last hold is gone, for two seconds at most.
    class QuitHold {
    public:
        QuitHold();
        ~QuitHold();
        QuitHold(const QuitHold&) = delete;
        QuitHold& operator=(const QuitHold&) = delete;
    };

    /// The application went to the background or came back. Frames go on, so that sessions stay alive.
    static void SetPaused(bool paused);
    static bool IsPaused() { return Instance().paused; }
    static void SetFocused(bool focused);
    static bool IsFocused() { return Instance().focused; }

    static inline Event<> FrameStarted;
    static inline Event<> FrameEnded;
    /// These three follow the components' callbacks of the same meaning.
    static inline Event<bool> PauseChanged;
    static inline Event<bool> FocusChanged;
    static inline Event<> Quitting;
    /// Raised by the engine's end once the quit has settled, before any object is destroyed: whatever lives beside
    /// the scenes and holds on to them, such as the game's services, lets go here, while everything still exists.
    static inline Event<> Closing;
    /// With simulated time, raised at the end of each physics step and frame. Whoever runs worker threads of its own
    /// blocks in its handler until they are idle.
    static inline Event<> AwaitingWorkers;

private:
    EngineSystem& Adopt(std::unique_ptr<EngineSystem> system);
    void RunSystems(void (EngineSystem::*phase)());
    void RunPhysicsSteps();
    void AwaitWorkers();
    void DeliverQuit();
    /// Runs the frames that the quit holds ask for.
    void SettleQuit();

    static inline int quitHolds = 0;

    EngineOptions options;
    std::unique_ptr<RoutineScheduler> routines;
    std::unique_ptr<JobPool> jobs;
    std::vector<std::unique_ptr<EngineSystem>> systems;
    bool paused = false;
    bool focused = true;
    bool quitDelivered = false;
    /// The open lock file of an owned data folder; the system lets it go with the process, however that ends.
    int dataFolderLock = -1;
    /// The schedule of the frames that `RunPacedFrame` runs.
    FramePacer pacer;
};

/// Another process holds the data folder that an engine was to own.
class DataFolderInUse : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// Registers every type of the engine. Calling it again does nothing.
void RegisterEngineTypes();

} // namespace engine
