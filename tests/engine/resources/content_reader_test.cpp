/*
 * Tests how JSON text is read into C++ objects through the descriptions the types give of
 * themselves. The sample types each have a Describe that names their fields, and the fixture
 * registers them so that a $type in the text can be found by name. Read parses a text into a Car
 * and returns it, while Error returns the message of a failed read. The tests cover the accepted
 * forms, boxed values, editing of existing objects, error messages and custom shorthands.
 */
#include "engine/math/color.h"
#include "engine/resources/content_reader.h"
#include "engine/resources/resources.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <map>

namespace engine {
namespace {

using ::testing::HasSubstr;

enum class Mood : std::uint8_t { Calm, Angry };
// The values are single bits, so a list of names can be combined: Loud and Bright give 1 | 4 = 5.
enum class Flags : std::uint8_t { None = 0, Loud = 1, Fast = 2, Bright = 4 };

// The virtual destructor makes the type polymorphic, which the dynamic_casts in the tests need to
// see which class the reader made.
struct Weapon {
    virtual ~Weapon() = default;
    int ammo = 10;
    static void Describe(TypeBuilder<Weapon>& type) { type.Field("ammo", &Weapon::ammo); }
};

struct Cannon : Weapon {
    float calibre = 1;
    // Naming the base brings in its fields, so ammo can be written for a Cannon too, and lets a
    // Cannon stand in a field of type Weapon.
    static void Describe(TypeBuilder<Cannon>& type) { type.Base<Weapon>().Field("calibre", &Cannon::calibre); }
};

struct Wheel {
    float grip = 1;
    int count = 4;
    static void Describe(TypeBuilder<Wheel>& type) {
        // Formerly belongs to the field named just before it: a text with the old key "number"
        // still fills count.
        type.Field("grip", &Wheel::grip).Field("count", &Wheel::count).Formerly("number");
        // Runs once the wheel's fields are read, so it can judge the finished object. The error it
        // throws is reported under the path of the wheel, such as spares[0], not of a single
        // field.
        type.AfterRead([](Wheel& wheel) {
            if (wheel.count < 0)
                throw ContentError("a car cannot have fewer than no wheels");
        });
    }
};

// Has a field for each form of value under test. The initial values matter as well, because a key
// the JSON leaves out must not change them.
struct Car {
    std::int8_t gear = 0;
    float speed = 0;
    std::string name = "car";
    Mood mood = Mood::Calm;
    Flags flags = Flags::None;
    Vector3 size{1};
    Vector2Int cell;
    Quaternion heading;
    Color paint;
    Wheel front;
    std::vector<Wheel> spares;
    std::array<int, 3> slots{};
    std::map<std::string, int> scores;
    std::map<int, std::string> byNumber;
    std::optional<float> boost;
    std::shared_ptr<Weapon> weapon;
    Boxed payload;

    static void Describe(TypeBuilder<Car>& type) {
        type.Field("gear", &Car::gear).Field("speed", &Car::speed).Field("name", &Car::name);
        type.Field("mood", &Car::mood).Field("flags", &Car::flags).Field("size", &Car::size).Field("cell", &Car::cell);
        type.Field("heading", &Car::heading).Field("paint", &Car::paint).Field("front", &Car::front);
        type.Field("spares", &Car::spares).Field("slots", &Car::slots).Field("scores", &Car::scores);
        type.Field("byNumber", &Car::byNumber).Field("boost", &Car::boost).Field("weapon", &Car::weapon);
        type.Field("payload", &Car::payload);
    }
};

class ContentReaderTest : public ::testing::Test {
protected:
    // The fixture is built anew for each test, so the same types are added repeatedly and that
    // must do no harm. The std::int64_t is there for the boxed value written as "long".
    ContentReaderTest() { TypeRegistry::Add<Weapon, Cannon, Car, Wheel, std::int64_t>(); }

