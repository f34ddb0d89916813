/*
 * Builds compact JSON by appending to one string, with a single flag saying whether the next item
 * needs a comma first. Keys and values pass through BeforeValue, which writes the comma and sets
 * the flag; opening a container or writing a key clears it again. Nesting is not tracked, so
 * callers must pair each begin with its end and follow each key with one value.
 */
#include "compact_json.h"

#include <fmt/format.h>

#include <cmath>

namespace asyncserver {

namespace {

/// The next code point of UTF-8 text; a byte that starts no valid sequence stands for itself.
char32_t NextCodePoint(std::string_view text, std::size_t& at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char first = byte(at);
    int length = first < 0x80 ? 1 : (first >> 5) == 0x6 ? 2 : (first >> 4) == 0xe ? 3 : (first >> 3) == 0x1e ? 4 : 0;
    // A stray continuation byte or a sequence cut off by the end of the text uses up one byte
    // only, so decoding resumes at the next.
    if (length == 0 || at + length > text.size()) {
        ++at;
        return first;
    }
    // The mask drops the length bits of the lead byte: e2 82 ac starts as 2 and ends as 20ac.
    char32_t code = length == 1 ? first : first & (0x7f >> length);
    for (int i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xc0) != 0x80) {
            ++at;
            return first;
        }
        code = (code << 6) | (byte(at + i) & 0x3f);
    }
    at += length;
    return code;
}

void AppendUnit(std::string& out, unsigned unit) {
    out += fmt::format("\\u{:04x}", unit);
}

} // namespace

std::string CompactJson::Quote(std::string_view value) {
    std::string out = "\"";
    for (std::size_t at = 0; at < value.size();) {
        const char32_t c = NextCodePoint(value, at);
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c >= 32 && c <= 126) {
                out += static_cast<char>(c);
            } else if (c >= 0x10000) {
                // Above ffff a surrogate pair is needed: 1f600 less 10000 is f600, giving d83d and
                // de00.
                AppendUnit(out, 0xd800 + ((c - 0x10000) >> 10));
                AppendUnit(out, 0xdc00 + ((c - 0x10000) & 0x3ff));
            } else {
                AppendUnit(out, static_cast<unsigned>(c));
            }
        }
    }
    return out + "\"";
}

void CompactJson::BeforeValue() {
    if (needComma)
        text += ',';
    needComma = true;
}

CompactJson& CompactJson::BeginObject() {
    BeforeValue();
    text += '{';
    needComma = false;
    return *this;
}

CompactJson& CompactJson::EndObject() {
    text += '}';
    // An empty container leaves the flag cleared, so it must be set here for a following sibling
    // to get its comma.
    needComma = true;
    return *this;
}

CompactJson& CompactJson::BeginArray() {
    BeforeValue();
    text += '[';
    needComma = false;
    return *this;
}

CompactJson& CompactJson::EndArray() {
    text += ']';
    needComma = true;
    return *this;
}

CompactJson& CompactJson::Key(std::string_view name) {
    BeforeValue();
    text += Quote(name);
    text += ':';
    needComma = false;
    return *this;
}

CompactJson& CompactJson::Text(std::string_view value) {
    BeforeValue();
    text += Quote(value);
    return *this;
}

CompactJson& CompactJson::Integer(std::int64_t value) {
    BeforeValue();
    text += std::to_string(value);
    return *this;
}

CompactJson& CompactJson::Number(double value) {
    // JSON has no NaN or infinity, so these become 0.
    if (!std::isfinite(value))
        return Integer(0);
    // Below 9e15 a double holds whole numbers exactly and the cast cannot overflow; 3.0 gives 3,
    // and negative zero gives 0.
    if (value == std::trunc(value) && std::abs(value) < 9e15)
        return Integer(static_cast<std::int64_t>(value));
    BeforeValue();
    text += fmt::format("{}", value);
    return *this;
}

CompactJson& CompactJson::Flag(bool value) {
    BeforeValue();
    text += value ? "true" : "false";
    return *this;
}

CompactJson& CompactJson::Null() {
    BeforeValue();
    text += "null";
    return *this;
}

CompactJson& CompactJson::Raw(std::string_view json) {
    BeforeValue();
    text += json;
    return *this;
}

} // namespace asyncserver
