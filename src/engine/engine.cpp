#include "engine/engine.h"

#include "engine/core/frame_pacer.h"
#include "engine/core/job_pool.h"
#include "engine/core/log.h"
#include "engine/core/main_thread.h"
#include "engine/core/routine_scheduler.h"
#include "engine/core/task.h"
#include "engine/core/time.h"
#include "engine/render/render_settings.h"
#include "engine/scene/world.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <malloc.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <thread>

namespace engine {
namespace {

Engine* instance = nullptr;
bool quitRequested = false;
std::atomic<int> arrivedSignal = 0;

extern "C" void NoteSignal(int number) {
    arrivedSignal = number;
}

/// Turns SIGTERM and SIGINT into a request to end the loop, for as long as it lives. The engine keeps one from its
/// making to its end, so that a signal during start-up still ends the game with pause and quit delivered.
class SignalCatcher {
public:
    SignalCatcher() {
        arrivedSignal = 0;
        struct sigaction action {};
        action.sa_handler = NoteSignal;
        sigemptyset(&action.sa_mask);
        sigaction(SIGTERM, &action, &formerTerm);
        sigaction(SIGINT, &action, &formerInterrupt);
    }
    ~SignalCatcher() {
        sigaction(SIGTERM, &formerTerm, nullptr);
        sigaction(SIGINT, &formerInterrupt, nullptr);
    }
    SignalCatcher(const SignalCatcher&) = delete;
    SignalCatcher& operator=(const SignalCatcher&) = delete;

private:
    struct sigaction formerTerm {};
    struct sigaction formerInterrupt {};
};

std::optional<SignalCatcher> signalCatcher;

/// Locks the data folder for this process: the lock file's lock goes with the process however it ends, so a crash
/// leaves nothing for the next start to clear. A folder where no lock can be taken at all (one that can only be
/// read) is used unlocked, as before; its saves fail and say so anyway.
int LockDataFolder(const std::filesystem::path& folder) {
    const std::filesystem::path lock = folder / "running.lock";
    const int descriptor = ::open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (descriptor < 0) {
        LogWarning("The data folder {} cannot be locked ({}); nothing keeps a second start of the game off it",
                   folder.string(), std::strerror(errno));
        return -1;
    }
    if (::flock(descriptor, LOCK_EX | LOCK_NB) == 0)
        return descriptor;
    const int failure = errno;
    ::close(descriptor);
    if (failure == EWOULDBLOCK)
        throw DataFolderInUse(fmt::format("the game is already running with its data in {}. Play on in the window "
                                          "that is open, or close it before starting the game again",
                                          folder.string()));
    LogWarning("The data folder {} cannot be locked ({}); nothing keeps a second start of the game off it",
               folder.string(), std::strerror(failure));
    return -1;
}

int WorkerCount() {
    return static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 2u, 5u)) - 1;
}

} // namespace

std::filesystem::path DefaultContentFolder() {
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    // Programs are built into bin/, beside the baked content/.
    return error ? std::filesystem::path("content") : program.parent_path().parent_path() / "content";
}

std::filesystem::path DefaultDataFolder(std::string_view application) {
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    if (dataHome && std::filesystem::path(dataHome).is_absolute())
        return std::filesystem::path(dataHome) / application;
    const char* home = std::getenv("HOME");
    return std::filesystem::path(home && *home ? home : ".") / ".local" / "share" / application;
}

Engine::Engine(EngineOptions options) : options(std::move(options)) {
    if (instance)
        throw std::logic_error("only one engine may exist at a time");
    if (!this->options.dataFolder.empty()) {
        std::error_code error;
        std::filesystem::create_directories(this->options.dataFolder, error);
        if (error)
            LogError("could not make the data folder {}: {}", this->options.dataFolder.string(), error.message());
        // Taken before anything is read from the folder, so that a second start leaves the first one's files be.
        if (this->options.ownDataFolder)
            dataFolderLock = LockDataFolder(this->options.dataFolder);
    }
    instance = this;
    quitRequested = false;
    signalCatcher.emplace();
    Time::Reset(this->options.simulatedTime);
    // Blocks of 4 MB and more get pages of their own, which go back to the system when they are freed. Left to
    // itself, the allocator raises that bound to the size of each such block freed, up to 32 MB, and a level's big
    // buffers then land in the heap among small objects that outlive the level, which keep its pages from being
    // handed back: the game grew by some 15 MB over its first dozen matches that way.
    mallopt(M_MMAP_THRESHOLD, 4 << 20);
    routines = std::make_unique<RoutineScheduler>();
    jobs = std::make_unique<JobPool>("Engine worker", WorkerCount());
    RegisterEngineTypes();
    World::Open();
}

Engine::~Engine() {
    SetPaused(true);
    DeliverQuit();
    SettleQuit();
    RunGuarded("a closing handler", [] { Closing.Raise(); });
    World::DestroyAll();
    routines->Clear();
    detail::CancelWaitingTasks();
    World::Close();
    // The look of the world is the running game's: the next engine starts from the defaults, and a sky's material
    // goes while the window that drew it is still there.
    RenderSettings::Current() = {};
    // Each system was made after those that it used while being made.
    while (!systems.empty())
        systems.pop_back();
    jobs.reset();
    MainThread::DiscardPosted();
    routines.reset();
    signalCatcher.reset();
    instance = nullptr;
    if (dataFolderLock >= 0)
        ::close(dataFolderLock);
}

