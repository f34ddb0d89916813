/*
 * Parses JSON text into property trees and writes such trees back, with the escaping, indenting
 * and number check that this takes. Parser's methods share one position, `pos`, and leave it
 * behind what they have read: Root opens the outermost bracket, Level reads entries up to the
 * closing one, and Value calls Level again for nested ones. An array becomes a tree with the keys
 * "0", "1" and so on, marked by HasSequentialLayout, by which WriteTree chooses the brackets.
 * Malformed text ends in an InvalidJsonFormatException, not in a partial tree.
 */
#include "framework/logging/log.h"
#include "framework/serialization/json.h"
#include "framework/util/text_utility.h"

#include <algorithm>
#include <charconv>
#include <limits>

namespace Velmoran {

namespace {

// More lenient than the JSON standard, which allows just the first four of these.
bool IsWhiteSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

class Parser {
public:
    // Holds views, so the text and the source's name must outlive the parser. `maxEntries` limits
    // the elements kept of each array, not the keys of an object; by default there is no limit.
    Parser(std::string_view json, std::string_view source,
           std::size_t maxEntries = std::numeric_limits<std::size_t>::max())
        : json(json), source(source), maxEntries(maxEntries) {}

    std::shared_ptr<PropertyTree> Root(std::size_t start, std::size_t& end) {
        end = start;
        // A start just behind an opening bracket reads that one object or array out of a longer
        // text. This path returns without looking at what follows, while the path below insists
        // that nothing but white space does.
        if (start > 0 && start <= json.size() && (json[start - 1] == '[' || json[start - 1] == '{')) {
            pos = start;
            return Level(json[start - 1] == '[', 0, end);
        }
        pos = start;
        SkipWhiteSpace();
        // Blank text is an empty tree, not an error, and `end` stays at the start.
        if (pos >= json.size())
            return std::make_shared<PropertyTree>();
        const char c = json[pos];
        if (c != '{' && c != '[')
            NeitherKeyNorValue(c);
        ++pos;
        auto tree = Level(c == '[', 0, end);
        SkipWhiteSpace();
        if (pos < json.size())
            throw InvalidJsonFormatException(Where("there is more text after the end of the JSON"));
        return tree;
    }

private:
    std::shared_ptr<PropertyTree> Level(bool isArray, int depth, std::size_t& end) {
        // The outermost level has depth 0, so MaxDepth levels can be nested. The recursion through
        // Value would otherwise be bounded by the text alone.
        if (depth >= Json::MaxDepth)
            throw InvalidJsonFormatException(Where("JSON is nested more deeply than allowed"));
        auto tree = std::make_shared<PropertyTree>();
        tree->HasSequentialLayout = isArray;
        int index = 0;
        // `valueDone` says that an entry is complete and a comma or bracket must follow;
        // `afterComma` says that an entry must follow. Both start false, so "[]" passes, "[,1]"
        // fails at the comma, "[1,]" at the bracket and "[1 2]" at the 2.
        bool valueDone = false;
        bool afterComma = false;
        while (true) {
            SkipWhiteSpace();
            if (pos >= json.size())
                throw InvalidJsonFormatException(
                    Where(fmt::format("the text ends before the closing '{}'", isArray ? ']' : '}')));
            const char c = json[pos];
            if (c == (isArray ? ']' : '}')) {
                // A comma parts two entries: one before the closing bracket has nothing after it.
                if (afterComma)
                    throw InvalidJsonFormatException(
                        Where(fmt::format("a ',' stands right before the closing '{}'", c)));
                // `end` receives the index of the closing bracket itself, while `pos` moves past
                // it. For "[1]" that is 2.
                end = pos++;
                return tree;
            }
            if (c == ',') {
                if (!valueDone)
                    throw InvalidJsonFormatException(Where(fmt::format(
                        "a ',' stands where {}", isArray ? "a value belongs" : "a key and its value belong")));
                ++pos;
                if (isArray)
                    ++index;
                valueDone = false;
                afterComma = true;
                continue;
            }
            afterComma = false;
            if (isArray) {
                if (valueDone)
                    NeitherKeyNorValue(c);
                // Elements past the limit are still parsed, into a tree that is thrown away,
                // because the position has to get past them and their errors should still be
                // reported. With a limit of 2, "[1,2,3]" keeps the keys "0" and "1".
                if (static_cast<std::size_t>(index) >= maxEntries) {
                    PropertyTree dropped;
                    Value(dropped, std::string(), depth);
                    valueDone = true;
                    continue;
                }
                Value(*tree, std::to_string(index), depth);
                valueDone = true;
                continue;
            }
            if (c == ':')
                throw InvalidJsonFormatException(Where("Read a ':' character, but there is no key before it."));
            if (c != '"' || valueDone)
                NeitherKeyNorValue(c);
            ++pos;
            const std::string key = String();
            SkipWhiteSpace();
            if (pos >= json.size())
                throw InvalidJsonFormatException(Where("the text ends after a key"));
            if (json[pos] != ':')
                NeitherKeyNorValue(json[pos]);
            ++pos;
            Value(*tree, key, depth);
            valueDone = true;
        }
    }

