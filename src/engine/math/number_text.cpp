/*
 * Turns numbers into text and text into numbers through fmt and std::from_chars, neither of which
 * consults the locale here. The public parsers pick a number type for ParseWhole or ParseReal.
 * Both of these first run Prepare, then demand that from_chars consumes everything that is left.
 * Failure is an empty optional, never a partial value.
 */
#include "engine/math/number_text.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace engine {
namespace {

// Lists the white space itself because std::isspace depends on the locale.
std::string_view Trim(std::string_view text) {
    const auto isSpace = [](char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
    };
    while (!text.empty() && isSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back()))
        text.remove_suffix(1);
    return text;
}

/// The text without its white space and a "+" before a digit; nothing when that leaves no number to read.
std::optional<std::string_view> Prepare(std::string_view text) {
    text = Trim(text);
    // from_chars refuses a leading "+", so it is dropped here. It stays in "+-5", "++5" and a lone
    // "+", which makes from_chars reject them.
    if (text.size() > 1 && text.front() == '+' && text[1] != '-' && text[1] != '+')
        text.remove_prefix(1);
    if (text.empty())
        return std::nullopt;
    return text;
}

template <class Number>
std::optional<Number> ParseWhole(std::string_view text) {
    const auto prepared = Prepare(text);
    if (!prepared)
        return std::nullopt;
    Number value{};
    const auto [end, error] = std::from_chars(prepared->data(), prepared->data() + prepared->size(), value);
    // from_chars stops at the first character it cannot use and still reports success, so "12abc"
    // is caught only by comparing the end.
    if (error != std::errc() || end != prepared->data() + prepared->size())
        return std::nullopt;
    return value;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    // Setting bit 0x20 folds ASCII letters to lower case. It is exact only while one side is all
    // letters, as the names passed here are; "@" and "`" would match each other.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) { return (x | 0x20) == (y | 0x20); });
}

template <class Number>
std::optional<Number> ParseReal(std::string_view text) {
    auto prepared = Prepare(text);
    if (!prepared)
        return std::nullopt;
    std::string_view body = *prepared;
    // Prepare returns no empty text, so front() is valid here. After a lone "-" the unsigned part
    // can be empty, which is tested further down.
    const bool negative = body.front() == '-';
    const std::string_view unsignedText = negative ? body.substr(1) : body;
    for (const std::string_view name : {"infinity", "inf"})
        if (EqualsIgnoringCase(unsignedText, name))
            return negative ? -std::numeric_limits<Number>::infinity() : std::numeric_limits<Number>::infinity();
    // The sign is dropped, so "-nan" is read too.
    if (EqualsIgnoringCase(unsignedText, "nan"))
        return std::numeric_limits<Number>::quiet_NaN();
    // Only plain numbers from here: from_chars would also take "infinity" spelled otherwise, and hexadecimal.
    if (unsignedText.empty() ||
        !(std::isdigit(static_cast<unsigned char>(unsignedText.front())) || unsignedText.front() == '.'))
        return std::nullopt;
    Number value{};
    // Reads the text with its "-", which from_chars handles itself. A lone "." gets past the test
    // above and fails here.
    const auto [end, error] = std::from_chars(body.data(), body.data() + body.size(), value);
    if (error != std::errc() || end != body.data() + body.size())
        return std::nullopt;
    return value;
}

} // namespace

std::string FormatPadded(std::int64_t value, int digits) {
    // Negating in unsigned arithmetic also works for the smallest value, whose magnitude
    // 9223372036854775808 does not fit a signed 64-bit integer.
    const std::uint64_t magnitude = value < 0 ? 0 - static_cast<std::uint64_t>(value) : value;
    // The sign is written separately so that the width counts digits only.
    return fmt::format("{}{:0{}}", value < 0 ? "-" : "", magnitude, std::max(digits, 1));
}

std::string FormatGrouped(double value, std::string_view separator, int decimals, std::string_view decimalPoint) {
    if (std::isnan(value))
        return "NaN";
    if (std::isinf(value))
        return value > 0 ? "Infinity" : "-Infinity";
    decimals = std::clamp(decimals, 0, 15);
    // The printed digits round the binary value correctly, and its exact halves to even: those go up instead.
    const double scale = std::pow(10.0, decimals);
    double magnitude = std::abs(value);
    const double scaled = magnitude * scale;
    // With no decimals, 2.5 is an exact half and becomes 3, where the formatter alone would print
    // 2. From 1e15 on the value is left as it is.
    if (scaled - std::floor(scaled) == 0.5 && scaled < 1e15)
        magnitude = (std::floor(scaled) + 1) / scale;
    const std::string digits = fmt::format("{:.{}f}", magnitude, decimals);
    const std::size_t point = digits.find('.');
    const std::string_view whole = std::string_view(digits).substr(0, point);

    // The sign needs a printed digit other than 0, so -0.4 without decimals gives "0" and not
    // "-0".
    std::string text = value < 0 && digits.find_first_not_of("0.") != std::string::npos ? "-" : "";
    for (std::size_t i = 0; i < whole.size(); ++i) {
        // A separator goes where the digits left are a multiple of three: in 1234567 before index
        // 1, with six left, and index 4, with three.
        if (i > 0 && (whole.size() - i) % 3 == 0)
            text += separator;
        text += whole[i];
    }
    if (point != std::string::npos)
        text.append(decimalPoint).append(digits, point + 1);
    return text;
}

std::string FormatNumber(double value) {
    return fmt::format("{}", value);
}

std::string FormatNumber(float value) {
    return fmt::format("{}", value);
}

std::optional<std::int32_t> ParseInt(std::string_view text) {
    return ParseWhole<std::int32_t>(text);
}

std::optional<std::int64_t> ParseInt64(std::string_view text) {
    return ParseWhole<std::int64_t>(text);
}

std::optional<std::uint64_t> ParseUnsigned64(std::string_view text) {
    // For an unsigned type from_chars takes no "-", so "-1" gives nothing instead of wrapping
    // around.
    return ParseWhole<std::uint64_t>(text);
}

std::optional<float> ParseFloat(std::string_view text) {
    // Read directly as a float, not narrowed from a double, so "1e39" fails as out of range and
    // the text is rounded only once.
    return ParseReal<float>(text);
}

std::optional<double> ParseDouble(std::string_view text) {
    return ParseReal<double>(text);
}

} // namespace engine
