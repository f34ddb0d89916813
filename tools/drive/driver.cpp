#include "drive/driver.h"

#include "app/launch.h"
#include "drive/display_input.h"
#include "drive/members.h"
#include "engine/canvas/canvas_driver.h"
#include "engine/canvas/controls.h"
#include "engine/core/log.h"
#include "engine/core/match_memory.h"
#include "engine/core/resident_memory.h"
#include "engine/core/time.h"
#include "engine/engine.h"
#include "engine/input/injected_input.h"
#include "engine/math/quaternion.h"
#include "engine/math/random.h"
#include "engine/physics/rigidbody.h"
#include "engine/reflect/type_builder.h"
#include "engine/render/render_system.h"
#include "engine/render/window.h"
#include "engine/resources/resources.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "game_types.h"
#include "multiplayer/network_car.h"
#include "version.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <optional>
#include <string>
#include <thread>
#include <utility>

namespace drive {

namespace {

constexpr double frameSeconds = 1.0 / 60;

constexpr std::uint32_t scenarioSeed = 20261229;

int FramesIn(double seconds) {
    return static_cast<int>(std::ceil(seconds / frameSeconds - 1e-9));
}

/// How long a step may run: so many frames of 1/60 s on simulated time, so many seconds of the wall clock on the real
/// one, where frames are as long as they take.
class Span {
public:
    Span(double seconds, bool realTime)
        : realTime(realTime), frames(FramesIn(seconds)), until(engine::Time::Realtime() + seconds) {}

