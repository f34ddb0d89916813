#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace asyncserver {

/// Writes JSON text without any white space, as the game's client writes it back when it checks a reward's
/// signature: members in the order they were written, texts with the short escapes, the printable ASCII characters
/// as they are and every other character as \u and the four lowercase hexadecimal digits of its UTF-16 code units.
/// The server signs what this gives, so a reward's text must come out of it byte for byte as the client rewrites it.
class CompactJson {
public:
    CompactJson& BeginObject();
    CompactJson& EndObject();
    CompactJson& BeginArray();
    CompactJson& EndArray();
    /// The name of the next member of the open object.
    CompactJson& Key(std::string_view name);
    CompactJson& Text(std::string_view value);
    CompactJson& Integer(std::int64_t value);
    /// Whole numbers without a decimal part, others as the shortest text that reads back as the same value.
    CompactJson& Number(double value);
    CompactJson& Flag(bool value);
    CompactJson& Null();
    /// JSON text that is already compact, such as a stored record, put in as one value.
    CompactJson& Raw(std::string_view json);

    const std::string& Result() const { return text; }

    /// A text as a quoted JSON string.
    static std::string Quote(std::string_view value);

private:
    void BeforeValue();

    std::string text;
    bool needComma = false;
};

} // namespace asyncserver
