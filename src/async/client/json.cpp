/*
 * Turns JSON text into a tree of values and back, and converts the values of that tree into the
 * members of records. Parsing runs as a recursive descent in which each failure comes back as an
 * empty optional up to the caller, while a failed conversion throws JsonMappingError. During a
 * record's mapping a RecordReader stands on a per-thread chain; Lookup reports each key to it, and
 * its destructor compares the keys with the object's members and logs those that nobody asked for.
 * The reader must therefore be built before the first lookup and outlive the last. The set of keys
 * already logged is shared by all threads under one mutex.
 */
#include "async/client/json.h"

#include "async/client/request.h"
#include "engine/core/log.h"
#include "framework/util/text_utility.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <exception>
#include <mutex>
#include <set>
#include <unordered_map>

namespace QORVX {

namespace {

// A cursor over text that it does not own, so the text must outlive the parser; the values built
// from it hold copies. Each reader starts at the first character of its item and leaves `at` just
// behind the item. After a failure the position means nothing, since the whole parse is given up.
class Parser {
public:
    explicit Parser(std::string_view text) : text(text) {}

    // Picks the reader by the first character after white space. `depth` counts the containers
    // already open around this value.
    std::optional<JsonValue> Value(int depth) {
        SkipSpace();
        if (at >= text.size())
            return std::nullopt;
        const char c = text[at];
        if (c == '{' || c == '[') {
            // The outermost container arrives with depth 0, so 200 nested containers pass and the
            // 201st is refused. Plain values are still read at depth 200, as they open no further
            // level.
            if (depth >= JsonText::MaxDepth)
                return std::nullopt;
            return c == '{' ? Object(depth + 1) : Array(depth + 1);
        }
        if (c == '"') {
            auto s = String();
            if (!s)
                return std::nullopt;
            return JsonValue(std::move(*s));
        }
        if (Word("true"))
            return JsonValue(true);
        if (Word("false"))
            return JsonValue(false);
        if (Word("null"))
            return JsonValue(nullptr);
        // Whatever is left must be a number, so a misspelt word such as "nul" or a stray bracket
        // fails there for want of a digit.
        return Number();
    }

private:
    void SkipSpace() {
        while (at < text.size() && (text[at] == ' ' || text[at] == '\t' || text[at] == '\n' || text[at] == '\r'))
            ++at;
    }
    // Moves on only when the whole word matches; otherwise the position stays for the next
    // attempt. The caller has checked that `at` is inside the text, which substr needs in order
    // not to throw.
    bool Word(std::string_view word) {
        if (text.substr(at, word.size()) != word)
            return false;
        at += word.size();
        return true;
    }

    // Starts on the opening brace. After a comma the loop demands another quoted name, so {"a":1,}
    // is refused, while an empty object is settled before the loop.
    std::optional<JsonValue> Object(int depth) {
        ++at;
        JsonObject members;
        // Where each name stands, so that an object of many members is read in linear time.
        std::unordered_map<std::string, std::size_t> places;
        SkipSpace();
        if (at < text.size() && text[at] == '}') {
            ++at;
            return JsonValue(std::move(members));
        }
        while (true) {
            SkipSpace();
            if (at >= text.size() || text[at] != '"')
                return std::nullopt;
            auto name = String();
            if (!name)
                return std::nullopt;
            SkipSpace();
            if (at >= text.size() || text[at] != ':')
                return std::nullopt;
            ++at;
            auto member = Value(depth);
            if (!member)
                return std::nullopt;
            // The index offered is the place a new member would take, and it is an index because
            // pointers into the vector would not survive its growth. For {"a":1,"b":2,"a":3} the
            // second "a" is not added but finds place 0, so the result is a=3, b=2. The map copies
            // the name before the next step moves it away.
            const auto [place, added] = places.try_emplace(*name, members.size());
            if (added)
                members.emplace_back(std::move(*name), std::move(*member));
            else
                members[place->second].second = std::move(*member);
            SkipSpace();
            if (at < text.size() && text[at] == ',') {
                ++at;
                continue;
            }
            if (at < text.size() && text[at] == '}') {
                ++at;
                return JsonValue(std::move(members));
            }
            return std::nullopt;
        }
    }