    bool Over(int framesRun) const { return realTime ? engine::Time::Realtime() >= until : framesRun >= frames; }
    /// Whether the frame after `framesRun` is known to be the span's last; on the real clock that is only known
    /// once it has run.
    bool IsLast(int framesRun) const { return !realTime && framesRun + 1 == frames; }

private:
    bool realTime;
    int frames;
    double until;
};

engine::EngineOptions::Video EngineVideo(VideoMode mode) {
    switch (mode) {
    case VideoMode::Window: return engine::EngineOptions::Video::Window;
    case VideoMode::None: return engine::EngineOptions::Video::None;
    case VideoMode::Offscreen: break;
    }
    return engine::EngineOptions::Video::Offscreen;
}

/// An enumerator by its name, as in "South" or "LeftTrigger".
template <class Enum>
Enum EnumeratorOf(std::string_view name, std::string_view what) {
    if (const auto* enumerator = engine::TypeOf<Enum>().FindEnumerator(name))
        return static_cast<Enum>(enumerator->value);
    throw StepFailure(fmt::format("there is no {} \"{}\"", what, name));
}

std::string Observed(const Member& member) {
    try {
        return ValueText(ReadMember(member));
    } catch (const std::exception& error) {
        return error.what();
    }
}

} // namespace

Driver::Driver(const DriveOptions& options)
    : video(options.video), outputFolder(options.outputFolder),
      displayInput(options.displayInput && options.video == VideoMode::Window), realPace(options.realPace),
      realTime(options.realTime), recordFrameTimes(options.recordFrameTimes), drawEveryFrame(options.drawEveryFrame) {
    holdvane::RegisterGameTypes();
    // The game's dice are seeded from the clock; a scenario rolls the same ones every time it is played, so that a
    // bot does not take a different road into the car from one run to the next.
    engine::Random::Shared().SetSeed(scenarioSeed);
    engine::EngineOptions engineOptions;
    engineOptions.contentFolders = options.contentFolders;
    engineOptions.dataFolder = options.dataFolder;
    engineOptions.title = "Holdvane";
    engineOptions.version = holdvane::version;
    engineOptions.width = options.width;
    engineOptions.height = options.height;
    engineOptions.video = EngineVideo(options.video);
    engineOptions.sound = engine::EngineOptions::Sound::Loopback;
    engineOptions.simulatedTime = !options.realTime;
    engineOptions.missingAssetsFail = false;
    running = std::make_unique<engine::Engine>(std::move(engineOptions));
    holdvane::LaunchGame(options.launch);
}

Driver::~Driver() = default;

void Driver::Run(const Step& step, bool pictureAfter) {
    pictureFollows = pictureAfter;
    std::visit([this](const auto& action) { (*this)(action); }, step.action);
}

void Driver::RunFrame(bool last) {
    engine::RenderSystem::SetDrawing(drawEveryFrame || (pictureFollows && last));
    if (realPace && !realTime) {
        // A frame that ran late does not make the next ones shorter: the wall clock is only a floor.
        nextFrame = std::max(nextFrame + std::chrono::microseconds(16667), std::chrono::steady_clock::now());
        std::this_thread::sleep_until(nextFrame);
    }
    const auto start = std::chrono::steady_clock::now();
    if (realTime)
        running->RunPacedFrame();
    else
        running->RunFrame();
    if (recordFrameTimes)
        frameTimes.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    framesRun.fetch_add(1, std::memory_order_relaxed);
    if (engine::Engine::IsQuitting())
        throw StepFailure("the game quit");
}

void Driver::RunUntil(double seconds, const std::function<bool()>& condition,
                      const std::function<std::string()>& failure) {
    const Span span(seconds, realTime);
    for (int frame = 0; !condition(); ++frame) {
        if (span.Over(frame))
            throw StepFailure(failure());
        RunFrame(false);
    }
}

void Driver::RunFor(double seconds, const std::function<void()>& afterFrame) {
    const Span span(seconds, realTime);
    for (int frame = 0; !span.Over(frame); ++frame) {
        RunFrame(span.IsLast(frame));
        if (afterFrame)
            afterFrame();
    }
}

void Driver::operator()(const RunFrames& step) {
    for (int frame = 0; frame < step.count; ++frame)
        RunFrame(frame + 1 == step.count);
}

void Driver::operator()(const RunSeconds& step) {
    RunFor(step.seconds);
}

void Driver::operator()(const LoadScene& step) {
    if (!engine::Scenes::Load(step.name, engine::LoadMode::Single))
        throw StepFailure(fmt::format("the scene \"{}\" did not load", step.name));
}

void Driver::operator()(const WaitForWindow& step) {
    if (video != VideoMode::Window)
        return;
    RunUntil(
        step.within, [] { return engine::Engine::System<engine::Window>().IsVisible(); },
        [&] { return fmt::format("the window was not shown within {} s", step.within); });
}

void Driver::operator()(const PlaceObject& step) {
    const engine::Ref<engine::SceneObject> object = engine::Scenes::FindObject(step.name);
    if (!object)
        throw StepFailure(fmt::format("no active \"{}\" to place", step.name));
    engine::Transform& transform = object->GetTransform();
    transform.SetPosition({static_cast<float>(step.x), static_cast<float>(step.y), static_cast<float>(step.z)});
    if (step.facing)
        transform.SetRotation(engine::FromEuler(0, static_cast<float>(*step.facing), 0));
    if (const auto body = object->GetComponent<engine::Rigidbody>()) {
        body->SetVelocity(engine::Vector3(0));
        body->SetAngularVelocity(engine::Vector3(0));
    }
    // A car that other peers follow is told to jump there as a reset tells it; otherwise its copies would glide
    // the whole way between two poses, through whatever stands on that line.
    if (const auto car = object->GetComponent<holdvane::NetworkCar>())
        car->MoveCar(transform.Position(), transform.Rotation());
}

void Driver::operator()(const WaitForObject& step) {
    RunUntil(
        step.within, [&] { return static_cast<bool>(engine::Scenes::FindObject(step.name)); },
        [&] { return fmt::format("no active \"{}\" appeared within {} s", step.name, step.within); });
}

void Driver::operator()(const WaitForFile& step) {
    const std::filesystem::path file = outputFolder / step.name;
    RunUntil(
        step.within, [&] { return std::filesystem::exists(file); },
        [&] { return fmt::format("{} did not appear within {} s", file.string(), step.within); });
}

void Driver::operator()(const WaitForValue& step) {
    const Condition& condition = step.condition;
    // A value that cannot be read yet, such as that of an object still to come, is waited for like any other.
    const auto holds = [&] {
        try {
            return Compare(ReadMember(condition.member), condition.comparison, condition.value);
        } catch (const std::exception&) {
            return false;
        }
    };
    RunUntil(step.within, holds, [&] {
        return fmt::format("{} was still {} after {} s", condition.member.ToString(), Observed(condition.member),
                           step.within);
    });
}

void Driver::operator()(const Expect& step) {
    const Condition& condition = step.condition;
    engine::Boxed value;
    try {
        value = ReadMember(condition.member);
    } catch (const std::exception& error) {
        throw StepFailure(error.what());
    }
    if (!Compare(value, condition.comparison, condition.value))
        throw StepFailure(fmt::format("{} is {}", condition.member.ToString(), ValueText(value)));
}

void Driver::operator()(const CallCommand& step) {
    try {
        // With no arguments it takes a field too, so that a scenario can log a value that the next run compares.
        const engine::Boxed result =
            step.arguments.empty() ? ReadMember(step.command) : CallMember(step.command, step.arguments);
        if (result)
            engine::LogInfo("{} gave {}", step.command.ToString(), ValueText(result));
    } catch (const StepFailure&) {
        throw;
    } catch (const std::exception& error) {
        throw StepFailure(error.what());
    }
}

void Driver::operator()(const TraceCommand& step) {
    RunFor(step.seconds, [&] { LogTrace(step.command); });
}

void Driver::LogTrace(const Member& command) {
    try {
        const engine::Boxed result = CallMember(command, {});
        engine::LogInfo("{} at {:.4f} gave {}", command.ToString(), engine::Time::Realtime(),
                        result ? ValueText(result) : std::string());
    } catch (const StepFailure&) {
        throw;
    } catch (const std::exception& error) {
        throw StepFailure(error.what());
    }
}

void Driver::operator()(const KeyInput& step) {
    PressKey(step.key, step.press);
}

void Driver::PressKey(const std::string& name, Press press) {
    std::string controlName = name;
    if (!controlName.empty())
        controlName[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(controlName[0])));
    const std::optional<engine::Key> key = engine::KeyFromControlName(controlName);
    if (!key)
        throw StepFailure(fmt::format("there is no key \"{}\"", name));
    if (displayInput) {
        const auto displayKey = DisplayInput::KeyName(name);
        if (!displayKey)
            throw StepFailure(fmt::format("the key \"{}\" cannot be sent through the display", name));
        SendKey(*displayKey, press);
        return;
    }
    if (press != Press::Up)
        engine::InjectedInput::Key(*key, true);
    if (press != Press::Down)
        engine::InjectedInput::Key(*key, false);
}

