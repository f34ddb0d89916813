/*
 * Tests the language that scripts a run of the game: parsing text into settings and steps,
 * refusing bad lines, telling which steps lead to a picture, and comparing values with literals.
 * Scenario::Parse turns a statement into a step whose action is a variant, so the tests pick a
 * step by its index and expected type. Settings such as video, input, draw and time apply to the
 * whole run, are not counted as steps and stand before the first one. The tests work on strings
 * and values in memory, without starting an engine.
 */
#include "drive/members.h"
#include "drive/scenario.h"
#include "engine/reflect/type_builder.h"

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace drive {
namespace {

using ::testing::HasSubstr;

// Gets the action of one step as a T. A wrong kind throws, as does an index past the end through
// at(), so a shifted step list fails the test with an exception and no null pointer is followed.
// The reference points into scenario, which has to outlive it.
template <class T>
const T& ActionOf(const Scenario& scenario, std::size_t index) {
    const T* action = std::get_if<T>(&scenario.steps.at(index).action);
    if (!action)
        throw std::runtime_error("another kind of step");
    return *action;
}

TEST(ScenarioTest, ReadsEveryKindOfStep) {
    // The checks below go by step index, so a statement added in the middle shifts the indexes of
    // those after it.
    const Scenario scenario = Scenario::Parse(R"(# A first look at the garage
video window
size 1024x768

frames 3
seconds 0.5              # lets the music start
load garage
wait window within 5
wait object "Canvas/Main Menu"
wait "Main Menu/Car Body":Velmoran.Physics.Body.speed >= 2.5
expect Garage:GarageManager.selectedCar == "Car \"Seven\""
call Garage:GarageManager.Select 7 true -1.5 word
call Time.SetScale 0
key press Space
key down W
pad up A pad 1
pad axis LeftX -0.25
pointer down 10 20.5
touch move 10 20 finger 2
click Play
screenshot garage.png
frametimes
wait file ready within 60
trace Holdvane.Multiplayer.MultiplayerInitVoxel.CarPoses for 2.5
memory
place PlayerCar 42 5 -40.5
place PlayerCar 42 5 40 facing 90 rolled 180
drive PlayerCar to 64 -10.5 within 20 near 8 trace Match:Cars.Poses
drive PlayerCar to 1 2
drive PlayerCar through 8 gates within 90
expect grey 440 140 300 150 within 12
quality Medium_Slow
framecap off
framelength 0.05
)",
                                              "garage.scenario");
    EXPECT_EQ(scenario.video, VideoMode::Window);
    EXPECT_EQ(scenario.size, std::pair(1024, 768));
    // The text above sets neither input nor time, so these show the defaults: injected input and
    // simulated time.
    EXPECT_FALSE(scenario.displayInput);
    EXPECT_TRUE(Scenario::Parse("video window\ninput display\nframes 1\n", "real.scenario").displayInput);
    EXPECT_FALSE(scenario.realTime);
    EXPECT_TRUE(Scenario::Parse("time real\nframes 1\n", "real.scenario").realTime);
    EXPECT_FALSE(Scenario::Parse("time simulated\nframes 1\n", "real.scenario").realTime);
    ASSERT_EQ(scenario.steps.size(), 30u);
    EXPECT_EQ(scenario.steps[0].line, 5);
    // The step keeps its line as written, trailing comment included, though the comment is not
    // read as words of the statement.
    EXPECT_EQ(scenario.steps[1].text, "seconds 0.5              # lets the music start");

    EXPECT_EQ(ActionOf<RunFrames>(scenario, 0).count, 3);
    EXPECT_EQ(ActionOf<RunSeconds>(scenario, 1).seconds, 0.5);
    EXPECT_EQ(ActionOf<LoadScene>(scenario, 2).name, "garage");
    EXPECT_EQ(ActionOf<WaitForWindow>(scenario, 3).within, 5);
    EXPECT_EQ(ActionOf<WaitForObject>(scenario, 4).name, "Canvas/Main Menu");

    // The colon ends the object's name and the last dot parts type from member, so
    // Velmoran.Physics.Body.speed gives the type Velmoran.Physics.Body and the member speed. The
    // quotes let the object's name hold spaces.
    const auto& wait = ActionOf<WaitForValue>(scenario, 5);
    EXPECT_EQ(wait.condition.member.object, "Main Menu/Car Body");
    EXPECT_EQ(wait.condition.member.type, "Velmoran.Physics.Body") << "a type's name may hold dots";
    EXPECT_EQ(wait.condition.member.name, "speed");
    EXPECT_EQ(wait.condition.comparison, Comparison::GreaterOrEqual);
    EXPECT_EQ(wait.condition.value, Literal(2.5));
    // The statement has no within, so the default of 30 applies.
    EXPECT_EQ(wait.within, 30);

    // A backslash keeps a quote inside a quoted word, so the value holds the inner quotes.
    EXPECT_EQ(ActionOf<Expect>(scenario, 6).condition.value, Literal(std::string("Car \"Seven\"")));
    // Unquoted words get the type they look like: 7 is an integer, true a bool, -1.5 a
    // floating-point number and word a string.
    EXPECT_EQ(ActionOf<CallCommand>(scenario, 7).arguments,
              (std::vector<Literal>{std::int64_t{7}, true, -1.5, std::string("word")}));
    // Without a colon the object stays empty, and Time.SetScale is just a type and a member.
    EXPECT_EQ(ActionOf<CallCommand>(scenario, 8).command.object, "");
    EXPECT_EQ(ActionOf<KeyInput>(scenario, 9).press, Press::Tap);
    EXPECT_EQ(ActionOf<KeyInput>(scenario, 10).press, Press::Down);
    EXPECT_EQ(ActionOf<PadButtonInput>(scenario, 11).pad, 1);
    EXPECT_EQ(ActionOf<PadAxisInput>(scenario, 12).value, -0.25);
    EXPECT_EQ(ActionOf<PointerInput>(scenario, 13).y, 20.5);
    // The statements pointer and touch share one action type; the touch flag tells them apart.
    EXPECT_FALSE(ActionOf<PointerInput>(scenario, 13).touch);
    EXPECT_EQ(ActionOf<PointerInput>(scenario, 14).finger, 2);
    EXPECT_TRUE(ActionOf<PointerInput>(scenario, 14).touch);
    EXPECT_EQ(ActionOf<ClickControl>(scenario, 15).name, "Play");
    EXPECT_EQ(ActionOf<Screenshot>(scenario, 16).file, "garage.png");
    EXPECT_EQ(ActionOf<WaitForFile>(scenario, 18).name, "ready");
    EXPECT_EQ(ActionOf<WaitForFile>(scenario, 18).within, 60);
    EXPECT_EQ(ActionOf<TraceCommand>(scenario, 19).command.name, "CarPoses");
    EXPECT_EQ(ActionOf<TraceCommand>(scenario, 19).seconds, 2.5);
    EXPECT_TRUE(std::holds_alternative<PrintMemory>(scenario.steps[20].action));
    EXPECT_EQ(ActionOf<PlaceObject>(scenario, 21).z, -40.5);
    EXPECT_FALSE(ActionOf<PlaceObject>(scenario, 21).facing) << "without a facing the object keeps its rotation";
    EXPECT_EQ(ActionOf<PlaceObject>(scenario, 22).facing, 90);
    EXPECT_EQ(ActionOf<PlaceObject>(scenario, 22).rolled, 180) << "on its roof";
    const auto& drive = ActionOf<DriveTo>(scenario, 23);
    EXPECT_EQ(drive.name, "PlayerCar");
    EXPECT_EQ(drive.z, -10.5);
    EXPECT_EQ(drive.within, 20);
    EXPECT_EQ(drive.radius, 8);
    ASSERT_TRUE(drive.trace);
    EXPECT_EQ(drive.trace->object, "Match");
    EXPECT_EQ(ActionOf<DriveTo>(scenario, 24).within, 30);
    EXPECT_FALSE(ActionOf<DriveTo>(scenario, 24).trace);
    EXPECT_EQ(ActionOf<DriveTo>(scenario, 24).gates, 0) << "a drive to a point goes through no gates";
    EXPECT_EQ(ActionOf<DriveTo>(scenario, 25).gates, 8);
    EXPECT_EQ(ActionOf<DriveTo>(scenario, 25).within, 90);
    EXPECT_EQ(ActionOf<ExpectGrey>(scenario, 26).width, 300);
    // After expect grey, within gives a tolerance, not a time limit as it does after wait.
    EXPECT_EQ(ActionOf<ExpectGrey>(scenario, 26).tolerance, 12);
    EXPECT_EQ(ActionOf<ChooseQuality>(scenario, 27).deviceClass, "Medium_Slow");
    EXPECT_FALSE(ActionOf<FrameRateCap>(scenario, 28).capped);
    EXPECT_EQ(ActionOf<SimulatedFrameLength>(scenario, 29).seconds, 0.05);
}

TEST(ScenarioTest, TellsTheStepsWhoseLastFrameAScreenshotWrites) {
    // A step is true when no other step runs a frame between it and the next screenshot or expect
    // grey. For menu.png, seconds 2 is true because the expect after it runs no frame, while the
    // wait before it is false because seconds runs more frames. The expect itself is true too, as
    // nothing after it replaces the picture.
    const std::string steps = R"(wait object Menu
seconds 2
expect Car:Car.speed == 0
screenshot menu.png
key press Space
wait Car:Car.speed > 1
click Play
screenshot moving.png
frames 1
expect grey 0 0 10 10
)";
    const Scenario injected = Scenario::Parse(steps, "injected.scenario");
    EXPECT_FALSE(injected.drawEveryFrame);
    EXPECT_EQ(PicturesFollow(injected),
              (std::vector<bool>{false, true, true, false, false, true, true, false, true, false}))
        << "input handed to the game runs no frame";
    // Just one flag differs from the injected run: the wait before click Play turns false, because
    // the click now runs a frame of its own and moving.png shows that one.
    const Scenario display = Scenario::Parse("video window\ninput display\ndraw every\n" + steps, "display.scenario");
    EXPECT_TRUE(display.drawEveryFrame);
    EXPECT_EQ(PicturesFollow(display),
              (std::vector<bool>{false, true, true, false, false, false, true, false, true, false}))
        << "a press or a click through the display holds its button for a frame";
}

