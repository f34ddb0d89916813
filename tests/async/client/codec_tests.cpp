/*
 * Checks the formats the client exchanges with its server: JSON reading, writing and mapping, LZF
 * packing, signed forms, and the masking of request texts. The JSON, LZF and masking tests compare
 * results with literal bytes or with the original input, so each stands alone. The form tests work
 * on static state (configuration, settings and a request counter), which their fixture puts back
 * before each test. One LZF test also runs the background decoder and orders its steps with
 * promises.
 */
#include "async/client/compression_helper.h"
#include "async/client/configuration.h"
#include "async/client/error_codes.h"
#include "async/client/forms.h"
#include "async/client/json.h"
#include "async/client/request.h"
#include "engine/io/crypto.h"

#include <gmock/gmock.h>

#include <future>
#include <random>

namespace QORVX {
namespace {

TEST(Json, ReadsTheValueTreeAndWritesItCompactly) {
    // The text after the closing brace is deliberate: parsing stops once the first value is
    // complete and ignores the rest.
    const auto value =
        JsonText::Parse(R"( {"b": [1, 2.5, -3e2, true, null], "a": "x\"\\\/\u00e9\ud83d\ude00", "b": {}} tail)");
    ASSERT_TRUE(value);
    const JsonObject& object = value->AsObject();
    ASSERT_EQ(object.size(), 2u);
    // A repeated name keeps its first place and its last value.
    EXPECT_EQ(object[0].first, "b");
    // The later {} has replaced the array, while the name stays in front of "a".
    EXPECT_TRUE(object[0].second.IsObject());
    EXPECT_EQ(object[1].second.AsString(), "x\"\\/\xC3\xA9\xF0\x9F\x98\x80");
    EXPECT_EQ(JsonText::Write(*value), R"({"b":{},"a":"x\"\\/\u00e9\ud83d\ude00"})");

    const auto numbers = JsonText::Parse("[1,2.5,-3e2,12.0,true,null,\"\\t\\n\"]");
    ASSERT_TRUE(numbers);
    EXPECT_TRUE(numbers->AsArray()[0].IsInteger());
    // An exponent makes a number a double even when its value is whole. Writing drops that
    // difference: -3e2 comes out as -300 and 12.0 as 12.
    EXPECT_TRUE(numbers->AsArray()[2].IsDouble());
    EXPECT_EQ(JsonText::Write(*numbers), "[1,2.5,-300,12,true,null,\"\\t\\n\"]");

    // Malformed text gives an empty result, not an exception. Text after a complete value is
    // tolerated, but a trailing comma inside one is not.
    for (const char* bad : {"", "   ", "{", "[1,]", "{\"a\" 1}", "tru", "\"open", "{\"a\":1,}"})
        EXPECT_FALSE(JsonText::Parse(bad)) << bad;
}