    // Starts on the opening bracket and works as Object does. After a comma another value must
    // follow, so [1,] fails: the bracket is read as a number without digits.
    std::optional<JsonValue> Array(int depth) {
        ++at;
        JsonArray elements;
        SkipSpace();
        if (at < text.size() && text[at] == ']') {
            ++at;
            return JsonValue(std::move(elements));
        }
        while (true) {
            auto element = Value(depth);
            if (!element)
                return std::nullopt;
            elements.push_back(std::move(*element));
            SkipSpace();
            if (at < text.size() && text[at] == ',') {
                ++at;
                continue;
            }
            if (at < text.size() && text[at] == ']') {
                ++at;
                return JsonValue(std::move(elements));
            }
            return std::nullopt;
        }
    }

    // Reads exactly four hexadecimal digits, in either case. The length is checked first so that
    // the pointers stay inside the text.
    std::optional<std::uint32_t> Hex4() {
        if (at + 4 > text.size())
            return std::nullopt;
        std::uint32_t code = 0;
        const auto [end, error] = std::from_chars(text.data() + at, text.data() + at + 4, code, 16);
        // from_chars stops quietly at the first character that is no digit, so "12g4" gives no
        // error but ends after two characters; the comparison of the end catches it.
        if (error != std::errc() || end != text.data() + at + 4)
            return std::nullopt;
        at += 4;
        return code;
    }

    // Starts on the opening quote and ends behind the closing one. Text that runs out before the
    // closing quote falls out of the loop and fails.
    std::optional<std::string> String() {
        ++at;
        std::string out;
        while (at < text.size()) {
            const char c = text[at++];
            if (c == '"')
                return out;
            if (c != '\\') {
                // Other bytes are copied as they stand. UTF-8 passes through whole, because the
                // bytes of its longer sequences are all 0x80 or above and cannot be taken for a
                // quote or a backslash.
                out += c;
                continue;
            }
            if (at >= text.size())
                return std::nullopt;
            switch (text[at++]) {
            case '"': out += '"'; break;
            case '\\': out += '\\'; break;
            case '/': out += '/'; break;
            case 'b': out += '\b'; break;
            case 'f': out += '\f'; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 't': out += '\t'; break;
            case 'u': {
                auto code = Hex4();
                if (!code)
                    return std::nullopt;
                if (*code >= 0xD800 && *code < 0xDC00 && text.substr(at, 2) == "\\u") {
                    // When the second escape is no low surrogate, the position returns here, so
                    // that the loop reads that escape again as a character of its own.
                    const std::size_t back = at;
                    at += 2;
                    auto low = Hex4();
                    if (low && *low >= 0xDC00 && *low < 0xE000)
                        code = 0x10000 + ((*code - 0xD800) << 10) + (*low - 0xDC00);
                    else
                        at = back;
                }
                Velmoran::AppendUtf8(out, static_cast<char32_t>(*code));
                break;
            }
            default: return std::nullopt;
            }
        }
        return std::nullopt;
    }

