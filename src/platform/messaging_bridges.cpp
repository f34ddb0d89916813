/*
 * Stands in for push messaging, crash reports and in-app messaging on the desktop. Calls are noted
 * through StandIn's Record, while replies to the game go through the receiver it has set, from
 * closures queued with Answer or Later. The push token and the last crash are stored with Keep, so
 * they carry over to the next run.
 */
#include "platform/messaging_bridges.h"

#include <random>

namespace holdvane::platform {

IPushMessaging& IPushMessaging::Instance() {
    return engine::Engine::System<DesktopPushMessaging>();
}

ICrashReports& ICrashReports::Instance() {
    return engine::Engine::System<DesktopCrashReports>();
}

IInAppMessaging& IInAppMessaging::Instance() {
    return engine::Engine::System<DesktopInAppMessaging>();
}

namespace {

std::string NewToken() {
    std::random_device device;
    // Both bounds are inclusive, so 0 to 61 covers exactly the 62 characters of `alphabet`.
    std::uniform_int_distribution<int> digit(0, 61);
    constexpr std::string_view alphabet = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
    std::string token = "desktop:";
    for (int i = 0; i < 40; ++i)
        token += alphabet[static_cast<std::size_t>(digit(device))];
    return token;
}

} // namespace

void DesktopPushMessaging::FetchToken() {
    // The token is kept like the device keeps it, so that a second start answers the same one. It never reaches the
    // record or the log.
    Answer(
        "FetchToken",
        [this] {
            // The token is made only when a fetch succeeds and none is kept; a failed fetch
            // creates nothing.
            auto token = Kept("token");
            if (!token) {
                token = NewToken();
                Keep("token", *token);
            }
            // The receiver is looked up when the answer runs, so one set after the FetchToken call
            // still gets it.
            if (receiver)
                receiver("OnTokenFetchSucceeded", *token);
        },
        [this] {
            if (receiver)
                receiver("OnTokenFetchFailed", "the messaging service cannot be reached");
        });
}

void DesktopPushMessaging::ClearNotifications() {
    Record("ClearNotifications");
}

void DesktopPushMessaging::ManualRegisterNotification() {
    Record("ManualRegisterNotification");
}

void DesktopPushMessaging::Push(std::string messageJson) {
    Record("Push");
    Later([this, message = std::move(messageJson)] {
        if (receiver)
            receiver("OnMessageReceived", message);
    });
}

void DesktopCrashReports::SetCustomKey(const std::string& key, const std::string& value) {
    Record("SetCustomKey", key + "=" + value);
}

void DesktopCrashReports::LogMessage(const std::string& message) {
    Record("LogMessage", message);
}

void DesktopCrashReports::SetUserId(const std::string&) {
    // The id is left out of the record on purpose of the signature: the parameter has no name and
    // only the call is noted.
    Record("SetUserId");
}

void DesktopCrashReports::ReportException(const std::string& exception) {
    Record("ReportException", exception);
}

void DesktopCrashReports::SetCollectionEnabled(bool enabled) {
    collection = enabled;
    Record("SetCollectionEnabled", enabled ? "on" : "off");
}

namespace {
constexpr std::string_view KeptCrash = "crash";
}

void DesktopCrashReports::RaiseTestCrash(const std::string& message) {
    // The last run's crash is taken before this one takes its place on the disk.
    PreviousRunCrash();
    const std::string crash = "uncaught on the main thread: " + message;
    Record("Crash", crash);
    Warn("crash recorded, " + crash);
    Keep(std::string(KeptCrash), crash);
}

const std::optional<std::string>& DesktopCrashReports::PreviousRunCrash() {
    if (previousRunRead)
        return previousRunCrash;
    // Set even when nothing is found, so that a crash raised later in this run is not taken for
    // the previous run's.
    previousRunRead = true;
    previousRunCrash = Kept(KeptCrash);
    if (previousRunCrash) {
        Warn("the previous run ended in a crash, " + *previousRunCrash);
        Forget(KeptCrash);
    }
    return previousRunCrash;
}

void DesktopInAppMessaging::Initialize() {
    Record("Initialize");
}

void DesktopInAppMessaging::TriggerEvent(const std::string& eventName) {
    Record("TriggerEvent", eventName);
    const auto found = messages.find(eventName);
    // Suppression counts at the moment of the trigger: an event dropped here is not held for
    // later, and a message already queued still arrives if suppression is switched on afterwards.
    if (found == messages.end() || suppressed)
        return;
    // The closure holds its own copy of the message, so a SetMessage before delivery does not
    // change it.
    Later(
        [this, message = found->second] {
            if (receiver)
                receiver("OnMessageReceived", message);
        },
        AnswerDelay());
}

void DesktopInAppMessaging::SetMessagesSuppressed(bool value) {
    suppressed = value;
    Record("SetMessagesSuppressed", value ? "on" : "off");
}

void DesktopInAppMessaging::SetAutomaticDataCollectionEnabled(bool enabled) {
    dataCollection = enabled;
    Record("SetAutomaticDataCollectionEnabled", enabled ? "on" : "off");
}

void DesktopInAppMessaging::SetMessage(std::string eventName, std::string customDataJson) {
    messages[std::move(eventName)] = std::move(customDataJson);
}

} // namespace holdvane::platform
