#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace holdvane {

/// The game's one door to the key-value preferences store, for what it keeps outside the data service. A missing
/// key reads as the default given, or as 0 and the empty text.
class RemotePrefsAgent {
public:
    static std::int32_t GetInt(std::string_view key, std::int32_t defaultValue = 0);
    static void SetInt(std::string_view key, std::int32_t value);
    static float GetFloat(std::string_view key, float defaultValue = 0);
    static void SetFloat(std::string_view key, float value);
    static std::string GetString(std::string_view key, std::string_view fallback = {});
    static void SetString(std::string_view key, std::string_view value);
    /// Every stored key goes.
    static void DeleteAll();
    /// Writes every change to disk; false, with the reason logged, when that failed and the file kept what it had.
    static bool Save();
    /// There is no remote copy of the preferences.
    static bool IsRemotePrefsAvailable() { return false; }
};

} // namespace holdvane
