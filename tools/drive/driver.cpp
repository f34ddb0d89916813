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
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "engine/reflect/type_builder.h"
#include "engine/render/render_system.h"
#include "engine/render/window.h"
#include "engine/resources/resources.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "game_types.h"
#include "match/rewind/game_state_recorder.h"
#include "match/waypoints/waypoint.h"
#include "match/waypoints/waypoint_manager.h"
#include "multiplayer/multiplayer_car_controller_voxel.h"
#include "multiplayer/multiplayer_init_voxel.h"
#include "multiplayer/network_car.h"
#include "multiplayer/network_player.h"
#include "platform/stand_in.h"
#include "presentation/performance/device_performance.h"
#include "version.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numeric>
#include <optional>
#include <string>
#include <thread>
#include <utility>

namespace drive {

namespace {

constexpr std::uint32_t scenarioSeed = 20261229;

/// Frames of the simulated clock in that many seconds of it.
int FramesIn(double seconds) {
    return static_cast<int>(std::ceil(seconds / engine::Time::SimulatedFrame() - 1e-9));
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
    engineOptions.ownDataFolder = true;
    engineOptions.title = "Holdvane";
    engineOptions.version = holdvane::version;
    engineOptions.width = options.width;
    engineOptions.height = options.height;
    engineOptions.video = EngineVideo(options.video);
    engineOptions.sound = engine::EngineOptions::Sound::Loopback;
    engineOptions.simulatedTime = !options.realTime;
    engineOptions.missingAssetsFail = false;
    running = std::make_unique<engine::Engine>(std::move(engineOptions));
    // The vendors' windows would wait for a player; a scenario that plays them turns them on.
    holdvane::platform::StandIn::SetWindowsShown(false);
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
    if (!object) {
        // A car between its wreck and the next car's turn is there but inactive, which tells a different story
        // from a car that never was.
        const bool inactive = static_cast<bool>(engine::Scenes::FindObject(step.name, engine::Inactive::Include));
        throw StepFailure(
            fmt::format("no active \"{}\" to place{}", step.name, inactive ? ", only an inactive one" : ""));
    }
    engine::Transform& transform = object->GetTransform();
    transform.SetPosition({static_cast<float>(step.x), static_cast<float>(step.y), static_cast<float>(step.z)});
    if (step.facing)
        transform.SetRotation(engine::FromEuler(0, static_cast<float>(*step.facing), 0) *
                              engine::FromEuler(0, 0, static_cast<float>(step.rolled)));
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

void Driver::operator()(const ExpectGrey& step) {
    engine::Engine::System<engine::RenderSystem>().DrawLastFrame();
    const engine::Window& window = engine::Engine::System<engine::Window>();
    const engine::Vector2Int size = window.Size();
    if (step.x + step.width > size.x || step.y + step.height > size.y)
        throw StepFailure(fmt::format("the rectangle {}x{} at {}, {} reaches out of the {}x{} window", step.width,
                                      step.height, step.x, step.y, size.x, size.y));
    const std::vector<engine::Color32> frame = window.ReadFrame();
    if (frame.size() != static_cast<std::size_t>(size.x) * static_cast<std::size_t>(size.y))
        throw StepFailure("there is no frame to look at: nothing is drawn");
    int coloured = 0;
    std::optional<std::pair<engine::Vector2Int, engine::Color32>> first;
    for (int y = step.y; y < step.y + step.height; ++y)
        for (int x = step.x; x < step.x + step.width; ++x) {
            const engine::Color32 pixel =
                frame[static_cast<std::size_t>(y) * static_cast<std::size_t>(size.x) + static_cast<std::size_t>(x)];
            const int spread = std::max({pixel.r, pixel.g, pixel.b}) - std::min({pixel.r, pixel.g, pixel.b});
            if (spread <= step.tolerance)
                continue;
            ++coloured;
            if (!first)
                first = {{x, y}, pixel};
        }
    if (first)
        throw StepFailure(fmt::format("{} of the rectangle's {} pixels have colour, the first at {}, {}: {}, {}, {}",
                                      coloured, step.width * step.height, first->first.x, first->first.y,
                                      first->second.r, first->second.g, first->second.b));
}

void Driver::operator()(const ExpectApart& step) {
    const engine::Vector2Int size = engine::Engine::System<engine::Window>().Size();
    // Half a pixel of slack, for neighbours that meet edge to edge in rounded figures.
    const engine::Rect window{-0.5f, -0.5f, static_cast<float>(size.x) + 1, static_cast<float>(size.y) + 1};
    std::vector<engine::Rect> rects;
    for (const std::string& name : step.names) {
        const engine::Ref<engine::SceneObject> object = engine::Scenes::FindObject(name);
        if (!object)
            throw StepFailure(fmt::format("there is no active \"{}\"", name));
        const std::optional<engine::Rect> rect = engine::CanvasDriver::ScreenRect(*object);
        if (!rect)
            throw StepFailure(fmt::format("\"{}\" is on no canvas", name));
        const auto describe = [](const engine::Rect& r) {
            return fmt::format("{:.0f}, {:.0f} to {:.0f}, {:.0f}", r.x, r.y, r.x + r.width, r.y + r.height);
        };
        if (rect->x < window.x || rect->y < window.y || rect->x + rect->width > window.x + window.width ||
            rect->y + rect->height > window.y + window.height)
            throw StepFailure(
                fmt::format("\"{}\" at {} reaches out of the {}x{} window", name, describe(*rect), size.x, size.y));
        for (std::size_t i = 0; i < rects.size(); ++i) {
            const engine::Rect shared = rects[i].Intersection(*rect);
            if (shared.width > 0.5f && shared.height > 0.5f)
                throw StepFailure(fmt::format("\"{}\" at {} overlaps \"{}\" at {}", name, describe(*rect),
                                              step.names[i], describe(rects[i])));
        }
        rects.push_back(*rect);
    }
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

namespace {

/// A gate of a route as the keys steer through it: its opening on the ground.
struct Gate {
    engine::Vector3 centre; ///< On the ground plane: y is 0.
    engine::Vector3 across; ///< Along the opening, level, of length 1.
    float halfWidth = 0;    ///< m
};

engine::Vector3 Level(engine::Vector3 vector) {
    vector.y = 0;
    return vector;
}

Gate GateOf(const holdvane::Waypoint& waypoint) {
    const engine::Transform& transform = waypoint.GetTransform();
    const auto box = waypoint.BoxCollider();
    const float width = box ? box->Size().x * std::abs(transform.LocalScale().x) : 1.f;
    return {Level(waypoint.Center()), engine::Normalized(Level(transform.Right())), width / 2};
}

/// The road that the keys follow through a gate: up to it square across its opening, through its middle and on out
/// of it the same way, as a level lays its road through its gates.
struct GateLine {
    engine::Vector3 before, centre, after;
};

/// The gate's line for a car that comes from the gate before it and goes on to the one after.
GateLine LineThrough(const Gate& gate, engine::Vector3 cameFrom, engine::Vector3 goesTo) {
    constexpr float lead = 8; // m before and after the gate
    engine::Vector3 normal = engine::Cross(gate.across, engine::Axis::up);
    if (engine::Dot(normal, goesTo - cameFrom) < 0)
        normal = -normal;
    return {gate.centre - normal * lead, gate.centre, gate.centre + normal * lead};
}

/// The point so far along a line of points.
engine::Vector3 PointAlong(const std::vector<engine::Vector3>& line, float distance) {
    for (std::size_t k = 1; k < line.size(); ++k) {
        const float length = engine::Distance(line[k - 1], line[k]);
        if (distance <= length)
            return line[k - 1] + (line[k] - line[k - 1]) * (length > 0 ? distance / length : 0.f);
        distance -= length;
    }
    return line.back();
}

/// Whether the road from `from` to `to` keeps its ground: nowhere along it, across a car's width, is the ground
/// missing or sunk below `floor`, as where cars have torn a pit into the lawn. Cars on the way are no pit.
bool GroundHolds(engine::Vector3 from, engine::Vector3 to, float floor) {
    constexpr float step = 1;      // m between two looks at the ground
    constexpr float halfWidth = 1; // m: about half a car's width
    constexpr float lookFrom = 3;  // m above the floor
    constexpr float lookDown = 6;  // m
    from.y = to.y = floor + lookFrom;
    const float length = engine::Distance(from, to);
    if (length <= 0)
        return true;
    const engine::Vector3 along = (to - from) / length;
    const engine::Vector3 side = engine::Cross(engine::Axis::up, along) * halfWidth;
    for (float at = step; at <= length; at += step)
        for (const float offset : {0.f, -1.f, 1.f}) {
            const auto hit = engine::Physics::Instance().Raycast(
                from + along * at + side * offset, engine::Vector3(0, -1, 0), lookDown, engine::defaultQueryLayers,
                engine::QueryTriggers::Ignore);
            if (hit && hit->collider && hit->collider->GetComponentInParent<holdvane::MultiplayerCarControllerVoxel>())
                continue;
            if (!hit || hit->point.y < floor)
                return false;
        }
    return true;
}

/// The speed at which the car takes a turn of that many degrees on its road, m/s.
float TurnSpeed(float degrees) {
    constexpr float gentle = 10, sharp = 90;          // degrees
    constexpr float gentleSpeed = 30, sharpSpeed = 6; // m/s
    if (degrees <= gentle)
        return std::numeric_limits<float>::infinity();
    const float t = std::min(1.f, (degrees - gentle) / (sharp - gentle));
    return gentleSpeed + (sharpSpeed - gentleSpeed) * t;
}

/// The fastest that the car may go now to take every turn of the road ahead at its speed, slowing with the brakes.
float SpeedFor(const std::vector<engine::Vector3>& line, float braking, float slowedBy) {
    float mayGo = std::numeric_limits<float>::infinity();
    float along = 0;
    for (std::size_t k = 1; k + 1 < line.size(); ++k) {
        along += engine::Distance(line[k - 1], line[k]);
        const float turn = TurnSpeed(engine::Angle(line[k] - line[k - 1], line[k + 1] - line[k]));
        mayGo = std::min(mayGo, std::sqrt(turn * turn + 2 * braking * std::max(0.f, along - slowedBy)));
    }
    return mayGo;
}

/// How far along its route a car is: gates passed since the race began, and the gate that it is due at.
struct RouteProgress {
    int passed = 0;
    int due = 0;
    bool finished = false;
};

} // namespace

void Driver::operator()(const DriveTo& step) {
    // The keys that this step holds, so that each goes down and up once per change and none stays down after it.
    std::map<std::string, bool> held;
    // By touch, each key's button on the HUD and the finger that holds it.
    struct Button {
        std::string_view key, control;
        int finger;
    };
    static constexpr Button buttons[] = {{"W", "ThrottlePedal", 0},
                                         {"S", "BrakesPedal", 1},
                                         {"A", "SteerButtons/Left", 2},
                                         {"D", "SteerButtons/Right", 3},
                                         {"Space", "JumpButton", 4}};
    const auto press = [&](const std::string& key, Press how) {
        if (!step.byTouch)
            return PressKey(key, how);
        const auto button =
            std::find_if(std::begin(buttons), std::end(buttons), [&](const Button& b) { return b.key == key; });
        if (button == std::end(buttons))
            throw StepFailure(fmt::format("no touch button stands for the key {}", key));
        using enum PointerInput::Action;
        const auto touch = [&](PointerInput::Action action) {
            PointerInput input{action};
            input.touch = true;
            input.finger = button->finger;
            input.control = std::string(button->control);
            (*this)(input);
        };
        if (how == Press::Tap) {
            touch(Down);
            RunFrame();
            touch(Up);
        } else {
            touch(how == Press::Down ? Down : Up);
        }
    };
    // The match's own buttons (reset, the rewind's), clicked or tapped.
    const auto pressControl = [&](const std::string& control, PointerInput::Action action) {
        if (!step.byTouch) {
            if (action == PointerInput::Action::Tap)
                return (*this)(ClickControl{control});
            const auto found = engine::CanvasDriver::Find(control);
            const auto centre = found ? engine::CanvasDriver::ScreenCenter(*found) : std::nullopt;
            if (centre)
                (*this)(PointerInput{action, centre->x, centre->y});
            return;
        }
        PointerInput input{action};
        input.touch = true;
        input.finger = 5;
        input.control = control;
        (*this)(input);
    };
    const auto hold = [&](const std::string& key, bool down) {
        bool& isDown = held[key];
        if (isDown != down)
            press(key, down ? Press::Down : Press::Up);
        isDown = down;
    };
    const auto releaseAll = [&] {
        for (auto& [key, down] : held)
            if (down)
                press(key, Press::Up);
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
    constexpr int backingTries = 3;        // backing off, a jump and backing off again before the reset
    constexpr float stuckNear = 8;         // m
    // Slowing for a turn of the road through gates: the brakes take off about this much speed a second, the car
    // should be down to the turn's speed a little before it, and the brakes go on only when it goes this much faster
    // than it may, the throttle coming off before that.
    constexpr float braking = 7;   // m/s²
    constexpr float slowedBy = 4;  // m before the turn
    constexpr float brakeOver = 2; // m/s
    const double start = engine::Time::Realtime();
    const auto elapsed = [&](int frame) { return realTime ? engine::Time::Realtime() - start : frame / 60.0; };
    // The keys are seen to once a frame, so on a slow frame rate the car goes further between two looks at the road:
    // it goes no faster than covers this much in a frame, as a player slows when the picture stutters. The frame's
    // length is smoothed over the last few frames.
    constexpr float perFrame = 1.2; // m
    // Another car in the way: within this far ahead and this far to either side of the car's line.
    constexpr float aheadFor = 14, inTheWay = 3; // m
    constexpr float standing = 3, crawl = 4;     // m/s
    constexpr float passBy = 3.5;                // m to the side of the line, to pass a car that stands in the way
    double frameSeconds = 1.0 / 60;
    double lastFrameAt = start;
    double slowSince = 0;
    double backingFrom = -1, backingUntil = -1;
    // Where the car first stuck, and how often it has stuck near there since.
    engine::Vector3 stuckAt{};
    int stuckTimes = 0;
    bool backingRight = false;
    // Through gates: how far along its route the car was when the step began.
    std::optional<int> passedAtStart;
    const auto progressOf = [&](const engine::SceneObject& car) {
        const auto controller = car.GetComponent<holdvane::MultiplayerCarControllerVoxel>();
        const auto player = controller ? controller->Player() : engine::Ref<holdvane::NetworkPlayer>();
        if (!player)
            throw StepFailure(fmt::format("\"{}\" races for nobody, so it has no route to drive", step.name));
        if (!holdvane::WaypointManager::Exists() || holdvane::WaypointManager::Instance()->Count() == 0)
            throw StepFailure("the level has no gates to drive through");
        const int count = holdvane::WaypointManager::Instance()->Count();
        const int due = player->currentWaypoint.Get() % count;
        return RouteProgress{player->currentLap.Get() * count + due, due, player->raceFinished.Get()};
    };
    // A pit: ground sunk this far below a gate's foot. The road is looked along this far ahead at least.
    constexpr float pitDepth = 0.6;  // m
    constexpr float pitSeenFor = 12; // m
    constexpr float roundPit = 9;    // m/s at most while steering round one
    const auto gateFoot = [&](int index) {
        for (const auto& waypoint : holdvane::WaypointManager::Instance()->Waypoints())
            if (waypoint && waypoint->Index() == index)
                return waypoint->GetTransform().Position().y;
        throw StepFailure(fmt::format("the route has no gate {}", index));
    };
    const auto gateAt = [&](int index) {
        for (const auto& waypoint : holdvane::WaypointManager::Instance()->Waypoints())
            if (waypoint && waypoint->Index() == index)
                return GateOf(*waypoint);
        throw StepFailure(fmt::format("the route has no gate {}", index));
    };
    constexpr std::string_view rewindPlay = "TimeRewind/Panel/Play";
    constexpr std::string_view rewindBack = "TimeRewind/Panel/Back";
    const Span span(step.within, realTime);
    bool waitingForCar = false;
    try {
        for (int frame = 0;; ++frame) {
            // A match that stands in its time rewind is left with its play button, which shows once the rewind
            // has gone a little way back: a player holds the back button for a moment first.
            if (const auto play = engine::CanvasDriver::Find(rewindPlay)) {
                const auto button = play->GetComponent<engine::Selectable>();
                if (button && button->IsInteractable() && !span.Over(frame)) {
                    engine::LogInfo("the match stands in its time rewind: playing on");
                    releaseAll();
                    pressControl(std::string(rewindPlay), PointerInput::Action::Tap);
                    RunFrame(false);
                    continue;
                }
            } else if (const auto back = engine::CanvasDriver::Find(rewindBack);
                       back && holdvane::GameStateRecorder::Exists() &&
                       holdvane::GameStateRecorder::Instance()->State() ==
                           holdvane::GameStateRecorder::RecorderState::Rewinding &&
                       !span.Over(frame)) {
                if (engine::CanvasDriver::ScreenCenter(*back)) {
                    engine::LogInfo("the match stands in its time rewind: going back a little to play on from there");
                    releaseAll();
                    pressControl(std::string(rewindBack), PointerInput::Action::Down);
                    RunFor(0.4);
                    pressControl(std::string(rewindBack), PointerInput::Action::Up);
                    RunFrame(false);
                    continue;
                }
            }
            const engine::Ref<engine::SceneObject> car = engine::Scenes::FindObject(step.name);
            if (!car) {
                // A wrecked car's place is taken by the line-up's next one after a moment, as a player waits for it.
                if (span.Over(frame))
                    throw StepFailure(fmt::format("no active \"{}\" to drive", step.name));
                if (!waitingForCar)
                    engine::LogInfo("{} is gone: waiting for the next car of the line-up", step.name);
                waitingForCar = true;
                releaseAll();
                RunFrame(false);
                continue;
            }
            if (waitingForCar) {
                // The next car starts afresh, not stuck where the last one was.
                slowSince = elapsed(frame);
                stuckTimes = 0;
                waitingForCar = false;
            }
            const engine::Transform& transform = car->GetTransform();
            const engine::Vector3 position = transform.Position();
            const auto body = car->GetComponent<engine::Rigidbody>();
            engine::Vector3 velocity = body ? body->Velocity() : engine::Vector3(0);
            velocity.y = 0;
            const float speed = engine::Length(velocity);
            // Where the keys steer this frame, and how fast the car may go there.
            engine::Vector3 towards{static_cast<float>(step.x), 0, static_cast<float>(step.z)};
            float mayGo = std::numeric_limits<float>::infinity();
            std::string goal;
            if (step.gates > 0) {
                const RouteProgress progress = progressOf(*car);
                if (!passedAtStart)
                    passedAtStart = progress.passed;
                const int passed = progress.passed - *passedAtStart;
                if (passed >= step.gates)
                    break;
                if (progress.finished)
                    throw StepFailure(
                        fmt::format("{} finished the race after {} of the {} gates", step.name, passed, step.gates));
                const int count = holdvane::WaypointManager::Instance()->Count();
                const auto centre = [&](int offset) { return gateAt((progress.due + offset + count) % count).centre; };
                const Gate gate = gateAt(progress.due);
                const Gate next = gateAt((progress.due + 1) % count);
                const GateLine line = LineThrough(gate, centre(-1), centre(1));
                const GateLine nextLine = LineThrough(next, centre(0), centre(2));
                // The road ahead from where the car stands: square into the gate once it is far enough before it,
                // through it, and on to the next. A car that has gone past the gate beside its opening comes back
                // through it.
                const engine::Vector3 at = Level(position);
                const engine::Vector3 travel = engine::Normalized(line.after - line.centre);
                const float before = engine::Dot(line.centre - at, travel);
                std::vector<engine::Vector3> road{at};
                if (before > engine::Distance(line.before, line.centre))
                    road.push_back(line.before);
                if (before >= 0) {
                    road.insert(road.end(),
                                {line.centre, line.after, nextLine.before, nextLine.centre, nextLine.after});
                } else {
                    road.insert(road.end(), {line.centre, line.before});
                }
                // The keys steer for a point a little way along the road, further at speed.
                const float lookAhead = std::clamp(speed * 0.5f, 5.f, 10.f);
                towards = PointAlong(road, lookAhead);
                std::string blocked;
                mayGo = std::min(SpeedFor(road, braking, slowedBy), perFrame / static_cast<float>(frameSeconds));
                // A pit torn into the road ahead is steered round, as a player steers round what he sees coming: the
                // road is looked along for a second and a half's drive, and where its ground has sunk the keys steer
                // for the nearest line beside it that keeps its ground.
                std::string pit;
                {
                    const float floor = gateFoot(progress.due) - pitDepth;
                    const float seen = std::max(pitSeenFor, speed * 1.5f);
                    const engine::Vector3 ahead = Level(PointAlong(road, seen));
                    if (!GroundHolds(at, ahead, floor)) {
                        const engine::Vector3 along = engine::Normalized(ahead - at);
                        const engine::Vector3 side = engine::Cross(engine::Axis::up, along);
                        for (const float offset : {2.f, -2.f, 4.f, -4.f, 6.f, -6.f, 8.f, -8.f}) {
                            const engine::Vector3 beside = ahead + side * offset;
                            if (GroundHolds(at, beside, floor)) {
                                towards = at + engine::Normalized(beside - at) * lookAhead;
                                mayGo = std::min(mayGo, roundPit);
                                pit = fmt::format(", round a pit ahead ({:+.0f} m)", offset);
                                break;
                            }
                        }
                    }
                }
                // A car that stands in the way ahead is come up to slowly, as a player does rather than ram it: a
                // bot slow to leave the grid, or one stuck in a corner.
                const engine::Vector3 heading = engine::Normalized(Level(transform.Forward()));
                const engine::Vector3 right = engine::Cross(engine::Axis::up, heading);
                float nearest = aheadFor;
                // Which side of the car's line a car in the way stands on: it is passed on the other side.
                float blockerBeside = 0;
                for (const auto& other : holdvane::MultiplayerInitVoxel::cars) {
                    if (!other || &other->Object() == car.Get() || !other->Object().ActiveInHierarchy())
                        continue;
                    // A line-up's later cars wait high above the grid until their turn.
                    const engine::Vector3 where = other->GetTransform().Position();
                    if (std::abs(where.y - position.y) > 3)
                        continue;
                    const engine::Vector3 offset = Level(where) - at;
                    const float ahead = engine::Dot(offset, heading);
                    const float beside = engine::Dot(offset, right);
                    if (ahead <= 0 || ahead >= nearest || std::abs(beside) >= inTheWay)
                        continue;
                    // Only a car that all but stands is in the way: one that drives on draws away or is passed.
                    const auto body = other->GetComponent<engine::Rigidbody>();
                    const float otherSpeed = body ? engine::Length(Level(body->Velocity())) : 0.f;
                    if (otherSpeed >= standing)
                        continue;
                    nearest = ahead;
                    blockerBeside = beside;
                    mayGo = std::min(mayGo, crawl);
                    blocked = fmt::format(", behind a car {:.1f} m ahead", ahead);
                }
                // A player steers round a car that stands in the way rather than pushing it along the road.
                if (!blocked.empty())
                    towards += right * (blockerBeside >= 0 ? -passBy : passBy);
                goal = fmt::format("gate {} ({} of {}), {:.1f} m before it, steering for ({:.1f}, {:.1f}), at most "
                                   "{:.1f} m/s with frames of {:.0f} ms{}{}",
                                   progress.due, passed + 1, step.gates, before, towards.x, towards.z, mayGo,
                                   frameSeconds * 1000, blocked, pit);
            }
            const engine::Vector3 toPoint{towards.x - position.x, 0, towards.z - position.z};
            const float distance = engine::Length(toPoint);
            if (step.gates == 0 && distance <= step.radius)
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
                if (step.gates > 0)
                    throw StepFailure(
                        fmt::format("{} had not driven through its {} gates after {} s: it was at ({:.1f}, "
                                    "{:.1f}) on its way to {}{}",
                                    step.name, step.gates, step.within, position.x, position.z, goal, picture));
                throw StepFailure(fmt::format("{} was still {:.1f} m from ({}, {}) after {} s{}", step.name, distance,
                                              step.x, step.z, step.within, picture));
            }
            engine::Vector3 forward = transform.Forward();
            forward.y = 0;
            const float offNose = engine::SignedAngle(forward, toPoint, engine::Axis::up); // right is positive
            const double now = elapsed(frame);
            if (frame % 30 == 0)
                engine::LogInfo(
                    "driving {} at ({:.1f}, {:.1f}, {:.1f}), {:.1f} m/s, {:.0f} degrees off the nose{}{}{}{}",
                    step.name, position.x, position.y, position.z, speed, offNose,
                    body && body->IsSleeping() ? ", asleep" : "",
                    engine::Dot(transform.Up(), engine::Axis::up) < 0.5f ? ", not on its wheels" : "",
                    goal.empty() ? "" : ", to ", goal);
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
                    // A car sunk in a pit is seldom backed out of it twice: it is jumped once, then reset.
                    const bool sunk = step.gates > 0 && position.y < gateFoot(progressOf(*car).due) - pitDepth;
                    if (++stuckTimes > (sunk ? backingTries - 1 : backingTries)) {
                        // Dug in, or caught in another car: the match's reset button puts the car back on the
                        // road, where there is one to press.
                        stuckTimes = 0;
                        slowSince = now;
                        releaseAll();
                        // What it stuck in is kept in a picture, where frames are drawn.
                        std::string picture;
                        if (video != VideoMode::None) {
                            const std::filesystem::path file =
                                outputFolder / fmt::format("drive_stuck_{}.png", ++stuckPictures);
                            engine::Engine::System<engine::RenderSystem>().DrawLastFrame();
                            if (engine::Engine::System<engine::Window>().SaveScreenshot(file))
                                picture = fmt::format(" (seen in {})", file.string());
                        }
                        engine::LogInfo("{} is stuck at ({:.1f}, {:.1f}, {:.1f}): pressing the reset button{}",
                                        step.name, position.x, position.y, position.z, picture);
                        if (engine::Scenes::FindObject("Reset"))
                            pressControl("Reset", PointerInput::Action::Tap);
                        continue;
                    }
                    if (stuckTimes % 2 == 0) {
                        // Backing off did not free it: a car sunk in a hole or sat on a bump is jumped out of it,
                        // the throttle held towards where it goes.
                        engine::LogInfo("{} is stuck at ({:.1f}, {:.1f}, {:.1f}): jumping", step.name, position.x,
                                        position.y, position.z);
                        hold("S", false);
                        hold("W", true);
                        press("Space", Press::Tap);
                        slowSince = now;
                        continue;
                    }
                    // Backing with the wheels turned left swings the nose right, and the other way round.
                    backingRight = offNose < 0;
                    engine::LogInfo("{} is stuck at ({:.1f}, {:.1f}, {:.1f}): backing off", step.name, position.x,
                                    position.y, position.z);
                    backingFrom = now;
                    backingUntil = now + backingFor;
                    continue;
                }
                const bool sharpTurn = std::abs(offNose) > brakeBeyond && speed > brakeAbove;
                const bool brake = sharpTurn || speed > mayGo + brakeOver;
                hold("S", brake);
                hold("W", !brake && speed < mayGo);
                hold("D", offNose > steerBeyond);
                hold("A", offNose < -steerBeyond);
            }
            RunFrame(false);
            if (realTime) {
                const double now = engine::Time::Realtime();
                frameSeconds += (now - lastFrameAt - frameSeconds) * 0.2;
                lastFrameAt = now;
            }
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
    engine::Vector2 position{static_cast<float>(step.x), static_cast<float>(step.y)};
    if (!step.control.empty()) {
        const engine::Ref<engine::SceneObject> control = engine::CanvasDriver::Find(step.control);
        if (!control)
            throw StepFailure(fmt::format("there is no active control \"{}\"", step.control));
        const auto center = engine::CanvasDriver::ScreenCenter(*control);
        if (!center)
            throw StepFailure(fmt::format("\"{}\" is on no canvas", step.control));
        position += *center;
    }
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
        SendPointer(position, step.action, step.notches);
        return;
    }
    switch (step.action) {
    case Down: engine::InjectedInput::PointerButton(position, engine::MouseButton::Left, true); break;
    case Up: engine::InjectedInput::PointerButton(position, engine::MouseButton::Left, false); break;
    case Move: engine::InjectedInput::PointerMove(position); break;
    case Tap: engine::InjectedInput::Click(position); break;
    case Wheel:
        engine::InjectedInput::PointerMove(position);
        engine::InjectedInput::Scroll({0, static_cast<float>(step.notches)});
        break;
    }
}

void Driver::SendKey(const std::string& displayKey, Press press) {
    // Without a window manager the display gives keys to the window under the pointer. A pointer that a step put
    // on the window stays where it is, as a player's hand leaves the mouse where it was.
    const engine::Window& window = engine::Engine::System<engine::Window>();
    if (const auto corner = window.ScreenPosition()) {
        const auto place = DisplayInput::PointerPlace();
        const bool onWindow = place && place->first >= corner->x && place->second >= corner->y &&
                              place->first < corner->x + window.Width() && place->second < corner->y + window.Height();
        const engine::Vector2Int middle = *corner + window.Size() / 2;
        if (!onWindow)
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

void Driver::SendPointer(engine::Vector2 position, PointerInput::Action action, int notches) {
    using enum PointerInput::Action;
    const engine::Window& window = engine::Engine::System<engine::Window>();
    const auto corner = window.ScreenPosition();
    if (!corner)
        throw StepFailure("there is no window to point at");
    // A player points only inside the window; the display's tool would also read a negative place as an option.
    if (position.x < 0 || position.y < 0 || position.x >= static_cast<float>(window.Width()) ||
        position.y >= static_cast<float>(window.Height()))
        throw StepFailure(fmt::format("({:.0f}, {:.0f}) lies outside the window of {}x{}: nothing there to point at",
                                      position.x, position.y, window.Width(), window.Height()));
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
    if (action == Wheel) {
        for (int notch = 0; notch < std::abs(notches); ++notch)
            check(DisplayInput::Wheel(notches > 0));
        return;
    }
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

void Driver::operator()(const ShowStandIns& step) {
    holdvane::platform::StandIn::SetWindowsShown(step.shown);
}

void Driver::operator()(const ChooseQuality& step) {
    // The names were checked as the scenario was read, so each stands for its class, in order.
    const auto named = std::ranges::find(drive::deviceClassNames, step.deviceClass);
    holdvane::DevicePerformance::SetPlayersChoice(
        static_cast<holdvane::DevicePerformanceClass>(named - std::begin(drive::deviceClassNames)));
}

void Driver::operator()(const FrameRateCap& step) {
    engine::Time::LiftFrameRateCap(!step.capped);
}

void Driver::operator()(const SimulatedFrameLength& step) {
    if (!engine::Time::IsSimulated())
        throw StepFailure("frames on the real clock last as long as they take: framelength needs simulated time");
    engine::Time::SetSimulatedFrame(step.seconds);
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
