/*
 * Decodes UTF-8 into code points, changes or tests them one by one, and encodes the results again
 * with AppendUtf8. Casing and character classes come from one shared C.UTF-8 locale, with ASCII
 * rules when that locale cannot be had. The identifier functions at the end work on plain bytes
 * instead, treating a text as a number whose digits are the symbols of `Chars`.
 */
#include "framework/util/text_utility.h"

#include "engine/canvas/font.h"
#include "engine/math/random.h"

#include <locale.h>
#include <wctype.h>

#include <clocale>
#include <cwctype>
#include <stdexcept>

namespace Velmoran {

namespace {

/// Unicode's casing, whatever the process's own locale is.
locale_t UnicodeLocale() {
    // Made once, on first use, and kept for the life of the process. newlocale gives null on
    // failure, which the helpers below test for before each use.
    static const locale_t locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    return locale;
}

// Without the locale, only code points below 128 are converted; the rest pass through unchanged.
char32_t Upper(char32_t c) {
    return UnicodeLocale() ? static_cast<char32_t>(towupper_l(static_cast<wint_t>(c), UnicodeLocale()))
                           : (c < 128 ? static_cast<char32_t>(std::toupper(static_cast<int>(c))) : c);
}
char32_t Lower(char32_t c) {
    return UnicodeLocale() ? static_cast<char32_t>(towlower_l(static_cast<wint_t>(c), UnicodeLocale()))
                           : (c < 128 ? static_cast<char32_t>(std::tolower(static_cast<int>(c))) : c);
}
bool IsSpace(char32_t c) {
    return UnicodeLocale() ? iswspace_l(static_cast<wint_t>(c), UnicodeLocale()) != 0
                           : (c < 128 && std::isspace(static_cast<int>(c)));
}
bool IsLetter(char32_t c) {
    return UnicodeLocale() ? iswalpha_l(static_cast<wint_t>(c), UnicodeLocale()) != 0
                           : (c < 128 && std::isalpha(static_cast<int>(c)));
}

// One code point maps to exactly one, so casings that need more letters, such as "ß" to "SS", are
// not made. The reserved size is only a guess, as a changed letter may take a different number of
// bytes.
template <class Map>
std::string MapCodePoints(std::string_view text, Map map) {
    std::string out;
    out.reserve(text.size());
    for (const char32_t c : engine::DecodeUtf8(text))
        AppendUtf8(out, map(c));
    return out;
}

} // namespace

// The lead byte tells the length and each following byte carries six bits. U+00E9 becomes C3 A9:
// 0xC0 | 3, then 0x80 | 0x29.
void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

std::vector<std::string_view> Split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    for (std::size_t start = 0;;) {
        const std::size_t end = text.find(separator, start);
        // Without a further separator the piece runs to the end. A trailing separator leaves
        // `start` at the text's size, which substr accepts, so "a," gives "a" and "".
        parts.push_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos)
            return parts;
        start = end + 1;
    }
}

std::string TextUtility::ToUpper(std::string_view text) {
    return MapCodePoints(text, Upper);
}

std::string TextUtility::ToLower(std::string_view text) {
    return MapCodePoints(text, Lower);
}

std::string TextUtility::ToCase(std::string_view text, TextCaseFormat format) {
    switch (format) {
    case TextCaseFormat::Raw: return std::string(text);
    case TextCaseFormat::UpperCase: return ToUpper(text);
    case TextCaseFormat::LowerCase: return ToLower(text);
    case TextCaseFormat::SentenceCase: return ToSentenceCase(text);
    case TextCaseFormat::TitleCase: return ToTitleCase(text);
    }
    // Reached only by a number cast to the enum that matches none of its values.
    throw std::out_of_range("Unsupported TextCaseFormat");
}

std::string TextUtility::ToTitleCase(std::string_view text) {
    std::string out;
    bool wordStart = true;
    for (const char32_t c : engine::DecodeUtf8(text)) {
        AppendUtf8(out, wordStart ? Upper(c) : Lower(c));
        // The apostrophe does not end a word, so "don't STOP" becomes "Don't Stop" and not "Don'T
        // Stop". Any other non-letter does, digits included: "3d" becomes "3D".
        wordStart = !IsLetter(c) && c != U'\'';
    }
    return out;
}

