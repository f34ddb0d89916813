#pragma once

// What the server's source files share: the clock's weeks, the answer's envelope, the form and its numbers.

#include "async_server.h"
#include "compact_json.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace asyncserver {

inline constexpr std::int64_t weekSeconds = std::int64_t{7} * 86400;
/// Weeks begin on Mondays at midnight of the server's clock: 1970-01-05 was one.
inline constexpr std::int64_t firstMonday = std::int64_t{4} * 86400;

/// The players' states, as the game names them.
inline constexpr std::string_view statuses[] = {"busy", "active", "offline", "playing", "waiting"};

/// The client whose accounts' data counts together, as SQL of the players' table `p`: the network that made the
/// account, or for an account of before, which has none, the player alone.
inline constexpr const char* clientOfPlayer = "CASE p.client WHEN '' THEN 'p:' || p.id ELSE p.client END";

/// Whether a player plays, as SQL of the players' table `p`: his game called the server on two days of its clock
/// at least. A fresh account, however much it keeps, has one day; a crowd of them would have to come back another day
/// to pass for players. When the room of all runs short, the data of accounts that do not play goes first.
inline constexpr const char* playsOfPlayer = "(p.playDays >= 2)";

/// No ranking answer holds more rows than this.
inline constexpr std::int64_t maxRows = 100;

inline std::int64_t WeekOf(std::int64_t time) {
    return (time - firstMonday) / weekSeconds;
}

inline std::int64_t WeekStart(std::int64_t week) {
    return week * weekSeconds + firstMonday;
}

inline std::string Succeeded(std::string_view data) {
    std::string out = "{\"Ss\":true,\"Data\":";
    out += data;
    out += '}';
    return out;
}

inline std::string Failed(std::string_view code) {
    return "{\"Ss\":false,\"Err\":" + CompactJson::Quote(code) + "}";
}

/// `bytes` random bytes in lowercase hexadecimal digits.
std::string RandomHex(int bytes);

inline std::optional<std::int64_t> ParseInteger(std::string_view text) {
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || text.empty())
        return std::nullopt;
    return value;
}

inline std::optional<double> ParseNumber(std::string_view text) {
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || text.empty() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

inline std::vector<std::string_view> Split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find(separator, start);
        parts.push_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos)
            return parts;
        start = end + 1;
    }
}

/// A name that the client chose, such as a category or an avatar: at most `longest` bytes, none of them a control
/// character.
inline bool IsName(std::string_view text, std::size_t longest) {
    if (text.size() > longest)
        return false;
    for (const char c : text)
        if (static_cast<unsigned char>(c) < 32 || c == 127)
            return false;
    return true;
}

/// A nickname or a score's text is what a player types or the game writes beside a score: at most this many bytes.
inline constexpr std::size_t longestTypedText = 64;
/// A device's id as the game sends it: a push service's token after the store's prefix, which runs to a few hundred
/// bytes at most.
inline constexpr std::size_t longestDeviceId = 1024;
/// A player's custom data (his avatar, statistics and data point): at most this many bytes, so that a table of the
/// most rows stays well under what the game reads of one answer.
inline constexpr std::size_t largestUserData = 4096;

/// A country code as the game sends it ("de", "en"), or none: up to eight letters, digits, '-' and '_'.
inline bool IsCountry(std::string_view text) {
    if (text.size() > 8)
        return false;
    for (const char c : text)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_'))
            return false;
    return true;
}

/// A request's fields in the order they came; a name that comes twice makes the form unreadable.
struct AsyncServer::Form {
    std::vector<std::pair<std::string, std::string>> fields;
    /// The client that sent the call, as its accounts are counted: its network, of 24 bits of IPv4 and 64 of IPv6.
    std::string client;

    bool Read(std::string_view body);

    const std::string* Get(std::string_view name) const {
        for (const auto& [key, value] : fields)
            if (key == name)
                return &value;
        return nullptr;
    }

    std::optional<std::int64_t> Integer(std::string_view name) const {
        const std::string* text = Get(name);
        return text ? ParseInteger(*text) : std::nullopt;
    }

    std::string Text(std::string_view name) const {
        const std::string* text = Get(name);
        return text ? *text : std::string();
    }
};

} // namespace asyncserver
