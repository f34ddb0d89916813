#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace QORVX {

/// Masks stored bytes with one byte made at random once per installation, kept in the framework's data container.
/// It keeps a stored record from being read or edited at a glance; it is no protection against anyone who looks.
class Xor {
public:
    /// Made and saved on first use; the same in every later run of this installation. 0 without a data service.
    static std::uint8_t xorByte();
    /// Each byte exclusive-or the installation's byte; none for none.
    static std::optional<std::vector<std::uint8_t>> XorBytes(const std::optional<std::vector<std::uint8_t>>& bytes);
    /// The masked bytes read as UTF-8 text.
    static std::optional<std::string> XOR(const std::optional<std::vector<std::uint8_t>>& bytes);
    /// The text's UTF-8 bytes masked.
    static std::optional<std::vector<std::uint8_t>> XOR(const std::optional<std::string>& text);
};

/// A cipher of texts under a password.
class IEncryption {
public:
    virtual ~IEncryption() = default;
    /// Throws `std::invalid_argument` naming "plainText" for none, or "password" for none or empty.
    virtual std::string Encrypt(const std::optional<std::string>& plainText,
                                const std::optional<std::string>& password) = 0;
    /// False, with `plainText` empty, for anything that does not decrypt under the password.
    virtual bool TryDecrypt(const std::optional<std::string>& cipherText, const std::optional<std::string>& password,
                            std::string& plainText) = 0;
};

/// Rijndael with a 256-bit block and key in CBC mode, the key derived from the password by PBKDF2 with HMAC-SHA-1
/// salted with the random initialisation vector. The result is Base64 of the vector and the ciphertext.
class AESEncryption : public IEncryption {
public:
    static constexpr int Iterations = 1000;

    std::string Encrypt(const std::optional<std::string>& plainText,
                        const std::optional<std::string>& password) override;
    bool TryDecrypt(const std::optional<std::string>& cipherText, const std::optional<std::string>& password,
                    std::string& plainText) override;
};

/// Texts and numbers in the engine's preferences, encrypted, under the MD5 of their key names. Without a password
/// they are encrypted with one made at random for this installation, which itself is stored encrypted with the pass
/// phrase of the settings file "Core/secure_preferences.json". Each read and write derives a key anew, which takes a
/// moment: these suit a few values read at start, not values read every frame.
class SecurePlayerPrefs {
public:
    static constexpr std::string_view defaultPassPrefsKey = "QORVX_Pass";
    static constexpr std::string_view SettingsFile = "Core/secure_preferences";

    /// The pass phrase of the settings, read once; empty, with an error in the log, when the file is missing or
    /// broken. Values stored under another pass phrase cannot be read.
    static const std::string& defaultPassPrefsPass();
    /// Takes the place of the settings' pass phrase until `Reset`.
    static void SetPassPhrase(std::string passPhrase);

    /// The installation's password, made and stored on first use. Empty when the stored one cannot be decrypted:
    /// then no new one is made, so that values stored under the old one are not lost, and each read tries again.
    static const std::string& defaultPass();

    static bool HasKey(std::string_view key);
    static std::string GetString(std::string_view key, std::string_view defaultValue, std::string_view password);
    /// Empty when there is no entry or it does not decrypt under the password.
    static std::string GetString(std::string_view key, std::string_view password);
    static std::string GetString(std::string_view key);
    /// Throws `std::invalid_argument` naming "password" for an empty password.
    static void SetString(std::string_view key, std::string_view value, std::string_view password);
    static void SetString(std::string_view key, std::string_view value);
    /// 0 for a missing, undecryptable or blank entry; `std::invalid_argument` for a text that is no number.
    static int GetInt(std::string_view key);
    static float GetFloat(std::string_view key);
    static void SetInt(std::string_view key, int value);
    static void SetFloat(std::string_view key, float value);

    /// `length` characters, each of the codes 32 to 125.
    static std::string GetRandomString(int length);
    /// The MD5 of the text's bytes in upper-case hexadecimal.
    static std::string GenerateMD5(std::string_view text);

    /// Back to a process start: the password and pass phrase are read again.
    static void Reset();

private:
    static inline std::string _defaultPass;
    static inline std::optional<std::string> passPhrase;
};

} // namespace QORVX
