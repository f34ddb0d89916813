#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace drive {

/// A scenario that cannot be run; the message names the file and line.
class ScenarioError : public std::runtime_error {
public:
    using runtime_error::runtime_error;
};

/// A number, flag or text written in a scenario. Quoted words are always texts.
using Literal = std::variant<bool, std::int64_t, double, std::string>;

/// A component's field or command, or a type's static command: "Car/Body:Rigidbody.mass", "Time.SetScale".
struct Member {
    std::string object; ///< The object's path; empty for a static command.
    std::string type;   ///< A registered type's name, which may hold dots.
    std::string name;

    std::string ToString() const;
};

enum class Comparison { Equal, NotEqual, Less, LessOrEqual, Greater, GreaterOrEqual };

struct Condition {
    Member member;
    Comparison comparison = Comparison::Equal;
    Literal value;
};

enum class Press {
    Down,
    Up,
    Tap, ///< Down for one frame, then up.
};

struct RunFrames {
    int count = 1;
};
struct RunSeconds {
    double seconds = 0;
};
struct LoadScene {
    std::string name;
};
/// Until the program's window is on the display; at once where there is no display.
struct WaitForWindow {
    double within = 30; ///< s of game time
};
/// Until an active object of that name or path exists: a screen made from a template, say.
struct WaitForObject {
    std::string name;
    double within = 30; ///< s of game time
};
/// Until a file of that name is in the output folder, as another process says that it is ready.
struct WaitForFile {
    std::string name;
    double within = 30; ///< s of game time
};
struct WaitForValue {
    Condition condition;
    double within = 30; ///< s of game time
};
struct Expect {
    Condition condition;
};
/// Fails unless every pixel of a rectangle of the last frame is grey, its three channels within `tolerance` of one
/// another: a picture whose colours a grey filter took.
struct ExpectGrey {
    int x = 0, y = 0, width = 0, height = 0; ///< px of the window from its bottom left
    int tolerance = 8;                       ///< of 255
};
/// Fails unless each of these active elements lies wholly inside the window and none overlaps another: a row of
/// buttons that must all show and take their own taps.
struct ExpectApart {
    std::vector<std::string> names;
};
struct CallCommand {
    Member command;
    std::vector<Literal> arguments;
};
/// Runs frames for a while and logs the command's result after each, with the wall clock's time.
struct TraceCommand {
    Member command;
    double seconds = 0;
};
struct KeyInput {
    Press press = Press::Tap;
    std::string key;
};
struct PadButtonInput {
    Press press = Press::Tap;
    std::string button;
    int pad = 0;
};
struct PadAxisInput {
    std::string axis;
    double value = 0; ///< -1 to 1
    int pad = 0;
};
/// The mouse's left button, or a finger on the touch screen.
struct PointerInput {
    enum class Action { Down, Up, Move, Tap, Wheel } action = Action::Tap;
    double x = 0, y = 0; ///< px from the window's bottom left, y up
    int notches = 0;     ///< of the wheel, away from the player (what lies further up comes into view) when positive
    bool touch = false;
    int finger = 0; ///< Fingers held at once have different numbers.
    /// A finger's control: the finger goes to its middle, moved by x and y.
    std::string control;
};
struct ClickControl {
    std::string name;
};
struct Screenshot {
    std::string file;
};
/// Puts an object at a world position, at rest, as a test sets up a fall or a crossing; with a facing it also stands
/// upright, turned that many degrees about the vertical from the world's forward; rolled about its own length as well,
/// it lies on its side (90) or on its roof (180).
struct PlaceObject {
    std::string name;
    double x = 0, y = 0, z = 0; ///< m
    std::optional<double> facing;
    double rolled = 0; ///< degrees about the object's forward axis, with a facing
};
/// Drives a car with the throttle and the steering keys, as a player does, to a point of the ground or through the
/// next gates of its route in order: the wheels turned towards where it goes while that lies more than a few degrees
/// off the nose, slowing for a sharp turn, and a car that stands stuck backed off with the wheels turned the other
/// way or jumped, or put back on the road with the match's reset button when neither has freed it.
struct DriveTo {
    std::string name;
    double x = 0, z = 0; ///< m
    double within = 30;  ///< s of game time
    double radius = 6;   ///< m: near enough
    /// Through so many gates of the car's route, from the one that it is due at, in place of a point.
    int gates = 0;
    /// With fingers on the HUD's touch buttons (the pedals, the steering buttons, jump and the match's own buttons)
    /// in place of the keys, each held by a finger of its own, as a player on a touch screen drives.
    bool byTouch = false;
    std::optional<Member> trace; ///< Logged after each frame, as `trace` does.
};
struct PrintFrameTimes {};
/// Prints the resident memory of the game's process, as a long run checks that it does not grow.
struct PrintMemory {};
/// Whether the vendors' desktop stand-ins show their windows (a consent dialog, an ad) or answer unseen, as they do in
/// a scenario unless it asks.
struct ShowStandIns {
    bool shown = true;
};