    void Value(PropertyTree& tree, const std::string& key, int depth) {
        SkipWhiteSpace();
        if (pos >= json.size())
            throw InvalidJsonFormatException(Where("the text ends where a value belongs"));
        const char c = json[pos];
        if (c == '{' || c == '[') {
            ++pos;
            // Level needs somewhere to put the closing index. It is of no use here, as `pos` has
            // already moved on.
            std::size_t end = pos;
            tree.AddPropertyTree(key, Level(c == '[', depth + 1, end));
            return;
        }
        if (c == '"') {
            ++pos;
            tree.AddProperty(key, std::make_shared<JsonProperty>(String(), JsonObjectType::String));
            return;
        }
        if (c == ',' || c == '}' || c == ']' || c == ':')
            NeitherKeyNorValue(c);
        const std::size_t start = pos;
        // A bare word runs up to white space, a comma or a closing bracket. A colon does not end
        // it, so 1:2 is taken as one word and refused below.
        while (pos < json.size() && !IsWhiteSpace(json[pos]) && json[pos] != ',' && json[pos] != '}' &&
               json[pos] != ']') {
            if (json[pos] == '"')
                throw InvalidJsonFormatException(
                    Where("Read a '\"' character, but currently parsing unenquoted value, this is not allowed!"));
            ++pos;
        }
        const std::string text(json.substr(start, pos - start));
        JsonObjectType type = JsonObjectType::String;
        if (text == "true" || text == "false")
            type = JsonObjectType::Boolean;
        else if (text == "null")
            type = JsonObjectType::Null;
        else if (Json::IsValidJsonNumber(text))
            type = JsonObjectType::Number;
        else {
            // Goes back to the start of the word, so that the message points at it and not behind
            // it.
            pos = start;
            throw InvalidJsonFormatException(Where(
                fmt::format("'{}' is no JSON value: a text needs quotes, and a word is true, false or null", text)));
        }
        tree.AddProperty(key, std::make_shared<JsonProperty>(text, type));
    }

    /// From just after the opening quote to just after the closing one.
    std::string String() {
        std::string out;
        while (pos < json.size()) {
            const char c = json[pos++];
            if (c == '"')
                return out;
            if (static_cast<unsigned char>(c) < 0x20) {
                // Steps back onto the offending character, so that Where reports its place.
                --pos;
                throw InvalidJsonFormatException(
                    Where(fmt::format("a quoted text holds the control character {} unescaped",
                                      static_cast<int>(static_cast<unsigned char>(c)))));
            }
            if (c != '\\') {
                out += c;
                continue;
            }
            // A backslash as the last character leaves the loop for the error about an unfinished
            // text.
            if (pos >= json.size())
                break;
            const char escaped = json[pos++];
            switch (escaped) {
            case '"':
            case '\\':
            case '/': out += escaped; break;
            case 'b': out += '\b'; break;
            case 'f': out += '\f'; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 't': out += '\t'; break;
            case 'u': out += Unicode(); break;
            default:
                throw InvalidJsonFormatException(
                    fmt::format("The incoming character '{}' ({}) is not a valid escaped character!", escaped,
                                static_cast<int>(static_cast<unsigned char>(escaped))));
            }
        }
        throw InvalidJsonFormatException(Where("the text ends inside a quoted text"));
    }

    char16_t Hex4() {
        // Near the end of the text this gives fewer than four characters, which the size test
        // catches. Comparing `end` catches a stop at a character that is no hex digit, as in
        // "00g1".
        const std::string_view digits = json.substr(pos, 4);
        unsigned value = 0;
        const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value, 16);
        if (digits.size() != 4 || error != std::errc() || end != digits.data() + digits.size())
            throw InvalidJsonFormatException(
                fmt::format("The incoming unicode sequence '0x{}' can not be parsed to an integer!", digits));
        pos += 4;
        return static_cast<char16_t>(value);
    }