TEST(ScenarioTest, NamesTheLineOfWhatItCannotRead) {
    struct Case {
        const char* line;
        const char* says;
    };
    // The cases cover missing and extra words, values out of range such as an axis beyond -1 to 1
    // or a frame length outside 0.001 to 1 s, file names with a path in them, and settings after
    // the first step. The expected text is a fragment, so the wording around it may change.
    const Case cases[] = {
        {"jump 3", "\"jump\" is no statement"},
        {"frames", "the number of frames is missing"},
        {"frames -2", "whole number of 0 or more"},
        {"frames 2 3", "\"3\" is one word too many"},
        {"seconds soon", "must be a number"},
        {"wait Body.speed ~ 3", "\"~\" is no comparison"},
        {"expect speed == 3", "is no OBJECT:Type.member"},
        {"expect :Car.speed == 3", "names no object"},
        {"expect grey 10 10 0 5", "has a width and a height"},
        {"expect grey 10 10 -5 5", "whole number of 0 or more"},
        {"expect apart Tabs/Play", "two or more"},
        {"call Car.", "is no OBJECT:Type.member"},
        {"key tap Space", "not press, down or up"},
        {"pad axis LeftX 2", "between -1 and 1"},
        {"pointer drag 1 2", "not tap, down, up, move or wheel"},
        {"pointer tap 1 2 finger 1", "\"finger\" is one word too many"},
        {"click \"Play", "a quote is not closed"},
        {"screenshot ../out.png", "plain file name"},
        {"wait file ../go", "plain name in the output folder"},
        {"trace Car.speed 3", "says for how long"},
        {"trace Car.speed for -1", "does not run backwards"},
        {"frames 1\nvideo none", "comes before the first step"},
        {"video vga", "not offscreen, window or none"},
        {"size 0x720", "no size"},
        {"input keyboard", "not display or injected"},
        {"draw often", "not every or screenshots"},
        {"frames 1\ndraw every", "comes before the first step"},
        {"time fast", "not real or simulated"},
        {"drive PlayerCar 1 2", "says where to"},
        {"drive PlayerCar to 1 2 within 0", "takes some time"},
        {"drive PlayerCar to 1", "z is missing"},
        {"drive PlayerCar through 0 gates", "says how many"},
        {"drive PlayerCar through 3", "says how many"},
        {"drive PlayerCar through 3 gates near 4", "\"near\" is one word too many"},
        {"quality VeryLow", "\"VeryLow\" is no device class: Slow, Medium_Slow, Medium, Medium_Fast, Fast"},
        {"quality", "the device class is missing"},
        {"framecap 60", "framecap off|on"},
        {"framelength 0", "0.001 to 1 s"},
        {"framelength", "the seconds of a frame is missing"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.line);
        try {
            Scenario::Parse(fmt::format("# first\n{}\n", test.line), "bad.scenario");
            ADD_FAILURE() << "was read";
        } catch (const ScenarioError& error) {
            const int line = std::string_view(test.line).find('\n') == std::string_view::npos ? 2 : 3;
            EXPECT_THAT(error.what(), HasSubstr(fmt::format("bad.scenario:{}: ", line)));
            EXPECT_THAT(error.what(), HasSubstr(test.says));
        }
    }
}