    // Finds the extent of the number first, then converts it. Only digits before the point count
    // as `digits`, so "-" and ".5" are refused.
    std::optional<JsonValue> Number() {
        const std::size_t start = at;
        if (at < text.size() && text[at] == '-')
            ++at;
        // `fraction` is set by a point or an exponent and decides the type: 5 becomes an integer,
        // 5.0 and 5e0 become doubles.
        bool digits = false, fraction = false;
        while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at]))) {
            ++at;
            digits = true;
        }
        if (at < text.size() && text[at] == '.') {
            fraction = true;
            ++at;
            while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])))
                ++at;
        }
        if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
            fraction = true;
            ++at;
            if (at < text.size() && (text[at] == '+' || text[at] == '-'))
                ++at;
            while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])))
                ++at;
        }
        if (!digits)
            return std::nullopt;
        const char* first = text.data() + start;
        const char* last = text.data() + at;
        // An integer too large for 64 bits is not an error: from_chars reports the overflow and
        // the same characters are read as a double. So 9223372036854775807 stays exact, while
        // 9223372036854775808 arrives as a double.
        if (!fraction) {
            std::int64_t integer = 0;
            if (std::from_chars(first, last, integer).ec == std::errc())
                return JsonValue(integer);
        }
        double number = 0;
        // Fails for a magnitude that no double holds, such as 1e400. from_chars ignores the
        // locale, so a device that writes a decimal comma reads the same value.
        if (std::from_chars(first, last, number).ec != std::errc())
            return std::nullopt;
        return JsonValue(number);
    }

    std::string_view text;
    std::size_t at = 0;
};

void WriteString(std::string& out, std::string_view s) {
    out += '"';
    for (std::size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        switch (c) {
        case '"':
            out += "\\\"";
            ++i;
            continue;
        case '\\':
            out += "\\\\";
            ++i;
            continue;
        case '\b':
            out += "\\b";
            ++i;
            continue;
        case '\f':
            out += "\\f";
            ++i;
            continue;
        case '\n':
            out += "\\n";
            ++i;
            continue;
        case '\r':
            out += "\\r";
            ++i;
            continue;
        case '\t':
            out += "\\t";
            ++i;
            continue;
        default: break;
        }
        if (c >= 32 && c <= 126) {
            out += static_cast<char>(c);
            ++i;
            continue;
        }
        // Decode one UTF-8 sequence and write its UTF-16 code units; a stray byte stands for itself.
        std::uint32_t code = c;
        int extra = 0;
        if (c >= 0xF0 && c < 0xF8)
            code = c & 0x07, extra = 3;
        else if (c >= 0xE0)
            code = c & 0x0F, extra = 2;
        else if (c >= 0xC0)
            code = c & 0x1F, extra = 1;
        if (extra && i + extra < s.size() + 1) {
            bool valid = i + extra < s.size() + 1;
            for (int k = 1; k <= extra && valid; ++k) {
                // Stops at the end of the text and at a byte that is not of the form 10xxxxxx, so
                // a sequence cut short is not read past its end.
                if (i + k >= s.size() || (static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80)
                    valid = false;
                else
                    code = (code << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
            }
            if (!valid) {
                // Drops the bits gathered so far and consumes the lead byte alone; the bytes
                // behind it are then looked at afresh.
                code = c;
                extra = 0;
            }
        } else {
            extra = 0;
        }
        i += 1 + extra;
        if (code >= 0x10000) {
            code -= 0x10000;
            out += fmt::format("\\u{:04x}\\u{:04x}", 0xD800 + (code >> 10), 0xDC00 + (code & 0x3FF));
        } else {
            out += fmt::format("\\u{:04x}", code);
        }
    }
    out += '"';
}

// The shortest text that reads back as the same double, whatever the locale. A whole double loses
// its point: 2.0 is written "2" and would be parsed as an integer. JSON has no infinity or NaN, so
// these become null.
std::string WriteDouble(double d) {
    if (!std::isfinite(d))
        return "null";
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, d);
    return std::string(buffer, result.ptr);
}

// Appends to one shared string and calls itself for elements and members, in their stored order
// and without white space. The last branch takes the object, the only alternative left.
void Write(std::string& out, const JsonValue& value) {
    std::visit(
        [&](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::nullptr_t>)
                out += "null";
            else if constexpr (std::is_same_v<T, bool>)
                out += v ? "true" : "false";
            else if constexpr (std::is_same_v<T, std::int64_t>)
                out += std::to_string(v);
            else if constexpr (std::is_same_v<T, double>)
                out += WriteDouble(v);
            else if constexpr (std::is_same_v<T, std::string>)
                WriteString(out, v);
            else if constexpr (std::is_same_v<T, JsonArray>) {
                out += '[';
                for (std::size_t i = 0; i < v.size(); ++i) {
                    if (i)
                        out += ',';
                    Write(out, v[i]);
                }
                out += ']';
            } else {
                out += '{';
                for (std::size_t i = 0; i < v.size(); ++i) {
                    if (i)
                        out += ',';
                    WriteString(out, v[i].first);
                    out += ':';
                    Write(out, v[i].second);
                }
                out += '}';
            }
        },
        value.value);
}