    /// One UTF-16 unit, or a surrogate pair, as UTF-8.
    std::string Unicode() {
        const char16_t unit = Hex4();
        std::string out;
        if (unit >= 0xD800 && unit <= 0xDBFF && json.substr(pos, 2) == "\\u") {
            const std::size_t back = pos;
            pos += 2;
            const char16_t low = Hex4();
            if (low >= 0xDC00 && low <= 0xDFFF) {
                // Each half of a pair carries ten bits. Example: D83D and DE00 give 0x10000 +
                // (0x3D << 10) + 0x200 = 0x1F600.
                AppendUtf8(out, 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) + (low - 0xDC00));
                return out;
            }
            pos = back;
        }
        // A half without its partner has no valid UTF-8 form, so the replacement character stands
        // in for it.
        AppendUtf8(out, unit >= 0xD800 && unit <= 0xDFFF ? U'\uFFFD' : static_cast<char32_t>(unit));
        return out;
    }

    void SkipWhiteSpace() {
        while (pos < json.size() && IsWhiteSpace(json[pos]))
            ++pos;
    }

    /// The message with the source's name, the line and column of the place, and the text around it.
    std::string Where(std::string_view message) const {
        const std::size_t at = std::min(pos, json.size());
        const std::string_view before = json.substr(0, at);
        const std::size_t line = static_cast<std::size_t>(std::count(before.begin(), before.end(), '\n')) + 1;
        const std::size_t lineStart = before.rfind('\n');
        const std::size_t column = at - (lineStart == std::string_view::npos ? 0 : lineStart + 1) + 1;
        const std::size_t from = at > 10 ? at - 10 : 0;
        return fmt::format("JSON error in {} at line {}, column {} (offset {}, near '{}'): {}",
                           source.empty() ? std::string_view("the text") : source, line, column, at,
                           json.substr(from, 30), message);
    }

    [[noreturn]] void NeitherKeyNorValue(char c) const {
        throw InvalidJsonFormatException(Where(fmt::format(
            "Read a '{}' character, but because currently not parsing neither key, nor value, this is not allowed.",
            c)));
    }

    std::string_view json;
    std::string_view source;
    std::size_t maxEntries;
    std::size_t pos = 0;
};

bool IsIndex(std::string_view key) {
    return !key.empty() && std::all_of(key.begin(), key.end(), [](char c) { return c >= '0' && c <= '9'; });
}

void WriteTree(const PropertyTree& tree, std::string& out) {
    const bool array = tree.HasSequentialLayout;
    out += array ? '[' : '{';
    struct Entry {
        const std::string* key;
        const StringProperty* leaf;
        const PropertyTree* tree;
    };
    // The entries point into the tree, which must not change while they are in use. Leaves are
    // gathered before sub-trees, so in an object they are also written first, whatever their order
    // in the parsed text. For "[{},2]" this puts index 1 before 0 until the sort below.
    std::vector<Entry> entries;
    for (const auto& [key, leaf] : tree.GetProperties())
        entries.push_back({&key, leaf.get(), nullptr});
    for (const auto& [key, sub] : tree.GetPropertyTrees())
        entries.push_back({&key, nullptr, sub.get()});
    // An array keeps its elements in index order, whatever mix of values and sub-trees it has.
    if (array)
        std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
            if (!IsIndex(*a.key) || !IsIndex(*b.key))
                return false;
            // Gives number order without converting: a shorter key is the smaller number, so "9"
            // comes before "10". This relies on keys without leading zeros, which is how Level
            // makes them.
            return a.key->size() != b.key->size() ? a.key->size() < b.key->size() : *a.key < *b.key;
        });
    bool first = true;
    for (const Entry& entry : entries) {
        if (!first)
            out += ',';
        first = false;
        if (!array) {
            out += Json::Enquote(Json::Escape(*entry.key));
            out += ':';
        }
        if (entry.tree) {
            WriteTree(*entry.tree, out);
        } else {
            // Just a JsonProperty can say that its value goes without quotes. A plain
            // StringProperty is always written as a quoted text.
            const auto* json = dynamic_cast<const JsonProperty*>(entry.leaf);
            out += json && !json->EnquoteValue ? entry.leaf->Value() : Json::Enquote(Json::Escape(entry.leaf->Value()));
        }
    }
    out += array ? ']' : '}';
}

// Covers control characters and invisible or special ones, such as the soft hyphen, the line
// separators and the byte order mark. The highest is U+FFFF, so four hex digits suffice in Escape.
bool MustEscape(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0xAD || (c >= 0x600 && c <= 0x604) || c == 0x70F ||
           c == 0x17B4 || c == 0x17B5 || (c >= 0x200C && c <= 0x200F) || (c >= 0x2028 && c <= 0x202F) ||
           (c >= 0x2060 && c <= 0x206F) || c == 0xFEFF || (c >= 0xFFF0 && c <= 0xFFFF);
}

} // namespace

