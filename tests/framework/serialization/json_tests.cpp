/*
 * Parses JSON text into property trees, writes trees back, and carries described C++ types to text
 * and back, comparing the results with exact strings. Each test type lists its members in
 * Describe, and the order of those calls is the order of the members in the expected text.
 * Failures take two routes: malformed text throws InvalidJsonFormatException, while well-formed
 * text whose values do not fit a member is read as far as it goes and leaves an Error message in
 * the fixture's log. A change to spacing, member order or message wording therefore shows up here
 * as a failed comparison.
 */
#include "engine/math/color.h"
#include "engine/math/date_time.h"
#include "framework/config/config.h"
#include "framework/framework_types.h"
#include "framework/serialization/json.h"
#include "framework/serialization/json_payload.h"
#include "support/engine_test.h"

namespace Velmoran {

// The gap between the values tells a number from a position: Angry must appear in the text as 3,
// not as 1.
enum class Mood { Calm = 0, Angry = 3 };

// The virtual destructor makes the type polymorphic, which the dynamic_cast in the round trip
// needs to get the Circle back out of an IShape pointer.
class IShape {
public:
    virtual ~IShape() = default;
};
struct Circle : IShape {
    float radius = 1;
    static void Describe(engine::TypeBuilder<Circle>& type) {
        // Naming the base is what lets a Circle fill a member declared as IShape. Other names no
        // base and is refused in the same place.
        type.Base<IShape>();
        type.Field("radius", &Circle::radius);
    }
};
struct Other {
    int x = 0;
    static void Describe(engine::TypeBuilder<Other>& type) { type.Field("x", &Other::x); }
};

// Gathers the kinds of member a reader has to tell apart: numbers, text, enums, lists, optionals,
// maps and pointers to a base type. Several defaults differ from zero or empty, so that a member
// left alone can be told from one that was cleared.
struct Sample {
    int count = 0;
    double ratio = 0;
    std::string name = "unset";
    Mood mood = Mood::Calm;
    Mood namedMood = Mood::Calm;
    std::vector<int> numbers;
    std::optional<bool> maybe;
    engine::OrderedMap<std::string, int> scores;
    std::shared_ptr<IShape> shape;
    int aliased = 0;
    // The default of 5 differs from the 6 that the round trip sets, so reading 5 back proves that
    // the value never travelled through the text.
    int secret = 5;
    std::vector<std::shared_ptr<Other>> others;