// Compares without regard to ASCII case. The sizes must be compared first, because std::equal
// takes the length from `a` alone; the casts keep bytes above 0x7f from reaching tolower as
// negative numbers.
bool SameLetters(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

} // namespace

// Searches from the front in linear time and returns a pointer into this value, which holds only
// as long as the object is neither changed nor destroyed.
const JsonValue* JsonValue::Find(std::string_view name) const {
    if (!IsObject())
        return nullptr;
    for (const auto& [key, member] : AsObject())
        if (key == name)
            return &member;
    return nullptr;
}

// The capitalised "True" and "False" differ from what JsonText::Write gives. ToBool and ToEnum
// compare this text without regard to case, so they take both spellings.
std::string JsonValue::Text() const {
    if (IsString())
        return AsString();
    if (IsBool())
        return AsBool() ? "True" : "False";
    return JsonText::Write(*this);
}

std::optional<JsonValue> JsonText::Parse(std::string_view text) {
    Parser parser(text);
    return parser.Value(0);
}

// The limit counts bytes of the input; an escaped byte takes four characters, so the result can be
// longer than the limit. Escaping the backslash itself keeps a real "\x0a" in the text distinct
// from an escaped line feed, and no line break reaches the log.
std::string PrintableExcerpt(std::string_view text, std::size_t limit) {
    std::string shown;
    shown.reserve(std::min(text.size(), limit));
    for (const char c : text.substr(0, limit)) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7f && c != '\\')
            shown += c;
        else
            shown += fmt::format("\\x{:02x}", byte);
    }
    if (text.size() > limit)
        shown += fmt::format("... ({} bytes in all)", text.size());
    return shown;
}

std::string JsonText::Write(const JsonValue& value) {
    std::string out;
    // The qualified name is needed: inside this member a plain Write would find JsonText::Write
    // itself and hide the function that appends.
    QORVX::Write(out, value);
    return out;
}

