#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Velmoran {

enum class TextCaseFormat : std::int32_t {
    Raw = 0,
    UpperCase = 1,
    LowerCase = 2,
    SentenceCase = 3,
    TitleCase = 4,
};

/// Appends one code point to a UTF-8 text.
void AppendUtf8(std::string& text, char32_t codePoint);

/// The pieces between the separators, empty ones included: "a,,b" gives "a", "" and "b", and "" one empty piece.
/// They point into `text`.
std::vector<std::string_view> Split(std::string_view text, char separator);

/// Casing of UTF-8 texts by Unicode's rules, and right-to-left detection.
class TextUtility {
public:
    static std::string ToCase(std::string_view text, TextCaseFormat format);
    static std::string ToUpper(std::string_view text);
    static std::string ToLower(std::string_view text);
    /// Every word's first letter upper-case, the rest lower-case.
    static std::string ToTitleCase(std::string_view text);
    /// Each piece between delimiters starts with a capital after its leading white space; the rest is lower-case.
    /// A piece of white space alone keeps only its delimiter.
    static std::string ToSentenceCase(std::string_view text, char delimiter = '.');

    /// Whether a letter of a right-to-left script, or the right-to-left mark, is in the text.
    static bool IsAnyCharacterRightToLeft(std::string_view text);
    static bool IsRightToLeft(char32_t codePoint);
    /// Whether the character at `position` (counted in characters, not bytes) is a right-to-left letter or the
    /// right-to-left mark; false past the end.
    static bool IsCharacterRAndAlCat(std::string_view text, std::size_t position);

    static std::string RemoveWhitespaces(std::string_view text);
    /// The first `maxChars` characters (code points).
    static std::string Truncate(std::string_view text, std::size_t maxChars);
};

/// Short identifiers over the 62 symbols of `Chars`, which count up in ordinal text order for one length.
class SimpleGuid {
public:
    static constexpr std::string_view Chars = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

    static std::string NewGuid(std::size_t length);
    static std::string FirstGuid(std::size_t length) { return std::string(length, '0'); }
    /// The identifier after `previous`: "09" -> "0A", "0z" -> "10", "zz" -> "000". Throws `std::length_error` when it
    /// would grow past a positive `maxLength`.
    static std::string NextGuid(std::string_view previous, int maxLength = -1);
    static std::string NextGuidOfLength(std::string_view previous, std::size_t length);
};

} // namespace Velmoran