void Driver::operator()(const DriveTo& step) {
    // The keys that this step holds, so that each goes down and up once per change and none stays down after it.
    std::map<std::string, bool> held;
    const auto hold = [&](const std::string& key, bool down) {
        bool& isDown = held[key];
        if (isDown != down)
            PressKey(key, down ? Press::Down : Press::Up);
        isDown = down;
    };
    const auto releaseAll = [&] {
        for (auto& [key, down] : held)
            if (down)
                PressKey(key, Press::Up);
        held.clear();
    };
    // How a player gets a car off a wall or a car that it has run into: back off for a moment with the wheels turned
    // the other way, which swings the nose round towards where it is to go.
    constexpr double stuckSpeed = 1;       // m/s
    constexpr double stuckFor = 1.5;       // s
    constexpr double backingAtLeast = 0.8; // s
    constexpr double backingFor = 2.5;     // s at most, or until the point lies this far off the nose:
    constexpr float backedWithin = 45;     // degrees
    constexpr float steerBeyond = 6;       // degrees off the nose
    constexpr float brakeBeyond = 45;      // degrees off the nose, at speed: a sharp turn is taken slowly
    constexpr float brakeAbove = 12;       // m/s
    constexpr int backingTries = 2;
    constexpr float stuckNear = 8; // m
    const double start = engine::Time::Realtime();
    const auto elapsed = [&](int frame) { return realTime ? engine::Time::Realtime() - start : frame / 60.0; };
    double slowSince = 0;
    double backingFrom = -1, backingUntil = -1;
    // Where the car first stuck, and how often it has stuck near there since.
    engine::Vector3 stuckAt{};
    int stuckTimes = 0;
    bool backingRight = false;
    const Span span(step.within, realTime);
    try {
        for (int frame = 0;; ++frame) {
            const engine::Ref<engine::SceneObject> car = engine::Scenes::FindObject(step.name);
            if (!car)
                throw StepFailure(fmt::format("no active \"{}\" to drive", step.name));
            const engine::Transform& transform = car->GetTransform();
            const engine::Vector3 position = transform.Position();
            const engine::Vector3 toPoint{static_cast<float>(step.x) - position.x, 0,
                                          static_cast<float>(step.z) - position.z};
            const float distance = engine::Length(toPoint);
            if (distance <= step.radius)
                break;
            if (span.Over(frame)) {
                // Where it stuck is best told by a picture of it, where frames are drawn.
                std::string picture;
                if (video != VideoMode::None) {
                    const std::filesystem::path file = outputFolder / "drive_failed.png";
                    engine::Engine::System<engine::RenderSystem>().DrawLastFrame();
                    if (engine::Engine::System<engine::Window>().SaveScreenshot(file))
                        picture = fmt::format("; it is seen in {}", file.string());
                }
                throw StepFailure(fmt::format("{} was still {:.1f} m from ({}, {}) after {} s{}", step.name, distance,
                                              step.x, step.z, step.within, picture));
            }
            engine::Vector3 forward = transform.Forward();
            forward.y = 0;
            const float offNose = engine::SignedAngle(forward, toPoint, engine::Axis::up); // right is positive
            const auto body = car->GetComponent<engine::Rigidbody>();
            engine::Vector3 velocity = body ? body->Velocity() : engine::Vector3(0);
            velocity.y = 0;
            const float speed = engine::Length(velocity);
            const double now = elapsed(frame);
            if (frame % 30 == 0)
                engine::LogInfo("driving {} at ({:.1f}, {:.1f}, {:.1f}), {:.1f} m/s, {:.0f} degrees off the nose{}{}",
                                step.name, position.x, position.y, position.z, speed, offNose,
                                body && body->IsSleeping() ? ", asleep" : "",
                                engine::Dot(transform.Up(), engine::Axis::up) < 0.5f ? ", not on its wheels" : "");
            if (now < backingUntil && (now < backingFrom + backingAtLeast || std::abs(offNose) > backedWithin)) {
                hold("W", false);
                hold("S", true);
                hold(backingRight ? "A" : "D", false);
                hold(backingRight ? "D" : "A", true);
            } else {
                if (now < backingUntil)
                    backingUntil = now; // turned far enough
                if (speed >= stuckSpeed || (backingUntil >= 0 && now < backingUntil + stuckFor))
                    slowSince = now;
                if (now - slowSince > stuckFor) {
                    if (stuckTimes == 0 || engine::Length(position - stuckAt) > stuckNear) {
                        stuckAt = position;
                        stuckTimes = 0;
                    }
                    if (++stuckTimes > backingTries) {
                        // Dug in, or caught in another car: the match's reset button puts the car back on the
                        // road, where there is one to press.
                        stuckTimes = 0;
                        slowSince = now;
                        releaseAll();
                        if (engine::Scenes::FindObject("Reset"))
                            (*this)(ClickControl{"Reset"});
                        continue;
                    }
                    // Backing with the wheels turned left swings the nose right, and the other way round.
                    backingRight = offNose < 0;
                    backingFrom = now;
                    backingUntil = now + backingFor;
                    continue;
                }
                const bool brake = std::abs(offNose) > brakeBeyond && speed > brakeAbove;
                hold("S", brake);
                hold("W", !brake);
                hold("D", offNose > steerBeyond);
                hold("A", offNose < -steerBeyond);
            }
            RunFrame(false);
            if (step.trace)
                LogTrace(*step.trace);
        }
    } catch (...) {
        releaseAll();
        throw;
    }
    releaseAll();
}

