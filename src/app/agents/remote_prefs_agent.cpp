#include "app/agents/remote_prefs_agent.h"

#include "engine/io/preferences.h"

namespace holdvane {

std::string RemotePrefsAgent::GetString(std::string_view key, std::string_view fallback) {
    return engine::Preferences::Shared().GetString(key, fallback);
}

void RemotePrefsAgent::SetString(std::string_view key, std::string_view value) {
    engine::Preferences::Shared().SetString(key, value);
}

bool RemotePrefsAgent::Save() {
    return engine::Preferences::Shared().Flush();
}

} // namespace holdvane