Engine& Engine::Instance() {
    if (!instance) [[unlikely]]
        throw std::logic_error("there is no engine");
    return *instance;
}

bool Engine::Exists() {
    return instance != nullptr;
}

JobPool& Engine::Jobs() {
    return *Instance().jobs;
}

EngineSystem& Engine::Adopt(std::unique_ptr<EngineSystem> system) {
    systems.push_back(std::move(system));
    return *systems.back();
}

void Engine::Run() {
    while (!quitRequested && !arrivedSignal)
        RunPacedFrame();
    if (arrivedSignal)
        LogInfo("signal {} ends the game", arrivedSignal.load());
    SetPaused(true);
    DeliverQuit();
}

void Engine::RunPacedFrame() {
    const auto begun = FramePacer::Clock::now();
    RunFrame();
    const int rate = Time::TargetFrameRate();
    if (rate > 0 && !Time::IsSimulated() && !Time::FrameRateCapLifted())
        std::this_thread::sleep_until(pacer.NextFrame(begun, rate));
    else
        pacer.Stop();
}

void Engine::RunFrame() {
    MainThread::Assert();
    static bool inFrame = false;
    if (inFrame)
        throw std::logic_error("a frame cannot run inside another");
    inFrame = true;
    struct Leave {
        ~Leave() { inFrame = false; }
    } leave;
    Time::BeginFrame();
    RunGuarded("a frame-start handler", [] { FrameStarted.Raise(); });
    MainThread::RunPosted();

    RunSystems(&EngineSystem::BeginFrame);
    RunSystems(&EngineSystem::DispatchInput);
    RunPhysicsSteps();
    RunSystems(&EngineSystem::Interpolate);
    World::RunCallbacks(World::Callback::Frame);
    routines->Run(RoutineScheduler::Pass::Frame);
    RunSystems(&EngineSystem::Animate);
    World::RunCallbacks(World::Callback::LateFrame);
    RunSystems(&EngineSystem::PrepareDraw);
    RunSystems(&EngineSystem::Draw);
    routines->Run(RoutineScheduler::Pass::EndOfFrame);
    World::EndFrame();
    RunSystems(&EngineSystem::EndFrame);
    RunGuarded("a frame-end handler", [] { FrameEnded.Raise(); });
    AwaitWorkers();
}

void Engine::RunSystems(void (EngineSystem::*phase)()) {
    // Indexed, since a system may make another.
    for (std::size_t i = 0; i < systems.size(); ++i)
        RunGuarded("an engine system", [&] { (systems[i].get()->*phase)(); });
}

void Engine::RunPhysicsSteps() {
    while (Time::BeginStep()) {
        World::RunCallbacks(World::Callback::Step);
        for (std::size_t i = 0; i < systems.size(); ++i)
            RunGuarded("an engine system", [&] { systems[i]->Simulate(Time::FixedDelta()); });
        routines->Run(RoutineScheduler::Pass::PhysicsStep);
        AwaitWorkers();
        Time::EndStep();
    }
}

void Engine::AwaitWorkers() {
    if (Time::IsSimulated())
        RunGuarded("a worker wait", [] { AwaitingWorkers.Raise(); });
}

void Engine::Quit() {
    quitRequested = true;
}

bool Engine::IsQuitting() {
    return quitRequested || arrivedSignal;
}

void Engine::SetPaused(bool paused) {
    Engine& engine = Instance();
    if (engine.paused == paused)
        return;
    engine.paused = paused;
    World::NotifyAll(Audience::Enabled, [&](Component& component) { component.OnPause(paused); });
    RunGuarded("a pause handler", [&] { PauseChanged.Raise(paused); });
}

void Engine::SetFocused(bool focused) {
    Engine& engine = Instance();
    if (engine.focused == focused)
        return;
    engine.focused = focused;
    World::NotifyAll(Audience::Enabled, [&](Component& component) { component.OnFocus(focused); });
    RunGuarded("a focus handler", [&] { FocusChanged.Raise(focused); });
}

Engine::QuitHold::QuitHold() {
    MainThread::Assert();
    ++quitHolds;
}

Engine::QuitHold::~QuitHold() {
    --quitHolds;
}

void Engine::SettleQuit() {
    const double until = Time::Realtime() + 2;
    while (quitHolds > 0 && Time::Realtime() < until)
        RunFrame();
    if (quitHolds > 0)
        LogWarning("the game quits with {} piece(s) of work unfinished", quitHolds);
}

void Engine::DeliverQuit() {
    if (quitDelivered)
        return;
    quitDelivered = true;
    quitRequested = true;
    World::NotifyAll(Audience::Enabled, [](Component& component) { component.OnQuit(); });
    RunGuarded("a quit handler", [] { Quitting.Raise(); });
}

} // namespace engine
