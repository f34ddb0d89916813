/*
 * Checks the JSON reader from text to value and back: what the parser accepts, how a refusal names
 * its place, and what the typed accessors throw. Messages are compared by a part of their text, so
 * the line, column and wording expected here are part of what callers may rely on.
 */
#include "engine/resources/json_value.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace engine {
namespace {

using ::testing::HasSubstr;

TEST(JsonValue, KeepsMembersInOrderAndAllowsComments) {
    const JsonValue json = JsonValue::Parse(R"({
        // a comment
        "b": 1, "a": [true, null, 2.5, "x\n"],  /* another */
        "big": 9223372036854775807, "huge": 18446744073709551615
    })");
    const auto& members = json.AsObject();
    ASSERT_EQ(members.size(), 4u);
    EXPECT_EQ(members[0].first, "b");
    EXPECT_EQ(members[1].first, "a");
    // The largest signed 64-bit value has to be read as an integer; a detour through a double
    // would round it up to 2^63.
    EXPECT_EQ(json.At("big").AsInteger(), 9223372036854775807);
    // 2^64 - 1 is beyond the signed 64-bit range, so it is still a number but no integer.
    EXPECT_FALSE(json.At("huge").IsInteger());
    EXPECT_EQ(json.At("a").AsArray()[2].AsNumber(), 2.5);
    EXPECT_EQ(JsonValue::Parse(json.ToText()).ToText(), json.ToText());
    // 2.0 keeps its fraction when written, so it stays distinct from the integer 2.
    EXPECT_EQ(JsonValue::Parse(R"({"a": [1, 2.0, "\""]})").ToText(), R"({"a":[1,2.0,"\""]})");
}

TEST(JsonValue, RefusesBadTextWithItsLineAndColumn) {
    struct Case {
        const char* text;
        const char* expected;
    };
    // Columns count from 1: in the last case the brace after the stray comma is the ninth
    // character.
    const Case cases[]{
        {"{\n  \"a\": 1,\n  \"a\": 2\n}", "line 3, column 3: the key \"a\" is given twice"},
        {"{\n  \"a\": tru\n}", "line 2"},
        {"[1, 2", "line 1"},
        {"", "line 1"},
        {"{} {}", "line 1"},
        {"{\"a\": 1,}", "line 1, column 9"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.text);
        try {
            JsonValue::Parse(test.text);
            ADD_FAILURE() << "was accepted";
        } catch (const ContentError& error) {
            EXPECT_THAT(error.what(), HasSubstr(test.expected));
        }
    }
    // Nesting deep enough to exhaust the stack of a recursive reader is refused.
    EXPECT_THROW(JsonValue::Parse(std::string(100000, '[')), ContentError);
    // Keys repeat freely in different objects.
    EXPECT_NO_THROW(JsonValue::Parse(R"([{"a": 1}, {"a": 2, "b": {"a": 3}}])"));
}

TEST(JsonValue, AccessorsNameWhatTheyFound) {
    const JsonValue json = JsonValue::Parse(R"({"n": 2.5, "t": "x", "w": 3.0})");
    EXPECT_THAT([&] { json.At("t").AsInteger(); }, ::testing::ThrowsMessage<ContentError>(HasSubstr("found a text")));
    EXPECT_THROW(json.At("n").AsInteger(), ContentError);
    // 3.0 passes as an integer because its value is whole; 2.5 above throws.
    EXPECT_EQ(json.At("w").AsInteger(), 3);
    EXPECT_THAT([&] { json.At("missing"); }, ::testing::ThrowsMessage<ContentError>(HasSubstr("\"missing\"")));
    EXPECT_EQ(json.Find("missing"), nullptr);
    // "t" holds a text, and Find on something other than an object gives null where At would
    // throw.
    EXPECT_EQ(json.At("t").Find("x"), nullptr);
}

} // namespace
} // namespace engine