    static void Describe(engine::TypeBuilder<Sample>& type) {
        type.Field("count", &Sample::count);
        type.Field("ratio", &Sample::ratio);
        type.Field("name", &Sample::name);
        type.Field("mood", &Sample::mood);
        // The attribute changes only what is written. Without it the value goes out as 3, with it
        // as "Angry"; a plain enum member such as mood still accepts the name when read.
        type.Field("namedMood", &Sample::namedMood).With(SerializeToJsonAsString{});
        type.Field("numbers", &Sample::numbers);
        type.Field("maybe", &Sample::maybe);
        type.Field("scores", &Sample::scores);
        type.Field("shape", &Sample::shape);
        type.Field("aliased", &Sample::aliased).With(SerializeToJsonAs{"alias"});
        type.Field("secret", &Sample::secret).With(DontSerializeToJson{});
        type.Field("others", &Sample::others);
    }
};

// Boxed members give the reader no declared type to convert to, so these show what a leaf becomes
// without one.
struct Untyped {
    engine::Boxed one;
    std::vector<engine::Boxed> several;
    static void Describe(engine::TypeBuilder<Untyped>& type) {
        type.Field("one", &Untyped::one);
        type.Field("several", &Untyped::several);
    }
};

namespace {

class JsonTest : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for every test, so this registration is repeated within one
    // run and has to bear types that are already there. Circle and Other are named by their text
    // names in core_InstanceType; Dated, Convoys, Tinted and WithTree are serialized without being
    // added here.
    JsonTest() {
        RegisterFrameworkTypes();
        engine::TypeRegistry::Add<Sample, Circle, Other, Untyped>();
    }
    engine::LogRecorder log;
};

TEST_F(JsonTest, ParsesLeavesWithTheirKinds) {
    const auto tree = Json::GetPropertyTreeFromJson(R"([1, "a", true, null, -2.5e3])");
    EXPECT_TRUE(tree->HasSequentialLayout);
    const JsonObjectType kinds[]{JsonObjectType::Number, JsonObjectType::String, JsonObjectType::Boolean,
                                 JsonObjectType::Null, JsonObjectType::Number};
    for (int i = 0; i < 5; ++i) {
        // Array elements are stored as properties whose keys are their indices in decimal, so the
        // third element is found under "2". The cast also checks that each one is a leaf and not a
        // subtree.
        const auto leaf = std::dynamic_pointer_cast<JsonProperty>(tree->GetProperty(std::to_string(i)));
        ASSERT_TRUE(leaf);
        EXPECT_EQ(leaf->ObjectType, kinds[i]) << i;
    }
    EXPECT_TRUE(Json::GetPropertyTreeFromJson("{}")->GetProperties().empty());
    // An empty array and an empty object both have no properties; only HasSequentialLayout keeps
    // them apart, and so decides between [] and {}.
    const auto empty = Json::GetPropertyTreeFromJson("[]");
    EXPECT_TRUE(empty->HasSequentialLayout);
    EXPECT_TRUE(empty->GetProperties().empty());
    // The raw string hands the escapes to the parser untouched. The key's \n becomes a real line
    // break, and the surrogate pair d83d, de00 must be joined into the single code point U+1F600
    // instead of giving two characters.
    EXPECT_EQ(Json::GetPropertyTreeFromJson(R"({"a\nb": "\u00e9\ud83d\ude00"})")->GetProperty("a\nb")->Value(), "é😀");
    // The space before the brace ends the unquoted value and must not become part of it.
    EXPECT_EQ(Json::GetPropertyTreeFromJson("{\"a\": 12 }")->GetProperty("a")->Value(), "12");
}

TEST_F(JsonTest, RefusesMalformedText) {
    const std::pair<std::string_view, std::string_view> cases[]{
        {R"({"a": 1"b"})", "currently parsing unenquoted value"},
        {R"({: 1})", "there is no key before it"},
        {"7", "neither key, nor value"},
        {R"({"a": "\q"})", "is not a valid escaped character"},
        {R"({"a": "\u12G4"})", "can not be parsed to an integer"},
    };
    for (const auto& [text, message] : cases) {
        try {
            Json::GetPropertyTreeFromJson(text);
            // Reached only when the parser accepted the text. ADD_FAILURE does not leave the loop,
            // so the remaining cases still run.
            ADD_FAILURE() << text;
        } catch (const InvalidJsonFormatException& error) {
            EXPECT_THAT(error.what(), ::testing::HasSubstr(std::string(message))) << text;
        }
    }
    // Ten thousand open brackets must end in the ordinary exception; a parser that recursed
    // without a limit could exhaust the stack here and end the whole run.
    EXPECT_THROW(Json::GetPropertyTreeFromJson(std::string(10000, '[')), InvalidJsonFormatException);
}

using JsonHostileTest = JsonTest;

// The alias gives these tests a suite name of their own while they share the fixture class.
TEST_F(JsonHostileTest, TextCutShortOrFollowedByMoreIsRefusedWithItsPlace) {
    // Lines and columns count from one and offsets from zero: {"a":1 holds six characters, so its
    // end is column 7, offset 6. In the text with nul, two spaces, the quoted key, the colon and a
    // space fill seven columns, which puts the bad word at column 8. The place is where the value
    // begins, not where the parser gave up on it.
    const std::pair<std::string_view, std::string_view> cases[]{
        {R"({"a":1)", "line 1, column 7 (offset 6"},
        {R"({"a":1} x)", "there is more text after the end"},
        {R"({"a": tru})", "'tru' is no JSON value"},
        {R"({"store": {)", "the text ends before the closing '}'"},
        {R"([1, 2)", "the text ends before the closing ']'"},
        {R"({"a")", "the text ends after a key"},
        {R"({"a":)", "the text ends where a value belongs"},
        {R"({"a": "cut)", "the text ends inside a quoted text"},
        {"{\n  \"a\": 1,\n  \"b\": nul\n}", "line 3, column 8"},
        {"[]]", "line 1, column 3"},
        {R"({"a": 1,})", "a ',' stands right before the closing '}'"},
        {R"([1, 2,])", "a ',' stands right before the closing ']'"},
        {R"([1,, 2])", "a ',' stands where a value belongs"},
        {R"({, "a": 1})", "a ',' stands where a key and its value belong"},
        {"{\"a\": \"two\nlines\"}", "holds the control character 10 unescaped"},
    };
    for (const auto& [text, message] : cases) {
        try {
            // The second argument names the source of the text, and every message has to carry it
            // in front of the place.
            Json::GetPropertyTreeFromJson(text, "Core/config.json");
            ADD_FAILURE() << text;
        } catch (const InvalidJsonFormatException& error) {
            EXPECT_THAT(error.what(), ::testing::HasSubstr(std::string(message))) << text;
            EXPECT_THAT(error.what(), ::testing::HasSubstr("in Core/config.json at line")) << text;
        }
    }
    // Space around the root is no more text.
    EXPECT_EQ(Json::GetPropertyTreeFromJson(" \n{\"a\": true}\n\t ")->GetProperty("a")->Value(), "true");
    // Blank text counts as an empty tree and does not throw, unlike a text that breaks off after
    // it has begun.
    EXPECT_TRUE(Json::GetPropertyTreeFromJson("  ")->GetProperties().empty());
}

TEST_F(JsonTest, TreesAreWrittenBackInIndexOrder) {
    const std::string text = R"({"list":[{"a":1},null,{"b":"x\"y"},2],"k":"v"})";
    const auto tree = Json::GetPropertyTreeFromJson(text);
    // The members of the root change places, "k" coming before "list", while the array keeps its
    // sequence although it mixes objects, a null and a number. Array order carries meaning and
    // must survive; member order in a tree is not promised to match the input.
    EXPECT_EQ(Json::GetJsonFromPropertyTree(*tree), R"({"k":"v","list":[{"a":1},null,{"b":"x\"y"},2]})");
    // The comma inside "x,y" must not start a new line, so the printer has to know when it is
    // within quotes.
    EXPECT_EQ(Json::PrettyPrintJson(R"({"a":[1,"x,y"]})"), "{\n\t\"a\": [\n\t\t1,\n\t\t\"x,y\"\n\t]\n}");
}