void Driver::operator()(const PadButtonInput& step) {
    const auto button = EnumeratorOf<engine::PadButton>(step.button, "pad button");
    const int pad = Pad(step.pad);
    if (step.press != Press::Up)
        engine::InjectedInput::PadButton(pad, button, true);
    if (step.press != Press::Down)
        engine::InjectedInput::PadButton(pad, button, false);
}

void Driver::operator()(const PadAxisInput& step) {
    engine::InjectedInput::PadAxis(Pad(step.pad), EnumeratorOf<engine::PadAxis>(step.axis, "pad axis"),
                                   static_cast<float>(step.value));
}

void Driver::operator()(const PointerInput& step) {
    using enum PointerInput::Action;
    const engine::Vector2 position{static_cast<float>(step.x), static_cast<float>(step.y)};
    if (step.touch) {
        if (step.action == Down || step.action == Tap)
            engine::InjectedInput::Touch(step.finger, engine::TouchPhase::Began, position);
        if (step.action == Move)
            engine::InjectedInput::Touch(step.finger, engine::TouchPhase::Moved, position);
        if (step.action == Up || step.action == Tap)
            engine::InjectedInput::Touch(step.finger, engine::TouchPhase::Ended, position);
        return;
    }
    if (displayInput) {
        SendPointer(position, step.action);
        return;
    }
    switch (step.action) {
    case Down: engine::InjectedInput::PointerButton(position, engine::MouseButton::Left, true); break;
    case Up: engine::InjectedInput::PointerButton(position, engine::MouseButton::Left, false); break;
    case Move: engine::InjectedInput::PointerMove(position); break;
    case Tap: engine::InjectedInput::Click(position); break;
    }
}

void Driver::SendKey(const std::string& displayKey, Press press) {
    // Without a window manager the display gives keys to the window under the pointer.
    const engine::Window& window = engine::Engine::System<engine::Window>();
    if (const auto corner = window.ScreenPosition()) {
        const engine::Vector2Int middle = *corner + window.Size() / 2;
        if (const auto failure = DisplayInput::MovePointer(middle.x, middle.y))
            throw StepFailure(*failure);
    }
    const auto send = [&](bool down) {
        if (const auto failure = DisplayInput::Key(displayKey, down))
            throw StepFailure(*failure);
    };
    if (press != Press::Up)
        send(true);
    if (press == Press::Tap)
        RunFrame();
    if (press != Press::Down)
        send(false);
}