namespace JsonSerializer {

namespace {

/// The readers of the records being read on this thread, innermost first.
thread_local RecordReader* innermost = nullptr;

} // namespace

namespace {

/// The kinds of unknown keys told so far, as "type\nkey", and at most how many are told.
std::mutex toldLock;
std::set<std::string, std::less<>> told;
constexpr std::size_t mostTold = 200;

} // namespace

void RecordReader::ForgetToldKeys() {
    std::lock_guard guard(toldLock);
    told.clear();
}

// Puts itself at the head of this thread's chain, so readers must end in the reverse order of
// their creation, as local variables do. The object is held by reference and must outlive the
// reader. The count of exceptions in flight is kept for the destructor to compare with.
RecordReader::RecordReader(const JsonValue& object, std::string_view type)
    : object(object), type(type), outer(innermost), failures(std::uncaught_exceptions()) {
    innermost = this;
    if (debug)
        engine::LogInfo(">>>> Deserializing {}", this->type);
}

// Leaves the chain first, on every path, so that a failed record does not leave a dangling reader
// behind. A count above the one at construction means that this scope is being unwound; a plain
// yes or no would mislead a reader built while another exception was already under way.
RecordReader::~RecordReader() {
    innermost = outer;
    // A record whose mapping failed is thrown away; what it lacked no longer matters.
    if (std::uncaught_exceptions() > failures)
        return;
    if (debug)
        engine::LogInfo(">>>> done {}", type);
    // Views into `keys`, which Check does not change, so they stay valid for the whole comparison.
    const std::vector<std::string_view> all(keys.begin(), keys.end());
    Check(object, all);
}

// Finds the reader by the address of the object, not by its content, so a lookup in a copy is not
// credited to it. Walking outwards lets a record look up keys of its own object while an inner
// reader is alive. A repeated key is kept once.
std::string_view RecordReader::Looked(const JsonValue& object, std::string_view key) {
    for (RecordReader* reader = innermost; reader; reader = reader->outer)
        if (&reader->object == &object) {
            if (std::ranges::find(reader->keys, key) == reader->keys.end())
                reader->keys.emplace_back(key);
            return reader->type;
        }
    return {};
}

// Compares one level of members with the keys, then goes down along the paths. With the keys "a/b"
// and "a/c" and the value {"a":{"b":1,"d":2}}, member "a" leaves the rests "b" and "c", and the
// next level logs "d".
void RecordReader::Check(const JsonValue& value, const std::vector<std::string_view>& table) const {
    if (!value.IsObject())
        return;
    for (const auto& [name, member] : value.AsObject()) {
        std::vector<std::string_view> rest;
        bool direct = false;
        for (const std::string_view key : table) {
            if (key == name)
                direct = true;
            else if (key.size() > name.size() + 1 && key.starts_with(name) && key[name.size()] == '/')
                rest.push_back(key.substr(name.size() + 1));
        }
        // A key that names the member itself accepts everything below it, even when another key
        // also leads a path through it.
        if (direct)
            continue;
        if (!rest.empty()) {
            // Goes down before `toldLock` is taken: a std::mutex must not be locked twice by one
            // thread. A member that is no object ends the descent at once.
            Check(member, rest);
            continue;
        }
        // Each kind of unknown key is told once while the game runs: the same stray key in every row of a list, in
        // every answer of a call asked again and again, or a server's flood of made-up keys would otherwise fill
        // the log and stall the frames that read them.
        std::lock_guard guard(toldLock);
        if (told.size() > mostTold)
            continue;
        if (told.size() == mostTold) {
            // The empty entry lifts the size above the limit, so this notice appears once and
            // later keys stop at the test before it. It cannot clash with a real entry, since
            // those all contain a line feed.
            told.emplace("");
            engine::LogError("the server's answers hold more unknown keys than are worth telling; no further ones are "
                             "logged");
            continue;
        }
        if (told.insert(type + '\n' + name).second)
            engine::LogError(
                "missing public field or property with JsonSerializable attribute with key \"{}\" in class {}",
                PrintableExcerpt(name, 100), type);
    }
}

void CannotReadFromString(const JsonValue& value, std::string_view type) {
    engine::LogError("cannot deserialize {} ; class {} is missing constructor which takes string parameter",
                     PrintableExcerpt(value.Text(), 200), type);
}

void CannotReadFromValue(const JsonValue& value, std::string_view type) {
    engine::LogError("cannot deserialize {} into {} ; unsupported format", PrintableExcerpt(value.Text(), 200), type);
}

void ListCut(std::size_t length) {
    // A flag local to this function, apart from the set of the same name. The exchange sets it and
    // yields its old value, so only the first cut list is logged.
    static bool told = false;
    if (!std::exchange(told, true))
        engine::LogWarning("an answer's list of {} entries was cut to its first {}; longer ones are cut too", length,
                           MaxListLength);
}

// Reports the key before searching, so a key that the object lacks still counts as known. It then
// walks the path one step at a time: for "a/b" it finds "a" in the object and "b" in what it
// found.
const JsonValue* Lookup(const JsonValue& object, std::string_view key) {
    const std::string_view type = RecordReader::Looked(object, key);
    const JsonValue* at = &object;
    // A record's member goes by its key.
    const auto trace = [&, whole = key](const JsonValue* found) {
        if (debug && found)
            engine::LogInfo("{} -> {}.{}  :  {}", whole, type, whole,
                            PrintableExcerpt(MaskSecrets(found->Text()), 200));
        return found;
    };
    while (true) {
        const std::size_t slash = key.find('/');
        const std::string_view step = key.substr(0, slash);
        // A null on the way counts as a missing value, just like an absent member; a number, text,
        // flag or array there fails the mapping.
        if (!at->IsObject()) {
            if (at->IsNull())
                return nullptr;
            throw JsonMappingError(fmt::format("the value at \"{}\" is no object", step));
        }
        at = at->Find(step);
        if (!at || slash == std::string_view::npos)
            return trace(at);
        key = key.substr(slash + 1);
    }
}

// Accepts an integer, a double without a fraction, or a string that is wholly a decimal integer:
// 3, 3.0 and "3" give 3, while 3.5, "3.0", "3 " and "" fail.
std::int64_t ToInt64(const JsonValue& value) {
    if (value.IsInteger())
        return value.AsInteger();
    if (value.IsDouble()) {
        const double d = value.AsDouble();
        // The bound lies just under the largest 64-bit integer, about 9.223e18, so the cast stays
        // defined. NaN fails too, as it equals nothing, itself included.
        if (std::trunc(d) == d && std::abs(d) < 9.2e18)
            return static_cast<std::int64_t>(d);
        throw JsonMappingError(fmt::format("{} is no whole number", value.Text()));
    }
    if (value.IsString()) {
        const std::string& s = value.AsString();
        std::int64_t result = 0;
        const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), result);
        if (error == std::errc() && end == s.data() + s.size() && !s.empty())
            return result;
    }
    throw JsonMappingError(fmt::format("{} is no whole number", value.Text()));
}