TEST_F(JsonTest, NumbersFollowTheGrammarExactly) {
    for (const char* good : {"0", "-1", "1.5", "2e10", "3.25E-2", "-0.0"})
        EXPECT_TRUE(Json::IsValidJsonNumber(good)) << good;
    // Many of these would pass a lenient number conversion such as strtod, which takes a leading
    // plus, a leading space, ".5" and "NaN". JSON allows none of them, nor a leading zero or a
    // point or exponent without digits after it.
    for (const char* bad : {"", "+1", "01", "1.", ".5", "1e+", "1e", " 1", "NaN"})
        EXPECT_FALSE(Json::IsValidJsonNumber(bad)) << bad;
    // The invisible mark U+200E leaves as a six-character escape like the control character 1,
    // whereas the tab gets its short form and the slash stays as it is.
    EXPECT_EQ(Json::Escape("a\"\\\t\x01\u200e/"), "a\\\"\\\\\\t\\u0001\\u200e/");
    // A broken UTF-8 sequence must not hide the backslash that follows it.
    EXPECT_EQ(Json::Escape("\xff\\E"), "\xff\\\\E");
    // A lone byte is written as it stands, never as the code point of its value, so that keys that differ only in
    // such a byte and in that character stay two keys.
    EXPECT_EQ(Json::Escape("a\x99"), "a\x99");
    // The first key holds the character U+0099 in its two-byte form, the second the lone byte 99.
    // Were both written alike, the second parse would merge them and the two texts would differ.
    const auto tree = Json::GetPropertyTreeFromJson("{\"a\xc2\x99\":1,\"a\x99\":2}");
    const auto again = Json::GetPropertyTreeFromJson(Json::GetJsonFromPropertyTree(*tree));
    EXPECT_EQ(Json::GetJsonFromPropertyTree(*again), Json::GetJsonFromPropertyTree(*tree));
}

