/*
 * Checks encrypted preferences on three levels: the bytes that AESEncryption makes, the values
 * that SecurePlayerPrefs keeps under hashed names, and the one-byte masking of Xor.
 * SecurePlayerPrefs works with a password of its own, which the store holds encrypted under a pass
 * phrase from the settings. Tests call Reset to drop its state in memory and so act as a later
 * run, with the stored password whole or damaged.
 */
#include "async/client/secure_player_prefs.h"
#include "async/modes/qorvx_config.h"
#include "data/data_test.h"
#include "engine/io/base64.h"
#include "engine/io/crypto.h"
#include "engine/io/preferences.h"
#include "engine/io/rijndael.h"
#include "support/engine_test.h"

#include <gmock/gmock.h>

#include <functional>
#include <stdexcept>

namespace QORVX {
namespace {

using ::testing::HasSubstr;

// Catches std::invalid_argument alone; another exception goes on to fail the test. The text for no
// error contains none of the words that the callers look for, so it cannot pass as a message.
std::string ArgumentError(const std::function<void()>& call) {
    try {
        call();
    } catch (const std::invalid_argument& error) {
        return error.what();
    }
    return "no error";
}

class SecurePrefsTest : public engine::EngineTest {
protected:
    void TearDown() override {
        // The state is static, so a password kept from this test could otherwise meet the next
        // test's store.
        SecurePlayerPrefs::Reset();
        EngineTest::TearDown();
    }
    engine::Preferences& Store() { return engine::Preferences::Shared(); }
    AESEncryption aes;
};

// The 17 characters are padded to one block of 32 bytes, as this cipher's block is 256 bits and
// not the 128 of AES, and the vector's 32 bytes before it make 64. The vector serves twice, as the
// salt of the key and as the start of the chain. Changing the layout, the 1000 rounds or the key
// length would make values already stored unreadable.
TEST_F(SecurePrefsTest, TheStoredFormIsTheVectorThenTheCipherUnderAKeyDerivedFromThePassword) {
    const std::string stored = aes.Encrypt("snow on the arena", "hunter2");
    const engine::Bytes bytes = engine::DecodeBase64(stored).value();
    ASSERT_EQ(bytes.size(), 64u);
    const engine::ByteSpan vector(bytes.data(), 32);
    const engine::Bytes key = engine::Pbkdf2Sha1(engine::AsBytes("hunter2"), vector, 1000, 32);
    const auto plain = engine::Rijndael256CbcDecrypt(key, vector, engine::ByteSpan(bytes).subspan(32));
    ASSERT_TRUE(plain);
    EXPECT_EQ(engine::ToText(*plain), "snow on the arena");
}

// Two encryptions of one text differ because the vector is drawn anew, and both still decrypt
// since it travels with the cipher. The preset "left over" shows that a failure clears the output.
TEST_F(SecurePrefsTest, EachEncryptionDiffersAndAllDecryptButNotUnderAnotherPassword) {
    const std::string first = aes.Encrypt("élan", "pass"), second = aes.Encrypt("élan", "pass");
    EXPECT_NE(first, second);
    for (const std::string& stored : {first, second}) {
        std::string plain = "left over";
        EXPECT_TRUE(aes.TryDecrypt(stored, "pass", plain));
        EXPECT_EQ(plain, "élan");
    }
    std::string plain = "left over";
    // An empty text is a valid value: the call succeeds and gives "". The returned bool, not an
    // empty result, is therefore what tells a failure.
    EXPECT_TRUE(aes.TryDecrypt(aes.Encrypt("", "pass"), "pass", plain));
    EXPECT_EQ(plain, "");
    plain = "left over";
    EXPECT_FALSE(aes.TryDecrypt(first, "Pass", plain));
    EXPECT_EQ(plain, "");
    EXPECT_THAT(log.Take(engine::LogLevel::Info), ::testing::Contains(HasSubstr("cannot be decrypted")));
}

// A missing and an empty password are refused alike, whereas for the text only a missing one is,
// since an empty text can be encrypted.
TEST_F(SecurePrefsTest, AMissingTextOrPasswordIsAnArgumentErrorNamingIt) {
    EXPECT_THAT(ArgumentError([&] { aes.Encrypt(std::nullopt, "pass"); }), HasSubstr("plainText"));
    EXPECT_THAT(ArgumentError([&] { aes.Encrypt("text", ""); }), HasSubstr("password"));
    EXPECT_THAT(ArgumentError([&] { aes.Encrypt("text", std::nullopt); }), HasSubstr("password"));
}

TEST_F(SecurePrefsTest, HostileStoredFormsDecryptToNothingWithALogLine) {
    const std::string good = aes.Encrypt("value", "pass");
    engine::Bytes flipped = engine::DecodeBase64(good).value();
    // "value" fits one cipher block, so a single changed bit garbles the whole decrypted block,
    // its padding included.
    flipped.back() ^= 1;
    // In turn: text that is no base64, fewer bytes than the vector needs, an altered cipher, and a
    // cut at 44 characters, which hold 33 bytes or one past the vector, with padding that does not
    // fit.
    const std::string forms[] = {"not base64 at all!", engine::EncodeBase64(std::string_view("short")),
                                 engine::EncodeBase64(engine::ByteSpan(flipped)), good.substr(0, 44) + "===="};
    for (const std::string& form : forms) {
        SCOPED_TRACE(form);
        std::string plain = "left over";
        EXPECT_FALSE(aes.TryDecrypt(form, "pass", plain));
        EXPECT_EQ(plain, "");
        EXPECT_EQ(log.Take(engine::LogLevel::Info).size(), 1u);
    }
    std::string plain = "left over";
    // Where Encrypt throws for an empty password, TryDecrypt answers false.
    EXPECT_FALSE(aes.TryDecrypt("", "pass", plain));
    EXPECT_FALSE(aes.TryDecrypt(good, "", plain));
    EXPECT_EQ(plain, "");
}

// The round trip is not exact for such a text: 7 bytes go in and 4 come out. The last escape ends
// at the "n" because that is no hex digit; a name beginning with a to f would be drawn into it.
TEST_F(SecurePrefsTest, ALeadingByteOrderMarkIsNotPartOfTheText) {
    std::string plain;
    EXPECT_TRUE(aes.TryDecrypt(aes.Encrypt("\xEF\xBB\xBFname", "pass"), "pass", plain));
    EXPECT_EQ(plain, "name");
}

TEST_F(SecurePrefsTest, ValuesAreStoredEncryptedUnderTheUpperCaseMd5OfTheirName) {
    EXPECT_EQ(SecurePlayerPrefs::GenerateMD5("abc"), "900150983CD24FB0D6963F7D28E17F72");
    EXPECT_FALSE(SecurePlayerPrefs::HasKey("best lap"));
    SecurePlayerPrefs::SetString("best lap", "1:02.5");
    EXPECT_TRUE(SecurePlayerPrefs::HasKey("best lap"));
    // The plain name must not appear in the store, so code that looks there directly has to hash
    // the name first.
    EXPECT_FALSE(Store().Has("best lap"));
    const std::string stored = Store().GetString(SecurePlayerPrefs::GenerateMD5("best lap"));
    EXPECT_THAT(stored, ::testing::Not(HasSubstr("1:02")));
    EXPECT_EQ(SecurePlayerPrefs::GetString("best lap"), "1:02.5");

    // Read back by a later run: the installation's password comes from the store.
    ASSERT_TRUE(Store().Flush());
    // The flush comes first so that the restarted engine finds the values, and Reset makes the
    // password come from the store instead of from memory.
    SecurePlayerPrefs::Reset();
    StartEngine();
    EXPECT_EQ(SecurePlayerPrefs::GetString("best lap"), "1:02.5");
    EXPECT_EQ(SecurePlayerPrefs::GetString("never set"), "");
    EXPECT_EQ(SecurePlayerPrefs::GetString("never set", "fallback", "pass"), "fallback");
    // The fallback stands in for a name that is absent. A value that is there but does not decrypt
    // gives "" instead.
    EXPECT_EQ(SecurePlayerPrefs::GetString("best lap", "fallback", "another password"), "");
    log.Take(engine::LogLevel::Info);
}

// A missing and a blank value read as 0, and spaces and a plus sign are accepted, but other text
// throws. The message names the key "word", not its value "twelve".
TEST_F(SecurePrefsTest, NumbersAreTheirDecimalText) {
    EXPECT_EQ(SecurePlayerPrefs::GetInt("coins"), 0);
    SecurePlayerPrefs::SetInt("coins", -7);
    EXPECT_EQ(SecurePlayerPrefs::GetInt("coins"), -7);
    EXPECT_EQ(SecurePlayerPrefs::GetString("coins"), "-7");
    SecurePlayerPrefs::SetFloat("speed", 0.1f);
    // Compared exactly, so the stored text must carry enough digits to give the same float back.
    EXPECT_EQ(SecurePlayerPrefs::GetFloat("speed"), 0.1f);
    SecurePlayerPrefs::SetString("blank", " \t");
    EXPECT_EQ(SecurePlayerPrefs::GetInt("blank"), 0);
    SecurePlayerPrefs::SetString("spaced", " +12 ");
    EXPECT_EQ(SecurePlayerPrefs::GetInt("spaced"), 12);
    SecurePlayerPrefs::SetString("word", "twelve");
    EXPECT_THAT(ArgumentError([] { SecurePlayerPrefs::GetInt("word"); }), HasSubstr("\"word\""));
    EXPECT_THROW(SecurePlayerPrefs::GetFloat("word"), std::invalid_argument);
    SecurePlayerPrefs::SetString("fraction", "1.5");
    EXPECT_THROW(SecurePlayerPrefs::GetInt("fraction"), std::invalid_argument);
}

// Both ends of the range must be reachable. It has 94 characters, so if the draw is even, one of
// them stays out of 2000 with a chance of about 5 in 10 billion.
TEST_F(SecurePrefsTest, RandomStringsAreOfTheLengthAndRange) {
    const std::string text = SecurePlayerPrefs::GetRandomString(2000);
    ASSERT_EQ(text.size(), 2000u);
    for (const char c : text) {
        EXPECT_GE(c, 32);
        EXPECT_LE(c, 125);
    }
    EXPECT_NE(text.find(' '), std::string::npos);
    EXPECT_NE(text.find('}'), std::string::npos);
}

TEST_F(SecurePrefsTest, ThePassPhraseComesFromTheSettingsAndEncryptsOnlyThePassword) {
    const std::string& phrase = SecurePlayerPrefs::defaultPassPrefsPass();
    EXPECT_EQ(phrase.size(), 23u);
    // The first request makes the password and stores it, so it has to come before the entry is
    // read from the store below.
    const std::string& password = SecurePlayerPrefs::defaultPass();
    EXPECT_GE(password.size(), 10u);
    EXPECT_LE(password.size(), 19u);
    std::string stored;
    EXPECT_TRUE(aes.TryDecrypt(Store().GetString(SecurePlayerPrefs::GenerateMD5("QORVX_Pass")), phrase, stored));
    EXPECT_EQ(stored, password);
}

TEST_F(SecurePrefsTest, HostileSettingsNameTheFileAndMakeNoPassword) {
    // Written before the first call that needs the phrase. Without a readable phrase a password
    // could not be stored in encrypted form, so none is made: reading gives "", and writing
    // throws.
    WriteContent("Core/secure_preferences.json", R"({"passPhrase": 12})");
    EXPECT_EQ(SecurePlayerPrefs::defaultPass(), "");
    EXPECT_FALSE(SecurePlayerPrefs::HasKey("QORVX_Pass"));
    EXPECT_THAT(ArgumentError([] { SecurePlayerPrefs::SetString("coins", "5"); }), HasSubstr("password"));
    const auto errors = log.Take(engine::LogLevel::Error);
    ASSERT_FALSE(errors.empty());
    EXPECT_THAT(errors[0], HasSubstr("secure_preferences.json"));
    EXPECT_THAT(errors[0], HasSubstr("passPhrase"));
}

TEST_F(SecurePrefsTest, HostileStoredPasswordLosesNothingAndIsNotReplaced) {
    SecurePlayerPrefs::SetString("coins", "250");
    const std::string name = SecurePlayerPrefs::GenerateMD5("QORVX_Pass");
    const std::string coins = Store().GetString(SecurePlayerPrefs::GenerateMD5("coins"));
    const std::string goodPassword = Store().GetString(name);
    // Four base64 characters are three whole bytes, so the text still decodes, but to 61 bytes
    // instead of 64, with vector and cipher no longer where they belong.
    Store().SetString(name, goodPassword.substr(4));
    SecurePlayerPrefs::Reset();

    EXPECT_EQ(SecurePlayerPrefs::GetString("coins"), "");
    EXPECT_EQ(SecurePlayerPrefs::defaultPass(), "");
    // Writing is refused because a new password would cut off the values stored under the old one.
    // The damaged entry and the coins therefore stay as they are.
    EXPECT_THAT(ArgumentError([] { SecurePlayerPrefs::SetString("coins", "0"); }), HasSubstr("password"));
    EXPECT_EQ(Store().GetString(name), goodPassword.substr(4));
    EXPECT_EQ(Store().GetString(SecurePlayerPrefs::GenerateMD5("coins")), coins);
    log.Take(engine::LogLevel::Info);

    // Once the stored password is mended, the value is there again.
    Store().SetString(name, goodPassword);
    // Works without a Reset in between, so a failure to read the password must not be remembered.
    EXPECT_EQ(SecurePlayerPrefs::GetString("coins"), "250");
}

/// The masking byte lives in the framework's data container.
class XorTest : public Velmoran::Data::DataTest {
protected:
    // The framework's configuration is read once a process: an earlier test's must not choose this one's container.
    void SetUp() override {
        Betting::Reset();
        DataTest::SetUp();
    }
    void TearDown() override {
        DataTest::TearDown();
        Betting::Reset();
    }
};

TEST_F(XorTest, MasksWithOneByteKeptForTheInstallation) {
    // The doubled braces are fmt's form of literal ones; the single pair takes the container's
    // settings.
    Start(fmt::format(R"({{"dataContainers": [{}]}})", Velmoran::Data::LocalContainer()));
    const std::uint8_t byte = Xor::xorByte();
    EXPECT_LT(byte, 255);
    EXPECT_EQ(Xor::xorByte(), byte);
    const auto masked = Xor::XOR(std::optional<std::string>("abc"));
    ASSERT_TRUE(masked);
    ASSERT_EQ(masked->size(), 3u);
    EXPECT_EQ((*masked)[0], 'a' ^ byte);
    // Masking twice with one byte restores the text: with 5, the code 0x61 of "a" becomes 0x64 and
    // then 0x61 again. Unmasking thus needs no function of its own, but it does need the same
    // byte, which is why a restart must keep it.
    EXPECT_EQ(Xor::XOR(masked), "abc");
    EXPECT_FALSE(Xor::XorBytes(std::nullopt));
    EXPECT_FALSE(Xor::XOR(std::optional<std::string>()));

    // The byte's container is saved in the background; a restart comes after the save.
    EXPECT_TRUE(Saved(Betting::DataContainerKey()).IsSuccess);
    Restart();
    EXPECT_EQ(Xor::xorByte(), byte);
}

} // namespace
} // namespace QORVX