std::string TextUtility::ToSentenceCase(std::string_view text, char delimiter) {
    const std::u32string points = engine::DecodeUtf8(text);
    // Blank text is returned as it is; the piece rule below would drop its spaces.
    if (std::all_of(points.begin(), points.end(), IsSpace))
        return std::string(text);
    const auto mark = static_cast<char32_t>(delimiter);
    std::string out;
    auto appendPiece = [&out](std::u32string_view piece) {
        const auto first = std::find_if_not(piece.begin(), piece.end(), IsSpace);
        // A piece of white space alone would leave stray gaps between delimiters, so only its delimiter stays.
        if (first == piece.end())
            return;
        // Leading white space is copied, the first other character is raised and the rest lowered:
        // "hello. WORLD" becomes "Hello. World".
        for (auto c = piece.begin(); c != piece.end(); ++c)
            AppendUtf8(out, c < first ? *c : c == first ? Upper(*c) : Lower(*c));
    };
    std::u32string_view rest(points);
    for (auto end = rest.find(mark); end != std::u32string_view::npos; end = rest.find(mark)) {
        appendPiece(rest.substr(0, end));
        AppendUtf8(out, mark);
        rest.remove_prefix(end + 1);
    }
    // The text after the last delimiter, or all of it when there is none.
    appendPiece(rest);
    return out;
}

// The exclusions cut gaps into the first wide range: U+0627 passes, U+064B does not.
bool TextUtility::IsRightToLeft(char32_t c) {
    // Hebrew, Arabic, Syriac, Thaana, NKo, Samaritan, Mandaic and their presentation forms; the right-to-left mark.
    return (c >= 0x05BE && c <= 0x08FF && c != 0x05BF && !(c >= 0x0610 && c <= 0x061A) &&
            !(c >= 0x064B && c <= 0x065F)) ||
           (c >= 0xFB1D && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFF) || c == 0x200F ||
           (c >= 0x10800 && c <= 0x10FFF) || (c >= 0x1E800 && c <= 0x1EFFF);
}

bool TextUtility::IsAnyCharacterRightToLeft(std::string_view text) {
    const std::u32string points = engine::DecodeUtf8(text);
    return std::any_of(points.begin(), points.end(), IsRightToLeft);
}

bool TextUtility::IsCharacterRAndAlCat(std::string_view text, std::size_t position) {
    // Decodes the whole text on every call, so testing each position of a long text this way is
    // costly.
    const std::u32string points = engine::DecodeUtf8(text);
    return position < points.size() && IsRightToLeft(points[position]);
}

std::string TextUtility::RemoveWhitespaces(std::string_view text) {
    std::string out;
    for (const char32_t c : engine::DecodeUtf8(text))
        if (!IsSpace(c))
            AppendUtf8(out, c);
    return out;
}

std::string TextUtility::Truncate(std::string_view text, std::size_t maxChars) {
    const std::u32string points = engine::DecodeUtf8(text);
    // Text that fits is returned without being encoded again. The cut counts code points, so it
    // can part a letter from a combining mark after it.
    if (points.size() <= maxChars)
        return std::string(text);
    std::string out;
    for (std::size_t i = 0; i < maxChars; ++i)
        AppendUtf8(out, points[i]);
    return out;
}

std::string SimpleGuid::NewGuid(std::size_t length) {
    engine::Random random;
    std::string guid;
    // The index must stay below the size of `Chars`, so this relies on Range leaving out its upper
    // bound. Nothing compares the result with earlier identifiers.
    for (std::size_t i = 0; i < length; ++i)
        guid += Chars[static_cast<std::size_t>(random.Range(0, static_cast<int>(Chars.size())))];
    return guid;
}

std::string SimpleGuid::NextGuid(std::string_view previous, int maxLength) {
    if (previous.empty())
        return "0";
    std::string next(previous);
    // Counts up from the right, as with a number: final symbols are skipped as carries, the first
    // other symbol is raised, and all after it restart at '0'. For "0z" the 'z' is skipped, '0'
    // becomes '1', and the result is "10".
    for (std::size_t i = next.size(); i-- > 0;) {
        if (next[i] == Chars.back())
            continue;
        const std::size_t at = Chars.find(next[i]);
        next[i] = at == std::string_view::npos ? Chars.front() : Chars[at + 1];
        std::fill(next.begin() + static_cast<std::ptrdiff_t>(i) + 1, next.end(), Chars.front());
        return next;
    }
    // Only final symbols were found, so the next identifier needs one more place: "zz" throws with
    // a `maxLength` of 2 and gives "000" with -1.
    if (maxLength > 0 && static_cast<std::size_t>(maxLength) <= next.size())
        throw std::length_error("Unable to create next guid within provided length.");
    return std::string(next.size() + 1, Chars.front());
}

std::string SimpleGuid::NextGuidOfLength(std::string_view previous, std::size_t length) {
    // An identifier shorter than `length` is not counted up; the sequence starts anew with zeros.
    if (previous.empty() || previous.size() < length)
        return FirstGuid(length);
    return NextGuid(previous, static_cast<int>(length));
}

} // namespace Velmoran