TEST(Json, RefusesNestingDeeperThanTwoHundred) {
    // nested(2) gives "[[]]", so the text is well formed at every depth and only the limit can
    // refuse it.
    const auto nested = [](int depth) { return std::string(depth, '[') + std::string(depth, ']'); };
    EXPECT_TRUE(JsonText::Parse(nested(JsonText::MaxDepth)));
    EXPECT_FALSE(JsonText::Parse(nested(JsonText::MaxDepth + 1)));
    // Deep enough to overflow the stack of an unbounded reader.
    EXPECT_FALSE(JsonText::Parse(std::string(1'000'000, '[')));
    EXPECT_FALSE(JsonText::Parse(std::string(500'000, '{')));
}

TEST(Json, MembersFollowTheMappingRules) {
    using namespace JsonSerializer;
    const auto value = *JsonText::Parse(
        R"({"n":12,"s":"12","d":12.0,"h":"12.5","z":null,"f":"0.5","t":true,"T":"TRUE","one":1,"st":"active","no":"nobody","Config":{"URL":"u"},"Bad":"x"})");
    // Text holding a whole number and a double without a fraction both convert. "12.5" and null
    // throw, so nothing is rounded or defaulted silently.
    for (const char* key : {"n", "s", "d"})
        EXPECT_EQ(ToInt32(*Lookup(value, key)), 12) << key;
    for (const char* key : {"h", "z"})
        EXPECT_THROW(ToInt32(*Lookup(value, key)), JsonMappingError) << key;
    EXPECT_EQ(ToFloat(*Lookup(value, "f")), 0.5f);
    EXPECT_TRUE(ToBool(*Lookup(value, "t")));
    EXPECT_TRUE(ToBool(*Lookup(value, "T")));
    // Only the words count, in either case; the number 1 is not taken for true.
    EXPECT_THROW(ToBool(*Lookup(value, "one")), JsonMappingError);
    const std::vector<std::string_view> statuses{"Busy", "Active", "Offline", "Playing", "Waiting"};
    // Names match without regard to case and give their index, here 1 for "Active". An unknown
    // name gives 0, which a caller cannot tell from a real "Busy".
    EXPECT_EQ(ToEnum(*Lookup(value, "st"), statuses), 1);
    EXPECT_EQ(ToEnum(*Lookup(value, "no"), statuses), 0);
    EXPECT_EQ(ToString(*Lookup(value, "Config/URL")), "u");
    // A missing name is a null pointer, but stepping through a value that is not an object, here
    // the text "x", throws.
    EXPECT_EQ(Lookup(value, "missing"), nullptr);
    EXPECT_THROW(Lookup(value, "Bad/URL"), JsonMappingError);
    // A null that is present clears the old 4, whereas a name that is absent leaves the target as
    // it was.
    std::optional<int> nullable = 4;
    ReadOptional(value, "z", nullable, ToInt32);
    EXPECT_FALSE(nullable);
    int untouched = 7;
    Read(value, "missing", untouched, ToInt32);
    EXPECT_EQ(untouched, 7);
}

TEST(Lzf, RoundTripsShortRepetitiveAndRandomInput) {
    // The fixed seed keeps the noise the same on every run, so a failure can be repeated.
    std::mt19937 random(5);
    std::vector<std::uint8_t> noise(20'000);
    for (auto& byte : noise)
        byte = static_cast<std::uint8_t>(random());
    // The inputs cover nothing, fewer bytes than the shortest match of three, one long run, data
    // that hardly compresses, and a repeating period of three.
    const std::vector<std::vector<std::uint8_t>> inputs{
        {}, {7}, {7, 8}, std::vector<std::uint8_t>(10'000, 42), noise, {1, 2, 3, 1, 2, 3, 1, 2, 3, 1, 2, 3, 9}};
    for (const auto& input : inputs) {
        const auto packed = CompressionHelper::CompressBytes(input);
        EXPECT_EQ(CompressionHelper::DecompressBytes(packed), input) << input.size();
        // Worst case is all literals, with one control byte for every 32 of them. The 20,000 bytes
        // of noise may grow by 625 + 2, to 20,627.
        EXPECT_LE(packed.size(), input.size() + input.size() / 32 + 2);
    }
}

TEST(Lzf, ARunCompressesToReferencesOfOffsetOne) {
    const std::vector<std::uint8_t> run(1000, 'a');
    const auto packed = CompressionHelper::CompressBytes(run);
    // A literal run of two, back references one byte back, and the closing literal run of two.
    ASSERT_GE(packed.size(), 6u);
    // A control byte below 32 announces that many literals plus one, so 1 means two. With those
    // two bytes the first run fills three places, hence at = 3 and produced = 2.
    EXPECT_EQ(packed[0], 1);
    std::size_t at = 3, produced = 2;
    // The last three bytes are the closing literal run, which the loop must not read as a
    // reference.
    while (at < packed.size() - 3) {
        const std::size_t c = packed[at];
        ASSERT_GE(c, 32u);
        // The top three bits hold the length less two. The value 7 means that another byte extends
        // it: 224 followed by 253 gives 7 + 253 + 2 = 262 bytes.
        std::size_t length = c >> 5;
        ++at;
        if (length == 7)
            length += packed[at++];
        // The low five bits are the high part of the offset, stored less one, so zero in both
        // parts means one byte back.
        EXPECT_EQ(((c & 31) << 8) + packed[at++] + 1, 1u);
        EXPECT_LE(length + 2, static_cast<std::size_t>(CompressionHelper::MAX_REF));
        produced += length + 2;
    }
    EXPECT_EQ(packed[at], 1);
    // The two opening and two closing literals leave 996 bytes for the references.
    EXPECT_EQ(produced + 2, run.size());
}

TEST(Lzf, DecodesAStandardStreamAndRefusesCorruptOnes) {
    // "abcabcabc" as a standard encoder writes it: literal "abc", then six bytes from three back.
    const std::vector<std::uint8_t> standard{2, 'a', 'b', 'c', (4 << 5) | 0, 2};
    // The control byte 128 holds length 4 + 2 = 6, and the offset is 2 + 1 = 3. The copy is longer
    // than its distance, so it must go forward byte by byte and reread what it has just written.
    EXPECT_EQ(CompressionHelper::DecompressBytes(standard),
              (std::vector<std::uint8_t>{'a', 'b', 'c', 'a', 'b', 'c', 'a', 'b', 'c'}));
    // The first stream refers back before any byte exists; the second announces six literals and
    // holds one.
    EXPECT_THROW(CompressionHelper::DecompressBytes(std::vector<std::uint8_t>{(1 << 5), 0}), LzfCorruptError);
    EXPECT_THROW(CompressionHelper::DecompressBytes(std::vector<std::uint8_t>{5, 'a'}), LzfCorruptError);
}

TEST(Lzf, EmptyInputIsEmptyOutputAndTooSmallIsToldApart) {
    // White space decodes from Base64 to no bytes at all; that must not look like a buffer too small.
    EXPECT_TRUE(CompressionHelper::DecompressBytes({}).empty());
    std::vector<std::uint8_t> none;
    EXPECT_FALSE(CompressionHelper::lzf_decompress({}, none).tooSmall);
    std::vector<std::uint8_t> small(2);
    // The stream unpacks to three bytes, one more than the buffer of two can take.
    const std::vector<std::uint8_t> three{2, 'a', 'b', 'c'};
    EXPECT_TRUE(CompressionHelper::lzf_decompress(three, small).tooSmall);
    EXPECT_TRUE(CompressionHelper::lzf_compress(std::vector<std::uint8_t>(100, 1), small).tooSmall);
}

TEST(Lzf, TheBackgroundDecoderCallsBackAndCanBeCancelled) {
    const auto packed = CompressionHelper::CompressBytes(std::vector<std::uint8_t>(5000, 3));
    std::promise<std::optional<std::vector<std::uint8_t>>> decoded, cancelled;
    std::promise<void> release;
    auto held = release.get_future().share();
    // The first decode holds the worker in its callback while the second waits behind it and is cancelled.
    CompressionHelper::DecompressBytesAsync(packed, [&, held](auto bytes) {
        // The result is handed over before the wait, so the test can go on while the worker stays
        // blocked here.
        decoded.set_value(std::move(bytes));
        held.wait();
    });
    CompressionHelper::DecompressBytesAsync(packed, [&](auto bytes) { cancelled.set_value(std::move(bytes)); });
    // This wait proves that the first callback is running. Cancelling earlier could hit the first
    // decode, and releasing before the cancel could let the second one finish.
    auto result = decoded.get_future().get();
    CompressionHelper::CancelDecompression();
    release.set_value();
    ASSERT_TRUE(result);
    EXPECT_EQ(result->size(), 5000u);
    // A cancelled decode still calls back, with no value. Without that call this get() would block
    // for good.
    EXPECT_FALSE(cancelled.get_future().get());
}

// Gives each form test a clean static state. The counter must start at zero because the test
// checks its absolute value.
class Forms : public ::testing::Test {
protected:
    void SetUp() override {
        Configuration::Reset();
        MultiplayerSettings::Reset();
        AnonymousFormBase::reqCounter = 0;
    }
    void TearDown() override {
        Configuration::Reset();
        MultiplayerSettings::Reset();
    }
    // Returns marker texts in place of a value, so a field without a value, a missing field and an
    // empty text can be told apart.
    static std::string Field(const AnonymousFormBase& form, std::string_view name) {
        for (const auto& [key, value] : form.fields())
            if (key == name)
                return value.value_or("<null>");
        return "<absent>";
    }
};

TEST_F(Forms, StampsSignAndCountInOneSequence) {
    Configuration::SetEnviroment("http://127.0.0.1:1", "7", "secret");
    const AnonymousForm first;
    // Set before the session form is built, whose auth is the MD5 of this salt and r alone. The
    // anonymous form hashes the application id, r and the code instead.
    MultiplayerSettings::sessionStartSalt = "a:salt-of-the-settings:";
    const StartSessionParams session;
    const SignedForm third;
    // Three different kinds of form advance the same counter.
    EXPECT_EQ(AnonymousFormBase::reqCounter, 3);
    for (const AnonymousFormBase* form :
         {static_cast<const AnonymousFormBase*>(&first), static_cast<const AnonymousFormBase*>(&session),
          static_cast<const AnonymousFormBase*>(&third)}) {
        const std::string r = Field(*form, "r");
        EXPECT_THAT(r, ::testing::MatchesRegex("[0-9a-f]{16}"));
        EXPECT_THAT(Field(*form, "auth"), ::testing::MatchesRegex("[0-9a-f]{32}"));
        EXPECT_EQ(form->fields()[0].first, "r");
    }
    EXPECT_EQ(Field(first, "auth"), engine::Md5Hex("a:7:" + Field(first, "r") + ":secret"));
    EXPECT_EQ(Field(session, "auth"), engine::Md5Hex("a:salt-of-the-settings:" + Field(session, "r")));
    EXPECT_EQ(session.fields().size(), 2u);
    EXPECT_EQ(AnonymousForm::lastHashStamp, Field(third, "r"));
    // Before a session and before the player has an id.
    EXPECT_EQ(Field(third, "sessid"), "");
    EXPECT_EQ(Field(third, "P"), "<absent>");
    EXPECT_EQ(Field(third, "Ap"), "7");

    // Both ids are set before the next form is built, which then carries P.
    Configuration::SetPlayerId("g_1");
    Configuration::SetSessionId("s1");
    SignedForm form;
    // An empty optional adds no field at all, not an empty one.
    form.AddField("C", std::optional<std::string>());
    form.AddField("S", 0.5f);
    form.AddField("N", 12);
    EXPECT_EQ(Field(form, "C"), "<absent>");
    EXPECT_EQ(Field(form, "S"), "0.5");
    EXPECT_EQ(Field(form, "P"), "g_1");
    const auto http = form.ToHttpForm();
    EXPECT_EQ(http.back(), (std::pair<std::string, std::string>{"N", "12"}));
    EXPECT_THROW(form.AddField("N", 13), std::logic_error);
}

TEST(Requests, TheStampIsReadBackAndSecretsAndPlayersAreMasked) {
    EXPECT_EQ(QORVXRequest::GetR("r=0123456789abcdef&auth=x"), "0123456789abcdef");
    // Here r neither leads the text nor has the sixteen digits of a stamp.
    EXPECT_FALSE(QORVXRequest::GetR("Ap=7&r=1"));
    // Each pair is a text and its masked form, covering query, line and JSON layouts. A name must
    // match as a whole: "oauth=1" stays although it ends in auth=1, and the N field stays readable
    // while GId is hidden.
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"r=1&auth=abc&Ap=7&sessid=s-9&P=g_1", "r=1&auth=***&Ap=7&sessid=***&P=***"},
        {"http://h/api/X\nr=1\nauth=abc\nsessid=s-9\nOP=fb-77\nO=fb-8\nTo=x\nC=open",
         "http://h/api/X\nr=1\nauth=***\nsessid=***\nOP=***\nO=***\nTo=***\nC=open"},
        {R"({"Ss":true,"Data":{"sessid":"s-9","x":"oauth=1","GId":"g_5","N":"Ana"}})",
         R"({"Ss":true,"Data":{"sessid":"***","x":"oauth=1","GId":"***","N":"Ana"}})"},
        // Guest ids in lists and plain text, but not words that merely hold "g_".
        {"Fs=g_a1,g_b2\nmerging g_c3 into g_d4; msg_x", "Fs=***\nmerging g_*** into g_***; msg_x"},
        {"Hs=[{\"P\":\"fb-1\",\"Nnam\":\"g_\"}]", "Hs=[{\"P\":\"***\",\"Nnam\":\"g_\"}]"},
    };
    for (const auto& [text, masked] : cases)
        EXPECT_EQ(MaskSecrets(text), masked) << text;
}

TEST(Requests, ErrorCodesHaveNames) {
    EXPECT_EQ(ErrorCodes::GetErrorMessage("105"), "SESSION_INVALID");
    EXPECT_EQ(ErrorCodes::GetErrorMessage("340"), "PLAYER_BANNED");
    // The lookup respects case, and an unknown code gives a fixed text instead of failing.
    EXPECT_EQ(ErrorCodes::GetErrorMessage("wb01"), "UNKNOWN ERROR CODE");
    EXPECT_EQ(ErrorCodes::GetErrorMessage("WB01"), "FIGHTS_EXCEEDED");
    EXPECT_EQ(UserStatusName(UserStatus::Waiting), "waiting");
}

} // namespace
} // namespace QORVX