TEST_F(JsonTest, ObjectsRoundTripThroughText) {
    Sample sample;
    sample.count = 3;
    sample.ratio = 0.1;
    sample.name = "n\"ame";
    sample.mood = Mood::Angry;
    sample.namedMood = Mood::Angry;
    sample.numbers = {4, 5};
    sample.maybe = true;
    sample.scores = {{"x", 1}, {"y", 2}};
    auto circle = std::make_shared<Circle>();
    circle->radius = 2.5f;
    sample.shape = circle;
    sample.aliased = 9;
    sample.secret = 6;
    sample.others = {std::make_shared<Other>(), nullptr};

    const std::string text = Json::SerializeToString(sample);
    // Only shape carries core_InstanceType, because its object is a Circle while the member is
    // declared as IShape. The entries of others match their declared type and need no name. The
    // member aliased goes out as "alias", and secret is absent.
    EXPECT_EQ(text, R"({"count":3,"ratio":0.1,"name":"n\"ame","mood":3,"namedMood":"Angry","numbers":[4,5],)"
                    R"("maybe":true,"scores":{"x":1,"y":2},"shape":{"core_InstanceType":"Velmoran.Circle",)"
                    R"("radius":2.5},"alias":9,"others":[{"x":0},null]})");

    const auto read = Json::DeserializeFromString<Sample>(text);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->count, 3);
    // An exact comparison is meant: the short text 0.1 has to read back as the very same double.
    EXPECT_EQ(read->ratio, 0.1);
    EXPECT_EQ(read->name, "n\"ame");
    EXPECT_EQ(read->mood, Mood::Angry);
    EXPECT_EQ(read->namedMood, Mood::Angry);
    EXPECT_EQ(read->numbers, (std::vector<int>{4, 5}));
    EXPECT_EQ(read->maybe, true);
    EXPECT_EQ(read->scores, sample.scores);
    const auto* readCircle = dynamic_cast<const Circle*>(read->shape.get());
    ASSERT_TRUE(readCircle);
    EXPECT_EQ(readCircle->radius, 2.5f);
    EXPECT_EQ(read->aliased, 9);
    EXPECT_EQ(read->secret, 5);
    ASSERT_EQ(read->others.size(), 2u);
    EXPECT_TRUE(read->others[0]);
    EXPECT_FALSE(read->others[1]);
}

TEST_F(JsonTest, NullClearsUnlessReadAsText) {
    // An explicit null replaces the default "unset" with an empty string, whereas a member that
    // the text leaves out keeps its default.
    const auto cleared = Json::DeserializeFromString<Sample>(R"({"name":null,"maybe":null})");
    EXPECT_EQ(cleared->name, "");
    EXPECT_FALSE(cleared->maybe);
    // Here null stands in quotes, and NullToString makes the reader take it as the four letters.
    const auto kept = Json::DeserializeFromString<Sample>(R"({"name":"null"})", StringNullTreatment::NullToString);
    EXPECT_EQ(kept->name, "null");
}

TEST_F(JsonTest, ValuesThatDoNotFitAreLoggedAndZero) {
    const auto read = Json::DeserializeFromString<Sample>(R"({"count":"lots","mood":"Angry","unknown":1})");
    // Zero is also the default of count, so this check alone proves little; the logged message
    // shows that the value was rejected. ElementsAre allows exactly that one error, which means
    // that the unknown member passes without one.
    EXPECT_EQ(read->count, 0);
    EXPECT_EQ(read->mood, Mood::Angry);
    EXPECT_THAT(log.Take(engine::LogLevel::Error),
                ::testing::ElementsAre("Can't parse and match type for field: count with value 'lots'"));
}

TEST_F(JsonTest, ANamedTypeIsOnlyFollowedWhenItFits) {
    const auto wrong = Json::DeserializeFromString<Sample>(R"({"shape":{"core_InstanceType":"Velmoran.Other","x":1}})");
    ASSERT_TRUE(wrong);
    // Only the member is given up: the Sample around it is still returned, with shape left null.
    EXPECT_FALSE(wrong->shape);
    EXPECT_THAT(log.Take(engine::LogLevel::Error),
                ::testing::ElementsAre("JSON names the type Velmoran.Other, which is no Velmoran.IShape"));

    // At the root there is nothing around the refused value to keep, so the result itself is null.
    EXPECT_FALSE(Json::DeserializeFromString<Sample>(R"({"core_InstanceType":"Velmoran.Circle"})"));
    log.Take(engine::LogLevel::Error);
    // A caller that asks for a tree gets the type name as an ordinary property, and it is not
    // followed.
    const auto asTree = Json::DeserializeFromString<PropertyTree>(R"({"core_InstanceType":"Velmoran.Circle"})");
    ASSERT_TRUE(asTree);
    EXPECT_TRUE(asTree->ContainsPropertyKey("core_InstanceType"));
}