/// The device class that the game draws in, as the player's choice in the quality window: one of the classes' names
/// ("Slow", "Medium_Slow", "Medium", "Medium_Fast", "Fast"), checked as the scenario is read.
struct ChooseQuality {
    std::string deviceClass;
};
/// Lifts the frame pacing's cap, or puts it back, so that a measure on the real clock sees what a frame costs.
struct FrameRateCap {
    bool capped = true;
};
/// How long each frame of the simulated clock lasts from now on, in seconds: a device that draws so many frames a
/// second, played exactly.
struct SimulatedFrameLength {
    double seconds = 1.0 / 60;
};

using Action = std::variant<RunFrames, RunSeconds, LoadScene, WaitForWindow, WaitForObject, WaitForFile, WaitForValue,
                            Expect, ExpectGrey, ExpectApart, CallCommand, TraceCommand, KeyInput, PadButtonInput,
                            PadAxisInput, PointerInput, ClickControl, Screenshot, PrintFrameTimes, PrintMemory,
                            ShowStandIns, PlaceObject, DriveTo, ChooseQuality, FrameRateCap, SimulatedFrameLength>;

struct Step {
    int line = 0;
    std::string text; ///< As written, for messages.
    Action action;
};

enum class VideoMode { Offscreen, Window, None };

/// A parsed scenario: settings that must be known before the game starts, then the steps in order.
struct Scenario {
    std::string file; ///< As errors name it.
    std::optional<VideoMode> video;
    std::optional<std::pair<int, int>> size; ///< px
    /// Keys, pointer and clicks sent through the display as its own events, not handed to the game's input.
    bool displayInput = false;
    /// No frame is shorter than its 1/60 s of the wall clock, so that waits keep pace with other processes, such as
    /// the peers of an online match.
    bool realPace = false;
    /// Every frame is drawn, as in play, for a scenario that tests the drawing itself; otherwise only the frames that
    /// screenshots write are.
    bool drawEveryFrame = false;
    /// The game's own clock and frame pacing, as a player's game runs, with nobody waiting for the workers.
    bool realTime = false;

    std::vector<Step> steps;

    /// Throws `ScenarioError` at the first line that is not understood.
    static Scenario Parse(std::string_view text, std::string file);
};

/// "1280x720" into its two numbers; none when it is no size.
std::optional<std::pair<int, int>> ParseSize(std::string_view text);
std::optional<VideoMode> ParseVideoMode(std::string_view text);
/// "every" for drawing every frame, "screenshots" for only those that screenshots write.
std::optional<bool> ParseDrawEveryFrame(std::string_view text);
/// "real" is true and "simulated" false; none for anything else.
std::optional<bool> ParseRealTime(std::string_view text);
std::string_view ComparisonText(Comparison comparison);
/// The device classes that `quality` takes, slowest first.
inline constexpr std::string_view deviceClassNames[] = {"Slow", "Medium_Slow", "Medium", "Medium_Fast", "Fast"};
/// For each step, whether a screenshot follows it with only steps between that run no frame, so that the last frame
/// that it runs is the one that the screenshot writes.
std::vector<bool> PicturesFollow(const Scenario& scenario);

} // namespace drive
