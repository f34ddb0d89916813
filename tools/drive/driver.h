#pragma once

#include "app/launch.h"
#include "drive/scenario.h"
#include "engine/math/vector.h"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <vector>

namespace engine {
class Engine;
}

namespace drive {

/// A step that did not hold; the driver adds where it is written.
class StepFailure : public std::runtime_error {
public:
    using runtime_error::runtime_error;
};

struct DriveOptions {
    VideoMode video = VideoMode::Offscreen;
    int width = 1280; ///< px
    int height = 720; ///< px
    std::vector<std::filesystem::path> contentFolders;
    std::filesystem::path dataFolder;
    std::filesystem::path outputFolder; ///< For screenshots.
    /// Keys, pointer and clicks go through the display (a real window only), not straight to the game's input.
    bool displayInput = false;
    /// Frames take at least their 1/60 s of the wall clock.
    bool realPace = false;
    /// Every frame is drawn; otherwise a frame is drawn only when a screenshot is taken of it.
    bool drawEveryFrame = false;
    /// The game's own clock and frame pacing, as `holdvane` runs, with no waiting for the workers: frames are as long
    /// as they take, and seconds in steps are those of the wall clock.
    bool realTime = false;
    /// Each frame's real time is kept until it is taken; a long run that never takes them does without.
    bool recordFrameTimes = true;
    /// Online play: the room that the battle button joins and the relay that serves it.
    holdvane::LaunchOptions launch;
};

/// Plays the game as a player would, one scenario step at a time: the game starts as `holdvane` does, and each wait
/// runs whole frames until it holds. On simulated time each frame is 1/60 s; on the real clock the frames and the
/// seconds of a step are those of the wall clock.
class Driver {
public:
    explicit Driver(const DriveOptions& options);
    ~Driver();

    /// Throws `StepFailure` when the step does not hold. Unless every frame is to be drawn, only the frames that
    /// screenshots write are: a step that a screenshot follows draws the last frame it runs, and the last frame of a
    /// wait, which is only known once it has run, is drawn by the screenshot.
    void Run(const Step& step, bool pictureFollows = false);
    /// Real milliseconds of each frame run since the last call (or the last `frametimes` step), which it forgets.
    std::vector<double> TakeFrameTimes();
    /// Whether every frame from now on is drawn, or only those that a screenshot takes.
    void DrawEveryFrame(bool every) { drawEveryFrame = every; }
    /// What each `memory` step found, MB, in order.
    const std::vector<double>& MemoryReadings() const { return memoryReadings; }
    /// Frames run so far; another thread may read it to tell a game that runs on from one that hangs.
    long FramesRun() const { return framesRun.load(std::memory_order_relaxed); }

private:
    /// Drawn when every frame is, or when it is the last before a screenshot.
    void RunFrame(bool last = true);
    /// Runs frames for that many seconds: whole 1/60 s frames on simulated time, the wall clock's on the real one.
    void RunFor(double seconds, const std::function<void()>& afterFrame = {});
    /// The device id of the scenario's pad of that number, which is plugged in on first use.
    int Pad(int number);
    /// Runs frames until the condition holds, at most for that many seconds of frames.
    void RunUntil(double seconds, const std::function<bool()>& condition, const std::function<std::string()>& failure);

    void operator()(const RunFrames& step);
    void operator()(const RunSeconds& step);
    void operator()(const LoadScene& step);
    void operator()(const WaitForWindow& step);
    void operator()(const WaitForObject& step);
    void operator()(const WaitForFile& step);
    void operator()(const WaitForValue& step);
    void operator()(const Expect& step);
    void operator()(const ExpectGrey& step);
    void operator()(const ExpectApart& step);
    void operator()(const CallCommand& step);
    void operator()(const TraceCommand& step);
    void operator()(const KeyInput& step);
    void operator()(const PadButtonInput& step);
    void operator()(const PadAxisInput& step);
    void operator()(const PointerInput& step);
    void operator()(const ClickControl& step);
    void operator()(const Screenshot& step);
    void operator()(const PrintFrameTimes& step);
    void operator()(const PrintMemory& step);
    void operator()(const ShowStandIns& step);
    void operator()(const ChooseQuality& step);
    void operator()(const FrameRateCap& step);
    void operator()(const SimulatedFrameLength& step);
    void operator()(const PlaceObject& step);
    void operator()(const DriveTo& step);

    /// A key goes down, up, or down for one frame: through the display when the scenario says so, else straight to
    /// the game's input.
    void PressKey(const std::string& key, Press press);
    /// Logs the command's result with the wall clock's time: "COMMAND at T gave RESULT".
    void LogTrace(const Member& command);

    /// Through the display: the key goes down, and for a press up again after one frame.
    void SendKey(const std::string& displayKey, Press press);
    /// Through the display: the pointer moves to that window pixel (from the bottom left), then the left button
    /// does what the action says.
    void SendPointer(engine::Vector2 position, PointerInput::Action action, int notches = 0);

    VideoMode video;
    std::filesystem::path outputFolder;
    bool displayInput;
    bool realPace;
    bool realTime;
    bool recordFrameTimes;
    bool drawEveryFrame;
    bool pictureFollows = false;
    /// Pictures kept of a car that the drive steps reset where it stuck, numbered over the whole scenario.
    int stuckPictures = 0;
    std::chrono::steady_clock::time_point nextFrame;
    std::unique_ptr<engine::Engine> running;
    /// Real milliseconds of each frame since frame times were last printed.
    std::vector<double> frameTimes;
    std::map<int, int> pads;
    std::vector<double> memoryReadings;
    std::atomic<long> framesRun = 0;
};

} // namespace drive
