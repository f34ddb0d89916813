/*
 * Turns the text of a scenario into settings and an ordered list of typed steps, line by line.
 * `Scenario::Parse` splits a line into words, wraps them in a `Reader`, and either stores a
 * setting or passes the reader to `ParseAction`, whose helpers take words from the front. The
 * reader must be empty afterwards, so a leftover or misplaced word is an error rather than
 * ignored. The helpers throw plain runtime errors that know nothing of their position, and `Parse`
 * puts the file and line in front. `PicturesFollow` works on the finished steps, reading them
 * backwards.
 */
#include "drive/scenario.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>
#include <charconv>
#include <cmath>

namespace drive {

namespace {

// `quoted` keeps what the text alone has lost: 5 and "5" have the same text, but `ToLiteral` makes
// a number of the first and a string of the second. The text is empty only when the word was
// written as "".
struct Word {
    std::string text;
    bool quoted = false;
};

/// Splits a line at white space. Double quotes keep spaces in a word, with \" and \\ inside them; an unquoted "#"
/// at the start of a word begins a comment.
std::vector<Word> SplitWords(std::string_view line) {
    std::vector<Word> words;
    std::size_t at = 0;
    while (true) {
        while (at < line.size() && (line[at] == ' ' || line[at] == '\t' || line[at] == '\r'))
            ++at;
        if (at == line.size() || line[at] == '#')
            return words;
        Word word;
        while (at < line.size() && line[at] != ' ' && line[at] != '\t' && line[at] != '\r') {
            // Quotes may open in the middle of a word and do not end it: a"b c"d is the one word
            // ab cd, and it counts as quoted as a whole.
            if (line[at] != '"') {
                word.text += line[at++];
                continue;
            }
            word.quoted = true;
            for (++at;; ++at) {
                if (at == line.size())
                    throw std::runtime_error("a quote is not closed");
                if (line[at] == '"')
                    break;
                // A backslash is dropped only before a quote or another backslash. Before anything
                // else it stays in the text, so "a\b" keeps its three characters.
                if (line[at] == '\\' && at + 1 < line.size() && (line[at + 1] == '"' || line[at + 1] == '\\'))
                    ++at;
                word.text += line[at];
            }
            ++at;
        }
        words.push_back(std::move(word));
    }
}

// Parses the whole text or nothing: "12px" stops early and gives none, as do an empty text, a
// leading "+" and a value out of the type's range.
template <class Number>
std::optional<Number> ToNumber(std::string_view text) {
    Number number{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    // `from_chars` reads "inf" and "nan" as numbers. Refusing them here lets the range checks
    // further down compare plain finite values.
    if constexpr (std::is_floating_point_v<Number>)
        if (!std::isfinite(number))
            return std::nullopt;
    return number;
}

// Chooses the literal's type by how the word is written: true is a flag, 5 an integer, 5.0 a real
// and "5" a text. An unquoted word that is none of these is a text too, so names need no quotes.
Literal ToLiteral(const Word& word) {
    if (!word.quoted) {
        if (word.text == "true" || word.text == "false")
            return word.text == "true";
        // The integer is tried first because every whole number would also parse as a real. One
        // too large for 64 bits fails here and becomes a real below.
        if (auto integer = ToNumber<std::int64_t>(word.text))
            return *integer;
        if (auto real = ToNumber<double>(word.text))
            return *real;
    }
    return word.text;
}

/// The words of one line, taken from the front as the grammar asks for them.
class Reader {
public:
    explicit Reader(std::vector<Word> words) : words(std::move(words)) {}

    bool Empty() const { return next == words.size(); }
    // The reference points into the reader's own words and is good only while the reader lives.
    // `what` names the missing part in the error.
    const Word& Take(std::string_view what) {
        if (Empty())
            throw std::runtime_error(fmt::format("{} is missing", what));
        return words[next++];
    }
    std::string TakeText(std::string_view what) { return Take(what).text; }
    // Looks without taking. A quoted number does not count, which lets a control be called "5",
    // while `TakeNumber` itself accepts a quoted word.
    bool NextIsNumber() const { return !Empty() && !words[next].quoted && ToNumber<double>(words[next].text); }
    /// Takes the word only when it is that keyword.
    bool TakeKeyword(std::string_view keyword) {
        if (Empty() || words[next].quoted || words[next].text != keyword)
            return false;
        // Nothing is taken on a mismatch, so callers can try one keyword after another on the same
        // word. A quoted word never matches, so quotes turn a keyword into an ordinary name.
        ++next;
        return true;
    }
    double TakeNumber(std::string_view what) {
        const Word& word = Take(what);
        if (auto number = ToNumber<double>(word.text))
            return *number;
        throw std::runtime_error(fmt::format("{} must be a number, not \"{}\"", what, word.text));
    }
    int TakeCount(std::string_view what) {
        const Word& word = Take(what);
        if (auto number = ToNumber<int>(word.text); number && *number >= 0)
            return *number;
        throw std::runtime_error(fmt::format("{} must be a whole number of 0 or more, not \"{}\"", what, word.text));
    }
    /// An optional "KEYWORD NUMBER" at the end.
    double TakeOptionalNumber(std::string_view keyword, double fallback) {
        // The fallback applies only when the keyword is absent. A bare "within" with nothing after
        // it is an error, reported as "within is missing".
        return TakeKeyword(keyword) ? TakeNumber(keyword) : fallback;
    }
    int TakeOptionalCount(std::string_view keyword, int fallback) {
        return TakeKeyword(keyword) ? TakeCount(keyword) : fallback;
    }
    Literal TakeLiteral(std::string_view what) { return ToLiteral(Take(what)); }
    // Catches what no parser took, such as a misspelt option or options in the wrong order.
    void End() const {
        if (!Empty())
            throw std::runtime_error(fmt::format("\"{}\" is one word too many", words[next].text));
    }

private:
    std::vector<Word> words;
    std::size_t next = 0;
};

// Splits "Car/Body:Rigidbody.mass" into the object "Car/Body", the type "Rigidbody" and the name
// "mass". Without a colon the object stays empty, which marks a static command.
Member ParseMember(std::string_view text) {
    Member member;
    std::string_view rest = text;
    // The object is cut off before the dot is looked for, so dots in an object's path cannot be
    // taken for the one before the member's name.
    if (const std::size_t colon = rest.rfind(':'); colon != std::string_view::npos) {
        member.object = rest.substr(0, colon);
        rest.remove_prefix(colon + 1);
        if (member.object.empty())
            throw std::runtime_error(fmt::format("\"{}\" names no object before the \":\"", text));
    }
    // The last dot separates the name, since a type may hold dots itself: "A.B.Run" is the type
    // "A.B" and the name "Run". A dot at either end would leave the type or the name empty and is
    // refused.
    const std::size_t dot = rest.rfind('.');
    if (dot == std::string_view::npos || dot == 0 || dot + 1 == rest.size())
        throw std::runtime_error(fmt::format("\"{}\" is no OBJECT:Type.member or Type.command", text));
    member.type = rest.substr(0, dot);
    member.name = rest.substr(dot + 1);
    return member;
}

// Takes exactly three words, so the comparison needs white space on both sides: "Time.x==1" is a
// single word, and the comparison is then reported missing.
Condition ParseCondition(Reader& reader) {
    static constexpr std::pair<std::string_view, Comparison> comparisons[] = {
        {"==", Comparison::Equal},       {"!=", Comparison::NotEqual}, {"<", Comparison::Less},
        {"<=", Comparison::LessOrEqual}, {">", Comparison::Greater},   {">=", Comparison::GreaterOrEqual},
    };
    Condition condition;
    condition.member = ParseMember(reader.TakeText("the value"));
    const std::string comparison = reader.TakeText("the comparison");
    const auto found = std::find_if(std::begin(comparisons), std::end(comparisons),
                                    [&](const auto& entry) { return entry.first == comparison; });
    if (found == std::end(comparisons))
        throw std::runtime_error(fmt::format("\"{}\" is no comparison: ==, !=, <, <=, > or >=", comparison));
    condition.comparison = found->second;
    condition.value = reader.TakeLiteral("the value to compare with");
    return condition;
}

Press ParsePress(Reader& reader) {
    const std::string press = reader.TakeText("press, down or up");
    if (press == "press")
        return Press::Tap;
    if (press == "down")
        return Press::Down;
    if (press == "up")
        return Press::Up;
    throw std::runtime_error(fmt::format("\"{}\" is not press, down or up", press));
}

// "axis" is tried first; any other word has to be a press, as in "pad press A pad 1". The pad's
// number comes last and is 0 when left out.
Action ParsePad(Reader& reader) {
    if (reader.TakeKeyword("axis")) {
        PadAxisInput axis;
        axis.axis = reader.TakeText("the axis");
        axis.value = reader.TakeNumber("the axis value");
        if (axis.value < -1 || axis.value > 1)
            throw std::runtime_error("an axis value lies between -1 and 1");
        axis.pad = reader.TakeOptionalCount("pad", 0);
        return axis;
    }
    PadButtonInput button;
    button.press = ParsePress(reader);
    button.button = reader.TakeText("the button");
    button.pad = reader.TakeOptionalCount("pad", 0);
    return button;
}

// Serves both the mouse and a finger, which share the verbs but not the rest: only the mouse has a
// wheel, and only a finger takes a control's name or a finger number. Positions are required for
// every mouse action, "up" included.
Action ParsePointer(Reader& reader, bool touch) {
    static constexpr std::pair<std::string_view, PointerInput::Action> actions[] = {
        {"tap", PointerInput::Action::Tap},   {"down", PointerInput::Action::Down},   {"up", PointerInput::Action::Up},
        {"move", PointerInput::Action::Move}, {"wheel", PointerInput::Action::Wheel},
    };
    const std::string name = reader.TakeText("tap, down, up, move or wheel");
    const auto found =
        std::find_if(std::begin(actions), std::end(actions), [&](const auto& entry) { return entry.first == name; });
    if (found == std::end(actions))
        throw std::runtime_error(fmt::format("\"{}\" is not tap, down, up, move or wheel", name));
    PointerInput pointer;
    pointer.action = found->second;
    if (touch && pointer.action == PointerInput::Action::Wheel)
        throw std::runtime_error("a finger has no wheel");
    // A finger may go to the middle of a control by its name, moved from there by "by DX DY".
    if (touch && !reader.NextIsNumber()) {
        // Here x and y are an offset from the control's middle and not a position: "touch tap Jump
        // by 10 -5" aims 10 px right of it and 5 px below. Without "by" both stay 0.
        pointer.control = reader.TakeText("x or the control's name");
        if (reader.TakeKeyword("by")) {
            pointer.x = reader.TakeNumber("dx");
            pointer.y = reader.TakeNumber("dy");
        }
    } else {
        pointer.x = reader.TakeNumber("x");
        pointer.y = reader.TakeNumber("y");
    }
    if (pointer.action == PointerInput::Action::Wheel) {
        // The notches follow the position, as in "pointer wheel 640 360 -2". They are read as a
        // real so that 1.5 gets the message about whole notches.
        const double notches = reader.TakeNumber("the wheel's notches");
        if (notches != std::round(notches) || notches == 0)
            throw std::runtime_error("the wheel turns by a whole number of notches other than 0");
        pointer.notches = static_cast<int>(notches);
    }
    pointer.touch = touch;
    if (touch)
        pointer.finger = reader.TakeOptionalCount("finger", 0);
    return pointer;
}

// The three keywords are tried before a condition. They cannot hide one, because a condition
// begins with a member, which needs a dot. Each kind of wait passes its own default as the
// fallback for "within".
Action ParseWait(Reader& reader) {
    if (reader.TakeKeyword("window")) {
        WaitForWindow wait;
        wait.within = reader.TakeOptionalNumber("within", wait.within);
        return wait;
    }
    if (reader.TakeKeyword("object")) {
        WaitForObject wait{reader.TakeText("the object's name")};
        wait.within = reader.TakeOptionalNumber("within", wait.within);
        return wait;
    }
    if (reader.TakeKeyword("file")) {
        WaitForFile wait{reader.TakeText("the file")};
        // Refuses a slash anywhere and a dot at the front, so "sub/ready" and ".ready" both fail
        // as the scenario is read and not when the wait runs.
        if (wait.name.find('/') != std::string::npos || wait.name.starts_with("."))
            throw std::runtime_error("the file to wait for is a plain name in the output folder");
        wait.within = reader.TakeOptionalNumber("within", wait.within);
        return wait;
    }
    WaitForValue wait{ParseCondition(reader)};
    wait.within = reader.TakeOptionalNumber("within", wait.within);
    return wait;
}

// Builds the step for one verb and leaves words it does not know in the reader for the caller's
// `End` to refuse. A new verb needs a branch here and a type in `Action`, and a place in
// `RunsFrames` too if it runs frames.
Action ParseAction(std::string_view verb, Reader& reader) {
    if (verb == "frames")
        return RunFrames{reader.TakeCount("the number of frames")};
    if (verb == "seconds") {
        const double seconds = reader.TakeNumber("the seconds");
        if (seconds < 0)
            throw std::runtime_error("time does not run backwards");
        return RunSeconds{seconds};
    }
    if (verb == "load")
        return LoadScene{reader.TakeText("the scene")};
    if (verb == "wait")
        return ParseWait(reader);
    // The verb is tested first, so the keyword is taken only from an "expect" line. When it is not
    // "grey" the reader is untouched, and the tests for "apart" and for a condition see the same
    // word.
    if (verb == "expect" && reader.TakeKeyword("grey")) {
        ExpectGrey grey;
        grey.x = reader.TakeCount("x");
        grey.y = reader.TakeCount("y");
        grey.width = reader.TakeCount("the width");
        grey.height = reader.TakeCount("the height");
        grey.tolerance = reader.TakeOptionalCount("within", grey.tolerance);
        if (grey.width == 0 || grey.height == 0)
            throw std::runtime_error("a grey rectangle has a width and a height: expect grey X Y WIDTH HEIGHT");
        return grey;
    }
    if (verb == "expect" && reader.TakeKeyword("apart")) {
        ExpectApart apart;
        while (!reader.Empty())
            apart.names.push_back(reader.TakeText("an element's name"));
        if (apart.names.size() < 2)
            throw std::runtime_error("elements kept apart are two or more: expect apart NAME NAME...");
        return apart;
    }
    if (verb == "expect")
        return Expect{ParseCondition(reader)};
    if (verb == "call") {
        CallCommand call{ParseMember(reader.TakeText("the command"))};
        // Takes the rest of the line, each word typed by how it is written: 5 "5" true gives an
        // integer, a text and a flag.
        while (!reader.Empty())
            call.arguments.push_back(reader.TakeLiteral("an argument"));
        return call;
    }
    if (verb == "trace") {
        TraceCommand trace{ParseMember(reader.TakeText("the command"))};
        if (!reader.TakeKeyword("for"))
            throw std::runtime_error("a trace says for how long: trace COMMAND for SECONDS");
        trace.seconds = reader.TakeNumber("the seconds");
        if (trace.seconds < 0)
            throw std::runtime_error("time does not run backwards");
        return trace;
    }
    if (verb == "key") {
        KeyInput key;
        key.press = ParsePress(reader);
        key.key = reader.TakeText("the key");
        return key;
    }
    if (verb == "pad")
        return ParsePad(reader);
    if (verb == "pointer" || verb == "touch")
        return ParsePointer(reader, verb == "touch");
    if (verb == "click")
        return ClickControl{reader.TakeText("the control's name")};
    if (verb == "screenshot") {
        Screenshot shot{reader.TakeText("the file")};
        // A bare ".png" ends as it should but starts with a dot, so it is refused too.
        if (shot.file.find('/') != std::string::npos || shot.file.starts_with(".") || !shot.file.ends_with(".png"))
            throw std::runtime_error("a screenshot is a plain file name that ends in .png");
        return shot;
    }
    if (verb == "frametimes")
        return PrintFrameTimes{};
    if (verb == "memory")
        return PrintMemory{};
    if (verb == "standins") {
        const std::string what = reader.TakeText("show or hide");
        if (what != "show" && what != "hide")
            throw std::runtime_error("the stand-ins' windows are shown or hidden: standins show|hide");
        return ShowStandIns{what == "show"};
    }
    if (verb == "quality") {
        ChooseQuality quality{reader.TakeText("the device class")};
        // The match is exact, case included: "fast" is no class, "Fast" is one.
        if (std::ranges::find(deviceClassNames, quality.deviceClass) == std::end(deviceClassNames))
            throw std::runtime_error(
                fmt::format("\"{}\" is no device class: {}", quality.deviceClass, fmt::join(deviceClassNames, ", ")));
        return quality;
    }
    if (verb == "framecap") {
        const std::string what = reader.TakeText("on or off");
        if (what != "on" && what != "off")
            throw std::runtime_error("the frame pacing's cap is lifted or put back: framecap off|on");
        return FrameRateCap{what == "on"};
    }
    if (verb == "framelength") {
        const double seconds = reader.TakeNumber("the seconds of a frame");
        if (!(seconds >= 0.001 && seconds <= 1))
            throw std::runtime_error("a simulated frame lasts 0.001 to 1 s: framelength SECONDS");
        return SimulatedFrameLength{seconds};
    }
    if (verb == "place") {
        PlaceObject place{reader.TakeText("the object")};
        place.x = reader.TakeNumber("x");
        place.y = reader.TakeNumber("y");
        place.z = reader.TakeNumber("z");
        // "rolled" is looked for only after a facing, since the roll has no meaning without one.
        // In "place Car 0 1 0 rolled 180" the word is left over and reported as one too many.
        // "facing 0" differs from no facing, which leaves the optional empty.
        if (reader.TakeKeyword("facing")) {
            place.facing = reader.TakeNumber("facing");
            if (reader.TakeKeyword("rolled"))
                place.rolled = reader.TakeNumber("rolled");
        }
        return place;
    }
    if (verb == "drive") {
        // The options have a fixed order: "by touch", "within", "near", "trace". One written out
        // of turn is not found where it is looked for and ends as a word too many.
        DriveTo drive{reader.TakeText("the car")};
        const bool throughGates = reader.TakeKeyword("through");
        if (throughGates) {
            drive.gates = reader.TakeCount("the number of gates");
            // `gates` at 0 means that the drive goes to a point, so a drive through gates needs at
            // least one.
            if (drive.gates == 0 || !reader.TakeKeyword("gates"))
                throw std::runtime_error("a drive through gates says how many: drive CAR through N gates");
        } else if (reader.TakeKeyword("to")) {
            drive.x = reader.TakeNumber("x");
            drive.z = reader.TakeNumber("z");
        } else {
            throw std::runtime_error(
                "a drive says where to: drive CAR to X Z [by touch] [within SECONDS] [near METRES] "
                "[trace COMMAND], or drive CAR through N gates [by touch] [within SECONDS] [trace "
                "COMMAND]");
        }
        if (reader.TakeKeyword("by")) {
            if (!reader.TakeKeyword("touch"))
                throw std::runtime_error("a drive by anything but the keys is by touch: drive CAR ... by touch");
            drive.byTouch = true;
        }
        drive.within = reader.TakeOptionalNumber("within", drive.within);
        // A drive through gates has no point to be near, so "near" is left in the reader there and
        // refused.
        if (!throughGates)
            drive.radius = reader.TakeOptionalNumber("near", drive.radius);
        if (reader.TakeKeyword("trace"))
            drive.trace = ParseMember(reader.TakeText("the command"));
        if (drive.within <= 0 || drive.radius <= 0)
            throw std::runtime_error("a drive takes some time and ends some way from its point");
        return drive;
    }
    throw std::runtime_error(fmt::format("\"{}\" is no statement", verb));
}

/// Whether the step runs frames of the game, or may, as a wait does; a key press or a tap through the display holds
/// its button down for one frame.
bool RunsFrames(const Action& action, bool displayInput) {
    // A type handled by one of these early returns never reaches the list at the end, and a type
    // named nowhere counts as running no frames.
    if (const auto* key = std::get_if<KeyInput>(&action))
        return displayInput && key->press == Press::Tap;
    if (const auto* pointer = std::get_if<PointerInput>(&action))
        return displayInput && !pointer->touch && pointer->action == PointerInput::Action::Tap;
    if (std::holds_alternative<ClickControl>(action))
        return displayInput;
    return std::holds_alternative<RunFrames>(action) || std::holds_alternative<RunSeconds>(action) ||
           std::holds_alternative<WaitForWindow>(action) || std::holds_alternative<WaitForObject>(action) ||
           std::holds_alternative<WaitForFile>(action) || std::holds_alternative<WaitForValue>(action) ||
           std::holds_alternative<TraceCommand>(action) || std::holds_alternative<DriveTo>(action);
}

} // namespace

// The reverse of `ParseMember`: the colon is written only when there is an object.
std::string Member::ToString() const {
    return object.empty() ? fmt::format("{}.{}", type, name) : fmt::format("{}:{}.{}", object, type, name);
}

// Splits at the first "x" and needs whole numbers from 1 to 16384 on both sides. "1280x720x2"
// fails because "720x2" is no number, and "x720" because the width is empty.
std::optional<std::pair<int, int>> ParseSize(std::string_view text) {
    const std::size_t x = text.find('x');
    if (x == std::string_view::npos)
        return std::nullopt;
    const auto width = ToNumber<int>(text.substr(0, x));
    const auto height = ToNumber<int>(text.substr(x + 1));
    if (!width || !height || *width < 1 || *height < 1 || *width > 16384 || *height > 16384)
        return std::nullopt;
    return std::pair{*width, *height};
}

std::optional<VideoMode> ParseVideoMode(std::string_view text) {
    if (text == "offscreen")
        return VideoMode::Offscreen;
    if (text == "window")
        return VideoMode::Window;
    if (text == "none")
        return VideoMode::None;
    return std::nullopt;
}

std::optional<bool> ParseDrawEveryFrame(std::string_view text) {
    if (text == "every")
        return true;
    if (text == "screenshots")
        return false;
    return std::nullopt;
}

std::optional<bool> ParseRealTime(std::string_view text) {
    if (text == "real")
        return true;
    if (text == "simulated")
        return false;
    return std::nullopt;
}

// For the steps "frames 10", "key down W", "screenshot", "frames 5" the result is true, true,
// false, false: the key press runs no frame, so the screenshot still shows the last of the ten. A
// grey check counts as a picture too.
std::vector<bool> PicturesFollow(const Scenario& scenario) {
    std::vector<bool> follow(scenario.steps.size());
    bool picture = false;
    for (std::size_t index = scenario.steps.size(); index-- > 0;) {
        // Stored before the step itself is looked at, because the answer concerns only what comes
        // after it. Otherwise a screenshot would count as following itself, and a step that runs
        // frames would wipe out its own answer.
        follow[index] = picture;
        const Action& action = scenario.steps[index].action;
        if (std::holds_alternative<Screenshot>(action) || std::holds_alternative<ExpectGrey>(action))
            picture = true;
        else if (RunsFrames(action, scenario.displayInput))
            picture = false;
    }
    return follow;
}

std::string_view ComparisonText(Comparison comparison) {
    // Indexed by the enum's value, so the order must stay that of `Comparison`.
    static constexpr std::string_view texts[] = {"==", "!=", "<", "<=", ">", ">="};
    return texts[static_cast<int>(comparison)];
}

Scenario Scenario::Parse(std::string_view text, std::string file) {
    Scenario scenario;
    scenario.file = std::move(file);
    int number = 0;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        // On a last line without a line break `end` is `npos`: `substr` then takes all that is
        // left, and the next statement empties the text, which ends the loop.
        const std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        // Counted before the line is parsed, so blank lines and comments count as well and the
        // number matches the file in an editor.
        ++number;
        try {
            Reader reader(SplitWords(line));
            if (reader.Empty())
                continue;
            const std::string verb = reader.TakeText("the statement");
            if (verb == "draw") {
                // Settings have to be known before the game starts, so the first stored step
                // closes this part of the file. Until then a repeated setting replaces the earlier
                // one.
                if (!scenario.steps.empty())
                    throw std::runtime_error("\"draw\" comes before the first step");
                const std::string value = reader.TakeText("every or screenshots");
                const std::optional<bool> every = ParseDrawEveryFrame(value);
                if (!every)
                    throw std::runtime_error(fmt::format("\"{}\" is not every or screenshots", value));
                scenario.drawEveryFrame = *every;
                reader.End();
                continue;
            }
            if (verb == "video" || verb == "size" || verb == "input" || verb == "pace" || verb == "time") {
                if (!scenario.steps.empty())
                    throw std::runtime_error(fmt::format("\"{}\" comes before the first step", verb));
                const std::string value = reader.TakeText(verb);
                // Assigns and tests at once. A value that is not understood leaves the optional
                // empty, but the throw discards the whole scenario, so an empty `video` or `size`
                // in a result means that the file did not set it.
                if (verb == "video" && !(scenario.video = ParseVideoMode(value)))
                    throw std::runtime_error(fmt::format("\"{}\" is not offscreen, window or none", value));
                if (verb == "size" && !(scenario.size = ParseSize(value)))
                    throw std::runtime_error(fmt::format("\"{}\" is no size such as 1280x720", value));
                if (verb == "input") {
                    if (value != "display" && value != "injected")
                        throw std::runtime_error(fmt::format("\"{}\" is not display or injected", value));
                    scenario.displayInput = value == "display";
                }
                if (verb == "pace") {
                    if (value != "real" && value != "free")
                        throw std::runtime_error(fmt::format("\"{}\" is not real or free", value));
                    scenario.realPace = value == "real";
                }
                if (verb == "time") {
                    const std::optional<bool> real = ParseRealTime(value);
                    if (!real)
                        throw std::runtime_error(fmt::format("\"{}\" is not real or simulated", value));
                    scenario.realTime = *real;
                }
                reader.End();
                continue;
            }
            Action action = ParseAction(verb, reader);
            // Checked before the step is stored, so a line with words left over adds nothing.
            reader.End();
            // The step keeps its line without the indent or a Windows line ending; a comment after
            // the statement stays in it. The search for the first character cannot fail, since a
            // line without words was skipped above.
            std::string_view shown = line;
            while (!shown.empty() && (shown.back() == '\r' || shown.back() == ' '))
                shown.remove_suffix(1);
            scenario.steps.push_back({number, std::string(shown.substr(shown.find_first_not_of(" \t"))), action});
        } catch (const std::runtime_error& error) {
            // Parsing stops at the first bad line, with a message such as "race.txt:12: x is
            // missing".
            throw ScenarioError(fmt::format("{}:{}: {}", scenario.file, number, error.what()));
        }
    }
    return scenario;
}

} // namespace drive