struct Dated {
    engine::DateTime when;
    engine::TimeSpan span;
    static void Describe(engine::TypeBuilder<Dated>& type) {
        type.Field("when", &Dated::when);
        type.Field("span", &Dated::span);
    }
};

TEST_F(JsonTest, DatesAndSpansAreQuotedTexts) {
    Dated dated;
    dated.when = *engine::DateTime::Parse("2024-03-09T07:05:00");
    // A span counts ticks of 100 nanoseconds, ten million to the second. 36 hours, 2 minutes and 3
    // seconds become 1.12:02:03, and the 5 extra ticks become .0000005. The sign covers the whole
    // sum. The LL suffix matters because the product is far beyond 32 bits.
    dated.span = engine::TimeSpan{-((36LL * 3600 + 2 * 60 + 3) * 10'000'000 + 5)};
    const std::string text = Json::SerializeToString(dated);
    EXPECT_EQ(text, R"({"when":"2024-03-09T07:05:00","span":"-1.12:02:03.0000005"})");
    const auto read = Json::DeserializeFromString<Dated>(text);
    EXPECT_EQ(read->when, dated.when);
    EXPECT_EQ(read->span, dated.span);
}

/// A convoy is a list of car numbers with a name of its own.
struct Convoy : std::vector<int> {
    std::string name;
    static void Describe(engine::TypeBuilder<Convoy>& type) { type.Field("name", &Convoy::name); }
};
struct NamedConvoy : std::vector<int> {
    std::string name;
    std::int32_t leader = 0;
    static void Describe(engine::TypeBuilder<NamedConvoy>& type) {
        // Turns the type from an array into an object of its described fields. The price is that
        // its elements are not written at all.
        type.Attribute(SerializeToJsonDirectly{});
        type.Field("name", &NamedConvoy::name).Field("leader", &NamedConvoy::leader);
    }
};
struct Convoys {
    Convoy plain;
    NamedConvoy named;
    static void Describe(engine::TypeBuilder<Convoys>& type) {
        type.Field("plain", &Convoys::plain).Field("named", &Convoys::named);
    }
};

TEST_F(JsonTest, ACollectionIsAnArrayUnlessItsTypeAsksForItsFields) {
    Convoys convoys;
    convoys.plain.name = "lost";
    convoys.plain.assign({3, 1, 4});
    convoys.named.name = "red";
    convoys.named.leader = 7;
    // These two elements are expected to vanish: the text holds only name and leader, and the list
    // reads back empty.
    convoys.named.assign({9, 9});
    const std::string text = Json::SerializeToString(convoys);
    EXPECT_EQ(text, R"({"plain":[3,1,4],"named":{"name":"red","leader":7}})");

    const auto read = Json::DeserializeFromString<Convoys>(text);
    ASSERT_TRUE(read);
    EXPECT_EQ(static_cast<const std::vector<int>&>(read->plain), (std::vector<int>{3, 1, 4}));
    EXPECT_EQ(read->plain.name, "") << "an array holds no fields";
    EXPECT_EQ(read->named.name, "red");
    EXPECT_EQ(read->named.leader, 7);
    EXPECT_TRUE(read->named.empty());
}

struct Tinted {
    // An unusual default, so that the last check can tell a tint that was kept from one that was
    // reset.
    engine::Color tint{0.1f, 0.2f, 0.3f, 0.4f};
    engine::Color32 border;
    static void Describe(engine::TypeBuilder<Tinted>& type) {
        type.Field("tint", &Tinted::tint);
        type.Field("border", &Tinted::border);
    }
};

