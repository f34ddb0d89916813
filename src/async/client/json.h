#pragma once

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace QORVX {

class JsonValue;
/// Members keep the order of the text; a repeated name keeps its first place and its last value.
using JsonObject = std::vector<std::pair<std::string, JsonValue>>;
using JsonArray = std::vector<JsonValue>;

/// One value of a parsed JSON text: null, a boolean, a 64-bit integer (a number without "." or exponent), a double,
/// a string, an array or an object.
class JsonValue {
public:
    using Storage = std::variant<std::nullptr_t, bool, std::int64_t, double, std::string, JsonArray, JsonObject>;

    JsonValue() : value(nullptr) {}
    JsonValue(std::nullptr_t) : value(nullptr) {}
    JsonValue(bool b) : value(b) {}
    JsonValue(int i) : value(std::int64_t{i}) {}
    JsonValue(std::int64_t i) : value(i) {}
    JsonValue(double d) : value(d) {}
    JsonValue(float f) : value(static_cast<double>(f)) {}
    JsonValue(const char* s) : value(std::string(s)) {}
    JsonValue(std::string s) : value(std::move(s)) {}
    JsonValue(JsonArray a) : value(std::move(a)) {}
    JsonValue(JsonObject o) : value(std::move(o)) {}

    bool IsNull() const { return std::holds_alternative<std::nullptr_t>(value); }
    bool IsBool() const { return std::holds_alternative<bool>(value); }
    bool IsInteger() const { return std::holds_alternative<std::int64_t>(value); }
    bool IsDouble() const { return std::holds_alternative<double>(value); }
    bool IsString() const { return std::holds_alternative<std::string>(value); }
    bool IsArray() const { return std::holds_alternative<JsonArray>(value); }
    bool IsObject() const { return std::holds_alternative<JsonObject>(value); }

    bool AsBool() const { return std::get<bool>(value); }
    std::int64_t AsInteger() const { return std::get<std::int64_t>(value); }
    double AsDouble() const { return std::get<double>(value); }
    const std::string& AsString() const { return std::get<std::string>(value); }
    const JsonArray& AsArray() const { return std::get<JsonArray>(value); }
    const JsonObject& AsObject() const { return std::get<JsonObject>(value); }
    JsonObject& AsObject() { return std::get<JsonObject>(value); }

    /// The member of an object, or none (also for a value that is no object).
    const JsonValue* Find(std::string_view name) const;
    /// The value as the mapping reads numbers and flags from it: a string as it is, "True"/"False" for booleans,
    /// numbers in the invariant form, "null" for null, and the compact text of arrays and objects.
    std::string Text() const;

    bool operator==(const JsonValue&) const = default;

    Storage value;
};

/// The framework's JSON text reader and writer. The writer's compact form is part of the protocol: reward answers
/// are checked by hashing the text it writes.
class JsonText {
public:
    /// Deeper nesting than this is refused as invalid text, so that relayed input cannot exhaust the stack.
    static constexpr int MaxDepth = 200;

    /// None for a missing, invalid or too deeply nested text; text after the first complete value is ignored.
    static std::optional<JsonValue> Parse(std::string_view text);
    /// Compact, without white space; strings escape everything outside space to tilde.
    static std::string Write(const JsonValue& value);
};

/// A text as a log may show it: at most `limit` bytes, each outside printable ASCII (and the backslash) written as
/// \xNN, and the length of the whole when it was cut.
std::string PrintableExcerpt(std::string_view text, std::size_t limit);

/// A record member that cannot be built from the answer's value. The caller discards the record.
class JsonMappingError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// The rules by which records are filled from parsed answers. Each record's `FromJson` reads its members through
/// these, so that a number, flag or text arrives the same way in every record.
namespace JsonSerializer {

/// When set, reading a record traces each record begun and done and each member filled, at info level. Nothing in
/// the game sets it.
inline bool debug = false;

/// The value at a key, which may be a path of object members joined by "/"; none when a step is missing. A step
/// that is no object, short of the last, fails the mapping.
const JsonValue* Lookup(const JsonValue& object, std::string_view key);

std::int64_t ToInt64(const JsonValue& value);
std::int32_t ToInt32(const JsonValue& value);
float ToFloat(const JsonValue& value);
/// "True" or "False" in any letter case, so JSON booleans and their strings; a number fails.
bool ToBool(const JsonValue& value);
/// A string, or none for null; any other value fails.
std::optional<std::string> ToString(const JsonValue& value);
/// A member name in any letter case, or a number; anything else gives the first name's value (0).
int ToEnum(const JsonValue& value, const std::vector<std::string_view>& names);

/// Reads one record from an object. The keys that the record's reader looks up in that object while this lives
/// (through `Lookup`, `Read` and `ReadOptional`; a key may be a path) are the record's keys. When the reader has
/// finished without failing, each member of the object that is no key and begins no key's path, and each member
/// of an object along a path that no rest of a path names, is logged as an error: "missing public field or
/// property with JsonSerializable attribute with key "N" in class TYPE". The record stands.
class RecordReader {
public:
    RecordReader(const JsonValue& object, std::string_view type);
    ~RecordReader();
    RecordReader(const RecordReader&) = delete;
    RecordReader& operator=(const RecordReader&) = delete;

    /// A key that the server sends and the record takes without using its value.
    void Skip(std::string_view key) { keys.emplace_back(key); }

    /// Each kind of unknown key (a record's type and the key) is logged once while the game runs; this forgets those
    /// told, so that each is told once more.
    static void ForgetToldKeys();

    /// Notes a key looked up in `object` for the innermost reader of that object, if any, and gives that reader's
    /// record type (empty when none reads the object).
    static std::string_view Looked(const JsonValue& object, std::string_view key);

private:
    void Check(const JsonValue& value, const std::vector<std::string_view>& keys) const;

    const JsonValue& object;
    std::string type;
    std::vector<std::string> keys;
    RecordReader* outer;
    int failures;
};

/// Logs that a record of `type` cannot be built from a string, as no constructor takes one.
void CannotReadFromString(const JsonValue& value, std::string_view type);
/// Logs that a record of `type` cannot be built from a value of that kind.
void CannotReadFromValue(const JsonValue& value, std::string_view type);

/// A member whose type is a record: none for null, the record for an object. A string, a number or a flag is logged
/// as a value that the record cannot be built from and gives none; an array fails the mapping.
template <class T>
std::optional<T> ToRecord(const JsonValue& value, std::string_view type, T (*map)(const JsonValue&)) {
    if (value.IsNull())
        return std::nullopt;
    if (value.IsObject())
        return map(value);
    if (value.IsArray())
        throw JsonMappingError("an object was expected, not " + value.Text().substr(0, 200));
    if (value.IsString())
        CannotReadFromString(value, type);
    else
        CannotReadFromValue(value, type);
    return std::nullopt;
}

/// Reads the key into `target` when the object has it; a missing key leaves the initial value.
template <class T, class Convert>
void Read(const JsonValue& object, std::string_view key, T& target, Convert convert) {
    if (const JsonValue* found = Lookup(object, key))
        target = convert(*found);
}
/// Nullable members: null stays none.
template <class T, class Convert>
void ReadOptional(const JsonValue& object, std::string_view key, std::optional<T>& target, Convert convert) {
    if (const JsonValue* found = Lookup(object, key))
        target = found->IsNull() ? std::nullopt : std::optional<T>(convert(*found));
}
/// Entries of one list that a record takes from an answer: far more than any table or box that the game shows holds,
/// and few enough that a hostile server's list of thousands costs no frame.
constexpr std::size_t MaxListLength = 500;
/// Logs, once in the process, that a list was cut to `MaxListLength` entries.
void ListCut(std::size_t length);

/// A list from an array, of at most `MaxListLength` entries; null gives none, any other value fails.
template <class T, class Convert>
std::optional<std::vector<T>> ToList(const JsonValue& value, Convert convert) {
    if (value.IsNull())
        return std::nullopt;
    if (!value.IsArray())
        throw JsonMappingError("an array was expected, not " + value.Text().substr(0, 200));
    const JsonArray& elements = value.AsArray();
    if (elements.size() > MaxListLength)
        ListCut(elements.size());
    std::vector<T> list;
    list.reserve(std::min(elements.size(), MaxListLength));
    for (const JsonValue& element : elements) {
        if (list.size() == MaxListLength)
            break;
        list.push_back(convert(element));
    }
    return list;
}

} // namespace JsonSerializer

} // namespace QORVX
