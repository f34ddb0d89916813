/*
 * Forwards each call to the engine's shared preferences and holds no state, so the same keys are
 * visible to code that uses that store directly. The setters do not flush; Save does.
 */
#include "app/agents/remote_prefs_agent.h"

#include "engine/io/preferences.h"

namespace holdvane {

std::int32_t RemotePrefsAgent::GetInt(std::string_view key, std::int32_t defaultValue) {
    return engine::Preferences::Shared().GetInt(key, defaultValue);
}

void RemotePrefsAgent::SetInt(std::string_view key, std::int32_t value) {
    engine::Preferences::Shared().SetInt(key, value);
}

float RemotePrefsAgent::GetFloat(std::string_view key, float defaultValue) {
    return engine::Preferences::Shared().GetFloat(key, defaultValue);
}

void RemotePrefsAgent::SetFloat(std::string_view key, float value) {
    engine::Preferences::Shared().SetFloat(key, value);
}

std::string RemotePrefsAgent::GetString(std::string_view key, std::string_view fallback) {
    return engine::Preferences::Shared().GetString(key, fallback);
}

void RemotePrefsAgent::SetString(std::string_view key, std::string_view value) {
    engine::Preferences::Shared().SetString(key, value);
}

// This also removes the flags SocialAgent stores for its rewards, after which each of those
// rewards can be granted once more.
void RemotePrefsAgent::DeleteAll() {
    engine::Preferences::Shared().DeleteAll();
}

bool RemotePrefsAgent::Save() {
    return engine::Preferences::Shared().Flush();
}

} // namespace holdvane
