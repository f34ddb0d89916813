#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

// Numbers as players and files read them. None of this depends on the locale of the machine.

/// At least `digits` digits, with leading zeros: 7 and 2 give "07", 123 gives "123", -5 gives "-05".
std::string FormatPadded(std::int64_t value, int digits = 2);

/// Digits in groups of three, with `decimals` places after the point: 1234567.5 gives "1,234,568", and with two
/// places and the separators of another country "1.234.567,50". Halves round away from zero, as amounts of money
/// do; NaN gives "NaN" and infinities "Infinity" and "-Infinity".
std::string FormatGrouped(double value, std::string_view separator = ",", int decimals = 0,
                          std::string_view decimalPoint = ".");

/// The shortest text that reads back as the same number: "0.1", "1e+30", "-0".
std::string FormatNumber(double value);
std::string FormatNumber(float value);

// Parsing takes the whole text, with white space around it and a leading "+" allowed, and gives nothing for anything
// else, such as "", "12abc", "1,5" or a number out of range. Decimal points are always ".".

std::optional<std::int32_t> ParseInt(std::string_view text);
std::optional<std::int64_t> ParseInt64(std::string_view text);
std::optional<std::uint64_t> ParseUnsigned64(std::string_view text);
/// Also "NaN", "Infinity" and "-Infinity", in any case, and what `FormatNumber` writes. A value beyond the range
/// of a float is out of range.
std::optional<float> ParseFloat(std::string_view text);
std::optional<double> ParseDouble(std::string_view text);

} // namespace engine
