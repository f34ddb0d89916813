#include "platform/analytics_platform.h"

#include "engine/math/random.h"
#include "platform/stand_in_settings.h"

#include <algorithm>

namespace holdvane::platform {

IAnalyticsPlatform& IAnalyticsPlatform::Instance() {
    return engine::Engine::System<DesktopAnalytics>();
}

DesktopAnalytics::DesktopAnalytics() : StandIn("Analytics") {
    DesktopStandInsConfigNode::Current()->analytics.ApplyTo(*this, "desktopStandIns.analytics");
}

void DesktopAnalytics::GetAppInstanceId(std::function<void(const std::string&)> answer) {
    // The id is made once per installation and never written to the log.
    std::string id = Kept("appInstanceId").value_or("");
    if (id.empty()) {
        engine::Random random;
        for (int i = 0; i < 32; ++i)
            id += "0123456789abcdef"[random.Range(0, 16)];
        Keep("appInstanceId", id);
    }
    // The failure outcome answers with an empty id, so the caller hears back either way.
    Answer(
        "GetAppInstanceId", [answer, id] { answer(id); }, [answer] { answer({}); });
}

void DesktopAnalytics::LogEvent(const std::string& eventName, const std::map<std::string, std::string>& bundle) {
    // Recorded before the consent check, so the record also shows events that are then dropped.
    Record("LogEvent", eventName);
    if (collectionAllowed)
        delivered.push_back({eventName, bundle});
}

void DesktopAnalytics::SetConsent(bool hasConsent) {
    Record("SetConsent", hasConsent ? "true" : "false");
    // Turning consent off stops later events; those already delivered stay in the list.
    collectionAllowed = hasConsent;
}

void DesktopAnalytics::SetUserId(const std::string&) {
    Record("SetUserId");
}

void DesktopAnalytics::SetUserProperty(const std::string& name, const std::optional<std::string>& value) {
    Record("SetUserProperty", name);
    // A null value stays in the map as a name without a value, so a cleared property differs from
    // one that was not set.
    userProperties[name] = value;
}

void DesktopAnalytics::SetSessionTimeoutDuration(std::int64_t milliseconds) {
    Record("SetSessionTimeoutDuration", std::to_string(milliseconds));
}

int DesktopAnalytics::DeliveredCount(const std::string& eventName) const {
    return static_cast<int>(
        std::count_if(delivered.begin(), delivered.end(), [&](const DeliveredEvent& e) { return e.name == eventName; }));
}

} // namespace holdvane::platform
