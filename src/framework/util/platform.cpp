/*
 * Reads the build's platform number from a text resource, keeps it for later calls and turns such
 * numbers into names. The number is parsed strictly after trimming, and a reload replaces the kept
 * value.
 */
#include "framework/util/platform.h"

#include "engine/resources/asset.h"
#include "engine/resources/resources.h"

#include <charconv>

namespace Velmoran {

int Platform::Current() {
    // A file that holds a negative number is likewise read again on each call.
    if (current < 0)
        ReloadCurrentPlatformFile();
    return current;
}

void Platform::ReloadCurrentPlatformFile() {
    current = ReadPlatformFile();
}

int Platform::ReadPlatformFile() {
    const auto asset = engine::Resources::Load<engine::TextAsset>(PlatformFileResourcePath);
    if (!asset)
        return MissingPlatformFile;
    std::string_view text = asset->contents;
    const auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && isSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back()))
        text.remove_suffix(1);
    // `from_chars` accepts a minus sign but no plus, so "+8" needs this to parse as 8.
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be the number: "8x" stops at the x and gives 0, as do empty text and a
    // value too large for `int`.
    if (error != std::errc{} || end != text.data() + text.size())
        return 0;
    return value;
}

std::string_view Platform::GetPlatformName(int platform) {
    // Indexed by platform number, so the order must match the constants: 8 gives
    // "WindowsStandalone". The "Unknown" at 6 keeps the later names in place.
    static constexpr std::array<std::string_view, 14> names{
        "Unknown",           "iOS",   "tvOS",  "Android",   "Amazon",          "WSAPlayer",       "Unknown", "macOS",
        "WindowsStandalone", "Linux", "WebGL", "SamsungTV", "Nintendo Switch", "Dedicated Server"};
    if (platform < 1 || platform >= static_cast<int>(names.size()))
        return "Unknown";
    return names[static_cast<std::size_t>(platform)];
}

} // namespace Velmoran