void Driver::SendPointer(engine::Vector2 position, PointerInput::Action action) {
    using enum PointerInput::Action;
    const engine::Window& window = engine::Engine::System<engine::Window>();
    const auto corner = window.ScreenPosition();
    if (!corner)
        throw StepFailure("there is no window to point at");
    // Window pixels count from the bottom left, the display's from the top left.
    const int x = corner->x + static_cast<int>(std::lround(position.x));
    const int y = corner->y + window.Height() - 1 - static_cast<int>(std::lround(position.y));
    const auto check = [](std::optional<std::string> failure) {
        if (failure)
            throw StepFailure(*failure);
    };
    check(DisplayInput::MovePointer(x, y));
    if (action == Move)
        return;
    if (action != Up)
        check(DisplayInput::LeftButton(true));
    if (action == Tap)
        RunFrame();
    if (action != Down)
        check(DisplayInput::LeftButton(false));
}

int Driver::Pad(int number) {
    const auto [place, added] = pads.try_emplace(number, 0);
    if (added)
        place->second = engine::InjectedInput::AddPad();
    return place->second;
}

void Driver::operator()(const ClickControl& step) {
    const engine::Ref<engine::SceneObject> control = engine::CanvasDriver::Find(step.name);
    if (!control)
        throw StepFailure(fmt::format("there is no active control \"{}\"", step.name));
    if (const auto selectable = control->GetComponent<engine::Selectable>();
        selectable && !selectable->IsInteractable())
        throw StepFailure(fmt::format("\"{}\" cannot be used now", step.name));
    // A real click at its middle, so that whatever lies on top of it gets the click instead, as for a player.
    if (displayInput) {
        const auto center = engine::CanvasDriver::ScreenCenter(*control);
        if (!center)
            throw StepFailure(fmt::format("\"{}\" is on no canvas", step.name));
        SendPointer(*center, PointerInput::Action::Tap);
        return;
    }
    if (!engine::CanvasDriver::ClickWithPointer(step.name))
        throw StepFailure(fmt::format("\"{}\" is on no canvas", step.name));
}

void Driver::operator()(const Screenshot& step) {
    engine::Engine::System<engine::RenderSystem>().DrawLastFrame();
    if (!engine::Engine::System<engine::Window>().SaveScreenshot(outputFolder / step.file))
        throw StepFailure(fmt::format("{} could not be written", (outputFolder / step.file).string()));
}

std::vector<double> Driver::TakeFrameTimes() {
    return std::exchange(frameTimes, {});
}

void Driver::operator()(const PrintFrameTimes& /*step*/) {
    if (frameTimes.empty()) {
        fmt::print("frame times: no frames\n");
        return;
    }
    std::vector<double> sorted = frameTimes;
    std::sort(sorted.begin(), sorted.end());
    const auto at = [&](double fraction) {
        return sorted[std::min(sorted.size() - 1,
                               static_cast<std::size_t>(fraction * static_cast<double>(sorted.size())))];
    };
    const double mean = std::accumulate(sorted.begin(), sorted.end(), 0.0) / static_cast<double>(sorted.size());
    fmt::print(
        "frame times over {} frames: mean {:.3f} ms, median {:.3f} ms, 95th percentile {:.3f} ms, most {:.3f} ms\n",
        sorted.size(), mean, at(0.5), at(0.95), sorted.back());
    frameTimes.clear();
}

void Driver::operator()(const PrintMemory& /*step*/) {
    const std::optional<double> megabytes = engine::ResidentMegabytes();
    if (!megabytes)
        throw StepFailure("the system does not tell the resident memory");
    memoryReadings.push_back(*megabytes);
    const engine::Resources::Counts loaded = engine::Resources::Loaded();
    const std::optional<double> heap = engine::HeapInUseMegabytes();
    const engine::MatchMemory::Figures match = engine::MatchMemory::Read();
    constexpr double megabyte = 1024.0 * 1024.0;
    fmt::print("resident memory: {:.1f} MB, heap in use {}, match memory in use {:.1f} MB and resident {:.1f} MB, {} "
               "scene objects, {} assets, {} templates\n",
               *megabytes, heap ? fmt::format("{:.1f} MB", *heap) : std::string("unknown"),
               static_cast<double>(match.inUse) / megabyte, static_cast<double>(match.resident) / megabyte,
               engine::Scenes::ObjectCount(), loaded.assets, loaded.templates);
    std::fflush(stdout);
}

} // namespace drive
