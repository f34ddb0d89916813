/*
 * Stores texts and numbers encrypted in the preferences, and apart from that masks bytes with a
 * one-byte value kept in the data service. A value is turned into text, encrypted under a password
 * and saved as Base64 under the hash of its key; reading goes the same way back. Calls without a
 * password use the installation's own, which passes through the same storage under the pass
 * phrase. Both secrets are cached in static members until `Reset`. A replacement pass phrase must
 * therefore be set before the installation's password is first used.
 */
#include "async/client/secure_player_prefs.h"

#include "async/modes/qorvx_config.h"
#include "data/service/data_service_interface.h"
#include "engine/core/log.h"
#include "engine/io/base64.h"
#include "engine/io/crypto.h"
#include "engine/io/files.h"
#include "engine/io/preferences.h"
#include "engine/io/rijndael.h"
#include "engine/resources/json_value.h"
#include "engine/resources/resources.h"
#include "framework/core/core.h"

#include <fmt/format.h>

#include <cctype>
#include <charconv>
#include <stdexcept>
#include <system_error>
#include <type_traits>

namespace QORVX {

namespace {

constexpr std::string_view XorByteKey = "qorvx_xor_byte";
// The length in bytes of the 256-bit block, and so of the vector in front of each stored
// ciphertext. Another length would make values already stored unreadable.
constexpr std::size_t VectorSize = 32;

/// A uniform draw from [0, count), count at most 256, from the system's secure source.
int RandomBelow(int count) {
    // Bytes at or above the largest multiple of `count` are drawn again, as a plain remainder
    // would favour low results. For 10 the limit is 250: without it, 0 to 5 would each come from
    // 26 byte values and 6 to 9 from 25. `count` must be at least 1.
    const int limit = 256 - 256 % count;
    for (;;) {
        const int byte = engine::RandomBytes(1)[0];
        if (byte < limit)
            return byte % count;
    }
}

// The same password and salt give the same 32-byte key, which is how decryption finds it again.
// The iteration count is thus part of the stored format: changing it would lock out existing
// values.
engine::Bytes DeriveKey(std::string_view password, engine::ByteSpan salt) {
    return engine::Pbkdf2Sha1(engine::AsBytes(password), salt, AESEncryption::Iterations, 32);
}

// Every failure handled here is logged and ends in an empty phrase, which callers treat as having
// none.
std::string ReadPassPhrase() {
    const auto path = engine::Resources::FindFile(SecurePlayerPrefs::SettingsFile, ".json");
    if (!path) {
        engine::LogError("{}.json is missing: secure preferences cannot be read or written",
                         SecurePlayerPrefs::SettingsFile);
        return {};
    }
    const auto text = engine::ReadFile(*path);
    if (!text) {
        engine::LogError("{}: the secure preferences' settings cannot be read", path->string());
        return {};
    }
    // The errors thrown for a missing or unsuitable entry are caught just below, so they are
    // logged with the file's path and do not reach the caller.
    try {
        const engine::JsonValue root = engine::JsonValue::Parse(*text);
        const engine::JsonValue* value = root.Find("passPhrase");
        if (!value)
            throw engine::ContentError("\"passPhrase\" is missing");
        if (!value->IsText() || value->AsText().empty())
            throw engine::ContentError("\"passPhrase\" is not a text of at least one character");
        return value->AsText();
    } catch (const engine::ContentError& error) {
        engine::LogError("{}: {}", path->string(), error.what());
        return {};
    }
}

// The result is a view into the caller's text and must not outlive it.
std::string_view Trimmed(std::string_view text) {
    // `std::isspace` is undefined for negative values, which a plain `char` can hold for bytes
    // above 127; hence the cast.
    const auto space = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    while (!text.empty() && space(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && space(text.back()))
        text.remove_suffix(1);
    return text;
}

template <class T>
T ParseNumber(std::string_view key, const std::string& stored) {
    std::string_view text = Trimmed(stored);
    if (text.empty())
        return T{};
    std::string_view digits = text;
    // `std::from_chars` takes a minus but no plus sign, so " +42 " is cut to "42" here. A lone "+"
    // is left as it is and fails below.
    if (digits.size() > 1 && digits.front() == '+')
        digits.remove_prefix(1);
    T value{};
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // The whole text must be used up: "42x" stops at the x and throws, and so does a number too
    // large for the type.
    if (error != std::errc() || end != digits.data() + digits.size())
        throw std::invalid_argument(fmt::format("the secure preference \"{}\" holds \"{}\", which is no {}", key,
                                                stored, std::is_integral_v<T> ? "whole number" : "number"));
    return value;
}

} // namespace

std::uint8_t Xor::xorByte() {
    Velmoran::IDataService* data = Velmoran::Core::Data.get();
    // A mask of 0 leaves bytes unchanged, so without the service data passes through unmasked.
    if (!data)
        return 0;
    const std::string key(XorByteKey);
    // The mask lives in the framework's container, where it is also read: a read from any other would be refused.
    const std::string container = Betting::DataContainerKey();
    // Drawn only when no mask exists yet; a new one would garble everything masked with the old.
    if (!data->ContainsPropertyKey(key)) {
        data->SetPropertyValue<int>(key, RandomBelow(255), Velmoran::IDataService::ContainerKey(container));
        // Saved at once, so that bytes masked in this run can be unmasked in the next.
        data->Save(container);
    }
    const auto property = data->GetProperty<int>(key, 0, Velmoran::IDataService::ContainerKey(container));
    return property ? static_cast<std::uint8_t>(property->Value()) : 0;
}

// Masking and unmasking are the same operation: with a mask of 0x0F, 0x41 becomes 0x4E, and a
// second pass gives 0x41 again. An empty list stays empty and is not turned into none.
std::optional<std::vector<std::uint8_t>> Xor::XorBytes(const std::optional<std::vector<std::uint8_t>>& bytes) {
    if (!bytes)
        return std::nullopt;
    std::vector<std::uint8_t> masked(bytes->size());
    for (std::size_t i = 0; i < masked.size(); ++i)
        masked[i] = (*bytes)[i] ^ xorByte();
    return masked;
}

std::optional<std::string> Xor::XOR(const std::optional<std::vector<std::uint8_t>>& bytes) {
    const auto masked = XorBytes(bytes);
    if (!masked)
        return std::nullopt;
    return engine::ToText(*masked);
}

std::optional<std::vector<std::uint8_t>> Xor::XOR(const std::optional<std::string>& text) {
    if (!text)
        return std::nullopt;
    const engine::ByteSpan bytes = engine::AsBytes(*text);
    return XorBytes(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
}

std::string AESEncryption::Encrypt(const std::optional<std::string>& plainText,
                                   const std::optional<std::string>& password) {
    if (!plainText)
        throw std::invalid_argument("plainText: there is no text to encrypt");
    if (!password || password->empty())
        throw std::invalid_argument("password: a text is encrypted only with a password");
    // A fresh vector for each call, also used as the salt, makes equal texts give different
    // results, so stored values cannot be compared to see whether their texts are equal.
    engine::Bytes stored = engine::RandomBytes(VectorSize);
    const engine::Bytes key = DeriveKey(*password, stored);
    const engine::Bytes cipher = engine::Rijndael256CbcEncrypt(key, stored, engine::AsBytes(*plainText));
    // The ciphertext is appended only now because `stored` had to be the bare vector for both
    // calls above. `TryDecrypt` relies on this order of vector, then ciphertext.
    stored.insert(stored.end(), cipher.begin(), cipher.end());
    return engine::EncodeBase64(engine::ByteSpan(stored));
}

bool AESEncryption::TryDecrypt(const std::optional<std::string>& cipherText, const std::optional<std::string>& password,
                               std::string& plainText) {
    // Cleared first, so that each failing return leaves the output empty.
    plainText.clear();
    if (!cipherText || cipherText->empty() || !password || password->empty())
        return false;
    const auto fail = [](std::string_view why) {
        engine::LogInfo("a secure value cannot be decrypted: {}", why);
        return false;
    };
    const auto stored = engine::DecodeBase64(*cipherText);
    if (!stored)
        return fail("it is no Base64 text");
    // This keeps the subtraction below from wrapping around; exactly 32 bytes pass and give an
    // empty ciphertext.
    if (stored->size() < VectorSize)
        return fail(fmt::format("it holds {} bytes, fewer than its initialisation vector", stored->size()));
    const engine::ByteSpan vector(stored->data(), VectorSize);
    const engine::ByteSpan cipher(stored->data() + VectorSize, stored->size() - VectorSize);
    auto plain = engine::Rijndael256CbcDecrypt(DeriveKey(*password, vector), vector, cipher);
    if (!plain)
        return fail("the password is wrong or the data is damaged");
    std::string text = engine::ToText(*plain);
    // A leading UTF-8 byte order mark is dropped, so a text encrypted with one comes back three
    // bytes shorter.
    if (text.starts_with("\xEF\xBB\xBF"))
        text.erase(0, 3);
    plainText = std::move(text);
    return true;
}

// A failed read is cached too, as an empty phrase, so the file is not tried again until `Reset`.
// The returned reference is to the cached phrase and does not outlast a `Reset`.
const std::string& SecurePlayerPrefs::defaultPassPrefsPass() {
    if (!passPhrase)
        passPhrase = ReadPassPhrase();
    return *passPhrase;
}

void SecurePlayerPrefs::SetPassPhrase(std::string phrase) {
    passPhrase = std::move(phrase);
}

const std::string& SecurePlayerPrefs::defaultPass() {
    if (!_defaultPass.empty())
        return _defaultPass;
    // The phrase is passed explicitly below: the overloads without a password would call this
    // method again without end.
    const std::string& phrase = defaultPassPrefsPass();
    // Asking for the entry first tells a missing password from one that does not decrypt. Only a
    // missing one is made, and only with a phrase, since encrypting under an empty one throws.
    if (HasKey(defaultPassPrefsKey)) {
        _defaultPass = GetString(defaultPassPrefsKey, {}, phrase);
    } else if (!phrase.empty()) {
        // The length is 10 to 19 characters.
        std::string made = GetRandomString(10 + RandomBelow(10));
        // Stored before it is cached, so if encryption throws, no password is in use that was
        // never saved.
        SetString(defaultPassPrefsKey, made, phrase);
        _defaultPass = std::move(made);
    }
    return _defaultPass;
}

// True says only that an entry exists, not that it can be decrypted.
bool SecurePlayerPrefs::HasKey(std::string_view key) {
    return engine::Preferences::Shared().Has(GenerateMD5(key));
}

// The default stands in for a missing entry only; one that does not decrypt gives an empty text.
std::string SecurePlayerPrefs::GetString(std::string_view key, std::string_view defaultValue,
                                         std::string_view password) {
    return HasKey(key) ? GetString(key, password) : std::string(defaultValue);
}

std::string SecurePlayerPrefs::GetString(std::string_view key, std::string_view password) {
    auto& preferences = engine::Preferences::Shared();
    const std::string name = GenerateMD5(key);
    if (!preferences.Has(name))
        return {};
    std::string plain;
    // The result can be ignored because a failure leaves `plain` empty; to the caller that looks
    // the same as a stored empty text.
    AESEncryption().TryDecrypt(preferences.GetString(name), std::string(password), plain);
    return plain;
}

std::string SecurePlayerPrefs::GetString(std::string_view key) {
    return GetString(key, defaultPass());
}

void SecurePlayerPrefs::SetString(std::string_view key, std::string_view value, std::string_view password) {
    // Encryption comes first, so when it throws for an empty password the existing entry stays as
    // it was.
    const std::string stored = AESEncryption().Encrypt(std::string(value), std::string(password));
    engine::Preferences::Shared().SetString(GenerateMD5(key), stored);
}

// Throws when `defaultPass` comes back empty, while the matching read just returns an empty text.
void SecurePlayerPrefs::SetString(std::string_view key, std::string_view value) {
    SetString(key, value, defaultPass());
}

// The stored text must be a whole number: "1.5" written by `SetFloat` makes this throw.
int SecurePlayerPrefs::GetInt(std::string_view key) {
    return ParseNumber<int>(key, GetString(key));
}

float SecurePlayerPrefs::GetFloat(std::string_view key) {
    return ParseNumber<float>(key, GetString(key));
}

void SecurePlayerPrefs::SetInt(std::string_view key, int value) {
    SetString(key, fmt::format("{}", value));
}

// The format ignores the locale and writes enough digits for `GetFloat` to get the same value
// back.
void SecurePlayerPrefs::SetFloat(std::string_view key, float value) {
    SetString(key, fmt::format("{}", value));
}

std::string SecurePlayerPrefs::GetRandomString(int length) {
    std::string text;
    // 32 plus a draw of 0 to 93 stays within printable ASCII, so each character is one byte. A
    // length below 1 gives an empty text.
    for (int i = 0; i < length; ++i)
        text += static_cast<char>(32 + RandomBelow(94));
    return text;
}

// Entries are found by this hash, so a change to its form, even to the letter case, would orphan
// those already stored.
std::string SecurePlayerPrefs::GenerateMD5(std::string_view text) {
    return engine::Md5Hex(text, true);
}

// Only the cached copies go; the stored entries stay and are decrypted again on next use.
void SecurePlayerPrefs::Reset() {
    _defaultPass.clear();
    passPhrase.reset();
}

} // namespace QORVX