// Checks the range before narrowing, so 3000000000 fails instead of wrapping to a negative number.
std::int32_t ToInt32(const JsonValue& value) {
    const std::int64_t wide = ToInt64(value);
    if (wide < INT32_MIN || wide > INT32_MAX)
        throw JsonMappingError(fmt::format("{} is out of range", wide));
    return static_cast<std::int32_t>(wide);
}

// Takes any number, rounded to the nearest float where needed, or a string that is a number from
// first to last character. The point is the decimal mark whatever the locale, so "2,5" fails
// because reading stops at the comma.
float ToFloat(const JsonValue& value) {
    if (value.IsInteger())
        return static_cast<float>(value.AsInteger());
    if (value.IsDouble())
        return static_cast<float>(value.AsDouble());
    if (value.IsString()) {
        const std::string& s = value.AsString();
        float result = 0;
        const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), result);
        if (error == std::errc() && end == s.data() + s.size() && !s.empty())
            return result;
    }
    throw JsonMappingError(fmt::format("{} is no number", value.Text()));
}

// Booleans go through Text as well, so both kinds share one comparison. Null, numbers and strings
// such as "1" fail.
bool ToBool(const JsonValue& value) {
    if (value.IsBool() || value.IsString()) {
        const std::string text = value.Text();
        if (SameLetters(text, "true"))
            return true;
        if (SameLetters(text, "false"))
            return false;
    }
    throw JsonMappingError(fmt::format("{} is no boolean", value.Text()));
}

std::optional<std::string> ToString(const JsonValue& value) {
    if (value.IsNull())
        return std::nullopt;
    if (!value.IsString())
        throw JsonMappingError(fmt::format("{} is no text", value.Text()));
    return value.AsString();
}

// An integer is taken as the value without comparing it with the number of names, so the result
// can lie outside the list. For a text the names are tried before the digits.
int ToEnum(const JsonValue& value, const std::vector<std::string_view>& names) {
    if (value.IsInteger())
        return static_cast<int>(value.AsInteger());
    const std::string text = value.Text();
    for (std::size_t i = 0; i < names.size(); ++i)
        if (SameLetters(text, names[i]))
            return static_cast<int>(i);
    int number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    // The whole text must be the number: "2" gives 2, but "2x" and the double 2.5 stop early and
    // give 0, as does null, whose text is "null".
    if (error == std::errc() && end == text.data() + text.size() && !text.empty())
        return number;
    return 0;
}

} // namespace JsonSerializer

} // namespace QORVX