std::shared_ptr<PropertyTree> Json::ParseJsonToPropertyTree(std::string_view json, std::size_t start,
                                                            std::size_t& end) {
    return Parser(json, {}).Root(start, end);
}

std::shared_ptr<PropertyTree> Json::GetPropertyTreeFromJson(std::string_view json, std::string_view source) {
    std::size_t end = 0;
    return Parser(json, source).Root(0, end);
}

std::shared_ptr<PropertyTree> Json::GetPropertyTreeFromJson(std::string_view json, std::string_view source,
                                                            std::size_t maxEntries) {
    std::size_t end = 0;
    return Parser(json, source, maxEntries).Root(0, end);
}

std::string Json::GetJsonFromPropertyTree(const PropertyTree& tree, bool prettyPrint) {
    std::string out;
    WriteTree(tree, out);
    return prettyPrint ? PrettyPrintJson(out) : out;
}

std::string Json::Escape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const auto byte = static_cast<unsigned char>(text[i]);
        // The lead byte tells the length of a UTF-8 sequence. A byte that cannot lead one counts
        // as 1.
        std::size_t length = byte < 0xC0 || byte >= 0xF8 ? 1 : byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : 2;
        // A broken sequence is copied byte by byte, so that a quote or backslash inside it is still escaped.
        if (length > text.size() - i)
            length = 1;
        // The length was cut to what is left of the text first, so this does not read past its
        // end. Setting it to 1 also ends the loop.
        for (std::size_t k = 1; k < length; ++k)
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80)
                length = 1;
        char32_t c = byte;
        if (length > 1) {
            c = byte & (0xFF >> (length + 1));
            for (std::size_t k = 1; k < length; ++k)
                c = (c << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        }
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\b': out += "\\b"; break;
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '\f': out += "\\f"; break;
        case '\r': out += "\\r"; break;
        default:
            // A lone byte of a broken sequence is no code point: written as one, a byte 0x99 would read back as the
            // two bytes of U+0099, and two keys that differ only there would become one.
            if (length == 1 && byte >= 0x80)
                out += text[i];
            else if (MustEscape(c))
                out += fmt::format("\\u{:04x}", static_cast<unsigned>(c));
            else
                out.append(text.substr(i, length));
        }
        i += length;
    }
    return out;
}

// Works on the characters alone, without parsing, so it expects valid JSON. White space already in
// the input is copied in addition to the breaks made here, so compact text gives the intended
// layout.
std::string Json::PrettyPrintJson(std::string_view json) {
    std::string out;
    int indent = 0;
    bool inString = false;
    std::size_t backslashes = 0;
    const auto lineBreak = [&] {
        out += '\n';
        out.append(static_cast<std::size_t>(std::max(indent, 0)), '\t');
    };
    for (const char c : json) {
        // A quote behind an odd run of backslashes is escaped and does not end the text: \" stays
        // inside, while in \\" the backslashes pair up and the quote closes it.
        if (c == '"' && backslashes % 2 == 0)
            inString = !inString;
        backslashes = c == '\\' ? backslashes + 1 : 0;
        if (inString) {
            out += c;
            continue;
        }
        if (c == '}' || c == ']') {
            // The indent drops before the line break, so that the closing bracket lines up with
            // the line that opened it.
            --indent;
            lineBreak();
            out += c;
        } else if (c == '{' || c == '[') {
            out += c;
            ++indent;
            lineBreak();
        } else if (c == ',') {
            out += c;
            lineBreak();
        } else if (c == ':') {
            out += ": ";
        } else {
            out += c;
        }
    }
    return out;
}

// Checks the JSON grammar, which is narrower than what number parsers accept. Parser::Value uses
// it to tell a number from a stray word, so "+1", ".5" and "1." are refused there.
bool Json::IsValidJsonNumber(std::string_view text) {
    std::size_t i = 0;
    const auto digits = [&] {
        const std::size_t from = i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9')
            ++i;
        return i > from;
    };
    if (i < text.size() && text[i] == '-')
        ++i;
    // A leading zero stands alone: after it come a dot, an exponent or the end. In "01" the 1 is
    // left over and the comparison at the end fails.
    if (i < text.size() && text[i] == '0')
        ++i;
    else if (!digits())
        return false;
    if (i < text.size() && text[i] == '.') {
        ++i;
        if (!digits())
            return false;
    }
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-'))
            ++i;
        if (!digits())
            return false;
    }
    return i == text.size();
}

} // namespace Velmoran