    // Takes the car by value, so the caller's own fields stay as they were; a weapon, however, is
    // a shared pointer, and the copy points to the same object.
    Car Read(std::string_view text, Car car = {}) {
        ContentReader reader("Cars/Test.asset");
        reader.Read(JsonValue::Parse(text), car);
        return car;
    }
    // Gives "accepted" when nothing is thrown, so a text that should fail shows up as a plain
    // mismatch. Exceptions other than ContentError pass through and fail the test.
    std::string Error(std::string_view text) {
        try {
            Read(text);
        } catch (const ContentError& error) {
            return error.what();
        }
        return "accepted";
    }
};

TEST_F(ContentReaderTest, ReadsEveryFormOfValue) {
    const Car car = Read(R"({
        "gear": -3, "speed": 4, "name": "Rook", "mood": "Angry", "flags": ["Loud", "Bright"],
        "size": 2, "cell": [3, -4], "heading": [0, 90, 0], "paint": "#ff8000",
        "front": {"number": 3},
        "spares": [{"grip": 0.5}, {}], "slots": [1, 2, 3],
        "scores": {"b": 2, "a": 1}, "byNumber": {"7": "seven"}, "boost": 1.5,
        "weapon": {"$type": "Cannon", "calibre": 2},
        "payload": {"$type": "long", "$value": 5}
    })");
    EXPECT_EQ(car.gear, -3);
    EXPECT_EQ(car.speed, 4);
    EXPECT_EQ(car.name, "Rook");
    EXPECT_EQ(car.mood, Mood::Angry);
    EXPECT_EQ(static_cast<int>(car.flags), 5);
    // A single number fills all three components.
    EXPECT_EQ(car.size, Vector3(2));
    EXPECT_EQ(car.cell, Vector2Int(3, -4));
    // Three numbers are angles in degrees: 90 about the up axis turns forward into right.
    EXPECT_TRUE(Approximately(car.heading * Axis::forward, Axis::right));
    // The hex pairs ff, 80 and 00 are 255, 128 and 0, each divided by 255; alpha is left out and
    // counts as full.
    EXPECT_EQ(car.paint, Color(1, 128 / 255.f, 0));
    EXPECT_EQ(car.front.count, 3);
    EXPECT_EQ(car.front.grip, 1) << "what the JSON leaves out keeps its value";
    ASSERT_EQ(car.spares.size(), 2u);
    EXPECT_EQ(car.spares[0].grip, 0.5f);
    EXPECT_EQ(car.slots, (std::array{1, 2, 3}));
    EXPECT_EQ(car.scores, (std::map<std::string, int>{{"a", 1}, {"b", 2}}));
    EXPECT_EQ(car.byNumber.at(7), "seven");
    EXPECT_EQ(car.boost, 1.5f);
    const auto* cannon = dynamic_cast<Cannon*>(car.weapon.get());
    ASSERT_TRUE(cannon);
    EXPECT_EQ(cannon->calibre, 2);
    // The JSON does not mention ammo, so the new Cannon keeps the default from its base class.
    EXPECT_EQ(cannon->ammo, 10);
    EXPECT_EQ(car.payload, Boxed::Of(std::int64_t{5}));
}

TEST_F(ContentReaderTest, BoxesSimpleValuesAndObjects) {
    struct Case {
        const char* json;
        Boxed expected;
    };
    // Without a $type the form of the value picks the boxed type. 3 fits an int, but 3000000000 is
    // above 2147483647 and becomes a 64-bit integer; a fraction becomes a float, and null an empty
    // box.
    const Case cases[]{
        {"true", Boxed::Of(true)}, {"3", Boxed::Of(3)},         {"3000000000", Boxed::Of(std::int64_t{3000000000})},
        {"0.5", Boxed::Of(0.5f)},  {"\"go\"", Boxed::Of("go")}, {"null", Boxed()},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.json);
        // Doubled braces are literal ones for fmt and the single pair takes the value, so "3"
        // gives {"payload": 3}.
        EXPECT_EQ(Read(fmt::format(R"({{"payload": {}}})", test.json)).payload, test.expected);
    }
    const Car car = Read(R"({"payload": {"$type": "Wheel", "grip": 3}})");
    ASSERT_TRUE(car.payload.As<Wheel>());
    EXPECT_EQ(car.payload.As<Wheel>()->grip, 3);
}

