#pragma once

#include <string>
#include <string_view>

namespace holdvane {

/// The game's one door to the key-value preferences store, for what it keeps outside the data service.
class RemotePrefsAgent {
public:
    static std::string GetString(std::string_view key, std::string_view fallback = {});
    static void SetString(std::string_view key, std::string_view value);
    /// Writes every change to disk; false, with the reason logged, when that failed and the file kept what it had.
    static bool Save();
};

} // namespace holdvane
