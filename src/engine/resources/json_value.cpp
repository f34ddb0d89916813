/*
 * Turns JSON text into `JsonValue` trees, writes such trees back as text and gives out their
 * contents with a check of their kind. `Parse` has the nlohmann parser send events to a `Builder`,
 * which keeps a stack of the open lists and objects and leaves the finished tree in `root`. The
 * first pass runs over plain pointers. If the builder itself refuses something and needs its
 * place, a second pass over the same text uses `TrackingIterator`, which shares one `lastRead`
 * pointer with the builder. Bad text and values of the wrong kind both end in a `ContentError`.
 */
#include "engine/resources/json_value.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <iterator>
#include <limits>
#include <optional>
#include <unordered_set>

namespace engine {
namespace {

/// Deeper nesting is refused, so that no reader or destructor runs out of stack.
constexpr std::size_t maxDepth = 256;

/// Walks the text for the parser and remembers the last character read: the only way to learn where a key is.
struct TrackingIterator {
    using iterator_category = std::forward_iterator_tag;
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = const char*;
    using reference = const char&;

    const char* at = nullptr;
    // Points to a variable outside the iterator, because the parser copies its iterators and every
    // copy must report to the same place.
    const char** lastRead = nullptr;

    reference operator*() const {
        *lastRead = at;
        return *at;
    }
    TrackingIterator& operator++() {
        ++at;
        return *this;
    }
    TrackingIterator operator++(int) {
        TrackingIterator before = *this;
        ++at;
        return before;
    }
    bool operator==(const TrackingIterator& other) const { return at == other.at; }
};

struct Place {
    std::size_t line, column; ///< From 1
};

Place PlaceOf(std::string_view text, std::size_t offset) {
    Place place{1, 1};
    for (std::size_t index = 0; index < offset && index < text.size(); ++index) {
        if (text[index] == '\n') {
            ++place.line;
            place.column = 1;
        } else {
            ++place.column;
        }
    }
    return place;
}

/// Builds the values from the parser's events, keeping members in order and refusing a key given twice.
class Builder {
public:
    using json = nlohmann::json;
    using number_integer_t = json::number_integer_t;
    using number_unsigned_t = json::number_unsigned_t;
    using number_float_t = json::number_float_t;
    using string_t = json::string_t;
    using binary_t = json::binary_t;

    /// Without `lastRead`, errors that the parser does not place stop the parse and ask for a tracked one.
    Builder(std::string_view text, const char** lastRead) : text(text), lastRead(lastRead) {}

    bool null() { return Add({}); }
    bool boolean(bool value) { return Add(value); }
    bool number_integer(number_integer_t value) { return Add(std::int64_t{value}); }
    bool number_unsigned(number_unsigned_t value) {
        // Integers are kept as signed 64-bit values, so a larger one becomes a double and may lose
        // digits. 9223372036854775808 is one too many for `std::int64_t`; `AsNumber` returns it,
        // but `AsInteger` refuses it.
        if (value > static_cast<number_unsigned_t>(std::numeric_limits<std::int64_t>::max()))
            return Add(static_cast<double>(value));
        return Add(static_cast<std::int64_t>(value));
    }
    bool number_float(number_float_t value, const string_t&) { return Add(value); }
    bool string(string_t& value) { return Add(std::move(value)); }
    bool binary(binary_t&) { return Fail("binary values are not JSON"); }

    bool start_object(std::size_t) { return Open(true); }
    bool end_object() { return Close(); }
    bool start_array(std::size_t) { return Open(false); }
    bool end_array() { return Close(); }

    // The name waits in the object's frame until `Add` pairs it with the value that follows, even
    // if that value is a whole nested list. The check has to come before the move, which empties
    // `name`.
    bool key(string_t& name) {
        Frame& frame = frames.back();
        if (IsRepeated(frame, name)) {
            MoveToKeyStart();
            return Fail(fmt::format("the key \"{}\" is given twice", name));
        }
        frame.key = std::move(name);
        return true;
    }

    bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& problem) {
        // The parser's own message starts with its error number and ends with what it saw.
        std::string message = problem.what();
        if (const std::size_t reason = message.find(": syntax error"); reason != std::string::npos)
            message = message.substr(reason + 2);
        else if (const std::size_t bracket = message.find("] "); bracket != std::string::npos)
            message = message.substr(bracket + 2);
        // The parser counts the characters it has read, the last of them being the offending one.
        return Fail(message, position > 0 ? position - 1 : 0);
    }

