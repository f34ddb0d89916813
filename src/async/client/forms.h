#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace QORVX {

/// The ordered fields of a call's form. A name stands at most once; a null value is never sent.
class AnonymousFormBase {
public:
    using Fields = std::vector<std::pair<std::string, std::optional<std::string>>>;

    virtual ~AnonymousFormBase() = default;

    /// Skips a null value silently. Adding a name twice is a programming error and throws.
    void AddField(std::string name, std::optional<std::string> value);
    void AddField(std::string name, const char* value) { AddField(std::move(name), std::optional<std::string>(value)); }
    /// Decimal text.
    void AddField(std::string name, int value);
    /// "." as decimal point, no grouping, in the shortest text that reads back as the value.
    void AddField(std::string name, float value);

    /// A score in the general format with up to 7 significant digits and "." as the decimal mark: 12 gives "12",
    /// 2.5 gives "2.5".
    static std::string ScoreText(float value);
    /// The same with the device's own decimal mark and minus sign.
    static std::string DeviceScoreText(float value);

    const Fields& fields() const { return entries; }
    /// The fields in order for the HTTP form of the call `call`; a stored null is left out with an error line.
    std::vector<std::pair<std::string, std::string>> ToHttpForm(std::string_view call = {}) const;

    /// The signature of a call's fields by the player's key: the HMAC-SHA256, keyed with the key, of each field's
    /// name and value after their lengths ("1:r16:..."), in order, in lowercase hexadecimal. It proves this one
    /// call to the server; copied into another, or with a field changed, it proves nothing.
    static std::string CallProof(std::string_view key, const std::vector<std::pair<std::string, std::string>>& fields);
    /// The signature of one call: `CallProof` of the field "call" that names it, then its fields. Sent to another
    /// call it proves nothing, and its number ("n", `NextCallNumber`) makes it good once.
    static std::string SignedCallProof(std::string_view key, std::string_view call,
                                       const std::vector<std::pair<std::string, std::string>>& fields);
    /// The number of the next signed call, greater than every one before in this process and, by the clock, in the
    /// game's runs before: the server takes each number once in a session.
    static std::string NextCallNumber();

    /// MD5 of the text's UTF-8 bytes in lowercase hexadecimal.
    static std::string GetMd5Hash(std::string_view text);
    static std::string GetPlatform() { return "android"; }
    /// 16 uppercase letters.
    static std::string RandomString();

    /// Stamped forms built so far in this process.
    static inline int reqCounter = 0;

protected:
    /// Adds what the finished form of the call needs beside its fields, as a signature over them; nothing by default.
    virtual void Finish(std::vector<std::pair<std::string, std::string>>&, std::string_view) const {}
    /// "1" when set, else nothing.
    void AddFlag(std::string name, bool value);
    /// "1" or "0".
    void AddFlag10(std::string name, bool value);
    void AddOptional(std::string name, std::optional<int> value);
    /// Joined with "," without spaces; nothing for none.
    void AddList(std::string name, const std::optional<std::vector<std::string>>& list);
    /// Leaves out an empty text as well as none.
    void AddNonEmpty(std::string name, std::optional<std::string> value);
    /// "LoR" and "PReg", only when the profile has a preferred region.
    void AddRegions();

    /// Adds "r" and remembers it as `AnonymousForm::lastHashStamp`.
    std::string Stamp();

private:
    Fields entries;
};

/// A form stamped with "r", signed with "auth" over the application id and code, and carrying "Ap" and "sessid".
class AnonymousForm : public AnonymousFormBase {
public:
    AnonymousForm();

    /// The stamp of the most recently stamped form, a session start's included.
    static inline std::string lastHashStamp;
};

/// An anonymous form that also names the player ("P") and numbers the call ("n").
class SignedForm : public AnonymousForm {
public:
    SignedForm();

protected:
    /// Signs the finished form and the call's name with the player's key as "Pk", its last field.
    void Finish(std::vector<std::pair<std::string, std::string>>& form, std::string_view call) const override;
};

/// The session start: only "r" and "auth", signed with the session-start salt of the settings.
class StartSessionParams : public AnonymousFormBase {
public:
    StartSessionParams();
};

} // namespace QORVX
