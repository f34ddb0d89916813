#include "services/push/push_services.h"

#include "engine/resources/json_value.h"
#include "framework/config/config.h"
#include "framework/core/core.h"
#include "framework/logging/log.h"
#include "platform/messaging_bridges.h"
#include "services/push/consent_follower.h"

#include <algorithm>
#include <cctype>
#include <typeinfo>

namespace holdvane {

using Velmoran::Log;

namespace {

constexpr std::string_view MessagingName = "AndroidFirebaseMessagingService";
constexpr std::string_view CrashName = "AndroidFirebaseCrashlyticsService";
constexpr std::string_view InAppName = "AndroidFirebaseInAppMessagingService";
// Push data is filtered by this prefix, and the stored keys keep it.
constexpr std::string_view DataPrefix = "quarnel.";

// Letter case is ignored but nothing else is: "True" gives true, while "1", "yes" or "true " with
// a trailing space gives no value. The lambda takes unsigned char because std::tolower is
// undefined for negative values.
std::optional<bool> ParseBool(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    if (text == "true")
        return true;
    if (text == "false")
        return false;
    return std::nullopt;
}

std::string TextOf(const engine::JsonValue& value) {
    // Text is taken as it is; another kind of value is stored in its ToText form, so the message
    // data can be a map of strings.
    return value.IsText() ? value.AsText() : value.ToText();
}

} // namespace

// Compares the platforms' raw texts first and parses afterwards, so "True" and "true" count as
// different values. When one side is empty the other decides; when both are, the import succeeds
// and `pushManual` keeps its value.
bool FirebaseCloudMessagingConfigNode::ImportConfigurationFromDiviv(const IDivivConfigurationImporter& importer) {
    constexpr std::string_view key = "push_manual";
    const std::string android = importer.GetValueAndroid(key);
    const std::string ios = importer.GetValueIos(key);
    if (android.empty() && ios.empty())
        return true;
    if (!android.empty() && !ios.empty() && android != ios) {
        Log::ErrorFormat("{0} error importing configuration from plist. Value of '{1}' in AndroidParameters '{2}' is "
                         "not equal to value in iOS plist '{3}'. Make sure they are the same and import again.",
                         "FirebaseCloudMessagingConfigNode", key, android, ios);
        return false;
    }
    const std::string& text = android.empty() ? ios : android;
    const auto value = ParseBool(text);
    if (!value) {
        Log::ErrorFormat("{0} error importing configuration: '{1}' is '{2}', which is neither True nor False.",
                         "FirebaseCloudMessagingConfigNode", key, text);
        return false;
    }
    // Assigned only after every check has passed, which keeps the old value on a failed import.
    pushManual = *value;
    return true;
}

std::shared_ptr<PlatformServicesStandInsConfigNode> PlatformServicesStandInsConfigNode::Current() {
    auto node = Velmoran::Core::Config
                    ? Velmoran::Core::Config->GetConfigNode<PlatformServicesStandInsConfigNode>(ConfigKey)
                    : nullptr;
    // Callers may use the result without a null check: a missing configuration or node is replaced
    // by a default-constructed one.
    return node ? node : std::make_shared<PlatformServicesStandInsConfigNode>();
}

void PlatformServicesStandInsConfigNode::Apply(platform::StandIn& standIn, const platform::StandInSettings& settings,
                                               std::string_view member) const {
    try {
        // The path handed over names the place for error messages, for instance
        // "platformServicesStandIns.push".
        settings.ApplyTo(standIn, fmt::format("{}.{}", ConfigKey, member));
    } catch (const engine::ContentError& error) {
        // Only a ContentError ends here; other exceptions pass on to the caller.
        Log::ErrorFormat("config.json: {}; the {} stand-in keeps its defaults", error.what(), standIn.Name());
    }
}

// Push messaging.

void AndroidFirebaseMessagingService::OnInitialize() {
    auto& push = platform::IPushMessaging::Instance();
    if (auto* standIn = dynamic_cast<platform::StandIn*>(&push)) {
        const auto settings = PlatformServicesStandInsConfigNode::Current();
        settings->Apply(*standIn, settings->push, "push");
    }
    gameObjectName = push.ReceiverName();
    // The receiver tests this reference at each call and drops the callback when the service is
    // gone.
    engine::Ref<AndroidFirebaseMessagingService> self(this);
    push.SetReceiver([self](const std::string& method, const std::string& text) {
        if (!self)
            return;
        if (method == "OnMessageReceived") {
            Log::InfoFormat("{0} {1}.", "AndroidFirebaseMessagingComponent", method);
            Log::InfoFormat("Message JSON:\n{0}", text);
            self->OnMessageReceived(text);
        } else if (method == "OnTokenFetchSucceeded") {
            // The token identifies the device: the log says that one came, never which.
            Log::InfoFormat("{0} {1}.", "AndroidFirebaseMessagingComponent", method);
            self->OnTokenFetchSucceeded(text);
        } else if (method == "OnTokenFetchFailed") {
            Log::InfoFormat("{0} {1} '{2}'.", "AndroidFirebaseMessagingComponent", method, text);
            self->OnTokenFetchFailed(text);
        }
    });
    // Comes after SetReceiver, so that an answer given during the call already finds the receiver.
    push.FetchToken();
    // Picks up a message found in the launch intent, which does not come through the receiver.
    ProcessIntentExtras();
}

void AndroidFirebaseMessagingService::OnDeinitialize() {
    platform::IPushMessaging::Instance().SetReceiver(nullptr);
}

// The first token answer, good or bad, settles the initialization events. If a failure comes first
// and a token follows, InitializationFailed has been raised and InitializationSucceeded stays
// silent, but the token is still stored and announced. A later, changed token raises only
// TokenReceived.
void AndroidFirebaseMessagingService::OnTokenFetchSucceeded(const std::string& token) {
    if (!started) {
        started = true;
        InitializationSucceeded.Raise();
    }
    // Stored before the event, so a handler calling PushToken() sees the new token.
    pushToken = token;
    TokenReceived.Raise(token);
}

void AndroidFirebaseMessagingService::OnTokenFetchFailed(const std::string&) {
    if (!started) {
        started = true;
        InitializationFailed.Raise();
    }
}

// Keeps the prefixed entries of the message's "data" object: {"data": {"quarnel.offer": "x",
// "title": "Hi"}} leaves just "quarnel.offer". Both fields are logged all the same.
void AndroidFirebaseMessagingService::OnMessageReceived(const std::string& messageJson) {
    try {
        const engine::JsonValue message = engine::JsonValue::Parse(messageJson);
        // Placed after Parse: text that is not JSON leaves the previous data alone, whereas a
        // message whose "data" cannot be read leaves the data empty.
        lastMessageData.clear();
        MessageData data;
        for (const auto& [name, value] : message.At("data").AsObject()) {
            Log::InfoFormat("Notification data {0} = {1}", name, TextOf(value));
            if (name.starts_with(DataPrefix))
                data[name] = TextOf(value);
        }
        // Built aside and moved in once complete, so an error halfway through never leaves part of
        // a message.
        lastMessageData = std::move(data);
    } catch (const std::exception& error) {
        Log::ErrorFormat("{0} Error while loading json\n{1}\n{2}", MessagingName, "ContentError", error.what());
        // MessageReceived is not raised for a message that could not be read.
        return;
    }
    MessageReceived.Raise(lastMessageData);
}

// Reads a message from the intent's extras and announces it once per message id. The extras may be
// read repeatedly, through FetchMessages, and still hold the same message: the second read with
// the same id refreshes `lastMessageData` but raises no event.
void AndroidFirebaseMessagingService::ProcessIntentExtras() {
    Log::InfoFormat("{0}::ProcessIntentExtras", MessagingName);
    const auto extras = platform::IPushMessaging::Instance().IntentExtras();
    if (!extras) {
        Log::Info("Intent extras null");
        return;
    }
    Log::InfoFormat("Intent extras size: {0}", extras->size());
    if (extras->empty())
        return;
    std::optional<std::string> messageId;
    MessageData data;
    for (const auto& [key, value] : *extras) {
        // An extra without a value is treated as empty text.
        const std::string text = value.value_or("");
        Log::InfoFormat("Intent extras {0} = {1}", key, text);
        if (key == IntentExtrasMessageID)
            messageId = text;
        else if (key.starts_with(DataPrefix))
            data[key] = text;
    }
    // The message id is what marks the extras as a push message; without it the stored data stays
    // untouched, even if prefixed keys were found.
    if (!messageId)
        return;
    Log::Info("Intent extras contain message, storing data");
    lastMessageData = std::move(data);
    // The insertion tells whether the id is new. The set belongs to this object, so ids are
    // forgotten with it.
    if (processedNotifications.insert(*messageId).second) {
        Log::Info("Intent extras contain new message, sending event");
        MessageReceived.Raise(lastMessageData);
    }
}

void AndroidFirebaseMessagingService::FetchMessages() {
    ProcessIntentExtras();
}

void AndroidFirebaseMessagingService::ClearMessages() {
    Log::InfoFormat("{0}::ClearNotifications", MessagingName);
    platform::IPushMessaging::Instance().ClearNotifications();
}

void AndroidFirebaseMessagingService::ManualRegisterNotification() {
    Log::InfoFormat("{0}::ManualRegisterNotification", MessagingName);
    platform::IPushMessaging::Instance().ManualRegisterNotification();
}

// Crash reports.

void AndroidFirebaseCrashlyticsService::OnInitialize() {
    if (auto* standIn = dynamic_cast<platform::StandIn*>(&platform::ICrashReports::Instance())) {
        const auto settings = PlatformServicesStandInsConfigNode::Current();
        settings->Apply(*standIn, settings->crashReports, "crashReports");
    }
    // The reporter sends what the last run left as the game starts.
    if (auto* desktop = dynamic_cast<platform::DesktopCrashReports*>(&platform::ICrashReports::Instance()))
        desktop->PreviousRunCrash();
    // Crash collection follows the legal consent for this id. The callback uses the bridge
    // directly and holds no reference to the service.
    FollowAnalyticsConsent(this, std::string(UsercentricsID),
                           [](bool granted) { platform::ICrashReports::Instance().SetCollectionEnabled(granted); });
}

void AndroidFirebaseCrashlyticsService::OnDeinitialize() {
    StopFollowingConsent(this);
}

// The bridge is given text for every kind of value, so the overloads below convert first. A bare
// string literal would choose the bool overload, because a pointer converts to bool before it
// converts to std::string; pass a std::string.
void AndroidFirebaseCrashlyticsService::SetCustomKey(const std::string& key, const std::string& value) {
    platform::ICrashReports::Instance().SetCustomKey(key, value);
}
void AndroidFirebaseCrashlyticsService::SetCustomKey(const std::string& key, int value) {
    platform::ICrashReports::Instance().SetCustomKey(key, std::to_string(value));
}
void AndroidFirebaseCrashlyticsService::SetCustomKey(const std::string& key, float value) {
    // Formatting with fmt gives the shortest text that reads back as the same float: 1.5f becomes
    // "1.5", where std::to_string would give "1.500000".
    platform::ICrashReports::Instance().SetCustomKey(key, fmt::format("{}", value));
}
void AndroidFirebaseCrashlyticsService::SetCustomKey(const std::string& key, bool value) {
    platform::ICrashReports::Instance().SetCustomKey(key, value ? "true" : "false");
}
void AndroidFirebaseCrashlyticsService::LogMessage(const std::string& message) {
    platform::ICrashReports::Instance().LogMessage(message);
}
void AndroidFirebaseCrashlyticsService::SetUserId(const std::string& identifier) {
    platform::ICrashReports::Instance().SetUserId(identifier);
}
// Writes to the log and reports nothing; the overload taking a text is the one that reaches the
// crash reporter.
void AndroidFirebaseCrashlyticsService::LogException(const std::exception& exception) {
    Log::InfoFormat("{0} {1} Exception '{2}' not sent. Method obsolete", CrashName, "LogException", exception.what());
}
void AndroidFirebaseCrashlyticsService::LogException(const std::string& exceptionMessage) {
    platform::ICrashReports::Instance().ReportException(exceptionMessage);
}
void AndroidFirebaseCrashlyticsService::SetCrashlyticsCollectionEnabled(bool enabled) {
    platform::ICrashReports::Instance().SetCollectionEnabled(enabled);
}

// In-app messaging.

void AndroidFirebaseInAppMessagingService::OnInitialize() {
    auto& messaging = platform::IInAppMessaging::Instance();
    if (auto* standIn = dynamic_cast<platform::DesktopInAppMessaging*>(&messaging)) {
        const auto settings = PlatformServicesStandInsConfigNode::Current();
        settings->Apply(*standIn, settings->inAppMessaging, "inAppMessaging");
        for (const auto& message : settings->inAppMessages)
            standIn->SetMessage(message.triggerEvent, message.customData);
    }
    gameObjectName = messaging.ReceiverName();
    engine::Ref<AndroidFirebaseInAppMessagingService> self(this);
    messaging.SetReceiver([self](const std::string& method, const std::string& text) {
        if (!self || method != "OnMessageReceived")
            return;
        Log::InfoFormat("{0} {1}.", "AndroidFirebaseInAppMessagingComponent", method);
        Log::InfoFormat("Message JSON:\n{0}", text);
        self->OnMessageReceived(text);
    });
    // The receiver must be in place by now, or a message delivered during initialization would be
    // lost.
    messaging.Initialize();
    // Goes through CollectDataAutomatically, not straight to the bridge, so that a switch by
    // consent is logged like one by the game.
    FollowAnalyticsConsent(this, std::string(UsercentricsID), [self](bool granted) {
        if (self)
            self->CollectDataAutomatically(granted);
    });
}

void AndroidFirebaseInAppMessagingService::OnDeinitialize() {
    // Consent is let go first, then the receiver, so neither calls into a service that has shut
    // down.
    StopFollowingConsent(this);
    platform::IInAppMessaging::Instance().SetReceiver(nullptr);
}

void AndroidFirebaseInAppMessagingService::TriggerEvent(const std::string& triggerEventName) {
    Log::InfoFormat("{0} {1} '{2}'.", InAppName, "TriggerEvent", triggerEventName);
    platform::IInAppMessaging::Instance().TriggerEvent(triggerEventName);
}

void AndroidFirebaseInAppMessagingService::SuppressMessages(bool value) {
    Log::InfoFormat("{0} {1} '{2}'.", InAppName, "SuppressMessages", value);
    platform::IInAppMessaging::Instance().SetMessagesSuppressed(value);
}

void AndroidFirebaseInAppMessagingService::CollectDataAutomatically(bool value) {
    Log::InfoFormat("{0} {1} '{2}'.", InAppName, "CollectDataAutomatically", value);
    platform::IInAppMessaging::Instance().SetAutomaticDataCollectionEnabled(value);
}

void AndroidFirebaseInAppMessagingService::OnMessageReceived(const std::string& messageJson) {
    Parse(messageJson, false);
}

void AndroidFirebaseInAppMessagingService::OnMessageReceivedAfterClicked(const std::string& messageJson) {
    Parse(messageJson, true);
}

// Turns the custom data into a map and raises the event chosen by `afterClick`. Unlike push data,
// the keys are not filtered and the object itself is the data, without a "data" wrapper. Exactly
// one event is raised per call, for readable and unreadable messages alike.
void AndroidFirebaseInAppMessagingService::Parse(const std::string& messageJson, bool afterClick) {
    auto& event = afterClick ? MessageAfterClickReceived : MessageReceived;
    try {
        const engine::JsonValue message = engine::JsonValue::Parse(messageJson);
        MessageData data;
        for (const auto& [name, value] : message.AsObject()) {
            Log::InfoFormat("{0} Custom data {1} = {2}", InAppName, name, TextOf(value));
            data[name] = TextOf(value);
        }
        lastMessageData = std::move(data);
    } catch (const std::exception& error) {
        // A failure empties the stored data, so LastMessageData() does not go on showing an
        // earlier message.
        lastMessageData.clear();
        Log::WarningFormat("Error while parsing Firebase InApp Messaging custom data. {0}\n{1}\n{2}", "ContentError",
                           error.what(), "");
        event.Raise(std::nullopt, error.what());
        return;
    }
    // An empty error text goes with the data on success; handlers tell the two cases apart by
    // whether the optional holds a value.
    event.Raise(lastMessageData, std::string());
}

} // namespace holdvane