    std::string error;
    /// Set when the error's place is only known from a tracked parse.
    bool needsTracking = false;
    JsonValue root;

private:
    // One list or object that is still open. `isObject` decides whether `items` or `members` gets
    // filled; the other stays empty.
    struct Frame {
        bool isObject;
        JsonValue::Array items;
        JsonValue::Members members;
        std::string key;
        /// Filled only for objects too big to search their members.
        std::unordered_set<std::string> keys;
    };

    // Adds to `keys` as well as testing, so it must run exactly once per key. Up to the 16th key
    // it compares with the members directly. The 17th finds 16 members and an empty set, copies
    // their names into it, and from then on the insertion itself shows whether a name is new.
    static bool IsRepeated(Frame& frame, const std::string& name) {
        constexpr std::size_t searched = 16;
        if (frame.members.size() < searched)
            return std::ranges::any_of(frame.members, [&](const auto& member) { return member.first == name; });
        if (frame.keys.empty())
            for (const auto& member : frame.members)
                frame.keys.insert(member.first);
        return !frame.keys.insert(name).second;
    }

    /// The parser has just read a key's closing quote; errors about the key point at its opening one.
    void MoveToKeyStart() {
        const char* at = lastRead ? *lastRead : nullptr;
        if (!at || at <= text.data())
            return;
        for (const char* quote = at - 1; quote >= text.data(); --quote) {
            if (*quote != '"')
                continue;
            // A quote after an odd number of backslashes is escaped and belongs to the key. In
            // "a\"b" the search passes over the middle quote and stops at the first one.
            std::size_t backslashes = 0;
            for (const char* before = quote - 1; before >= text.data() && *before == '\\'; --before)
                ++backslashes;
            if (backslashes % 2 == 0) {
                *lastRead = quote;
                return;
            }
        }
    }

    // Returns false in every case, which tells the parser to stop. Without an offset the error is
    // placed at the last character read, which only a tracked pass knows.
    bool Fail(std::string message, std::optional<std::size_t> offset = {}) {
        if (!offset && !lastRead) {
            needsTracking = true;
            return false;
        }
        if (error.empty()) {
            if (!offset)
                offset = *lastRead ? static_cast<std::size_t>(*lastRead - text.data()) : 0;
            const Place place = PlaceOf(text, *offset);
            error = fmt::format("line {}, column {}: {}", place.line, place.column, message);
        }
        return false;
    }

    // Puts a finished value where it belongs: in the innermost open list or object, or in `root`
    // when none is open.
    bool Add(JsonValue value) {
        if (frames.empty())
            root = std::move(value);
        else if (Frame& frame = frames.back(); frame.isObject)
            frame.members.emplace_back(std::move(frame.key), std::move(value));
        else
            frame.items.push_back(std::move(value));
        return true;
    }

    bool Open(bool isObject) {
        // Checked before the push, so 256 levels are accepted and the 257th opening bracket is
        // refused.
        if (frames.size() >= maxDepth)
            return Fail(fmt::format("more than {} levels of nesting", maxDepth));
        frames.push_back({isObject, {}, {}, {}, {}});
        return true;
    }

    bool Close() {
        // The frame has to be off the stack before `Add` runs, so that the value goes to its
        // parent. For {"a":[1]}, closing the list leaves the object on top, which stores it under
        // "a"; closing the object leaves no frame, so it becomes `root`.
        Frame frame = std::move(frames.back());
        frames.pop_back();
        return frame.isObject ? Add(std::move(frame.members)) : Add(std::move(frame.items));
    }