TEST(CompareTest, ComparesNumbersAsNumbersAndTheRestAsText) {
    using engine::Boxed;
    struct Case {
        Boxed value;
        Comparison comparison;
        Literal literal;
        bool holds;
    };
    // Small differences between numbers are ignored: 0.1f + 0.2f is slightly above 0.3 as a double
    // yet counts as equal, and 2.00001f is not greater than 2. A std::uint8_t is compared as the
    // number 200, not as a character, and the string 7 equals the integer 7.
    const Case cases[] = {
        {Boxed::Of(0.1f + 0.2f), Comparison::Equal, 0.3, true},
        {Boxed::Of(2.5f), Comparison::Greater, std::int64_t{2}, true},
        {Boxed::Of(2.00001f), Comparison::Greater, std::int64_t{2}, false},
        {Boxed::Of(3), Comparison::LessOrEqual, std::int64_t{3}, true},
        {Boxed::Of(std::uint8_t{200}), Comparison::Equal, std::int64_t{200}, true},
        {Boxed::Of(true), Comparison::Equal, true, true},
        {Boxed::Of(false), Comparison::NotEqual, true, true},
        {Boxed::Of(std::string("Playing")), Comparison::Equal, std::string("Playing"), true},
        {Boxed::Of(std::string("7")), Comparison::Equal, std::int64_t{7}, true},
        {Boxed::Of(std::string("Paused")), Comparison::NotEqual, std::string("Playing"), true},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.value.ToString() + " " + std::string(ComparisonText(test.comparison)) + " " +
                     LiteralText(test.literal));
        EXPECT_EQ(Compare(test.value, test.comparison, test.literal), test.holds);
    }
    // Text has equality but no order, so Less on two strings throws instead of answering by
    // alphabet.
    EXPECT_THROW(Compare(Boxed::Of(std::string("a")), Comparison::Less, std::string("b")), std::runtime_error);
}

} // namespace
} // namespace drive