TEST_F(ContentReaderTest, EditsItsOwnSharedObjectInPlace) {
    Car before;
    before.weapon = std::make_shared<Cannon>();
    before.weapon->ammo = 3;
    // There is no $type here, yet calibre is accepted: the fields are those of the Cannon already
    // held, not of the declared Weapon, and its ammo of 3 survives.
    const Car after = Read(R"({"weapon": {"calibre": 9}})", before);
    EXPECT_EQ(after.weapon->ammo, 3);
    EXPECT_EQ(dynamic_cast<Cannon&>(*after.weapon).calibre, 9);
    EXPECT_EQ(Read(R"({"weapon": null})", before).weapon, nullptr);
    EXPECT_EQ(Read(R"({"weapon": {}})").weapon->ammo, 10) << "without a $type, the field's own class is made";
}

TEST_F(ContentReaderTest, ErrorsNameTheFileTheFieldAndTheProblem) {
    struct Case {
        const char* json;
        const char* expected;
    };
    // A message runs file, path of the field, problem, with list items as [1] and nested fields
    // after a dot. Some cases give only the tail, since a substring is enough. The limits are
    // those of the C++ types: 200 is above the 127 of a signed byte, and 1e39 above the largest
    // float, about 3.4e38.
    const Case cases[]{
        {R"({"gear": 200})", "Cars/Test.asset: gear: 200 does not fit sbyte"},
        {R"({"speed": "fast"})", "Cars/Test.asset: speed: expected a number, found a text"},
        {R"({"speed": 1e39})", "speed: 1e+39 does not fit float"},
        {R"({"wings": 2})", "Cars/Test.asset: Car has no field \"wings\""},
        {R"({"spares": [{}, {"grip": []}]})", "spares[1].grip: expected a number"},
        {R"({"spares": [{"count": -1}]})", "spares[0]: a car cannot have fewer than no wheels"},
        {R"({"mood": "Sleepy"})", "mood: Mood has no value \"Sleepy\" (it has Calm, Angry)"},
        {R"({"slots": [1, 2]})", "slots: List<int> holds exactly 3 items, not 2"},
        {R"({"size": [1, 2]})", "size: expected 3 numbers, found 2"},
        {R"({"weapon": {"$type": "Wheel"}})", "weapon.$type: Wheel is no Weapon"},
        {R"({"weapon": {"$type": "Laser"}})", "weapon.$type: there is no type Laser"},
        {R"({"weapon": "Weapons/Gun"})", "weapon: Weapon is no asset"},
        {R"({"scores": [["a", 1]], "byNumber": {"x": "y"}})", "byNumber: \"x\" is no number"},
        {R"({"paint": "#12"})", "paint: \"#12\" is no colour"},
        {R"({"payload": [1]})", "payload: [1] is no flag, number, text or object"},
        {R"([])", "Cars/Test.asset: Car is written as an object, not []"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.json);
        EXPECT_THAT(Error(test.json), HasSubstr(test.expected));
    }
}

TEST_F(ContentReaderTest, ShorthandsComeBeforeTheUsualRules) {
    struct Span {
        float from = 0, to = 0;
        static void Describe(TypeBuilder<Span>& type) {
            type.Field("from", &Span::from).Field("to", &Span::to);
            // Called before the usual reading, with the object as an untyped pointer. Returning
            // true means the value is done; false hands it on to the field-by-field rules, so
            // nothing should be changed before that.
            type.Attribute(ContentShorthand{[](const JsonValue& json, void* value, ContentReader&) {
                if (!json.IsNumber())
                    return false;
                auto& span = *static_cast<Span*>(value);
                span.from = span.to = json.AsFloat();
                return true;
            }});
        }
    };
    ContentReader reader("Spans.asset");
    Span span;
    reader.Read(JsonValue::Parse("2"), span);
    EXPECT_EQ(span.to, 2);
    // Reads into the same span: an object is not taken by the shorthand, so only to changes and
    // from keeps the 2 of the first read.
    reader.Read(JsonValue::Parse(R"({"to": 5})"), span);
    EXPECT_EQ(span.from, 2);
    EXPECT_EQ(span.to, 5);
}

} // namespace
} // namespace engine