    std::string_view text;
    const char** lastRead;
    std::vector<Frame> frames;
};

const char* KindName(const JsonValue& value) {
    if (value.IsNull())
        return "null";
    if (value.IsBool())
        return "a flag";
    if (value.IsNumber())
        return "a number";
    if (value.IsText())
        return "a text";
    if (value.IsArray())
        return "a list";
    return "an object";
}

void WriteText(const JsonValue& value, std::string& out) {
    if (value.IsNull()) {
        out += "null";
    } else if (value.IsBool()) {
        out += value.AsBool() ? "true" : "false";
    } else if (value.IsInteger()) {
        // Written without passing through a double, which would round integers beyond 2^53.
        out += std::to_string(value.AsInteger());
    } else if (value.IsNumber()) {
        // The library keeps a point or exponent in the number, so 1.0 is read back as a double.
        // JSON has no infinity or NaN; those come out as null.
        out += nlohmann::json(value.AsNumber()).dump();
    } else if (value.IsText()) {
        // Invalid UTF-8 is replaced by U+FFFD here; the library's default would be to throw.
        out += nlohmann::json(value.AsText()).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    } else if (value.IsArray()) {
        out += '[';
        for (const JsonValue& item : value.AsArray()) {
            if (&item != value.AsArray().data())
                out += ',';
            WriteText(item, out);
        }
        out += ']';
    } else {
        out += '{';
        bool first = true;
        for (const auto& [key, member] : value.AsObject()) {
            if (!std::exchange(first, false))
                out += ',';
            // The key is converted to a temporary text value, so it gets the same quotes and
            // escapes as any other text.
            WriteText(key, out);
            out += ':';
            WriteText(member, out);
        }
        out += '}';
    }
}

} // namespace

JsonValue JsonValue::Parse(std::string_view text) {
    // Tracking where the parser is costs time, so it is only done again for an error that needs its place.
    {
        Builder builder(text, nullptr);
        // The two flags make the parser refuse anything after the first complete value and skip
        // comments.
        if (nlohmann::json::sax_parse(text.data(), text.data() + text.size(), &builder,
                                      nlohmann::json::input_format_t::json, true, true))
            return std::move(builder.root);
        if (!builder.needsTracking)
            throw ContentError(builder.error.empty() ? std::string("the JSON is incomplete") : builder.error);
    }
    // Reached only after the builder refused the text, and the same events make it refuse again at
    // the same point. This pass therefore exists for its error and always ends in the throw.
    const char* lastRead = nullptr;
    Builder builder(text, &lastRead);
    const TrackingIterator first{text.data(), &lastRead};
    const TrackingIterator last{text.data() + text.size(), &lastRead};
    nlohmann::json::sax_parse(first, last, &builder, nlohmann::json::input_format_t::json, true, true);
    throw ContentError(builder.error.empty() ? std::string("the JSON is incomplete") : builder.error);
}

std::string JsonValue::ToText() const {
    std::string text;
    WriteText(*this, text);
    return text;
}

// Matches the stored kind exactly and converts nothing; conversions between integers and doubles
// are left to the callers. The reference points into this value and lasts no longer than it.
template <class T>
const T& JsonValue::Expect(const char* wanted) const {
    if (const T* found = std::get_if<T>(&value))
        return *found;
    throw ContentError(fmt::format("expected {}, found {}", wanted, KindName(*this)));
}

bool JsonValue::AsBool() const {
    return Expect<bool>("a flag");
}

std::int64_t JsonValue::AsInteger() const {
    // The limit lies a little under 2^63, about 9.223e18, so the cast cannot overflow. 3.0 gives
    // 3, while 3.5, infinity and NaN throw.
    if (const double* real = std::get_if<double>(&value)) {
        // A whole number written with a point is still a whole number.
        if (*real == std::trunc(*real) && std::abs(*real) < 9.2e18)
            return static_cast<std::int64_t>(*real);
        throw ContentError(fmt::format("expected a whole number, found {}", *real));
    }
    return Expect<std::int64_t>("a whole number");
}

// Integers beyond 2^53 may be rounded: 9007199254740993 gives 9007199254740992.
double JsonValue::AsNumber() const {
    if (const std::int64_t* whole = std::get_if<std::int64_t>(&value))
        return static_cast<double>(*whole);
    return Expect<double>("a number");
}

const std::string& JsonValue::AsText() const {
    return Expect<std::string>("a text");
}

const JsonValue::Array& JsonValue::AsArray() const {
    return Expect<Array>("a list");
}

const JsonValue::Members& JsonValue::AsObject() const {
    return Expect<Members>("an object");
}

// Null means that the key is absent or that this is not an object. A member whose value is JSON
// null is still found. The search goes through the members in order, so its cost grows with their
// number.
const JsonValue* JsonValue::Find(std::string_view key) const {
    if (const Members* members = std::get_if<Members>(&value))
        for (const auto& [name, member] : *members)
            if (name == key)
                return &member;
    return nullptr;
}

const JsonValue& JsonValue::At(std::string_view key) const {
    if (const JsonValue* found = Find(key))
        return *found;
    // Throws if this is not an object, so that the error names the wrong kind and not a missing
    // key.
    AsObject();
    throw ContentError(fmt::format("\"{}\" is missing", key));
}

} // namespace engine