TEST_F(JsonTest, ColoursReadFromHexTextsAsWellAsObjects) {
    const auto hex = Json::DeserializeFromString<Tinted>(R"({"tint":"#FF8800","border":"#00ff0080"})");
    // Six digits leave alpha at its full 255, and FF, 88, 00 give 255, 136, 0. With eight digits
    // the last pair is alpha, 80 being 128. Comparing as Color32 avoids depending on float
    // rounding.
    EXPECT_EQ(engine::Color32(hex->tint), engine::Color32(255, 136, 0, 255));
    EXPECT_EQ(hex->border, engine::Color32(0, 255, 0, 128));
    const auto object = Json::DeserializeFromString<Tinted>(R"({"tint":{"r":1,"g":0.5,"b":0,"a":1}})");
    EXPECT_EQ(object->tint, engine::Color(1, 0.5f, 0, 1));
    EXPECT_TRUE(log.Take(engine::LogLevel::Error).empty());

    // A text that is no colour keeps the default and says which field it was.
    const auto bad = Json::DeserializeFromString<Tinted>(R"({"tint":"orange"})");
    EXPECT_EQ(bad->tint, engine::Color(0.1f, 0.2f, 0.3f, 0.4f));
    const auto errors = log.Take(engine::LogLevel::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_THAT(errors[0], ::testing::HasSubstr("Field tint holds 'orange', which is no colour"));
}

struct WithTree {
    std::shared_ptr<PropertyTree> tree;
    static void Describe(engine::TypeBuilder<WithTree>& type) { type.Field("tree", &WithTree::tree); }
};

TEST_F(JsonTest, TreesInFieldsAreWrittenAsTheirJson) {
    WithTree holder;
    auto source = Json::GetPropertyTreeFromJson(R"({"a":{"b":[1,2]}})");
    // The pointer holds a Config although the member is declared as PropertyTree. Unlike shape in
    // Sample, it must be written as the bare JSON of the tree, without a core_InstanceType member.
    holder.tree = std::make_shared<Config::Config>(*source);
    const std::string text = Json::SerializeToString(holder);
    EXPECT_EQ(text, R"({"tree":{"a":{"b":[1,2]}}})");
    const auto read = Json::DeserializeFromString<WithTree>(text);
    ASSERT_TRUE(read->tree);
    // Slashes separate the steps of a path, and an array index is a step like any other: index 1
    // of [1,2] is 2.
    EXPECT_EQ(read->tree->GetProperty("a/b/1")->Value(), "2");
}

TEST_F(JsonTest, HugeArrayIndicesAreRefused) {
    const auto tree = Json::GetPropertyTreeFromJson(R"({"numbers":{"999999999":1}})");
    // Parsed text numbers array elements from zero without gaps, so a stray index can only be made
    // by setting the flag on an object by hand. Sizing the vector to fit index 999999999 would
    // take about 4 GB, hence the refusal and the empty result.
    tree->GetPropertyTree("numbers")->HasSequentialLayout = true;
    const auto read = Json::DeserializeFromPropertyTree<Sample>(tree);
    EXPECT_TRUE(read->numbers.empty());
    EXPECT_THAT(log.Take(engine::LogLevel::Error),
                ::testing::ElementsAre("A JSON array has indices beyond its length"));
}

TEST_F(JsonTest, AValueOfNoDeclaredTypeKeepsItsLeafsText) {
    const auto read = Json::DeserializeFromString<Untyped>(R"({"one":"text","several":[2.5,true,null,"null"]})");
    ASSERT_TRUE(read->one.As<std::string>());
    EXPECT_EQ(*read->one.As<std::string>(), "text");
    ASSERT_EQ(read->several.size(), 4u);
    // Numbers and booleans keep their spelling as text. By default the quoted "null" ends up
    // without a text, just like the bare null; the NullToString reading below keeps it.
    const std::optional<std::string> expected[]{"2.5", "true", std::nullopt, std::nullopt};
    for (std::size_t i = 0; i < 4; ++i) {
        const auto* text = read->several[i].As<std::string>();
        EXPECT_EQ(text ? std::optional(*text) : std::nullopt, expected[i]) << i;
    }
    const auto kept = Json::DeserializeFromString<Untyped>(R"({"one":"null"})", StringNullTreatment::NullToString);
    ASSERT_TRUE(kept->one.As<std::string>());
    EXPECT_EQ(*kept->one.As<std::string>(), "null");
}

TEST_F(JsonTest, AnObjectIsPostedAsItsCompactJson) {
    Other other;
    other.x = 4;
    // The request is only built, never sent, so no server is needed. The object travels in the
    // body and leaves the address unchanged.
    Web::WebRequest request("https://example.invalid/verify", JsonPayload::CreatePostFromObject(other));
    EXPECT_EQ(request.FullUrl(), "https://example.invalid/verify");
    const engine::HttpRequest sent = request.BuildRequest();
    EXPECT_EQ(sent.method, engine::HttpRequest::Method::Post);
    EXPECT_EQ(sent.contentType, "application/json");
    EXPECT_EQ(sent.body, R"({"x":4})");
}

} // namespace
} // namespace Velmoran
