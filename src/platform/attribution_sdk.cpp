/*
 * Stands in for the install-attribution SDK without any network: calls are recorded, and the
 * conversion data comes back as a method name and a text through the receiver given to Initialize.
 * Initialize must run before the answer to Start arrives, since CallBack drops whatever comes
 * while no receiver is set. ParseCallbackText turns such a text into a flat map.
 */
#include "platform/attribution_sdk.h"

#include "engine/resources/json_value.h"

#include <fmt/format.h>

#include <random>

namespace holdvane::platform {

IAttributionSdk& IAttributionSdk::Instance() {
    return engine::Engine::System<DesktopAttributionSdk>();
}

void DesktopAttributionSdk::Initialize(const std::string& devKey, const std::string& appId, Callback value) {
    receiver = std::move(value);
    // The key is a credential: only whether one was given is recorded.
    Record("Initialize", fmt::format("{} key, app {}", devKey.empty() ? "no" : "a", appId));
}

void DesktopAttributionSdk::SetDebugLogging(bool on) {
    Record("SetDebugLogging", on ? "on" : "off");
}

void DesktopAttributionSdk::EnableConsentFrameworkCollection() {
    Record("EnableConsentFrameworkCollection");
}

void DesktopAttributionSdk::SetCustomerUserId(const std::string& id) {
    // Kept for CustomerUserId(), while the record names only the call and not the id.
    customerUserId = id;
    Record("SetCustomerUserId");
}

void DesktopAttributionSdk::SetInviteOneLinkId(const std::string& id) {
    Record("SetInviteOneLinkId", id);
}

void DesktopAttributionSdk::Start() {
    // Set before the outcome is known, so Started() is true even when the failure callback
    // follows.
    started = true;
    // An install on a desktop is always organic; the failure outcome stands for a server that cannot be reached.
    Answer(
        "Start", [this] { CallBack("onConversionDataSuccess", R"({"af_status":"Organic","is_first_launch":"true"})"); },
        [this] { CallBack("onConversionDataFail", "the attribution server cannot be reached"); });
}

void DesktopAttributionSdk::SendEvent(const std::string& name, const TextMap& parameters) {
    // The map is walked in key order: "buy" with b=2 and a=1 is recorded as "buy a=1 b=2".
    std::string detail = name;
    for (const auto& [key, value] : parameters)
        detail += fmt::format(" {}={}", key, value);
    Record("SendEvent", detail);
}

void DesktopAttributionSdk::LogAdRevenue(const AdRevenueRecord& record, const TextMap& parameters) {
    Record("LogAdRevenue", fmt::format("{} {} {} {} ({} parameters)", record.monetizationNetwork,
                                       record.mediationNetwork, record.revenue, record.currency, parameters.size()));
}

void DesktopAttributionSdk::SetAdditionalData(const TextMap& data) {
    Record("SetAdditionalData", fmt::format("{} entries", data.size()));
}

void DesktopAttributionSdk::SetUninstallToken(const std::string& token) {
    uninstallToken = token;
    Record("SetUninstallToken");
}

std::string DesktopAttributionSdk::DeviceId() {
    if (auto kept = Kept("deviceId"))
        return *kept;
    std::random_device device;
    std::uniform_int_distribution<int> digit(0, 15);
    std::string id;
    // Gives 13 hex digits, a dash and 5 more, 19 characters in all.
    for (int i = 0; i < 19; ++i)
        id += i == 13 ? '-' : "0123456789abcdef"[digit(device)];
    Keep("deviceId", id);
    return id;
}

TextMap DesktopAttributionSdk::ParseCallbackText(const std::string& text) {
    const engine::JsonValue parsed = engine::JsonValue::Parse(text);
    TextMap map;
    // A text value is taken without its quotes; any other value, a nested object too, becomes one
    // string of JSON text, so the map stays flat.
    for (const auto& [key, value] : parsed.AsObject()) {
        if (value.IsText())
            map[key] = value.AsText();
        else
            map[key] = value.ToText();
    }
    return map;
}

void DesktopAttributionSdk::StartPurchaseConnector(bool sandbox) {
    Record("StartPurchaseConnector", sandbox ? "sandbox" : "production");
}

void DesktopAttributionSdk::CallBack(const std::string& method, const std::string& text) {
    if (receiver)
        receiver(method, text);
}

} // namespace holdvane::platform
