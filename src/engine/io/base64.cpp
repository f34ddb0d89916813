/*
 * Turns bytes into Base64 text and back, three bytes to each group of four digits. Both directions
 * rest on one alphabet: encoding indexes it, and decoding looks characters up in a reverse table
 * built from it at compile time, so the two cannot drift apart. Decoding drops white space first,
 * then checks and unpacks group by group, and a bad group discards everything decoded before it.
 */
#include "engine/io/base64.h"

#include <array>

namespace engine {
namespace {

constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The value of each digit, or NoDigit for a character that is not one.
constexpr std::uint8_t NoDigit = 0xFF;

// Inverts the alphabet: 'A' gives 0 and '/' gives 63. Indices go through unsigned char, because a
// plain char may be negative.
constexpr std::array<std::uint8_t, 256> MakeValues() {
    std::array<std::uint8_t, 256> values{};
    values.fill(NoDigit);
    for (int i = 0; i < 64; ++i)
        values[static_cast<unsigned char>(alphabet[i])] = static_cast<std::uint8_t>(i);
    return values;
}
constexpr std::array<std::uint8_t, 256> values = MakeValues();

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

} // namespace

std::string EncodeBase64(ByteSpan bytes) {
    std::string text;
    // Rounds up to whole groups: 4 bytes need (4 + 2) / 3 * 4 = 8 digits.
    text.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const std::size_t count = std::min<std::size_t>(3, bytes.size() - i);
        std::uint32_t group = bytes[i] << 16;
        if (count > 1)
            group |= bytes[i + 1] << 8;
        if (count > 2)
            group |= bytes[i + 2];
        // A group of `count` bytes fills `count` + 1 digits. The single byte 0x4D gives digits 19
        // and 16, so "TQ==".
        for (std::size_t digit = 0; digit < 4; ++digit)
            text += digit <= count ? alphabet[(group >> (18 - 6 * digit)) & 63] : '=';
    }
    return text;
}

std::optional<Bytes> DecodeBase64(std::string_view text) {
    std::string digits;
    digits.reserve(text.size());
    for (const char c : text)
        if (!IsSpace(c))
            digits += c;
    // Empty text passes and decodes to no bytes.
    if (digits.size() % 4 != 0)
        return std::nullopt;

    Bytes bytes;
    bytes.reserve(digits.size() / 4 * 3);
    for (std::size_t start = 0; start < digits.size(); start += 4) {
        const bool last = start + 4 == digits.size();
        // Padding may only end the last group, as "xx==" or "xxx=".
        const int padding = last && digits[start + 3] == '=' ? (digits[start + 2] == '=' ? 2 : 1) : 0;
        std::uint32_t group = 0;
        // A '=' anywhere but in the counted padding is looked up like a digit and refused as
        // NoDigit.
        for (int i = 0; i < 4 - padding; ++i) {
            const std::uint8_t value = values[static_cast<unsigned char>(digits[start + i])];
            if (value == NoDigit)
                return std::nullopt;
            group |= static_cast<std::uint32_t>(value) << (18 - 6 * i);
        }
        // Bits beyond the last whole byte must be zero, or two texts would decode alike.
        if ((padding == 1 && (group & 0xFF)) || (padding == 2 && (group & 0xFFFF)))
            return std::nullopt;
        for (int i = 0; i < 3 - padding; ++i)
            bytes.push_back(static_cast<std::uint8_t>(group >> (16 - 8 * i)));
    }
    return bytes;
}

} // namespace engine
